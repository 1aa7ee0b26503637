// List files held in memory, for the fuzz targets: a handful of named files, some placed before
// the run, among them ones whose reading or writing fails, so that every outcome of the file
// commands can be reached from the console or the command line alone. The calls that the menu
// makes are checked against what it promises the platform files.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace memory_storage {

enum class Fault { None, Read, Write };

// Who names the files: the menu, whose names are typed words and whose saves are the table, or
// the command line, whose names and contents are anything.
enum class Caller { Menu, CommandLine };

// No files at all.
void Reset(Caller caller = Caller::Menu);
// A file as if made before the run. A file with a read fault hands over some bytes and then
// fails; one with a write fault keeps its bytes and fails every save.
void PlaceFile(std::string_view name, std::string_view bytes, Fault fault = Fault::None);
// The named file's bytes, or nullptr when there is no such file.
const std::string* Content(std::string_view name);
// Every file by name, with its bytes.
std::map<std::string, std::string> AllFiles();
// A few list files, placed: "list" of 3 records, "big" of 101, "cut" of 2 and a byte, "junk" of
// every byte value over a whole table and past it, and "unreadable" and "full", whose reading
// and writing fail.
void PlaceSampleFiles();

// Standard input comes from the named file, as far as standardInputId tells; "" for none.
void SetStandardInputFile(std::string_view name);

}  // namespace memory_storage
