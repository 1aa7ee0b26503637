// The program as a whole: the banner, then the main menu until the operator chooses "0".
#pragma once

// Returns the exit status.
int RunProgram();
