// Workbooks written and read back, and workbooks made by hand as other programs write them,
// damaged ones and hostile ones among them.
#include <gtest/gtest.h>
#include <zip.h>

#include <map>

#include "workbook/workbook.hpp"

namespace {

// One entry of a test zip. Zip hands libzip a pointer into bytes, so a Part has to stay alive and
// unchanged until the archive is closed.
struct Part {
  std::string name;
  std::string bytes;
};

// A zip of the parts, deflated, as a test writes one by hand.
std::string Zip(const std::vector<Part>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  // A source that starts empty and grows in memory; the archive is written into it instead of into
  // a file.
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  // zip_close gives up the archive's reference to the buffer. This extra one keeps the buffer
  // alive so that the finished zip can be read back; zip_source_free below drops it.
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  for (const auto& part : parts) {
    // The last argument, 0, leaves the bytes with the caller: libzip does not free them, and it
    // reads them no sooner than zip_close.
    zip_source_t* source = zip_source_buffer(archive, part.bytes.data(), part.bytes.size(), 0);
    // With the overwrite flag, a name given twice replaces the earlier entry instead of failing.
    zip_file_add(archive, part.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  }
  // Compression and writing happen here, so the size asked for next is that of the finished zip.
  zip_close(archive);
  zip_stat_t stat;
  zip_source_stat(buffer, &stat);
  zip_source_open(buffer);
  std::string bytes(stat.size, '\0');
  zip_source_read(buffer, bytes.data(), bytes.size());
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

// Keys are full references such as Работы!A1. Comparing the whole map therefore also catches cells
// that should not be there, while looking up an absent name with [] gives an empty text.
std::map<std::string, std::string> TextsByName(const SheetRead& sheet) {
  std::map<std::string, std::string> texts;
  for (const auto& cell : sheet.cells) {
    texts[cell.name] = cell.text;
  }
  return texts;
}

// Texts a spreadsheet would be tempted to convert (007, a date, 1e5, TRUE, =1+1), markup
// characters, outer and doubled blanks and a tab. The second value of a cell is its amount in
// hundredths: 150050 is 1500.50. A cell without one, such as "около ста", is text alone.
SheetToWrite Register() {
  SheetToWrite sheet;
  sheet.name = "Работы";
  sheet.titles = {"Сумма по договору", "Материал", "Вид работ", "Заказчик", "Ответственное лицо"};
  sheet.rows = {
      {{"1 500,50", 150050}, {"007"}, {"12.03.2024"}, {"ООО «Рога & копыта»"}, {"Иванов"}},
      {{"около ста"}, {"  два  пробела "}, {"=1+1"}, {"<b>\"кавычки\"</b>"}, {""}},
      {{"-0,05", -5}, {"1e5"}, {"TRUE"}, {"tab\there"}, {"Петров"}},
  };
  // Counted from zero, so the sums are in column A. The total must agree with the rows: 150050 +
  // (-5) = 150045, the text cell adding nothing.
  sheet.sumColumn = 0;
  sheet.totalTitle = "Итого";
  sheet.total = {"1 500,45", 150045};
  return sheet;
}

class WorkbookFormats : public testing::TestWithParam<WorkbookFormat> {};

// Titles fill row 1, the three records rows 2 to 4, and the total row 5, with its title in column
// B beside the sum.
TEST_P(WorkbookFormats, CellsComeBackAsWritten) {
  const SheetToWrite written = Register();
  const auto bytes = WriteWorkbook(written, GetParam());
  ASSERT_TRUE(bytes);
  // With no sheet name given, the first sheet is read; the two-sheet workbooks further down depend
  // on this too.
  const SheetRead read = ReadWorkbook(*bytes, {});
  ASSERT_EQ(read.problem, WorkbookProblem::None);
  EXPECT_EQ(read.name, "Работы");
  auto texts = TextsByName(read);
  EXPECT_EQ(texts["Работы!A1"], "Сумма по договору");
  EXPECT_EQ(texts["Работы!E1"], "Ответственное лицо");
  EXPECT_EQ(texts["Работы!B2"], "007");
  EXPECT_EQ(texts["Работы!C2"], "12.03.2024");
  EXPECT_EQ(texts["Работы!D2"], "ООО «Рога & копыта»");
  EXPECT_EQ(texts["Работы!A3"], "около ста");
  EXPECT_EQ(texts["Работы!B3"], "  два  пробела ");
  EXPECT_EQ(texts["Работы!C3"], "=1+1");
  EXPECT_EQ(texts["Работы!D3"], "<b>\"кавычки\"</b>");
  // An empty cell is not reported at all. This has to be asked with count, as [] would add the
  // key.
  EXPECT_EQ(texts.count("Работы!E3"), 0U);
  EXPECT_EQ(texts["Работы!B4"], "1e5");
  EXPECT_EQ(texts["Работы!C4"], "TRUE");
  EXPECT_EQ(texts["Работы!D4"], "tab\there");
  EXPECT_EQ(texts["Работы!B5"], "Итого");

  // Number and formula are not in the text map, so the cells are indexed again. The pointers lead
  // into read.cells and hold while read is left as it is.
  std::map<std::string, const CellRead*> cells;
  for (const auto& cell : read.cells) {
    cells[cell.name] = &cell;
  }
  // Asserted rather than expected, because the next line dereferences the optional.
  ASSERT_TRUE(cells["Работы!A2"]->number);
  EXPECT_DOUBLE_EQ(*cells["Работы!A2"]->number, 1500.50);
  EXPECT_FALSE(cells["Работы!A3"]->number);
  EXPECT_DOUBLE_EQ(*cells["Работы!A4"]->number, -0.05);
  EXPECT_FALSE(cells["Работы!A4"]->formula);
  // The total is written as a formula together with its result, so a reader that calculates
  // nothing still gets 1500.45. The amount in A4 is a plain number.
  EXPECT_TRUE(cells["Работы!A5"]->formula);
  EXPECT_DOUBLE_EQ(*cells["Работы!A5"]->number, 1500.45);
}

// Two separate writes are compared byte for byte, so nothing that varies from call to call may get
// into the file.
TEST_P(WorkbookFormats, TheSameSheetGivesTheSameBytes) {
  const auto first = WriteWorkbook(Register(), GetParam());
  const auto second = WriteWorkbook(Register(), GetParam());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, *second);
}

TEST_P(WorkbookFormats, AnEmptyRegisterHasItsHeaderAlone) {
  SheetToWrite sheet = Register();
  // The total stays set in the sheet, yet the five cells expected below are the five titles:
  // without rows no total row is written.
  sheet.rows.clear();
  const auto bytes = WriteWorkbook(sheet, GetParam());
  ASSERT_TRUE(bytes);
  const SheetRead read = ReadWorkbook(*bytes, "Работы");
  ASSERT_EQ(read.problem, WorkbookProblem::None);
  EXPECT_EQ(read.cells.size(), 5U);
  EXPECT_EQ(ReadWorkbook(*bytes, "Works").problem, WorkbookProblem::NoSuchSheet);
}

// The TEST_P bodies run once for each value listed here, so a new format joins all three tests by
// being added to this list.
INSTANTIATE_TEST_SUITE_P(BothFormats, WorkbookFormats,
                         testing::Values(WorkbookFormat::Xlsx, WorkbookFormat::Ods));

// ---------------------------------------------------------------------------------------------
// .xlsx as other programs write it

constexpr const char* kWorkbookXml =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
    R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Первый" sheetId="1" r:id="rId1"/><sheet name="Second one" sheetId="2")"
    R"( r:id="rId2"/></sheets></workbook>)";
// The ids tie the sheets of kWorkbookXml to their parts. The first target is relative to the xl
// folder and the second starts at the root of the zip; both have to lead into xl/worksheets. The
// types are cut down to their last segment, so the reader must manage without the full URI.
constexpr const char* kRelationships =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="x/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="x/worksheet" Target="/xl/worksheets/other.xml"/>)"
    R"(<Relationship Id="rId3" Type="x/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(<Relationship Id="rId4" Type="x/styles" Target="styles.xml"/></Relationships>)";
// Cells refer to these by position from 0. Entry 1 is made of two runs to be joined as "rich
// runs"; the phonetic text in rPh is no part of it.
constexpr const char* kSharedStrings =
    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<si><t>plain</t></si>)"
    R"(<si><r><rPr><b/></rPr><t>rich </t></r><r><t xml:space="preserve">runs</t></r>)"
    R"(<rPh><t>reading</t></rPh></si></sst>)";
// A cell's s attribute is a position in cellXfs, not a format id: s="1" leads to id 2 (0.00),
// s="2" to 4 (#,##0.00), s="3" to 14 (a date), s="6" to 10 (a percentage), s="7" to 21 (a time).
// Ids 164 and 165 are the custom formats declared in numFmts. Inserting an xf in the middle would
// shift the meaning of every later s in the tests.
constexpr const char* kStyles =
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/>)"
    R"(<numFmt numFmtId="165" formatCode="#,##0.00\ &quot;р.&quot;"/></numFmts>)"
    R"(<cellXfs><xf numFmtId="0"/><xf numFmtId="2"/><xf numFmtId="4"/><xf numFmtId="14"/>)"
    R"(<xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="10"/><xf numFmtId="21"/></cellXfs>)"
    R"(</styleSheet>)";

// The rows go in as they are, so the caller supplies well-formed XML with its own escapes.
std::string SheetXml(std::string_view rows) {
  return R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
         "<sheetData>" +
         std::string(rows) + "</sheetData></worksheet>";
}

// The rows make up the first sheet, Первый. The second always holds the single cell C2, which lets
// a test tell which sheet was read.
std::string Xlsx(std::string_view rows) {
  return Zip(
      {{"xl/workbook.xml", kWorkbookXml},
       {"xl/_rels/workbook.xml.rels", kRelationships},
       {"xl/sharedStrings.xml", kSharedStrings},
       {"xl/styles.xml", kStyles},
       {"xl/worksheets/sheet1.xml", SheetXml(rows)},
       {"xl/worksheets/other.xml",
        SheetXml(R"(<row r="2"><c r="C2" t="inlineStr"><is><t>second</t></is></c></row>)")}});
}

TEST(XlsxRead, EachCellAsTheSpreadsheetShowsIt) {
  struct Case {
    const char* cell;
    const char* shown;
  };
  // String 7 is past the end of the table and reads as empty. -0.001 rounds to zero and loses its
  // minus, while -12 keeps it. Dates are day counts with 1 as 1 January 1900; the spreadsheet
  // calendar has a 29 February 1900 as day 60, so 61 is 1 March. A time is a fraction of a day:
  // 0.5 is noon. A formula shows its stored value in the cell's format.
  const Case cases[] = {
      {R"(<c r="A1" t="s"><v>0</v></c>)", "plain"},
      {R"(<c r="A1" t="s"><v>1</v></c>)", "rich runs"},
      {R"(<c r="A1" t="s"><v>7</v></c>)", ""},
      {R"(<c r="A1" t="inlineStr"><is><t>inline</t></is></c>)", "inline"},
      {R"(<c r="A1" t="str"><f>A2&amp;"x"</f><v>stored</v></c>)", "stored"},
      {R"(<c r="A1" t="b"><v>1</v></c>)", "TRUE"},
      {R"(<c r="A1" t="e"><v>#DIV/0!</v></c>)", "#DIV/0!"},
      {R"(<c r="A1"><v>7</v></c>)", "7"},
      {R"(<c r="A1"><v>0.1</v></c>)", "0.1"},
      {R"(<c r="A1" s="1"><v>1500.5</v></c>)", "1500.50"},
      {R"(<c r="A1" s="2"><v>1234567.891</v></c>)", "1,234,567.89"},
      {R"(<c r="A1" s="2"><v>-0.001</v></c>)", "0.00"},
      {R"(<c r="A1" s="2"><v>-12</v></c>)", "-12.00"},
      {R"(<c r="A1" s="3"><v>45363</v></c>)", "12.03.2024"},
      {R"(<c r="A1" s="4"><v>45363</v></c>)", "12/03/2024"},
      {R"(<c r="A1" s="4"><v>1</v></c>)", "01/01/1900"},
      {R"(<c r="A1" s="4"><v>61</v></c>)", "01/03/1900"},
      {R"(<c r="A1" s="5"><v>1500</v></c>)", "1,500.00 р."},
      {R"(<c r="A1" s="6"><v>0.125</v></c>)", "12.50%"},
      {R"(<c r="A1" s="7"><v>0.5</v></c>)", "12:00:00"},
      {R"(<c r="A1" s="1"><f>SUM(B1:B3)</f><v>3</v></c>)", "3.00"},
      {R"(<c r="A1"/>)", ""},
  };
  for (const auto& [cell, shown] : cases) {
    const SheetRead read = ReadWorkbook(Xlsx(std::string("<row r=\"1\">") + cell + "</row>"), {});
    ASSERT_EQ(read.problem, WorkbookProblem::None) << cell;
    // An expected empty text is met by a cell that is missing as well as by one without text,
    // since the map gives an empty string for both.
    EXPECT_EQ(TextsByName(read)["Первый!A1"], shown) << cell;
  }
}

// A cell without r stands right of the one before it, and a row without r below the one before it.
// The bare c element takes up B1 without being reported, so the next is C1; after D5 comes E5, and
// the row after row 5 is 6.
TEST(XlsxRead, CellsWithoutReferencesFollowEachOther) {
  const SheetRead read = ReadWorkbook(
      Xlsx(
          R"(<row><c t="s"><v>0</v></c><c/><c t="inlineStr"><is><t>c</t></is></c></row>)"
          R"(<row r="5"><c r="D5" t="s"><v>0</v></c><c><v>2</v></c></row><row><c><v>3</v></c></row>)"),
      {});
  ASSERT_EQ(read.problem, WorkbookProblem::None);
  const std::map<std::string, std::string> expected = {{"Первый!A1", "plain"},
                                                       {"Первый!C1", "c"},
                                                       {"Первый!D5", "plain"},
                                                       {"Первый!E5", "2"},
                                                       {"Первый!A6", "3"}};
  EXPECT_EQ(TextsByName(read), expected);
}

TEST(XlsxRead, ASheetByItsName) {
  const SheetRead read = ReadWorkbook(Xlsx(""), "Second one");
  ASSERT_EQ(read.problem, WorkbookProblem::None);
  // A sheet name with a blank is quoted in the reference; the Cyrillic names above are not.
  const std::map<std::string, std::string> expected = {{"'Second one'!C2", "second"}};
  EXPECT_EQ(TextsByName(read), expected);
  EXPECT_EQ(ReadWorkbook(Xlsx(""), "Третий").problem, WorkbookProblem::NoSuchSheet);
}

// ---------------------------------------------------------------------------------------------
// .ods as LibreOffice writes it

std::string Ods(std::string_view tables) {
  return Zip(
      {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
       {"content.xml",
        R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
        R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
        R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0">)"
        R"(<office:body><office:spreadsheet>)" +
            std::string(tables) +
            "</office:spreadsheet></office:body></office:document-content>"}});
}

// The covered cell takes up B1, which puts the number in C1. The empty row is repeated 1048000
// times at 1024 columns, over a billion positions that have to be counted and not stored; the row
// after it is 1 + 1048000 + 1 = 1048002. In C1048002 the text:s and text:tab elements become
// blanks and a tab, the second paragraph starts a new line, and the annotation is left out.
TEST(OdsRead, RepeatedCoveredAndSpelledOutCells) {
  const SheetRead read = ReadWorkbook(
      Ods(R"(<table:table table:name="Лист1"><table:table-column table:number-columns-repeated="5"/>)"
          R"(<table:table-row><table:table-cell table:number-columns-spanned="2" office:value-type="string">)"
          R"(<text:p>merged</text:p></table:table-cell><table:covered-table-cell/>)"
          R"(<table:table-cell office:value-type="float" office:value="1500.5"><text:p>1 500,50</text:p>)"
          R"(</table:table-cell></table:table-row>)"
          R"(<table:table-row table:number-rows-repeated="1048000"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>)"
          R"(<table:table-row><table:table-cell table:number-columns-repeated="2"><text:p>twice</text:p></table:table-cell>)"
          R"(<table:table-cell><text:p><text:s text:c="2"/>a<text:s/>b<text:tab/>c</text:p><text:p>line <text:span>two</text:span></text:p>)"
          R"(<office:annotation><text:p>a note</text:p></office:annotation></table:table-cell>)"
          R"(<table:table-cell table:formula="of:=1+2" office:value-type="float" office:value="3"><text:p>3</text:p></table:table-cell>)"
          R"(</table:table-row></table:table>)"
          R"(<table:table table:name="Лист2"><table:table-row><table:table-cell><text:p>x</text:p></table:table-cell></table:table-row></table:table>)"),
      {});
  ASSERT_EQ(read.problem, WorkbookProblem::None);
  const std::map<std::string, std::string> expected = {{"Лист1!A1", "merged"},
                                                       {"Лист1!C1", "1 500,50"},
                                                       {"Лист1!A1048002", "twice"},
                                                       {"Лист1!B1048002", "twice"},
                                                       {"Лист1!C1048002", "  a b\tc\nline two"},
                                                       {"Лист1!D1048002", "3"}};
  EXPECT_EQ(TextsByName(read), expected);
  // Cells come in reading order, so index 1 is C1 after the merged A1. Its number is taken from
  // office:value, its text from the paragraph.
  EXPECT_EQ(read.cells[1].number, 1500.5);
  EXPECT_TRUE(read.cells.back().formula);
  EXPECT_EQ(
      TextsByName(ReadWorkbook(Ods(R"(<table:table table:name="A"/><table:table table:name="B">)"
                                   R"(<table:table-row><table:table-cell><text:p>b</text:p>)"
                                   R"(</table:table-cell></table:table-row></table:table>)"),
                               "B")),
      (std::map<std::string, std::string>{{"B!A1", "b"}}));
}

// ---------------------------------------------------------------------------------------------
// Damaged and hostile workbooks: each refused with its problem, in bounded memory.

std::string ZipBomb() {
  // The content is kPartBytes blanks and 7 characters of tags, so it goes past kPartBytes once
  // inflated, while a run of blanks deflates to a small fraction of that.
  return Zip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
              {"content.xml", "<a>" + std::string(kPartBytes, ' ') + "</a>"}});
}

std::string ManyEntries() {
  std::vector<Part> parts;
  // The loop includes its bound, so it adds kWorkbookEntries + 1 parts, and content.xml makes one
  // more. That part is well formed, which leaves the number of entries as the reason to refuse.
  for (std::size_t entry = 0; entry <= kWorkbookEntries; ++entry) {
    parts.push_back({"part" + std::to_string(entry), "x"});
  }
  parts.push_back({"content.xml", "<a/>"});
  return Zip(parts);
}

TEST(WorkbookRefused, DamagedAndHostile) {
  // A table without rows is still a readable workbook, so the truncated case fails for its missing
  // half alone. A zip keeps its directory at the end, and the cut takes it away.
  const std::string good = Ods(R"(<table:table table:name="A"/>)");
  struct Case {
    const char* what;
    std::string bytes;
    WorkbookProblem problem;
  };
  // A document type is refused as such, before any entity matters; the same reference without one
  // is merely damaged XML. The oversized file is no zip either, so TooLarge shows that the size is
  // judged first. The last case asks for 1000 x 1000 cells, a million, from a few hundred bytes.
  const Case cases[] = {
      {"not a zip", "Сумма;Материал\r\n", WorkbookProblem::NotAWorkbook},
      {"empty", "", WorkbookProblem::NotAWorkbook},
      {"truncated", good.substr(0, good.size() / 2), WorkbookProblem::NotAWorkbook},
      {"a zip of something else", Zip({{"readme.txt", "hello"}}), WorkbookProblem::NotAWorkbook},
      {"wrong XML", Zip({{"content.xml", "<a><b></a>"}}), WorkbookProblem::Damaged},
      {"no sheet", Ods(""), WorkbookProblem::NoSheet},
      {"entity expansion",
       Zip({{"content.xml",
             R"(<!DOCTYPE a [<!ENTITY x "xxxxxxxxxx"><!ENTITY y "&x;&x;&x;&x;">]><a>&y;</a>)"}}),
       WorkbookProblem::DocumentType},
      {"external entity",
       Zip({{"content.xml",
             R"(<!DOCTYPE a [<!ENTITY x SYSTEM "file:///etc/passwd">]><a>&x;</a>)"}}),
       WorkbookProblem::DocumentType},
      {"undeclared entity", Zip({{"content.xml", "<a>&x;</a>"}}), WorkbookProblem::Damaged},
      {"zip bomb", ZipBomb(), WorkbookProblem::TooLarge},
      {"too many entries", ManyEntries(), WorkbookProblem::TooLarge},
      {"too large a file", std::string(kWorkbookBytes + 1, 'P'), WorkbookProblem::TooLarge},
      {"a sheet part that is not there",
       Zip({{"xl/workbook.xml", kWorkbookXml}, {"xl/_rels/workbook.xml.rels", kRelationships}}),
       WorkbookProblem::Damaged},
      {"too many cells",
       Ods(R"(<table:table table:name="A"><table:table-row table:number-rows-repeated="1000">)"
           R"(<table:table-cell table:number-columns-repeated="1000"><text:p>x</text:p>)"
           R"(</table:table-cell></table:table-row></table:table>)"),
       WorkbookProblem::TooLarge},
  };
  for (const auto& [what, bytes, problem] : cases) {
    // Expected rather than asserted, so one wrong answer does not hide the cases after it.
    EXPECT_EQ(ReadWorkbook(bytes, {}).problem, problem) << what;
  }
}

TEST(WorkbookRefused, NamesInTheZipAreNeverPaths) {
  // Parts named to climb out of a folder are looked up by name like any other, and left alone.
  const std::string bytes = Zip(
      {{"../../content.xml", "<a/>"},
       {"/content.xml", "<a/>"},
       {"content.xml",
        R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"><table:table table:name="A"/></office:document-content>)"}});
  const SheetRead read = ReadWorkbook(bytes, {});
  EXPECT_EQ(read.problem, WorkbookProblem::None);
  // The two decoys hold no table, so this name can have come only from the entry called exactly
  // content.xml. Its table stands directly under the root, without the body and spreadsheet
  // elements that Ods writes, and is to be found all the same.
  EXPECT_EQ(read.name, "A");
}

}  // namespace
