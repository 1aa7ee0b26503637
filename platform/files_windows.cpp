// List files on Windows. Names come in UTF-8 and are opened in UTF-16 with the wide API: the
// narrow calls would take their bytes in the ANSI code page and misname the file. Names and
// paths are held in buffers of their own length, so that any the system takes (up to 32767
// characters with the "\\?\" prefix) works, and a temporary name made from one too.
//
// Relies on:
//   MultiByteToWideChar(CP_UTF8)        the name in UTF-16; WideCharToMultiByte for names back
//   CreateFileW, GetFileType            a first look at the target: missing, not to be written
//                                       (a folder, read-only, locked), a disk file, or a device
//   GetFinalPathNameByHandleW           the file a symbolic link leads to, which is the one
//                                       replaced; the link stays. It tells the room it needs
//   FillRandom (rand_s)                 the temporary name's random part: nobody can take a
//                                       save's names in advance, and one in use is passed over
//   CreateFileW(CREATE_NEW,             the new content goes to a new file beside the target,
//   FILE_ATTRIBUTE_HIDDEN)              named after it (".list.dat.tmp-<random>") and hidden
//   Get/SetFileInformationByHandleEx    the target's read-only, hidden and system marks carried
//                                       over to it in place of its own hidden one
//   WriteFile, FlushFileBuffers,        every write checked and the records on the disk before
//   MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
//                                       the new file takes the target's name in one step, so
//                                       the old list is never lost (rename would not replace it)
//   SetConsoleCtrlHandler, SRWLOCK      Ctrl+C, Ctrl+Break or a closed console during a save
//                                       removes the temporary file before the program ends; the
//                                       handler runs on a thread of its own
//   ReadFile, GetFileSizeEx             a load, with its read errors; a disk file's size; opened
//                                       with delete sharing, so that a reader never keeps a
//                                       change from replacing the file
//   MoveFileExW again, Sleep            a replace that another program's open without delete
//                                       sharing keeps from happening, tried again while a
//                                       change may wait
//   FindFirstFileExW                    the temporary files that saves left beside a list file,
//                                       and the numbers that its numbered backups have taken;
//                                       CompareStringOrdinal, case apart, as the system compares
//   GetFileInformationByHandle          which file a name is: the volume's serial number and the
//                                       file index (its id of 128 bits, FileIdInfo, where ReFS
//                                       needs it), opened with no access asked for
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "charset/charset.hpp"
#include "platform/files.hpp"

struct FileToRead {
  HANDLE handle;
};

namespace {

// Reads on from size up to capacity bytes, fewer only at the end of the file; false on a read
// error.
bool ReadAll(HANDLE file, char* bytes, std::size_t capacity, std::size_t& size) {
  while (size < capacity) {
    DWORD got = 0;
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(capacity - size, MAXDWORD));
    if (!ReadFile(file, bytes + size, chunk, &got, nullptr))
      return GetLastError() == ERROR_BROKEN_PIPE;  // a pipe ends so when its writer is gone
    if (got == 0) break;
    size += got;
  }
  return true;
}

}  // namespace

bool ReadMore(FileToRead& file, char* bytes, std::size_t capacity, std::size_t& size) {
  return ReadAll(file.handle, bytes, capacity, size);
}

namespace {

// What a user marks a file with and expects to find on the new one.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kRenameRetryMilliseconds = 20;

// The name in UTF-16; none when it is no UTF-8.
std::optional<std::wstring> ToWide(const char* utf8) {
  int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, wide.data(), length) != length)
    return std::nullopt;
  wide.pop_back();  // the zero that ended it
  return wide;
}

// Where the last part of a path begins: after its last "\", "/" or ":" (a drive's own folder).
std::size_t LastPartAt(const std::wstring& path) {
  std::size_t at = path.find_last_of(L"\\/:");
  return at == std::wstring::npos ? 0 : at + 1;
}

// What a temporary name keeps of the target's name: its first kNameKept characters, one fewer
// where the cut would part a surrogate pair.
std::wstring KeptPart(const std::wstring& name) {
  std::size_t kept = std::min(name.size(), kNameKept);
  if (kept < name.size() && name[kept - 1] >= 0xD800 && name[kept - 1] <= 0xDBFF) --kept;
  return name.substr(0, kept);
}

// The name of a temporary file for path: in the same folder, the target's name between a dot
// and the suffix, so that one left behind tells what it was.
std::wstring TemporaryNameFor(const std::wstring& path, const TemporarySuffix& suffix) {
  std::size_t base = LastPartAt(path);
  std::wstring name = path.substr(0, base) + L"." + KeptPart(path.substr(base)) + L".";
  name.append(suffix, suffix + std::strlen(suffix));  // ASCII, one character a unit
  return name;
}

// The path of the open file itself, links followed.
std::optional<std::wstring> FinalPathOf(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                             FILE_NAME_NORMALIZED);
    if (length == 0) return std::nullopt;
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length);  // too small: length is the room it needs, with the zero
  }
}

// A symbolic link, or another kind of reparse point, such as a file kept in a cloud.
bool IsLink(const std::wstring& name) {
  DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The path of the file that a save to typed replaces, open as file: the file itself, so that
// where typed is a symbolic link, the file it leads to is the one replaced. Where the system
// cannot tell an open file's path (some network and virtual drives; wine, for a long one), the
// name as given serves, unless it is a link.
std::optional<std::wstring> ReplacedPath(HANDLE file, const std::wstring& typed) {
  std::optional<std::wstring> path = FinalPathOf(file);
  if (path || IsLink(typed)) return path;
  return typed;
}

bool WriteAll(HANDLE file, const char* bytes, std::size_t size) {
  while (size > 0) {
    DWORD written = 0;
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
    if (!WriteFile(file, bytes, chunk, &written, nullptr) || written == 0) return false;
    bytes += written;
    size -= written;
  }
  return true;
}

// A device (NUL, CON, a pipe) has no folder to hold a new file: it takes the records in place.
FileResult WriteInPlace(HANDLE device, const char* bytes, std::size_t size) {
  bool written = WriteAll(device, bytes, size);
  return CloseHandle(device) && written ? FileResult::Done : FileResult::WriteFailed;
}

// The temporary file of the save under way, as the console control handler sees it. The handler
// runs on a thread of its own: the lock keeps it from meeting a file half made, or removing a
// name that has just become the list file's.
struct TemporaryState {
  SRWLOCK lock = SRWLOCK_INIT;
  std::wstring name;
  bool exists = false;
};

TemporaryState temporary;

// Holds the lock for one step of the save.
class TemporaryLock {
 public:
  TemporaryLock() { AcquireSRWLockExclusive(&temporary.lock); }
  ~TemporaryLock() { ReleaseSRWLockExclusive(&temporary.lock); }
  TemporaryLock(const TemporaryLock&) = delete;
  TemporaryLock& operator=(const TemporaryLock&) = delete;
};

void RemoveTemporaryFile() {
  TemporaryLock held;
  if (temporary.exists) DeleteFileW(temporary.name.c_str());
  temporary.exists = false;
}

// The file may still be open, but it is shared for deletion: it goes when the program ends, and
// meanwhile the save can no longer rename it over the list file.
BOOL WINAPI OnConsoleEnding(DWORD) {
  RemoveTemporaryFile();
  RemoveHeldLockFile();
  return FALSE;  // the default handler then ends the program, as it would have
}

bool NameInUse(DWORD error) {
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// The new content's file beside the target: there until it is renamed over the target, removed
// by the destructor otherwise, or by the control handler when the console ends the program first.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::wstring& target) {
    SetConsoleCtrlHandler(OnConsoleEnding, TRUE);
    TemporaryLock held;
    for (TemporarySuffix suffix; handle_ == INVALID_HANDLE_VALUE && MakeTemporarySuffix(suffix);) {
      temporary.name = TemporaryNameFor(target, suffix);
      handle_ = CreateFileW(temporary.name.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
      if (handle_ == INVALID_HANDLE_VALUE && !NameInUse(GetLastError())) break;
    }
    temporary.exists = handle_ != INVALID_HANDLE_VALUE;
  }
  // The cause of a failure stays the last error through the cleanup, for the message.
  ~TemporaryFile() {
    const DWORD cause = GetLastError();
    Close();
    RemoveTemporaryFile();
    SetConsoleCtrlHandler(OnConsoleEnding, FALSE);
    SetLastError(cause);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool Created() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE handle() const { return handle_; }
  bool Close() {
    bool closed = handle_ == INVALID_HANDLE_VALUE || CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }
  // The target could be opened for writing a moment ago, so a replace refused access now is
  // one that another program's open of it, without delete sharing, stands in the way of: tried
  // again until until.
  bool RenameOver(const std::wstring& target, std::chrono::steady_clock::time_point until) {
    for (;;) {
      if (Renamed(target)) return true;
      if (GetLastError() == ERROR_ACCESS_DENIED) SetLastError(ERROR_SHARING_VIOLATION);
      if (GetLastError() != ERROR_SHARING_VIOLATION || std::chrono::steady_clock::now() >= until)
        return false;
      Sleep(kRenameRetryMilliseconds);
    }
  }

 private:
  bool Renamed(const std::wstring& target) {
    TemporaryLock held;
    if (!temporary.exists || !MoveFileExW(temporary.name.c_str(), target.c_str(),
                                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return false;
    temporary.exists = false;
    return true;
  }

  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Whether the file at path still holds what asRead says: none, or the same bytes.
bool StillAsRead(const std::wstring& path, const AsRead& asRead) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND && !asRead.exists;
  std::string now(asRead.bytes.size() + 1, '\0');
  std::size_t size = 0;
  const bool same = asRead.exists && ReadAll(file, now.data(), now.size(), size) &&
                    std::string_view(now.data(), size) == asRead.bytes;
  CloseHandle(file);
  return same;
}

// The new file is to show as the target did (or, for a new list file, as any new file does), not
// hidden as it was made.
bool TakeMarks(HANDLE file, DWORD marks) {
  FILE_BASIC_INFO info{};
  if (!GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info)) return false;
  info.FileAttributes = (info.FileAttributes & ~kKeptAttributes) | marks;
  return SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info) != 0;
}

// The records go to a new file beside the target, which replaces the target only once all of
// them are on the disk; on any failure the new file is removed and the target is untouched.
FileResult WriteReplacement(const std::wstring& path, DWORD marks, const char* bytes,
                            std::size_t size, const AsRead* asRead) {
  TemporaryFile file(path);
  if (!file.Created()) return FileResult::OpenFailed;
  // Hidden for as long as it can be, the flush to the disk included.
  bool written = WriteAll(file.handle(), bytes, size) && FlushFileBuffers(file.handle()) &&
                 TakeMarks(file.handle(), marks);
  if (!file.Close() || !written) return FileResult::WriteFailed;
  if (asRead && !StillAsRead(path, *asRead)) {
    SetLastError(ERROR_SUCCESS);
    return FileResult::Changed;
  }
  const auto until = asRead ? asRead->until : std::chrono::steady_clock::time_point{};
  return file.RenameOver(path, until) ? FileResult::Done : FileResult::WriteFailed;
}

// A name that is no UTF-8 names no file.
FileResult BadName() {
  SetLastError(ERROR_INVALID_NAME);
  return FileResult::OpenFailed;
}

FileResult ReplaceListFile(const char* name, const char* bytes, std::size_t size,
                           const AsRead* asRead) {
  std::optional<std::wstring> typed = ToWide(name);
  if (!typed) return BadName();
  // Opened for writing but not cut: only to learn what the target is, and that it may be written.
  HANDLE target = CreateFileW(typed->c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (target == INVALID_HANDLE_VALUE)
    return GetLastError() == ERROR_FILE_NOT_FOUND ? WriteReplacement(*typed, 0, bytes, size, asRead)
                                                  : FileResult::OpenFailed;
  if (GetFileType(target) != FILE_TYPE_DISK) return WriteInPlace(target, bytes, size);
  std::optional<std::wstring> path = ReplacedPath(target, *typed);
  BY_HANDLE_FILE_INFORMATION file;
  bool known = path && GetFileInformationByHandle(target, &file);
  const DWORD cause = GetLastError();
  CloseHandle(target);
  if (!known) {
    SetLastError(cause);
    return FileResult::OpenFailed;
  }
  return WriteReplacement(*path, file.dwFileAttributes & kKeptAttributes, bytes, size, asRead);
}

FileResult ReadListFile(const char* name, char* bytes, std::size_t capacity, std::size_t& size,
                        FileExtent* extent) {
  std::optional<std::wstring> typed = ToWide(name);
  if (!typed) return BadName();
  FileToRead input{CreateFileW(typed->c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (input.handle == INVALID_HANDLE_VALUE)
    return GetLastError() == ERROR_FILE_NOT_FOUND ? FileResult::Missing : FileResult::OpenFailed;
  std::optional<std::uint64_t> regularSize;
  LARGE_INTEGER length;
  if (GetFileType(input.handle) == FILE_TYPE_DISK && GetFileSizeEx(input.handle, &length))
    regularSize = static_cast<std::uint64_t>(length.QuadPart);
  size = 0;
  FileResult result = ReadOpenFile(input, regularSize, bytes, capacity, size, extent);
  CloseHandle(input.handle);
  return result;
}

// Opened for nothing but a look at it; a folder too.
HANDLE OpenToLookAt(const std::wstring& name) {
  return CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                     nullptr);
}

// Only a disk file has an id: a device or a pipe tells none, or a made-up one. The file index
// of 64 bits says "none of mine" (all ones) on ReFS where the file's id needs 128; that id then
// tells the file.
FileId IdOf(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  if (file == INVALID_HANDLE_VALUE || GetFileType(file) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(file, &info))
    return {};
  const std::uint64_t index =
      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  if (index != ~std::uint64_t{0}) return {info.dwVolumeSerialNumber, index, 0, true};
  FILE_ID_INFO id;
  if (!GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id)) return {};
  std::uint64_t half[2];
  static_assert(sizeof half == sizeof id.FileId.Identifier);
  std::memcpy(half, id.FileId.Identifier, sizeof half);
  return {info.dwVolumeSerialNumber, half[0], half[1], true};
}

FileId IdOfPath(const std::wstring& name) {
  HANDLE file = OpenToLookAt(name);
  FileId id = IdOf(file);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return id;
}

FileId FileIdOf(const char* name) {
  std::optional<std::wstring> typed = ToWide(name);
  return typed ? IdOfPath(*typed) : FileId{};
}

FileId StandardInputId() {
  return IdOf(GetStdHandle(STD_INPUT_HANDLE));
}

FileId StandardOutputId() {
  return IdOf(GetStdHandle(STD_OUTPUT_HANDLE));
}

// A device or a pipe is written in place, where nothing can be compared or held beside it.
HoldResult TakeListFileHold(const char* name, std::chrono::steady_clock::duration wait, Hold& hold,
                            Holder& holder, int& error) {
  std::optional<std::wstring> typed = ToWide(name);
  if (!typed) return TakeHold(name, wait, hold, holder, error);
  HANDLE file = CreateFileW(typed->c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool device = file != INVALID_HANDLE_VALUE && GetFileType(file) != FILE_TYPE_DISK;
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return device ? HoldResult::Taken : TakeHold(name, wait, hold, holder, error);
}

// Whether entry is a temporary file's name; kept is "." + the target's kept part + ".", which
// matches whatever the case, as the file system's names do.
bool IsTemporaryEntry(const std::wstring& entry, const std::wstring& kept) {
  const int units = static_cast<int>(kept.size());
  if (entry.size() <= kept.size() ||
      CompareStringOrdinal(entry.data(), units, kept.data(), units, TRUE) != CSTR_EQUAL)
    return false;
  std::string suffix;
  for (wchar_t unit : entry.substr(kept.size())) {
    if (unit > 0x7F) return false;
    suffix += static_cast<char>(unit);
  }
  return IsTemporarySuffix(suffix);
}

// The path that saves to typed put their temporary files beside: the one they replace, where
// the file exists; typed itself where it does not.
std::optional<std::wstring> SavedPath(const std::wstring& typed) {
  HANDLE file = OpenToLookAt(typed);
  if (file == INVALID_HANDLE_VALUE) return typed;
  std::optional<std::wstring> path = ReplacedPath(file, typed);
  CloseHandle(file);
  return path;
}

// The names are shown in the folder as the user wrote it, where that is the folder searched, so
// that they read as the user would type them. Only plain files count: a save makes no other
// kind, and nothing else is to be deleted as one.
std::vector<Leftover> LeftoversOf(const char* name) {
  std::optional<std::wstring> typed = ToWide(name);
  std::optional<std::wstring> path = typed ? SavedPath(*typed) : std::nullopt;
  if (!path) return {};
  const std::size_t base = LastPartAt(*path);
  const std::wstring folder = path->substr(0, base);
  const std::wstring kept = L"." + KeptPart(path->substr(base)) + L".";
  if (kept.size() == 2) return {};  // the name of a folder
  const std::wstring typedFolder = typed->substr(0, LastPartAt(*typed));
  // Opened as it stands: a "\\?\" path takes no "." at its end.
  auto folderId = [](const std::wstring& f) { return IdOfPath(f.empty() ? L"." : f); };
  const std::wstring shownFolder =
      SameFile(folderId(typedFolder), folderId(folder)) ? typedFolder : folder;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &entry,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return {};
  std::vector<Leftover> found;
  constexpr DWORD kNoPlainFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  do {
    if (!(entry.dwFileAttributes & kNoPlainFile) && IsTemporaryEntry(entry.cFileName, kept))
      found.push_back(
          {Utf8FromUtf16(std::wstring_view(shownFolder + entry.cFileName)),
           (static_cast<std::uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow});
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  std::ranges::sort(found, {}, &Leftover::name);
  return found;
}

// What refuses is told apart on POSIX only, so far: here every failure is the file's.
Refuser TheFileItself() {
  return Refuser::File;
}

// A backup is a copy, whose security comes from its folder as every new file's does: a hard
// link would share the list file's, and, made of a symbolic link, lead to the new content.
bool NoLink(const char*, const char*) {
  return false;
}

// The names in the folder as the name gives it, compared as Windows compares them, case
// apart; a search for "name*" also finds names whose short 8.3 form alone begins so.
std::vector<std::string> EndingsBeside(const char* name) {
  std::optional<std::wstring> typed = ToWide(name);
  if (!typed) return {};
  const std::wstring last = typed->substr(LastPartAt(*typed));
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileExW((*typed + L"*").c_str(), FindExInfoBasic, &entry,
                                   FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return {};
  std::vector<std::string> endings;
  do {
    const std::wstring_view entryName = entry.cFileName;
    if (entryName.size() >= last.size() &&
        CompareStringOrdinal(entryName.data(), static_cast<int>(last.size()), last.data(),
                             static_cast<int>(last.size()), TRUE) == CSTR_EQUAL)
      endings.push_back(Utf8FromUtf16(entryName.substr(last.size())));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return endings;
}

}  // namespace

int SystemError() {
  return static_cast<int>(GetLastError());
}

using Told = FilesTellingWhy<ReplaceListFile, ReadListFile, SystemError, TheFileItself>;

const FileStore kSystemFiles = {
    Told::ReplaceFile, Told::ReplaceAsRead, Told::ReadFile,   LeftoversOf, FileIdOf,
    StandardInputId,   StandardOutputId,    TakeListFileHold, NoLink,      EndingsBeside};
