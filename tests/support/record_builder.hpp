// Records for tests, written as text: each field the CP866 of its UTF-8 text, then zero bytes to
// its width, as a load of a sound list file holds it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/records.hpp"

TJes Record(std::string_view sum, std::string_view material, std::string_view work,
            std::string_view customer, std::string_view person);
// The records as a list file holds them.
std::string Bytes(const TJes& record);
std::string Bytes(const std::vector<TJes>& records);
