/*
 * Turns lists of string fields into the manifest's text and back, with no state kept between
 * calls. Writing goes down from file to record to field, while reading cuts the text into lines
 * before it looks at any quote. The two sides depend on each other: the reader splits at a line
 * end even inside quotes, so the writer must not let one through.
 */
#include "update/Csv.h"

#include "engine/core/Strings.h"

namespace Brivok {

std::string Csv::QuoteField(std::string_view field) {
    std::string text(field);
    // An empty field needs its quotes: alone in a record it would give an empty line, which ends
    // the reading, and at the end of a record it would vanish with the trailing comma.
    bool quote = text.empty();
    for (char& c : text) {
        // Replaced before the quoting test, so the new comma forces quotes: a, CR, LF, b becomes
        // "a,,b".
        if (c == '\r' || c == '\n') c = ',';
        if (c == ',' || c == '"') quote = true;
    }
    if (!quote) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string Csv::WriteRecord(const Record& record) {
    std::string line;
    for (std::size_t i = 0; i < record.size(); ++i) {
        if (i > 0) line += ',';
        line += QuoteField(record[i]);
    }
    return line;
}

std::string Csv::Write(const std::vector<Record>& records) {
    std::string text(engine::strings::kByteOrderMark);
    for (const Record& record : records) {
        text += WriteRecord(record);
        text += '\n';
    }
    return text;
}

Csv::Record Csv::ReadRecord(std::string_view line) {
    Record fields;
    std::size_t at = 0;
    for (;;) {
        std::string field;
        if (at < line.size() && line[at] == '"') {
            ++at;
            for (;;) {
                if (at >= line.size()) break;  // no closing quote: the field takes the rest
                if (line[at] == '"') {
                    if (at + 1 < line.size() && line[at + 1] == '"') {
                        field += '"';
                        at += 2;
                        continue;
                    }
                    // Other single quotes are kept as text, so "a"b" reads as a"b.
                    if (at + 1 == line.size() || line[at + 1] == ',') {
                        ++at;
                        break;
                    }
                }
                field += line[at++];
            }
        } else {
            const auto comma = line.find(',', at);
            const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
            field.assign(line.substr(at, end - at));
            at = end;
        }
        fields.push_back(std::move(field));
        if (at >= line.size()) break;
        ++at;                          // the comma
        if (at == line.size()) break;  // a trailing comma adds no field
    }
    return fields;
}

std::vector<Csv::Record> Csv::Read(std::string_view text) {
    text = engine::strings::WithoutByteOrderMark(text);
    std::vector<Record> records;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = text.find_first_of("\r\n", at);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        const std::string_view line = text.substr(at, stop - at);
        if (line.empty()) break;
        records.push_back(ReadRecord(line));
        at = stop;
        if (at < text.size() && text[at] == '\r') {
            // CR LF must go as one line end; a leftover LF would look like an empty line and stop
            // the reading.
            ++at;
            if (at < text.size() && text[at] == '\n') ++at;
        } else if (at < text.size() && text[at] == '\n') {
            ++at;
        }
    }
    return records;
}

}  // namespace Brivok
