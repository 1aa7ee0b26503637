/*
 * Turns command-line arguments into what records need, with no state kept between calls. Field
 * names and values both pass through ToCp866, which stops at the first character it cannot take.
 * FieldNamed treats such a stop as no match, while RefusedValue turns each kind of stop into its
 * own message. Record numbers skip the conversion and are parsed as plain digits.
 */
#include "commands/arguments.hpp"

#include <charconv>

#include "charset/charset.hpp"
#include "commands/collation.hpp"
#include "commands/messages.hpp"
#include "commands/report.hpp"
#include "platform/locale.hpp"
#include "platform/text_streams.hpp"
#include "records/fields.hpp"

namespace {

// The argument's characters in CP866 as far as they go; cp866 then holds what came before the
// first that cannot be taken, and character that one.
enum class Conversion { Done, NotText, Control, NotInCp866 };

Conversion ToCp866(std::string_view argument, std::string& cp866, char32_t& character) {
  cp866.clear();
  // The loop has no step of its own: DecodeSystemCharacter has to move i past the character it
  // reads. An empty argument is Done, with cp866 empty.
  for (std::size_t i = 0; i < argument.size();) {
    if (!DecodeSystemCharacter(argument, i, character)) return Conversion::NotText;
    if (character < 0x20 || character == 0x7F) return Conversion::Control;
    const int byte = UnicodeToCp866(character);
    if (byte < 0) return Conversion::NotInCp866;
    cp866 += static_cast<char>(byte);
  }
  return Conversion::Done;
}

}  // namespace

std::optional<std::size_t> FieldNamed(std::string_view argument) {
  std::string cp866;
  char32_t character = 0;
  if (ToCp866(argument, cp866, character) != Conversion::Done) return std::nullopt;
  // The first field that matches in kFields order wins, whether by key, name or title.
  for (std::size_t k = 0; k < kFields.size(); ++k)
    if (EqualFolded(cp866, kFields[k].key) || EqualFolded(cp866, kFields[k].name) ||
        EqualFolded(cp866, Utf8AsCp866(kFields[k].title)))
      return k;
  return std::nullopt;
}

// No value returned means success here, the reverse of FieldNamed. After a refusal cp866 may still
// hold a partial or overlong text, so use it only when nothing is returned.
std::optional<std::string> RefusedValue(std::string_view argument, std::string& cp866,
                                        const std::string& where, std::string_view title,
                                        std::size_t limit) {
  char32_t character = 0;
  switch (ToCp866(argument, cp866, character)) {
    case Conversion::NotText:
      return Say<Msg::ValueNotText>(where, title);
    case Conversion::Control:
      return Say<Msg::ValueControl>(where, title, Hex(static_cast<std::uint32_t>(character), 4));
    case Conversion::NotInCp866: {
      std::string shown;
      AppendUtf8(shown, character);
      return Say<Msg::ValueNotInCp866>(where, title, shown,
                                       Hex(static_cast<std::uint32_t>(character), 4));
    }
    case Conversion::Done:
      break;
  }
  // Measured after conversion, at one byte a character: "Сумма" counts 5, though it is 10 bytes in
  // UTF-8.
  if (cp866.size() > limit)
    return Say<Msg::ValueTooLong>(where, title, std::to_string(cp866.size()),
                                  std::to_string(limit));
  return std::nullopt;
}

std::optional<int> RecordNumber(std::string_view argument) {
  if (argument.starts_with('+')) argument.remove_prefix(1);
  // from_chars accepts a minus but no plus, so "+" is dropped above and a digit demanded here:
  // "+12" gives 12, while "-5" and "+-5" give none.
  if (argument.empty() || !IsAsciiDigit(argument[0])) return std::nullopt;
  int number = 0;
  const auto [end, error] =
      std::from_chars(argument.data(), argument.data() + argument.size(), number);
  // The end check refuses "12a", where parsing stops after 12; error catches numbers too large for
  // int. "0" passes as 0.
  if (error != std::errc() || end != argument.data() + argument.size()) return std::nullopt;
  return number;
}
