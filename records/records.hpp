// The register: a fixed table of work records and its count, as a value that knows neither the
// console nor files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "charset/eight_bytes.hpp"

// One work record. Its byte image is a record of the list file, so the layout is the format:
// five zero-terminated CP866 strings in fixed fields; the bytes after a field's zero byte are
// leftovers that carry no meaning but are kept, and written, as they are.
struct TJes {
  char Pribil[20];  // offset   0: contract sum, as typed (text, never parsed)
  char Mater[50];   // offset  20: material
  char Work[50];    // offset  70: kind of work
  char Contr[50];   // offset 120: customer
  char Boss[50];    // offset 170: responsible person
};

static_assert(sizeof(TJes) == 220, "a list file record is 220 bytes");
static_assert(offsetof(TJes, Mater) == 20 && offsetof(TJes, Work) == 70 &&
              offsetof(TJes, Contr) == 120 && offsetof(TJes, Boss) == 170);

inline constexpr int kCapacity = 99;

// Up to 99 records, numbered 1 to Count() as the menu numbers them. Slots past the count keep
// whatever they last held: a load puts a short last record's bytes there, as the menu's does.
class Register {
 public:
  int Count() const { return count_; }
  bool Full() const { return count_ == kCapacity; }
  // Record number, 1 to Count().
  const TJes& Record(int number) const { return slots_[Slot(number)]; }
  TJes& Record(int number) { return slots_[Slot(number)]; }
  // Only when not Full().
  void Append(const TJes& record) { slots_[Slot(++count_)] = record; }
  // The records after it move up one; their order stays.
  void Remove(int number);
  // Every slot, for what fills the register whole (a load, an import), which then says how
  // many of them hold records.
  std::span<TJes, kCapacity> Slots() { return slots_; }
  std::span<const TJes, kCapacity> Slots() const { return slots_; }
  void SetCount(int count) { count_ = count; }

 private:
  static std::size_t Slot(int number) { return static_cast<std::size_t>(number - 1); }
  TJes slots_[kCapacity]{};
  int count_ = 0;
};

// The longest listing line: the number, the separators and every field at its full width.
inline constexpr std::size_t kListLineSize = 16 + sizeof(TJes);
// A record's line of the listing under its number, its line end apart, as the menu and the
// command line list it; returns its length. The fields' bytes are as stored: how a control byte
// among them is shown is the writer's choice.
std::size_t ListLine(int number, const TJes& record, char (&line)[kListLineSize]);

// A field's text: its bytes up to its zero byte, and never past its width when a damaged file
// left none. A listing looks at every field, so eight bytes are looked at a time.
inline std::string_view FieldText(const char* field, std::size_t width) {
  std::size_t k = 0;
  for (; k + 8 <= width; k += 8)
    if (const std::uint64_t zeros = eight_bytes::Zeros(eight_bytes::Load(field + k)); zeros != 0)
      return {field, k + eight_bytes::FirstMarked(zeros)};
  while (k < width && field[k] != '\0')
    ++k;
  return {field, k};
}
