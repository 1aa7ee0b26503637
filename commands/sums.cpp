#include "commands/sums.hpp"

#include <limits>

#include "charset/charset.hpp"
#include "commands/collation.hpp"

namespace {

constexpr unsigned char kNoBreakSpace = 0xFF;  // in CP866

// The blanks people write in a sum, around it and between the groups of its digits.
bool IsBlankInSum(unsigned char byte) {
  return byte == ' ' || byte == kNoBreakSpace;
}

bool IsGroupSeparator(unsigned char byte) {
  return IsBlankInSum(byte) || byte == '\'';
}

// value = value * factor + addend; false, and value left alone, past 64 bits.
bool Grow(std::uint64_t& value, std::uint64_t factor, std::uint64_t addend) {
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  if (value > (kMost - addend) / factor) return false;
  value = value * factor + addend;
  return true;
}

// The text read so far, and the magnitude in kopecks, checked against overflow as it grows.
struct SumReader {
  std::string_view text;
  std::size_t at = 0;
  std::uint64_t kopecks = 0;
  bool overflow = false;

  unsigned char Peek(std::size_t ahead = 0) const {
    return at + ahead < text.size() ? static_cast<unsigned char>(text[at + ahead]) : '\0';
  }
  bool DigitAt(std::size_t ahead) const { return IsAsciiDigit(Peek(ahead)); }

  void SkipBlanks() {
    while (IsBlankInSum(Peek()))
      ++at;
  }

  void TakeDigit() {
    overflow = !Grow(kopecks, 10, static_cast<std::uint64_t>(Peek() - '0')) || overflow;
    ++at;
  }

  // Roubles: digits, or groups of three after a first of one to three.
  bool TakeRoubles() {
    if (!DigitAt(0)) return false;
    std::size_t first = 0;
    while (DigitAt(0)) {
      TakeDigit();
      ++first;
    }
    auto groupFollows = [&] {
      return IsGroupSeparator(Peek()) && DigitAt(1) && DigitAt(2) && DigitAt(3) && !DigitAt(4);
    };
    if (groupFollows() && first > 3) return false;
    while (groupFollows()) {
      ++at;
      for (int k = 0; k < 3; ++k)
        TakeDigit();
    }
    return true;
  }

  // The kopecks after "," or ".": one digit is tens of them.
  bool TakeKopecks() {
    std::uint64_t cents = 0;
    if (Peek() == ',' || Peek() == '.') {
      ++at;
      if (!DigitAt(0) || (DigitAt(1) && DigitAt(2))) return false;
      cents = static_cast<std::uint64_t>(Peek() - '0') * 10;
      ++at;
      if (DigitAt(0)) cents += static_cast<std::uint64_t>(Peek() - '0');
      if (DigitAt(0)) ++at;
    }
    overflow = !Grow(kopecks, 100, cents) || overflow;
    return true;
  }

  // "р", "р.", "руб" or "руб.", in any case.
  void TakeCurrency() {
    SkipBlanks();
    constexpr std::string_view kRouble = u8"руб"_cp866;
    const std::string_view rest = text.substr(at);
    if (rest.size() >= 3 && EqualFolded(rest.substr(0, 3), kRouble))
      at += 3;
    else if (!rest.empty() && EqualFolded(rest.substr(0, 1), kRouble.substr(0, 1)))
      at += 1;
    else
      return;
    if (Peek() == '.') ++at;
  }
};

}  // namespace

SumReading ReadSum(std::string_view cp866, std::int64_t& kopecks) {
  SumReader reader{cp866};
  reader.SkipBlanks();
  const bool negative = reader.Peek() == '-';
  if (negative || reader.Peek() == '+') ++reader.at;
  if (!reader.TakeRoubles() || !reader.TakeKopecks()) return SumReading::Unreadable;
  reader.TakeCurrency();
  reader.SkipBlanks();
  if (reader.at != cp866.size()) return SumReading::Unreadable;
  constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (reader.overflow || reader.kopecks > kMost + (negative ? 1 : 0)) return SumReading::TooLarge;
  // The magnitude of the least int64 is one past the greatest; negated in unsigned arithmetic.
  kopecks = negative ? static_cast<std::int64_t>(0 - reader.kopecks)
                     : static_cast<std::int64_t>(reader.kopecks);
  return SumReading::Read;
}

void ExactTotal::Add(std::int64_t kopecks) {
  // The sum sign-extended to 128 bits: its upper half is all ones when it is negative.
  const std::uint64_t before = low_;
  low_ += static_cast<std::uint64_t>(kopecks);
  if (low_ < before) ++high_;
  if (kopecks < 0) --high_;
}

std::optional<std::int64_t> ExactTotal::Kopecks() const {
  const bool negative = (low_ >> 63) != 0;
  if (high_ != (negative ? -1 : 0)) return std::nullopt;
  return static_cast<std::int64_t>(low_);
}

std::string SumText(std::int64_t kopecks, SumStyle style) {
  const bool negative = kopecks < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(kopecks) : static_cast<std::uint64_t>(kopecks);
  const std::string roubles = std::to_string(magnitude / 100);
  const char groupSeparator = style == SumStyle::Russian ? ' ' : ',';
  std::string text = negative ? "-" : "";
  for (std::size_t k = 0; k < roubles.size(); ++k) {
    if (style != SumStyle::Plain && k > 0 && (roubles.size() - k) % 3 == 0) text += groupSeparator;
    text += roubles[k];
  }
  text += style == SumStyle::Russian ? ',' : '.';
  const auto cents = static_cast<int>(magnitude % 100);
  text += static_cast<char>('0' + cents / 10);
  text += static_cast<char>('0' + cents % 10);
  return text;
}
