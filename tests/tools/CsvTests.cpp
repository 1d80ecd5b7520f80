// The versions.csv dialect and the FileInfos.txt list, as the content tool writes them and
// the shell reads them.

#include <gtest/gtest.h>

#include "engine/core/Exceptions.h"
#include "update/Csv.h"
#include "update/PathAndName.h"

namespace {

using Brivok::Csv;

// Each row is checked both ways: QuoteField must turn field into written, and ReadRecord must turn
// written into a record holding readBack alone. readBack differs from field only in the two rows
// with line breaks, because quoting puts a comma in place of each CR and each LF: "cr\r\nlf" is
// stored as "cr,,lf" and its breaks cannot be recovered.
TEST(CsvTest, FieldsAreQuotedOnlyWhenTheyMustBeAndReadBack) {
    struct Case {
        const char* field;
        const char* written;
        const char* readBack;
    };
    const Case cases[] = {
        {"plain", "plain", "plain"},
        {"a,b", "\"a,b\"", "a,b"},
        {"", "\"\"", ""},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "say \"hi\""},
        {"two\nlines", "\"two,lines\"", "two,lines"},
        {"cr\r\nlf", "\"cr,,lf\"", "cr,,lf"},
        {" spaced ", " spaced ", " spaced "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Csv::QuoteField(c.field), c.written) << c.field;
        EXPECT_EQ(Csv::ReadRecord(c.written), Csv::Record{c.readBack}) << c.written;
    }
}

TEST(CsvTest, WritingPutsAByteOrderMarkAndALineFeedAfterEveryRecord) {
    const std::vector<Csv::Record> records = {
        {"1.0.3"}, {"luabytes/start", "0123", "42", "1.0.3"}, {"a,b", "", "7", "1.0.2"}};
    const std::string text = Csv::Write(records);
    EXPECT_EQ(text,
              "\xEF\xBB\xBF"
              "1.0.3\nluabytes/start,0123,42,1.0.3\n\"a,b\",\"\",7,1.0.2\n");
    // Equality here also needs Read to drop the byte order mark. Left in, it would become part of
    // the first field, "1.0.3".
    EXPECT_EQ(Csv::Read(text), records);
}

TEST(CsvTest, ReadingTakesEveryLineEndAndStopsAtAnEmptyLine) {
    // CR LF has to count as one line end. Taken as two, it would leave an empty line after "v",
    // and reading would stop there with one record instead of four.
    EXPECT_EQ(Csv::Read("v\r\na,b\rc\nd"),
              (std::vector<Csv::Record>{{"v"}, {"a", "b"}, {"c"}, {"d"}}));
    EXPECT_EQ(Csv::Read("v\nfirst\n\nafter,the,gap\n"),
              (std::vector<Csv::Record>{{"v"}, {"first"}}));
    EXPECT_EQ(Csv::Read("v\r\n\r\nafter\r\n"), (std::vector<Csv::Record>{{"v"}}));
    EXPECT_TRUE(Csv::Read("").empty());
    EXPECT_TRUE(Csv::Read("\xEF\xBB\xBF").empty());
    EXPECT_EQ(Csv::Read("no bom"), (std::vector<Csv::Record>{{"no bom"}}));
}

TEST(CsvTest, FieldsReadAsTheFormatSays) {
    // A comma closes the field before it, and a last field is added only when text follows the
    // last comma. So "," gives one empty field where a plain split would give two.
    const std::pair<const char*, Csv::Record> cases[] = {
        {"a,b,", {"a", "b"}},  // a trailing comma adds no field
        {"a,,b", {"a", "", "b"}},
        {",", {""}},
        {"\"x\"\"y\",z", {"x\"y", "z"}},
        {"\"a\"b\",c", {"a\"b", "c"}},  // a quote not followed by a comma belongs to the field
        {"\"open to the end", {"open to the end"}},
        {" a , b ", {" a ", " b "}},  // nothing is trimmed
    };
    for (const auto& [line, record] : cases)
        EXPECT_EQ(Csv::ReadRecord(line), record) << line;
}

TEST(PathAndNameTest, TheListRoundTripsAndRejectsWhatIsNotOne) {
    const std::vector<Brivok::PathAndName> entries = {
        Brivok::PathAndName::ForFile("config.bytes"),
        Brivok::PathAndName::ForFile("luabytes/start"), Brivok::PathAndName::ForFile("a/b/c.txt")};
    // ForFile cuts at the last slash: "a/b/c.txt" has the path "a/b", and a name without a slash
    // has an empty path.
    EXPECT_EQ(entries[0].path, "");
    EXPECT_EQ(entries[1].path, "luabytes");
    EXPECT_EQ(entries[2].path, "a/b");
    EXPECT_EQ(Brivok::PathAndName::ReadList(Brivok::PathAndName::WriteList(entries)), entries);
    // The reader skips a leading byte order mark and ignores keys it does not know, such as
    // "extra".
    EXPECT_EQ(Brivok::PathAndName::ReadList(
                  "\xEF\xBB\xBF[{\"pathName\": \"x\", \"path\": \"\", \"extra\": 1}]")
                  .size(),
              1u);
    // A list must be an array of objects, and each object needs a pathName and a path that is a
    // string. Breaking any of these throws; no partial list comes back.
    for (const char* bad :
         {"", "{}", "[{\"path\": \"\"}]", "[{\"path\": 1, \"pathName\": \"x\"}]", "[1]"}) {
        EXPECT_THROW(Brivok::PathAndName::ReadList(bad), engine::FormatException) << bad;
    }
}

}  // namespace
