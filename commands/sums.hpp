// Contract sums as people write them, read exactly in kopecks, added up without floating point,
// and written back for people and for machines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class SumReading { Read, Unreadable, TooLarge };

// A sum field's CP866 text: blanks around it allowed, an optional sign, digits (grouped by
// threes with a blank, a no-break space or "'" between the groups, or not grouped at all), an
// optional decimal part of one or two digits after "," or ".", and an optional "р", "р.", "руб"
// or "руб." in any case, after a blank or not. TooLarge past 64 bits of kopecks.
SumReading ReadSum(std::string_view cp866, std::int64_t& kopecks);

// Sums added up exactly in whatever order they come: the running total has 128 bits, which no
// count of 64-bit sums a command can read runs past, and only the total itself must fit 64.
class ExactTotal {
 public:
  void Add(std::int64_t kopecks);
  // The total; none past 64 bits of kopecks.
  std::optional<std::int64_t> Kopecks() const;

 private:
  std::uint64_t low_ = 0;
  std::int64_t high_ = 0;  // the two's complement's upper half
};

enum class SumStyle {
  Plain,    // 1500.50, for machines
  Russian,  // 1 500,50
  English,  // 1,500.50
};

// The sum with its kopecks, always two digits of them.
std::string SumText(std::int64_t kopecks, SumStyle style);
