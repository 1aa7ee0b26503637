// The CSV of the register, written and read without files: what an export writes for records,
// what an import takes from a CSV or refuses, with each problem's line and column, how it tells
// the charset, CSVs of any size read in bounded memory, and the round trips both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "charset/charset.hpp"
#include "commands/csv.hpp"
#include "tests/support/cp866_text.hpp"
#include "tests/support/record_builder.hpp"

namespace {

using namespace std::string_literals;

// ExportCsv takes a pointer and a count. An empty vector gives a count of 0, which is how the case
// of no records expects the header row alone.
std::string Export(const std::vector<TJes>& records, bool excel = false) {
  return ExportCsv(records.data(), static_cast<int>(records.size()), excel);
}

// Told indexes this table with problem.kind, so the names must stand in the order of the
// enumeration. The assertion below compares the number of names with the last kind, so it notices
// a name left out but not two names swapped; a swap shows up as wrong words in the expected
// problems.
const char* const kKinds[] = {
    "NoHeader",         "TooLarge",       "UnknownColumn", "RepeatedColumn", "MissingColumn",
    "UnclosedQuote",    "TextAfterQuote", "FieldCount",    "TooManyRows",    "NotInCharset",
    "ControlCharacter", "NotInCp866",     "TooLong",       "UnknownCharset", "NoByteOrderMark",
    "OddUtf16Bytes",    "BadSepLine",     "UntitledField",
};
static_assert(std::size(kKinds) == CsvProblem::UntitledField + 1,
              "a name for every kind, in its order");

// A problem in one line: "line column kind text number/limit charset", what is empty left out.
std::string Told(const CsvProblem& problem) {
  // The blank after the line number is written even when the column is empty, so a problem of no
  // particular column has two blanks in a row, as in "0  NoHeader" or "2  FieldCount 4". The
  // expected strings depend on both blanks.
  std::string told =
      std::to_string(problem.line) + " " + problem.column + " " + kKinds[problem.kind];
  if (!problem.text.empty()) told += " " + problem.text;
  // A number or limit of 0 is left out. A NUL in a field is therefore told as "3 Заказчик
  // ControlCharacter" with no code after it, while a TAB ends in "ControlCharacter 9". In the same
  // way, 3 rows for a room of 0 read "TooManyRows 3" and not "3/0".
  if (problem.number) told += " " + std::to_string(problem.number);
  if (problem.limit) told += "/" + std::to_string(problem.limit);
  // The charset is told for these two kinds alone, where the same bytes would mean something else
  // in another charset. Other kinds leave it out, so their expected strings do not depend on which
  // charset was detected.
  if (problem.kind == CsvProblem::NotInCharset || problem.kind == CsvProblem::OddUtf16Bytes)
    told += " " + std::string(CsvCharsetName(problem.charset));
  return told;
}

// What one import gave, in forms that compare and print easily. A refused import has empty records
// here, so comparing the records with a list that is not empty also notices a refusal.
struct Imported {
  bool accepted;
  std::string records;  // the bytes of those taken, when accepted
  std::vector<std::string> problems;
  std::size_t total;  // how many problems in all
};

Imported Import(const std::string& csv, const CsvOptions& options = {}) {
  // The table is filled with "x" records beforehand, so a field that the import leaves unwritten
  // shows in the comparison of bytes instead of passing for an empty one.
  std::vector<TJes> records(kCapacity, Record("x", "x", "x", "x", "x"));
  int count = -1;
  CsvProblems problems;
  bool accepted = ImportCsv(csv, options, records.data(), count, problems);
  // Each import made through this helper also checks that acceptance and the list of problems
  // agree: accepted exactly when there is no problem.
  EXPECT_EQ(accepted, problems.Empty());
  // The table is cut to the records taken, or to none on a refusal. The count starts at -1, so an
  // accepted import that never set it would ask for an impossible size and resize would throw.
  records.resize(accepted ? static_cast<std::size_t>(count) : 0);
  std::vector<std::string> told;
  for (const CsvProblem& problem : problems.told)
    told.push_back(Told(problem));
  // The list holds the problems that were told, which stop at a maximum, while the total also
  // counts those past it. The two differ for a CSV with many problems.
  return {accepted, Bytes(records), told, problems.total};
}

const std::string kTitles = "Сумма по договору,Материал,Вид работ,Заказчик,Ответственное лицо";
const std::string kHeader = kTitles + "\r\n";
// What an export for a spreadsheet begins with: the byte-order mark of UTF-8, then the titles of
// kTitles with ';' between them. It must be kept in step with kTitles by hand.
const std::string kExcelHeader =
    "\xEF\xBB\xBFСумма по договору;Материал;Вид работ;Заказчик;Ответственное лицо\r\n";
const TJes kBrick = Record("500", "Кирпич", "Кладка", "ООО", "Иванов");
const TJes kEmpty = Record("", "", "", "", "");
// The row that a plain export writes for kBrick. The two must change together, since many cases
// pair this row on one side with that record on the other.
const std::string kBrickRow = "500,Кирпич,Кладка,ООО,Иванов\r\n";

std::string Repeated(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += text;
  return out;
}

// UTF-16 with its byte-order mark, as a spreadsheet's "Unicode text" save writes it.
std::string Utf16Le(const std::string& utf8) {
  // The mark is put in front by hand because the encoding with a named byte order brings none,
  // which the cases without a mark rely on by calling Utf8ToCharset alone.
  return "\xFF\xFE" + Utf8ToCharset("UTF-16LE", utf8);
}
// The same text with the high byte of each unit first, so the mark's two bytes are the other way
// round as well.
std::string Utf16Be(const std::string& utf8) {
  return "\xFE\xFF" + Utf8ToCharset("UTF-16BE", utf8);
}

// --- export ----------------------------------------------------------------------------------

TJes WithFiller() {
  // A record whose bytes are not just text and zeros, to show where an export stops reading a
  // field. "Кладка" takes 6 bytes in CP866, its zero byte is at 6, and the filler begins at 7 and
  // must not appear in the CSV.
  TJes record = kBrick;
  std::memcpy(record.Work + 7, "XYZ", 3);  // after "Кладка" and its zero byte
  // The field is filled to its whole width with no zero byte, so the width alone ends it and 20
  // nines are exported. An import would refuse that text, since it takes 19 bytes at most for this
  // field.
  std::memset(record.Pribil, '9', sizeof record.Pribil);
  record.Mater[0] = '\xCE';  // CP866 box drawing
  record.Mater[1] = '\xF0';  // Ё
  record.Mater[2] = '\xFF';  // no-break space
  // This zero byte cuts off the last three letters of "Кирпич", which are still in the field
  // behind it.
  record.Mater[3] = '\0';
  return record;
}

struct ExportCase {
  const char* name;
  std::vector<TJes> records;
  bool excel;
  std::string csv;
};

// The quoting does not depend on the separator in use: a field with ';', ',' or a TAB is quoted in
// both forms, as " a; b " and "1250,50" show. A record of empty fields gets "" as its first field,
// because an import drops unquoted blank rows at the end and the record would be lost.
TEST(ExportCsv, WritesTheRecordsAsTheyAreStored) {
  const ExportCase cases[] = {
      {"no records: the header row alone", {}, false, kHeader},
      {"each field up to its zero byte or its width, CP866 as UTF-8",
       {WithFiller()},
       false,
       kHeader + "99999999999999999999,╬Ё\u00A0,Кладка,ООО,Иванов\r\n"},
      {"quoted when holding anything a spreadsheet splits at, or a quote, and only then",
       {Record("a,b", "say \"hi\"", "x\ry", "x\ny", " a; b "),
        Record("a\tb", "1250,50", "", "", "")},
       false,
       kHeader + "\"a,b\",\"say \"\"hi\"\"\",\"x\ry\",\"x\ny\",\" a; b \"\r\n" +
           "\"a\tb\",\"1250,50\",,,\r\n"},
      {"faithful without --excel: a formula stays as it is",
       {Record("=1+2", "@x", "-", "+7 9", "")},
       false,
       kHeader + "=1+2,@x,-,+7 9,\r\n"},
      {"for a spreadsheet: byte-order mark, ';', the same quoting",
       {kBrick, Record("a,b", "a;b", "a\tb", "1250,50", "")},
       true,
       kExcelHeader + "500;Кирпич;Кладка;ООО;Иванов\r\n\"a,b\";\"a;b\";\"a\tb\";\"1250,50\";\r\n"},
      {"a record of empty fields with its first field quoted, wherever it stands",
       {kEmpty, kBrick, kEmpty},
       false,
       kHeader + "\"\",,,,\r\n" + kBrickRow + "\"\",,,,\r\n"},
      {"the same for a spreadsheet", {kEmpty}, true, kExcelHeader + "\"\";;;;\r\n"},
  };
  for (const ExportCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Export(c.records, c.excel), c.csv);
  }
}

// The guard is an apostrophe put before the text and inside the quotes. Plain signed numbers such
// as "-1.25" or " -5" go without it, while "-1.2.3" and "-5x" get it. Text that already looks
// guarded gets a second apostrophe: "'=1" becomes "''=1", so that taking one off gives back the
// original. "'-5" stays as it is, because "-5" is never guarded and the import therefore leaves
// that apostrophe alone.
TEST(ExportCsv, GuardsWhatASpreadsheetWouldRunAsAFormula) {
  struct GuardCase {
    std::string text;
    std::string written;
  };
  const GuardCase cases[] = {
      {"=1+2", "'=1+2"},
      {"+7 999", "'+7 999"},
      {"-", "'-"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "\"'\tx\""},
      {"\rx", "\"'\rx\""},
      {"-2+3", "'-2+3"},
      {"1,5", "\"1,5\""},
      {"-1.25", "-1.25"},
      {"+7", "+7"},
      {"-500", "-500"},
      {"-1,", "\"'-1,\""},
      {"-1.2.3", "'-1.2.3"},
      {"a=b", "a=b"},
      {"'abc", "'abc"},
      {"'=1", "''=1"},
      {"''@x", "'''@x"},
      {"'-5", "'-5"},
      {"=\"x\"", "\"'=\"\"x\"\"\""},
      // what a spreadsheet finds once it trims the blanks, or splits at a TAB
      {" =1+1", "' =1+1"},
      {"  @x", "'  @x"},
      {"\u00A0=1", "'\u00A0=1"},
      {" \t=1", "\"' \t=1\""},
      {"\t=1+1", "\"'\t=1+1\""},
      {"x\t=1+1", "\"x\t=1+1\""},
      {"x,=1+1", "\"x,=1+1\""},
      {" -5", " -5"},
      {"\u00A0-5,5", "\"\u00A0-5,5\""},
      {"-5x", "'-5x"},
      {" -5 ", "' -5 "},
      {" ", " "},
      {"' =1", "'' =1"},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The text goes into the second field, so each expected row begins with the ';' after an empty
    // first field. Both the guard and the quoting are seen in the one field, with empty fields
    // around it.
    EXPECT_EQ(Export({Record("", c.text, "", "", "")}, true),
              kExcelHeader + ";" + c.written + ";;;\r\n");
  }
}

// --- import ----------------------------------------------------------------------------------

struct AcceptCase {
  const char* name;
  std::string csv;
  std::vector<TJes> records;
  // Kept last and with a default, so that a case may end after its records and is then read with
  // the default options.
  CsvOptions options = {};
};

// The problems are compared with an empty list rather than just counted, so a failure prints what
// the import objected to.
void ExpectAccepted(const AcceptCase& c) {
  SCOPED_TRACE(c.name);
  Imported imported = Import(c.csv, c.options);
  EXPECT_TRUE(imported.accepted);
  EXPECT_EQ(imported.problems, std::vector<std::string>{});
  EXPECT_EQ(imported.records, Bytes(c.records));
}

TEST(ImportCsv, TakesTheRecords) {
  const std::string k19Digits = "1234567890123456789";
  // 49 letters are 98 bytes in UTF-8 but 49 in CP866, so this text is accepted only if the limit
  // is measured in the bytes that are stored. The case of 50 letters further down is the first one
  // past it.
  const std::string k49Letters = Repeated("Ж", 49);
  // Where a blank row stands decides what it is: at the end it is dropped, while between records
  // ",,,," is a record of empty fields. One quoted empty field is enough to make it a record at
  // the end too. In the row ";;;;; " the blank lies under the untitled column, so the record is
  // still an empty one.
  const AcceptCase cases[] = {
      {"CR LF line ends",
       kHeader + kBrickRow + "-7,Цемент,,,\r\n",
       {kBrick, Record("-7", "Цемент", "", "", "")}},
      {"LF line ends, none after the last row",
       "Pribil,Mater,Work,Contr,Boss\n1,2,3,4,5",
       {Record("1", "2", "3", "4", "5")}},
      {"only the header row", kHeader, {}},
      {"byte-order mark, and ';' as the header row has it",
       kExcelHeader + "500;Кирпич;Кладка;ООО;Иванов\r\n",
       {kBrick}},
      {"columns in any order, by title or field name, in any case, blanks around",
       " ответственное ЛИЦО ,CONTR,\tВид работ,mater ,Pribil\r\nИванов,ООО,Кладка,Кирпич,500\r\n",
       {kBrick}},
      {"a title with Ё for Е, as the queries take it",
       "Pribil,Mater,Work,Contr,ОТВЕТСТВЁННОЕ лицо\r\n500,Кирпич,Кладка,ООО,Иванов\r\n",
       {kBrick}},
      {"quoted fields: separators and doubled quotes; a quote inside an unquoted field as it is",
       kHeader + "\"a,b\",\"x\"\"y\",5\" pipe,\"\",z\r\n",
       {Record("a,b", "x\"y", "5\" pipe", "", "z")}},
      {"empty fields and blanks inside or around are kept",
       kHeader + ",  ,ООО Ромашка, a ,\r\n",
       {Record("", "  ", "ООО Ромашка", " a ", "")}},
      {"the longest fields that fit, in CP866 bytes",
       kHeader + k19Digits + "," + k49Letters + ",,,\r\n",
       {Record(k19Digits, k49Letters, "", "", "")}},
      {"a separator said outright",
       "Pribil|Mater|Work|Contr|Boss\n500|Кирпич|Кладка|ООО|Иванов\n",
       {kBrick},
       {.separator = '|'}},
      {"TAB found in the header row like ',' and ';'",
       "Pribil\tMater\tWork\tContr\tBoss\n500\tКирпич\tКладка\tООО\tИванов\n",
       {kBrick}},
      {"a first line sep= says the separator, and is no row",
       "sep=|\r\nPribil|Mater|Work|Contr|Boss\r\n500|Кирпич|Кладка|ООО|Иванов\r\n",
       {kBrick}},
      {"a separator said outright goes before a sep= line",
       "SEP=,\nPribil;Mater;Work;Contr;Boss\n500;Кирпич;Кладка;ООО;Иванов\n",
       {kBrick},
       {.separator = ';'}},
      {"a separator at the end of every line: an untitled column, empty everywhere",
       "Pribil;Mater;Work;Contr;Boss;\r\n500;Кирпич;Кладка;ООО;Иванов;\r\n;;;;; \r\n"
       "500;Кирпич;Кладка;ООО;Иванов;\r\n",
       {kBrick, kEmpty, kBrick}},
      {"untitled columns anywhere, blank or quoted empty",
       "Pribil,,Mater,Work,\" \",Contr,Boss\r\n500,,Кирпич,Кладка,\"\",ООО,Иванов\r\n",
       {kBrick}},
      {"titles with runs of blanks, no-break spaces among them, folded to one",
       "\u00A0Сумма \u00A0по договору;Материал;Вид  работ;Заказчик;Ответственное\u00A0лицо \r\n"
       "500;Кирпич;Кладка;ООО;Иванов\r\n",
       {kBrick}},
      {"blank rows at the end are no rows, however many",
       kHeader + kBrickRow + "\r\n\r\n,,,,\r\n  , \t,,\u00A0,\r\n\n",
       {kBrick}},
      {"a blank row in the middle is an empty record, or one of blanks",
       kHeader + ",,,,\r\n" + kBrickRow + " ,,,,\r\n" + kBrickRow,
       {kEmpty, kBrick, Record(" ", "", "", "", ""), kBrick}},
      {"a quoted empty field makes a row no blank one, at the end too",
       kHeader + kBrickRow + "\"\",,,,\r\n",
       {kBrick, kEmpty}},
      {"--excel takes off the guard, and nothing else",
       kHeader + "'=1+2,''@x,'abc,'-5,'\r\n' =1,' -5,'\u00A0@,'x,\r\n",
       {Record("=1+2", "'@x", "'abc", "'-5", "'"), Record(" =1", "' -5", "\u00A0@", "'x", "")},
       {.excel = true}},
      {"without --excel the guard stays",
       kHeader + "'=1+2,,,,\r\n",
       {Record("'=1+2", "", "", "", "")}},
  };
  for (const AcceptCase& c : cases)
    ExpectAccepted(c);
}

TEST(ImportCsv, TakesAFullTable) {
  // There are 500 more rows here than the table has room for, but blank rows at the end must not
  // count against it. They can be told from blank rows in the middle only by what follows them, so
  // the import may not refuse at the first one past the limit.
  std::string csv = kHeader + Repeated(kBrickRow, kCapacity) + Repeated(",,,,\r\n", 500);
  Imported imported = Import(csv);
  // A refusal would leave the records empty, so this one comparison covers acceptance, the number
  // of records and their bytes.
  EXPECT_EQ(imported.records, Bytes(std::vector<TJes>(kCapacity, kBrick)));
}

// The same records under a header row of Russian titles and of field names, as UTF-8, for each
// charset.
const std::string kRussianRecords =
    "Сумма по договору;Материал;Вид работ;Заказчик;Ответственное лицо\r\n"
    "500;Кирпич;Кладка;ООО Ромашка № 5;Иванов\r\n"
    "-7;Цемент;Штукатурка;ООО;Петров\r\n";
// These titles are ASCII and have the same bytes in UTF-8, CP1251 and CP866, so the header cannot
// tell those apart and the text of the rows has to. "№" is in all three, so the same records can
// be written in each.
const std::string kNamedRecords =
    "Pribil;Mater;Work;Contr;Boss\r\n"
    "500;Кирпич;Кладка;ООО Ромашка № 5;Иванов\r\n"
    "-7;Цемент;Штукатурка;ООО;Петров\r\n";

// Replacing bytes is correct in UTF-8, where ';' is never a part of another character. It has to
// be done before the text is turned into UTF-16.
std::string WithTabs(std::string text) {
  std::replace(text.begin(), text.end(), ';', '\t');
  return text;
}

TEST(ImportCsv, TellsTheCharsetFromTheHeaderThenFromTheText) {
  const std::vector<TJes> records = {Record("500", "Кирпич", "Кладка", "ООО Ромашка № 5", "Иванов"),
                                     Record("-7", "Цемент", "Штукатурка", "ООО", "Петров")};
  // The order of the evidence is what these cases fix. Russian titles that can be read in a
  // charset decide it, even against a UTF-8 mark before CP1251 text and even for UTF-16 with no
  // mark. Under field names the mark or the letters of the rows decide. UTF-16 with neither
  // Russian titles nor a mark has to be named by its byte order.
  const AcceptCase cases[] = {
      {"UTF-8, Russian titles", kRussianRecords, records},
      {"UTF-8, field names", kNamedRecords, records},
      {"CP1251, Russian titles", Utf8ToCharset("CP1251", kRussianRecords), records},
      {"CP1251, field names", Utf8ToCharset("CP1251", kNamedRecords), records},
      {"CP866, Russian titles", Utf8ToCp866(kRussianRecords), records},
      {"CP866, field names", Utf8ToCp866(kNamedRecords), records},
      {"UTF-16LE, Russian titles, TABs: a spreadsheet's Unicode text",
       Utf16Le(WithTabs(kRussianRecords)), records},
      {"UTF-16LE, field names", Utf16Le(kNamedRecords), records},
      {"UTF-16BE, Russian titles", Utf16Be(kRussianRecords), records},
      {"UTF-16BE, field names", Utf16Be(kNamedRecords), records},
      {"UTF-16LE without a mark, Russian titles", Utf8ToCharset("UTF-16LE", kRussianRecords),
       records},
      {"the header's titles go before the byte-order mark",
       "\xEF\xBB\xBF" + Utf8ToCharset("CP1251", kRussianRecords), records},
      {"CP866 said outright", Utf8ToCp866(kNamedRecords), records, {.charset = CsvCharset::Cp866}},
      {"UTF-16 said, the mark telling the byte order",
       Utf16Be(kNamedRecords),
       records,
       {.charset = CsvCharset::Utf16}},
      {"UTF-16LE said, without the mark",
       Utf8ToCharset("UTF-16LE", kNamedRecords),
       records,
       {.charset = CsvCharset::Utf16Le}},
  };
  for (const AcceptCase& c : cases)
    ExpectAccepted(c);
}

struct RefuseCase {
  const char* name;
  std::string csv;
  std::vector<std::string> problems;
  CsvOptions options = {};
};

// The whole list is compared, in order, so a case also fails when a problem is told twice or when
// one mistake brings on further problems, such as a wrong field count after a quote left open.
void ExpectRefused(const RefuseCase& c) {
  SCOPED_TRACE(c.name);
  Imported imported = Import(c.csv, c.options);
  EXPECT_FALSE(imported.accepted);
  EXPECT_EQ(imported.problems, c.problems);
}

TEST(ImportCsv, RefusesEveryProblemWithItsLineAndColumn) {
  // One letter more than the 49 that fit, which gives "TooLong 50/49" when the field holds nothing
  // else.
  const std::string k50Letters = Repeated("Ж", 50);
  const RefuseCase cases[] = {
      {"an empty CSV", "", {"0  NoHeader"}},
      {"a byte-order mark alone", "\xEF\xBB\xBF", {"0  NoHeader"}},
      {"a line end alone", "\r\n", {"0  NoHeader"}},
      {"blank rows alone, after a sep= line", "sep=;\r\n;;;;\r\n\r\n", {"0  NoHeader"}},
      {"a header row that names columns wrongly",
       "Pribil,Материал,mater,Цена,Boss\r\n",
       {"1  RepeatedColumn mater", "1  UnknownColumn Цена", "1 Вид работ MissingColumn Work",
        "1 Заказчик MissingColumn Contr"}},
      {"a header row of six columns",
       "Pribil,Mater,Work,Contr,Boss,Note\r\n",
       {"1  UnknownColumn Note"}},
      {"rows of other than five fields, a blank line among them",
       kHeader + "1,2,3,4\r\n\r\n1,2,3,4,5,6\r\n" + kBrickRow,
       {"2  FieldCount 4", "3  FieldCount 1", "4  FieldCount 6"}},
      {"text under an untitled column",
       "Pribil;Mater;Work;Contr;Boss;\r\n1;2;3;4;5;6\r\n1;2;3;4;5;\r\n",
       {"2  UntitledField 6"}},
      {"text after a closing quote", kHeader + "1,\"a\"b,,,\r\n", {"2 Материал TextAfterQuote"}},
      {"a header row's problems, all at its first line",
       "\"x\ny\",Work,\"z\"q,Pribil,Mater,Contr,Boss\r\n",
       {"1  UnknownColumn x^Jy", "1  TextAfterQuote", "1  UnknownColumn z"}},
      {"a quoted field not closed, told where it begins",
       kHeader + "1,2,3,4,\"five\r\n\r\n",
       {"2 Ответственное лицо UnclosedQuote"}},
      {"a quoted field not closed, and not the fields it swallowed",
       kHeader + "1,\"2,3,4,5\r\n",
       {"2 Материал UnclosedQuote"}},
      {"a quoted field not closed in the header row",
       "Pribil,\"Mater,Work,Contr,Boss\r\n",
       {"1  UnclosedQuote"}},
      {"characters that CP866 lacks, the first of each field",
       kHeader + "«1»,ü,😀,,\r\n",
       {"2 Сумма по договору NotInCp866 « 171", "2 Материал NotInCp866 ü 252",
        "2 Вид работ NotInCp866 😀 128512"}},
      {"control characters: tab, line ends inside quotes, DEL, NUL",
       kHeader + "\"\t1\",\"a\r\nb\",\x7F,\0x,\r\n"s + kBrickRow,
       {"2 Сумма по договору ControlCharacter 9", "2 Материал ControlCharacter 13",
        "3 Вид работ ControlCharacter 127", "3 Заказчик ControlCharacter"}},
      {"more than a field holds",
       kHeader + "12345678901234567890," + k50Letters + ",,,\r\n",
       {"2 Сумма по договору TooLong 20/19", "2 Материал TooLong 50/49"}},
      {"every kind of problem of one field, each once",
       kHeader + ",«\x01»\x02\xC0\xC1" + k50Letters + ",,,\r\n",
       {"2 Материал NotInCp866 « 171", "2 Материал ControlCharacter 1",
        "2 Материал NotInCharset \\xC0 UTF-8", "2 Материал TooLong 56/49"}},
      {"bytes that are not UTF-8 after a byte-order mark",
       "\xEF\xBB\xBF" + kHeader + "\xC0\xAF,,,,\r\n",
       {"2 Сумма по договору NotInCharset \\xC0 UTF-8"}},
      {"bytes that are not UTF-8 where it is said outright",
       "Pribil,Mater,Work,Contr,Boss\r\n,\xED\xA0\x80,\xF4\x90\x80\x80,,\r\n",
       {"2 Mater NotInCharset \\xED\\xA0\\x80 UTF-8", "2 Work NotInCharset \\xF4 UTF-8"},
       {.charset = CsvCharset::Utf8}},
      {"one stray byte in UTF-8 is refused where it stands",
       kHeader + kBrickRow + "-7,Цемент,Шту\xEAкатурка,ООО,Петров\r\n" + kBrickRow,
       {"3 Вид работ NotInCharset \\xEA UTF-8"}},
      {"one stray byte in UTF-8 under field names: UTF-8 by its text, the byte where it stands",
       kNamedRecords + ";Цем\xEAент;;;\r\n",
       {"4 Mater NotInCharset \\xEA UTF-8"}},
      {"CP1251's one byte that is no character",
       "Pribil,Mater,Work,Contr,Boss\r\nx\x98,,,,\r\n",
       {"2 Pribil NotInCharset \\x98 CP1251"},
       {.charset = CsvCharset::Cp1251}},
      {"a lone surrogate of UTF-16, as the bytes of the CSV",
       Utf16Le("Pribil;Mater;Work;Contr;Boss\r\n1;") + "\x01\xD8" +
           Utf8ToCharset("UTF-16LE", "x;;;\r\n"),
       {"2 Mater NotInCharset \\x01\\xD8 UTF-16LE"}},
      {"UTF-16 of an odd number of bytes",
       Utf16Be("Pribil;Mater;Work;Contr;Boss\r\n1;2;3;4;5\r\n") + "\x04",
       {"3  OddUtf16Bytes UTF-16BE"}},
      {"UTF-16 said without the mark",
       Utf8ToCharset("UTF-16LE", kNamedRecords),
       {"0  NoByteOrderMark"},
       {.charset = CsvCharset::Utf16}},
      {"a sep= line that names no separator", "sep=\"\r\n" + kHeader, {"1  BadSepLine"}},
      {"a sep= line of two characters", "sep=;;\r\n" + kHeader, {"1  BadSepLine"}},
      {"lines counted inside quoted fields",
       kHeader + "\"a\nb\nc\",,,,\r\n1,2,3,4\r\n",
       {"2 Сумма по договору ControlCharacter 10", "5  FieldCount 4"}},
  };
  for (const RefuseCase& c : cases)
    ExpectRefused(c);
}

TEST(ImportCsv, RefusesACharsetThatNoReadingTells) {
  // "вода" in CP1251 is the bytes E2 EE E4 E0, which CP866 reads as the letters "тюфр", so four
  // letters settle nothing and the import refuses rather than guesses. In the UTF-16 case the
  // bytes are split at the TAB byte, so the zero byte that belongs to each TAB opens the next
  // title as ^@. No title then matches, and all five columns are missing as well.
  const RefuseCase cases[] = {
      // lower-case letters that are letters in CP1251 and in CP866 alike
      {"too little text to tell CP1251 from CP866",
       "Pribil,Mater,Work,Contr,Boss\r\n1," + Utf8ToCharset("CP1251", "вода") + ",,,\r\n",
       {"0  UnknownCharset"}},
      {"bytes that are Russian text in none of them",
       "Pribil,Mater,Work,Contr,Boss\r\n1,\x80\x81\x82\x83\xB0\xB1,,,\r\n",
       {"0  UnknownCharset"}},
      {"UTF-16 without a mark, under field names: not guessed",
       Utf8ToCharset("UTF-16LE", "Pribil\tMater\tWork\tContr\tBoss\r\n"),
       {"1  UnknownColumn P^@r^@i^@b^@i^@l^@", "1  UnknownColumn ^@M^@a^@t^@e^@r^@",
        "1  UnknownColumn ^@W^@o^@r^@k^@", "1  UnknownColumn ^@C^@o^@n^@t^@r^@",
        "1  UnknownColumn ^@B^@o^@s^@s^@^M^@", "1 Сумма по договору MissingColumn Pribil",
        "1 Материал MissingColumn Mater", "1 Вид работ MissingColumn Work",
        "1 Заказчик MissingColumn Contr", "1 Ответственное лицо MissingColumn Boss"}},
  };
  for (const RefuseCase& c : cases)
    ExpectRefused(c);
}

TEST(ImportCsv, ShowsEveryByteOfTheCsvVisibly) {
  const RefuseCase cases[] = {
      {"an escape sequence that would clear the screen",
       "\x1B[2JPribil,Mater,Work,Contr,Boss\r\n",
       {"1  UnknownColumn ^[[2JPribil", "1 Сумма по договору MissingColumn Pribil"}},
      {"a CR that would write over the message, quoted as a spreadsheet quotes it",
       "\"Wrong\rСумма по договору\",Mater,Work,Contr,Boss\r\n",
       {"1  UnknownColumn Wrong^MСумма по договору", "1 Сумма по договору MissingColumn Pribil"}},
      {"C1 controls, and bytes that are no character",
       "Pribil,Mater,Work,Contr,Boss,\xC2\x9B"
       "2J\xFF\r\n",
       {"1  UnknownColumn \\xC2\\x9B2J\\xFF"},
       {.charset = CsvCharset::Utf8}},
      {"text turned the other way, and hidden",
       "Pribil,Mater,Work,Contr,Boss,a\u202Eb\u200Bc\r\n",
       {"1  UnknownColumn a\\u202Eb\\u200Bc"}},
      {"a column named by a control, and a field holding a hidden character",
       "Pribil,Mater,Work,Contr,\"Boss\x07\"\r\n",
       {"1  UnknownColumn Boss^G", "1 Ответственное лицо MissingColumn Boss"}},
      {"a character that CP866 lacks and hides text",
       "Pribil,Mater,Work,Contr,Boss\r\n,a\u202Eb,\xC2\x85,,\r\n",
       {"2 Mater NotInCp866 \\u202E 8238", "2 Work NotInCp866 \\xC2\\x85 133"}},
      {"a long name, cut short",
       kTitles + "," + Repeated("я", 70) + "\r\n",
       {"1  UnknownColumn " + Repeated("я", 60) + "…"}},
  };
  for (const RefuseCase& c : cases)
    ExpectRefused(c);
}

// Records that go after a register's own fit in what room it leaves; the rows past it refused.
TEST(ImportCsv, TakesNoMoreRowsThanItHasRoomFor) {
  const std::string csv = kHeader + Repeated(kBrickRow, 3);
  const Imported fits = Import(csv, {.room = 3});
  EXPECT_TRUE(fits.accepted);
  EXPECT_EQ(fits.records, Bytes(std::vector<TJes>(3, kBrick)));
  EXPECT_EQ(Import(csv, {.room = 2}).problems, std::vector<std::string>{"4  TooManyRows 3/2"});
  // With no room the very first row is too many. The limit of 0 is not printed by Told, so the
  // text ends after the count.
  EXPECT_EQ(Import(csv, {.room = 0}).problems, std::vector<std::string>{"2  TooManyRows 3"});
  // A CSV without rows needs no room, so a full register is no reason to refuse it.
  EXPECT_TRUE(Import(kHeader, {.room = 0}).accepted);
}

// Columns the register has no field for, left out where asked: named, their text unread, and
// a column it has still taken wherever it stands.
TEST(ImportCsv, LeavesOutUnknownColumnsWhereAsked) {
  // The last column holds a comma inside quotes and a byte that is not UTF-8. The field must still
  // be split off correctly, but its text must not be judged, or the import would be refused for a
  // column nobody asked for.
  const std::string csv =
      "Дата,Pribil,Mater,Work,Contr,Boss,Оплачено\r\n"
      "01.02.2027,500,Кирпич,Кладка,ООО,Иванов,\"да, \xFF\"\r\n";
  std::vector<TJes> records(kCapacity);
  int count = 0;
  CsvProblems problems;
  // ImportCsv is called directly because the Import helper does not pass on the columns left out.
  // They are listed apart from the problems, so naming them does not make the import a refusal.
  ASSERT_TRUE(ImportCsv(csv, {.ignoreUnknown = true}, records.data(), count, problems));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(Bytes(records[0]), Bytes(kBrick));
  std::vector<std::string> leftOut;
  for (const CsvProblem& column : problems.leftOut)
    leftOut.push_back(Told(column));
  EXPECT_EQ(leftOut,
            (std::vector<std::string>{"1  UnknownColumn Дата", "1  UnknownColumn Оплачено"}));
  // Leaving out what is unknown does not excuse what is missing: "Note" is no longer a problem,
  // but the three absent columns still are.
  EXPECT_EQ(
      Import("Pribil,Mater,Note\r\n1,2,3\r\n", {.ignoreUnknown = true}).problems,
      (std::vector<std::string>{"1 Вид работ MissingColumn Work", "1 Заказчик MissingColumn Contr",
                                "1 Ответственное лицо MissingColumn Boss"}));
}

TEST(ImportCsv, RefusesMoreThan99RowsAndGoesOnChecking) {
  const std::string csv = kHeader + Repeated(kBrickRow, kCapacity + 2) + "1,2\r\n";
  EXPECT_EQ(Import(csv).problems,
            (std::vector<std::string>{"101  TooManyRows 102/99", "103  FieldCount 2"}));
}

TEST(ImportCsv, TellsTheFirstProblemsAndCountsTheRest) {
  const Imported imported = Import(kHeader + Repeated("x\r\n", 25));
  EXPECT_EQ(imported.problems.size(), kProblemsTold);
  EXPECT_EQ(imported.problems.front(), "2  FieldCount 1");
  EXPECT_EQ(imported.problems.back(), "21  FieldCount 1");
  EXPECT_EQ(imported.total, 25u);
}

// CSVs near the largest that an import reads (1 MiB) that hold the most of what could grow
// with them.
TEST(ImportCsv, ReadsHugeCsvsAsAnyOther) {
  // Somewhat under the 1,048,576 bytes of 1 MiB, which leaves room for the header and the rows
  // added around it.
  constexpr int kMillion = 1'000'000;
  const std::string commas(kMillion, ',');
  // Here the problems are just the first few expected, since a case may bring many more; the total
  // covers the rest.
  struct HugeCase {
    const char* name;
    std::string csv;
    std::vector<std::string> problems;
    std::size_t total;
  };
  // The totals say how far the checking goes. Under the header of commas the row "1" adds nothing
  // to the 5 missing columns, so rows are not checked once the header is refused. A million empty
  // lines between the header and a record give a million wrong field counts and one problem of too
  // many rows, hence kMillion + 1. An "x" and a million commas make 1,000,001 fields.
  const HugeCase cases[] = {
      {"a million commas alone: a blank row, no header", commas, {"0  NoHeader"}, 1},
      {"a header of a million commas",
       commas + "\r\n1\r\n",
       {"1 Сумма по договору MissingColumn Pribil", "1 Материал MissingColumn Mater",
        "1 Вид работ MissingColumn Work", "1 Заказчик MissingColumn Contr",
        "1 Ответственное лицо MissingColumn Boss"},
       5},
      {"a million blank rows in the middle: empty lines, each of one field",
       kHeader + std::string(kMillion, '\n') + kBrickRow,
       {"2  FieldCount 1", "3  FieldCount 1"},
       kMillion + 1},
      {"a row of a million fields", kHeader + "x" + commas + "\r\n", {"2  FieldCount 1000001"}, 1},
      {"a million problems of a header",
       kTitles + Repeated(",x", kMillion / 3) + "\r\n",
       {"1  UnknownColumn x"},
       kMillion / 3},
  };
  for (const HugeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Imported imported = Import(c.csv);
    EXPECT_FALSE(imported.accepted);
    // This has to stop the test when it fails: the range below takes as many problems as are
    // expected and would run past the end of a shorter list.
    ASSERT_GE(imported.problems.size(), c.problems.size());
    EXPECT_EQ(std::vector<std::string>(
                  imported.problems.begin(),
                  imported.problems.begin() + static_cast<std::ptrdiff_t>(c.problems.size())),
              c.problems);
    EXPECT_EQ(imported.total, c.total);
  }
  ExpectAccepted({"a million blank rows at the end",
                  kHeader + kBrickRow + std::string(kMillion, '\n'),
                  {kBrick}});
}

TEST(ImportCsv, HugeCsvProblemsAreToldInOrder) {
  // 101st data row comes first among the problems of rows past the table; its count is of all.
  const std::string csv = kHeader + Repeated(",,,,\r\n", 150) + "x\r\n";
  EXPECT_EQ(Import(csv).problems,
            (std::vector<std::string>{"101  TooManyRows 151/99", "152  FieldCount 1"}));
}

// --- options ---------------------------------------------------------------------------------

TEST(CsvOptions, TakeTheUsualNames) {
  const std::pair<const char*, CsvCharset> charsets[] = {
      {"utf-8", CsvCharset::Utf8},          {"UTF8", CsvCharset::Utf8},
      {"utf-16", CsvCharset::Utf16},        {"UTF-16LE", CsvCharset::Utf16Le},
      {"utf-16be", CsvCharset::Utf16Be},    {"cp1251", CsvCharset::Cp1251},
      {"Windows-1251", CsvCharset::Cp1251}, {"1251", CsvCharset::Cp1251},
      {"CP866", CsvCharset::Cp866},         {"ibm866", CsvCharset::Cp866},
      {"866", CsvCharset::Cp866},
  };
  for (const auto& [name, expected] : charsets) {
    CsvCharset charset = CsvCharset::Detect;
    EXPECT_TRUE(CsvCharsetNamed(name, charset)) << name;
    EXPECT_EQ(charset, expected) << name;
  }
  // The names are matched whole: a beginning such as "utf" or a hyphen in another place, as in
  // "cp-1251", is not enough.
  for (const char* name : {"koi8-r", "utf", "", "cp-1251", "utf-32"}) {
    CsvCharset charset = CsvCharset::Detect;
    EXPECT_FALSE(CsvCharsetNamed(name, charset)) << name;
  }
  // A TAB may be given as the character itself, as the word in either case, or as a backslash and
  // a t, since it is awkward to type in a shell.
  const std::pair<const char*, char> separators[] = {{"\t", '\t'},  {"tab", '\t'}, {"TAB", '\t'},
                                                     {"\\t", '\t'}, {";", ';'},    {"|", '|'},
                                                     {" ", ' '}};
  for (const auto& [value, expected] : separators) {
    char separator = '\0';
    EXPECT_TRUE(CsvSeparatorNamed(value, separator)) << value;
    EXPECT_EQ(separator, expected) << value;
  }
  // A separator is one byte that cannot be mistaken for a quote or a line end. "й" is one letter
  // but two bytes in UTF-8, so it is refused like ";;".
  for (const char* value : {"\"", "", ";;", "\n", "\\n", "й"}) {
    char separator = '\0';
    EXPECT_FALSE(CsvSeparatorNamed(value, separator)) << value;
  }
}

// --- round trips -----------------------------------------------------------------------------

// Every byte a field may hold and take back: all but the control bytes.
std::vector<TJes> EveryStorableByte() {
  std::vector<TJes> records;
  std::string bytes;
  // The counter is an int because an unsigned char would wrap from 0xFF to 0 and never end the
  // loop. From 0x20 to 0xFF there are 224 values, and without DEL 223 are left.
  for (int byte = 0x20; byte <= 0xFF; ++byte)
    if (byte != 0x7F) bytes += static_cast<char>(byte);
  // 19 bytes is the most that the narrowest field can take back from a CSV. The 223 bytes make 12
  // records, the last holding 14 of them.
  for (std::size_t at = 0; at < bytes.size(); at += 19) {
    // The record starts as zero bytes, so each chunk is followed by one and ends where it should.
    TJes record{};
    std::string chunk = bytes.substr(at, 19);
    for (std::size_t field = 0; field < kFields.size(); ++field)
      std::memcpy(FieldBytes(record, field), chunk.data(), chunk.size());
    records.push_back(record);
  }
  return records;
}

TEST(CsvRoundTrip, ExportThenImportGivesBackEveryRecordUpToItsZeroBytes) {
  // The first records bring every byte that can be stored into each field, and the ones added
  // after them bring the formulas, guards and numbers that the two forms treat differently.
  std::vector<TJes> records = EveryStorableByte();
  records.push_back(Record("=1+2", "'=1", "-", "@x; \"y\"", "+7 (999)"));
  records.push_back(Record(" =1", "\u00A0-5x", "' @", "-5", " -5"));
  TJes filled = kBrick;
  std::memcpy(filled.Work + 7, "XYZ", 3);
  records.push_back(filled);
  // The empty record is put last on purpose: there it would be dropped as a blank row if the
  // export did not quote its first field.
  records.push_back(kEmpty);
  std::vector<TJes> expected = records;
  // The filled record is the last but one, before the empty one. Adding a record after it moves
  // this index.
  expected[expected.size() - 2] = kBrick;  // the filler after a zero byte comes back as zero bytes
  for (bool excel : {false, true}) {
    SCOPED_TRACE(excel ? "for a spreadsheet" : "plain");
    // The import must be told the same form as the export. Without that, the guards would stay in
    // the text, or apostrophes that belong to a record would be taken off.
    Imported imported = Import(Export(records, excel), {.excel = excel});
    EXPECT_EQ(imported.problems, std::vector<std::string>{});
    EXPECT_EQ(imported.records, Bytes(expected));
  }
}

TEST(CsvRoundTrip, ImportThenExportGivesBackTheCsv) {
  // The texts are written just as an export writes them, or the comparison would fail on form
  // alone. The import also takes 5" pipe without quotes, but the export always quotes it, so it is
  // quoted here.
  const std::string plain =
      kHeader + kBrickRow + "\"a,b\",\"x\"\"y\",\"5\"\" pipe\", ,=1+2\r\n" + "\"\",,,,\r\n";
  // "''-x" is stored as "'-x" and gets its second apostrophe back on the way out, while "-5"
  // passes both ways without a guard.
  const std::string excel =
      kExcelHeader + "500;Кирпич;Кладка;ООО;Иванов\r\n'=1;''-x;\"a;b\";-5;'@\r\n";
  for (const auto& [csv, isExcel] : {std::pair{plain, false}, std::pair{excel, true}}) {
    std::vector<TJes> records(kCapacity);
    int count = 0;
    CsvProblems problems;
    ASSERT_TRUE(ImportCsv(csv, {.excel = isExcel}, records.data(), count, problems));
    EXPECT_EQ(ExportCsv(records.data(), count, isExcel), csv);
  }
}

}  // namespace
