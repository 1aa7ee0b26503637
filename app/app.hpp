// The program as a whole: the banner, then the main menu until the operator chooses "0".
#pragma once

// Returns the exit status: 2 when its output could not be written (but for a reader that went
// away), said on standard error; else 1 when a save or a load failed during the session, 0
// otherwise.
// Given a list file's name (as the system takes it), the menu starts with it loaded.
int RunProgram(const char* listFile = nullptr);
