// The list file: a register's records 1 to Count() as a headerless run of 220-byte records, each
// the byte image of one TJes, filler bytes included. No other code reads or writes one.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "listfile/backup.hpp"
#include "platform/files.hpp"
#include "records/records.hpp"

// Whether a load reads on past the 99 records it takes, to tell how large the file is. The
// command line does, to tell what is left out; the menu's load reads no more than it takes.
enum class Measure { Extent, None };

// A list file loaded: at most 99 records, a short last record not counted but its bytes in the
// slot after them. Unless failure, bytes is how many of the file's bytes the register holds;
// extent, when measured, how large the file is.
struct LoadedList {
  Register list;
  std::size_t bytes = 0;
  FileExtent extent;
  FileOutcome failure;

  // Whether the file was there to be loaded, but some of it was not taken: writing the register
  // back would lose the rest.
  bool TakenInPart() const;
};

// The named file ("-" among them: a name like any other here).
LoadedList LoadList(const std::string& name, Measure measure = Measure::Extent);
// Standard input, read as a file that tells no size is, and measured.
LoadedList LoadStandardInputList();

// What became of an UpdateList.
struct UpdateOutcome {
  enum Kind { Written, Refused, TakenInPart, Failed, Held } kind;
  FileExtent extent;                    // of a file TakenInPart
  std::optional<WriteFailure> failure;  // of a load, a hold, a backup or a save that Failed
  Holder holder;                        // of a file Held; no token: a file not ours in the way
};

// What to make of a name that leads to no file: an error, or an empty register (add's). Only a
// name that the system says leads to no file is one; any other failure to read it is an error.
enum class Missing { Fails, IsEmpty };

// The one read, change and write of a list file, under its hold (Held when someone else keeps it
// past wait): the file read whole (one taken only in part is not written: TakenInPart), change
// applied, which refuses by returning false (Refused, nothing written), and the register saved
// over the file after the backup asked for, if the file still holds what was read. One changed
// meanwhile all the same (where the hold cannot be sure) is read again and changed anew, a few
// times; change must so give the same answer to the same register.
UpdateOutcome UpdateList(const std::string& name, Missing missing,
                         const std::function<bool(Register&)>& change, const Backup& backup = {},
                         std::chrono::seconds wait = kDefaultWait);

// What the menu last loaded from or saved to a list file: the name, which file that was, and the
// bytes the register took.
struct ListSeen {
  std::string name;
  FileId id;
  std::string bytes;
};
ListSeen SeenAs(const std::string& name, const Register& list, std::size_t bytes);

// The write of a whole register over a list file, whatever it held, under its hold: import's
// and the menu's save. Given seen, the file that seen is of (by its name or the file it leads
// to) is not written when it no longer holds what seen says (Failed, Changed).
UpdateOutcome ReplaceList(const std::string& name, const Register& list, const ListSeen* seen,
                          const Backup& backup = {}, std::chrono::seconds wait = kDefaultWait);
