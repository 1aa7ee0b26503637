#include "listfile/list_file.hpp"

#include <utility>

#include "platform/text_streams.hpp"

namespace {

constexpr std::size_t kListBytes = kCapacity * sizeof(TJes);

char* ImageOf(Register& list) {
  return reinterpret_cast<char*>(list.Slots().data());
}

bool ReadStandardInputList(char* bytes, std::size_t& size, FileExtent& extent) {
  return ReadStandardInput(bytes, kListBytes, size) &&
         MeasureStream(size, kListBytes, extent, ReadStandardInput);
}

// The register holds whole records only.
void CountWholeRecords(LoadedList& loaded) {
  loaded.list.SetCount(static_cast<int>(loaded.bytes / sizeof(TJes)));
}

}  // namespace

bool LoadedList::TakenInPart() const {
  return !failure && (extent.bytes % sizeof(TJes) != 0 || extent.bytes / sizeof(TJes) > kCapacity);
}

LoadedList LoadList(const std::string& name, Measure measure) {
  LoadedList loaded;
  FileExtent* extent = measure == Measure::Extent ? &loaded.extent : nullptr;
  loaded.failure =
      Files().readFile(name.c_str(), ImageOf(loaded.list), kListBytes, loaded.bytes, extent);
  CountWholeRecords(loaded);
  return loaded;
}

LoadedList LoadStandardInputList() {
  LoadedList loaded;
  if (!ReadStandardInputList(ImageOf(loaded.list), loaded.bytes, loaded.extent))
    loaded.failure = FileFailure{FileResult::ReadFailed};
  CountWholeRecords(loaded);
  return loaded;
}

FileOutcome SaveList(const std::string& name, const Register& list) {
  const std::optional<WriteFailure> failed = SaveList(name, list, Backup{});
  if (!failed) return std::nullopt;
  return failed->failure;
}

std::optional<WriteFailure> SaveList(const std::string& name, const Register& list,
                                     const Backup& backup) {
  return ReplaceBackingUp(name, backup, reinterpret_cast<const char*>(list.Slots().data()),
                          static_cast<std::size_t>(list.Count()) * sizeof(TJes));
}

UpdateOutcome UpdateList(const std::string& name, Missing missing,
                         const std::function<bool(Register&)>& change, const Backup& backup) {
  LoadedList loaded;
  if (missing == Missing::Fails || Files().fileId(name.c_str()).known) {
    loaded = LoadList(name);
    if (loaded.failure) return {UpdateOutcome::Failed, {}, WriteFailure{name, *loaded.failure}};
    if (loaded.TakenInPart()) return {UpdateOutcome::TakenInPart, loaded.extent, {}};
  }
  if (!change(loaded.list)) return {UpdateOutcome::Refused, {}, {}};
  if (auto failed = SaveList(name, loaded.list, backup))
    return {UpdateOutcome::Failed, {}, std::move(failed)};
  return {UpdateOutcome::Written, {}, {}};
}
