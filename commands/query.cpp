#include "commands/query.hpp"

#include <algorithm>
#include <cstdint>

#include "commands/collation.hpp"
#include "commands/csv.hpp"
#include "commands/sums.hpp"

namespace {

constexpr std::size_t kSumField = 0;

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

SumKey SumKeyOf(int number) {
  std::int64_t kopecks = 0;
  const bool read = ReadSum(FieldTextOf(T[number], kSumField), kopecks) == SumReading::Read;
  return {!read, read ? kopecks : 0};
}

void SortBySum(std::vector<int>& numbers) {
  std::vector<std::pair<SumKey, int>> keyed;
  keyed.reserve(numbers.size());
  for (int number : numbers)
    keyed.emplace_back(SumKeyOf(number), number);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t k = 0; k < keyed.size(); ++k)
    numbers[k] = keyed[k].second;
}

void SortByText(std::vector<int>& numbers, std::size_t field) {
  std::stable_sort(numbers.begin(), numbers.end(), [field](int a, int b) {
    return CollatesBefore(FieldTextOf(T[a], field), FieldTextOf(T[b], field));
  });
}

}  // namespace

std::string_view FieldTextOf(const TJes& record, std::size_t field) {
  const Column& column = kColumns[field];
  return FieldText(FieldOf(record, column), column.width);
}

std::vector<int> ChosenRecords(const Request& request) {
  std::vector<int> numbers;
  for (int i = 1; i <= n; ++i)
    if (Kept(T[i], request.where)) numbers.push_back(i);
  if (request.sortField == kSumField)
    SortBySum(numbers);
  else if (request.sortField)
    SortByText(numbers, *request.sortField);
  if (request.reverse) std::reverse(numbers.begin(), numbers.end());
  return numbers;
}
