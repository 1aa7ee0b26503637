#include "tests/support/record_builder.hpp"

#include <cstring>

#include "tests/support/cp866_text.hpp"

namespace {

template <std::size_t Width>
void Fill(char (&field)[Width], std::string_view utf8) {
  const std::string cp866 = Utf8ToCp866(utf8);
  std::memcpy(field, cp866.data(), std::min(cp866.size(), Width));
}

}  // namespace

TJes Record(std::string_view sum, std::string_view material, std::string_view work,
            std::string_view customer, std::string_view person) {
  TJes record{};
  Fill(record.Pribil, sum);
  Fill(record.Mater, material);
  Fill(record.Work, work);
  Fill(record.Contr, customer);
  Fill(record.Boss, person);
  return record;
}

std::string Bytes(const TJes& record) {
  return {reinterpret_cast<const char*>(&record), sizeof record};
}

std::string Bytes(const std::vector<TJes>& records) {
  return {reinterpret_cast<const char*>(records.data()), records.size() * sizeof(TJes)};
}
