// The list file that a command reads, taken as the menu's load takes it.
#pragma once

#include <string>
#include <vector>

#include "storage/storage.hpp"

// Loads the list file into the table: at most 99 records, a short last record not counted;
// extent is how large the file is. kDone, or kFailed with the error told.
int LoadList(const std::string& file, FileExtent& extent);
// What a load leaves unread of a file of that extent, as findings about shownName; of one that
// goes on past what was read, the count of records is only a lower bound, and its end unknown.
std::vector<std::string> UnreadParts(const std::string& shownName, const FileExtent& extent);
