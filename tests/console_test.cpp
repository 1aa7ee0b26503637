// The three reads: what each takes, what it leaves for the next read, and when the input fails.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "charset/eight_bytes.hpp"
#include "console/console.hpp"
#include "tests/support/memory_console.hpp"

namespace {

// What the read after the one under test finds: the next word, or nothing when it fails.
std::string NextWord() {
  char word[100];
  return ReadWord(word) ? std::string(word) : std::string("<failed>");
}

void Feed(const std::string& cp866) {
  memory_console::Reset();
  memory_console::SetInput({cp866});
}

struct WordCase {
  const char* name;
  std::string input;
  std::string stored;  // the field's bytes up to its zero byte, or "<untouched>"
  std::size_t length;
  std::string next;
};

TEST(ReadWord, TakesOneWordAndLeavesTheRest) {
  const std::string longWord(25, 'x');
  const WordCase cases[] = {
      {"two words", Utf8ToCp866("Иванов Петров"), Utf8ToCp866("Иванов"), 6, Utf8ToCp866("Петров")},
      {"empty lines first", "\n\n  word\nnext", "word", 4, "next"},
      {"all six white-space bytes", " \t\n\v\f\rx y", "x", 1, "y"},
      {"bytes 0x80 to 0xFF are letters", "\x85\xA0\xFF z", "\x85\xA0\xFF", 3, "z"},
      {"control bytes that are not white space",
       "a\x1c\x1f"
       "b c",
       "a\x1c\x1f"
       "b",
       4, "c"},
      {"word up to the end of input", "last", "last", 4, "<failed>"},
      {"end of input before a word", " \n\t", "<untouched>", 0, "<failed>"},
      {"no input at all", "", "<untouched>", 0, "<failed>"},
      {"over-long word keeps width - 1 bytes", longWord + " after", std::string(19, 'x'), 25,
       "after"},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.name);
    Feed(c.input);
    char field[20];
    std::memset(field, '#', sizeof field);
    EXPECT_EQ(ReadWord(field), c.length);
    if (c.stored == "<untouched>")
      EXPECT_EQ(std::string(field, sizeof field), std::string(20, '#'));
    else
      EXPECT_EQ(std::string(field), c.stored);
    EXPECT_EQ(NextWord(), c.next);
  }
}

// Words are taken a buffered run at a time: one that goes on in the next read, or ends exactly
// where a read ends, is still one word.
TEST(ReadWord, RunsAcrossReads) {
  const struct {
    std::vector<std::string> chunks;
    const char* word;
    const char* next;
  } cases[] = {
      {{"abcdefghij", "klmnop qrs"}, "abcdefghijklmnop", "qrs"},
      {{"  abcdefgh", " next"}, "abcdefgh", "next"},
      {{"\n\n", "\n", "word"}, "word", "<failed>"},
      {{"abc", "", "def ghi"}, "abc", "<failed>"},  // an empty read is the end of input
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    memory_console::Reset();
    memory_console::SetInput(c.chunks);
    EXPECT_EQ(NextWord(), c.word);
    EXPECT_EQ(NextWord(), c.next);
  }
}

struct NumberCase {
  const char* input;
  bool read;
  int value;
  const char* next;
};

// A name typed at a terminal is the rest of its line; through a pipe it is one word.
TEST(ReadName, TakesTheRestOfATypedLine) {
  const struct {
    const char* name;
    bool typed;
    std::string input;
    std::string stored;
    std::size_t length;
    std::string next;
  } cases[] = {
      {"blanks inside kept, the line end left", true, "архив 31\n0\n", "архив 31", 8, "0"},
      {"blanks and empty lines before, blanks after", true, "\n  \n  Работы 2024.dat \t\r\n4",
       "Работы 2024.dat", 15, "4"},
      {"quotes around taken off", true, "\"C:\\Новая папка\\a.dat\"\n", "C:\\Новая папка\\a.dat",
       20, "<failed>"},
      {"a quote on one side only stays", true, "\"a b\n", "\"a b", 4, "<failed>"},
      {"quotes inside stay", true, "a \"b\" c\n", "a \"b\" c", 7, "<failed>"},
      {"quotes alone are no name", true, "\"\"\nx", "", 0, "x"},
      {"the end of input ends the name", true, "a b", "a b", 3, "<failed>"},
      {"a long name is told by its length, kept to the field", true, std::string(150, 'x') + "\n",
       std::string(99, 'x'), 150, "<failed>"},
      {"piped: one word, the rest for the next read", false, "архив 31\n", "архив", 5, "31"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Feed(Utf8ToCp866(c.input));
    memory_console::SetTypedAtTerminal(c.typed);
    char field[100] = "untouched";
    EXPECT_EQ(ReadName(field), c.length);
    EXPECT_EQ(std::string(field), Utf8ToCp866(c.stored));
    EXPECT_EQ(NextWord(), Utf8ToCp866(c.next));
  }
}

// A field's answer typed at a terminal is the rest of its line, cut to the field; through a pipe
// it is one word, byte for byte as before.
TEST(ReadAnswer, TakesTheRestOfATypedLineCutToTheField) {
  const struct {
    const char* name;
    bool typed;
    std::string input;
    std::string stored;
    std::string next;
  } cases[] = {
      {"blanks inside kept, the line end left", true, "ООО Ромашка\n0", "ООО Ромашка", "0"},
      {"a sum with a blank", true, "1 500,50\nгравий", "1 500,50", "гравий"},
      {"blanks and empty lines before, blanks after", true, "\n \t\n  ИП  Петров \t\r\nx",
       "ИП  Петров", "x"},
      {"quotes are the answer's own", true, "\"Ромашка\"\n", "\"Ромашка\"", "<failed>"},
      {"cut to width - 1", true, std::string(30, 'x') + "\ny", std::string(19, 'x'), "y"},
      {"no blank left at the cut", true, std::string(17, 'x') + "   z\ny", std::string(17, 'x'),
       "y"},
      {"longer than any typed line: cut all the same", true, std::string(3000, 'x') + "\ny",
       std::string(19, 'x'), "y"},
      {"the end of input ends the answer", true, "a b", "a b", "<failed>"},
      {"end of input before an answer", true, " \n", "untouched", "<failed>"},
      {"piped: one word, the rest for the next read", false, "ООО Ромашка\n", "ООО", "Ромашка"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Feed(Utf8ToCp866(c.input));
    memory_console::SetTypedAtTerminal(c.typed);
    char field[20] = "untouched";
    ReadAnswer(field);
    EXPECT_EQ(std::string(field), Utf8ToCp866(c.stored));
    EXPECT_EQ(NextWord(), Utf8ToCp866(c.next));
  }
}

TEST(ReadNumber, TakesASignedDecimalThatFitsAnInt) {
  const NumberCase cases[] = {
      {"3abc", true, 3, "abc"},
      {"2 4", true, 2, "4"},
      {"+2\n", true, 2, "<failed>"},
      {"-1", true, -1, "<failed>"},
      {"\n\n  007 x", true, 7, "x"},
      {"2147483647 x", true, 2147483647, "x"},
      {"-2147483648 x", true, -2147483648, "x"},
      // Failures leave the input failed: the next read fails at once.
      {"2147483648 x", false, 0, "<failed>"},
      {"-2147483649 x", false, 0, "<failed>"},
      {"99999999999999999999999 x", false, 0, "<failed>"},
      {"- 5", false, 0, "<failed>"},
      {"+", false, 0, "<failed>"},
      {"abc", false, 0, "<failed>"},
      {"", false, 0, "<failed>"},
      {" \n ", false, 0, "<failed>"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.input);
    Feed(c.input);
    int value = 12345;
    EXPECT_EQ(ReadNumber(value), c.read);
    EXPECT_EQ(value, c.read ? c.value : 12345);
    EXPECT_EQ(NextWord(), c.next);
  }
}

TEST(ReadChar, TakesOneCharacterAfterWhiteSpace) {
  const struct {
    const char* input;
    bool read;
    char value;
    const char* next;
  } cases[] = {
      {"   4\n", true, '4', "<failed>"}, {"12\n", true, '1', "2"},
      {"\n\nx y", true, 'x', "y"},       {"", false, '?', "<failed>"},
      {"  \n", false, '?', "<failed>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Feed(c.input);
    char value = '?';
    EXPECT_EQ(ReadChar(value), c.read);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(NextWord(), c.next);
  }
}

// After an answer refused, a number that could not be read or one read whole that names no
// record, the rest of its line goes with it; the end of input stays final.
TEST(RecoverInput, DropsTheRestOfTheLineAfterARefusedAnswer) {
  const struct {
    const char* input;
    bool numberRead;
    const char* next;  // the read after the refused number and the recovery
  } cases[] = {
      {"abc def\nnext", false, "next"},
      {"-\n7", false, "7"},
      {"99999999999 x\nnext", false, "next"},
      {"abc", false, "<failed>"},
      {"", false, "<failed>"},
      {"7 3 1\nnext", true, "next"},
      {"0x1\nnext", true, "next"},
      {"7\n", true, "<failed>"},
      {"7", true, "<failed>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Feed(c.input);
    int value;
    EXPECT_EQ(ReadNumber(value), c.numberRead);
    RecoverInput();
    EXPECT_EQ(NextWord(), c.next);
  }
}

TEST(Output, IsFlushedBeforeEveryReadThatWaits) {
  memory_console::Reset();
  memory_console::SetInput({"a\n", "b\n"});
  char word[10];
  Write("first? ");
  ReadWord(word);
  Write("second? ");
  ReadWord(word);
  ReadWord(word);
  const std::vector<std::size_t> flushed = {7, 15, 15};
  EXPECT_EQ(memory_console::OutputAtEachRead(), flushed);
}

TEST(Output, ShowsRecordControlBytesOnlyOnATerminal) {
  const std::string data = "a\x1b[2Jb\n\x7f\x01\x9b";
  memory_console::Reset();
  WriteData(data);
  FlushOutput();
  EXPECT_EQ(memory_console::Output(), data);

  memory_console::Reset();
  memory_console::SetTerminal(true);
  WriteData(data);
  Write("\x1b");  // the program's own texts are never rewritten
  FlushOutput();
  EXPECT_EQ(memory_console::Output(), "a^[[2Jb\n^?^A\x9b\x1b");
}

// One decoder for every UTF-8 the program reads: only well-formed characters are taken.
TEST(Utf8, OnlyWellFormedCharactersAreDecoded) {
  const struct {
    const char* name;
    std::string bytes;
    char32_t decoded;  // 0: refused
  } cases[] = {
      {"ASCII", "A", U'A'},
      {"two bytes", "\xD0\x96", U'Ж'},
      {"three bytes", "\xE2\x84\x96", U'№'},
      {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600'},
      {"the last code point", "\xF4\x8F\xBF\xBF", 0x10FFFF},
      {"over-long, two bytes", "\xC0\xAF", 0},
      {"over-long, three bytes", "\xE0\x80\xAF", 0},
      {"over-long, four bytes", "\xF0\x80\x80\xAF", 0},
      {"a surrogate", "\xED\xA0\x80", 0},
      {"past U+10FFFF", "\xF4\x90\x80\x80", 0},
      {"a stray continuation byte", "\x80", 0},
      {"cut short", "\xE2\x84", 0},
      {"a lead byte no character has", "\xFF", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t i = 0;
    char32_t decoded = 0;
    EXPECT_EQ(DecodeUtf8(c.bytes, i, decoded), c.decoded != 0);
    EXPECT_EQ(decoded, c.decoded);
    EXPECT_EQ(i, c.decoded != 0 ? c.bytes.size() : 0u);
  }
}

// The table against the system's own idea of CP866, both ways, for every byte.
TEST(Cp866, AgreesWithIconv) {
  iconv_t toUnicode = iconv_open("UTF-32LE", "CP866");
  ASSERT_NE(toUnicode, reinterpret_cast<iconv_t>(-1));
  for (int byte = 0; byte < 256; ++byte) {
    char in[] = {static_cast<char>(byte)};
    unsigned char out[4]{};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    ASSERT_NE(iconv(toUnicode, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1));
    char32_t codePoint =
        char32_t{out[0]} | char32_t{out[1]} << 8 | char32_t{out[2]} << 16 | char32_t{out[3]} << 24;
    EXPECT_EQ(Cp866ToUnicode(static_cast<unsigned char>(byte)), codePoint) << "byte " << byte;
    EXPECT_EQ(UnicodeToCp866(codePoint), byte);
  }
  iconv_close(toUnicode);
  // Neighbours of CP866's characters in their own blocks, and code points beyond the Basic
  // Multilingual Plane whose low bits are those of one: none of them has a byte.
  for (char32_t lacking :
       {U'€', U'ѐ', U'Ґ', U'━', U'¡', U'−', U'\uFFFD', U'\U00010410', U'\U00012550', U'\U0010FFFF'})
    EXPECT_EQ(UnicodeToCp866(lacking), -1) << "U+" << std::hex << std::uint32_t{lacking};
}

// Whether the mark of the byte at place k of eight (in memory order) is set.
bool Marked(std::uint64_t marks, std::size_t k) {
  const std::size_t shift = 8 * (std::endian::native == std::endian::little ? k : 7 - k);
  return (marks >> shift & 0x80) != 0;
}

// Every byte value at every place of eight, among neighbours that would carry into it or borrow
// from it if a sum crossed a byte.
TEST(EightBytes, MarkExactlyTheBytesLookedFor) {
  const struct {
    const char* name;
    std::uint64_t (*marks)(std::uint64_t);
    bool (*isLookedFor)(unsigned char);
  } kinds[] = {
      {"white space", eight_bytes::WhiteSpace,
       [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }},
      {"zero", eight_bytes::Zeros, [](unsigned char c) { return c == 0; }},
  };
  const unsigned char neighbours[] = {0x00, 0x20, 0x7F, 0x80, 0xFF};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    for (unsigned char neighbour : neighbours) {
      for (std::size_t place = 0; place < 8; ++place) {
        for (int byte = 0; byte < 256; ++byte) {
          unsigned char bytes[8];
          std::memset(bytes, neighbour, sizeof bytes);
          bytes[place] = static_cast<unsigned char>(byte);
          const std::uint64_t marks = kind.marks(eight_bytes::Load(reinterpret_cast<char*>(bytes)));
          std::size_t first = 8;
          for (std::size_t k = 8; k-- > 0;) {
            ASSERT_EQ(Marked(marks, k), kind.isLookedFor(bytes[k]))
                << "byte " << byte << " at " << place << " among " << int{neighbour};
            if (Marked(marks, k)) first = k;
          }
          if (first < 8) {
            ASSERT_EQ(eight_bytes::FirstMarked(marks), first);
          }
        }
      }
    }
  }
}

TEST(Cp866, LiteralsBecomeCp866BytesAtCompileTime) {
  constexpr std::string_view text = u8"Ёж №1\n"_cp866;
  static_assert(text.size() == 6);
  EXPECT_EQ(text,
            "\xF0\xA6 \xFC"
            "1\n");
}

}  // namespace
