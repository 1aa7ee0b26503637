// The hand-written places that tell a user the commands and their options, held to the command
// line's own tables: the bash completion's lists, the help's list of commands in both languages,
// and each command's synopsis in both manual pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_table.hpp"
#include "commands/csv.hpp"
#include "commands/messages.hpp"
#include "records/fields.hpp"
#include "tests/support/files.hpp"

namespace {

namespace fs = std::filesystem;

const OptionEntry& EntryOf(Opt id) {
  return *std::ranges::find(kOptionTable, id, &OptionEntry::id);
}

bool TakenByACommand(Opt id) {
  return std::ranges::any_of(kCommands, [id](const CommandEntry& command) {
    return std::ranges::find(command.options, id) != command.options.end();
  });
}

// The words of the completion's line name="...", in their order.
std::vector<std::string> CompletionList(const std::string& script, const std::string& name) {
  const std::string start = "\n" + name + "=\"";
  const std::size_t at = script.find(start);
  if (at == std::string::npos) return {};
  const std::size_t from = at + start.size();
  std::vector<std::string> words;
  std::string_view rest(script.data() + from, script.find('"', from) - from);
  while (!rest.empty()) {
    const std::size_t blank = std::min(rest.find(' '), rest.size());
    if (blank > 0) words.emplace_back(rest.substr(0, blank));
    rest.remove_prefix(std::min(blank + 1, rest.size()));
  }
  return words;
}

// As the completion offers an option: "--name", with "=" where it needs a value, and then its
// short name where it has one and belongs to a command.
std::vector<std::string> OfferedForms(const OptionEntry& entry) {
  std::vector<std::string> forms = {std::string("--") + entry.name +
                                    (entry.value == Value::Required ? "=" : "")};
  if (entry.shortName && TakenByACommand(entry.id)) forms.push_back({'-', entry.shortName});
  return forms;
}

std::vector<std::string> Offered(std::span<const Opt> options) {
  std::vector<std::string> words;
  for (Opt id : options)
    for (std::string& form : OfferedForms(EntryOf(id)))
      words.push_back(std::move(form));
  return words;
}

TEST(CommandTable, TheCompletionOffersWhatTheTablesHold) {
  const std::string script =
      ReadFileBytes(fs::path(WORKREG_SOURCE_DIR) / "completion" / "workreg.bash");
  ASSERT_FALSE(script.empty());

  std::vector<std::string> commands, common, valued, fields, formats, charsets;
  for (const CommandEntry& command : kCommands) {
    commands.emplace_back(command.name);
    EXPECT_EQ(CompletionList(script, "_workreg_" + std::string(command.name) + "_options"),
              Offered(command.options))
        << command.name;
  }
  for (const OptionEntry& entry : kOptionTable) {
    if (!TakenByACommand(entry.id)) common.push_back(std::string("--") + entry.name);
    if (entry.value != Value::Required) continue;
    if (entry.shortName) valued.push_back({'-', entry.shortName});
    valued.push_back(std::string("--") + entry.name);
  }
  for (const RecordField& field : kFields)
    fields.emplace_back(field.key);
  for (const auto& [name, format] : kFormatNames)
    formats.emplace_back(name);
  for (std::size_t k = 0; k < std::size(kCsvCharsetNames); ++k)
    if (k == 0 || kCsvCharsetNames[k].charset != kCsvCharsetNames[k - 1].charset)
      charsets.emplace_back(kCsvCharsetNames[k].name);

  EXPECT_EQ(CompletionList(script, "_workreg_commands"), commands);
  EXPECT_EQ(CompletionList(script, "_workreg_common_options"), common);
  std::vector<std::string> completionValued = CompletionList(script, "_workreg_valued_options");
  std::ranges::sort(completionValued);
  std::ranges::sort(valued);
  EXPECT_EQ(completionValued, valued);
  EXPECT_EQ(CompletionList(script, "_workreg_fields"), fields);
  EXPECT_EQ(CompletionList(script, "_workreg_formats"), formats);
  EXPECT_EQ(CompletionList(script, "_workreg_charsets"), charsets);
}

TEST(CommandTable, TheHelpListsEveryCommand) {
  for (Language language : {Language::English, Language::Russian}) {
    UseLanguage(language);
    const std::string help = Say<Msg::Help>();
    for (const CommandEntry& command : kCommands)
      EXPECT_NE(help.find("\n  " + std::string(command.name) + " "), std::string::npos)
          << command.name << (language == Language::English ? " in English" : " in Russian");
  }
  UseLanguage(Language::English);
}

// Each command's synopsis, from ".B workreg NAME" to the next line break, names its options and
// no other command's.
TEST(CommandTable, EachSynopsisNamesItsCommandsOptions) {
  for (const char* page : {"doc/workreg.1", "doc/workreg.ru.1"}) {
    std::string text = ReadFileBytes(fs::path(WORKREG_SOURCE_DIR) / page);
    ASSERT_FALSE(text.empty()) << page;
    for (std::size_t at; (at = text.find("\\-")) != std::string::npos;)
      text.replace(at, 2, "-");
    // The synopsis, in either language the section that begins with the program alone.
    const std::size_t from = text.find("\n.B workreg\n");
    ASSERT_NE(from, std::string::npos) << page;
    const std::string synopsis = text.substr(from, text.find("\n.SH", from) - from);
    for (const CommandEntry& command : kCommands) {
      const std::size_t start = synopsis.find("\n.B workreg " + std::string(command.name) + "\n");
      ASSERT_NE(start, std::string::npos) << command.name << " in " << page;
      const std::string block = synopsis.substr(start, synopsis.find("\n.br", start) - start);
      for (const OptionEntry& entry : kOptionTable) {
        const bool takes = std::ranges::find(command.options, entry.id) != command.options.end();
        const bool named = block.find(std::string("--") + entry.name) != std::string::npos ||
                           (entry.shortName && block.find(std::string{'-', entry.shortName,
                                                                      '\n'}) != std::string::npos);
        EXPECT_EQ(named, takes) << "--" << entry.name << " in " << command.name << ", " << page;
      }
    }
  }
}

}  // namespace
