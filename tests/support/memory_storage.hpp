// List files held in memory, for the fuzz targets: a handful of named files, some placed before
// the run, among them ones whose reading or writing fails, so that every outcome of the file
// commands can be reached from the console alone. The calls that the commands make are checked
// against what the storage interface promises its platform files.
#pragma once

#include <string>
#include <string_view>

#include "storage/storage.hpp"

namespace memory_storage {

enum class Fault { None, Read, Write };

// No files at all.
void Reset();
// A file as if made before the run. A file with a read fault hands over some bytes and then
// fails; one with a write fault keeps its bytes and fails every save.
void PlaceFile(std::string_view name, std::string_view bytes, Fault fault = Fault::None);
// The named file's bytes, or nullptr when there is no such file.
const std::string* Content(std::string_view name);

// The store itself, for tests that call it directly.
const FileStore& Files();
// Standard input comes from the named file, as far as standardInputId tells; "" for none.
void SetStandardInputFile(std::string_view name);

}  // namespace memory_storage
