#include "records/records.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "console/console.hpp"

TJes T[kCapacity + 1];
int n;

namespace {

constexpr std::string_view kNoRecords = u8" Записей нет!"_cp866;

// Fields are read straight into the slot, in prompt order; at a terminal each is its own line.
void EnterFields(TJes& slot) {
  Write(u8" Введите сумму по договору: "_cp866);
  ReadAnswer(slot.Pribil);
  Write(u8"Введите наименование материала: "_cp866);
  ReadAnswer(slot.Mater);
  Write(u8"Вид работ: "_cp866);
  ReadAnswer(slot.Work);
  Write(u8"Заказчик: "_cp866);
  ReadAnswer(slot.Contr);
  Write(u8"Ответственное лицо: "_cp866);
  ReadAnswer(slot.Boss);
}

// A record number in 1 to n, or false once the operator has been told there is none.
bool AskRecordNumber(std::string_view prompt, std::string_view noSuchRecord, int& i) {
  Write(prompt);
  if (ReadNumber(i) && i >= 1 && i <= n) return true;
  Write(noSuchRecord);
  Pause();
  RecoverInput();
  return false;
}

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

void AddRecord() {
  ClrScr();
  Write(u8"Добавление записи о работах.\n\n"_cp866);
  if (n == kCapacity) {
    Write(u8" Список заполнен (99 записей)!"_cp866);
    Pause();
    return;
  }
  n = n + 1;  // the record counts from here on, whatever the reads bring
  EnterFields(T[n]);
}

void EditRecord() {
  ClrScr();
  Write(u8"Редактирование записи о работах.\n\n"_cp866);
  int i;
  if (!AskRecordNumber(u8" Введите номер записи для редактирования: "_cp866,
                       u8"\nТакой записи нет в базе."_cp866, i))
    return;
  EnterFields(T[i]);
}

void DeleteRecord() {
  ClrScr();
  Write(u8"Удаление записи о работах.\n\n"_cp866);
  if (n == 0) {
    Write(kNoRecords);
    Pause();
    return;
  }
  int i;
  if (!AskRecordNumber(u8" Введите номер записи для удаления: "_cp866,
                       u8"\nЗаписи с таким номером не существует."_cp866, i))
    return;
  // One block move of whole slots; the slot that held the last record keeps its bytes.
  std::memmove(&T[i], &T[i + 1], static_cast<std::size_t>(n - i) * sizeof(TJes));
  n = n - 1;
}

void PrintList() {
  ClrScr();
  Write(u8"Список всех работ:\n\n"_cp866);
  if (n == 0) Write(kNoRecords);
  for (int i = 1; i <= n; ++i) {
    char line[kListLineSize];
    WriteData({line, ListLine(i, T[i], line)});
    Write("\n");
  }
  Pause();
}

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

void ResetTable() {
  std::memset(T, 0, sizeof T);
  n = 0;
}
