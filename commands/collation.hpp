// Russian text compared as people compare it, on CP866 bytes: case ignored, Ё counted as Е, and
// the alphabet's order, which CP866's byte order breaks (р to я lie apart from а to п, Ё after
// я). Written once, for the selections, the sorting, the grouping and the field names alike.
#pragma once

#include <algorithm>
#include <string_view>

// The lower-case form of a CP866 byte, with ё as е.
constexpr unsigned char FoldedCp866(unsigned char byte) {
  if (byte >= 'A' && byte <= 'Z') return static_cast<unsigned char>(byte + 0x20);
  if (byte >= 0x80 && byte <= 0x8F) return static_cast<unsigned char>(byte + 0x20);  // А to П
  if (byte >= 0x90 && byte <= 0x9F) return static_cast<unsigned char>(byte + 0x50);  // Р to Я
  if (byte == 0xF0 || byte == 0xF1) return 0xA5;                                     // Ё, ё
  if (byte >= 0xF2 && byte <= 0xF7) return static_cast<unsigned char>(byte | 1);     // Є Ї Ў
  return byte;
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
