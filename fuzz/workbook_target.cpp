// The workbook reader over arbitrary bytes, as an .xlsx or .ods that anyone may have made: it
// never crashes, stays inside its bounds, and either reads a sheet or tells one problem.
#include <cstdint>
#include <string_view>

#include "tests/support/require.hpp"
#include "workbook/workbook.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first sheet, and one named as both the program's and LibreOffice's first are.
  for (const std::string_view name : {"", "Работы", "Sheet1"}) {
    const SheetRead sheet = ReadWorkbook(bytes, name);
    if (sheet.problem != WorkbookProblem::None) {
      Require(sheet.cells.empty(), "a refused workbook gives no cells");
      continue;
    }
    Require(name.empty() || sheet.name == name, "the sheet read is the one asked for");
    Require(sheet.cells.size() <= kCells, "no more cells than the bound");
    std::size_t text = 0;
    for (const CellRead& cell : sheet.cells) {
      Require(!cell.text.empty() && !cell.name.empty(),
              "every cell read shows text and has a name");
      text += cell.text.size();
    }
    Require(text <= kTextBytes, "no more text than the bound");
  }
  return 0;
}
