// On Windows the workbook libraries are linked into workreg.exe statically, as all of its
// libraries are: they add nothing to a start that a module of their own would spare.
#include "workbook/workbook.hpp"

std::optional<std::string> WriteWorkbookOnDemand(const SheetToWrite& sheet, WorkbookFormat format) {
  return WriteWorkbook(sheet, format);
}

SheetRead ReadWorkbookOnDemand(std::string_view bytes, std::string_view sheetName) {
  return ReadWorkbook(bytes, sheetName);
}
