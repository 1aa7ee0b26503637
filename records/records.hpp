// The register: a fixed table of work records and its count, read and changed directly by the
// commands, and the four commands that act on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/eight_bytes.hpp"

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

// Slots 1 to 99 hold records; slot 0 is never used.
inline constexpr int kCapacity = 99;

// Records are slots 1 to n, in record-number order. Slots above n keep whatever they last held.
extern TJes T[kCapacity + 1];
extern int n;

void AddRecord();
void EditRecord();
void DeleteRecord();
void PrintList();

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

// Every slot zeroed and n = 0, as at start; for tests.
void ResetTable();
