// Cells named as the spreadsheets name them in a formula.
#include <algorithm>
#include <cctype>

#include "workbook/workbook.hpp"

std::string ColumnLetters(std::size_t column) {
  std::string letters;
  // Letters have no zero, so each step takes one off before dividing, and they come out last
  // first: column 27 starts as 28, gives B, then A, and is reversed to "AB".
  for (std::size_t rest = column + 1; rest > 0; rest = (rest - 1) / 26)
    letters += static_cast<char>('A' + (rest - 1) % 26);
  std::reverse(letters.begin(), letters.end());
  return letters;
}

std::string CellName(std::string_view sheet, std::size_t row, std::optional<std::size_t> column) {
  const bool plain = !sheet.empty() && std::all_of(sheet.begin(), sheet.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Every byte of a non-ASCII UTF-8 character is 0x80 or more, so a Cyrillic name stays
    // unquoted.
    return byte >= 0x80 || std::isalnum(byte) != 0 || c == '_';
  });
  std::string name;
  if (plain) {
    name = sheet;
  } else {
    name = "'";
    for (const char c : sheet) {
      name += c;
      // A quote inside a quoted name is doubled: It's becomes 'It''s'.
      if (c == '\'') {
        name += '\'';
      }
    }
    name += "'";
  }
  const std::string number = std::to_string(row + 1);
  return name + "!" + (column ? ColumnLetters(*column) + number : number + ":" + number);
}
