// The record's five fields, once: where each lies in a TJes, how wide it is, and every name
// people and programs know it by. Whatever lists, checks, sums, sets or converts fields goes by
// this table.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "records/records.hpp"

struct RecordField {
  std::size_t offset;
  std::size_t width;       // the zero byte included
  std::string_view key;    // as tsv and json name it, and --where, set and a CSV header take it
  std::string_view name;   // its own name in TJes, which a CSV header or an argument may use
  std::string_view title;  // UTF-8: the CSV header's title, and the table's heading in Russian
  std::string_view englishHead;  // the table's heading in English
  bool holdsSum;
};

// In the list file's order.
inline constexpr std::array<RecordField, 5> kFields = {{
    {offsetof(TJes, Pribil), sizeof TJes::Pribil, "sum", "Pribil", "Сумма по договору", "Sum",
     true},
    {offsetof(TJes, Mater), sizeof TJes::Mater, "material", "Mater", "Материал", "Material", false},
    {offsetof(TJes, Work), sizeof TJes::Work, "work", "Work", "Вид работ", "Work", false},
    {offsetof(TJes, Contr), sizeof TJes::Contr, "customer", "Contr", "Заказчик", "Customer", false},
    {offsetof(TJes, Boss), sizeof TJes::Boss, "person", "Boss", "Ответственное лицо", "Person",
     false},
}};

// The index in kFields of the field that holds the contract sum.
inline constexpr std::size_t kSumField = [] {
  std::size_t k = 0;
  while (!kFields[k].holdsSum)
    ++k;
  return k;
}();

// The field's bytes in the record, its whole width.
inline char* FieldBytes(TJes& record, std::size_t field) {
  return reinterpret_cast<char*>(&record) + kFields[field].offset;
}
inline const char* FieldBytes(const TJes& record, std::size_t field) {
  return reinterpret_cast<const char*>(&record) + kFields[field].offset;
}

// The field's text in the record, up to its zero byte or its width.
inline std::string_view FieldTextOf(const TJes& record, std::size_t field) {
  return FieldText(FieldBytes(record, field), kFields[field].width);
}
