#pragma once

// The CSV dialect of the version manifest (versions.csv):
//   - UTF-8; written with a byte-order mark, which the reader skips if present;
//   - one record per line, a line feed after every record (the last one too); the reader
//     takes "\n", "\r\n" or a lone "\r" as the end of a line;
//   - an empty line ends the file: records after it are not read;
//   - fields separated by ","; a field that holds "," or '"', or is empty, is written in
//     double quotes with each '"' doubled; carriage returns and line feeds inside a field are
//     written as "," (the field is then quoted);
//   - a field that starts with '"' runs to the '"' that is followed by "," or the end of the
//     line, and "" inside it stands for one '"'; nothing is trimmed; a "," at the end of a
//     line adds no empty field.

#include <string>
#include <string_view>
#include <vector>

namespace Brivok {

class Csv {
public:
    using Record = std::vector<std::string>;

    // The records of `text`, up to its end or its first empty line.
    static std::vector<Record> Read(std::string_view text);
    // The file for `records`: byte-order mark, then each record and a line feed.
    static std::string Write(const std::vector<Record>& records);
    // One record's line, without the line feed.
    static std::string WriteRecord(const Record& record);
    // One field as written.
    static std::string QuoteField(std::string_view field);
    // The fields of one line (without its line end).
    static Record ReadRecord(std::string_view line);
};

}  // namespace Brivok
