// List files on Windows. Names come in UTF-8 and are opened in UTF-16 with the wide API: the
// narrow calls would take their bytes in the ANSI code page and misname the file.
//
// Relies on:
//   MultiByteToWideChar(CP_UTF8)        the name in UTF-16
//   CreateFileW, GetFileType            a first look at the target: missing, not to be written
//                                       (a folder, read-only, locked), a disk file, or a device
//   GetFinalPathNameByHandleW           the file a symbolic link leads to, which is the one
//                                       replaced; the link stays
//   GetTempFileNameW                    the new content goes to a fresh file in the same folder
//   SetFileAttributesW                  an existing target's read-only, hidden and system marks
//                                       carried over
//   WriteFile, FlushFileBuffers,        every write checked and the records on the disk before
//   MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
//                                       the new file takes the target's name in one step, so
//                                       the old list is never lost (rename would not replace it)
//   SetConsoleCtrlHandler               Ctrl+C, Ctrl+Break or a closed console during a save
//                                       removes the temporary file before the program ends
//   ReadFile                            a load, with its read errors
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <iterator>

#include "storage/storage.hpp"

namespace {

// A name as given, in UTF-16.
using WideName = wchar_t[MAX_PATH];
// A path as the system resolves it, "\\?\" prefix included.
using FullPath = wchar_t[1024];

// What a user marks a file with and expects to find on the new one.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

bool ToWideName(const char* utf8, WideName& wide) {
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, wide,
                             static_cast<int>(std::size(wide))) > 0;
}

// The folder part of path, as GetTempFileNameW takes it: "." for the current folder, and "C:."
// for the current folder of drive C: in "C:list.dat". False when it is too long for it.
bool FolderOf(const wchar_t* path, wchar_t (&folder)[MAX_PATH]) {
  std::size_t end = 0;
  for (std::size_t i = 0; path[i] != L'\0'; ++i)
    if (path[i] == L'\\' || path[i] == L'/' || path[i] == L':') end = i + 1;
  if (end + 2 > std::size(folder)) return false;
  std::copy(path, path + end, folder);
  if (end == 0 || path[end - 1] == L':') folder[end++] = L'.';
  folder[end] = L'\0';
  return true;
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

// The temporary file of the save under way, for the console control handler, which runs on a
// thread of its own.
wchar_t temporaryName[MAX_PATH];
std::atomic<bool> temporaryExists{false};

BOOL WINAPI RemoveTemporaryFile(DWORD) {
  if (temporaryExists) DeleteFileW(temporaryName);
  return FALSE;  // the default handler then ends the program, as it would have
}

// Holds the control handler for the duration of one save.
class TemporaryFileGuard {
 public:
  TemporaryFileGuard() { SetConsoleCtrlHandler(RemoveTemporaryFile, TRUE); }
  ~TemporaryFileGuard() {
    temporaryExists = false;
    SetConsoleCtrlHandler(RemoveTemporaryFile, FALSE);
  }
  TemporaryFileGuard(const TemporaryFileGuard&) = delete;
  TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;
};

// The records go to a new file beside the target, which replaces the target only once all of
// them are on the disk; on any failure the new file is removed and the target is untouched.
FileResult WriteReplacement(const wchar_t* path, DWORD attributes, const char* bytes,
                            std::size_t size) {
  wchar_t folder[MAX_PATH];
  if (!FolderOf(path, folder)) return FileResult::OpenFailed;
  TemporaryFileGuard guard;
  if (!GetTempFileNameW(folder, L"wrg", 0, temporaryName)) return FileResult::OpenFailed;
  temporaryExists = true;
  // Shared for deletion, so that the control handler can remove it while it is open.
  HANDLE file = CreateFileW(temporaryName, GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                            TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool saved =
      file != INVALID_HANDLE_VALUE && WriteAll(file, bytes, size) && FlushFileBuffers(file);
  if (file != INVALID_HANDLE_VALUE && !CloseHandle(file)) saved = false;
  saved = saved && (!attributes || SetFileAttributesW(temporaryName, attributes)) &&
          MoveFileExW(temporaryName, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!saved) DeleteFileW(temporaryName);
  return saved ? FileResult::Done : FileResult::WriteFailed;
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

// Reads up to capacity bytes, fewer only at the end of the file; false on a read error.
bool ReadAll(HANDLE file, char* bytes, std::size_t capacity, std::size_t& size) {
  size = 0;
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

FileResult ReadListFile(const char* name, char* bytes, std::size_t capacity, std::size_t& size) {
  HANDLE file = OpenToRead(name);
  if (file == INVALID_HANDLE_VALUE) return FileResult::OpenFailed;
  bool read = ReadAll(file, bytes, capacity, size);
  CloseHandle(file);
  return read ? FileResult::Done : FileResult::ReadFailed;
}

// Read, not measured: a pipe or a device tells no size.
FileResult ReadListFileToEnd(const char* name, char* bytes, std::size_t capacity, std::size_t& size,
                             std::uint64_t& total) {
  HANDLE file = OpenToRead(name);
  if (file == INVALID_HANDLE_VALUE) return FileResult::OpenFailed;
  bool read = ReadAll(file, bytes, capacity, size);
  total = size;
  char rest[1 << 16];
  for (std::size_t got = size == capacity ? sizeof rest : 0; read && got == sizeof rest;) {
    read = ReadAll(file, rest, sizeof rest, got);
    total += got;
  }
  CloseHandle(file);
  return read ? FileResult::Done : FileResult::ReadFailed;
}

}  // namespace

const FileStore kSystemFiles = {ReplaceListFile, ReadListFile, ReadListFileToEnd};
