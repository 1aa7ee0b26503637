// The workbook functions from the workbook module, loaded (dlopen) the first time a command
// needs one, from beside the program: its path relative to the program's own folder
// (/proc/self/exe) is fixed when the build is configured, the same in the build tree and once
// installed. A program that never writes nor reads a workbook never loads the libraries.
#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <string>

#include "workbook/workbook.hpp"

namespace {

using WriteEntry = bool (*)(const SheetToWrite*, int, std::string*);
using ReadEntry = void (*)(const char*, std::size_t, const char*, std::size_t, SheetRead*);

struct Module {
  WriteEntry write = nullptr;
  ReadEntry read = nullptr;
};

std::string ModulePath() {
  std::array<char, 4096> program{};
  const ssize_t length = readlink("/proc/self/exe", program.data(), program.size() - 1);
  if (length <= 0) return WORKREG_WORKBOOK_MODULE;
  std::string path(program.data(), static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/') + 1) + WORKREG_WORKBOOK_MODULE;
}

// Loaded once; both entries none where the module cannot be.
const Module& Loaded() {
  static const Module module = [] {
    Module found;
    void* handle = dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return found;
    found.write = reinterpret_cast<WriteEntry>(dlsym(handle, "workreg_write_workbook"));
    found.read = reinterpret_cast<ReadEntry>(dlsym(handle, "workreg_read_workbook"));
    return found;
  }();
  return module;
}

}  // namespace

std::optional<std::string> WriteWorkbookOnDemand(const SheetToWrite& sheet, WorkbookFormat format) {
  if (Loaded().write == nullptr) return std::nullopt;
  std::string bytes;
  if (!Loaded().write(&sheet, static_cast<int>(format), &bytes)) return std::nullopt;
  return bytes;
}

SheetRead ReadWorkbookOnDemand(std::string_view bytes, std::string_view sheetName) {
  SheetRead sheet;
  if (Loaded().read == nullptr) {
    sheet.problem = WorkbookProblem::Unavailable;
    return sheet;
  }
  Loaded().read(bytes.data(), bytes.size(), sheetName.data(), sheetName.size(), &sheet);
  return sheet;
}
