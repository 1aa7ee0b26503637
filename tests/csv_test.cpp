// The CSV of the register, written and read without files: what an export writes for records,
// what an import takes from a CSV or refuses, with each problem's line and column, and the round
// trips both ways.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "commands/csv.hpp"
#include "tests/support/cp866_text.hpp"
#include "tests/support/record_builder.hpp"

namespace {

using namespace std::string_literals;

std::string Export(const std::vector<TJes>& records, bool excel = false) {
  return ExportCsv(records.data(), static_cast<int>(records.size()), excel);
}

const char* const kKinds[] = {
    "NoHeader",         "TooLarge",       "UnknownColumn", "RepeatedColumn", "MissingColumn",
    "UnclosedQuote",    "TextAfterQuote", "FieldCount",    "TooManyRows",    "NotUtf8",
    "ControlCharacter", "NotInCp866",     "TooLong",
};
static_assert(std::size(kKinds) == CsvProblem::TooLong + 1, "a name for every kind, in its order");

// A problem in one line: "line column kind text number/limit", what is empty left out.
std::string Told(const CsvProblem& problem) {
  std::string told =
      std::to_string(problem.line) + " " + problem.column + " " + kKinds[problem.kind];
  if (!problem.text.empty()) told += " " + problem.text;
  if (problem.number) told += " " + std::to_string(problem.number);
  if (problem.limit) told += "/" + std::to_string(problem.limit);
  return told;
}

struct Imported {
  bool accepted;
  std::string records;  // the bytes of those taken, when accepted
  std::vector<std::string> problems;
};

Imported Import(const std::string& csv, const CsvOptions& options = {}) {
  std::vector<TJes> records(kCapacity, Record("x", "x", "x", "x", "x"));
  int count = -1;
  std::vector<CsvProblem> problems;
  bool accepted = ImportCsv(csv, options, records.data(), count, problems);
  EXPECT_EQ(accepted, problems.empty());
  records.resize(accepted ? static_cast<std::size_t>(count) : 0);
  std::vector<std::string> told;
  for (const CsvProblem& problem : problems)
    told.push_back(Told(problem));
  return {accepted, Bytes(records), told};
}

const std::string kHeader = "Сумма по договору,Материал,Вид работ,Заказчик,Ответственное лицо\r\n";
const std::string kExcelHeader =
    "\xEF\xBB\xBFСумма по договору;Материал;Вид работ;Заказчик;Ответственное лицо\r\n";
const TJes kBrick = Record("500", "Кирпич", "Кладка", "ООО", "Иванов");
const std::string kBrickRow = "500,Кирпич,Кладка,ООО,Иванов\r\n";

// --- export ----------------------------------------------------------------------------------

TJes WithFiller() {
  TJes record = kBrick;
  std::memcpy(record.Work + 7, "XYZ", 3);  // after "Кладка" and its zero byte
  std::memset(record.Pribil, '9', sizeof record.Pribil);
  record.Mater[0] = '\xCE';  // CP866 box drawing
  record.Mater[1] = '\xF0';  // Ё
  record.Mater[2] = '\xFF';  // no-break space
  record.Mater[3] = '\0';
  return record;
}

struct ExportCase {
  const char* name;
  std::vector<TJes> records;
  bool excel;
  std::string csv;
};

TEST(ExportCsv, WritesTheRecordsAsTheyAreStored) {
  const ExportCase cases[] = {
      {"no records: the header row alone", {}, false, kHeader},
      {"each field up to its zero byte or its width, CP866 as UTF-8",
       {WithFiller()},
       false,
       kHeader + "99999999999999999999,╬Ё\u00A0,Кладка,ООО,Иванов\r\n"},
      {"quoted when holding the separator, a quote, CR or LF, and only then",
       {Record("a,b", "say \"hi\"", "x\ry", "x\ny", " a; b ")},
       false,
       kHeader + "\"a,b\",\"say \"\"hi\"\"\",\"x\ry\",\"x\ny\", a; b \r\n"},
      {"faithful without --excel: a formula stays as it is",
       {Record("=1+2", "@x", "-", "+7 9", "")},
       false,
       kHeader + "=1+2,@x,-,+7 9,\r\n"},
      {"for a spreadsheet: byte-order mark, ';', quoted for ';' only",
       {kBrick, Record("a,b", "a;b", "", "", "")},
       true,
       kExcelHeader + "500;Кирпич;Кладка;ООО;Иванов\r\na,b;\"a;b\";;;\r\n"},
  };
  for (const ExportCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Export(c.records, c.excel), c.csv);
  }
}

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
      {"\tx", "'\tx"},
      {"\rx", "\"'\rx\""},
      {"-2+3", "'-2+3"},
      {"1,5", "1,5"},
      {"-1.25", "-1.25"},
      {"+7", "+7"},
      {"-500", "-500"},
      {"-1,", "'-1,"},
      {"-1.2.3", "'-1.2.3"},
      {"a=b", "a=b"},
      {"'abc", "'abc"},
      {"'=1", "''=1"},
      {"''@x", "'''@x"},
      {"'-5", "'-5"},
      {"=\"x\"", "\"'=\"\"x\"\"\""},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Export({Record("", c.text, "", "", "")}, true),
              kExcelHeader + ";" + c.written + ";;;\r\n");
  }
}

// --- import ----------------------------------------------------------------------------------

struct AcceptCase {
  const char* name;
  std::string csv;
  std::vector<TJes> records;
  CsvOptions options = {};
};

TEST(ImportCsv, TakesTheRecords) {
  const std::string k19Digits = "1234567890123456789";
  std::string k49Letters;
  for (int i = 0; i < 49; ++i)
    k49Letters += "Ж";
  const AcceptCase cases[] = {
      {"CR LF line ends",
       kHeader + kBrickRow + "-7,Цемент,,,\r\n",
       {kBrick, Record("-7", "Цемент", "", "", "")}},
      {"LF line ends, none after the last row",
       "Pribil,Mater,Work,Contr,Boss\n1,2,3,4,5",
       {Record("1", "2", "3", "4", "5")}},
      {"a blank last line is no row", kHeader + kBrickRow + "\r\n", {kBrick}},
      {"only the header row", kHeader, {}},
      {"byte-order mark, and ';' as the header row has it",
       kExcelHeader + "500;Кирпич;Кладка;ООО;Иванов\r\n",
       {kBrick}},
      {"columns in any order, by title or field name, in any case, blanks around",
       " ответственное ЛИЦО ,CONTR,\tВид работ,mater ,Pribil\r\nИванов,ООО,Кладка,Кирпич,500\r\n",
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
       "Pribil\tMater\tWork\tContr\tBoss\n500\tКирпич\tКладка\tООО\tИванов\n",
       {kBrick},
       {.separator = '\t'}},
      {"CP1251 when the bytes are not UTF-8",
       Utf8ToCharset("CP1251",
                     "Сумма по договору;Материал;Вид работ;Заказчик;Ответственное лицо\r\n"
                     "500;Кирпич;Кладка;ООО;Иванов\r\n"),
       {kBrick}},
      {"CP866 said outright",
       Utf8ToCp866(kHeader + kBrickRow),
       {kBrick},
       {.charset = CsvCharset::Cp866}},
      {"--excel takes off the guard, and nothing else",
       kHeader + "'=1+2,''@x,'abc,'-5,'\r\n",
       {Record("=1+2", "'@x", "'abc", "'-5", "'")},
       {.excel = true}},
      {"without --excel the guard stays",
       kHeader + "'=1+2,,,,\r\n",
       {Record("'=1+2", "", "", "", "")}},
  };
  for (const AcceptCase& c : cases) {
    SCOPED_TRACE(c.name);
    Imported imported = Import(c.csv, c.options);
    EXPECT_TRUE(imported.accepted);
    EXPECT_EQ(imported.problems, std::vector<std::string>{});
    EXPECT_EQ(imported.records, Bytes(c.records));
  }
}

TEST(ImportCsv, TakesAFullTable) {
  std::string csv = kHeader;
  for (int i = 0; i < kCapacity; ++i)
    csv += kBrickRow;
  Imported imported = Import(csv);
  EXPECT_EQ(imported.records, Bytes(std::vector<TJes>(kCapacity, kBrick)));
}

struct RefuseCase {
  const char* name;
  std::string csv;
  std::vector<std::string> problems;
  CsvOptions options = {};
};

TEST(ImportCsv, RefusesEveryProblemWithItsLineAndColumn) {
  std::string k50Letters;
  for (int i = 0; i < 50; ++i)
    k50Letters += "Ж";
  const RefuseCase cases[] = {
      {"an empty CSV", "", {"0  NoHeader"}},
      {"a byte-order mark alone", "\xEF\xBB\xBF", {"0  NoHeader"}},
      {"a line end alone", "\r\n", {"0  NoHeader"}},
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
      {"text after a closing quote", kHeader + "1,\"a\"b,,,\r\n", {"2 Материал TextAfterQuote"}},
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
       kHeader + "\t1,\"a\r\nb\",\x7F,\0x,\r\n"s + kBrickRow,
       {"2 Сумма по договору ControlCharacter 9", "2 Материал ControlCharacter 13",
        "3 Вид работ ControlCharacter 127", "3 Заказчик ControlCharacter"}},
      {"more than a field holds",
       kHeader + "12345678901234567890," + k50Letters + ",,,\r\n",
       {"2 Сумма по договору TooLong 20/19", "2 Материал TooLong 50/49"}},
      {"every kind of problem of one field, each once",
       kHeader + ",«\x01»\x02" + k50Letters + ",,,\r\n",
       {"2 Материал NotInCp866 « 171", "2 Материал ControlCharacter 1",
        "2 Материал TooLong 54/49"}},
      {"bytes that are not UTF-8 after a byte-order mark",
       "\xEF\xBB\xBF" + kHeader + "\xC0\xAF,,,,\r\n",
       {"2 Сумма по договору NotUtf8"}},
      {"bytes that are not UTF-8 where it is said outright",
       kHeader + ",\xED\xA0\x80,\xF4\x90\x80\x80,,\r\n",
       {"2 Материал NotUtf8", "2 Вид работ NotUtf8"},
       {.charset = CsvCharset::Utf8}},
      {"CP1251's one byte that is no character",
       "Pribil,Mater,Work,Contr,Boss\r\n\x98,,,,\r\n",
       {"2 Pribil NotInCp866 \uFFFD 65533"}},
      {"lines counted inside quoted fields",
       kHeader + "\"a\nb\nc\",,,,\r\n1,2,3,4\r\n",
       {"2 Сумма по договору ControlCharacter 10", "5  FieldCount 4"}},
  };
  for (const RefuseCase& c : cases) {
    SCOPED_TRACE(c.name);
    Imported imported = Import(c.csv, c.options);
    EXPECT_FALSE(imported.accepted);
    EXPECT_EQ(imported.problems, c.problems);
  }
}

TEST(ImportCsv, RefusesMoreThan99RowsAndGoesOnChecking) {
  std::string csv = kHeader;
  for (int i = 0; i < kCapacity + 2; ++i)
    csv += kBrickRow;
  csv += "1,2\r\n";
  EXPECT_EQ(Import(csv).problems,
            (std::vector<std::string>{"101  TooManyRows 102", "103  FieldCount 2"}));
}

// --- round trips -----------------------------------------------------------------------------

// Every byte a field may hold and take back: all but the control bytes.
std::vector<TJes> EveryStorableByte() {
  std::vector<TJes> records;
  std::string bytes;
  for (int byte = 0x20; byte <= 0xFF; ++byte)
    if (byte != 0x7F) bytes += static_cast<char>(byte);
  for (std::size_t at = 0; at < bytes.size(); at += 19) {
    TJes record{};
    std::string chunk = bytes.substr(at, 19);
    for (const Column& column : kColumns)
      std::memcpy(FieldOf(record, column), chunk.data(), chunk.size());
    records.push_back(record);
  }
  return records;
}

TEST(CsvRoundTrip, ExportThenImportGivesBackEveryRecordUpToItsZeroBytes) {
  std::vector<TJes> records = EveryStorableByte();
  records.push_back(Record("=1+2", "'=1", "-", "@x; \"y\"", "+7 (999)"));
  TJes filled = kBrick;
  std::memcpy(filled.Work + 7, "XYZ", 3);
  records.push_back(filled);
  std::vector<TJes> expected = records;
  expected.back() = kBrick;  // the filler after a zero byte comes back as zero bytes
  for (bool excel : {false, true}) {
    SCOPED_TRACE(excel ? "for a spreadsheet" : "plain");
    Imported imported = Import(Export(records, excel), {.excel = excel});
    EXPECT_EQ(imported.problems, std::vector<std::string>{});
    EXPECT_EQ(imported.records, Bytes(expected));
  }
}

TEST(CsvRoundTrip, ImportThenExportGivesBackTheCsv) {
  const std::string plain =
      kHeader + kBrickRow + "\"a,b\",\"x\"\"y\",\"5\"\" pipe\", ,=1+2\r\n" + ",,,,\r\n";
  const std::string excel =
      kExcelHeader + "500;Кирпич;Кладка;ООО;Иванов\r\n'=1;''-x;\"a;b\";-5;'@\r\n";
  for (const auto& [csv, isExcel] : {std::pair{plain, false}, std::pair{excel, true}}) {
    std::vector<TJes> records(kCapacity);
    int count = 0;
    std::vector<CsvProblem> problems;
    ASSERT_TRUE(ImportCsv(csv, {.excel = isExcel}, records.data(), count, problems));
    EXPECT_EQ(ExportCsv(records.data(), count, isExcel), csv);
  }
}

}  // namespace
