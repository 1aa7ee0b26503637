// The entry points of the workbook module, which the program loads only when a command needs
// it (on_demand_posix.cpp): the module carries libxlsxwriter, libzip and expat, whose loading
// would otherwise be part of every start. C names, so that dlsym finds them as they are.
#include <cstddef>
#include <string>

#include "workbook/workbook.hpp"

extern "C" {

bool workreg_write_workbook(const SheetToWrite* sheet, int format, std::string* bytes) {
  std::optional<std::string> written = WriteWorkbook(*sheet, static_cast<WorkbookFormat>(format));
  if (written) *bytes = std::move(*written);
  return written.has_value();
}

void workreg_read_workbook(const char* bytes, std::size_t size, const char* sheetName,
                           std::size_t nameSize, SheetRead* sheet) {
  *sheet = ReadWorkbook({bytes, size}, {sheetName, nameSize});
}
}
