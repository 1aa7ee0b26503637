// Contract sums as people write them, read exactly in kopecks, added up without floating point,
// and written back for people and for machines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class SumReading { Read, Unreadable, TooLarge };

// A sum field's CP866 text: blanks around it allowed, an optional sign, digits (grouped by
// threes with a blank, a no-break space or "'" between the groups, or not grouped at all), an
// optional decimal part of one or two digits after "," or ".", and an optional "р", "р.", "руб"
// or "руб." in any case, after a blank or not. TooLarge past 64 bits of kopecks.
SumReading ReadSum(std::string_view cp866, std::int64_t& kopecks);

// total += kopecks; false, with total untouched, past 64 bits.
bool AddSum(std::int64_t& total, std::int64_t kopecks);

enum class SumStyle {
  Plain,    // 1500.50, for machines
  Russian,  // 1 500,50
  English,  // 1,500.50
};

// The sum with its kopecks, always two digits of them.
std::string SumText(std::int64_t kopecks, SumStyle style);
