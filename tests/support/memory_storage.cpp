#include "tests/support/memory_storage.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "records/records.hpp"
#include "storage/storage.hpp"
#include "tests/support/require.hpp"

namespace {

struct File {
  std::string name;
  std::string bytes;
  memory_storage::Fault fault = memory_storage::Fault::None;
};

// Saving under a new name once every place is taken fails as a folder without room would.
std::array<File, 8> files;
std::size_t fileCount = 0;

// A name is one word the operator typed: never empty, never cut, never holding white space.
void RequireTypedName(const char* name) {
  const void* end = std::memchr(name, '\0', 100);
  Require(end != nullptr, "a file name is at most 99 bytes");
  std::string_view word(name, static_cast<std::size_t>(static_cast<const char*>(end) - name));
  Require(!word.empty(), "a file name is not empty");
  Require(word.find_first_of(" \t\n\v\f\r") == std::string_view::npos, "a file name is one word");
}

File* Find(std::string_view name) {
  auto end = files.begin() + static_cast<std::ptrdiff_t>(fileCount);
  auto file = std::find_if(files.begin(), end, [&](const File& f) { return f.name == name; });
  return file == end ? nullptr : &*file;
}

FileResult ReplaceFile(const char* name, const char* bytes, std::size_t size) {
  RequireTypedName(name);
  Require(size == static_cast<std::size_t>(n) * sizeof(TJes) && n >= 0 && n <= kCapacity,
          "a save writes records 1 to n, at most 99 of them");
  Require(bytes == reinterpret_cast<const char*>(&T[1]), "a save starts at slot 1");
  File* file = Find(name);
  if (!file) {
    if (fileCount == files.size()) return FileResult::OpenFailed;
    file = &files[fileCount++];
    *file = {name, {}, memory_storage::Fault::None};
  }
  if (file->fault == memory_storage::Fault::Write) return FileResult::WriteFailed;
  file->bytes.assign(bytes, size);
  return FileResult::Done;
}

FileResult ReadFile(const char* name, char* bytes, std::size_t capacity, std::size_t& size,
                    FileExtent* extent) {
  RequireTypedName(name);
  const File* file = Find(name);
  if (!file) return FileResult::OpenFailed;
  if (extent) *extent = {file->bytes.size(), true};
  size = std::min(capacity, file->bytes.size());
  std::memcpy(bytes, file->bytes.data(), size);
  if (file->fault != memory_storage::Fault::Read) return FileResult::Done;
  // Half the file arrived before the error: none of it may reach the table.
  size /= 2;
  return FileResult::ReadFailed;
}

// Each file in memory is a regular file in one folder.
std::vector<Leftover> Leftovers(const char* name) {
  std::vector<Leftover> found;
  for (const File& file : std::span(files.data(), fileCount))
    if (IsTemporaryNameOf(file.name, name)) found.push_back({file.name, file.bytes.size()});
  std::ranges::sort(found, {}, &Leftover::name);
  return found;
}

// A file is the place it holds; equal names are the same file, and a missing one is none.
FileId IdOf(const File* file) {
  if (!file) return {};
  return {0, static_cast<std::uint64_t>(file - files.data()) + 1, 0, true};
}

FileId FileIdOf(const char* name) {
  return IdOf(Find(name));
}

// The file that standard input is read from, if any.
std::string standardInput;

FileId StandardInputId() {
  return standardInput.empty() ? FileId{} : IdOf(Find(standardInput));
}

const FileStore kMemoryFiles = {ReplaceFile, ReadFile, Leftovers, FileIdOf, StandardInputId};

}  // namespace

namespace memory_storage {

void Reset() {
  UseFileStore(kMemoryFiles);
  fileCount = 0;
  standardInput.clear();
}

void PlaceFile(std::string_view name, std::string_view bytes, Fault fault) {
  Require(fileCount < files.size(), "the harness places no more files than it holds");
  files[fileCount++] = {std::string(name), std::string(bytes), fault};
}

const std::string* Content(std::string_view name) {
  const File* file = Find(name);
  return file ? &file->bytes : nullptr;
}

const FileStore& Files() {
  return kMemoryFiles;
}

void SetStandardInputFile(std::string_view name) {
  standardInput = name;
}

}  // namespace memory_storage
