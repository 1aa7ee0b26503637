/*
 * Loads list files into a register as raw record bytes and writes registers back over them, with a
 * backup where one is asked for. Both kinds of write go through UnderHold, which takes the file's
 * hold and then runs an attempt under it, again if the file changed meanwhile. ChangeOnce loads,
 * lets the caller's function edit the register and saves; ReplaceSeen saves a ready register after
 * comparing the file with what was seen earlier. The deadline set before the hold is awaited is
 * passed down to the compared replace.
 */
#include "listfile/list_file.hpp"

#include <utility>

#include "platform/text_streams.hpp"

namespace {

// With 99 records of 220 bytes this is 21780 bytes, the most that a load puts in the slots.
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
  // The division drops a short last record: 450 bytes give a count of 2, and the 10 bytes left
  // over stay in the third slot, uncounted.
  loaded.list.SetCount(static_cast<int>(loaded.bytes / sizeof(TJes)));
}

}  // namespace

bool LoadedList::TakenInPart() const {
  // True for 450 bytes, as 10 are left over, and for 22000, which is 100 whole records. It judges
  // by extent, so the load must have measured it.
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

namespace {

// How often a change starts again from a fresh read of a file that was changed under it.
constexpr int kAttempts = 5;

const char* BytesOf(const Register& list) {
  return reinterpret_cast<const char*>(list.Slots().data());
}

std::size_t SizeOf(const Register& list) {
  return static_cast<std::size_t>(list.Count()) * sizeof(TJes);
}

bool Changed(const UpdateOutcome& outcome) {
  return outcome.kind == UpdateOutcome::Failed &&
         outcome.failure->failure.kind == FileResult::Changed;
}

// Takes the hold of name and runs attempt under it, again while attempt finds the file changed.
template <class Attempt>
UpdateOutcome UnderHold(const std::string& name, std::chrono::seconds wait, Attempt attempt) {
  // Counted from before the hold is awaited, so time spent waiting for it is taken from what the
  // attempts have left.
  const auto until = std::chrono::steady_clock::now() + wait;
  Hold hold;
  UpdateOutcome outcome{UpdateOutcome::Held, {}, {}, {}};
  int error = 0;
  switch (Files().takeHold(name.c_str(), wait, hold, outcome.holder, error)) {
    case HoldResult::Held:
      return outcome;
    case HoldResult::Failed: {
      // The lock file is made beside a list file that is there by its folder's leave; where
      // the list file is not, its folder may well not be there either.
      const Refuser refuser = Files().fileId(name.c_str()).known ? Refuser::Folder : Refuser::File;
      return {UpdateOutcome::Failed,
              {},
              WriteFailure{name, {FileResult::OpenFailed, error, refuser}},
              {}};
    }
    case HoldResult::Taken:
      break;
  }
  // The outcome still says Held here, so the first pass needs i == 0 to run. A fifth Changed is
  // returned to the caller as the failure.
  for (int i = 0; i < kAttempts && (i == 0 || Changed(outcome)); ++i)
    outcome = attempt(until);
  return outcome;
}

UpdateOutcome ChangeOnce(const std::string& name, Missing missing,
                         const std::function<bool(Register&)>& change, const Backup& backup,
                         std::chrono::steady_clock::time_point until) {
  LoadedList loaded = LoadList(name);
  const bool none =
      missing == Missing::IsEmpty && loaded.failure && loaded.failure->kind == FileResult::Missing;
  // A fresh load clears the failure and leaves no bytes, so change starts from an empty register.
  if (none) loaded = LoadedList{};
  if (loaded.failure) return {UpdateOutcome::Failed, {}, WriteFailure{name, *loaded.failure}, {}};
  if (loaded.TakenInPart()) return {UpdateOutcome::TakenInPart, loaded.extent, {}, {}};
  // Copied before change runs, because change edits the very slots these bytes come from.
  const std::string before(BytesOf(loaded.list), loaded.bytes);
  const AsRead asRead{!none, before, until};
  // Refusal returns before ReplaceBackingUp, so it leaves no backup behind either.
  if (!change(loaded.list)) return {UpdateOutcome::Refused, {}, {}, {}};
  if (auto failed =
          ReplaceBackingUp(name, backup, BytesOf(loaded.list), SizeOf(loaded.list), &asRead))
    return {UpdateOutcome::Failed, {}, std::move(failed), {}};
  return {UpdateOutcome::Written, {}, {}, {}};
}

bool IsOf(const ListSeen& seen, const std::string& name) {
  // The same name is enough even if it now leads to another file; the contents are compared later
  // anyway.
  return seen.name == name || SameFile(Files().fileId(name.c_str()), seen.id);
}

UpdateOutcome Written(std::optional<WriteFailure> failed) {
  if (failed) return {UpdateOutcome::Failed, {}, std::move(failed), {}};
  return {UpdateOutcome::Written, {}, {}, {}};
}

// The file seen is of, replaced only if it still holds what seen says, until the rename where
// the register could hold all of it (not past 99 records).
UpdateOutcome ReplaceSeen(const std::string& name, const Register& list, const ListSeen& seen,
                          const Backup& backup, std::chrono::steady_clock::time_point until) {
  const LoadedList now = LoadList(name);
  const std::string_view bytes(BytesOf(now.list), now.bytes);
  // A file that can't be read, a missing one included, counts as changed too.
  if (now.failure || bytes != seen.bytes)
    return Written(WriteFailure{name, {FileResult::Changed, 0}});
  const AsRead asRead{true, bytes, until};
  // False for a file of 22000 bytes, of which 21780 were loaded: the bytes compared above are then
  // not the whole file, so the replace goes ahead without asRead.
  const bool whole = now.extent.exact && now.extent.bytes == now.bytes;
  return Written(
      ReplaceBackingUp(name, backup, BytesOf(list), SizeOf(list), whole ? &asRead : nullptr));
}

}  // namespace

UpdateOutcome UpdateList(const std::string& name, Missing missing,
                         const std::function<bool(Register&)>& change, const Backup& backup,
                         std::chrono::seconds wait) {
  return UnderHold(name, wait, [&](std::chrono::steady_clock::time_point until) {
    return ChangeOnce(name, missing, change, backup, until);
  });
}

ListSeen SeenAs(const std::string& name, const Register& list, std::size_t bytes) {
  return {name, Files().fileId(name.c_str()), std::string(BytesOf(list), bytes)};
}

UpdateOutcome ReplaceList(const std::string& name, const Register& list, const ListSeen* seen,
                          const Backup& backup, std::chrono::seconds wait) {
  // A seen that belongs to another file is ignored, and the write then replaces whatever name
  // holds.
  const bool compared = seen && IsOf(*seen, name);
  return UnderHold(name, wait, [&](std::chrono::steady_clock::time_point until) {
    if (compared) return ReplaceSeen(name, list, *seen, backup, until);
    return Written(ReplaceBackingUp(name, backup, BytesOf(list), SizeOf(list)));
  });
}
