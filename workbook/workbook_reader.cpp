// Reads one sheet of an .xlsx or an .ods. Nothing in the file is trusted: the zip is opened from
// memory with its consistency checked, its entries are found by name and never used as paths,
// each part is inflated in small pieces straight into expat and counted against the bounds, and
// a part that declares a document type is refused before any entity of it could be defined.
#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "workbook/workbook.hpp"

namespace {

// ---------------------------------------------------------------------------------------------
// The zip and its parts

using Attributes = const XML_Char**;

// What a part's parser is told: elements by their local names (the namespace is left off, as
// the prefixes are the writer's choice), and text.
class PartHandler {
 public:
  PartHandler() = default;
  // Never copied: a CellCollector inside a handler keeps a reference to that same handler.
  PartHandler(const PartHandler&) = delete;
  PartHandler& operator=(const PartHandler&) = delete;
  virtual ~PartHandler() = default;
  virtual void Start(std::string_view element, Attributes attributes) = 0;
  virtual void End(std::string_view element) = 0;
  virtual void Text(std::string_view text) = 0;
  // Set by a handler that met more than the bounds allow.
  bool tooLarge = false;
};

// The parser is created with "|" between namespace and name, so "uri|sheet" gives "sheet"; a name
// without a namespace has no separator and is returned whole.
std::string_view LocalName(const XML_Char* name) {
  const std::string_view whole(name);
  const auto separator = whole.rfind('|');
  return separator == std::string_view::npos ? whole : whole.substr(separator + 1);
}

// Expat passes names and values by turns with a null at the end, hence the step of two. The view
// returned lasts only as long as the callback, so handlers copy what they keep.
std::optional<std::string_view> Attribute(Attributes attributes, std::string_view name) {
  for (; *attributes != nullptr; attributes += 2) {
    if (LocalName(attributes[0]) == name) {
      return std::string_view(attributes[1]);
    }
  }
  return std::nullopt;
}

// What the C callbacks get as their user data. It lives on the stack of Archive::Parse while Feed
// runs; documentType lets Feed tell a stop made here from an XML error.
struct ParseState {
  XML_Parser parser;
  PartHandler* handler;
  bool documentType = false;
};

ParseState& StateOf(void* data) {
  return *static_cast<ParseState*>(data);
}

void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  ParseState& state = StateOf(data);
  state.handler->Start(LocalName(name), attributes);
  if (state.handler->tooLarge) {
    // XML_FALSE makes the stop final: XML_Parse then returns an error, which is why Feed looks at
    // the flags before the status.
    XML_StopParser(state.parser, XML_FALSE);
  }
}
void OnEnd(void* data, const XML_Char* name) {
  // No stop here: a bound passed while an element ends is noticed at the next start or text, or by
  // Feed once the piece is parsed.
  StateOf(data).handler->End(LocalName(name));
}
void OnText(void* data, const XML_Char* text, int length) {
  ParseState& state = StateOf(data);
  // Expat's text is not zero-terminated and one run of text may come in several calls, so handlers
  // append rather than assign.
  state.handler->Text(std::string_view(text, static_cast<std::size_t>(length)));
  if (state.handler->tooLarge) {
    XML_StopParser(state.parser, XML_FALSE);
  }
}
void OnDocumentType(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  ParseState& state = StateOf(data);
  // Called at the start of the declaration, before its internal subset is read. The flag is set
  // first so that Feed reports DocumentType and not Damaged.
  state.documentType = true;
  XML_StopParser(state.parser, XML_FALSE);
}

struct ParserDeleter {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Opens the zip over the caller's bytes and streams its parts to handlers. The bytes must outlive
// it, and inflated_ is counted over all parts parsed through the same object.
class Archive {
 public:
  explicit Archive(std::string_view bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer; it reads the caller's memory in place.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source != nullptr) {
      archive_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
      if (archive_ == nullptr) {
        // A successful open takes over the source; after a failed one it still belongs to this
        // code and has to be freed here.
        zip_source_free(source);
      }
    }
    zip_error_fini(&error);
  }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  ~Archive() {
    if (archive_ != nullptr) {
      // Closes without writing anything back and frees the source along with the archive.
      zip_discard(archive_);
    }
  }

  bool Open() const { return archive_ != nullptr; }
  // Needs an archive that opened, as do Has and Parse: ReadWorkbook asks Open() before any of
  // them.
  std::uint64_t Entries() const {
    return static_cast<std::uint64_t>(zip_get_num_entries(archive_, 0));
  }
  bool Has(const std::string& name) const { return Locate(name) >= 0; }

  // Streams the named part through handler; the problem, None when it went well.
  WorkbookProblem Parse(const std::string& name, PartHandler& handler) {
    const zip_int64_t index = Locate(name);
    if (index < 0) {
      return WorkbookProblem::Damaged;
    }
    // Held by a local so that the entry is closed on every return, before the archive it was
    // opened from.
    const std::unique_ptr<zip_file_t, ZipFileCloser> file(
        zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0));
    // The separator has to be the one LocalName looks for.
    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreateNS(nullptr, '|'));
    // An entry that cannot be opened and a parser that cannot be created both end as Damaged.
    if (file == nullptr || parser == nullptr) {
      return WorkbookProblem::Damaged;
    }
    ParseState state{parser.get(), &handler};
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser.get(), OnText);
    XML_SetStartDoctypeDeclHandler(parser.get(), OnDocumentType);
    return Feed(*file, state);
  }

 private:
  // The entry's index, or a negative number when there is none. Names are compared as the raw
  // bytes in the zip, with no conversion of encodings and with case counting.
  zip_int64_t Locate(const std::string& name) const {
    return zip_name_locate(archive_, name.c_str(), ZIP_FL_ENC_RAW);
  }

  // Inflates a piece, counts it, parses it, and repeats until an empty read. Memory stays at one
  // piece plus what expat and the handler keep, whatever size the zip declares for the part.
  WorkbookProblem Feed(zip_file_t& file, ParseState& state) {
    std::uint64_t partBytes = 0;
    for (;;) {
      std::array<char, 16384> piece{};
      const zip_int64_t read = zip_fread(&file, piece.data(), piece.size());
      if (read < 0) {
        return WorkbookProblem::Damaged;
      }
      const auto size = static_cast<std::uint64_t>(read);
      partBytes += size;
      inflated_ += size;
      // Checked before the piece reaches expat, so a handler sees nothing past the bound. A part
      // of exactly 2 MiB still passes; one byte more does not.
      if (partBytes > kPartBytes || inflated_ > kInflatedBytes) {
        return WorkbookProblem::TooLarge;
      }
      // The empty read at the end is still given to expat as the final piece: only then does it
      // report an empty part or an element left open.
      const bool last = size == 0;
      const XML_Status status = XML_Parse(state.parser, piece.data(), static_cast<int>(size),
                                          last ? XML_TRUE : XML_FALSE);
      // Both flags come before the status, since a stopped parser also returns an error and would
      // otherwise be taken for bad XML.
      if (state.documentType) {
        return WorkbookProblem::DocumentType;
      }
      if (state.handler->tooLarge) {
        return WorkbookProblem::TooLarge;
      }
      if (status != XML_STATUS_OK) {
        return WorkbookProblem::Damaged;
      }
      if (last) {
        return WorkbookProblem::None;
      }
    }
  }

  zip_t* archive_ = nullptr;
  std::uint64_t inflated_ = 0;
};

// ---------------------------------------------------------------------------------------------
// What both formats share

// Gathers the cells of the sheet within the bounds.
class CellCollector {
 public:
  // Keeps references only: the sheet and the handler must outlive the collector. The handler is
  // there for its tooLarge flag, the one way to stop the parse from here.
  CellCollector(SheetRead& sheet, PartHandler& handler) : sheet_(sheet), handler_(handler) {}

  void Add(std::size_t row, std::size_t column, std::string text, std::optional<double> number,
           bool formula) {
    // A cell without text costs nothing against the bounds, so styled but empty cells can be many.
    if (text.empty()) {
      return;
    }
    textBytes_ += text.size();
    // The 20000th cell is still taken and the 20001st sets the flag; text of exactly 1 MiB passes.
    // The cell that goes over is not stored.
    if (sheet_.cells.size() >= kCells || textBytes_ > kTextBytes) {
      handler_.tooLarge = true;
      return;
    }
    // The name is built from sheet_.name, which therefore has to be set before the first cell
    // arrives.
    sheet_.cells.push_back(
        {CellName(sheet_.name, row, column), row, column, std::move(text), number, formula});
  }

 private:
  SheetRead& sheet_;
  PartHandler& handler_;
  std::size_t textBytes_ = 0;
};

// Past the last row and column of any spreadsheet.
constexpr std::size_t kRows = 1U << 21;

// A decimal number as XML writes it; none where it is not one.
std::optional<double> ParseNumber(std::string_view text) {
  // strtod needs a terminating zero, which a view does not promise.
  const std::string copy(text);
  char* end = nullptr;
  const double number = std::strtod(copy.c_str(), &end);
  // The whole text has to be used up: "12abc" and "" give none, and so does "1e999", which
  // overflows to infinity.
  if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(number)) {
    return std::nullopt;
  }
  return number;
}

// A count as XML writes it, at most limit.
std::size_t ParseCount(std::optional<std::string_view> text, std::size_t fallback,
                       std::size_t limit) {
  // Nine digits at most, so stoul can neither overflow nor throw. A sign, a space or a letter
  // gives the fallback too, and the fallback is returned as it is, not held to limit.
  if (!text || text->empty() || text->size() > 9 ||
      !std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return fallback;
  }
  return std::min<std::size_t>(std::stoul(std::string(*text)), limit);
}

// ---------------------------------------------------------------------------------------------
// .xlsx: numbers as their formats show them

std::string ShortestNumber(double number) {
  // Whole numbers below 1e15 are written out in full, where "%g" could turn 1500000 into 1.5e+06.
  if (std::abs(number) < 1e15 && number == std::floor(number)) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.0f", number);
    return text.data();
  }
  for (int digits = 1; digits <= 17; ++digits) {
    std::array<char, 40> text{};
    std::snprintf(text.data(), text.size(), "%.*g", digits, number);
    // Takes the fewest digits that read back as the same number, and stops at 15 even if they do
    // not: 0.1 + 0.2, stored as 0.30000000000000004, is shown as 0.3.
    if (std::strtod(text.data(), nullptr) == number || digits == 15) {
      return text.data();
    }
  }
  return {};
}

struct CivilDate {
  int year, month, day, hour, minute, second;
};

// A serial date of the 1900 system as Excel counts it, 1900-02-29 included (serial 60), or of
// the 1904 system.
CivilDate DateOf(double serial, bool from1904) {
  // Rounded to whole seconds before the split, so a time just short of midnight carries into the
  // next day: 1.999999 gives 172800 seconds, day 2 at 00:00:00.
  long long seconds = std::llround(serial * 86400.0);
  long long days = seconds / 86400;
  seconds %= 86400;
  if (from1904) {
    // Day 0 of the 1904 system is 1904-01-01, which is 1462 days after 1899-12-30.
    days += 1462;
  } else if (days < 61) {
    ++days;  // before the day that never was, the count is one behind
  }
  // Days from 1899-12-30 to a civil date (Howard Hinnant's algorithm, from 1970-01-01).
  const long long z = days - 25569 + 719468;
  // Years are counted from March, so that a leap day falls at the end. For days 45292, z is
  // 739191: era 5, doe 8706, yoe 23, doy 306, mp 10, which gives day 1, month 1 and year 23 + 2000
  // + 1, so 2024-01-01.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long day = doy - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March year before, so they get one year added.
  const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<int>(year),
          static_cast<int>(month),
          static_cast<int>(day),
          static_cast<int>(seconds / 3600),
          static_cast<int>(seconds / 60 % 60),
          static_cast<int>(seconds % 60)};
}

// The format's first section with its quoted and escaped literals kept, its colours, locales
// and padding dropped.
struct FormatSection {
  // Each literal stands between two \x01 marks, so later steps can tell its letters from format
  // codes.
  std::string code;
  bool date = false;
};

// Walks the format once, as in [Red]#,##0.00" kg", which becomes #,##0.00 followed by " kg"
// between marks. A ";" inside quotes does not end the section, because the quoted text is stepped
// over whole.
FormatSection FirstSection(std::string_view format) {
  FormatSection section;
  for (std::size_t at = 0; at < format.size(); ++at) {
    const char c = format[at];
    if (c == ';') {
      break;
    }
    if (c == '"') {
      const auto close = format.find('"', at + 1);
      // A quote never closed runs to the end of the format.
      const auto end = close == std::string_view::npos ? format.size() : close;
      // Literals bypass the date test below, so 0" days" stays a number format in spite of its d,
      // y and s.
      section.code += '\x01' + std::string(format.substr(at + 1, end - at - 1)) + '\x01';
      at = end;
    } else if (c == '\\' && at + 1 < format.size()) {
      section.code += '\x01' + std::string(1, format[++at]) + '\x01';
    } else if (c == '[') {
      const auto close = format.find(']', at);
      at = close == std::string_view::npos ? format.size() : close;
    } else if ((c == '_' || c == '*') && at + 1 < format.size()) {
      // "_" and "*" take the next character as their argument, a width or a fill, so both are
      // dropped: "0_)" leaves "0".
      ++at;
    } else {
      const auto lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Lowercased for the test only; the code keeps its case. "General" has none of these four
      // letters and so is not taken for a date.
      section.date = section.date || lower == 'y' || lower == 'd' || lower == 'h' || lower == 's';
      section.code += c;
    }
  }
  return section;
}

std::string TwoDigits(int value) {
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%02d", value);
  return text.data();
}

// A date or time in the format's own order of its parts; names of months and days are shown
// as their numbers, and a 12-hour clock as 24 hours.
std::string ShowDate(std::string code, double serial, bool from1904) {
  // Taken out before the walk, where the M of "AM/PM" would be read as a month or minutes.
  for (const std::string_view clock : {"AM/PM", "am/pm", "A/P", "a/p"}) {
    for (auto at = code.find(clock); at != std::string::npos; at = code.find(clock)) {
      code.erase(at, clock.size());
    }
  }
  const CivilDate date = DateOf(serial, from1904);
  std::string shown;
  bool literal = false;
  bool afterHour = false;
  // The step is left to the body: one character for a literal or separator, a whole run for a date
  // code.
  for (std::size_t at = 0; at < code.size();) {
    const char c = code[at];
    const auto lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == '\x01' || literal || std::string_view("ymdhs").find(lower) == std::string_view::npos) {
      // A mark switches literal on or off and is not shown. Between two marks, letters such as d
      // or y are copied as they are.
      literal = c == '\x01' ? !literal : literal;
      shown += c == '\x01' ? std::string{} : std::string(1, c);
      ++at;
      continue;
    }
    std::size_t run = 1;
    // A run of one letter in either case is one code, and its length chooses the form of the
    // value.
    while (at + run < code.size() &&
           std::tolower(static_cast<unsigned char>(code[at + run])) == lower) {
      ++run;
    }
    const bool minutes =
        lower == 'm' && (afterHour || code.find_first_of("sS", at) != std::string::npos);
    int value = date.second;
    switch (lower) {
      case 'y':
        // One or two letters give the year within its century, 2024 as 24; more give it in full.
        value = run <= 2 ? date.year % 100 : date.year;
        break;
      case 'm':
        value = minutes ? date.minute : date.month;
        break;
      case 'd':
        value = date.day;
        break;
      case 'h':
        value = date.hour;
        break;
      default:
        break;
    }
    // Separators go through the branch above and leave this as it was, so in "h:mm" the ":" does
    // not hide from "mm" that an hour came before it.
    afterHour = lower == 'h';
    // Runs of two or more are padded, except a full year. For 5 March 2024, "dd.mm.yyyy" gives
    // 05.03.2024 and "d-mmm-yy" gives 5-03-24.
    shown += run >= 2 && !(lower == 'y' && run > 2) ? TwoDigits(value) : std::to_string(value);
    at += run;
  }
  return shown;
}

// Built by appending, which GCC's optimiser does not misread as an overlapping copy.
std::string Grouped(std::string_view digits) {
  std::string grouped;
  for (std::size_t at = 0; at < digits.size(); ++at) {
    // A comma goes where a multiple of three digits is left: in 1234567 before the 2, with 6 left,
    // and before the 5, with 3 left. The first test keeps 123 from becoming ",123". A sign would
    // be counted as a digit, so callers pass none.
    if (at > 0 && (digits.size() - at) % 3 == 0) grouped += ',';
    grouped += digits[at];
  }
  return grouped;
}

std::string WithoutLiteralMarks(std::string part) {
  // Only the marks go; the literal text between them stays.
  part.erase(std::remove(part.begin(), part.end(), '\x01'), part.end());
  return part;
}

bool IsPlaceholder(char c) {
  return c == '0' || c == '#' || c == '?';
}

// A number in a format of digit placeholders: its decimals, its thousands grouped where a ","
// stands among the placeholders before the point, a "%" scaling it, the literals around kept.
std::string ShowNumberFormat(const std::string& code, double number) {
  // Splits the code at its first and last placeholder: what lies between shapes the digits, and
  // what lies outside is copied around them. With "#,##0.00", -1234.5 is printed as 1234.50,
  // grouped to 1,234 and shown as -1,234.50.
  const auto first = code.find_first_of("0#?");
  if (first == std::string::npos) {
    return ShortestNumber(number);
  }
  const auto last = code.find_last_of("0#?");
  const std::string body = code.substr(first, last - first + 1);
  const auto point = body.find('.');
  const auto decimals = point == std::string::npos
                            ? 0
                            : std::count_if(body.begin() + static_cast<std::ptrdiff_t>(point),
                                            body.end(), IsPlaceholder);
  // Only the scaling is done here; the sign itself is copied with the text after the placeholders,
  // so 0.075 in "0.0%" gives 7.5%.
  const bool percent = code.find('%') != std::string::npos;
  // The largest double has 309 digits before its point, which leaves room for more than 80
  // decimals; snprintf cuts off at the buffer's size.
  std::array<char, 400> text{};
  std::snprintf(text.data(), text.size(), "%.*f", static_cast<int>(decimals),
                std::abs(percent ? number * 100 : number));
  const std::string digits = text.data();
  const auto dot = digits.find('.');
  // Without a point dot is npos, and substr then takes all the digits.
  std::string whole = digits.substr(0, dot);
  const std::string fraction = dot == std::string::npos ? "" : digits.substr(dot);
  const auto comma = body.find(',');
  // Without a point in the format, point is npos, larger than any position, so a comma anywhere
  // among the placeholders groups.
  if (comma != std::string::npos && comma < point) {
    whole = Grouped(whole);
  }
  // Judged on the rounded digits, so -0.001 in "0.00" is shown as 0.00 without a minus.
  const bool negative = number < 0 && digits.find_first_not_of("0.") != std::string::npos;
  // The minus goes before the leading literal: -5 in "$"0 is shown as -$5.
  std::string shown = negative ? "-" : "";
  shown += WithoutLiteralMarks(code.substr(0, first));
  shown += whole;
  shown += fraction;
  shown += WithoutLiteralMarks(code.substr(last + 1));
  return shown;
}

// The text a number shows in the given format.
std::string ShowNumber(std::string_view format, double number, bool from1904) {
  // The section is cut out before the comparison, so "[Red]General" counts as General too.
  const FormatSection section = FirstSection(format);
  std::string lowered;
  for (const char c : section.code) {
    lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // An empty format, which an unknown style or format number leads to, is shown like General.
  if (lowered.empty() || lowered == "general" || lowered == "@") {
    return ShortestNumber(number);
  }
  // The code is passed with its own case, the lowered copy being for the comparison alone.
  return section.date ? ShowDate(section.code, number, from1904)
                      : ShowNumberFormat(section.code, number);
}

// The formats that Excel numbers without writing them out.
std::string_view BuiltInFormat(std::size_t id) {
  static const std::map<std::size_t, std::string_view> kFormats = {
      {1, "0"},
      {2, "0.00"},
      {3, "#,##0"},
      {4, "#,##0.00"},
      {9, "0%"},
      {10, "0.00%"},
      {11, "0.00E+00"},
      {14, "dd.mm.yyyy"},
      {15, "d-mmm-yy"},
      {16, "d-mmm"},
      {17, "mmm-yy"},
      {18, "h:mm AM/PM"},
      {19, "h:mm:ss AM/PM"},
      {20, "h:mm"},
      {21, "h:mm:ss"},
      {22, "dd.mm.yyyy h:mm"},
      {37, "#,##0"},
      {38, "#,##0"},
      {39, "#,##0.00"},
      {40, "#,##0.00"},
      {45, "mm:ss"},
      {46, "[h]:mm:ss"},
      {47, "mm:ss.0"},
      {49, "@"},
  };
  const auto found = kFormats.find(id);
  // A number not in the table, 0 for General among them, gives an empty format, which ShowNumber
  // shows in the shortest form.
  return found == kFormats.end() ? std::string_view{} : found->second;
}

// ---------------------------------------------------------------------------------------------
// .xlsx parts

// The sheets by name and the relationship ids of their parts, in the workbook's order.
class XlsxWorkbookHandler : public PartHandler {
 public:
  struct Sheet {
    std::string name, relationship;
  };
  std::vector<Sheet> sheets;
  bool from1904 = false;

  void Start(std::string_view element, Attributes attributes) override {
    // Sheets after the first 1000 are passed over without a problem being set.
    if (element == "sheet" && sheets.size() < kWorkbookEntries) {
      // Attributes are matched by local name, so "id" finds r:id, the link to the sheet's part,
      // and not sheetId.
      sheets.push_back({std::string(Attribute(attributes, "name").value_or("")),
                        std::string(Attribute(attributes, "id").value_or(""))});
    } else if (element == "workbookPr") {
      const auto date1904 = Attribute(attributes, "date1904");
      // Without the attribute, or with any other value, the 1900 system holds.
      from1904 = date1904 && (*date1904 == "1" || *date1904 == "true");
    }
  }
  void End(std::string_view) override {}
  void Text(std::string_view) override {}
};

// The targets of a part's relationships by id, and the shared strings' and styles' parts.
class RelationshipsHandler : public PartHandler {
 public:
  std::map<std::string, std::string> targets;
  std::string sharedStrings, styles;

  void Start(std::string_view element, Attributes attributes) override {
    if (element != "Relationship" || targets.size() >= kWorkbookEntries) {
      return;
    }
    const std::string target = PartName(Attribute(attributes, "Target").value_or(""));
    const std::string_view type = Attribute(attributes, "Type").value_or("");
    // If an id comes twice, the later target replaces the earlier.
    targets[std::string(Attribute(attributes, "Id").value_or(""))] = target;
    // Only the end of the type is compared, as the transitional and strict forms of the format
    // begin it differently.
    if (type.ends_with("/sharedStrings")) {
      sharedStrings = target;
    } else if (type.ends_with("/styles")) {
      styles = target;
    }
  }
  void End(std::string_view) override {}
  void Text(std::string_view) override {}

 private:
  // A target is relative to xl/, or absolute from the package's root.
  static std::string PartName(std::string_view target) {
    // Both "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" become
    // xl/worksheets/sheet1.xml, the form in which the zip names its entries.
    return target.starts_with('/') ? std::string(target.substr(1)) : "xl/" + std::string(target);
  }
};

// Each cell style's number format.
class StylesHandler : public PartHandler {
 public:
  // In the order of the styles part, since a cell's s attribute is an index into it.
  std::vector<std::string> cellFormats;

  void Start(std::string_view element, Attributes attributes) override {
    if (element == "numFmt" && custom_.size() < kWorkbookEntries) {
      // The custom formats stand before cellXfs in a styles part, so they are known by the time a
      // style refers to one.
      custom_[ParseCount(Attribute(attributes, "numFmtId"), 0, kCells)] =
          std::string(Attribute(attributes, "formatCode").value_or(""));
    } else if (element == "cellXfs") {
      // <xf> also occurs under cellStyleXfs, and counting those would shift every index; only the
      // ones inside cellXfs are taken.
      inCellFormats_ = true;
    } else if (element == "xf" && inCellFormats_ && cellFormats.size() < kCells) {
      const std::size_t id = ParseCount(Attribute(attributes, "numFmtId"), 0, kCells);
      const auto found = custom_.find(id);
      // A format the file defines itself wins over the built-in one of the same number.
      cellFormats.emplace_back(found != custom_.end() ? std::string_view(found->second)
                                                      : BuiltInFormat(id));
    }
  }
  void End(std::string_view element) override {
    if (element == "cellXfs") {
      inCellFormats_ = false;
    }
  }
  void Text(std::string_view) override {}

 private:
  std::map<std::size_t, std::string> custom_;
  bool inCellFormats_ = false;
};

// The texts of a string item: a plain <t>, or the <t> of each rich text run; the phonetic
// readings (<rPh>) are no part of what the cell shows.
class StringItemText {
 public:
  // Fed the elements and text of an item by the handler that owns it. The handler also keeps the
  // string and the running total, so it decides what the bound is counted over: all shared
  // strings, or one cell's inline text.
  void Start(std::string_view element) {
    if (element == "rPh") {
      ++phonetic_;
    } else if (element == "t" && phonetic_ == 0) {
      inText_ = true;
    }
  }
  void End(std::string_view element) {
    if (element == "rPh") {
      --phonetic_;
    } else if (element == "t") {
      inText_ = false;
    }
  }
  // False once the texts gathered pass the bound.
  bool Text(std::string_view text, std::string& into, std::size_t& total) const {
    // Text outside <t>, such as line breaks between elements, is passed over and is no error.
    if (!inText_) {
      return true;
    }
    total += text.size();
    into += text;
    return total <= kTextBytes;
  }

 private:
  int phonetic_ = 0;
  bool inText_ = false;
};

// Cells refer to these strings by position, so every <si> gets an entry, an empty one included.
// The runs of a rich text item are joined into that entry.
class SharedStringsHandler : public PartHandler {
 public:
  std::vector<std::string> strings;

  void Start(std::string_view element, Attributes) override {
    if (element == "si") {
      if (strings.size() >= kCells) {
        tooLarge = true;
      }
      // Added even past the bound, so that back() has a string until the parser stops.
      strings.emplace_back();
    }
    item_.Start(element);
  }
  void End(std::string_view element) override { item_.End(element); }
  void Text(std::string_view text) override {
    // Text can arrive before the first <si>, when there is no string to append to.
    if (!strings.empty() && !item_.Text(text, strings.back(), total_)) {
      tooLarge = true;
    }
  }

 private:
  StringItemText item_;
  std::size_t total_ = 0;
};

// The cells of a worksheet: <c r="B7" t="..." s="..."> holding <v>, <f> or <is>.
class XlsxSheetHandler : public PartHandler {
 public:
  // Holds references to lists that belong to ReadXlsx, and the handler in turn refers to the
  // Context, so all of them must outlive the parse.
  struct Context {
    const std::vector<std::string>& strings;
    const std::vector<std::string>& formats;
    bool from1904;
  };
  XlsxSheetHandler(SheetRead& sheet, const Context& context)
      : cells_(sheet, *this), context_(context) {}

  void Start(std::string_view element, Attributes attributes) override {
    if (element == "row") {
      // r counts from 1: "7" gives row_ 6. Without r the fallback keeps row_ where the last row's
      // end left it, and the lower limit of 1 keeps r="0" from wrapping below zero.
      row_ = std::max<std::size_t>(ParseCount(Attribute(attributes, "r"), row_ + 1, kRows), 1) - 1;
      column_ = 0;
    } else if (element == "c") {
      StartCell(attributes);
    } else if (element == "v") {
      inValue_ = true;
    } else if (element == "f") {
      // Only the presence of a formula is noted. Its text is neither in <v> nor in <t>, so Text
      // drops it.
      formula_ = true;
    } else {
      // The rest matters only for inline strings: their <t> and <rPh> are sorted out by item_.
      item_.Start(element);
    }
  }
  void End(std::string_view element) override {
    if (element == "c") {
      EndCell();
    } else if (element == "v") {
      inValue_ = false;
    } else if (element == "row") {
      // Moves on for a next row that has no r of its own.
      ++row_;
    } else {
      item_.End(element);
    }
  }
  void Text(std::string_view text) override {
    if (inValue_) {
      value_ += text;
      // Checked as the value grows, since CellCollector sees it only when the cell ends.
      if (value_.size() > kTextBytes) {
        tooLarge = true;
      }
    } else if (!item_.Text(text, inline_, inlineTotal_)) {
      tooLarge = true;
    }
  }

 private:
  void StartCell(Attributes attributes) {
    // A cell without a reference stays at column_, which EndCell has moved one past the cell
    // before.
    if (const auto reference = Attribute(attributes, "r")) {
      PlaceCell(*reference);
    }
    // A cell without a type is a number.
    type_ = std::string(Attribute(attributes, "t").value_or("n"));
    style_ = ParseCount(Attribute(attributes, "s"), 0, kCells);
    // Cleared for each cell, or an empty one would show what the cell before it held.
    value_.clear();
    inline_.clear();
    inlineTotal_ = 0;
    formula_ = false;
  }

  // "B7": the column from its letters; the row as the reference says, where it says one.
  void PlaceCell(std::string_view reference) {
    // Letters are digits from 1 to 26 in base 26: "AB7" gives 1, then 1 * 26 + 2 = 28, so column_
    // 27, and the "7" gives row_ 6. At most four letters are read, which keeps the column below
    // 475254.
    std::size_t column = 0;
    std::size_t at = 0;
    for (; at < reference.size() && std::isalpha(static_cast<unsigned char>(reference[at])) != 0 &&
           at < 4;
         ++at) {
      column = column * 26 + static_cast<std::size_t>(
                                 std::toupper(static_cast<unsigned char>(reference[at])) - 'A' + 1);
    }
    // A reference that does not start with a letter leaves the running column as it was.
    if (column > 0) {
      column_ = column - 1;
    }
    if (at < reference.size()) {
      row_ = std::max<std::size_t>(ParseCount(reference.substr(at), row_ + 1, kRows), 1) - 1;
    }
  }

  void EndCell() {
    std::optional<double> number;
    std::string text;
    if (type_ == "s") {
      // A value that is not a count becomes kCells, past the last shared string, so it gives an
      // empty text and the cell is left out.
      const std::size_t index = ParseCount(value_, kCells, kCells);
      text = index < context_.strings.size() ? context_.strings[index] : std::string{};
    } else if (type_ == "inlineStr") {
      text = inline_;
    } else if (type_ == "str" || type_ == "e") {
      text = value_;
    } else if (type_ == "b") {
      // A boolean cell without a value stays empty, and so is left out, rather than shown as
      // FALSE.
      text = value_ == "1" ? "TRUE" : value_.empty() ? "" : "FALSE";
    } else if ((number = ParseNumber(value_))) {
      // Reached only for a value that parsed, so number stays unset for text, even text made of
      // digits. A style past the list is shown as General.
      const std::string_view format =
          style_ < context_.formats.size() ? std::string_view(context_.formats[style_]) : "";
      text = ShowNumber(format, *number, context_.from1904);
    }
    cells_.Add(row_, column_, std::move(text), number, formula_);
    // Counts cells that Add left out as well, so the positions after a gap stay right.
    ++column_;
  }

  CellCollector cells_;
  const Context& context_;
  StringItemText item_;
  std::size_t row_ = 0, column_ = 0, style_ = 0, inlineTotal_ = 0;
  std::string type_, value_, inline_;
  bool inValue_ = false, formula_ = false;
};

// The result holds only the problem and its part: cells gathered before a failure are not
// returned.
SheetRead Refused(WorkbookProblem problem, std::string part = {}) {
  SheetRead sheet;
  sheet.problem = problem;
  sheet.part = std::move(part);
  return sheet;
}

SheetRead ReadXlsx(Archive& archive, std::string_view sheetName) {
  XlsxWorkbookHandler workbook;
  RelationshipsHandler relationships;
  // Both parts are required, and Parse reports a missing one as Damaged. The workbook lists the
  // sheets; the relationships say which part each one is in.
  for (const auto& [part, handler] :
       {std::pair<std::string, PartHandler*>{"xl/workbook.xml", &workbook},
        {"xl/_rels/workbook.xml.rels", &relationships}}) {
    if (const auto problem = archive.Parse(part, *handler); problem != WorkbookProblem::None) {
      return Refused(problem, part);
    }
  }
  // Without a name the first sheet matches at once; with one, the first of that name, compared
  // exactly.
  const auto chosen =
      std::find_if(workbook.sheets.begin(), workbook.sheets.end(),
                   [&](const auto& s) { return sheetName.empty() || s.name == sheetName; });
  if (chosen == workbook.sheets.end()) {
    return Refused(workbook.sheets.empty() ? WorkbookProblem::NoSheet
                                           : WorkbookProblem::NoSuchSheet);
  }
  // Read before the worksheet, whose cells look up their texts and formats in them by index.
  SharedStringsHandler strings;
  StylesHandler styles;
  for (const auto& [part, handler] :
       {std::pair<std::string, PartHandler*>{relationships.sharedStrings, &strings},
        {relationships.styles, &styles}}) {
    // Either part may be absent, as in a workbook with no shared strings; the lists then stay
    // empty.
    if (part.empty() || !archive.Has(part)) {
      continue;
    }
    if (const auto problem = archive.Parse(part, *handler); problem != WorkbookProblem::None) {
      return Refused(problem, part);
    }
  }
  const auto target = relationships.targets.find(chosen->relationship);
  // A sheet whose relationship leads nowhere is blamed on the relationships part, where its id
  // should have been.
  if (target == relationships.targets.end()) {
    return Refused(WorkbookProblem::Damaged, "xl/_rels/workbook.xml.rels");
  }
  SheetRead sheet;
  // Set before parsing, as every cell's name is built from it.
  sheet.name = chosen->name;
  const XlsxSheetHandler::Context context{strings.strings, styles.cellFormats, workbook.from1904};
  XlsxSheetHandler handler(sheet, context);
  if (const auto problem = archive.Parse(target->second, handler);
      problem != WorkbookProblem::None) {
    return Refused(problem, target->second);
  }
  return sheet;
}

// ---------------------------------------------------------------------------------------------
// .ods: content.xml, whose cells carry the text they show

class OdsContentHandler : public PartHandler {
 public:
  // The sheet is filled during the parse and wanted is kept as a view, so both must outlive the
  // handler.
  OdsContentHandler(SheetRead& sheet, std::string_view wanted) : sheet_(sheet), wanted_(wanted) {}

  // With anySheet, lets ReadOds tell a sheet not found from a workbook that has none.
  bool found = false;
  bool anySheet = false;

  void Start(std::string_view element, Attributes attributes) override {
    // depth_ counts the elements open inside the chosen sheet. A table nested in one of its cells
    // has a depth above 0 and does not start a sheet.
    if (element == "table" && depth_ == 0) {
      StartTable(attributes);
      return;
    }
    if (!inTable_) {
      return;
    }
    ++depth_;
    if (element == "table-row") {
      // A row stored once may stand for many; EndCell writes its cells that many times and the
      // row's end moves row_ by as much.
      rowRepeat_ = ParseCount(Attribute(attributes, "number-rows-repeated"), 1, kRows);
      column_ = 0;
    } else if (element == "table-cell" || element == "covered-table-cell") {
      StartCell(attributes);
    } else if (element == "annotation") {
      // A comment attached to a cell has paragraphs of its own, which are no part of the text the
      // cell shows.
      ++annotation_;
    } else if (annotation_ == 0 && inCell_) {
      StartText(element, attributes);
    }
  }
  void End(std::string_view element) override {
    if (!inTable_) {
      return;
    }
    // The chosen table did not count itself in depth_, so an end met at 0 is its own. Elements
    // after it are then ignored, though expat still checks them.
    if (depth_ == 0) {
      inTable_ = false;
      cells_.reset();
      return;
    }
    --depth_;
    if (element == "table-row") {
      row_ += rowRepeat_;
    } else if (element == "table-cell" || element == "covered-table-cell") {
      EndCell();
    } else if (element == "annotation") {
      --annotation_;
    }
  }
  void Text(std::string_view text) override {
    // Text outside a paragraph is the file's indentation. Spans need no case of their own: their
    // text arrives here while the paragraph is counted.
    if (inCell_ && annotation_ == 0 && paragraphs_ > 0) {
      Append(text);
    }
  }

 private:
  void StartTable(Attributes attributes) {
    anySheet = true;
    const std::string name(Attribute(attributes, "name").value_or(""));
    // The first match is kept and a later sheet of the same name passed over.
    if (found || !(wanted_.empty() || name == wanted_)) {
      return;
    }
    found = true;
    inTable_ = true;
    sheet_.name = name;
    // Made only once the name is known, as the cells' names need it.
    cells_.emplace(sheet_, *this);
  }

  void StartCell(Attributes attributes) {
    inCell_ = true;
    // A run of equal cells in a row is stored once with a count; 1 where none is given.
    repeat_ = ParseCount(Attribute(attributes, "number-columns-repeated"), 1, kRows);
    text_.clear();
    paragraphs_ = 0;
    formula_ = Attribute(attributes, "formula").has_value();
    number_.reset();
    const std::string_view type = Attribute(attributes, "value-type").value_or("");
    // Dates and times keep only their shown text, with no number.
    if (type == "float" || type == "currency" || type == "percentage") {
      number_ = ParseNumber(Attribute(attributes, "value").value_or(""));
    }
  }

  void StartText(std::string_view element, Attributes attributes) {
    if (element == "p") {
      // A line break goes between paragraphs, not after the last: "a" and "b" give "a", a break,
      // "b".
      if (paragraphs_ > 0) {
        Append("\n");
      }
      ++paragraphs_;
    } else if (element == "s") {
      // Runs of spaces are stored as a count, 1 when it is absent. The limit keeps a short
      // attribute from asking for a huge string.
      Append(std::string(ParseCount(Attribute(attributes, "c"), 1, 1024), ' '));
    } else if (element == "tab") {
      Append("\t");
    } else if (element == "line-break") {
      Append("\n");
    }
  }

  void Append(std::string_view text) {
    text_ += text;
    if (text_.size() > kTextBytes) {
      tooLarge = true;
    }
  }

  void EndCell() {
    inCell_ = false;
    // A cell with repeat_ 3 in a row repeated twice is added 6 times. An empty text ends this at
    // once, so the vast blank runs that pad a sheet cost nothing, and tooLarge ends it once Add
    // refuses a cell.
    for (std::size_t row = 0; row < rowRepeat_ && !text_.empty() && !tooLarge; ++row) {
      for (std::size_t column = 0; column < repeat_ && !tooLarge; ++column) {
        cells_->Add(row_ + row, column_ + column, text_, number_, formula_);
      }
    }
    // Blank cells move the column too, which keeps the positions of those after them.
    column_ += repeat_;
  }

  SheetRead& sheet_;
  std::string_view wanted_;
  std::optional<CellCollector> cells_;
  bool inTable_ = false, inCell_ = false, formula_ = false;
  int depth_ = 0, annotation_ = 0;
  std::size_t row_ = 0, column_ = 0, rowRepeat_ = 1, repeat_ = 1, paragraphs_ = 0;
  std::string text_;
  std::optional<double> number_;
};

SheetRead ReadOds(Archive& archive, std::string_view sheetName) {
  SheetRead sheet;
  OdsContentHandler handler(sheet, sheetName);
  if (const auto problem = archive.Parse("content.xml", handler);
      problem != WorkbookProblem::None) {
    return Refused(problem, "content.xml");
  }
  // Looked at after the whole part has parsed, so damage beyond the chosen sheet is reported too.
  if (!handler.found) {
    return Refused(handler.anySheet ? WorkbookProblem::NoSuchSheet : WorkbookProblem::NoSheet);
  }
  return sheet;
}

}  // namespace

// Checks run from cheap to costly: the size before the zip is opened, the number of entries before
// any is looked up. The format is then told from the parts present, .xlsx first, whatever the file
// was called. The result owns its strings, so bytes may go once this returns.
SheetRead ReadWorkbook(std::string_view bytes, std::string_view sheetName) {
  if (bytes.size() > kWorkbookBytes) {
    return Refused(WorkbookProblem::TooLarge);
  }
  Archive archive(bytes);
  if (!archive.Open()) {
    return Refused(WorkbookProblem::NotAWorkbook);
  }
  if (archive.Entries() > kWorkbookEntries) {
    return Refused(WorkbookProblem::TooLarge);
  }
  if (archive.Has("xl/workbook.xml")) {
    return ReadXlsx(archive, sheetName);
  }
  if (archive.Has("content.xml")) {
    return ReadOds(archive, sheetName);
  }
  // A zip that opened but has neither main part, such as a plain archive of documents.
  return Refused(WorkbookProblem::NotAWorkbook);
}
