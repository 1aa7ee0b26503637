#include "tests/support/memory_storage.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/files.hpp"
#include "records/records.hpp"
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
memory_storage::Caller caller = memory_storage::Caller::Menu;

// A name the operator typed: never empty, never cut, never holding a line end, never with a
// blank at either end; through a pipe one word.
void RequireTypedName(const char* name) {
  const void* end = std::memchr(name, '\0', 100);
  Require(end != nullptr, "a file name is at most 99 bytes");
  std::string_view word(name, static_cast<std::size_t>(static_cast<const char*>(end) - name));
  Require(!word.empty(), "a file name is not empty");
  Require(word.find('\n') == std::string_view::npos, "a file name is on one line");
  Require(word.find_first_of(" \t\v\f\r") != 0 && word.find_last_of(" \t\v\f\r") != word.size() - 1,
          "a file name has no blank at either end");
}

File* Find(std::string_view name) {
  auto end = files.begin() + static_cast<std::ptrdiff_t>(fileCount);
  auto file = std::find_if(files.begin(), end, [&](const File& f) { return f.name == name; });
  return file == end ? nullptr : &*file;
}

// The menu saves whole records, at most 99 of them, under a name typed.
void RequireMenuSave(const char* name, std::size_t size) {
  RequireTypedName(name);
  Require(size % sizeof(TJes) == 0 && size <= kCapacity * sizeof(TJes),
          "a save writes whole records, at most 99 of them");
}

// Given asRead, only over the file as it was read.
FileResult ReplaceFile(const char* name, const char* bytes, std::size_t size,
                       const AsRead* asRead) {
  if (caller == memory_storage::Caller::Menu) RequireMenuSave(name, size);
  File* file = Find(name);
  if (asRead && (file ? !asRead->exists || file->bytes != asRead->bytes : asRead->exists))
    return FileResult::Changed;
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
  if (caller == memory_storage::Caller::Menu) RequireTypedName(name);
  const File* file = Find(name);
  if (!file) return FileResult::Missing;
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

// Files in memory have one name each; a backup of one is a copy.
bool NoLink(const char*, const char*) {
  return false;
}

std::vector<std::string> EndingsBeside(const char* name) {
  const std::string_view last = name;
  std::vector<std::string> endings;
  for (const File& file : std::span(files.data(), fileCount))
    if (std::string_view(file.name).starts_with(last))
      endings.push_back(file.name.substr(last.size()));
  return endings;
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

// Output in memory goes to no file.
FileId StandardOutputId() {
  return {};
}

// Files in memory fail for no reason a system would give, and nothing but the file refuses.
int NoSystemError() {
  return 0;
}
Refuser TheFileItself() {
  return Refuser::File;
}

// Nobody else holds a file in memory.
HoldResult TakeHold(const char* /*name*/, std::chrono::steady_clock::duration /*wait*/,
                    Hold& /*hold*/, Holder& /*holder*/, int& /*error*/) {
  return HoldResult::Taken;
}

using Told = FilesTellingWhy<ReplaceFile, ReadFile, NoSystemError, TheFileItself>;

const FileStore kMemoryFiles = {
    Told::ReplaceFile, Told::ReplaceAsRead, Told::ReadFile, Leftovers, FileIdOf,
    StandardInputId,   StandardOutputId,    TakeHold,       NoLink,    EndingsBeside};

}  // namespace

namespace memory_storage {

void Reset(Caller newCaller) {
  UseFileStore(kMemoryFiles);
  fileCount = 0;
  caller = newCaller;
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

std::map<std::string, std::string> AllFiles() {
  std::map<std::string, std::string> all;
  for (std::size_t k = 0; k < fileCount; ++k)
    all[files[k].name] = files[k].bytes;
  return all;
}

namespace {

// count records of 220 bytes, each its number's byte repeated, with zero bytes here and there.
std::string Records(std::size_t count) {
  std::string bytes;
  for (std::size_t i = 1; i <= count; ++i) {
    std::string record(sizeof(TJes), static_cast<char>('0' + i % 10));
    for (std::size_t at = i % 7; at < record.size(); at += 23)
      record[at] = '\0';
    bytes += record;
  }
  return bytes;
}

// Every byte value in turn, over a whole table and a little past it.
std::string Garbage() {
  std::string bytes(kCapacity * sizeof(TJes) + 7, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(i * 7 + 1);
  return bytes;
}

}  // namespace

void PlaceSampleFiles() {
  static const std::string small = Records(3), big = Records(101), cut = Records(2) + "x";
  static const std::string garbage = Garbage();
  PlaceFile("list", small);
  PlaceFile("big", big);
  PlaceFile("cut", cut);
  PlaceFile("junk", garbage);
  PlaceFile("unreadable", big, Fault::Read);
  PlaceFile("full", small, Fault::Write);
}

void SetStandardInputFile(std::string_view name) {
  standardInput = name;
}

}  // namespace memory_storage
