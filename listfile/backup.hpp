// Backups of the files that commands replace, made as cp and mv make them: the kind of backup
// by --backup or VERSION_CONTROL, a simple one's suffix by --suffix or SIMPLE_BACKUP_SUFFIX.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.hpp"

enum class BackupControl { None, Numbered, Existing, Simple };

// The kind of backup that a --backup or VERSION_CONTROL value names, as cp takes it: none or off,
// numbered or t, existing or nil, simple or never, or a beginning of only one of them.
std::optional<BackupControl> BackupControlNamed(std::string_view value);

struct Backup {
  BackupControl control = BackupControl::None;
  std::string suffix = "~";
};

// The name of the backup of file, given what follows its name in the names beside it
// (FileStore::endingsBeside): file + suffix for a simple backup; file.~N~ for a numbered one,
// N one past the greatest there; for existing, numbered where a numbered backup is there
// already, else simple. None for None.
std::optional<std::string> BackupName(const std::string& file, const Backup& backup,
                                      const std::vector<std::string>& endings);

// The name that ReplaceBackingUp would give the file's backup now; none where it would make none.
std::optional<std::string> BackupNameFor(const std::string& file, const Backup& backup);

// A write that failed, and the file it failed on: the one to be replaced, or its backup.
struct WriteFailure {
  std::string name;
  FileFailure failure;
};

// Replaces the file's content with bytes by the store's safe replace (given asRead, only over
// the file as read), after a backup of what it held where one is asked for and the file is there: a
// second name for it where the system gives one (FileStore::linkOver), else a copy written by the
// same safe replace, made before the file is touched, so that the file is never missing, and a
// failed backup leaves it as it was. The failure, if any.
std::optional<WriteFailure> ReplaceBackingUp(const std::string& file, const Backup& backup,
                                             const char* bytes, std::size_t size,
                                             const AsRead* asRead = nullptr);
