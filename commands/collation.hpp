// Russian text compared as people compare it, on CP866 bytes: case ignored, Ё counted as Е, and
// the alphabet's order, which CP866's byte order breaks (р to я lie apart from а to п, Ё after
// я). Written once, for the selections, the sorting, the grouping and the field names alike.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "charset/charset.hpp"

// Each CP866 byte folded as FoldedCase folds its character; every fold of a CP866 character is
// in CP866 too.
inline constexpr auto kFoldedCp866 = [] {
  std::array<unsigned char, 256> folded{};
  for (int byte = 0; byte < 256; ++byte)
    folded[static_cast<std::size_t>(byte)] = static_cast<unsigned char>(
        UnicodeToCp866(FoldedCase(Cp866ToUnicode(static_cast<unsigned char>(byte)))));
  return folded;
}();

constexpr unsigned char FoldedCp866(unsigned char byte) {
  return kFoldedCp866[byte];
}

// Where a byte's letter stands in the order of a Russian dictionary, case and Ё apart: ASCII in
// its own order (digits before Latin letters), then the Russian alphabet, then the other
// letters and signs of CP866 in their byte order.
constexpr int CollationRank(unsigned char byte) {
  const unsigned char folded = FoldedCp866(byte);
  if (folded < 0x80) return folded;
  if (folded >= 0xA0 && folded <= 0xAF) return 0x100 + (folded - 0xA0);  // а to п
  if (folded >= 0xE0 && folded <= 0xEF) return 0x110 + (folded - 0xE0);  // р to я
  return 0x200 + folded;
}

constexpr bool EqualFolded(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return FoldedCp866(static_cast<unsigned char>(x)) == FoldedCp866(static_cast<unsigned char>(y));
  });
}

// The empty part is in every text, the empty one too.
constexpr bool ContainsFolded(std::string_view text, std::string_view part) {
  return part.empty() ||
         std::search(text.begin(), text.end(), part.begin(), part.end(), [](char x, char y) {
           return FoldedCp866(static_cast<unsigned char>(x)) ==
                  FoldedCp866(static_cast<unsigned char>(y));
         }) != text.end();
}

// Whether a comes before b in a Russian dictionary; texts equal but for case and Ё are equal.
constexpr bool CollatesBefore(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return CollationRank(static_cast<unsigned char>(x)) <
           CollationRank(static_cast<unsigned char>(y));
  });
}
