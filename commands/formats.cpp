/*
 * Turns chosen records, or sums taken over groups of them, into one of four output shapes and
 * writes them out. Lines and tables, meant for people, are built in CP866, so that one byte is one
 * place on the screen, with control bytes shown in caret notation. TSV and JSON, meant for
 * programs, are built in UTF-8 with their own escapes and carry sums as integer kopecks too.
 * Records go out through one Write per file and a closing Finish, which share the state of what
 * has been started; totals go out whole in a single call.
 */
#include "commands/formats.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "charset/charset.hpp"
#include "commands/messages.hpp"
#include "commands/query.hpp"
#include "commands/report.hpp"
#include "commands/sums.hpp"
#include "platform/text_streams.hpp"
#include "records/fields.hpp"

// The result is still CP866 and may be longer than the input, since a control byte such as 1
// becomes the two characters ^A. Code that measures or pads a text must therefore do so after this
// call.
std::string ControlsInCarets(std::string_view cp866) {
  std::string shown;
  InCaretNotation(
      cp866,
      [](std::string_view bytes, std::size_t i) {
        return IsControlByte(static_cast<unsigned char>(bytes[i]));
      },
      [&](std::string_view run) { shown += run; });
  return shown;
}

namespace {

// --- for people -------------------------------------------------------------------------------

std::string Lines(const Register& list, const std::vector<int>& numbers) {
  std::string lines;
  for (int number : numbers) {
    char line[kListLineSize];
    // ListLine fills the buffer and returns the length, which bounds the view, so nothing here
    // relies on a closing zero byte.
    lines += ControlsInCarets({line, ListLine(number, list.Record(number), line)});
    lines += '\n';
  }
  return lines;
}

// CP866 rows in columns two blanks apart, each as wide as its widest cell: every CP866
// character takes one place on a terminal. rightAligned says which columns are numbers.
std::string Aligned(const std::vector<std::vector<std::string>>& rows,
                    const std::vector<bool>& rightAligned) {
  // There is one width for each entry of rightAligned, so no row may have more cells than that; a
  // longer one would index past the end of both vectors. Shorter rows are fine.
  std::vector<std::size_t> widths(rightAligned.size(), 0);
  for (const auto& row : rows)
    for (std::size_t k = 0; k < row.size(); ++k)
      widths[k] = std::max(widths[k], row[k].size());
  std::string table;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t k = 0; k < row.size(); ++k) {
      // The width is the maximum over all rows, so this subtraction cannot wrap below zero. With a
      // width of 3, the cell "12" gets one blank, put in front when the column is right-aligned
      // and behind otherwise.
      const std::string fill(widths[k] - row[k].size(), ' ');
      if (k > 0) line += "  ";
      line += rightAligned[k] ? fill + row[k] : row[k] + fill;
    }
    // Takes off the padding of the last column. For a line of nothing but blanks the search gives
    // npos, and npos + 1 wraps to 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    table += line + '\n';
  }
  return table;
}

// In Russian the title that the CSV gives the field.
std::string HeadOf(std::size_t field) {
  const RecordField& head = kFields[field];
  return Utf8AsCp866(LanguageInUse() == Language::Russian ? head.title : head.englishHead);
}

std::string Table(const Register& list, const std::vector<int>& numbers) {
  std::vector<std::vector<std::string>> rows(1, {Utf8AsCp866(Say<Msg::HeadNumber>())});
  for (std::size_t field = 0; field < kFields.size(); ++field)
    rows[0].push_back(HeadOf(field));
  for (int number : numbers) {
    rows.push_back({std::to_string(number)});
    // The carets are put in before Aligned measures the cells; done afterwards, they would push
    // the later columns out of line.
    for (std::size_t field = 0; field < kFields.size(); ++field)
      rows.back().push_back(ControlsInCarets(FieldTextOf(list.Record(number), field)));
  }
  // The number column alone is set to the right; the fields, even one that holds a sum, are free
  // text and stay at the left.
  std::vector<bool> rightAligned(rows[0].size(), false);
  rightAligned[0] = true;
  return Aligned(rows, rightAligned);
}

// --- for machines -----------------------------------------------------------------------------

// Tab, line end and backslash escaped, so that a row stays a line of fields.
std::string TsvField(std::string_view utf8) {
  std::string field;
  // Going byte by byte is enough: every byte of a multi-byte UTF-8 character is 0x80 or above, so
  // none can be taken for a tab, a line end or a backslash.
  for (char c : utf8) {
    switch (c) {
      case '\t':
        field += "\\t";
        break;
      case '\n':
        field += "\\n";
        break;
      case '\r':
        field += "\\r";
        break;
      case '\\':
        field += "\\\\";
        break;
      default:
        field += c;
    }
  }
  return field;
}

// An RFC 8259 string: the quote and backslash escaped, and every control character (DEL too, so
// that no terminal acts on it) as an escape.
std::string JsonString(std::string_view utf8) {
  std::string json = "\"";
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (c == '\n') {
      json += "\\n";
    } else if (c == '\t') {
      json += "\\t";
    } else if (c == '\r') {
      json += "\\r";
    } else if (IsControlByte(byte)) {
      json += "\\u00" + Hex(byte, 2);
    } else {
      json += c;
    }
  }
  return json + '"';
}

// Beside each sum's text its value, for a script not to read it again: an integer of kopecks,
// or what the format writes for a missing value where the text is no sum.
std::string TsvHeader(bool withFile) {
  // The columns must keep the order in which TsvRows writes its cells: the file if there is one,
  // the number, then each field, with kopecks directly after a field that holds a sum.
  std::string header = withFile ? "file\tnumber" : "number";
  for (const RecordField& field : kFields) {
    header.append("\t").append(field.key);
    if (field.holdsSum) header.append("\tkopecks");
  }
  return header + '\n';
}

// A null file leaves out the file column, and must go with a header made with withFile false.
std::string TsvRows(const std::string* file, const Register& list,
                    const std::vector<int>& numbers) {
  std::string rows;
  for (int number : numbers) {
    const TJes& record = list.Record(number);
    if (file) rows += TsvField(NameAsUtf8(*file)) + '\t';
    rows += std::to_string(number);
    for (std::size_t field = 0; field < kFields.size(); ++field) {
      rows += '\t' + TsvField(Cp866ToUtf8(FieldTextOf(record, field)));
      if (!kFields[field].holdsSum) continue;
      const std::optional<std::int64_t> kopecks = SumOf(record);
      rows += '\t' + (kopecks ? std::to_string(*kopecks) : "\\N");
    }
    rows += '\n';
  }
  return rows;
}

// The field keys are written as they are, without JsonString, so a key in kFields must hold
// nothing that JSON would need escaped.
std::string JsonObject(const std::string* file, const TJes& record, int number) {
  std::string object = "{";
  if (file) object += "\"file\":" + JsonString(NameAsUtf8(*file)) + ",";
  object += "\"number\":" + std::to_string(number);
  for (std::size_t field = 0; field < kFields.size(); ++field) {
    object += ",\"" + std::string(kFields[field].key) +
              "\":" + JsonString(Cp866ToUtf8(FieldTextOf(record, field)));
    if (!kFields[field].holdsSum) continue;
    const std::optional<std::int64_t> kopecks = SumOf(record);
    object += ",\"kopecks\":" + (kopecks ? std::to_string(*kopecks) : "null");
  }
  return object + "}";
}

}  // namespace

std::string FileHeading(const std::string& file, bool first) {
  const std::string name = file == "-" ? Say<Msg::StandardInput>() : EscapedName(file);
  std::string heading = first ? "" : "\n";
  return heading.append("==> ").append(name).append(" <==\n");
}

// Call it once for each file, in output order, and then Finish once. False means that a write
// failed.
bool RecordOutput::Write(const std::string& file, const Register& list,
                         const std::vector<int>& numbers) {
  // The exchange returns the old value, so first is true for the first call alone, even when that
  // call has no records to write.
  const bool first = !std::exchange(started_, true);
  const std::string* named = severalFiles_ ? &file : nullptr;
  switch (format_) {
    case Format::Lines:
    case Format::Table:
      if (severalFiles_ && !WriteText(TextStream::Output, FileHeading(file, first))) return false;
      return WriteCp866Text(format_ == Format::Lines ? Lines(list, numbers) : Table(list, numbers));
    case Format::Tsv:
      // The header's file column and the rows' both follow severalFiles_, which keeps them in
      // step. A first file with no chosen records still gets the header written.
      return WriteFileContent((first ? TsvHeader(severalFiles_) : "") +
                              TsvRows(named, list, numbers));
    case Format::Json: {
      std::string objects = first ? "[" : "";
      for (int number : numbers)
        objects +=
            (objectsWritten_++ > 0 ? ",\n" : "\n") + JsonObject(named, list.Record(number), number);
      return WriteFileContent(objects);
    }
  }
  return true;
}

// Needed even when nothing was written: it closes the array that the first Write opened, or writes
// an empty one if there was no Write, so that the output is valid JSON either way.
bool RecordOutput::Finish() {
  if (format_ != Format::Json) return true;
  return WriteFileContent(started_ ? "\n]\n" : "[]\n");
}

// The sums are written as the people of the run's language write them.
SumStyle PeoplesSumStyle() {
  return LanguageInUse() == Language::Russian ? SumStyle::Russian : SumStyle::English;
}

namespace {

// An empty value would leave a line or a cell with no name, so people see a word for it. TSV and
// JSON keep the empty string.
std::string GroupName(const SumGroup& group) {
  return group.value.empty() ? Utf8AsCp866(Say<Msg::EmptyValue>()) : ControlsInCarets(group.value);
}

std::string TotalLines(const std::vector<SumGroup>& groups, const SumGroup& all) {
  auto line = [](const std::string& name, const SumGroup& group) {
    return name + ": " + SumText(group.kopecks, PeoplesSumStyle()) + " (" +
           Utf8AsCp866(Counted<Msg::Sums>(group.count)) + ")\n";
  };
  std::string lines;
  for (const SumGroup& group : groups)
    lines += line(GroupName(group), group);
  return lines + line(Utf8AsCp866(Say<Msg::InAll>()), all);
}

std::string TotalTable(std::optional<std::size_t> field, const std::vector<SumGroup>& groups,
                       const SumGroup& all) {
  auto row = [](std::vector<std::string> cells, const SumGroup& group) {
    cells.push_back(std::to_string(group.count));
    cells.push_back(SumText(group.kopecks, PeoplesSumStyle()));
    return cells;
  };
  const std::string count = Utf8AsCp866(Say<Msg::HeadCount>());
  const std::string total = Utf8AsCp866(Say<Msg::HeadTotal>());
  // Without a field there is no group column, and the table is a header and the grand total;
  // groups is not looked at.
  if (!field) return Aligned({{count, total}, row({}, all)}, {true, true});
  std::vector<std::vector<std::string>> rows = {{HeadOf(*field), count, total}};
  for (const SumGroup& group : groups)
    rows.push_back(row({GroupName(group)}, group));
  rows.push_back(row({Utf8AsCp866(Say<Msg::InAll>())}, all));
  return Aligned(rows, {false, true, true});
}

// The grand total's group is \N, which no value can be: a value's backslash is escaped.
std::string TotalTsv(const std::vector<SumGroup>& groups, const SumGroup& all) {
  // The name must come already escaped, because the \N of the grand total has to pass through
  // unchanged. The plain sum style keeps this output the same in either language.
  auto row = [](const std::string& name, const SumGroup& group) {
    return name + '\t' + std::to_string(group.count) + '\t' +
           SumText(group.kopecks, SumStyle::Plain) + '\t' + std::to_string(group.kopecks) + '\n';
  };
  std::string tsv = "group\tcount\tsum\tkopecks\n";
  for (const SumGroup& group : groups)
    tsv += row(TsvField(Cp866ToUtf8(group.value)), group);
  return tsv + row("\\N", all);
}

// The grand total's group is null.
std::string TotalJson(const std::vector<SumGroup>& groups, const SumGroup& all) {
  // The name is ready JSON, either a quoted string or a bare null. The sum's text is put between
  // quotes unescaped, which relies on the plain style giving no quote or backslash.
  auto object = [](const std::string& name, const SumGroup& group) {
    std::string text = "{\"group\":";
    return text.append(name)
        .append(",\"count\":")
        .append(std::to_string(group.count))
        .append(",\"sum\":\"")
        .append(SumText(group.kopecks, SumStyle::Plain))
        .append("\",\"kopecks\":")
        .append(std::to_string(group.kopecks))
        .append("}");
  };
  std::string json = "[";
  // Each group can end with a comma because the grand total always follows it; with no groups the
  // array holds that one object.
  for (const SumGroup& group : groups)
    json.append("\n").append(object(JsonString(Cp866ToUtf8(group.value)), group)).append(",");
  return json.append("\n").append(object("null", all)).append("\n]\n");
}

}  // namespace

// Writes the complete output, closing bracket included, so no Finish belongs to it. The field
// matters to the table alone, for its heading and its group column.
bool WriteTotals(Format format, std::optional<std::size_t> field,
                 const std::vector<SumGroup>& groups, const SumGroup& all) {
  switch (format) {
    case Format::Lines:
      return WriteCp866Text(TotalLines(groups, all));
    case Format::Table:
      return WriteCp866Text(TotalTable(field, groups, all));
    case Format::Tsv:
      return WriteFileContent(TotalTsv(groups, all));
    case Format::Json:
      return WriteFileContent(TotalJson(groups, all));
  }
  return true;
}
