/*
 * Turns a text's id and its values into the finished string, in the language chosen for the run.
 * The choice lives in two variables that belong together: the language, which callers can ask for,
 * and a pointer to its catalogue, which every lookup goes through. UseLanguage sets both. Say and
 * Counted check the number of values at compile time against the English catalogue and then call
 * Fill, which reads whichever catalogue is current. A string already built stays in the language
 * it was said in, so the language has to be chosen before the first text that should appear in it.
 */
#include "commands/messages.hpp"

namespace {

Language language = Language::English;
// Starts in step with the language above, so a text said before UseLanguage is called comes out in
// English and the pointer is never null.
const messages::Catalogue* catalogue = &messages::kEnglish;

}  // namespace

void UseLanguage(Language chosen) {
  language = chosen;
  // Everything but Russian falls to English here. A new Language value needs a branch of its own,
  // or LanguageInUse would report it while the texts still came out in English.
  catalogue = language == Language::Russian ? &messages::kRussian : &messages::kEnglish;
}

Language LanguageInUse() {
  return language;
}

// Goes through the text once, from left to right, and never searches what it has put in. A value
// that itself contains "{1}", such as a file name, therefore appears as it is. For example, "{1}:
// read error" with the value a.txt gives "a.txt: read error".
std::string messages::Fill(Msg id, std::uint64_t count,
                           std::initializer_list<std::string_view> values) {
  const Forms& forms = catalogue->texts[static_cast<std::size_t>(id)];
  // The plural rule is asked only for a counted text; the others have their text in form 0, and
  // the count of 0 that Say passes is not looked at.
  std::string_view text = forms[IsCounted(id) ? catalogue->plural.formOf(count) : 0];
  std::string out;
  for (std::size_t at; (at = text.find('{')) != std::string_view::npos;) {
    // Only a brace, one digit from 1 to 9 and a closing brace make a placeholder, so a text can
    // number nine values at most and "{10}" stays plain text. The length is tested first, which
    // keeps the reads after it inside a text that ends in "{" or "{1".
    const bool placeholder =
        at + 2 < text.size() && text[at + 2] == '}' && text[at + 1] >= '1' && text[at + 1] <= '9';
    // The digit less one is the value's index: "{2}" gives 1. A brace that opens no placeholder
    // gets values.size(), an index past the end, which sends it to the branch that copies the text
    // unchanged.
    const std::size_t k =
        placeholder ? static_cast<std::size_t>(text[at + 1] - '1') : values.size();
    out.append(text.substr(0, at));
    // A placeholder numbered beyond the values given is copied as its three characters, not read
    // past the end of the list.
    if (k < values.size())
      out.append(values.begin()[k]);
    else
      out += text.substr(at, placeholder ? 3 : 1);
    // Drops exactly what was handled, three characters or the lone brace, so each turn shortens
    // the text and the loop comes to an end.
    text.remove_prefix(at + (placeholder ? 3 : 1));
  }
  // What follows the last brace, or the whole text when it has none.
  return out.append(text);
}
