// The list file that a command reads, taken as the menu's load takes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Loads the list file into the table: at most 99 records, a short last record not counted;
// total is the file's whole size. kDone, or kFailed with the error told.
int LoadList(const std::string& file, std::uint64_t& total);
// What a load leaves unread of a file of total bytes, as findings about shownName.
std::vector<std::string> UnreadParts(const std::string& shownName, std::uint64_t total);
