// What the command line's operands and option values say about records: which field a name
// names, a value as the CP866 text a field holds, and record numbers. Arguments come in the
// system's charset (text_streams.hpp); fields hold CP866.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The index in kFields of the field an argument names, by its key, its own name (Pribil ...) or
// its title (Сумма по договору ...), each in any case; none when it names no field.
std::optional<std::size_t> FieldNamed(std::string_view argument);

// The argument as the CP866 text of a field, in cp866; when it cannot be one, why, said as a
// message about where (a file, an option) and the field's title: it is not text in the system's
// charset, holds a control character or a character that CP866 lacks, or has more than limit
// bytes.
std::optional<std::string> RefusedValue(std::string_view argument, std::string& cp866,
                                        const std::string& where, std::string_view title,
                                        std::size_t limit);

// A record number as typed: decimal digits, perhaps after "+"; none for anything else, or for
// a number past any record's.
std::optional<int> RecordNumber(std::string_view argument);
