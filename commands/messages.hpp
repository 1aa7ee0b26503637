// The command line's texts said in the language of the run: every text has an id; each language
// has a table of its own (messages_en.hpp, messages_ru.cpp; how they are checked is in
// catalogue.hpp) holding every id's text in UTF-8, and one plural rule that picks the form of a
// counted text. A call that gives a text too few or too many values does not compile.
//
// The menu's texts are not here: they are CP866 literals, written where they are shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "commands/catalogue.hpp"
#include "commands/messages_en.hpp"

// How many values a text takes, {1} to {N}, as its English text shows.
constexpr std::size_t ValuesOf(Msg id) {
  return messages::kEnglish.values[static_cast<std::size_t>(id)];
}

// ---------------------------------------------------------------------------------------------
// Saying a text in the language of the run

// To add a language: the README's Development section says where it is chosen and written.
enum class Language { English, Russian };

// The language every text is said in from now on.
void UseLanguage(Language language);
Language LanguageInUse();

namespace messages {

// The text with each {k} replaced by values[k - 1]; the count, for a counted text, picks its form.
std::string Fill(Msg id, std::uint64_t count, std::initializer_list<std::string_view> values);

}  // namespace messages

template <Msg Id, class... Values>
std::string Say(const Values&... values) {
  static_assert(!IsCounted(Id), "a counted text is said with Counted");
  static_assert(sizeof...(Values) == ValuesOf(Id), "the text takes another number of values");
  return messages::Fill(Id, 0, {std::string_view(values)...});
}

// A counted text: its count is {1}, the further values {2} on.
template <Msg Id, class... Values>
std::string Counted(std::uint64_t count, const Values&... values) {
  static_assert(IsCounted(Id), "only a counted text has forms for a count");
  static_assert(sizeof...(Values) + 1 == ValuesOf(Id), "the text takes another number of values");
  const std::string number = std::to_string(count);
  return messages::Fill(Id, count, {std::string_view(number), std::string_view(values)...});
}

namespace messages {

extern const Catalogue kRussian;

}  // namespace messages
