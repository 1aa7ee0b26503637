// Adding, editing, deleting and listing records, as whole sessions compared byte for byte, and
// the slot bytes they leave behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "menu/menu.hpp"
#include "records/records.hpp"
#include "tests/support/session_cases.hpp"

namespace {

using transcript::kAdd;
using transcript::kAddHeading;
using transcript::kDeleteHeading;
using transcript::kDeletePrompt;
using transcript::kEditScreen;
using transcript::kFieldPrompts;
using transcript::kListHeading;
using transcript::kMenu;
using transcript::kPause;
using transcript::kStart;

using transcript::kNoSuchNumber;
using transcript::kNoSuchRecord;

// A listing line: the columns in the listing's order, not in the order they are entered.
std::string Line(int i, const std::string& sum, const std::string& material,
                 const std::string& work, const std::string& customer, const std::string& boss) {
  return " " + std::to_string(i) + ". " + sum + " " + boss + " " + material + "  " + work + " " +
         customer + "\n";
}

std::string Listing(const std::string& lines) {
  return kListHeading + lines + kPause + kMenu;
}

// The add command's answers for a record whose fields are all the given word with a suffix.
std::string Answers(const std::string& word) {
  return word + "s " + word + "m " + word + "w " + word + "c " + word + "b\n";
}
std::string LineOf(int i, const std::string& word) {
  return Line(i, word + "s", word + "m", word + "w", word + "c", word + "b");
}

// A table of records r1, r2, … made through the add command.
std::string Fill(int count) {
  std::string input;
  for (int k = 1; k <= count; ++k)
    input += "1\n" + Answers("r" + std::to_string(k));
  return input;
}
std::string FilledOutput(int count) {
  std::string output = kStart;
  for (int k = 1; k <= count; ++k)
    output += kAdd + kMenu;
  return output;
}
std::string ListOf(std::initializer_list<int> records) {
  std::string lines;
  int i = 0;
  for (int k : records)
    lines += LineOf(++i, "r" + std::to_string(k));
  return lines;
}

std::string Field(const char* bytes, std::size_t width) {
  return std::string(bytes, width);
}

TEST(AddRecord, Sessions) {
  const std::string first = Line(1, "500", "Кирпич", "Кладка", "ООО", "Иванов");
  ExpectSessions({
      {"one answer a line", "1\n500\nКирпич\nКладка\nООО\nИванов\n4\n0\n",
       kStart + kAdd + kMenu + Listing(first)},
      {"all five answers on one line", "1\n500 Кирпич Кладка ООО Иванов\n4\n0\n",
       kStart + kAdd + kMenu + Listing(first)},
      {"a second add appends record 2", Fill(2) + "4\n0\n",
       FilledOutput(2) + Listing(ListOf({1, 2}))},
      {"12 adds a record whose sum is the pending 2", "12\nм в з о\n4\n0\n",
       kStart + kAdd + kMenu + Listing(Line(1, "2", "м", "в", "з", "о"))},
      {"a two-word customer answers the next prompt too", "1\n1\n2\n3\nООО Рога\n4\n0\n",
       kStart + kAdd + kMenu + Listing(Line(1, "1", "2", "3", "ООО", "Рога"))},
      {"a full table refuses without reading a field", Fill(99) + "1\n4\n0\n",
       FilledOutput(99) + kAddHeading + " Список заполнен (99 записей)!" + kPause + kMenu +
           Listing([] {
             std::string lines;
             for (int k = 1; k <= 99; ++k)
               lines += LineOf(k, "r" + std::to_string(k));
             return lines;
           }())},
  });
}

TEST(AddRecord, FieldsAreFilledInPlaceAndCounted) {
  RunSession("1\n500 Кирпич Кладка ООО Иванов\n0\n");
  EXPECT_EQ(n, 1);
  EXPECT_EQ(std::string(T[1].Pribil), "500");
  EXPECT_EQ(std::string(T[1].Boss), Utf8ToCp866("Иванов"));
  EXPECT_EQ(Field(T[0].Pribil, sizeof(TJes)), std::string(sizeof(TJes), '\0'));
}

TEST(AddRecord, FullTableKeepsEverySlot) {
  RunSession(Fill(99));
  ASSERT_EQ(n, 99);
  TJes before[kCapacity + 1];
  std::memcpy(before, T, sizeof T);
  RunCommand(AddRecord, "more words here\n");
  EXPECT_EQ(n, 99);
  EXPECT_EQ(std::memcmp(before, T, sizeof T), 0);
}

TEST(AddRecord, OverLongAnswersKeepWidthMinusOneBytes) {
  const std::string sum(25, '9');
  const std::string name(60, 'x');
  RunSession("1\n" + sum + " " + name + " w c b\n0\n");
  EXPECT_EQ(std::string(T[1].Pribil), std::string(19, '9'));
  EXPECT_EQ(std::string(T[1].Mater), std::string(49, 'x'));
  EXPECT_EQ(std::string(T[1].Work), "w");  // the dropped tail does not spill into the next field
  EXPECT_EQ(std::string(T[1].Boss), "b");
}

TEST(AddRecord, EndOfInputMidwayKeepsTheRecordCounted) {
  EXPECT_EQ(RunSession("1\n500\nКирпич"), kStart + kAdd + kMenu);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(std::string(T[1].Mater), Utf8ToCp866("Кирпич"));
  EXPECT_EQ(Field(T[1].Work, 150), std::string(150, '\0'));  // a fresh slot: zero bytes

  // A slot that held a record before keeps that record's bytes for the fields not read.
  RunSession(Fill(2) + "3\n2\n1\nnew");
  EXPECT_EQ(n, 2);
  EXPECT_EQ(std::string(T[2].Pribil), "new");
  EXPECT_EQ(std::string(T[2].Mater), "r2m");
}

TEST(AddRecord, PromptsAfterTypedAheadAnswersDoNotWait) {
  memory_console::Reset();
  memory_console::SetInput({"1\n", "1 2 3 4 5\n", "0\n"});
  RunProgram();
  // One read for the choice, one for the five answers, one for the next choice.
  EXPECT_EQ(memory_console::OutputAtEachRead().size(), 3u);
  EXPECT_EQ(Cp866ToUtf8(memory_console::Output()), kStart + kAdd + kMenu);
}

// Typed at a terminal, each answer is its own line: a customer and a sum with blanks in them
// land in their own fields, in add and in edit alike, and the menu waits for its next choice.
TEST(AddRecord, TypedAtATerminalEachAnswerIsItsLine) {
  memory_console::Reset();
  memory_console::SetTypedAtTerminal(true);
  std::vector<std::string> lines;
  for (const char* line :
       {"1\n", " 1 500,50 \n", "Щебень гранитный\n", "Укладка\n", "ООО Ромашка\n", "ИП Петров\n",
        "2\n", "1\n", "2 000\n", "Песок\n", "Вывоз\n", "ИП  Сидоров\n", "Иванов И. И.\n", "0\n"})
    lines.push_back(Utf8ToCp866(line));
  memory_console::SetInput(lines);
  EXPECT_EQ(RunProgram(), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(std::string(T[1].Pribil), "2 000");
  EXPECT_EQ(Cp866ToUtf8(T[1].Mater), "Песок");
  EXPECT_EQ(Cp866ToUtf8(T[1].Contr), "ИП  Сидоров");
  EXPECT_EQ(Cp866ToUtf8(T[1].Boss), "Иванов И. И.");
  // Each answer waited for its own line.
  EXPECT_EQ(memory_console::OutputAtEachRead().size(), lines.size());
}

TEST(EditRecord, Sessions) {
  ExpectSessions({
      {"empty table asks for a number first", "2\n1\n0\n",
       kStart + kEditScreen + kNoSuchRecord + kMenu},
      {"0", Fill(2) + "2\n0\n0\n", FilledOutput(2) + kEditScreen + kNoSuchRecord + kMenu},
      {"-1", Fill(2) + "2\n-1\n0\n", FilledOutput(2) + kEditScreen + kNoSuchRecord + kMenu},
      {"n + 1", Fill(2) + "2\n3\n0\n", FilledOutput(2) + kEditScreen + kNoSuchRecord + kMenu},
      {"a non-number drops the rest of its line", Fill(1) + "2\nabc 4\n4\n0\n",
       FilledOutput(1) + kEditScreen + kNoSuchRecord + kMenu + Listing(ListOf({1}))},
      {"an overflowing number drops the rest of its line", Fill(1) + "2\n99999999999 4\n0\n",
       FilledOutput(1) + kEditScreen + kNoSuchRecord + kMenu},
      {"a number that names no record drops the rest of its line", Fill(1) + "2\n0 4\n0\n",
       FilledOutput(1) + kEditScreen + kNoSuchRecord + kMenu},
      {"every field entered anew", Fill(2) + "2\n2\n" + Answers("e") + "4\n0\n",
       FilledOutput(2) + kEditScreen + kFieldPrompts + kMenu +
           Listing(LineOf(1, "r1") + LineOf(2, "e"))},
      {"3abc edits record 3 and answers its first field with abc",
       Fill(3) + "2\n3abc m w c b\n4\n0\n",
       FilledOutput(3) + kEditScreen + kFieldPrompts + kMenu +
           Listing(ListOf({1, 2}) + Line(3, "abc", "m", "w", "c", "b"))},
      {"end of input at the number", Fill(1) + "2\n",
       FilledOutput(1) + kEditScreen + kNoSuchRecord + kMenu},
  });
}

TEST(EditRecord, AShorterValueLeavesTheOldTailBehindItsZeroByte) {
  RunSession("1\nКирпичи m w c b\n2\n1\nДом m w c b\n0\n");
  EXPECT_EQ(std::string(T[1].Pribil), Utf8ToCp866("Дом"));
  EXPECT_EQ(Field(T[1].Pribil, 8), Utf8ToCp866("Дом") + '\0' + Utf8ToCp866("ичи") + '\0');
}

TEST(DeleteRecord, Sessions) {
  ExpectSessions({
      {"empty table: no number asked", "3\n0\n",
       kStart + kDeleteHeading + transcript::kNoRecords + kPause + kMenu},
      {"first of five", Fill(5) + "3\n1\n4\n0\n",
       FilledOutput(5) + kDeletePrompt + kMenu + Listing(ListOf({2, 3, 4, 5}))},
      {"second of five renumbers 3, 4, 5", Fill(5) + "3\n2\n4\n0\n",
       FilledOutput(5) + kDeletePrompt + kMenu + Listing(ListOf({1, 3, 4, 5}))},
      {"last moves nothing", Fill(3) + "3\n3\n4\n0\n",
       FilledOutput(3) + kDeletePrompt + kMenu + Listing(ListOf({1, 2}))},
      {"the only record empties the table", Fill(1) + "3\n1\n4\n0\n",
       FilledOutput(1) + kDeletePrompt + kMenu + Listing(transcript::kNoRecords)},
      {"+2 deletes record 2", Fill(3) + "3\n+2\n4\n0\n",
       FilledOutput(3) + kDeletePrompt + kMenu + Listing(ListOf({1, 3}))},
      {"2 4 deletes record 2 and lists at once", Fill(3) + "3\n2 4\n0\n",
       FilledOutput(3) + kDeletePrompt + kMenu + Listing(ListOf({1, 3}))},
      {"out of range", Fill(2) + "3\n3\n4\n0\n",
       FilledOutput(2) + kDeletePrompt + kNoSuchNumber + kMenu + Listing(ListOf({1, 2}))},
      {"a lone sign drops the rest of its line", Fill(2) + "3\n- 1\n4\n0\n",
       FilledOutput(2) + kDeletePrompt + kNoSuchNumber + kMenu + Listing(ListOf({1, 2}))},
      // Had the words after it run as menu choices, "3 1" would delete record 1 unasked.
      {"a number that names no record drops the rest of its line", Fill(2) + "3\n7 3 1\n4\n0\n",
       FilledOutput(2) + kDeletePrompt + kNoSuchNumber + kMenu + Listing(ListOf({1, 2}))},
      {"0x1 is the number 0, and x1 is dropped with it", Fill(2) + "3\n0x1\n4\n0\n",
       FilledOutput(2) + kDeletePrompt + kNoSuchNumber + kMenu + Listing(ListOf({1, 2}))},
  });
}

TEST(DeleteRecord, TheSlotLeftBehindKeepsItsBytes) {
  RunSession(Fill(3) + "3\n2\n0\n");
  EXPECT_EQ(n, 2);
  EXPECT_EQ(std::string(T[2].Pribil), "r3s");
  EXPECT_EQ(std::memcmp(&T[3], &T[2], sizeof(TJes)), 0);  // a second copy, outside the list
}

TEST(PrintList, LinesAreNotAlignedOrPaged) {
  std::string lines;
  for (int k = 1; k <= 12; ++k)
    lines += LineOf(k, "r" + std::to_string(k));
  const std::string output = RunSession(Fill(12) + "4\n0\n");
  EXPECT_EQ(output, FilledOutput(12) + Listing(lines));
  // Written out, apart from the helpers above: record 10 takes one character more, unpadded.
  EXPECT_NE(output.find("\n 9. r9s r9b r9m  r9w r9c\n 10. r10s r10b r10m  r10w r10c\n"),
            std::string::npos);
}

TEST(PrintList, FieldsAreWrittenUpToTheirZeroByteOrFullWidth) {
  memory_console::Reset();
  n = 1;
  std::memset(T[1].Pribil, 'p', sizeof T[1].Pribil);  // no zero byte: the whole width, no more
  std::memcpy(T[1].Mater, "m\0tail", 6);
  std::memcpy(T[1].Work, "\x1b[2J", 5);
  EXPECT_EQ(RunCommand(PrintList, ""),
            kListHeading + " 1. " + std::string(20, 'p') + "  m  \x1b[2J \n" + kPause);

  memory_console::SetTerminal(true);
  EXPECT_EQ(RunCommand(PrintList, ""),
            kListHeading + " 1. " + std::string(20, 'p') + "  m  ^[[2J \n" + kPause);
}

}  // namespace
