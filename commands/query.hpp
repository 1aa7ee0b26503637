// Which records of a register the reading commands take, and in what order: --where, --sort
// and --reverse.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/request.hpp"
#include "records/records.hpp"

// The record's contract sum in kopecks, as total reads it; none when it cannot be read.
std::optional<std::int64_t> SumOf(const TJes& record);

// A --where value as a condition: "sum<N", "sum<=N", "sum>N" or "sum>=N" (the sum field by any
// of its names, N read as a sum field is); else, split at its first "=", FIELD=TEXT or
// FIELD!=TEXT; else TEXT, to be held by any field. None, with why in refusal, for an unknown
// field, an N that is no sum, or a text that no field can hold.
std::optional<Condition> ConditionFrom(std::string_view argument, std::string& refusal);

// Whether the record meets the condition; an unreadable sum meets no comparison.
bool Meets(const TJes& record, const Condition& condition);

// Whether record a comes before b by the fields in turn: sums by their value, unreadable ones
// last; other fields in Russian alphabetical order, case and Ё apart.
bool SortsBefore(const TJes& a, const TJes& b, const std::vector<std::size_t>& fields);

// The numbers of the register's records that every condition keeps, in the order the request
// asks for: by the sort fields (ties in the file's order), then turned round if reverse is asked.
std::vector<int> ChosenRecords(const Register& list, const Request& request);
