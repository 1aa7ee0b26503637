// List files on Windows. Names come in UTF-8 and are opened in UTF-16 with the wide API: the
// narrow calls would take their bytes in the ANSI code page and misname the file.
//
// Relies on:
//   MultiByteToWideChar(CP_UTF8)        the name in UTF-16
//   CreateFileW, GetFileType            a first look at the target: missing, not to be written
//                                       (a folder, read-only, locked), a disk file, or a device
//   GetFinalPathNameByHandleW           the file a symbolic link leads to, which is the one
//                                       replaced; the link stays
//   CreateFileW(CREATE_NEW,             the new content goes to a new file beside the target,
//   FILE_ATTRIBUTE_HIDDEN)              named after it (".list.dat.<pid>-<k>") and hidden
//   Get/SetFileInformationByHandleEx    the target's read-only, hidden and system marks carried
//                                       over to it in place of its own hidden one
//   WriteFile, FlushFileBuffers,        every write checked and the records on the disk before
//   MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
//                                       the new file takes the target's name in one step, so
//                                       the old list is never lost (rename would not replace it)
//   SetConsoleCtrlHandler, SRWLOCK      Ctrl+C, Ctrl+Break or a closed console during a save
//                                       removes the temporary file before the program ends; the
//                                       handler runs on a thread of its own
//   ReadFile                            a load, with its read errors
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "storage/storage.hpp"

namespace {

// A name as given, in UTF-16.
using WideName = wchar_t[MAX_PATH];
// A path as the system resolves it, "\\?\" prefix included, or a temporary name made from one.
using FullPath = wchar_t[1024];

// What a user marks a file with and expects to find on the new one.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

bool ToWideName(const char* utf8, WideName& wide) {
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, wide,
                             static_cast<int>(std::size(wide))) > 0;
}

// The name of the temporary file for path: in the same folder, the target's name (cut to 200
// characters) between a dot and the process and attempt numbers, so that one left by a power
// cut tells what it was. False when it does not fit.
bool TemporaryNameFor(const wchar_t* path, int attempt, FullPath& name) {
  const wchar_t* base = path;
  for (const wchar_t* c = path; *c != L'\0'; ++c)
    if (*c == L'\\' || *c == L'/' || *c == L':') base = c + 1;
  return std::swprintf(name, std::size(name), L"%.*ls.%.200ls.%lu-%d",
                       static_cast<int>(base - path), path, base, GetCurrentProcessId(),
                       attempt) > 0;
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
  FullPath name{};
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
  if (temporary.exists) DeleteFileW(temporary.name);
  temporary.exists = false;
}

// The file may still be open, but it is shared for deletion: it goes when the program ends, and
// meanwhile the save can no longer rename it over the list file.
BOOL WINAPI OnConsoleEnding(DWORD) {
  RemoveTemporaryFile();
  return FALSE;  // the default handler then ends the program, as it would have
}

// The new content's file beside the target: there until it is renamed over the target, removed
// by the destructor otherwise, or by the control handler when the console ends the program first.
class TemporaryFile {
 public:
  explicit TemporaryFile(const wchar_t* target) {
    SetConsoleCtrlHandler(OnConsoleEnding, TRUE);
    TemporaryLock held;
    for (int attempt = 0; attempt < 100 && handle_ == INVALID_HANDLE_VALUE; ++attempt) {
      if (!TemporaryNameFor(target, attempt, temporary.name)) break;
      handle_ = CreateFileW(temporary.name, GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_HIDDEN, nullptr);
      if (handle_ == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    temporary.exists = handle_ != INVALID_HANDLE_VALUE;
  }
  ~TemporaryFile() {
    Close();
    RemoveTemporaryFile();
    SetConsoleCtrlHandler(OnConsoleEnding, FALSE);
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
  bool RenameOver(const wchar_t* target) {
    TemporaryLock held;
    if (!temporary.exists ||
        !MoveFileExW(temporary.name, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return false;
    temporary.exists = false;
    return true;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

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
FileResult WriteReplacement(const wchar_t* path, DWORD marks, const char* bytes, std::size_t size) {
  TemporaryFile file(path);
  if (!file.Created()) return FileResult::OpenFailed;
  // Hidden for as long as it can be, the flush to the disk included.
  bool written = WriteAll(file.handle(), bytes, size) && FlushFileBuffers(file.handle()) &&
                 TakeMarks(file.handle(), marks);
  if (!file.Close() || !written || !file.RenameOver(path)) return FileResult::WriteFailed;
  return FileResult::Done;
}

FileResult ReplaceListFile(const char* name, const char* bytes, std::size_t size) {
  WideName typed;
  if (!ToWideName(name, typed)) return FileResult::OpenFailed;
  // Opened for writing but not cut: only to learn what the target is, and that it may be written.
  HANDLE target = CreateFileW(typed, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (target == INVALID_HANDLE_VALUE)
    return GetLastError() == ERROR_FILE_NOT_FOUND ? WriteReplacement(typed, 0, bytes, size)
                                                  : FileResult::OpenFailed;
  if (GetFileType(target) != FILE_TYPE_DISK) return WriteInPlace(target, bytes, size);
  // The file itself: where the name is a symbolic link, the file it leads to is the one replaced.
  FullPath path;
  BY_HANDLE_FILE_INFORMATION file;
  DWORD length = GetFinalPathNameByHandleW(target, path, static_cast<DWORD>(std::size(path)),
                                           FILE_NAME_NORMALIZED);
  bool known = length > 0 && length < std::size(path) && GetFileInformationByHandle(target, &file);
  CloseHandle(target);
  if (!known) return FileResult::OpenFailed;
  return WriteReplacement(path, file.dwFileAttributes & kKeptAttributes, bytes, size);
}

HANDLE OpenToRead(const char* name) {
  WideName typed;
  if (!ToWideName(name, typed)) return INVALID_HANDLE_VALUE;
  return CreateFileW(typed, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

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

// Reads on to the end, only to count the bytes: a pipe or a device tells no size.
bool CountRest(HANDLE file, std::uint64_t& total) {
  char rest[1 << 16];
  for (std::size_t got = sizeof rest; got == sizeof rest; total += got) {
    got = 0;
    if (!ReadAll(file, rest, sizeof rest, got)) return false;
  }
  return true;
}

FileResult ReadListFile(const char* name, char* bytes, std::size_t capacity, std::size_t& size,
                        std::uint64_t* total) {
  HANDLE file = OpenToRead(name);
  if (file == INVALID_HANDLE_VALUE) return FileResult::OpenFailed;
  size = 0;
  bool read = ReadAll(file, bytes, capacity, size);
  if (read && total) {
    *total = size;
    read = size < capacity || CountRest(file, *total);
  }
  CloseHandle(file);
  return read ? FileResult::Done : FileResult::ReadFailed;
}

}  // namespace

const FileStore kSystemFiles = {ReplaceListFile, ReadListFile};
