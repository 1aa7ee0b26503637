// Where list files, and the other files the commands read and write, are kept: the system's
// files with their safe replace, or files in memory in their place; the temporary names of a
// save and the leftovers of one cut off.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hold/hold.hpp"

#include "records/records.hpp"

// What became of a file operation; the commands turn it into the operator's message. Changed:
// the file was no longer what it had been read as, and nothing was written. Missing: a read's
// name leads to no file, as the system says outright (any other failure to open is OpenFailed).
// Held: someone else holds the file for a change past the wait (hold/hold.hpp).
enum class FileResult { Done, OpenFailed, WriteFailed, ReadFailed, Changed, Missing, Held };

// A list file as a change read it under the hold: its bytes, or none when there was no file.
// A replace compares the file with it once more just before the new content takes its name,
// for the folders where no lock is sure (the FUSE SMB client); the content alone tells, since
// a file written again with the same bytes has lost nobody's change. until is how long a
// replace that a reader of the file keeps from happening (Windows) is tried again.
struct AsRead {
  bool exists = false;
  std::string_view bytes;
  std::chrono::steady_clock::time_point until;
};

// What refused a file's use, so that its message can name it: the file itself; the folder that
// holds it, which takes no new file beside it to replace it with (a read-only folder, /proc); or
// the other end of a FIFO, where no process is, to read what a save writes or to write what a
// load reads.
enum class Refuser : std::uint8_t { File, Folder, NoReader, NoWriter };

// Why a file could not be used: what failed, the system's own code for why (errno,
// GetLastError's), 0 where it gave none, and what refused.
struct FileFailure {
  FileResult kind;
  int systemCode = 0;
  Refuser refuser = Refuser::File;
};

// What became of a replace or a read: nothing where it was done, or its failure.
using FileOutcome = std::optional<FileFailure>;

// How large a file that was read is. A regular file's size comes from the file system; anything
// else (a device, a pipe, a FIFO) tells none, and is read at most one record past what was asked
// for: bytes is then its exact size when it ended by then, and otherwise a lower bound that
// already holds more whole records than the table.
struct FileExtent {
  std::uint64_t bytes = 0;
  bool exact = true;
};

// A temporary file that a save left behind, beside the list file it was to replace: a power cut,
// kill -9 or a network drive that went away gave the program no chance to remove it. name is as
// the system takes it, the list file's folder included; size is in bytes.
struct Leftover {
  std::string name;
  std::uint64_t size = 0;
};

// Which file a name leads to, links followed: on POSIX the device and inode numbers, on Windows
// the volume's serial number and the file's id, which on ReFS takes 128 bits (fileHigh, 0
// elsewhere). Unknown where the name leads nowhere, or to something the system gives no such
// numbers for.
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  std::uint64_t fileHigh = 0;
  bool known = false;
};

// One file under two names; never so when either is unknown.
inline bool SameFile(const FileId& a, const FileId& b) {
  return a.known && b.known && a.volume == b.volume && a.file == b.file && a.fileHigh == b.fileHigh;
}

// ---------------------------------------------------------------------------------------------
// Where the files are: the system's own, which each platform file provides (files_posix.cpp,
// files_windows.cpp), or files in memory that the fuzz targets put in its place. Names are as
// the system takes them (ToSystemName).

struct FileStore {
  // Replaces the file's content with bytes, so that a failure leaves the earlier file untouched.
  FileOutcome (*replaceFile)(const char* name, const char* bytes, std::size_t size);
  // The same, only if the file is still asRead; Changed otherwise.
  FileOutcome (*replaceAsRead)(const char* name, const char* bytes, std::size_t size,
                               const AsRead& asRead);
  // Reads the file's first bytes, up to capacity, into bytes; size is how many arrived. Given
  // extent, also tells how large the file is (see FileExtent) without reading it to its end.
  FileOutcome (*readFile)(const char* name, char* bytes, std::size_t capacity, std::size_t& size,
                          FileExtent* extent);
  // The temporary files that saves to the named list file left in its folder, by name; none
  // where the folder cannot be read.
  std::vector<Leftover> (*leftovers)(const char* name);
  FileId (*fileId)(const char* name);
  FileId (*standardInputId)();
  // The disk file that standard output is written to; unknown for a terminal, a pipe or a device.
  FileId (*standardOutputId)();
  // Takes the hold of the named list file for a change (hold/hold.hpp); nothing to hold for
  // what is no regular file.
  HoldResult (*takeHold)(const char* name, std::chrono::steady_clock::duration wait, Hold& hold,
                         Holder& holder, int& error);
  // A second name, linkName, for the file that name leads to, put in place of whatever linkName
  // named at once; false, with nothing changed, where the system makes no such link (another
  // file system, one without hard links, a folder that cannot be written).
  bool (*linkOver)(const char* name, const char* linkName);
  // What follows the named file's last part in the names of its folder that begin with it, as
  // the system takes them ("~", ".~1~" and "" for the file itself): where a backup's number is
  // found. None where the folder cannot be read.
  std::vector<std::string> (*endingsBeside)(const char* name);
};

extern const FileStore kSystemFiles;

// The store the commands use: the system's, or the one put in its place.
const FileStore& Files();
// From now on the commands use store, which must outlive its use; for tests and fuzz targets.
void UseFileStore(const FileStore& store);

// ---------------------------------------------------------------------------------------------
// What the platform files and the files in memory share.

// A save's temporary file is named "." + the target's name, cut to its first kNameKept
// characters, + "." + its suffix, beside the target: one left behind tells what it belongs to.
// The suffix is "tmp-" and random characters (0-9, a-v), so that nobody can take the names of
// a save in advance, nor run them out; saves of earlier versions made it "<process id>-<k>",
// k from 0 to 99.
inline constexpr std::size_t kNameKept = 200;
inline constexpr std::size_t kRandomCharacters = 12;
using TemporarySuffix = char[4 + kRandomCharacters + 1];

// A new random suffix; false when the system gives no random bytes.
bool MakeTemporarySuffix(TemporarySuffix& suffix);
// Whether text is a temporary file's suffix, of this version's saves or of earlier ones.
bool IsTemporarySuffix(std::string_view text);
// Whether entry, a name in the folder of the target (its last part), is one of its temporary
// files; names are compared byte for byte.
bool IsTemporaryNameOf(std::string_view entry, std::string_view target);

// A platform file's replace and read as the store gives them: the system's code for why a call
// failed (errno, GetLastError's), which the platform file keeps through its cleanup, and what
// refused, read the moment the call returns into its outcome.
template <FileResult (*Replace)(const char*, const char*, std::size_t, const AsRead*),
          FileResult (*Read)(const char*, char*, std::size_t, std::size_t&, FileExtent*),
          int (*SystemError)(), Refuser (*WhatRefused)()>
struct FilesTellingWhy {
  static FileOutcome Told(FileResult result) {
    if (result == FileResult::Done) return std::nullopt;
    return FileFailure{result, SystemError(), WhatRefused()};
  }
  static FileOutcome ReplaceFile(const char* name, const char* bytes, std::size_t size) {
    return Told(Replace(name, bytes, size, nullptr));
  }
  static FileOutcome ReplaceAsRead(const char* name, const char* bytes, std::size_t size,
                                   const AsRead& asRead) {
    return Told(Replace(name, bytes, size, &asRead));
  }
  static FileOutcome ReadFile(const char* name, char* bytes, std::size_t capacity,
                              std::size_t& size, FileExtent* extent) {
    return Told(Read(name, bytes, capacity, size, extent));
  }
};

// A file open to read, as each platform file holds one, and its read: on from size up to
// capacity bytes, fewer only at the file's end; false on a read error.
struct FileToRead;
bool ReadMore(FileToRead& file, char* bytes, std::size_t capacity, std::size_t& size);

// How large a stream is that gave size bytes of the capacity asked for: short of it, it has
// ended; otherwise read(bytes, capacity, size) is asked for one record more, to know whether
// more follows. False when that read fails.
template <class Read>
bool MeasureStream(std::size_t size, std::size_t capacity, FileExtent& extent, Read read) {
  std::size_t more = 0;
  if (size == capacity) {
    char beyond[sizeof(TJes)];
    if (!read(beyond, sizeof beyond, more)) return false;
  }
  extent = {size + more, more < sizeof(TJes)};
  return true;
}

// What readFile does once the platform file has the file open: reads on from size (a FIFO's
// first bytes may be in already) and tells the extent. regularSize is what the file system says
// a regular file holds; none for anything else.
FileResult ReadOpenFile(FileToRead& file, std::optional<std::uint64_t> regularSize, char* bytes,
                        std::size_t capacity, std::size_t& size, FileExtent* extent);
