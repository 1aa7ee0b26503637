// The menu: the program with no command, its numbered choices and their screens over the table T
// of n records, which is its own state.
#pragma once

#include "records/records.hpp"

// Records are slots 1 to n, in record-number order; slot 0 is never used. Slots above n keep
// whatever they last held.
extern TJes T[kCapacity + 1];
extern int n;

// The banner, then the main menu until the operator chooses "0". Given a list file's name (as
// the system takes it), the menu starts with it loaded. Returns the exit status: 2 when its
// output could not be written (but for a reader that went away), said on standard error; else 1
// when a save or a load failed during the session, 0 otherwise.
int RunProgram(const char* listFile = nullptr);

// The choices' screens.
void AddRecord();
void EditRecord();
void DeleteRecord();
void PrintList();
void SaveListToFile();
void LoadListFromFile();

// As at start: every slot zeroed, n = 0, no save or load failed; for tests.
void ResetMenu();
