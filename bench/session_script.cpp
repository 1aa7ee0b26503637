#include "bench/session_script.hpp"

#include "console/console.hpp"
#include "records/records.hpp"

namespace {

// Words of different lengths, so that the listed lines differ as real ones do.
constexpr std::string_view kMaterials[] = {u8"Кирпич"_cp866, u8"Цемент_М500"_cp866, u8"Песок"_cp866,
                                           u8"Доска_обрезная"_cp866, u8"Арматура"_cp866};
constexpr std::string_view kWorks[] = {u8"Кладка"_cp866, u8"Штукатурка"_cp866,
                                       u8"Покраска_фасада"_cp866, u8"Монтаж"_cp866};
constexpr std::string_view kCustomers[] = {u8"ООО_Ромашка"_cp866, u8"ЗАО_Восток"_cp866,
                                           u8"ИП_Сидоров"_cp866};
constexpr std::string_view kBosses[] = {u8"Иванов"_cp866,  u8"Петрова"_cp866,  u8"Кузнецов"_cp866,
                                        u8"Смирнов"_cp866, u8"Соколова"_cp866, u8"Попов"_cp866};

template <std::size_t N>
std::string_view Pick(const std::string_view (&words)[N], int k) {
  return words[static_cast<std::size_t>(k) % N];
}

void Answer(std::string& script, std::string_view answer) {
  script += answer;
  script += '\n';
}

void Answer(std::string& script, int number) {
  Answer(script, std::to_string(number));
}

// The five answers of an add or edit screen, in prompt order; k varies them.
void AnswerFields(std::string& script, int k) {
  Answer(script, 1000 + k * 137 % 900000);
  Answer(script, Pick(kMaterials, k));
  Answer(script, Pick(kWorks, k / 2));
  Answer(script, Pick(kCustomers, k / 3));
  Answer(script, Pick(kBosses, k / 5));
}

// Adds records until the table holds 99; n is the count the program will have.
void FillTable(std::string& script, int& n, int round) {
  for (; n < kCapacity; ++n) {
    Answer(script, "1");
    AnswerFields(script, round * kCapacity + n);
  }
}

void Round(std::string& script, int& n, int round, std::string_view listFile) {
  FillTable(script, n, round);
  Answer(script, "4");
  for (int e = 0; e < kEditsPerRound; ++e) {
    Answer(script, "2");
    Answer(script, 1 + (round + e * 13) % n);
    AnswerFields(script, round + e);
  }
  for (int d = 0; d < kDeletesPerRound; ++d, --n) {
    Answer(script, "3");
    Answer(script, 1 + (round + d * 7) % n);
  }
  if (!listFile.empty()) {
    Answer(script, "5");
    Answer(script, listFile);
    Answer(script, "6");
    Answer(script, listFile);
  }
  Answer(script, "4");
}

}  // namespace

std::string FillingSession() {
  std::string script;
  int records = 0;
  FillTable(script, records, 0);
  Answer(script, "0");
  return script;
}

std::string ScriptedSession(int rounds, std::string_view listFile) {
  std::string script;
  int records = 0;
  for (int round = 0; round < rounds; ++round)
    Round(script, records, round, listFile);
  Answer(script, "0");
  return script;
}
