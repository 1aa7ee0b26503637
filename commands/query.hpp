// Which records of the table list shows, and in what order: --where, --sort and --reverse.
#pragma once

#include <string_view>
#include <vector>

#include "commands/request.hpp"
#include "records/records.hpp"

// A field's text in the record, up to its zero byte or its width.
std::string_view FieldTextOf(const TJes& record, std::size_t field);

// The numbers of the records 1 to n that every condition keeps, in the order the request asks
// for: by the sort field if any (sums by their value, unreadable ones last; other fields in
// Russian alphabetical order, case and Ё apart; ties in the file's order), then turned round
// if reverse is asked.
std::vector<int> ChosenRecords(const Request& request);
