// List files on POSIX systems.
#include <cstdio>

#include "console/console.hpp"
#include "storage/storage.hpp"

namespace storage_platform {

FileResult WriteListFile(const char* name, const char* bytes, std::size_t size) {
  char path[512];
  if (!console_platform::ToTypedCharset(name, path, sizeof path)) return FileResult::OpenFailed;
  std::FILE* output = std::fopen(path, "wb");
  if (!output) return FileResult::OpenFailed;
  bool written = std::fwrite(bytes, 1, size, output) == size;
  return std::fclose(output) == 0 && written ? FileResult::Done : FileResult::WriteFailed;
}

FileResult ReadListFile(const char* name, char* bytes, std::size_t capacity, std::size_t& size) {
  char path[512];
  if (!console_platform::ToTypedCharset(name, path, sizeof path)) return FileResult::OpenFailed;
  std::FILE* output = std::fopen(path, "rb");
  if (!output) return FileResult::OpenFailed;
  size = std::fread(bytes, 1, capacity, output);
  bool failed = std::ferror(output);
  std::fclose(output);
  return failed ? FileResult::ReadFailed : FileResult::Done;
}

}  // namespace storage_platform
