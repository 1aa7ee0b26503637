// Backups as cp and mv make them: the kinds by name, the names they are given, and the kind and
// suffix that the environment gives where no option does.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "commands/commands.hpp"
#include "listfile/backup.hpp"
#include "platform/files.hpp"
#include "records/records.hpp"
#include "tests/support/files.hpp"
#include "tests/support/memory_storage.hpp"
#include "tests/support/memory_streams.hpp"

namespace {

TEST(Backup, KindsByTheirNamesAndTheirBeginnings) {
  const std::map<std::string, std::optional<BackupControl>> cases = {
      {"none", BackupControl::None},
      {"off", BackupControl::None},
      {"numbered", BackupControl::Numbered},
      {"t", BackupControl::Numbered},
      {"existing", BackupControl::Existing},
      {"nil", BackupControl::Existing},
      {"simple", BackupControl::Simple},
      {"never", BackupControl::Simple},
      {"num", BackupControl::Numbered},
      {"s", BackupControl::Simple},
      {"e", BackupControl::Existing},
      {"o", BackupControl::None},
      {"no", BackupControl::None},
      {"n", std::nullopt},
      {"ne", BackupControl::Simple},
      {"", std::nullopt},
      {"simplex", std::nullopt},
      {"Simple", std::nullopt},
  };
  for (const auto& [value, control] : cases)
    EXPECT_EQ(BackupControlNamed(value), control) << value;
}

TEST(Backup, NamedAfterWhatIsBesideTheFile) {
  const struct {
    BackupControl control;
    std::vector<std::string> endings;
    std::optional<std::string> name;
  } cases[] = {
      {BackupControl::None, {""}, std::nullopt},
      {BackupControl::Simple, {"", ".~3~"}, "d/w.dat.bak"},
      {BackupControl::Existing, {"", "~", ".~x~", ".~0~", ".~~"}, "d/w.dat.bak"},
      {BackupControl::Existing, {"", ".~3~"}, "d/w.dat.~4~"},
      {BackupControl::Numbered, {}, "d/w.dat.~1~"},
      {BackupControl::Numbered, {".~9~", ".~10~", ".~2~", ".~010~", ".~1~.~5~"}, "d/w.dat.~11~"},
      {BackupControl::Numbered,
       {".~99999999999999999999999~"},
       "d/w.dat.~100000000000000000000000~"},
      {BackupControl::Numbered, {".~1999~"}, "d/w.dat.~2000~"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BackupName("d/w.dat", {c.control, ".bak"}, c.endings), c.name)
        << ::testing::PrintToString(c.endings);
}

// The command line in memory, with the environment given and taken back after.
class BackupEnvironment : public testing::Test {
 protected:
  void SetUp() override {
    memory_storage::Reset(memory_storage::Caller::CommandLine);
    memory_storage::PlaceFile("w.dat", "");
    memory_storage::PlaceFile("w.dat.~1~", "");
  }
  void TearDown() override {
    unsetenv("VERSION_CONTROL");
    unsetenv("SIMPLE_BACKUP_SUFFIX");
    UseFileStore(kSystemFiles);
  }
  static int Add(const std::vector<std::string>& options) {
    memory_streams::Reset("");
    std::vector<std::string> words = {"workreg", "add"};
    words.insert(words.end(), options.begin(), options.end());
    words.insert(words.end(), {"w.dat", "1", "2", "3", "4", "5"});
    return RunCommandLine(words);
  }
};

TEST_F(BackupEnvironment, KindAndSuffixWhereNoOptionGivesThem) {
  setenv("VERSION_CONTROL", "simple", 1);
  setenv("SIMPLE_BACKUP_SUFFIX", ".sav", 1);
  EXPECT_EQ(Add({"-b"}), 0);
  EXPECT_NE(memory_storage::Content("w.dat.sav"), nullptr);
  EXPECT_EQ(Add({"--backup=t", "-S", ".x"}), 0);
  EXPECT_NE(memory_storage::Content("w.dat.~2~"), nullptr);
  EXPECT_EQ(Add({}), 0);
  EXPECT_EQ(memory_storage::AllFiles().size(), 4u);
}

TEST_F(BackupEnvironment, ASuffixThatNamesAFolderIsPassedOver) {
  setenv("VERSION_CONTROL", "never", 1);
  setenv("SIMPLE_BACKUP_SUFFIX", "/x", 1);
  EXPECT_EQ(Add({"-b"}), 0);
  EXPECT_NE(memory_storage::Content("w.dat~"), nullptr);
}

TEST_F(BackupEnvironment, AnUnknownKindIsAUsageError) {
  setenv("VERSION_CONTROL", "sometimes", 1);
  EXPECT_EQ(Add({"-b"}), 2);
  EXPECT_EQ(memory_streams::Error(),
            "workreg: VERSION_CONTROL: unknown kind of backup 'sometimes': none (off), numbered "
            "(t), existing (nil) or simple (never)\nTry 'workreg --help'.\n");
  EXPECT_EQ(Add({"--backup=existing"}), 0);
  EXPECT_NE(memory_storage::Content("w.dat.~2~"), nullptr);
}

// On the system's files a backup is a second name of the file replaced: its permissions stay
// its own, and one made through a symbolic link holds what the file the link names held.
TEST(BackupOfSystemFiles, KeepsWhatTheFileWasAndWhoMayReadIt) {
  namespace fs = std::filesystem;
  TempDir folder;
  const std::string old = "x";  // not even a list file: the backup is no business of the load's
  WriteFileBytes(folder.path / "real.dat", "");
  chmod((folder.path / "real.dat").c_str(), 0600);
  fs::create_symlink("real.dat", folder.path / "works.dat");
  WriteFileBytes(folder.path / "out.csv", old);
  chmod((folder.path / "out.csv").c_str(), 0640);
  memory_streams::Reset("");
  const std::string works = (folder.path / "works.dat").string();
  ASSERT_EQ(RunCommandLine({"workreg", "add", "-b", works, "1", "2", "3", "4", "5"}), 0)
      << memory_streams::Error();
  ASSERT_EQ(RunCommandLine({"workreg", "export", "--backup=t", "-o",
                            (folder.path / "out.csv").string(), works}),
            0)
      << memory_streams::Error();
  EXPECT_TRUE(fs::is_symlink(folder.path / "works.dat"));
  EXPECT_EQ(fs::symlink_status(folder.path / "works.dat~").type(), fs::file_type::regular);
  EXPECT_EQ(ReadFileBytes(folder.path / "works.dat~"), "");
  EXPECT_EQ(ReadFileBytes(folder.path / "real.dat").size(), sizeof(TJes));
  EXPECT_EQ(ReadFileBytes(folder.path / "out.csv.~1~"), old);
  struct stat status = {};
  ASSERT_EQ(stat((folder.path / "works.dat~").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((folder.path / "out.csv.~1~").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

}  // namespace
