// The CSV of the register, both ways. Reading parses the raw bytes, whatever their charset: the
// separators, the quote and the line ends are ASCII in UTF-8, CP1251 and CP866 alike, and each
// field is decoded only once it stands alone, so that a problem is told with its line and column.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "commands/csv.hpp"
#include "console/charset.hpp"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kFieldCount = std::size(kColumns);

// --- writing ---------------------------------------------------------------------------------

// An optional sign, digits, and at most one "." or "," followed by digits.
bool IsPlainNumber(std::string_view text) {
  std::size_t i = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  auto digits = [&] {
    std::size_t start = i;
    while (i < text.size() && IsAsciiDigit(text[i]))
      ++i;
    return i > start;
  };
  if (!digits()) return false;
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    ++i;
    if (!digits()) return false;
  }
  return i == text.size();
}

// What a spreadsheet would run as a formula gets a "'" in front; so does a field that already
// begins with "'" before such a text, so that an import can always tell the guard from the data.
bool NeedsGuard(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of('\''), text.size()));
  return !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos &&
         !IsPlainNumber(text);
}

void AppendField(std::string& out, std::string_view text, char separator) {
  const char special[] = {separator, '"', '\r', '\n'};
  if (text.find_first_of(special, 0, sizeof special) == std::string_view::npos) {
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

// --- reading ---------------------------------------------------------------------------------

struct Field {
  std::string bytes;  // unquoted
  std::size_t line;
  bool quoted = false;
  bool unclosed = false;  // a quoted field that ran to the end of the CSV
  bool textAfterQuote = false;
};

struct Row {
  std::vector<Field> fields;
  std::size_t line;
};

// RFC 4180 rows; CR LF or LF ends a row outside quotes. A quote inside a field that does not
// begin with one is taken as it is.
class RowReader {
 public:
  RowReader(std::string_view text, char separator) : text_(text), separator_(separator) {}

  bool Next(Row& row) {
    if (pos_ == text_.size()) return false;
    row = {{}, line_};
    for (;;) {
      row.fields.push_back(NextField());
      if (pos_ == text_.size() || row.fields.back().unclosed) return true;
      if (text_[pos_] == separator_) {
        ++pos_;
        continue;
      }
      pos_ += text_[pos_] == '\r' ? 2u : 1u;
      ++line_;
      return true;
    }
  }

 private:
  bool AtLineEnd() const {
    return text_[pos_] == '\n' ||
           (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n');
  }

  Field NextField() {
    Field field{{}, line_};
    if (pos_ < text_.size() && text_[pos_] == '"') {
      field.quoted = true;
      if (!TakeQuoted(field.bytes)) {
        field.unclosed = true;
        return field;
      }
    }
    for (; pos_ < text_.size() && text_[pos_] != separator_ && !AtLineEnd(); ++pos_) {
      field.textAfterQuote = field.quoted;
      field.bytes += text_[pos_];
    }
    return field;
  }

  // From the opening quote past the closing one; false when there is none.
  bool TakeQuoted(std::string& bytes) {
    for (++pos_; pos_ < text_.size(); ++pos_) {
      char c = text_[pos_];
      if (c == '"' && (pos_ + 1 == text_.size() || text_[pos_ + 1] != '"')) {
        ++pos_;
        return true;
      }
      if (c == '"') ++pos_;  // a doubled quote stands for one
      if (c == '\n') ++line_;
      bytes += c;
    }
    return false;
  }

  std::string_view text_;
  char separator_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
};

// The field's characters; false where the bytes are not UTF-8, each such byte then U+FFFD.
bool Decode(std::string_view bytes, CsvCharset charset, std::u32string& out) {
  out.clear();
  bool wellFormed = true;
  for (std::size_t i = 0; i < bytes.size();) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    char32_t codePoint = charset == CsvCharset::Cp1251  ? Cp1251ToUnicode(byte)
                         : charset == CsvCharset::Cp866 ? Cp866ToUnicode(byte)
                                                        : kReplacementCharacter;
    if (charset != CsvCharset::Utf8)
      ++i;
    else if (!DecodeUtf8(bytes, i, codePoint)) {
      ++i;
      wellFormed = false;
    }
    out += codePoint;
  }
  return wellFormed;
}

std::string Utf8FromCodePoints(const std::u32string& text) {
  std::string out;
  for (char32_t codePoint : text)
    AppendUtf8(out, codePoint);
  return out;
}

std::string_view WithoutBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Latin and Cyrillic letters in one case, for names that differ in case alone.
std::u32string Folded(std::u32string text) {
  for (char32_t& c : text) {
    if ((c >= U'A' && c <= U'Z') || (c >= U'А' && c <= U'Я'))
      c += 0x20;
    else if (c == U'Ё')
      c = U'ё';
  }
  return text;
}

std::u32string FoldedUtf8(std::string_view utf8) {
  std::u32string text;
  Decode(utf8, CsvCharset::Utf8, text);
  return Folded(text);
}

char SeparatorOfHeader(std::string_view text) {
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ',' || c == ';')) return c;
    if (!quoted && c == '\n') break;
  }
  return ',';
}

// What a CSV import works on, from the header row to the records.
class CsvReading {
 public:
  CsvReading(const CsvOptions& options, std::vector<CsvProblem>& problems)
      : options_(options), problems_(problems) {}

  // The header row's columns in kColumns; false, with its problems told, when it names them
  // wrongly.
  bool ReadHeader(const Row& header) {
    if (TellUnclosed(header)) return false;
    for (const Field& field : header.fields) {
      std::u32string name;
      Decode(WithoutBlanks(field.bytes), options_.charset, name);
      std::string shown = Utf8FromCodePoints(name);
      std::size_t k = ColumnNamed(Folded(name));
      if (k == kFieldCount)
        Tell({CsvProblem::UnknownColumn, header.line, {}, shown});
      else if (std::find(columnOf_.begin(), columnOf_.end(), k) != columnOf_.end())
        Tell({CsvProblem::RepeatedColumn, header.line, {}, shown});
      columnOf_.push_back(k);
      names_.push_back(shown);
    }
    for (std::size_t k = 0; k < kFieldCount; ++k)
      if (std::find(columnOf_.begin(), columnOf_.end(), k) == columnOf_.end())
        Tell({CsvProblem::MissingColumn, header.line, std::string(kColumns[k].title),
              std::string(kColumns[k].name)});
    return problems_.empty();
  }

  // Row number counts data rows from 1; only the first kCapacity rows reach records.
  void ReadRow(const Row& row, int number, TJes* records) {
    if (TellUnclosed(row)) return;
    if (row.fields.size() != kFieldCount) {
      Tell({CsvProblem::FieldCount,
            row.line,
            {},
            {},
            static_cast<std::uint32_t>(row.fields.size())});
      return;
    }
    for (std::size_t k = 0; k < kFieldCount; ++k) {
      const Field& field = row.fields[k];
      const Column& column = kColumns[columnOf_[k]];
      std::string cp866;
      if (TakeField(field, names_[k], column, cp866) && number <= kCapacity)
        std::memcpy(FieldOf(records[number - 1], column), cp866.data(), cp866.size());
    }
  }

  void Tell(CsvProblem problem) { problems_.push_back(std::move(problem)); }

 private:
  // A quote not closed takes the rest of the CSV into its field: that, and nothing the row
  // then lacks, is the problem.
  bool TellUnclosed(const Row& row) {
    const Field& last = row.fields.back();
    if (!last.unclosed) return false;
    const std::size_t k = row.fields.size() - 1;
    Tell({CsvProblem::UnclosedQuote, last.line, k < names_.size() ? names_[k] : std::string()});
    return true;
  }

  static std::size_t ColumnNamed(const std::u32string& folded) {
    for (std::size_t k = 0; k < kFieldCount; ++k)
      if (folded == FoldedUtf8(kColumns[k].title) || folded == FoldedUtf8(kColumns[k].name))
        return k;
    return kFieldCount;
  }

  // The field in CP866; false, with its problems told, when it cannot be stored.
  bool TakeField(const Field& field, const std::string& name, const Column& column,
                 std::string& cp866) {
    std::size_t before = problems_.size();
    auto tell = [&](CsvProblem::Kind kind, std::string text = {}, std::uint32_t number = 0,
                    std::uint32_t limit = 0) {
      Tell({kind, field.line, name, std::move(text), number, limit});
    };
    if (field.textAfterQuote) {
      tell(CsvProblem::TextAfterQuote);
      return false;
    }
    std::string_view bytes = field.bytes;
    if (options_.excel && bytes.starts_with('\'') && NeedsGuard(bytes.substr(1)))
      bytes.remove_prefix(1);
    std::u32string text;
    const bool wellFormed = Decode(bytes, options_.charset, text);
    if (!wellFormed) tell(CsvProblem::NotUtf8);
    bool controlTold = false;
    bool lackTold = false;
    for (char32_t c : text) {
      int byte = UnicodeToCp866(c);
      if (c < 0x20 || c == 0x7F) {
        if (!std::exchange(controlTold, true))
          tell(CsvProblem::ControlCharacter, {}, static_cast<std::uint32_t>(c));
      } else if (byte < 0 && (wellFormed || c != kReplacementCharacter) &&
                 !std::exchange(lackTold, true)) {
        tell(CsvProblem::NotInCp866, Utf8FromCodePoints({c}), static_cast<std::uint32_t>(c));
      }
      cp866 += static_cast<char>(byte);
    }
    if (cp866.size() >= column.width)
      tell(CsvProblem::TooLong, {}, static_cast<std::uint32_t>(cp866.size()),
           static_cast<std::uint32_t>(column.width - 1));
    return problems_.size() == before;
  }

  const CsvOptions& options_;
  std::vector<CsvProblem>& problems_;
  std::vector<std::size_t> columnOf_;  // the header row's columns in kColumns
  std::vector<std::string> names_;     // as the header row spells them
};

}  // namespace

std::string ExportCsv(const TJes* records, int count, bool excel) {
  const char separator = excel ? ';' : ',';
  std::string out(excel ? kByteOrderMark : "");
  for (const Column& column : kColumns) {
    if (&column != kColumns) out += separator;
    out += column.title;
  }
  out += "\r\n";
  for (int i = 0; i < count; ++i) {
    for (const Column& column : kColumns) {
      if (&column != kColumns) out += separator;
      std::string text = Cp866ToUtf8(FieldText(FieldOf(records[i], column), column.width));
      if (excel && NeedsGuard(text)) text.insert(0, 1, '\'');
      AppendField(out, text, separator);
    }
    out += "\r\n";
  }
  return out;
}

bool ImportCsv(std::string_view bytes, const CsvOptions& options, TJes* records, int& count,
               std::vector<CsvProblem>& problems) {
  problems.clear();
  count = 0;
  CsvOptions resolved = options;
  bool marked = bytes.starts_with(kByteOrderMark);
  if (marked && options.charset != CsvCharset::Cp1251 && options.charset != CsvCharset::Cp866)
    bytes.remove_prefix(kByteOrderMark.size());
  if (options.charset == CsvCharset::Detect)
    resolved.charset = marked || IsUtf8(bytes) ? CsvCharset::Utf8 : CsvCharset::Cp1251;
  if (!options.separator) resolved.separator = SeparatorOfHeader(bytes);

  std::vector<Row> rows;
  RowReader reader(bytes, resolved.separator);
  for (Row row; reader.Next(row);)
    rows.push_back(std::move(row));
  // A line end after the last row leaves an empty line, which is no row.
  if (!rows.empty() && rows.back().fields.size() == 1 && rows.back().fields[0].bytes.empty() &&
      !rows.back().fields[0].quoted)
    rows.pop_back();
  if (rows.empty()) {
    problems.push_back({CsvProblem::NoHeader});
    return false;
  }

  CsvReading reading(resolved, problems);
  if (!reading.ReadHeader(rows[0])) return false;
  const int dataRows = static_cast<int>(rows.size() - 1);
  std::fill_n(records, std::min(dataRows, kCapacity), TJes{});
  for (int number = 1; number <= dataRows; ++number) {
    if (number == kCapacity + 1)
      reading.Tell({CsvProblem::TooManyRows,
                    rows[static_cast<std::size_t>(number)].line,
                    {},
                    {},
                    static_cast<std::uint32_t>(dataRows)});
    reading.ReadRow(rows[static_cast<std::size_t>(number)], number, records);
  }
  count = std::min(dataRows, kCapacity);
  return problems.empty();
}
