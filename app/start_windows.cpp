// workreg-start.exe, behind the Start-menu entry: runs workreg.exe, which lies beside it, in the
// console it was started in, with the Documents folder of whoever starts it as the current
// folder, so that list files are saved there. A shortcut could only name one fixed folder to
// start in, chosen when it is made, and an installation for all users makes it once for every
// user; Documents differs from one user to the next and may have been moved (to OneDrive, a
// network share, another disk), which no environment variable tells. So it is asked of the
// shell at every start.
//
// workreg-start.exe /cmd, behind the Start menu's command prompt: the command interpreter instead,
// in the same folder, with this program's folder first on its PATH, so that workreg is at hand
// there whether or not the installation added it to the PATH of the system.
//
// Relies on:
//   SHGetKnownFolderPath(FOLDERID_Documents)   the user's Documents, wherever it has been moved
//   SetCurrentDirectoryW                       the folder workreg.exe names its list files from
//   GetModuleFileNameW, CreateProcessW         workreg.exe beside this program, in its console
//   GetEnvironmentVariableW(ComSpec, PATH),    the command interpreter, which inherits the PATH
//   SetEnvironmentVariableW(PATH)              set here
//   SetConsoleCtrlHandler                      Ctrl+C ends workreg.exe as it always does, while
//                                              this program waits on to hand its status back
//   MessageBoxW                                a start that fails says why: the window it was
//                                              started in closes with it
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <shlobj.h>
#include <windows.h>

#include <string>
#include <string_view>

namespace {

std::wstring DocumentsFolder() {
  PWSTR path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_CREATE, nullptr, &path)))
    folder = path;
  CoTaskMemFree(path);
  return folder;
}

// With its closing backslash.
std::wstring FolderOfThisProgram() {
  std::wstring path(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  path.erase(path.find_last_of(L'\\') + 1);
  return path;
}

// Empty when the variable is not set.
std::wstring Environment(const wchar_t* name) {
  std::wstring value(GetEnvironmentVariableW(name, nullptr, 0), L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size())));
  return value;
}

// The interpreter of whoever starts it, with workreg's folder put first on its PATH.
std::wstring CommandInterpreterWithWorkreg() {
  std::wstring folder = FolderOfThisProgram();
  folder.pop_back();
  std::wstring path = Environment(L"PATH");
  SetEnvironmentVariableW(L"PATH", (path.empty() ? folder : folder + L";" + path).c_str());
  return Environment(L"ComSpec");
}

int Fail(const wchar_t* what) {
  MessageBoxW(nullptr, what, L"Реестр работ", MB_OK | MB_ICONERROR);
  return 1;
}

// Ctrl+C and Ctrl+Break reach every program of the console: this one lets workreg.exe end and
// hands on its status. A handler, not SetConsoleCtrlHandler(nullptr, TRUE), whose "ignore"
// workreg.exe would inherit.
BOOL WINAPI KeepWaiting(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

// The program's status, or 1 when it could not be started.
int RunInThisConsole(const std::wstring& program) {
  std::wstring command_line = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  SetConsoleCtrlHandler(KeepWaiting, TRUE);
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &started))
    return Fail((L"Не удалось запустить " + program).c_str());
  CloseHandle(started.hThread);
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(started.hProcess, &status);
  CloseHandle(started.hProcess);
  return static_cast<int>(status);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring documents = DocumentsFolder();
  if (documents.empty() || !SetCurrentDirectoryW(documents.c_str()))
    return Fail(L"Папка «Документы» не найдена.");
  if (argc > 1 && std::wstring_view(argv[1]) == L"/cmd") {
    std::wstring interpreter = CommandInterpreterWithWorkreg();
    if (interpreter.empty())
      return Fail(L"Командная строка не найдена: не задана переменная ComSpec.");
    return RunInThisConsole(interpreter);
  }
  return RunInThisConsole(FolderOfThisProgram() + L"workreg.exe");
}
