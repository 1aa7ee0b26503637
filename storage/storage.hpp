// The list file: the table's records 1 to n as a headerless run of 220-byte records, each the
// byte image of one slot, filler bytes included.
#pragma once

#include <cstddef>

void SaveListToFile();
void LoadListFromFile();

// What became of a file operation; the commands turn it into the operator's message.
enum class FileResult { Done, OpenFailed, WriteFailed, ReadFailed };

// ---------------------------------------------------------------------------------------------
// What each platform file provides (storage_posix.cpp, storage_windows.cpp). Names are the
// CP866 bytes the operator typed, at most 99 of them.
namespace storage_platform {

// Replaces the file's content with bytes, so that a failure leaves the earlier file untouched.
FileResult WriteListFile(const char* name, const char* bytes, std::size_t size);
// Reads the file's first bytes, up to capacity, into bytes; size is how many arrived.
FileResult ReadListFile(const char* name, char* bytes, std::size_t capacity, std::size_t& size);

}  // namespace storage_platform
