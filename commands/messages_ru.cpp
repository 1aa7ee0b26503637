// The command line's texts in Russian.
#include "commands/messages.hpp"

namespace {

// One form for 1, 21, 31 ...; one for 2 to 4, 22 to 24 ...; one for the rest, 11 to 14 and
// 111 to 114 among them.
std::size_t RussianForm(std::uint64_t count) {
  // The last decimal digit picks the form, once the teens are set apart. The count is unsigned, so
  // the remainder runs from 0 to 9 and needs no care for a negative one. The full count is kept
  // beside it, as the next line needs the tens digit too: 1 and 11 both end in 1 but take
  // different forms.
  const std::uint64_t units = count % 10;
  // count % 100 / 10 is worked from left to right and gives the tens digit: 112 % 100 is 12, and
  // 12 / 10 is 1, so 112 takes form 2 ("112 записей"). Without that test 11 would go on to the
  // next line with units 1 and come out as "11 запись". A units digit of 0 or of 5 to 9 gives form
  // 2 as well, so 0 reads "0 записей", 20 reads "20 записей" and 25 reads "25 записей".
  if (count % 100 / 10 == 1 || units == 0 || units > 4) return 2;
  // Units of 1 to 4 outside the teens are what is left here: 21 gives 0 ("21 запись"), 22 and 104
  // give 1 ("22 записи", "104 записи"). The result is a position among a message's three strings,
  // counted from 0, so it must stay below the 3 that stands beside RussianForm in the catalogue.
  return units == 1 ? 0 : 1;
}

}  // namespace

// Built at compile time, as the constexpr demands. Where an entry has three strings, such as
// Msg::Records, they stand in RussianForm's order: for 1, for 2 to 4, for the rest. Swapping two
// of them would still compile and give wrong grammar. The numbers in braces name the arguments and
// not their order in the text, so a sentence may take them as Russian needs: Msg::AndMoreProblems
// puts {2} before {1}. The 220 in Msg::ShortTail and the 99 in Msg::PastCapacity are plain text,
// while UnreadParts tests sizeof(TJes) and kCapacity, so a change to either must be made here by
// hand.
constexpr messages::Catalogue messages::kRussian = MakeCatalogue(
    {3, RussianForm},
    {
        {Msg::Help, {R"(Запуск: workreg                 меню реестра
        workreg КОМАНДА [ПАРАМЕТР]... ФАЙЛ [ОПЕРАНД]...
Команды (ФАЙЛ — файл списка работ; «-» как ФАЙЛ команд list, check и total
читает стандартный ввод, а для add, delete, set и export — файл с этим именем):
  list ФАЙЛ...         записи по одной в строке, как в меню
  check ФАЙЛ...        что повреждено в файлах; код 1, если хоть что-то
  total ФАЙЛ...        суммы по договорам, сложенные точно
  add ФАЙЛ СУММА МАТЕРИАЛ РАБОТА ЗАКАЗЧИК ЛИЦО  добавить запись в конец
  delete ФАЙЛ N...     удалить записи с номерами N
  set ФАЙЛ N ПОЛЕ=ЗНАЧЕНИЕ...                   изменить поля записи N
  export [--excel] [--format=Ф] [-o ВЫХОД] ФАЙЛ
                       ФАЙЛ как CSV (UTF-8), .xlsx, .ods в ВЫХОД или на вывод
  import [--excel] [--charset=ИМЯ] [--separator=С] [--sheet=Л] CSV ФАЙЛ
                       записи CSV/.xlsx/.ods (-: ввод) вместо записей ФАЙЛА
Параметры:
      --where=УСЛ      list, total, export: записи, где ПОЛЕ=ТЕКСТ (в ПОЛЕ есть
                       ТЕКСТ, регистр любой), ПОЛЕ!=ТЕКСТ (нет), ТЕКСТ (в любом
                       поле), sum<N, sum<=N, sum>N или sum>=N; все сразу
      --sort=ПОЛЕ      list: по ПОЛЮ, затем по другим --sort (--reverse: назад)
      --format=Ф       lines, table, tsv, json; export: csv, xlsx, ods
      --by=ПОЛЕ        total: итог для каждого значения ПОЛЯ
  -o, --output=ВЫХОД   куда export пишет (-: стандартный вывод)
      --sheet=Л        import: лист Л книги, а не первый
      --excel          для электронной таблицы: метка порядка байтов, «;»
                       и «'» перед полем, которое таблица сочла бы формулой
      --charset=ИМЯ    utf-8, utf-16 (по метке), utf-16le, utf-16be, cp1251
                       или cp866; по умолчанию — по заголовкам, метке порядка
                       байтов, допустимому UTF-8 или русскому тексту
      --separator=С    символ или tab (по умолчанию из sep=С или заголовков)
      --append         import: после записей ФАЙЛА, а не вместо них
      --ignore-unknown import: пропустить столбцы, для которых в ФАЙЛЕ нет поля
      --wait=СЕКУНДЫ add, set, delete, import: сколько ждать занятый ФАЙЛ
  -b, --backup[=ВИД]   add, set, delete, import, export: резервная копия
                       заменяемого файла: none, numbered, existing (обычно)
                       или simple; -S, --suffix=СУФФИКС: у простой, а не ~
  -h, --help           эта справка; -V, --version: версия и лицензия
ПОЛЕ: sum, material, work, customer, person или заголовок столбца CSV.
Код завершения: 0 — готово, 1 — данные отвергнуты или файл повреждён,
2 — ошибка в командной строке или файл не открылся, не прочёлся, не записался.
Подробнее: man workreg; в Windows — Руководство.html в папке программы
)"}},
        {Msg::License, {R"(Лицензия: MIT <https://opensource.org/license/mit>.
Это свободная программа: её можно изменять и распространять.
НИКАКИХ ГАРАНТИЙ в той мере, в какой это допускает закон.)"}},
        {Msg::TryHelp, {"Попробуйте «workreg --help»."}},
        {Msg::NoCommand, {"не указана команда"}},
        {Msg::UnknownCommand, {"неизвестная команда {1}"}},
        {Msg::NeitherCommandNorFile, {"{1} — не команда и не файл списка, который можно открыть"}},
        {Msg::OperandAfterDashes, {"операнд, который начинается с «-», ставится после «--»"}},
        {Msg::UnknownOption, {"неизвестный параметр {1}"}},
        {Msg::NeedsValue, {"параметру «{1}» нужно значение"}},
        {Msg::TakesNoValue, {"параметр «{1}» не принимает значения"}},
        {Msg::ForeignOption, {"параметр «{1}» не для команды «{2}»"}},
        {Msg::MissingOperand, {"не хватает операнда: workreg {1} {2}"}},
        {Msg::FileOperand, {"ФАЙЛ"}},
        {Msg::CsvAndFileOperands, {"CSV ФАЙЛ"}},
        {Msg::ExtraOperand, {"лишний операнд {1}"}},
        {Msg::UnknownCharset,
         {"неизвестная кодировка «{1}»: utf-8, utf-16, utf-16le, utf-16be, cp1251 или cp866"}},
        {Msg::UnusableSeparator,
         {"негодный разделитель «{1}»: нужен один символ, не «\"», или tab"}},

        {Msg::CannotOpen, {"{1}: не удаётся открыть"}},
        {Msg::CannotRead, {"{1}: ошибка чтения"}},
        {Msg::CannotWrite, {"{1}: ошибка записи"}},
        {Msg::InputIsOutput, {"{1}: входной файл совпадает с выходным"}},
        {Msg::FolderRefused, {"{1}: в его папке нельзя создать файл ему на замену: {2}"}},
        {Msg::FifoNoReader, {"{1}: FIFO, который не читает ни один процесс"}},
        {Msg::FifoNoWriter, {"{1}: FIFO, в который не пишет ни один процесс"}},
        {Msg::WriteFailedBecause, {"{1}: ошибка записи: {2}"}},
        {Msg::FileFailed, {"{1}: {2}"}},
        {Msg::StandardInput, {"стандартный ввод"}},
        {Msg::StandardOutput, {"стандартный вывод"}},

        {Msg::ShortTail, {"{1}: размер не кратен 220: загрузка не прочтёт {2} в конце файла"}},
        {Msg::PastCapacity, {"{1}: {2}: загрузка не прочтёт записи после 99-й"}},
        {Msg::PastCapacityUntold,
         {"{1}: больше 99 записей: загрузка не прочтёт записи после 99-й"}},
        {Msg::Leftover, {"{1}: {2} ({3}) остался от прерванного сохранения; его можно удалить"}},
        {Msg::NoZeroByte, {"{1}: запись {2}, {3}: нет нулевого байта, поле заполнено до конца"}},
        {Msg::ControlByte, {"{1}: запись {2}, {3}: управляющий байт 0x{4} до нулевого байта"}},
        {Msg::Summary, {"{1}: {2}, {3}"}},

        {Msg::AndMoreProblems,
         {"{2}: и ещё {1} проблема", "{2}: и ещё {1} проблемы", "{2}: и ещё {1} проблем"}},
        {Msg::NotWritten, {"{1}: ничего не записано, файл остался прежним"}},
        {Msg::ChangedMeanwhile, {"{1}: файл изменён кем-то другим во время записи"}},
        {Msg::HeldBy, {"{1}: файл занят: {2} на {3} (процесс {4}) с {5}"}},
        {Msg::HeldByOther, {"{1}: файл занят: есть {2}, и это не файл блокировки workreg"}},
        {Msg::HoldLeft,
         {"{1}: {2} оставил {3} на {4} (процесс {5}) с {6}, процесс завершился; следующее "
          "изменение снимет блокировку"}},

        {Msg::CsvNoHeader, {"нет строки заголовков"}},
        {Msg::CsvTooLarge, {"больше {1} байтов — много больше, чем занимают 99 строк"}},
        {Msg::CsvUnknownColumn, {"неизвестный столбец «{1}»"}},
        {Msg::CsvRepeatedColumn, {"столбец «{1}» повторяется"}},
        {Msg::CsvMissingColumn, {"нет столбца «{1}» ({2})"}},
        {Msg::CsvUnclosedQuote, {"поле в кавычках не закрыто"}},
        {Msg::CsvTextAfterQuote, {"текст после закрывающей кавычки"}},
        {Msg::CsvFieldCount, {"ожидалось 5 полей, а их {1}"}},
        {Msg::CsvTooManyRows, {"строк данных больше 99 ({1})"}},
        {Msg::CsvNoRoom, {"строк данных: {1}, а свободных мест в списке: {2}"}},
        {Msg::CsvColumnLeftOut, {"столбец «{1}» пропущен: в реестре нет такого поля"}},
        {Msg::CsvNotInCharset, {"недопустимые байты {2}: «{1}»"}},
        {Msg::CsvControlCharacter, {"управляющий символ U+{1}"}},
        {Msg::CsvNotInCp866, {"символа «{1}» (U+{2}) нет в CP866"}},
        {Msg::CsvTooLong, {"байтов: {1}, а поле вмещает {2}"}},

        {Msg::CsvUnknownCharset,
         {"не удаётся определить кодировку: это не UTF-8, а ни CP1251, ни CP866 не дают "
          "русского текста; укажите её: --charset"}},
        {Msg::CsvNoByteOrderMark,
         {"UTF-16 без метки порядка байтов: укажите порядок: --charset=utf-16le или "
          "--charset=utf-16be"}},
        {Msg::CsvOddUtf16Bytes, {"{1} из нечётного числа байтов: последний — половина символа"}},
        {Msg::CsvBadSepLine, {"строка «sep=» не называет разделителя: нужен один символ, не «\"»"}},
        {Msg::CsvUntitledField, {"текст в столбце {1}, у которого нет заголовка"}},
        {Msg::CsvSameFile, {"{1}: тот же файл, что и {2}; ничего не записано"}},
        {Msg::OutOfMemory, {"не хватило памяти; ни один файл не изменён"}},

        {Msg::SheetName, {"Работы"}},
        {Msg::TotalRow, {"Итого"}},
        {Msg::UnknownExportFormat, {"неизвестный формат {1}: csv, xlsx или ods"}},
        {Msg::BookToTerminal,
         {"книга — не текст для терминала: укажите файл (-o) или перенаправьте стандартный "
          "вывод"}},
        {Msg::BookNotMade,
         {"{1}: книгу не удалось составить (временные файлы или модуль книг программы); "
          "ничего не записано"}},
        {Msg::SheetOfCsv, {"--sheet: {1} — CSV, а не книга"}},
        {Msg::BookNotWorkbook,
         {"не книга, которую можно прочесть: zip повреждён или содержит что-то другое"}},
        {Msg::BookDamaged, {"книга повреждена: её часть {1} не читается"}},
        {Msg::BookTooLarge,
         {"книга выходит за пределы чтения: слишком много частей, части слишком велики после "
          "распаковки или слишком много ячеек"}},
        {Msg::BookDocumentType,
         {"её часть {1} объявляет тип документа, сущности которого не читаются"}},
        {Msg::BookNoSuchSheet, {"нет листа «{1}»"}},
        {Msg::BookNoSheet, {"книга без листов"}},
        {Msg::BookUnavailable, {"книги здесь не читаются: модуль книг программы не загружается"}},

        {Msg::Records, {"{1} запись", "{1} записи", "{1} записей"}},
        {Msg::Problems, {"{1} проблема", "{1} проблемы", "{1} проблем"}},
        {Msg::Bytes, {"{1} байт", "{1} байта", "{1} байт"}},

        {Msg::OpenQuote, {"«"}},
        {Msg::CloseQuote, {"»"}},
        {Msg::AddOperands, {"ФАЙЛ СУММА МАТЕРИАЛ РАБОТА ЗАКАЗЧИК ЛИЦО"}},
        {Msg::DeleteOperands, {"ФАЙЛ N..."}},
        {Msg::SetOperands, {"ФАЙЛ N ПОЛЕ=ЗНАЧЕНИЕ..."}},
        {Msg::FilesOperand, {"ФАЙЛ..."}},
        {Msg::UnknownFormat, {"неизвестный формат {1}: lines, table, tsv или json"}},
        {Msg::UnknownField,
         {"неизвестное поле {1}: sum, material, work, customer, person или заголовок CSV"}},
        {Msg::NotSum, {"{1} — не сумма"}},
        {Msg::NotSeconds, {"--wait: {1} — не число секунд"}},
        {Msg::UnknownBackup,
         {"{1}: неизвестный вид резервной копии {2}: none (off), numbered (t), existing (nil) или "
          "simple (never)"}},
        {Msg::AnyField, {"любое поле"}},
        {Msg::NotAssignment, {"{1}: {2} — не ПОЛЕ=ЗНАЧЕНИЕ"}},
        {Msg::ValueNotText, {"{1}: {2}: не текст в кодировке локали"}},
        {Msg::ValueControl, {"{1}: {2}: управляющий символ U+{3}"}},
        {Msg::ValueNotInCp866, {"{1}: {2}: символа «{3}» (U+{4}) нет в CP866"}},
        {Msg::ValueTooLong, {"{1}: {2}: байтов: {3}, а поле вмещает {4}"}},
        {Msg::NotRecordNumber, {"{1}: {2} — не номер записи"}},
        {Msg::NoSuchRecord, {"{1}: нет записи {2}: в файле {3}"}},
        {Msg::FieldTwice, {"{1}: {2} указано дважды"}},
        {Msg::TableFull, {"{1}: в файле уже 99 записей, больше список не вмещает"}},
        {Msg::SumUnreadable, {"{1}: запись {2}: сумма «{3}» не читается и не учтена"}},
        {Msg::SumTooLarge, {"{1}: запись {2}: сумма «{3}» больше 64 битов копеек"}},
        {Msg::TotalTooLarge, {"итог больше 64 битов копеек: итога нет"}},
        {Msg::InAll, {"Всего"}},
        {Msg::EmptyValue, {"(пусто)"}},
        {Msg::HeadNumber, {"№"}},
        {Msg::HeadCount, {"Сумм"}},
        {Msg::HeadTotal, {"Итого"}},
        {Msg::Sums, {"{1} сумма", "{1} суммы", "{1} сумм"}},
    },
    kEnglish.values);
