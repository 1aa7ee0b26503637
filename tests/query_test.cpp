// What the commands that ask the register rest on: sums as people write them, Russian text
// compared as people compare it, and names quoted as GNU tools quote them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "commands/collation.hpp"
#include "commands/messages.hpp"
#include "commands/query.hpp"
#include "commands/report.hpp"
#include "commands/sums.hpp"
#include "tests/support/cp866_text.hpp"
#include "tests/support/record_builder.hpp"

namespace {

constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();

TEST(Sums, ReadAsPeopleWriteThem) {
  const struct {
    const char* typed;
    std::int64_t kopecks;
  } cases[] = {
      {"0", 0},
      {"500", 50000},
      {"007", 700},
      {"-7", -700},
      {"+7", 700},
      {"1500,50", 150050},
      {"1500.5", 150050},
      {"1500,05", 150005},
      {"1 500,50", 150050},
      {"1\u00A0500", 150000},
      {"1'500'000.01", 150000001},
      {"12 345 678", 1234567800},
      {"1500 руб.", 150000},
      {"1500руб", 150000},
      {"1 500,50 РУБ.", 150050},
      {"1500 р.", 150000},
      {"1500р", 150000},
      {"  500  ", 50000},
      {"-1 200,5 р.", -120050},
      {"1234567", 123456700},
      {"92233720368547758,07", kMost},
      {"-92233720368547758,08", kLeast},
  };
  for (const auto& c : cases) {
    std::int64_t kopecks = 1;
    EXPECT_EQ(ReadSum(Utf8ToCp866(c.typed), kopecks), SumReading::Read) << c.typed;
    EXPECT_EQ(kopecks, c.kopecks) << c.typed;
  }
}

TEST(Sums, UnreadableOnesAreTold) {
  for (const char* typed :
       {"",       " ",        "-",   "+-5",   "abc",        "5abc",     "1,500",
        "1.500",  "1,5,0",    ",50", "1.",    "15 00",      "1500 000", "1 5000",
        "1  500", "1 500 00", "- 5", "5-",    "500 рублей", "500 р..",  "р 500",
        "1e5",    "0x10",     "°",   "500 $", "1 500,50,",  "5 руб 5"}) {
    std::int64_t kopecks = 1;
    EXPECT_EQ(ReadSum(Utf8ToCp866(typed), kopecks), SumReading::Unreadable) << typed;
    EXPECT_EQ(kopecks, 1) << typed;
  }
}

TEST(Sums, PastSixtyFourBitsOfKopecksIsTold) {
  for (const char* typed : {"92233720368547758,08", "-92233720368547758,09", "9223372036854775807",
                            "99999999999999999999999"}) {
    std::int64_t kopecks = 1;
    EXPECT_EQ(ReadSum(Utf8ToCp866(typed), kopecks), SumReading::TooLarge) << typed;
  }
}

// The order of the sums changes nothing: only a total past 64 bits is none.
TEST(Sums, AddedUpExactlyInAnyOrder) {
  const struct {
    std::vector<std::int64_t> sums;
    std::optional<std::int64_t> total;
  } cases[] = {
      {{}, 0},
      {{kMost, 1, -kMost}, 1},
      {{kMost, kMost, kMost, -kMost, -kMost}, kMost},
      {{kLeast, -1, 1}, kLeast},
      {{kLeast, kLeast, kMost, kMost, 2, kLeast}, kLeast},
      {{kMost, 1}, std::nullopt},
      {{kLeast, -1}, std::nullopt},
      {{kMost, kMost, kMost}, std::nullopt},
      {{kLeast, kLeast, kMost}, std::nullopt},
      {{-5, 3}, -2},
  };
  for (const auto& c : cases) {
    std::vector<std::int64_t> sums = c.sums;
    std::sort(sums.begin(), sums.end());
    do {
      ExactTotal total;
      for (std::int64_t sum : sums)
        total.Add(sum);
      EXPECT_EQ(total.Kopecks(), c.total) << ::testing::PrintToString(sums);
    } while (std::next_permutation(sums.begin(), sums.end()));
  }
}

TEST(Sums, WrittenForPeopleAndForMachines) {
  const struct {
    std::int64_t kopecks;
    const char* plain;
    const char* russian;
    const char* english;
  } cases[] = {
      {0, "0.00", "0,00", "0.00"},
      {5, "0.05", "0,05", "0.05"},
      {-700, "-7.00", "-7,00", "-7.00"},
      {99999, "999.99", "999,99", "999.99"},
      {150050, "1500.50", "1 500,50", "1,500.50"},
      {-123456789, "-1234567.89", "-1 234 567,89", "-1,234,567.89"},
      {kMost, "92233720368547758.07", "92 233 720 368 547 758,07", "92,233,720,368,547,758.07"},
      {kLeast, "-92233720368547758.08", "-92 233 720 368 547 758,08", "-92,233,720,368,547,758.08"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SumText(c.kopecks, SumStyle::Plain), c.plain);
    EXPECT_EQ(SumText(c.kopecks, SumStyle::Russian), c.russian);
    EXPECT_EQ(SumText(c.kopecks, SumStyle::English), c.english);
  }
}

// Every letter of CP866 in both cases, and the Latin ones.
TEST(Collation, CaseIsFoldedAndЁIsЕ) {
  const std::string upper = Utf8ToCp866("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯЄЇЎABCXYZ");
  const std::string lower = Utf8ToCp866("абвгдеежзийклмнопрстуфхцчшщъыьэюяєїўabcxyz");
  ASSERT_EQ(upper.size(), lower.size());
  for (std::size_t k = 0; k < upper.size(); ++k) {
    EXPECT_EQ(FoldedCp866(static_cast<unsigned char>(upper[k])),
              static_cast<unsigned char>(lower[k]))
        << k;
    EXPECT_EQ(FoldedCp866(static_cast<unsigned char>(lower[k])),
              static_cast<unsigned char>(lower[k]))
        << k;
  }
  for (const char* unchanged : {"0", "9", "-", "№", "░", "\u00A0"}) {
    const auto byte = static_cast<unsigned char>(Utf8ToCp866(unchanged)[0]);
    EXPECT_EQ(FoldedCp866(byte), byte) << unchanged;
  }
}

TEST(Collation, RussianAlphabeticalOrder) {
  const std::vector<const char*> ordered = {
      "",    "0", "9", "Zinc", "а",       "Абрикос", "б", "Ёж", "ёлка", "елочка", "Ель",
      "ель", "ж", "п", "Р",    "ромашка", "Ромб",    "с", "я",  "Я",    "яя",     "░"};
  for (std::size_t k = 0; k + 1 < ordered.size(); ++k) {
    const std::string a = Utf8ToCp866(ordered[k]);
    const std::string b = Utf8ToCp866(ordered[k + 1]);
    EXPECT_FALSE(CollatesBefore(b, a)) << ordered[k] << " / " << ordered[k + 1];
  }
  EXPECT_TRUE(CollatesBefore(Utf8ToCp866("ёлка"), Utf8ToCp866("ель")));
  EXPECT_TRUE(CollatesBefore(Utf8ToCp866("пуск"), Utf8ToCp866("работа")));
  EXPECT_FALSE(CollatesBefore(Utf8ToCp866("Ёлка"), Utf8ToCp866("елка")));
  EXPECT_FALSE(CollatesBefore(Utf8ToCp866("елка"), Utf8ToCp866("Ёлка")));
  EXPECT_TRUE(EqualFolded(Utf8ToCp866("ООО Ёлка"), Utf8ToCp866("ооо елка")));
  EXPECT_FALSE(EqualFolded(Utf8ToCp866("ООО Ёлка"), Utf8ToCp866("ооо елк")));
  EXPECT_TRUE(ContainsFolded(Utf8ToCp866("ООО \"Ёлочка\""), Utf8ToCp866("ЕЛОЧ")));
  EXPECT_TRUE(ContainsFolded(Utf8ToCp866("abc"), ""));
  EXPECT_FALSE(ContainsFolded(Utf8ToCp866("ель"), Utf8ToCp866("ели")));
}

// A --where value read, and met or not by a record: each kind of condition, the sum by value.
TEST(Selection, ConditionsAsWritten) {
  UseLanguage(Language::English);
  const TJes record = Record("1 500,50", "Кирпич", "Кладка", "", "Иванов");
  const TJes unreadable = Record("abc", "Кирпич", "Кладка", "", "Иванов");
  const struct {
    const char* where;
    bool met;
    bool metByUnreadable;
  } cases[] = {
      {"material=ирп", true, true},
      {"Mater=КИРПИЧ", true, true},
      {"material!=ирп", false, false},
      {"material!=лес", true, true},
      {"customer=", true, true},
      {"customer!=", false, false},
      {"ИВАН", true, true},
      {"abc", false, true},
      {"", true, true},
      {"sum<1500,51", true, false},
      {"sum<1500.50", false, false},
      {"sum<=1 500,50", true, false},
      {"Pribil>1500", true, false},
      {"sum>1500,50", false, false},
      {"Сумма по договору>=1500,5", true, false},
      {"sum>=-7", true, false},
      {"sum=500", true, false},
      {"sum!=500", false, true},
      {"work=a<b", false, false},
      {"<5", false, false},
  };
  for (const auto& c : cases) {
    std::string refusal;
    const std::optional<Condition> condition = ConditionFrom(c.where, refusal);
    ASSERT_TRUE(condition) << c.where << ": " << refusal;
    EXPECT_EQ(Meets(record, *condition), c.met) << c.where;
    EXPECT_EQ(Meets(unreadable, *condition), c.metByUnreadable) << c.where;
  }
}

TEST(Selection, ConditionsRefused) {
  UseLanguage(Language::English);
  const struct {
    const char* where;
    const char* refusal;
  } cases[] = {
      {"sum<abc", "'abc' is not a sum"},
      {"sum>=", "'' is not a sum"},
      {"sum<99999999999999999999", "'99999999999999999999' is not a sum"},
      {"price=1",
       "unknown field 'price': sum, material, work, customer, person or a title of "
       "the CSV"},
      {"price!=1",
       "unknown field 'price!': sum, material, work, customer, person or a title "
       "of the CSV"},
      {"a\x07", "--where: any field: control character U+0007"},
  };
  for (const auto& c : cases) {
    std::string refusal;
    EXPECT_FALSE(ConditionFrom(c.where, refusal)) << c.where;
    EXPECT_EQ(refusal, c.refusal) << c.where;
  }
}

// Each sort field in turn: a later one only orders the ties of those before it.
TEST(Selection, SortedByEachFieldInTurn) {
  const TJes a = Record("500", "Кирпич", "", "ООО", "");
  const TJes b = Record("500", "Ёлка", "", "ооо", "");
  const TJes c = Record("abc", "Арка", "", "ООО", "");
  const TJes d = Record("-7", "Кирпич", "", "ИП", "");
  const struct {
    std::vector<std::size_t> fields;
    const TJes* first;
    const TJes* second;
    bool before;
  } cases[] = {
      {{0}, &d, &a, true},    {{0}, &a, &c, true},    {{0}, &c, &a, false},
      {{0}, &a, &b, false},   {{0}, &b, &a, false},   {{0, 1}, &b, &a, true},
      {{3, 0}, &d, &c, true}, {{3, 0}, &a, &c, true}, {{3, 1}, &c, &b, true},
      {{3}, &a, &b, false},   {{}, &a, &d, false},
  };
  for (const auto& k : cases)
    EXPECT_EQ(SortsBefore(*k.first, *k.second, k.fields), k.before)
        << ::testing::PrintToString(k.fields);
}

TEST(Report, NamesAreQuotedAsGnuToolsQuoteThem) {
  const struct {
    std::string name;
    const char* english;
    const char* russian;
  } cases[] = {
      {"works.dat", "'works.dat'", "«works.dat»"},
      {"ёлка.dat", "'ёлка.dat'", "«ёлка.dat»"},
      {"it's", "'it\\'s'", "«it's»"},
      {"«a»", "'«a»'", "««a\\»»"},
      {"a\\b", "'a\\\\b'", "«a\\\\b»"},
      {"a\nb\tc\rd", "'a\\nb\\tc\\rd'", "«a\\nb\\tc\\rd»"},
      {"\x1b[2J", "'\\033[2J'", "«\\033[2J»"},
      {"\x7f", "'\\177'", "«\\177»"},
      {"\xC2\x85", "'\\302\\205'", "«\\302\\205»"},
      {"\xFF\xD0.dat", "'\\377\\320.dat'", "«\\377\\320.dat»"},
      {"", "''", "«»"},
  };
  for (const auto& c : cases) {
    UseLanguage(Language::English);
    EXPECT_EQ(QuotedName(c.name), c.english);
    UseLanguage(Language::Russian);
    EXPECT_EQ(QuotedName(c.name), c.russian);
  }
  UseLanguage(Language::English);
  EXPECT_EQ(EscapedName("a\x1b b"), "a\\033 b");
  EXPECT_EQ(NameAsUtf8("\xFF\xD0.dat"), "\uFFFD\uFFFD.dat");
}

}  // namespace
