// The list file: the table's records 1 to n as a headerless run of 220-byte records, each the
// byte image of one slot, filler bytes included.
#pragma once

#include <cstddef>
#include <cstdint>

void SaveListToFile();
void LoadListFromFile();
// Whether a save or a load has failed in this session, a name refused included: a script that
// pipes a session in learns it from the exit status.
bool AnyFileCommandFailed();
// As at start, nothing failed; for tests.
void ResetFileCommands();

// What became of a file operation; the commands turn it into the operator's message.
enum class FileResult { Done, OpenFailed, WriteFailed, ReadFailed };

// ---------------------------------------------------------------------------------------------
// Where the files are: the system's own, which each platform file provides (storage_posix.cpp,
// storage_windows.cpp), or files in memory that the fuzz targets put in its place. Names are as
// the system takes them (ToSystemName).

struct FileStore {
  // Replaces the file's content with bytes, so that a failure leaves the earlier file untouched.
  FileResult (*replaceFile)(const char* name, const char* bytes, std::size_t size);
  // Reads the file's first bytes, up to capacity, into bytes; size is how many arrived. Given
  // total, also reads on to the file's end to count what a load leaves unread: total is how
  // many bytes the file holds in all.
  FileResult (*readFile)(const char* name, char* bytes, std::size_t capacity, std::size_t& size,
                         std::uint64_t* total);
};

extern const FileStore kSystemFiles;

// The store the commands use: the system's, or the one put in its place.
const FileStore& Files();
// From now on the commands use store, which must outlive its use; for tests and fuzz targets.
void UseFileStore(const FileStore& store);
