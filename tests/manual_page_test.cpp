// The manual pages, English and Russian, quote every text of the menu's screens, so that an
// operator who meets one finds it there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/files.hpp"
#include "tests/support/transcript.hpp"

namespace {

// A page's source as its reader sees the text: groff's escaped minus as a plain one.
std::string PageText(const std::filesystem::path& page) {
  std::string text = ReadFileBytes(page);
  for (std::size_t at; (at = text.find("\\-")) != std::string::npos;)
    text.erase(at, 1);
  return text;
}

TEST(ManualPage, QuotesEveryScreenText) {
  for (const char* page : {"doc/workreg.1", "doc/workreg.ru.1"}) {
    SCOPED_TRACE(page);
    const std::string text = PageText(std::filesystem::path(WORKREG_SOURCE_DIR) / page);
    for (const std::string& screenText : transcript::ScreenTexts())
      EXPECT_NE(text.find(screenText), std::string::npos) << screenText;
  }
}

}  // namespace
