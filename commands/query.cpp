#include "commands/query.hpp"

#include <algorithm>
#include <cstdint>

#include "commands/collation.hpp"
#include "commands/sums.hpp"
#include "records/fields.hpp"

namespace {

bool Kept(const TJes& record, const std::vector<Condition>& where) {
  return std::all_of(where.begin(), where.end(), [&](const Condition& condition) {
    return ContainsFolded(FieldTextOf(record, condition.field), condition.text);
  });
}

// Sums are ordered by their value; an unreadable one comes after every readable one.
struct SumKey {
  bool unreadable;
  std::int64_t kopecks;
  bool operator<(const SumKey& other) const {
    return unreadable != other.unreadable ? other.unreadable : kopecks < other.kopecks;
  }
};

SumKey SumKeyOf(const TJes& record) {
  std::int64_t kopecks = 0;
  const bool read = ReadSum(FieldTextOf(record, kSumField), kopecks) == SumReading::Read;
  return {!read, read ? kopecks : 0};
}

void SortBySum(const Register& list, std::vector<int>& numbers) {
  std::vector<std::pair<SumKey, int>> keyed;
  keyed.reserve(numbers.size());
  for (int number : numbers)
    keyed.emplace_back(SumKeyOf(list.Record(number)), number);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t k = 0; k < keyed.size(); ++k)
    numbers[k] = keyed[k].second;
}

void SortByText(const Register& list, std::vector<int>& numbers, std::size_t field) {
  std::stable_sort(numbers.begin(), numbers.end(), [&list, field](int a, int b) {
    return CollatesBefore(FieldTextOf(list.Record(a), field), FieldTextOf(list.Record(b), field));
  });
}

}  // namespace

std::vector<int> ChosenRecords(const Register& list, const Request& request) {
  std::vector<int> numbers;
  for (int i = 1; i <= list.Count(); ++i)
    if (Kept(list.Record(i), request.where)) numbers.push_back(i);
  if (request.sortField == kSumField)
    SortBySum(list, numbers);
  else if (request.sortField)
    SortByText(list, numbers, *request.sortField);
  if (request.reverse) std::reverse(numbers.begin(), numbers.end());
  return numbers;
}
