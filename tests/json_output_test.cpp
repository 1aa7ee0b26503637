// What list and total write as JSON, read back by a JSON parser as a script would read it:
// well-formed, every string as the record holds it, numbers as numbers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "platform/files.hpp"
#include "records/records.hpp"
#include "tests/support/memory_storage.hpp"
#include "tests/support/memory_streams.hpp"
#include "tests/support/record_builder.hpp"

namespace {

using nlohmann::json;

// The command line on list files in memory; what it wrote to standard output, parsed.
json RunForJson(const std::vector<std::string>& arguments, const std::string& input = {}) {
  memory_streams::Reset(input);
  std::vector<std::string> words = {"workreg"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // A non-fatal check, since ASSERT_ macros return void and can't be used in a function that
  // returns a value; parsing goes on even after a wrong status.
  EXPECT_EQ(RunCommandLine(words), 0) << memory_streams::Error();
  // The whole output must be one JSON value: text before or after it, or no text at all, makes
  // parse throw, which fails the test.
  return json::parse(memory_streams::Output());
}

// The expected values below come from these records: 150050 and -700 kopecks in works.dat, 1200 in
// one.dat. Both files share a customer, so a total by customer has to join records across files.
class JsonOutput : public testing::Test {
 protected:
  void SetUp() override {
    memory_storage::Reset(memory_storage::Caller::CommandLine);
    memory_storage::PlaceFile(
        "works.dat",
        Bytes(std::vector<TJes>{Record("1 500,50", "Кирпич", "Кладка", "ООО \"Ёлка\"", "Иванов"),
                                Record("-7", "a\tb\\c", "\x01\x1b[2J\x7f", "", "Петров")}));
    memory_storage::PlaceFile("one.dat", Bytes(Record("12", "м", "р", "ООО \"Ёлка\"", "о")));
  }
  void TearDown() override { UseFileStore(kSystemFiles); }
};

TEST_F(JsonOutput, ListIsAnArrayOfRecordsAsStored) {
  const json records = RunForJson({"list", "--format=json", "works.dat"});
  ASSERT_TRUE(records.is_array());
  ASSERT_EQ(records.size(), 2u);
  // Object equality ignores the order of keys but fails on a missing or extra one, so this fixes
  // the full set of fields. The kopecks are 1500 * 100 + 50.
  EXPECT_EQ(records[0], json({{"number", 1},
                              {"sum", "1 500,50"},
                              {"kopecks", 150050},
                              {"material", "Кирпич"},
                              {"work", "Кладка"},
                              {"customer", "ООО \"Ёлка\""},
                              {"person", "Иванов"}}));
  EXPECT_EQ(records[1]["number"], 2);
  EXPECT_EQ(records[1]["material"], "a\tb\\c");
  // JSON forbids raw characters below 0x20 inside a string, so this record parses only if they
  // were written escaped.
  EXPECT_EQ(records[1]["work"], "\x01\x1b[2J\x7f");
  EXPECT_EQ(records[1]["customer"], "");
  EXPECT_EQ(records[1]["kopecks"], -700);
  EXPECT_FALSE(records[0].contains("file"));
}

TEST_F(JsonOutput, SeveralFilesNameEachRecordsFile) {
  const json records =
      RunForJson({"list", "--format=json", "--sort=sum", "works.dat", "-", "one.dat"},
                 Bytes(Record("3", "м", "р", "з", "о")));
  // Stops here on a wrong count, because operator[] on a const array does no range check.
  ASSERT_EQ(records.size(), 4u);
  // Sorting stays within each file and files keep their argument order: one sort over all would
  // give -7, 3, 12, 1500.50. The number is the record's place before sorting, so -7 comes first as
  // number 2.
  const std::vector<std::pair<std::string, int>> expected = {
      {"works.dat", 2}, {"works.dat", 1}, {"-", 1}, {"one.dat", 1}};
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(records[k]["file"], expected[k].first) << k;
    EXPECT_EQ(records[k]["number"], expected[k].second) << k;
  }
}

TEST_F(JsonOutput, AnUnreadableSumHasNullKopecks) {
  memory_storage::PlaceFile("odd.dat", Bytes(Record("около ста", "м", "р", "з", "о")));
  const json records = RunForJson({"list", "--format=json", "odd.dat"});
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["sum"], "около ста");
  EXPECT_TRUE(records[0]["kopecks"].is_null());
}

// Choosing nothing still ends with status 0 and prints an array; empty output would not parse.
TEST_F(JsonOutput, AnEmptyChoiceIsAnEmptyArray) {
  EXPECT_EQ(RunForJson({"list", "--format=json", "--where=sum=x", "works.dat"}), json::array());
}

TEST_F(JsonOutput, TotalsAreGroupsThenTheGrandTotal) {
  const json totals =
      RunForJson({"total", "--format=json", "--by=customer", "works.dat", "one.dat"});
  // The shared customer gives 150050 + 1200 = 151250, and the -700 brings the grand total to
  // 150550. A null group marks the grand total, apart from "" for records with no customer.
  EXPECT_EQ(totals, json::parse(R"([
    {"group": "ООО \"Ёлка\"", "count": 2, "sum": "1512.50", "kopecks": 151250},
    {"group": "", "count": 1, "sum": "-7.00", "kopecks": -700},
    {"group": null, "count": 3, "sum": "1505.50", "kopecks": 150550}])"));
  EXPECT_EQ(RunForJson({"total", "--format=json", "one.dat"}),
            json::parse(R"([{"group": null, "count": 1, "sum": "12.00", "kopecks": 1200}])"));
}

}  // namespace
