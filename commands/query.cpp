/*
 * Turns the text of a filter into a Condition, tests records against it, and gives the numbers of
 * the matching records in the order asked for. ConditionFrom tries a comparison of the sum first
 * and then a text search, and reports failure through the refusal string, which its helpers also
 * use as their flag. ChosenRecords then runs Meets over the register and sorts what is left with
 * SortsBefore. Both of these read sums through SumOf, so filtering and sorting agree on which sums
 * are readable.
 */
#include "commands/query.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

#include "commands/arguments.hpp"
#include "commands/collation.hpp"
#include "commands/messages.hpp"
#include "commands/report.hpp"
#include "commands/sums.hpp"
#include "records/fields.hpp"

std::optional<std::int64_t> SumOf(const TJes& record) {
  std::int64_t kopecks = 0;
  // Any result but Read becomes none, so a failed reading cannot pass for a sum of 0 kopecks.
  if (ReadSum(FieldTextOf(record, kSumField), kopecks) != SumReading::Read) return std::nullopt;
  return kopecks;
}

namespace {

// The comparisons, longest first, so that "<=" is not taken for "<".
constexpr std::pair<std::string_view, Condition::Kind> kComparisons[] = {{"<=", Condition::AtMost},
                                                                         {">=", Condition::AtLeast},
                                                                         {"<", Condition::Below},
                                                                         {">", Condition::Above}};

// "sum<N" and its kin; none when the argument is no comparison of the sum field. refusal is
// set when it is one, but N is no sum.
std::optional<Condition> ComparisonFrom(std::string_view argument, std::string& refusal) {
  const std::size_t at = argument.find_first_of("<>");
  // The npos test must come first: for a bare "sum", substr(0, npos) would be the whole word and
  // name the sum field. In "work=a<b" the part before the sign is "work=a", no name of the sum, so
  // the argument is left to be read as FIELD=TEXT.
  if (at == std::string_view::npos || FieldNamed(argument.substr(0, at)) != kSumField)
    return std::nullopt;
  for (const auto& [sign, kind] : kComparisons) {
    if (argument.substr(at, sign.size()) != sign) continue;
    const std::string_view value = argument.substr(at + sign.size());
    Condition condition;
    condition.kind = kind;
    condition.field = kSumField;
    std::string cp866;
    // ReadSum runs only once RefusedValue has accepted the value and filled cp866. Either failure
    // is told in the same words, that N is no sum.
    if (RefusedValue(value, cp866, "--where", kFields[kSumField].title, SIZE_MAX) ||
        ReadSum(cp866, condition.kopecks) != SumReading::Read)
      refusal = Say<Msg::NotSum>(QuotedName(value));
    // Returned even after a refusal, so that ConditionFrom knows a comparison was meant and does
    // not go on to read "sum<abc" as a text to search for.
    return condition;
  }
  return std::nullopt;
}

// Both sides are whole kopecks, so the bounds are exact. Meets answers the text kinds itself and
// calls this for the four comparisons.
bool Compared(std::int64_t sum, const Condition& condition) {
  switch (condition.kind) {
    case Condition::Below:
      return sum < condition.kopecks;
    case Condition::AtMost:
      return sum <= condition.kopecks;
    case Condition::Above:
      return sum > condition.kopecks;
    case Condition::AtLeast:
      return sum >= condition.kopecks;
    case Condition::Holds:
    case Condition::Lacks:
    case Condition::AnyHolds:
      break;
  }
  return false;
}

// The condition's text, as the field of that title (or any field) can hold it.
bool TakeText(std::string_view text, std::string_view title, Condition& condition,
              std::string& refusal) {
  if (auto refused = RefusedValue(text, condition.text, "--where", title, SIZE_MAX))
    refusal = std::move(*refused);
  // An empty refusal means success, which holds only because ConditionFrom clears it before any
  // helper runs.
  return refusal.empty();
}

}  // namespace

std::optional<Condition> ConditionFrom(std::string_view argument, std::string& refusal) {
  refusal.clear();
  // This has to come before the split at "=": "sum<=500" would otherwise be cut into a field named
  // "sum<" and the text "500", and be refused.
  if (std::optional<Condition> comparison = ComparisonFrom(argument, refusal))
    return refusal.empty() ? comparison : std::nullopt;
  // Only the first "=" splits, so "work=a=b" looks for "a=b" in the work field.
  const std::size_t equals = argument.find('=');
  Condition condition;
  condition.kind = Condition::AnyHolds;
  if (equals == std::string_view::npos)
    return TakeText(argument, Say<Msg::AnyField>(), condition, refusal) ? std::optional(condition)
                                                                        : std::nullopt;
  std::string_view name = argument.substr(0, equals);
  // The "!" is taken for a part of "!=" only if a field's name is left without it. Otherwise it
  // stays in the name, and "foo!=x" is refused with "foo!" quoted as it was typed.
  if (name.ends_with('!') && FieldNamed(name.substr(0, name.size() - 1))) {
    name.remove_suffix(1);
    condition.kind = Condition::Lacks;
  } else {
    condition.kind = Condition::Holds;
  }
  const std::optional<std::size_t> field = FieldNamed(name);
  if (!field) {
    refusal = Say<Msg::UnknownField>(QuotedName(name));
    return std::nullopt;
  }
  condition.field = *field;
  // With nothing after the "=", equals + 1 is the argument's length, for which substr gives an
  // empty view and does not throw.
  return TakeText(argument.substr(equals + 1), kFields[*field].title, condition, refusal)
             ? std::optional(condition)
             : std::nullopt;
}

bool Meets(const TJes& record, const Condition& condition) {
  switch (condition.kind) {
    case Condition::Holds:
      return ContainsFolded(FieldTextOf(record, condition.field), condition.text);
    case Condition::Lacks:
      return !ContainsFolded(FieldTextOf(record, condition.field), condition.text);
    case Condition::AnyHolds:
      // The fields are searched one by one, so a text that would run from the end of one field
      // into the next is not found.
      for (std::size_t field = 0; field < kFields.size(); ++field)
        if (ContainsFolded(FieldTextOf(record, field), condition.text)) return true;
      return false;
    case Condition::Below:
    case Condition::AtMost:
    case Condition::Above:
    case Condition::AtLeast:
      break;
  }
  const std::optional<std::int64_t> sum = SumOf(record);
  // An unreadable sum fails "sum<N" and "sum>=N" alike, so two opposite comparisons need not cover
  // the whole register between them.
  return sum && Compared(*sum, condition);
}

bool SortsBefore(const TJes& a, const TJes& b, const std::vector<std::size_t>& fields) {
  for (std::size_t field : fields) {
    if (field == kSumField) {
      // An unreadable sum comes after every readable one.
      const std::optional<std::int64_t> x = SumOf(a);
      const std::optional<std::int64_t> y = SumOf(b);
      if (x.has_value() != y.has_value()) return x.has_value();
      // Equal sums, and two unreadable ones, decide nothing here and leave it to the next field.
      if (x && *x != *y) return *x < *y;
      continue;
    }
    const std::string_view x = FieldTextOf(a, field);
    const std::string_view y = FieldTextOf(b, field);
    // Asked both ways round: if neither text comes before the other they count as equal, and the
    // next field decides.
    if (CollatesBefore(x, y)) return true;
    if (CollatesBefore(y, x)) return false;
  }
  // Records equal in the given fields must give false both ways, as std::stable_sort needs a
  // strict order.
  return false;
}

std::vector<int> ChosenRecords(const Register& list, const Request& request) {
  std::vector<int> numbers;
  for (int i = 1; i <= list.Count(); ++i)
    if (std::all_of(request.where.begin(), request.where.end(),
                    [&](const Condition& condition) { return Meets(list.Record(i), condition); }))
      numbers.push_back(i);
  // With no sort fields SortsBefore is false for any pair, and the stable sort leaves the file's
  // order.
  std::stable_sort(numbers.begin(), numbers.end(), [&](int a, int b) {
    return SortsBefore(list.Record(a), list.Record(b), request.sortFields);
  });
  // Turning the list round after the sort reverses ties too, and brings unreadable sums to the
  // front. Sums 5, 3, 5 in records 1, 2, 3 sort to 2, 1, 3 and come out as 3, 1, 2.
  if (request.reverse) std::reverse(numbers.begin(), numbers.end());
  return numbers;
}
