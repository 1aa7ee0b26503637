// The list file that a command reads, taken as the menu's load takes it.
#pragma once

#include <string>
#include <vector>

#include "storage/storage.hpp"

// Loads the list file into the table: at most 99 records, a short last record not counted;
// extent is how large the file is. kDone, or kFailed with the error told.
int LoadList(const std::string& file, FileExtent& extent);
// The list file into the table whole, a load that takes it only in part refused as what
// writing it back would lose; shownName names it. kDone, or the status with the error told.
int LoadWhole(const std::string& file, const std::string& shownName);
// The same, but where the name leads to no file, an empty table; one that is there but cannot
// be read is an error, never an empty list to be written over it.
int LoadWholeOrNone(const std::string& file, const std::string& shownName);
// Problems that keep a list file from being written, told, and that nothing was; kRefused.
int RefuseToWrite(const std::vector<std::string>& problems, const std::string& shownName);
// What a load leaves unread of a file of that extent, as findings about shownName; of one that
// goes on past what was read, the count of records is only a lower bound, and its end unknown.
std::vector<std::string> UnreadParts(const std::string& shownName, const FileExtent& extent);
