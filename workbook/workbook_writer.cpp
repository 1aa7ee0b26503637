// Writes a sheet as .xlsx through libxlsxwriter and as .ods, a zip of XML packed by libzip.
// libxlsxwriter writes only to a named file, so the .xlsx is made in a folder of its own under
// the system's temporary folder and read back: a new folder, so that no one else's file or link
// can stand in for it.
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "workbook/workbook.hpp"

namespace {

// 2001-01-01 00:00 UTC, the time stamp of every workbook: the same register, the same bytes.
constexpr time_t kFixedTime = 978307200;

// How many characters (code points) a UTF-8 text shows.
std::size_t Characters(std::string_view utf8) {
  // Bytes of the form 10xxxxxx only continue a code point, so every other byte counts as one.
  // "Дом" is 6 bytes: 0xD0 masked with 0xC0 gives 0xC0 and counts, 0x94 gives 0x80 and doesn't, so
  // the result is 3.
  std::size_t count = 0;
  for (const char byte : utf8) {
    count += (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U ? 1 : 0;
  }
  return count;
}

// Each column's width in characters: its widest text, a little room, and no narrower than a
// filter button leaves room for.
std::vector<std::size_t> ColumnWidths(const SheetToWrite& sheet) {
  std::vector<std::size_t> widths(sheet.titles.size(), 0);
  const auto widen = [&widths](std::size_t column, std::string_view text) {
    // A row may have more cells than there are titles; the extra ones get no width instead of
    // writing past the end of the vector.
    if (column < widths.size()) {
      widths[column] = std::max(widths[column], Characters(text));
    }
  };
  for (std::size_t column = 0; column < sheet.titles.size(); ++column) {
    widen(column, sheet.titles[column]);
  }
  for (const auto& row : sheet.rows) {
    for (std::size_t column = 0; column < row.size(); ++column) {
      // Sums are measured by their text too, not by the number in kopecks, so the width follows
      // what the reader sees.
      widen(column, row[column].text);
    }
  }
  for (auto& width : widths) {
    // A widest text of 10 characters gives 13; one of 4 gives 7, which is raised to 8.
    width = std::max<std::size_t>(width + 3, 8);
  }
  return widths;
}

// The column under which the total row says what it is: the first but the sum column.
std::size_t TotalTitleColumn(const SheetToWrite& sheet) {
  return sheet.sumColumn == 0 ? 1 : 0;
}

// Divides only on the way out: amounts are held as whole kopecks, and 123456 becomes 1234.56. A
// double holds whole numbers exactly up to 2^53, so kopecks within that range lose nothing in the
// cast.
double Amount(std::int64_t kopecks) {
  return static_cast<double>(kopecks) / 100.0;
}

// ---------------------------------------------------------------------------------------------
// .xlsx

// A folder of the process's own, removed with all it holds when it goes.
class ScratchFolder {
 public:
  // Throws nothing for a missing temporary folder or a failed creation; path_ just stays empty,
  // which WriteXlsx must test before it uses the folder.
  ScratchFolder() {
    std::error_code error;
    const auto base = std::filesystem::temp_directory_path(error);
    if (error) {
      return;
    }
    std::random_device random;
    for (int attempt = 0; attempt < 16 && path_.empty(); ++attempt) {
      const auto candidate =
          base / ("workreg-" + std::to_string(random()) + std::to_string(random()));
      // create_directory returns false both on an error and when the name is already there, so a
      // taken name leads to another try. Only a folder made by this very call is kept in path_,
      // and so only such a folder is ever removed.
      if (std::filesystem::create_directory(candidate, error)) {
        path_ = candidate;
      }
    }
  }
  // Two objects with one path would each remove the folder, the first while the second still
  // counted on it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    // The overload with an error code is used because an exception leaving a destructor would end
    // the program; a folder that can't be removed is left behind.
    std::error_code ignored;
    if (!path_.empty()) {
      std::filesystem::remove_all(path_, ignored);
    }
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Returns the file's bytes, or nullopt if its size can't be had or fewer bytes than that size can
// be read. A partly read file is never passed on.
std::optional<std::string> ReadWhole(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  std::ifstream file(path, std::ios::binary);
  // On an error file_size returns the largest value of its type, which must not become the length
  // of the string.
  std::string bytes(error ? 0 : size, '\0');
  if (error || !file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    return std::nullopt;
  }
  return bytes;
}

// The formats belong to the workbook that made them: nobody frees them here, and they are dangling
// once workbook_close has run.
struct XlsxFormats {
  lxw_format* header;
  lxw_format* text;
  lxw_format* sum;
  lxw_format* totalSum;
};

XlsxFormats AddXlsxFormats(lxw_workbook* book) {
  XlsxFormats formats{workbook_add_format(book), workbook_add_format(book),
                      workbook_add_format(book), workbook_add_format(book)};
  format_set_bold(formats.header);
  // "@": what is typed into the cell later stays text too, as the field is.
  format_set_num_format(formats.text, "@");
  format_set_num_format(formats.sum, "#,##0.00");
  format_set_num_format(formats.totalSum, "#,##0.00");
  format_set_bold(formats.totalSum);
  return formats;
}

// A cell with kopecks is written as a number, so that the total's formula can add it up; its text
// isn't used here. Any other cell stays a string even if it looks like a number, which keeps
// leading zeros.
void WriteXlsxCell(lxw_worksheet* page, lxw_row_t row, lxw_col_t column, const CellToWrite& cell,
                   const XlsxFormats& formats) {
  if (cell.kopecks) {
    worksheet_write_number(page, row, column, Amount(*cell.kopecks), formats.sum);
  } else {
    worksheet_write_string(page, row, column, cell.text.c_str(), formats.text);
  }
}

// Rows and columns count from 0 in libxlsxwriter but from 1 in formulas. With 3 data rows the
// header is row 0, the data rows 1 to 3 and the total row 4, which a formula knows as rows 1, 2 to
// 4 and 5.
void WriteXlsxSheet(lxw_workbook* book, const SheetToWrite& sheet) {
  lxw_worksheet* page = workbook_add_worksheet(book, sheet.name.c_str());
  const XlsxFormats formats = AddXlsxFormats(book);
  const auto widths = ColumnWidths(sheet);
  for (std::size_t column = 0; column < sheet.titles.size(); ++column) {
    const auto index = static_cast<lxw_col_t>(column);
    worksheet_set_column(page, index, index, static_cast<double>(widths[column]), nullptr);
    worksheet_write_string(page, 0, index, sheet.titles[column].c_str(), formats.header);
  }
  for (std::size_t row = 0; row < sheet.rows.size(); ++row) {
    for (std::size_t column = 0; column < sheet.rows[row].size(); ++column) {
      WriteXlsxCell(page, static_cast<lxw_row_t>(row + 1), static_cast<lxw_col_t>(column),
                    sheet.rows[row][column], formats);
    }
  }
  // Row 1 is the first that scrolls, so the header above it stays in sight; column 0 means that no
  // column is frozen.
  worksheet_freeze_panes(page, 1, 0);
  // Without the test, an empty list of titles would make size() - 1 wrap round to a huge number.
  const auto lastColumn =
      static_cast<lxw_col_t>(sheet.titles.empty() ? 0 : sheet.titles.size() - 1);
  // The range ends at the last data row and leaves the total out, so that filtering treats the
  // total as no part of the data.
  worksheet_autofilter(page, 0, 0, static_cast<lxw_row_t>(sheet.rows.size()), lastColumn);
  // With no rows the formula would read SUM(E2:E1) for a sum in column E, a range that takes in
  // the header and the total's own cell.
  if (sheet.rows.empty()) {
    return;
  }
  const auto totalRow = static_cast<lxw_row_t>(sheet.rows.size() + 1);
  const std::string letters = ColumnLetters(sheet.sumColumn);
  const std::string formula =
      "=SUM(" + letters + "2:" + letters + std::to_string(sheet.rows.size() + 1) + ")";
  worksheet_write_string(page, totalRow, static_cast<lxw_col_t>(TotalTitleColumn(sheet)),
                         sheet.totalTitle.c_str(), formats.header);
  // The formula is stored with its result, so that a program which shows the file without
  // recalculating still has the right sum. For 3 rows and a sum in column E it is =SUM(E2:E4).
  worksheet_write_formula_num(page, totalRow, static_cast<lxw_col_t>(sheet.sumColumn),
                              formula.c_str(), formats.totalSum,
                              Amount(sheet.total.kopecks.value_or(0)));
}

std::optional<std::string> WriteXlsx(const SheetToWrite& sheet) {
  // Declared first so that it outlives all the work on the file: the folder goes on every return,
  // and on the last one only after ReadWhole has the bytes in memory.
  const ScratchFolder folder;
  if (folder.Path().empty()) {
    return std::nullopt;
  }
  const auto path = folder.Path() / "book.xlsx";
  // libxlsxwriter takes UTF-8 names on Windows too; its own temporary files go where the system
  // keeps them.
  const std::u8string utf8 = path.u8string();
  const std::string name(utf8.begin(), utf8.end());
  lxw_workbook* book = workbook_new(name.c_str());
  if (book == nullptr) {
    return std::nullopt;
  }
  // The braces zero every field, so the properties not set here are null pointers and not stray
  // ones.
  lxw_doc_properties properties{};
  properties.created = kFixedTime;
  workbook_set_properties(book, &properties);
  WriteXlsxSheet(book, sheet);
  // The file is written only now, so reading it has to wait for this call. It also frees the
  // workbook, whether it succeeds or not, so book must not be touched afterwards.
  if (workbook_close(book) != LXW_NO_ERROR) {
    return std::nullopt;
  }
  return ReadWhole(path);
}

// ---------------------------------------------------------------------------------------------
// .ods

void AppendEscaped(std::string& xml, std::string_view text) {
  // Going byte by byte is sound for UTF-8: every byte of a longer character is 0x80 or above and
  // can't match a case. The double quote is escaped because the result also goes into attribute
  // values, which are all written in double quotes here.
  for (const char character : text) {
    switch (character) {
      case '&':
        xml += "&amp;";
        break;
      case '<':
        xml += "&lt;";
        break;
      case '>':
        xml += "&gt;";
        break;
      case '"':
        xml += "&quot;";
        break;
      default:
        xml += character;
    }
  }
}

// A paragraph of ODF text, in which a run of blanks is one blank unless it is spelled out, TAB and
// LF are elements of their own, and any other control stands as U+FFFD, as ODF has no way to
// hold one.
void AppendParagraph(std::string& xml, std::string_view text) {
  xml += "<text:p>";
  std::size_t blanks = 0;
  // Writes out the blanks counted so far, once the character after them is known. Inside a text
  // the first is a plain blank and the rest are spelled: three blanks between "a" and "b" give one
  // blank and a text:s with a count of 2. At the start all are spelled, as a reader drops leading
  // blanks.
  const auto flushBlanks = [&xml, &blanks](bool atStart) {
    if (blanks == 0) {
      return;
    }
    const std::size_t spelled = atStart ? blanks : blanks - 1;
    if (!atStart) {
      xml += ' ';
    }
    if (spelled > 0) {
      xml += "<text:s text:c=\"" + std::to_string(spelled) + "\"/>";
    }
    blanks = 0;
  };
  // Stays true until the first character that isn't a blank. A text of blanks alone never gets to
  // flushBlanks and is handled whole after the loop.
  bool atStart = true;
  for (const char character : text) {
    if (character == ' ') {
      ++blanks;
      continue;
    }
    flushBlanks(atStart);
    atStart = false;
    if (character == '\t') {
      xml += "<text:tab/>";
    } else if (character == '\n') {
      xml += "<text:line-break/>";
    } else if (static_cast<unsigned char>(character) < 0x20) {
      // The bytes of U+FFFD in UTF-8. Without the cast to unsigned, where char is signed, every
      // byte of a non-ASCII letter would be negative and land here too. A carriage return is among
      // the controls replaced.
      xml += "\xEF\xBF\xBD";
    } else {
      AppendEscaped(xml, std::string_view(&character, 1));
    }
  }
  if (blanks > 0) {
    // Trailing blanks are spelled out whole: a lone one would be dropped as well.
    xml += "<text:s text:c=\"" + std::to_string(blanks) + "\"/>";
  }
  xml += "</text:p>";
}

// The name of a sheet in an ODF cell address, always quoted.
std::string QuotedSheetName(std::string_view name) {
  // An apostrophe within the name is doubled so that it doesn't end the quoting: it's becomes
  // 'it''s'. XML escaping is a separate step, left to the caller.
  std::string quoted = "'";
  for (const char character : name) {
    quoted += character;
    if (character == '\'') {
      quoted += '\'';
    }
  }
  return quoted + "'";
}

constexpr std::string_view kOdsNamespaces =
    R"( xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
    R"( xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0")"
    R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
    R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
    R"( xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0")"
    R"( xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0")"
    R"( xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2")"
    R"( xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0")";

// The automatic-styles element is opened here but not closed: OdsContent adds the column styles
// after this text and then closes it. The names header, sum and total are those that the cell
// functions are given, so they must change together.
constexpr std::string_view kOdsStyles =
    R"(<office:automatic-styles>)"
    R"(<number:number-style style:name="amount"><number:number number:decimal-places="2")"
    R"( number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/>)"
    R"(</number:number-style>)"
    R"(<style:style style:name="header" style:family="table-cell"><style:text-properties)"
    R"( fo:font-weight="bold" style:font-weight-asian="bold" style:font-weight-complex="bold"/>)"
    R"(</style:style>)"
    R"(<style:style style:name="sum" style:family="table-cell" style:data-style-name="amount"/>)"
    R"(<style:style style:name="total" style:family="table-cell" style:data-style-name="amount">)"
    R"(<style:text-properties fo:font-weight="bold" style:font-weight-asian="bold")"
    R"( style:font-weight-complex="bold"/></style:style>)";

void AppendOdsColumnStyles(std::string& xml, const std::vector<std::size_t>& widths) {
  for (std::size_t column = 0; column < widths.size(); ++column) {
    // A character of the default font is about 0.2 cm wide.
    const auto millimetres = widths[column] * 2;
    // The styles are named column0, column1 and so on, and OdsContent refers to them by the same
    // names. A width of 13 characters gives 26 mm.
    xml += R"(<style:style style:name="column)" + std::to_string(column) +
           R"(" style:family="table-column"><style:table-column-properties style:column-width=")" +
           std::to_string(millimetres) + R"(mm"/></style:style>)";
  }
}

void AppendStringCell(std::string& xml, std::string_view text, std::string_view style) {
  xml += "<table:table-cell";
  // An empty style means no style attribute at all, so the cell takes the default look.
  if (!style.empty()) {
    xml += R"( table:style-name=")" + std::string(style) + '"';
  }
  xml += R"( office:value-type="string">)";
  AppendParagraph(xml, text);
  xml += "</table:table-cell>";
}

void AppendSumCell(std::string& xml, std::int64_t kopecks, std::string_view shown,
                   std::string_view style, std::string_view formula) {
  // Room enough for any amount: the longest has a minus sign, 17 digits, a point and 2 decimals,
  // 21 characters with the closing zero still to come.
  std::array<char, 32> value{};
  std::snprintf(value.data(), value.size(), "%.2f", Amount(kopecks));
  xml += R"(<table:table-cell table:style-name=")" + std::string(style) + '"';
  if (!formula.empty()) {
    // The formula goes into the attribute unescaped, so it must hold no quote, ampersand or angle
    // bracket. AppendOdsTotal builds it from column letters, digits and plain punctuation.
    xml += R"( table:formula=")" + std::string(formula) + '"';
  }
  // The cell carries its value twice: office:value is the number that formulas add up, the
  // paragraph the text as shown.
  xml += R"( office:value-type="float" office:value=")" + std::string(value.data()) + R"(">)";
  AppendParagraph(xml, shown);
  xml += "</table:table-cell>";
}

void AppendOdsTotal(std::string& xml, const SheetToWrite& sheet) {
  const std::string letters = ColumnLetters(sheet.sumColumn);
  // Row 1 is the header, so the data ends at row size + 1: 3 rows with the sum in column E give
  // of:=SUM([.E2:.E4]).
  const std::string formula =
      "of:=SUM([." + letters + "2:." + letters + std::to_string(sheet.rows.size() + 1) + "])";
  xml += "<table:table-row>";
  for (std::size_t column = 0; column < sheet.titles.size(); ++column) {
    if (column == sheet.sumColumn) {
      AppendSumCell(xml, sheet.total.kopecks.value_or(0), sheet.total.text, "total", formula);
    } else if (column == TotalTitleColumn(sheet)) {
      AppendStringCell(xml, sheet.totalTitle, "header");
    } else {
      // Cells in ODF have no address but take their place by order, so a column with nothing to
      // say still needs an empty cell, or the sum would slide to the left.
      xml += "<table:table-cell/>";
    }
  }
  xml += "</table:table-row>";
}

// Builds the XML in the order the format asks for: styles, then the table with its columns,
// header, data and total, and the filter range after the table. The cells' styles are referred to
// by name only.
std::string OdsContent(const SheetToWrite& sheet) {
  std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content)";
  xml += kOdsNamespaces;
  xml += R"( office:version="1.3">)";
  xml += kOdsStyles;
  const auto widths = ColumnWidths(sheet);
  AppendOdsColumnStyles(xml, widths);
  xml += "</office:automatic-styles><office:body><office:spreadsheet><table:table table:name=\"";
  AppendEscaped(xml, sheet.name);
  xml += "\">";
  for (std::size_t column = 0; column < widths.size(); ++column) {
    xml += R"(<table:table-column table:style-name="column)" + std::to_string(column) + R"("/>)";
  }
  xml += "<table:table-row>";
  for (const auto& title : sheet.titles) {
    AppendStringCell(xml, title, "header");
  }
  xml += "</table:table-row>";
  for (const auto& row : sheet.rows) {
    xml += "<table:table-row>";
    for (const auto& cell : row) {
      if (cell.kopecks) {
        AppendSumCell(xml, *cell.kopecks, cell.text, "sum", {});
      } else {
        AppendStringCell(xml, cell.text, {});
      }
    }
    xml += "</table:table-row>";
  }
  // As in the .xlsx, a sheet without rows gets no total, since its range would run backwards into
  // the header.
  if (!sheet.rows.empty()) {
    AppendOdsTotal(xml, sheet);
  }
  // The filter range covers the header and the data but not the total. For a sheet named Register
  // with 5 columns and 3 rows it is 'Register'.A1:'Register'.E4. The name is quoted for the
  // address first and the whole then escaped for XML.
  const std::string quoted = QuotedSheetName(sheet.name);
  xml +=
      "</table:table><table:database-ranges><table:database-range"
      R"( table:name="__Anonymous_Sheet_DB__0" table:target-range-address=")";
  AppendEscaped(xml, quoted + ".A1:" + quoted + "." +
                         ColumnLetters(sheet.titles.empty() ? 0 : sheet.titles.size() - 1) +
                         std::to_string(sheet.rows.size() + 1));
  xml += R"(" table:display-filter-buttons="true"/></table:database-ranges>)";
  xml += "</office:spreadsheet></office:body></office:document-content>";
  return xml;
}

// The view that LibreOffice opens: the header row frozen above the rest.
std::string OdsSettings(const SheetToWrite& sheet) {
  const auto item = [](std::string_view name, std::string_view type, std::string_view value) {
    return R"(<config:config-item config:name=")" + std::string(name) + R"(" config:type=")" +
           std::string(type) + R"(">)" + std::string(value) + "</config:config-item>";
  };
  std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><office:document-settings)";
  xml += kOdsNamespaces;
  xml += R"( office:version="1.3"><office:settings>)"
         R"(<config:config-item-set config:name="ooo:view-settings">)"
         R"(<config:config-item-map-indexed config:name="Views"><config:config-item-map-entry>)";
  xml += item("ViewId", "string", "view1");
  xml += R"(<config:config-item-map-named config:name="Tables"><config:config-item-map-entry)"
         R"( config:name=")";
  AppendEscaped(xml, sheet.name);
  xml += "\">";
  // These items work together: the split comes after 1 row, and as rows count from 0 here, the
  // upper part starts at row 0, the header, and the lower one at row 1, the first row of data.
  xml += item("VerticalSplitMode", "short", "2");
  xml += item("VerticalSplitPosition", "int", "1");
  xml += item("ActiveSplitRange", "short", "2");
  xml += item("PositionTop", "int", "0");
  xml += item("PositionBottom", "int", "1");
  xml += "</config:config-item-map-entry></config:config-item-map-named>";
  xml += item("ActiveTable", "string", sheet.name);
  xml +=
      "</config:config-item-map-entry></config:config-item-map-indexed>"
      "</config:config-item-set></office:settings></office:document-settings>";
  return xml;
}

constexpr std::string_view kOdsMimeType = "application/vnd.oasis.opendocument.spreadsheet";

// Names the two XML parts that WriteOds packs; a part added or renamed there has to be changed
// here as well. The media type of "/" must be the same as kOdsMimeType.
constexpr std::string_view kOdsManifest =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0")"
    R"( manifest:version="1.3">)"
    R"(<manifest:file-entry manifest:full-path="/" manifest:version="1.3")"
    R"( manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>)"
    R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
    R"(<manifest:file-entry manifest:full-path="settings.xml" manifest:media-type="text/xml"/>)"
    R"(</manifest:manifest>)";

// Only views: neither the name nor the bytes are owned.
struct ZipPart {
  const char* name;
  std::string_view bytes;
};

// libzip writes the archive into a buffer source of its own, which is then read back whole.
class ZipInMemory {
 public:
  ZipInMemory() {
    // The details of an error are dropped; what tells Add and Close of a failure is that archive_
    // is still null.
    zip_error_t error;
    zip_error_init(&error);
    source_ = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (source_ != nullptr) {
      // The archive takes over one reference to the source and gives it up when it closes. This
      // second one belongs to the object and keeps the buffer alive for Close to read the result.
      zip_source_keep(source_);
      archive_ = zip_open_from_source(source_, ZIP_TRUNCATE, &error);
    }
    zip_error_fini(&error);
  }
  ZipInMemory(const ZipInMemory&) = delete;
  ZipInMemory& operator=(const ZipInMemory&) = delete;
  ~ZipInMemory() {
    // Reached when Close was never called or failed: the archive is then given up without being
    // written.
    if (archive_ != nullptr) {
      zip_discard(archive_);
    }
    if (source_ != nullptr) {
      zip_source_free(source_);
    }
  }

  // The first part, the mimetype, goes uncompressed, as ODF asks, so that it can be told from
  // the first bytes; the others deflated.
  bool Add(const ZipPart& part, bool stored) {
    if (archive_ == nullptr) {
      return false;
    }
    // libzip doesn't copy these bytes and reads them only in zip_close, so they must stay alive
    // and unchanged until Close has returned.
    zip_source_t* bytes = zip_source_buffer(archive_, part.bytes.data(), part.bytes.size(), 0);
    if (bytes == nullptr) {
      return false;
    }
    const zip_int64_t index = zip_file_add(archive_, part.name, bytes, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // The archive takes over the source only when adding succeeds; after a failure it is still
      // ours to free.
      zip_source_free(bytes);
      return false;
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    return zip_set_file_compression(archive_, entry, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9) ==
               0 &&
           zip_file_set_mtime(archive_, entry, kFixedTime, 0) == 0;
  }

  // Writes the archive into the buffer and returns the bytes. It can succeed only once, as there
  // is no archive left afterwards. If zip_close fails the archive still exists and the destructor
  // discards it.
  std::optional<std::string> Close() {
    if (archive_ == nullptr || zip_close(archive_) != 0) {
      return std::nullopt;
    }
    // zip_close has freed the archive, so the pointer is cleared at once, before any return below,
    // or the destructor would discard it a second time.
    archive_ = nullptr;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source_, &stat) != 0 || zip_source_open(source_) != 0) {
      return std::nullopt;
    }
    std::string bytes(stat.size, '\0');
    const zip_int64_t read = zip_source_read(source_, bytes.data(), bytes.size());
    zip_source_close(source_);
    // A short read counts as a failure, so a cut-off archive is never returned.
    if (read < 0 || static_cast<std::size_t>(read) != bytes.size()) {
      return std::nullopt;
    }
    return bytes;
  }

 private:
  zip_source_t* source_ = nullptr;
  zip_t* archive_ = nullptr;
};

std::optional<std::string> WriteOds(const SheetToWrite& sheet) {
  // Both texts are declared before zip and so outlive it, which they must, as the archive refers
  // to their bytes without a copy.
  const std::string content = OdsContent(sheet);
  const std::string settings = OdsSettings(sheet);
  ZipInMemory zip;
  // The order of the parts is the order in the file, so the mimetype has to stay first. The first
  // part that fails stops the rest, and the archive is then discarded unwritten.
  const bool added = zip.Add({"mimetype", kOdsMimeType}, true) &&
                     zip.Add({"META-INF/manifest.xml", kOdsManifest}, false) &&
                     zip.Add({"content.xml", content}, false) &&
                     zip.Add({"settings.xml", settings}, false);
  return added ? zip.Close() : std::nullopt;
}

}  // namespace

// Any format other than Xlsx is written as .ods, so a new one needs a branch of its own here. Both
// writers return nullopt on failure, with no reason given.
std::optional<std::string> WriteWorkbook(const SheetToWrite& sheet, WorkbookFormat format) {
  return format == WorkbookFormat::Xlsx ? WriteXlsx(sheet) : WriteOds(sheet);
}
