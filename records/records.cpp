#include "records/records.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace {

// Appends a field as it is listed: its whole width is copied, which the line has room for,
// since a copy of a length known here costs less than one of the field's own length.
template <std::size_t Width>
char* AppendField(char* out, const char (&field)[Width]) {
  std::memcpy(out, field, Width);
  return out + FieldText(field, Width).size();
}

char* Append(char* out, std::string_view text) {
  return std::copy(text.begin(), text.end(), out);
}

}  // namespace

// The line is put together first: a listing is mostly short pieces, and one write a line costs
// far less than eleven.
std::size_t ListLine(int number, const TJes& record, char (&line)[kListLineSize]) {
  char* end = Append(line, " ");
  end = std::to_chars(end, line + sizeof line, number).ptr;
  end = AppendField(Append(end, ". "), record.Pribil);
  end = AppendField(Append(end, " "), record.Boss);
  end = AppendField(Append(end, " "), record.Mater);
  end = AppendField(Append(end, "  "), record.Work);
  end = AppendField(Append(end, " "), record.Contr);
  return static_cast<std::size_t>(end - line);
}

void Register::Remove(int number) {
  std::move(slots_ + Slot(number) + 1, slots_ + count_, slots_ + Slot(number));
  --count_;
}
