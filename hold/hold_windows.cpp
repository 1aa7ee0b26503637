// The hold's lock files on Windows. Names come in UTF-8 and are opened in UTF-16 with the wide
// API, as the list files are.
//
// Relies on:
//   CreateFileW(CREATE_NEW)             the lock file made only where there is none; opened
//                                       with every share, FILE_SHARE_DELETE included, so that
//                                       reading it never keeps its holder from removing it
//   LockFileEx, UnlockFileEx            the system's lock on one byte far past the text, which
//                                       native fcntl locks see under wine; freed by the system
//                                       when its holder dies
//   WriteFile with an OVERLAPPED        the text written at its start, again by the refresher
//   FlushFileBuffers                    and on the disk before anyone is told it is held
//   OpenProcess, GetProcessTimes        whether a process of this machine lives, and since when
//   GetUserNameW, GetComputerNameW      the holder's user and machine
//   CreateThread, events                the refresher's own thread, stopped by an event
//   DeleteFileW, SRWLOCK                the lock file of the hold in force removed by the list
//                                       file's console handler, on a thread of its own
// A free system lock is never taken for a dead holder here: a Windows program cannot tell a
// network folder's locks from a local disk's as surely as the file system's type tells on
// POSIX, so a holder on another machine is judged by its lock file's refreshes alone.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <array>
#include <string>

#include "charset/charset.hpp"
#include "hold/hold.hpp"

struct OpenLockFile {
  HANDLE handle;
};

void LockFileClose::operator()(OpenLockFile* file) const {
  CloseHandle(file->handle);
  delete file;
}

struct Refresher {
  HANDLE stop;
  HANDLE thread;
  void (*tick)(void*);
  void* context;
};

void RefresherStop::operator()(Refresher* refresher) const {
  SetEvent(refresher->stop);
  WaitForSingleObject(refresher->thread, INFINITE);
  CloseHandle(refresher->thread);
  CloseHandle(refresher->stop);
  delete refresher;
}

const std::string_view kFolderSeparators = "\\/:";

namespace {

// The lock file of the hold in force, as the console's handler sees it on a thread of its own.
SRWLOCK heldLock = SRWLOCK_INIT;
std::wstring heldLockName;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kMostText = 4096;  // far more than a lock file of ours holds

std::wstring Wide(const std::string& utf8) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), length);
  wide.pop_back();
  return wide;
}

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFU);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32U);
  return at;
}

bool WriteAt0(HANDLE file, std::string_view text) {
  OVERLAPPED at = At(0);
  DWORD wrote = 0;
  return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &wrote, &at) &&
         wrote == text.size();
}

// A lock file removed while someone still reads it keeps its name until they close it, and
// refuses every open meanwhile: it is on its way out, and the next look finds it gone.
bool IsThere(DWORD error) {
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
         error == ERROR_ACCESS_DENIED;
}

HANDLE OpenExisting(const std::string& name, DWORD access) {
  return CreateFileW(Wide(name).c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::uint64_t StartOf(HANDLE process) {
  FILETIME created;
  FILETIME exited;
  FILETIME kernel;
  FILETIME user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (std::uint64_t{created.dwHighDateTime} << 32U) | created.dwLowDateTime;
}

std::string MachineName() {
  std::array<wchar_t, MAX_COMPUTERNAME_LENGTH + 1> name{};
  DWORD size = name.size();
  if (!GetComputerNameW(name.data(), &size)) return {};
  return Utf8FromUtf16(std::wstring_view(name.data(), size));
}

std::string UserName() {
  std::array<wchar_t, 257> name{};
  DWORD size = name.size();
  if (!GetUserNameW(name.data(), &size) || size == 0) return {};
  return Utf8FromUtf16(std::wstring_view(name.data(), size - 1));
}

DWORD WINAPI RefreshEvery(void* context) {
  auto* refresher = static_cast<Refresher*>(context);
  const DWORD every = static_cast<DWORD>(
      std::chrono::duration_cast<std::chrono::milliseconds>(kRefreshEvery).count());
  while (WaitForSingleObject(refresher->stop, every) == WAIT_TIMEOUT)
    refresher->tick(refresher->context);
  return 0;
}

}  // namespace

void RemoveHeldLockFile() {
  AcquireSRWLockExclusive(&heldLock);
  if (!heldLockName.empty()) DeleteFileW(heldLockName.c_str());
  ReleaseSRWLockExclusive(&heldLock);
}

void NoteHeld(const std::string& lockName) {
  std::wstring wide = Wide(lockName);
  AcquireSRWLockExclusive(&heldLock);
  heldLockName.swap(wide);
  ReleaseSRWLockExclusive(&heldLock);
}

void NoteReleased() {
  std::wstring none;
  AcquireSRWLockExclusive(&heldLock);
  heldLockName.swap(none);
  ReleaseSRWLockExclusive(&heldLock);
}

// Looked up once per process, not per hold, as on POSIX: a Windows process has no fork to
// become another holder by.
Holder ThisProcess() {
  static const Holder self = [] {
    Holder made;
    made.user = UserName();
    made.machine = MachineName();
    made.process = GetCurrentProcessId();
    made.space = "windows " + made.machine;
    made.started = StartOf(GetCurrentProcess());
    return made;
  }();
  return self;
}

ProcessState StateOf(std::string_view space, std::uint64_t process, std::uint64_t started) {
  static const std::string ours = ThisProcess().space;
  if (space != ours || process == 0 || process > MAXDWORD) return ProcessState::Unknown;
  HANDLE handle =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process));
  if (!handle)
    return GetLastError() == ERROR_INVALID_PARAMETER ? ProcessState::Gone : ProcessState::Unknown;
  DWORD code = 0;
  const bool running = GetExitCodeProcess(handle, &code) && code == STILL_ACTIVE;
  const bool same = StartOf(handle) == started;
  CloseHandle(handle);
  return running && same ? ProcessState::Alive : ProcessState::Gone;
}

Made MakeLockFile(const std::string& name, std::string_view content, LockFilePtr& file,
                  int& error) {
  // Made before the file, so that running out of memory leaves none behind.
  auto made = std::make_unique<OpenLockFile>(OpenLockFile{INVALID_HANDLE_VALUE});
  const std::wstring wide = Wide(name);
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = static_cast<int>(GetLastError());
    return IsThere(static_cast<DWORD>(error)) ? Made::Exists : Made::Failed;
  }
  made->handle = handle;
  file.reset(made.release());
  OVERLAPPED at = At(kSystemLockOffset);
  LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
  if (WriteAt0(handle, content) && FlushFileBuffers(handle)) return Made::Made;
  error = static_cast<int>(GetLastError());
  DeleteFileW(Wide(name).c_str());
  file.reset();
  return Made::Failed;
}

bool RewriteLockFile(OpenLockFile& file, std::string_view content) {
  return WriteAt0(file.handle, content);
}

std::unique_ptr<Refresher, RefresherStop> StartRefresher(void (*tick)(void*), void* context) {
  auto* refresher =
      new Refresher{CreateEventW(nullptr, TRUE, FALSE, nullptr), nullptr, tick, context};
  refresher->thread = CreateThread(nullptr, 0, RefreshEvery, refresher, 0, nullptr);
  if (!refresher->stop || !refresher->thread) {
    // Without its refresher a hold still holds; a waiter elsewhere may only take it for stale
    // sooner.
    if (refresher->stop) CloseHandle(refresher->stop);
    delete refresher;
    return nullptr;
  }
  return std::unique_ptr<Refresher, RefresherStop>(refresher);
}

LockFileSeen ReadLockFile(const std::string& name) {
  LockFileSeen seen;
  HANDLE handle = OpenExisting(name, GENERIC_READ);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && !IsThere(error))
      seen.error = static_cast<int>(error);
    return seen;
  }
  std::array<char, kMostText> text{};
  DWORD got = 0;
  if (ReadFile(handle, text.data(), kMostText, &got, nullptr))
    seen = {true, std::string(text.data(), got), 0};
  else
    seen.error = static_cast<int>(GetLastError());
  CloseHandle(handle);
  return seen;
}

bool SystemLockFree(const std::string& name) {
  HANDLE handle = OpenExisting(name, GENERIC_READ);
  if (handle == INVALID_HANDLE_VALUE) return false;
  OVERLAPPED at = At(kSystemLockOffset);
  const bool free =
      LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
  if (free) UnlockFileEx(handle, 0, 1, 0, &at);
  CloseHandle(handle);
  return free;
}

bool LocksShared(const std::string& /*name*/) {
  return false;
}

bool LocksShared(const OpenLockFile& /*file*/) {
  return false;
}

bool RemoveLockFile(const std::string& name) {
  return DeleteFileW(Wide(name).c_str());
}

void Nap(std::chrono::milliseconds time) {
  Sleep(static_cast<DWORD>(time.count()));
}
