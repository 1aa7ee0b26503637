// The command line's texts in English, whose placeholders say how many values each text takes:
// in a header, so that every call of Say is checked against them when it is compiled.
#pragma once

#include <cstdint>

#include "commands/catalogue.hpp"

namespace messages {

// The plural rule of the English catalogue. Its result is an index into the forms of a counted
// text, so the singular has to stand first and the plural second in each of them. Fill uses the
// index without checking it against the number of forms: a result other than 0 or 1, or a counted
// text with a single form, would make it read a form that is not there.
constexpr std::size_t EnglishForm(std::uint64_t count) {
  // Zero takes the plural as well: a file without findings is summed up with "0 problems", one
  // finding gives "1 problem" and 21 give "21 problems".
  return count == 1 ? 0 : 1;
}

// Being constexpr in a header lets ValuesOf read the number of values inside static_assert, while
// Fill uses the same object at run time. Adding or removing a placeholder thus stops the calls
// that still pass the old number from compiling. In a counted text {1} is the count wherever it
// stands: AndMoreProblems puts the file's name, {2}, before it. Strings with a comma between them
// are separate forms, whereas neighbours without one are joined, so a lost comma would merge
// singular and plural. The raw strings end at the first closing parenthesis followed by a double
// quote, which their text must not contain.
inline constexpr Catalogue kEnglish = MakeCatalogue(
    {2, EnglishForm},
    {
        {Msg::Help, {R"(Usage: workreg                  the menu of the register
       workreg COMMAND [OPTION]... FILE [OPERAND]...
Commands (FILE is a list file; as a FILE of list, check or total, "-" reads
standard input; to add, delete, set and export "-" is a file of that name):
  list FILE...         the records, one a line, as the menu lists them
  check FILE...        what is damaged in each FILE; status 1 when anything is
  total FILE...        the contract sums added up, exactly
  add FILE SUM MATERIAL WORK CUSTOMER PERSON    append a record
  delete FILE N...     delete the records numbered N
  set FILE N FIELD=VALUE...                     change fields of record N
  export [--excel] [--format=F] [-o OUT] FILE
                       FILE as CSV (UTF-8), .xlsx or .ods, on stdout or in OUT
  import [--excel] [--charset=NAME] [--separator=C] [--sheet=S] CSV FILE
                       FILE replaced by records of CSV/.xlsx/.ods (-: stdin)
Options:
      --where=COND     list, total, export: the records where FIELD=TEXT (FIELD
                       holds TEXT, in any case), FIELD!=TEXT, TEXT (some field
                       holds it), sum<N, sum<=N, sum>N or sum>=N; all must hold
      --sort=FIELD     list: by FIELD, then the next --sort (--reverse: back)
      --format=F       lines, table, tsv, json; export: csv, xlsx, ods
      --by=FIELD       total: a total for each value of FIELD
  -o, --output=OUT     where export writes (-: standard output)
      --sheet=S        import: the workbook's sheet S, not its first
      --excel          for a spreadsheet: byte-order mark, ";", and a "'" in
                       front of a field a spreadsheet would run as a formula
      --charset=NAME   utf-8, utf-16 (by its mark), utf-16le, utf-16be, cp1251
                       or cp866; by default from the header's titles, a
                       byte-order mark, valid UTF-8 or the Russian text
      --separator=C    one character or tab (by default sep=C or the header's)
      --append         import after the records of FILE, not in their place
      --ignore-unknown import: leave out the columns no field of FILE takes
      --wait=SECONDS add, set, delete, import: how long to wait for a held FILE
  -b, --backup[=CONTROL]  add, set, delete, import, export: back up the file
                       replaced: none, numbered, existing (the default) or
                       simple; -S, --suffix=SUFFIX: a simple one's, not ~
  -h, --help           this help; -V, --version: the version and the licence
FIELD: sum, material, work, customer or person, or a title of the CSV.
Exit status: 0 done, 1 data refused or found damaged, 2 a usage error or a
file that could not be opened, read or written.
More in: man workreg; on Windows, Manual.html in the program's folder
)"}},
        {Msg::License, {R"(License: MIT <https://opensource.org/license/mit>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.)"}},
        {Msg::TryHelp, {"Try 'workreg --help'."}},
        {Msg::NoCommand, {"no command given"}},
        {Msg::UnknownCommand, {"unknown command {1}"}},
        {Msg::NeitherCommandNorFile, {"{1} is neither a command nor a list file to open"}},
        {Msg::OperandAfterDashes, {"an operand that begins with '-' goes after '--'"}},
        {Msg::UnknownOption, {"unknown option {1}"}},
        {Msg::NeedsValue, {"option '{1}' needs a value"}},
        {Msg::TakesNoValue, {"option '{1}' takes no value"}},
        {Msg::ForeignOption, {"option '{1}' is not for '{2}'"}},
        {Msg::MissingOperand, {"missing operand: workreg {1} {2}"}},
        {Msg::FileOperand, {"FILE"}},
        {Msg::CsvAndFileOperands, {"CSV FILE"}},
        {Msg::ExtraOperand, {"extra operand {1}"}},
        {Msg::UnknownCharset,
         {"unknown charset '{1}': utf-8, utf-16, utf-16le, utf-16be, cp1251 or cp866"}},
        {Msg::UnusableSeparator, {"unusable separator '{1}': one character, not '\"', or tab"}},

        {Msg::CannotOpen, {"{1}: cannot open"}},
        {Msg::CannotRead, {"{1}: read error"}},
        {Msg::CannotWrite, {"{1}: write error"}},
        {Msg::InputIsOutput, {"{1}: input file is output file"}},
        {Msg::FolderRefused, {"{1}: its folder takes no new file to replace it: {2}"}},
        {Msg::FifoNoReader, {"{1}: a FIFO that no process reads"}},
        {Msg::FifoNoWriter, {"{1}: a FIFO that no process writes to"}},
        {Msg::WriteFailedBecause, {"{1}: write error: {2}"}},
        {Msg::FileFailed, {"{1}: {2}"}},
        {Msg::StandardInput, {"standard input"}},
        {Msg::StandardOutput, {"standard output"}},

        {Msg::ShortTail,
         {"{1}: the size is not a multiple of 220: a load does not read {2} at the end"}},
        {Msg::PastCapacity, {"{1}: {2}: a load does not read those past 99"}},
        {Msg::PastCapacityUntold,
         {"{1}: more than 99 records: a load does not read those past 99"}},
        {Msg::Leftover,
         {"{1}: {2} ({3}) is left from a save that was cut off; it is safe to delete"}},
        {Msg::NoZeroByte, {"{1}: record {2}, {3}: no zero byte, the field fills its width"}},
        {Msg::ControlByte, {"{1}: record {2}, {3}: control byte 0x{4} before the zero byte"}},
        {Msg::Summary, {"{1}: {2}, {3}"}},

        {Msg::AndMoreProblems, {"{2}: and {1} more problem", "{2}: and {1} more problems"}},
        {Msg::NotWritten, {"{1}: nothing written, the file is as it was"}},
        {Msg::ChangedMeanwhile,
         {"{1}: changed by someone else while this change was being written"}},
        {Msg::HeldBy, {"{1}: in use by {2} on {3} (process {4}) since {5}"}},
        {Msg::HeldByOther, {"{1}: in use: {2} is there, and it is no lock file of workreg's"}},
        {Msg::HoldLeft,
         {"{1}: {2} was left by {3} on {4} (process {5}) since {6}, which has ended; the next "
          "change takes it over"}},

        {Msg::CsvNoHeader, {"no header row"}},
        {Msg::CsvTooLarge, {"more than {1} bytes, far more than 99 rows take"}},
        {Msg::CsvUnknownColumn, {"unknown column '{1}'"}},
        {Msg::CsvRepeatedColumn, {"repeated column '{1}'"}},
        {Msg::CsvMissingColumn, {"no column '{1}' ({2})"}},
        {Msg::CsvUnclosedQuote, {"the quoted field is not closed"}},
        {Msg::CsvTextAfterQuote, {"text after the closing quote"}},
        {Msg::CsvFieldCount, {"expected 5 fields, found {1}"}},
        {Msg::CsvTooManyRows, {"more than 99 data rows ({1})"}},
        {Msg::CsvNoRoom, {"{1} data rows, and the list has room for {2} more records"}},
        {Msg::CsvColumnLeftOut, {"column '{1}' left out: the register has no field for it"}},
        {Msg::CsvNotInCharset, {"invalid {2} bytes '{1}'"}},
        {Msg::CsvControlCharacter, {"control character U+{1}"}},
        {Msg::CsvNotInCp866, {"character '{1}' (U+{2}) is not in CP866"}},
        {Msg::CsvTooLong, {"{1} bytes, the field holds {2}"}},

        {Msg::CsvUnknownCharset,
         {"cannot tell the charset: not UTF-8, and neither CP1251 nor CP866 reads it as Russian "
          "text; name it with --charset"}},
        {Msg::CsvNoByteOrderMark,
         {"UTF-16 without a byte-order mark: name the byte order with --charset=utf-16le or "
          "--charset=utf-16be"}},
        {Msg::CsvOddUtf16Bytes,
         {"{1} of an odd number of bytes: the last one is half a character"}},
        {Msg::CsvBadSepLine, {"the 'sep=' line names no separator: one character, not '\"'"}},
        {Msg::CsvUntitledField, {"text in column {1}, which the header row leaves untitled"}},
        {Msg::CsvSameFile, {"{1}: the same file as {2}; nothing written"}},
        {Msg::OutOfMemory, {"out of memory; no file was changed"}},

        {Msg::SheetName, {"Works"}},
        {Msg::TotalRow, {"Total"}},
        {Msg::UnknownExportFormat, {"unknown format {1}: csv, xlsx or ods"}},
        {Msg::BookToTerminal,
         {"a workbook is no text for a terminal: name a file with -o, or redirect standard "
          "output"}},
        {Msg::BookNotMade,
         {"{1}: the workbook could not be made (its temporary files, or the program's "
          "workbook module); nothing written"}},
        {Msg::SheetOfCsv, {"--sheet: {1} is a CSV, not a workbook"}},
        {Msg::BookNotWorkbook,
         {"not a workbook that can be read: a damaged zip, or a zip of something else"}},
        {Msg::BookDamaged, {"a damaged workbook: its part {1} cannot be read"}},
        {Msg::BookTooLarge,
         {"a workbook past the bounds read: too many parts, or parts too large once unpacked, "
          "or too many cells"}},
        {Msg::BookDocumentType,
         {"its part {1} declares a document type, whose entities are never read"}},
        {Msg::BookNoSuchSheet, {"no sheet '{1}'"}},
        {Msg::BookNoSheet, {"a workbook without a sheet"}},
        {Msg::BookUnavailable,
         {"workbooks cannot be read here: the program's workbook module cannot be loaded"}},

        {Msg::Records, {"{1} record", "{1} records"}},
        {Msg::Problems, {"{1} problem", "{1} problems"}},
        {Msg::Bytes, {"{1} byte", "{1} bytes"}},

        {Msg::OpenQuote, {"'"}},
        {Msg::CloseQuote, {"'"}},
        {Msg::AddOperands, {"FILE SUM MATERIAL WORK CUSTOMER PERSON"}},
        {Msg::DeleteOperands, {"FILE N..."}},
        {Msg::SetOperands, {"FILE N FIELD=VALUE..."}},
        {Msg::FilesOperand, {"FILE..."}},
        {Msg::UnknownFormat, {"unknown format {1}: lines, table, tsv or json"}},
        {Msg::UnknownField,
         {"unknown field {1}: sum, material, work, customer, person or a title of the CSV"}},
        {Msg::NotSum, {"{1} is not a sum"}},
        {Msg::NotSeconds, {"--wait: {1} is not a number of seconds"}},
        {Msg::UnknownBackup,
         {"{1}: unknown kind of backup {2}: none (off), numbered (t), existing (nil) or simple "
          "(never)"}},
        {Msg::AnyField, {"any field"}},
        {Msg::NotAssignment, {"{1}: {2} is not FIELD=VALUE"}},
        {Msg::ValueNotText, {"{1}: {2}: not text in the locale's charset"}},
        {Msg::ValueControl, {"{1}: {2}: control character U+{3}"}},
        {Msg::ValueNotInCp866, {"{1}: {2}: character '{3}' (U+{4}) is not in CP866"}},
        {Msg::ValueTooLong, {"{1}: {2}: {3} bytes, the field holds {4}"}},
        {Msg::NotRecordNumber, {"{1}: {2} is not a record number"}},
        {Msg::NoSuchRecord, {"{1}: no record {2}: the file holds {3}"}},
        {Msg::FieldTwice, {"{1}: {2} given twice"}},
        {Msg::TableFull, {"{1}: the file holds 99 records, as many as a list takes"}},
        {Msg::SumUnreadable, {"{1}: record {2}: the sum '{3}' cannot be read, and is left out"}},
        {Msg::SumTooLarge, {"{1}: record {2}: the sum '{3}' is past 64 bits of kopecks"}},
        {Msg::TotalTooLarge, {"the total is past 64 bits of kopecks: no total given"}},
        {Msg::InAll, {"In all"}},
        {Msg::EmptyValue, {"(empty)"}},
        {Msg::HeadNumber, {"No."}},
        {Msg::HeadCount, {"Sums"}},
        {Msg::HeadTotal, {"Total"}},
        {Msg::Sums, {"{1} sum", "{1} sums"}},
    });

}  // namespace messages
