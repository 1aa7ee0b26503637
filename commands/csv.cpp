// The CSV of the register, both ways. Reading goes a row at a time, and within a row a field at a
// time, over the bytes as they are: the separators, the quote and the line ends are ASCII in
// UTF-8, CP1251 and CP866 alike (UTF-16 is turned into UTF-8 first), and each field is decoded
// only once it stands alone, so that a problem is told with its line and column. Nothing that
// grows with the CSV is kept but the records and the problems told.
#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

#include "charset/charset.hpp"
#include "commands/csv.hpp"

namespace {

constexpr std::size_t kFieldCount = kFields.size();

// --- characters ------------------------------------------------------------------------------

// What spreadsheets trim as blanks, and so a header row's titles, a blank row and the formula
// guard: spaces, TABs and the no-break spaces.
constexpr bool IsSpreadsheetBlank(char32_t c) {
  return c == ' ' || c == '\t' || c == 0xA0 || c == 0x2007 || c == 0x202F;
}

// Whether a text needs the formula guard, told one character at a time (FormulaGuardNeeded).
class GuardCheck {
 public:
  void Take(char32_t c) {
    switch (state_) {
      case State::Quotes:
        if (c == '\'') return;
        if (c == '\t' || c == '\r') {
          state_ = State::Guarded;
          return;
        }
        state_ = State::Blanks;
        [[fallthrough]];
      case State::Blanks:
        if (IsSpreadsheetBlank(c) || c == '\r') return;
        state_ = c == '=' || c == '@'   ? State::Guarded
                 : c == '+' || c == '-' ? State::Sign
                                        : State::Plain;
        return;
      case State::Sign:
        state_ = IsAsciiDigit(static_cast<int>(c)) ? State::Digits : State::Guarded;
        return;
      case State::Digits:
        if (c == '.' || c == ',')
          state_ = State::Point;
        else if (!IsAsciiDigit(static_cast<int>(c)))
          state_ = State::Guarded;
        return;
      case State::Point:
        state_ = IsAsciiDigit(static_cast<int>(c)) ? State::Fraction : State::Guarded;
        return;
      case State::Fraction:
        if (!IsAsciiDigit(static_cast<int>(c))) state_ = State::Guarded;
        return;
      case State::Plain:
      case State::Guarded:
        return;
    }
  }
  // Whether what is still to come cannot change the answer.
  bool Decided() const { return state_ == State::Plain || state_ == State::Guarded; }
  bool Needed() const {
    return state_ == State::Guarded || state_ == State::Sign || state_ == State::Point;
  }

 private:
  // Quotes: only "'" so far; Blanks: then only blanks; Sign: then "+" or "-"; Digits, Point,
  // Fraction: then a plain number so far; Plain: a text no spreadsheet runs.
  enum class State { Quotes, Blanks, Sign, Digits, Point, Fraction, Plain, Guarded };
  State state_ = State::Quotes;
};

// --- writing ---------------------------------------------------------------------------------

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void AppendField(std::string& out, std::string_view text) {
  if (text.find_first_of(",;\t\r\n\"") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// --- reading: the rows -----------------------------------------------------------------------

// A field as it stands in the CSV.
struct Field {
  std::string_view raw;  // a quoted field's between its quotes, each doubled quote as it stands
  std::size_t line = 0;
  bool quoted = false;
  bool unclosed = false;        // a quoted field that ran to the end of the CSV
  bool textAfterQuote = false;  // which raw leaves out
};

// RFC 4180 rows, field by field; CR LF or LF ends a row outside quotes. A quote inside a field
// that does not begin with one is taken as it is. A copy reads on from where the original was.
class RowReader {
 public:
  RowReader(std::string_view text, char separator, std::size_t line)
      : text_(text), separator_(separator), line_(line) {}

  bool AtEnd() const { return pos_ == text_.size(); }
  std::size_t Line() const { return line_; }

  // The next field of the row at hand; last says whether the row ends with it.
  Field Next(bool& last) {
    Field field{{}, line_};
    if (pos_ < text_.size() && text_[pos_] == '"') {
      field.quoted = true;
      if (!TakeQuoted(field)) {
        last = true;
        return field;
      }
    }
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != separator_ && !AtLineEnd())
      ++pos_;
    if (field.quoted)
      field.textAfterQuote = pos_ > start;
    else
      field.raw = text_.substr(start, pos_ - start);
    last = pos_ == text_.size() || text_[pos_] != separator_;
    if (pos_ < text_.size()) {
      pos_ += text_[pos_] == '\r' ? 2u : 1u;
      if (last) ++line_;
    }
    return field;
  }

 private:
  bool AtLineEnd() const {
    return text_[pos_] == '\n' ||
           (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n');
  }

  // From the opening quote past the closing one; false, with the rest of the CSV in the field,
  // when there is none.
  bool TakeQuoted(Field& field) {
    const std::size_t start = ++pos_;
    for (; pos_ < text_.size(); ++pos_) {
      if (text_[pos_] == '"') {
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
          ++pos_;  // a doubled quote stands for one
          continue;
        }
        field.raw = text_.substr(start, pos_++ - start);
        return true;
      }
      if (text_[pos_] == '\n') ++line_;
    }
    field.raw = text_.substr(start);
    field.unclosed = true;
    return false;
  }

  std::string_view text_;
  char separator_;
  std::size_t pos_ = 0;
  std::size_t line_;
};

// The first ",", ";" or TAB of the header row, outside quotes; "," where it has none.
char SeparatorOfHeader(std::string_view text) {
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == ',' || c == ';' || c == '\t') return c;
    if (c == '\n') break;
  }
  return ',';
}

// Where the rows begin and what parts their fields: a first line "sep=C" says the separator and
// is no row.
struct Layout {
  std::string_view rows;
  std::size_t firstLine = 1;
  char separator = ',';
  bool badSepLine = false;  // a "sep=" line that names no separator, none being said
};

Layout LayoutOf(std::string_view text, char said) {
  Layout layout{text};
  if (text.size() >= 4 && EqualIgnoringAsciiCase(text.substr(0, 4), "sep=")) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view named = text.substr(4, end - 4);
    if (named.ends_with('\r')) named.remove_suffix(1);
    layout.rows = text.substr(std::min(end + 1, text.size()));
    layout.firstLine = 2;
    layout.badSepLine = !CsvSeparatorNamed(named, layout.separator) && !said;
  } else {
    layout.separator = SeparatorOfHeader(text);
  }
  if (said) layout.separator = said;
  return layout;
}

// --- reading: the characters of a field ------------------------------------------------------

struct Character {
  char32_t codePoint = 0;
  std::string_view bytes;
  bool valid = true;  // false: the bytes are no character of the charset
};

// A bad byte is one character, but for the three bytes of a surrogate, which is how a lone
// surrogate of UTF-16 comes through (Utf16ToUtf8).
std::size_t BadLength(std::string_view bytes) {
  const bool surrogate = bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xED &&
                         (static_cast<unsigned char>(bytes[1]) & 0xE0) == 0xA0 &&
                         (static_cast<unsigned char>(bytes[2]) & 0xC0) == 0x80;
  return surrogate ? 3 : 1;
}

// A field's characters, in UTF-8, CP1251 or CP866, a doubled quote of a quoted field as one.
class FieldCharacters {
 public:
  FieldCharacters(const Field& field, CsvCharset charset)
      : raw_(field.raw), quoted_(field.quoted), charset_(charset) {}

  bool Next(Character& c) {
    if (at_ == raw_.size()) return false;
    const std::size_t start = at_;
    const auto byte = static_cast<unsigned char>(raw_[at_]);
    c.valid = true;
    if (quoted_ && byte == '"') {
      c.codePoint = '"';
      at_ += 2;
    } else if (charset_ == CsvCharset::Cp1251) {
      c.codePoint = Cp1251ToUnicode(byte);
      c.valid = c.codePoint != kReplacementCharacter;
      ++at_;
    } else if (charset_ == CsvCharset::Cp866) {
      c.codePoint = Cp866ToUnicode(byte);
      ++at_;
    } else if (!DecodeUtf8(raw_, at_, c.codePoint)) {
      c.valid = false;
      at_ += BadLength(raw_.substr(at_));
    }
    c.bytes = raw_.substr(start, at_ - start);
    return true;
  }

 private:
  std::string_view raw_;
  bool quoted_;
  CsvCharset charset_;
  std::size_t at_ = 0;
};

bool HoldsOnlyBlanks(const Field& field, CsvCharset charset) {
  FieldCharacters characters(field, charset);
  for (Character c; characters.Next(c);)
    if (!c.valid || !IsSpreadsheetBlank(c.codePoint)) return false;
  return true;
}

// The most characters of a field that a message shows; the rest is "…".
constexpr std::size_t kMostShown = 60;

// The field's text as a message shows it, without the blanks around it.
std::string FieldInMessage(const Field& field, CsvCharset charset) {
  std::string text;
  std::size_t kept = 0;  // text up to its last character but a blank
  std::size_t count = 0;
  FieldCharacters characters(field, charset);
  for (Character c; characters.Next(c);) {
    const bool blank = c.valid && IsSpreadsheetBlank(c.codePoint);
    if (blank && text.empty()) continue;
    if (++count > kMostShown) return TextForMessage(text) + "…";
    if (c.valid)
      AppendUtf8(text, c.codePoint);
    else
      text += c.bytes;
    if (!blank) kept = text.size();
  }
  text.resize(kept);
  return TextForMessage(text);
}

// A header field's name as columns are matched: letters in one case, each run of blanks one
// space and none at either end. Longer than any column's name, it is cut short there.
std::u32string MatchedName(const Field& field, CsvCharset charset) {
  constexpr std::size_t kLongest = 32;
  std::u32string name;
  bool blankBefore = false;
  FieldCharacters characters(field, charset);
  for (Character c; characters.Next(c) && name.size() <= kLongest;) {
    if (!c.valid) return U"\uFFFD";
    if (IsSpreadsheetBlank(c.codePoint)) {
      blankBefore = !name.empty();
      continue;
    }
    if (std::exchange(blankBefore, false)) name += ' ';
    name += FoldedCase(c.codePoint);
  }
  return name;
}

std::u32string FoldedUtf8(std::string_view utf8) {
  std::u32string text;
  char32_t c = 0;
  for (std::size_t i = 0; i < utf8.size() && DecodeUtf8(utf8, i, c);)
    text += FoldedCase(c);
  return text;
}

struct Named {
  std::size_t column = kFieldCount;  // kFieldCount: none of them
  bool byTitle = false;
  bool untitled = false;
};

Named NameOf(const Field& field, CsvCharset charset) {
  static const auto kTitles = [] {
    struct Names {
      std::u32string title, name, key;
    };
    std::array<Names, kFieldCount> names;
    for (std::size_t k = 0; k < kFieldCount; ++k)
      names[k] = {FoldedUtf8(kFields[k].title), FoldedUtf8(kFields[k].name),
                  FoldedUtf8(kFields[k].key)};
    return names;
  }();
  const std::u32string name = MatchedName(field, charset);
  if (name.empty()) return {.untitled = true};
  for (std::size_t k = 0; k < kFieldCount; ++k)
    if (name == kTitles[k].title || name == kTitles[k].name || name == kTitles[k].key)
      return {.column = k, .byTitle = name == kTitles[k].title};
  return {};
}

// --- reading: the charset --------------------------------------------------------------------

// What stands in for the charset of a text that is read as UTF-8: its own, or UTF-16's.
struct Text {
  std::string_view bytes;
  CsvCharset charset = CsvCharset::Utf8;  // Utf8, Cp1251 or Cp866: how the bytes are read
  CsvCharset source = CsvCharset::Utf8;   // the CSV's own: that, or UTF-16 turned into UTF-8
};

struct Mark {
  CsvCharset charset = CsvCharset::Detect;  // none
  std::size_t size = 0;
};

Mark MarkOf(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) return {CsvCharset::Utf8, kByteOrderMark.size()};
  if (bytes.starts_with("\xFF\xFE")) return {CsvCharset::Utf16Le, 2};
  if (bytes.starts_with("\xFE\xFF")) return {CsvCharset::Utf16Be, 2};
  return {};
}

bool IsUtf16(CsvCharset charset) {
  return charset == CsvCharset::Utf16Le || charset == CsvCharset::Utf16Be;
}

// UTF-16 as UTF-8, a lone surrogate as the three bytes UTF-8 would give its value, which no
// decoder takes: it is refused where it stands, and shown as its bytes. False when the last byte
// is left over, none being its partner.
bool Utf16ToUtf8(std::string_view utf16, CsvCharset charset, std::string& utf8) {
  const bool bigEndian = charset == CsvCharset::Utf16Be;
  const auto unitAt = [&](std::size_t k) {
    const auto first = static_cast<unsigned char>(utf16[2 * k]);
    const auto second = static_cast<unsigned char>(utf16[2 * k + 1]);
    return static_cast<char32_t>(bigEndian ? first << 8 | second : second << 8 | first);
  };
  const std::size_t units = utf16.size() / 2;
  utf8.clear();
  utf8.reserve(units * 3);
  for (std::size_t i = 0; i < units;) {
    char32_t c = 0;
    if (!DecodeUtf16(unitAt, units, i, c)) c = unitAt(i++);
    AppendUtf8(utf8, c);
  }
  return utf16.size() % 2 == 0;
}

bool HeaderHasRussianTitle(std::string_view text, char said, CsvCharset charset) {
  const Layout layout = LayoutOf(text, said);
  RowReader reader(layout.rows, layout.separator, layout.firstLine);
  for (bool last = reader.AtEnd(); !last;) {
    const Named named = NameOf(reader.Next(last), charset);
    if (named.byTitle) return true;
  }
  return false;
}

// What Russian text is made of, beyond ASCII: its letters and the signs that are ordinary in it.
bool IsRussianText(char32_t c) {
  return (c >= U'А' && c <= U'я') || c == U'Ё' || c == U'ё' ||
         std::u32string_view(U"«»№—–“”„…‘’\u00A0").find(c) != std::u32string_view::npos;
}

// How many of a text's bytes above 0x7F each reading (UTF-8, CP1251, CP866) takes for Russian
// text, and how many there are.
struct Tally {
  std::array<std::size_t, 3> russian{};
  std::size_t high = 0;

  void TakeEightBit(unsigned char byte) {
    if (IsRussianText(Cp1251ToUnicode(byte))) ++russian[1];
    if (IsRussianText(Cp866ToUnicode(byte))) ++russian[2];
  }
};

Tally TallyOf(std::string_view text) {
  Tally tally;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    char32_t c = 0;
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    if (!DecodeUtf8(text, i, c))
      ++i;
    else if (IsRussianText(c))
      tally.russian[0] += i - start;
    for (std::size_t k = start; k < i; ++k)
      tally.TakeEightBit(static_cast<unsigned char>(text[k]));
    tally.high += i - start;
  }
  return tally;
}

// Whichever of UTF-8, CP1251 and CP866 reads nearly all (95 %) of the bytes above 0x7F as
// Russian text, when each other reads clearly fewer (10 points of them less); Detect when none
// does.
CsvCharset ByRussianText(std::string_view text) {
  constexpr CsvCharset kReadings[] = {CsvCharset::Utf8, CsvCharset::Cp1251, CsvCharset::Cp866};
  const Tally tally = TallyOf(text);
  const auto& russian = tally.russian;
  const auto best =
      static_cast<std::size_t>(std::max_element(russian.begin(), russian.end()) - russian.begin());
  if (russian[best] * 100 < tally.high * 95) return CsvCharset::Detect;
  for (std::size_t k = 0; k < russian.size(); ++k)
    if (k != best && (russian[best] - russian[k]) * 10 < tally.high) return CsvCharset::Detect;
  return kReadings[best];
}

// The charset of bytes (without its mark): the one in which the header row holds a Russian title,
// else the mark's, else UTF-8 where the bytes are, else by Russian text; Detect for none. UTF-16
// is looked for only where a zero byte is, as in all UTF-16 of the header's blanks and
// separators; converted is scratch.
CsvCharset Detected(std::string_view bytes, Mark mark, char said, std::string& converted) {
  if (bytes.find('\0') != std::string_view::npos)
    for (CsvCharset utf16 : {CsvCharset::Utf16Le, CsvCharset::Utf16Be}) {
      Utf16ToUtf8(bytes, utf16, converted);
      if (HeaderHasRussianTitle(converted, said, CsvCharset::Utf8)) return utf16;
    }
  for (CsvCharset charset : {CsvCharset::Utf8, CsvCharset::Cp1251, CsvCharset::Cp866})
    if (HeaderHasRussianTitle(bytes, said, charset)) return charset;
  if (mark.charset != CsvCharset::Detect) return mark.charset;
  if (IsUtf8(bytes)) return CsvCharset::Utf8;
  return ByRussianText(bytes);
}

// The CSV as the rows are read, in the charset said or found; none, with the problem told, when
// it has none. converted holds UTF-8 turned from UTF-16.
std::optional<Text> Prepared(std::string_view bytes, const CsvOptions& options,
                             std::string& converted, CsvProblems& problems) {
  const Mark mark = MarkOf(bytes);
  CsvCharset charset = options.charset;
  bool dropMark = mark.charset == charset;
  if (charset == CsvCharset::Detect) {
    charset = Detected(bytes.substr(mark.size), mark, options.separator, converted);
    dropMark = true;
  }
  if (charset == CsvCharset::Utf16) {
    charset = mark.charset;
    dropMark = true;
    if (!IsUtf16(charset)) {
      problems.Add({CsvProblem::NoByteOrderMark});
      return std::nullopt;
    }
  }
  if (charset == CsvCharset::Detect) {
    problems.Add({CsvProblem::UnknownCharset});
    return std::nullopt;
  }
  if (dropMark) bytes.remove_prefix(mark.size);
  if (!IsUtf16(charset)) return Text{bytes, charset, charset};
  if (!Utf16ToUtf8(bytes, charset, converted)) {
    const auto lines =
        static_cast<std::size_t>(std::count(converted.begin(), converted.end(), '\n'));
    problems.Add({.kind = CsvProblem::OddUtf16Bytes, .line = lines + 1, .charset = charset});
    return std::nullopt;
  }
  return Text{converted, CsvCharset::Utf8, charset};
}

// --- reading: the rows into records ----------------------------------------------------------

// A row's fields as a first look sees them.
struct RowShape {
  std::size_t fields = 0;
  bool blank = true;  // nothing but separators and blanks, no quote
  bool unclosed = false;
  std::size_t lastLine = 0;  // where its last field begins
};

class CsvReading {
 public:
  CsvReading(const Text& text, const CsvOptions& options, TJes* records, CsvProblems& problems)
      : text_(text),
        excel_(options.excel),
        ignoreUnknown_(options.ignoreUnknown),
        room_(static_cast<std::size_t>(options.room)),
        records_(records),
        problems_(problems) {}

  // Reads every row; the number of records taken.
  int Read(const Layout& layout) {
    RowReader reader(layout.rows, layout.separator, layout.firstLine);
    RowReader blanksFrom = reader;
    std::size_t blanks = 0;
    while (!reader.AtEnd()) {
      RowReader row = reader;
      const RowShape shape = ShapeOf(reader);
      if (shape.blank) {
        if (blanks++ == 0) blanksFrom = row;
        continue;
      }
      // Blank rows before this one are rows after all.
      for (; blanks > 0; --blanks) {
        RowReader look = blanksFrom;
        if (!Take(blanksFrom, ShapeOf(look))) return 0;
      }
      if (!Take(row, shape)) return 0;
    }
    if (!headerRead_) problems_.Add({CsvProblem::NoHeader});
    if (tooManyTold_) problems_.told[*tooManyTold_].number = static_cast<std::uint32_t>(dataRows_);
    return static_cast<int>(std::min(dataRows_, room_));
  }

 private:
  // Reads the row at reader, which it moves past it; false when the row was the header row and
  // refused.
  bool Take(RowReader& reader, const RowShape& shape) {
    if (std::exchange(headerRead_, true)) {
      TakeRow(reader, shape);
      return true;
    }
    TakeHeader(reader, shape);
    return problems_.Empty();
  }

  RowShape ShapeOf(RowReader& reader) const {
    RowShape shape;
    for (bool last = false; !last;) {
      const Field field = reader.Next(last);
      ++shape.fields;
      shape.blank = shape.blank && !field.quoted && HoldsOnlyBlanks(field, text_.charset);
      shape.unclosed = field.unclosed;
      shape.lastLine = field.line;
    }
    return shape;
  }

  static void Skip(RowReader& reader) {
    for (bool last = false; !last;)
      reader.Next(last);
  }

  void Tell(CsvProblem problem) { problems_.Add(std::move(problem)); }

  void TakeHeader(RowReader& reader, const RowShape& shape) {
    const std::size_t line = reader.Line();
    columns_ = shape.fields;
    leftOutAt_.assign(shape.fields, false);
    for (std::size_t i = 0; i < shape.fields; ++i) {
      bool last = false;
      const Field field = reader.Next(last);
      if (field.unclosed) {
        Tell({CsvProblem::UnclosedQuote, field.line});
        return;
      }
      // The header row's problems are told at its first line, in the order of its fields.
      if (field.textAfterQuote) Tell({CsvProblem::TextAfterQuote, line});
      const Named named = NameOf(field, text_.charset);
      if (named.untitled) continue;
      const std::string shown = FieldInMessage(field, text_.charset);
      if (named.column == kFieldCount && ignoreUnknown_) {
        problems_.leftOut.push_back({CsvProblem::UnknownColumn, line, {}, shown});
        leftOutAt_[i] = true;
      } else if (named.column == kFieldCount)
        Tell({CsvProblem::UnknownColumn, line, {}, shown});
      else if (columnAt_[named.column])
        Tell({CsvProblem::RepeatedColumn, line, {}, shown});
      else {
        columnAt_[named.column] = i;
        names_[named.column] = shown;
      }
    }
    for (std::size_t k = 0; k < kFieldCount; ++k)
      if (!columnAt_[k])
        Tell({CsvProblem::MissingColumn, line, std::string(kFields[k].title),
              std::string(kFields[k].name)});
  }

  // The field of kFields at a header position; kFieldCount for an untitled one.
  std::size_t ColumnAt(std::size_t position) const {
    for (std::size_t k = 0; k < kFieldCount; ++k)
      if (columnAt_[k] == position) return k;
    return kFieldCount;
  }

  void TakeRow(RowReader& reader, const RowShape& shape) {
    const std::size_t number = ++dataRows_;
    if (number == room_ + 1) {
      if (problems_.told.size() < kProblemsTold) tooManyTold_ = problems_.told.size();
      Tell({.kind = CsvProblem::TooManyRows,
            .line = reader.Line(),
            .limit = static_cast<std::uint32_t>(room_)});
    }
    if (shape.unclosed) {
      Skip(reader);
      return TellUnclosed(shape);
    }
    if (shape.fields != columns_) {
      Tell({CsvProblem::FieldCount,
            reader.Line(),
            {},
            {},
            static_cast<std::uint32_t>(shape.fields)});
      return Skip(reader);
    }
    TJes* record = number <= room_ ? &records_[number - 1] : nullptr;
    if (record) *record = {};
    for (std::size_t i = 0; i < shape.fields; ++i) {
      bool last = false;
      const Field field = reader.Next(last);
      const std::size_t k = ColumnAt(i);
      if (k < kFieldCount)
        TakeField(field, k, record);
      else if (!leftOutAt_[i] && !HoldsOnlyBlanks(field, text_.charset))
        Tell({CsvProblem::UntitledField, field.line, {}, {}, static_cast<std::uint32_t>(i + 1)});
    }
  }

  // A quote not closed takes the rest of the CSV into its field: that, and nothing the row
  // then lacks, is the problem.
  void TellUnclosed(const RowShape& shape) {
    const std::size_t k = ColumnAt(shape.fields - 1);
    Tell({CsvProblem::UnclosedQuote, shape.lastLine, k < kFieldCount ? names_[k] : std::string()});
  }

  // Whether the field is a text that an export for a spreadsheet guarded with a "'".
  bool GuardedByExport(const Field& field) const {
    FieldCharacters characters(field, text_.charset);
    Character c;
    if (!characters.Next(c) || c.codePoint != '\'') return false;
    GuardCheck guard;
    while (!guard.Decided() && characters.Next(c))
      guard.Take(c.valid ? c.codePoint : kReplacementCharacter);
    return guard.Needed();
  }

  // The bytes that are no character, as a message shows them: a lone surrogate of UTF-16 as its
  // two bytes in the CSV's order.
  std::string ShownBadBytes(std::string_view bytes) const {
    if (!IsUtf16(text_.source) || bytes.size() != 3) return HexBytes(bytes);
    const unsigned unit = 0xD000u | (static_cast<unsigned char>(bytes[1]) & 0x3Fu) << 6 |
                          (static_cast<unsigned char>(bytes[2]) & 0x3Fu);
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    const char pair[] = {text_.source == CsvCharset::Utf16Be ? high : low,
                         text_.source == CsvCharset::Utf16Be ? low : high};
    return HexBytes({pair, sizeof pair});
  }

  // The field in CP866 into record (none past the 99th row), or its problems told.
  void TakeField(const Field& field, std::size_t k, TJes* record) {
    const std::size_t width = kFields[k].width;
    const std::size_t before = problems_.total;
    auto tell = [&](CsvProblem::Kind kind, std::string text = {}, std::uint32_t number = 0,
                    std::uint32_t limit = 0) {
      Tell({kind, field.line, names_[k], std::move(text), number, limit, text_.source});
    };
    if (field.textAfterQuote) return tell(CsvProblem::TextAfterQuote);
    FieldCharacters characters(field, text_.charset);
    Character c;
    if (excel_ && GuardedByExport(field)) characters.Next(c);
    std::array<char, 64> cp866{};
    std::size_t size = 0;
    bool badTold = false;
    bool controlTold = false;
    bool lackTold = false;
    while (characters.Next(c)) {
      const int byte = c.valid ? UnicodeToCp866(c.codePoint) : -1;
      if (!c.valid) {
        if (!std::exchange(badTold, true)) tell(CsvProblem::NotInCharset, ShownBadBytes(c.bytes));
      } else if (c.codePoint < 0x20 || c.codePoint == 0x7F) {
        if (!std::exchange(controlTold, true))
          tell(CsvProblem::ControlCharacter, {}, static_cast<std::uint32_t>(c.codePoint));
      } else if (byte < 0 && !std::exchange(lackTold, true)) {
        std::string character;
        AppendUtf8(character, c.codePoint);
        tell(CsvProblem::NotInCp866, TextForMessage(character),
             static_cast<std::uint32_t>(c.codePoint));
      }
      if (size < cp866.size()) cp866[size] = static_cast<char>(byte);
      ++size;
    }
    if (size >= width)
      tell(CsvProblem::TooLong, {}, static_cast<std::uint32_t>(size),
           static_cast<std::uint32_t>(width - 1));
    if (record && problems_.total == before)
      std::memcpy(FieldBytes(*record, k), cp866.data(), size);
  }

  const Text& text_;
  const bool excel_;
  const bool ignoreUnknown_;
  const std::size_t room_;
  TJes* const records_;
  CsvProblems& problems_;
  bool headerRead_ = false;
  std::size_t columns_ = 0;      // the header row's fields
  std::vector<bool> leftOutAt_;  // the header positions of the columns left out
  std::array<std::optional<std::size_t>, kFieldCount> columnAt_;  // each column's position
  std::array<std::string, kFieldCount> names_;                    // as the header row spells them
  std::size_t dataRows_ = 0;
  std::optional<std::size_t> tooManyTold_;  // where among the problems told TooManyRows is
};

}  // namespace

bool FormulaGuardNeeded(std::string_view utf8) {
  GuardCheck guard;
  char32_t c = 0;
  for (std::size_t i = 0; i < utf8.size() && !guard.Decided();) {
    if (!DecodeUtf8(utf8, i, c)) {
      c = kReplacementCharacter;
      ++i;
    }
    guard.Take(c);
  }
  return guard.Needed();
}

std::string ExportCsv(const TJes* records, int count, bool excel) {
  const char separator = excel ? ';' : ',';
  std::string out(excel ? kByteOrderMark : "");
  for (const RecordField& field : kFields) {
    if (&field != kFields.data()) out += separator;
    out += field.title;
  }
  out += "\r\n";
  for (int i = 0; i < count; ++i) {
    std::string row;
    bool anyText = false;
    for (std::size_t field = 0; field < kFieldCount; ++field) {
      if (field > 0) row += separator;
      std::string text = Cp866ToUtf8(FieldTextOf(records[i], field));
      anyText = anyText || !text.empty();
      if (excel && FormulaGuardNeeded(text)) text.insert(0, 1, '\'');
      AppendField(row, text);
    }
    // A row of separators alone would be a blank row, which an import at the end does not take.
    if (!anyText) out += "\"\"";
    out += row + "\r\n";
  }
  return out;
}

bool CsvCharsetNamed(std::string_view name, CsvCharset& charset) {
  for (const auto& [known, named] : kCsvCharsetNames)
    if (EqualIgnoringAsciiCase(name, known)) {
      charset = named;
      return true;
    }
  return false;
}

std::string_view CsvCharsetName(CsvCharset charset) {
  switch (charset) {
    case CsvCharset::Utf16:
      return "UTF-16";
    case CsvCharset::Utf16Le:
      return "UTF-16LE";
    case CsvCharset::Utf16Be:
      return "UTF-16BE";
    case CsvCharset::Cp1251:
      return "CP1251";
    case CsvCharset::Cp866:
      return "CP866";
    case CsvCharset::Detect:
    case CsvCharset::Utf8:
      break;
  }
  return "UTF-8";
}

bool CsvSeparatorNamed(std::string_view value, char& separator) {
  if (EqualIgnoringAsciiCase(value, "tab") || value == "\\t") value = "\t";
  const bool usable = value.size() == 1 && value[0] != '"' &&
                      (value[0] == '\t' || (value[0] >= ' ' && value[0] <= '~'));
  if (usable) separator = value[0];
  return usable;
}

void CsvProblems::Add(CsvProblem problem) {
  if (told.size() < kProblemsTold) told.push_back(std::move(problem));
  ++total;
}

bool ImportCsv(std::string_view bytes, const CsvOptions& options, TJes* records, int& count,
               CsvProblems& problems) {
  problems = {};
  count = 0;
  std::string converted;
  const std::optional<Text> text = Prepared(bytes, options, converted, problems);
  if (!text) return false;
  const Layout layout = LayoutOf(text->bytes, options.separator);
  if (layout.badSepLine) {
    problems.Add({CsvProblem::BadSepLine, 1});
    return false;
  }
  count = CsvReading(*text, options, records, problems).Read(layout);
  return problems.Empty();
}
