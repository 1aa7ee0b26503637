// Eight bytes looked at in one go, for the loops that every input byte and every listed field
// pass through: a mark is the top bit of a byte, set where that byte is what is looked for.
// Every sum stays within its byte, so no carry reaches the next one and each mark is exact.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace eight_bytes {

inline constexpr std::uint64_t kOnes = 0x0101010101010101;
inline constexpr std::uint64_t kHighBits = 0x80 * kOnes;
inline constexpr std::uint64_t kLowBits = 0x7F * kOnes;

inline std::uint64_t Load(const char* bytes) {
  std::uint64_t eight;
  std::memcpy(&eight, bytes, sizeof eight);
  return eight;
}

constexpr std::uint64_t Zeros(std::uint64_t eight) {
  return ~(((eight & kLowBits) + kLowBits) | eight | kLowBits);
}

// Blank (0x20), and \t to \r (0x09 to 0x0D).
constexpr std::uint64_t WhiteSpace(std::uint64_t eight) {
  const std::uint64_t low = eight & kLowBits;
  const std::uint64_t blank = Zeros(low ^ 0x20 * kOnes);
  const std::uint64_t control = (low + (0x80 - 0x09) * kOnes) & ~(low + (0x80 - 0x0E) * kOnes);
  return (blank | control) & ~eight & kHighBits;
}

// The place, in memory order, of the first marked byte; marks must not be 0.
constexpr std::size_t FirstMarked(std::uint64_t marks) {
  return static_cast<std::size_t>(std::endian::native == std::endian::little
                                      ? std::countr_zero(marks)
                                      : std::countl_zero(marks)) /
         8;
}

}  // namespace eight_bytes
