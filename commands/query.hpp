// Which records of the table list shows, and in what order: --where, --sort and --reverse.
#pragma once

#include <vector>

#include "commands/request.hpp"
#include "records/records.hpp"

// The numbers of the register's records that every condition keeps, in the order the request asks
// for: by the sort field if any (sums by their value, unreadable ones last; other fields in
// Russian alphabetical order, case and Ё apart; ties in the file's order), then turned round
// if reverse is asked.
std::vector<int> ChosenRecords(const Register& list, const Request& request);
