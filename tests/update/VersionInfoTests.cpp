/*
 * A manifest text is parsed into rows, two manifests are compared into a queue of downloads with a
 * byte total, and finished downloads are recorded and written back as CSV. The tests follow that
 * path, then cover version ordering, the decision to copy shipped content, the manifest file on
 * disk and signatures. Rows are shared pointers, so a queue holds the remote manifest's own rows.
 * Tests on the persistent folder, the preferences or the log use the engine fixture; the others
 * run without it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "engine/core/Exceptions.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/PlayerPrefs.h"
#include "update/Csv.h"
#include "update/GloablVersionTool.h"
#include "update/ManifestSignature.h"
#include "update/UpdateManager.h"
#include "update/VersionInfo.h"

namespace Brivok {
namespace {

// Parsed as a remote manifest, a row without a fourth field keeps an empty version; a local one
// would take the version from the first line.
std::shared_ptr<VersionInfo> Remote(std::string_view text) {
    return VersionInfo::Parse(text, false);
}

// An absent queue and an empty one both come out as an empty list, so a test that cares about the
// difference must look at the optional itself.
std::vector<std::string> Paths(const std::optional<VersionQueue>& queue) {
    std::vector<std::string> paths;
    if (queue)
        for (const auto& row : *queue)
            paths.push_back(row->path.str());
    return paths;
}

TEST(VersionInfoTest, ParsesTheFileFormatWithItsLineEndsAndDefaults) {
    // The byte order mark is a literal of its own because a hex escape takes in all hex digits
    // after it, and the version starts with one. The rows then end in a lone carriage return and
    // in a newline, after a first line ending in both.
    const auto local = VersionInfo::Parse(
        "\xEF\xBB\xBF"
        "1.0.2\r\na,m1,10\rb,m2,20,1.0.0\n\nc,m3,30,1\n",
        true);
    EXPECT_EQ(local->version, "1.0.2");
    ASSERT_EQ(local->infoList.size(), 2u);  // the record after the empty line is not read
    EXPECT_EQ(local->infoList[0]->version, "1.0.2");
    // A row's own fourth field wins over the 1.0.2 of the first line.
    EXPECT_EQ(local->infoList[1]->version, "1.0.0");
    EXPECT_EQ(local->infoList[1]->size, 20u);
    // 4294967295 is the largest size that fits in 32 bits; one more is among the refused texts
    // below.
    EXPECT_EQ(Remote("2.0\na,m1,4294967295\n")->infoList[0]->version, "");
    EXPECT_EQ(Remote("2.0\na,m1,4294967295\n")->infoList[0]->size, 4294967295u);

    // Refused are an empty text, an empty version line, a row with two fields, and sizes that are
    // not a number, too large or negative.
    for (const char* bad :
         {"", "\n", "2.0\na,m1\n", "2.0\na,m1,x\n", "2.0\na,m1,4294967296\n", "2.0\na,m1,-1\n"}) {
        EXPECT_THROW(Remote(bad), engine::FormatException) << bad;
    }
}

TEST(VersionInfoTest, DiffQueuesNewAndChangedRowsButNotTheGamesOnes) {
    auto local =
        VersionInfo::Parse("1\nsame,aa,1\nchanged,aa,1\ncase,abc,1\nonlylocal,x,1\n", true);
    auto remote = Remote(
        "2\nsame,aa,1\nchanged,bb,2\nGame_slots/a,cc,4\nLuaBytes/"
        "game_x,dd,8\nnew,ee,16\ncase,ABC,32\n");
    // The total is added to, not reset: 100 grows by changed (2), new (16) and case (32) to 150.
    // Digests are compared with regard to case, so abc and ABC differ. A row known only locally is
    // not queued.
    std::uint64_t size = 100;
    const auto queue = local->Diff(*remote, false, size);
    EXPECT_EQ(Paths(queue), (std::vector<std::string>{"changed", "new", "case"}));
    EXPECT_EQ(size, 100u + 2 + 16 + 32);
    EXPECT_EQ(queue->front().get(), remote->infoList[1].get());  // the remote row itself

    // With the flag set, the two game rows join the three others, which makes five. DiffAll gives
    // the same count without taking a flag.
    std::uint64_t all = 0;
    EXPECT_EQ(Paths(local->Diff(*remote, true, all)).size(), 5u);
    EXPECT_EQ(Paths(local->DiffAll(*remote, all)).size(), 5u);
}

TEST(VersionInfoTest, ARowListedTwiceIsOneDownloadWithTheLaterValuesAtTheFirstPlace) {
    auto local = VersionInfo::Parse("1\n", true);
    auto remote = Remote("2\nx,m1,1\ny,m2,2\nx,m3,3\n");
    // The second x replaces the first one's contribution as well: 3 + 2 = 5, not 1 + 2 + 3 = 6.
    std::uint64_t size = 0;
    const auto queue = local->Diff(*remote, false, size);
    ASSERT_EQ(Paths(queue), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(queue->front()->md5, "m3");
    EXPECT_EQ(size, 5u);
}

TEST(VersionInfoTest, ThePathMapFollowsTheRowListAcrossComparisons) {
    auto local = VersionInfo::Parse("1\na,m,1\n", true);
    auto remote = Remote("2\na,m,1\nb,m,2\n");
    std::uint64_t size = 0;
    EXPECT_EQ(Paths(local->Diff(*remote, false, size)), (std::vector<std::string>{"b"}));
    // Rows appended after the map was built are found, a later duplicate included.
    local->AddFileInfo(std::make_shared<VersionFileInfo>("b", "m", 2, "1"));
    remote->AddFileInfo(std::make_shared<VersionFileInfo>("a", "changed", 3, ""));
    EXPECT_EQ(local->GetVersionFileInfo("b")->size, 2u);
    // Now b matches on both sides and drops out, while the later remote a, with its new digest,
    // overrides the equal first one and is queued.
    EXPECT_EQ(Paths(local->Diff(*remote, false, size)), (std::vector<std::string>{"a"}));
    // A list replaced by a shorter one is indexed afresh.
    local->infoList = {std::make_shared<VersionFileInfo>("z", "m", 1, "1")};
    EXPECT_FALSE(local->GetVersionFileInfo("a"));
    EXPECT_TRUE(local->GetVersionFileInfo("z"));
    // Quoted fields take the slow path and give the same rows.
    auto quoted = Remote("2\n\"a\",\"m\",\"1\"\n\"q,\"\"r\"\"\",m,2,\"v\"\n");
    ASSERT_EQ(quoted->infoList.size(), 2u);
    EXPECT_EQ(quoted->infoList[1]->path, "q,\"r\"");
    EXPECT_EQ(quoted->infoList[1]->version, "v");
    // The quoted a equals the local plain a, so only the other row is left to fetch.
    EXPECT_EQ(Paths(VersionInfo::Parse("1\na,m,1\n", true)->Diff(*quoted, false, size)),
              (std::vector<std::string>{"q,\"r\""}));
}

// The rows of `text` as the plain CSV reader sees them: path, md5, size, version.
std::vector<std::vector<std::string>> ReferenceRows(const std::string& text, bool local) {
    // Record 0 holds the manifest's version, so rows start at 1. The fallback label applies only
    // when the fourth field is absent; one that is present but empty stays empty.
    const auto records = Csv::Read(text);
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 1; i < records.size(); ++i) {
        const auto& r = records[i];
        rows.push_back({r[0], r[1], r[2], r.size() > 3 ? r[3] : (local ? records[0][0] : "")});
    }
    return rows;
}

TEST(VersionInfoTest, TheFastReaderGivesTheRowsOfThePlainCsvReaderWhereverTheBytesFall) {
    // Fields of every length up to well past sixteen bytes, so that commas, quotes and line
    // ends fall at every place of a sixteen-byte stretch; all three line ends, trailing
    // commas, quoted fields, 3 and 4 fields, and a last line without its line end.
    std::uint64_t state = 12345;
    // A small generator with a fixed start, so a failing round comes back on the next run.
    // Unsigned overflow wraps by definition. The upper 31 bits are used because the low bits of
    // such a generator repeat quickly; below must be neither 0 nor above 2^31.
    const auto next = [&](std::uint64_t below) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (state >> 33) % below;
    };
    const std::string letters = "abcXYZ/_.-09";
    for (int round = 0; round < 200; ++round) {
        std::string text = round % 2 ? "\xEF\xBB\xBF"
                                       "1.0."
                                     : "1.0.";
        text += std::to_string(round) + "\n";
        const int rows = 1 + static_cast<int>(next(40));
        for (int row = 0; row < rows; ++row) {
            std::string line;
            // About one field in twelve gets a comma or a quote at a random place, its very end
            // included, which makes QuoteField quote it. A length of 0 works too, since the insert
            // position is then drawn from a range of one.
            const auto field = [&](std::size_t length) {
                std::string f;
                for (std::size_t i = 0; i < length; ++i)
                    f += letters[next(letters.size())];
                if (next(12) == 0) f.insert(next(f.size() + 1), next(2) ? "," : "\"");
                return Csv::QuoteField(f);
            };
            // Paths have 1 to 40 characters and digests 0 to 35, so both pass the sixteen-byte
            // mark. The line has at least two commas and is never empty; an empty one would end
            // the reading early.
            line +=
                field(1 + next(40)) + "," + field(next(36)) + "," + std::to_string(next(1u << 31));
            if (next(2)) line += "," + field(next(8));
            if (next(5) == 0) line += ",";
            const char* ends[] = {"\n", "\r\n", "\r"};
            // Only the last row can lose its line end, one time in three. Dropping it elsewhere
            // would run two rows together.
            text += line + (row + 1 == rows && next(3) == 0 ? "" : ends[next(3)]);
        }
        // Both modes are compared because they differ in the label given to rows of three fields.
        for (const bool local : {false, true}) {
            const auto manifest = VersionInfo::Parse(text, local);
            std::vector<std::vector<std::string>> parsed;
            for (const auto& r : manifest->infoList)
                parsed.push_back(
                    {r->path.str(), r->md5.str(), std::to_string(r->size), r->version.str()});
            ASSERT_EQ(parsed, ReferenceRows(text, local)) << "round " << round << "\n" << text;
        }
    }
}

TEST(VersionInfoTest, RowsOutliveTheirManifestAndOwnWhatIsSetOnThem) {
    const std::string md5 = "0123456789abcdef0123456789abcdef";
    VersionFileRef row;
    VersionFileInfo copy;
    {
        auto manifest = Remote("2\nfolder/a/long/path/to/a.bundle," + md5 + ",7,1.0.1\nb,m,1\n");
        // One row is kept through its shared pointer and the other as a copy by value, so both
        // kinds of survivor are tested.
        row = manifest->infoList[0];
        copy = *manifest->infoList[1];
    }
    // The manifest is gone; its rows and their copies still read their bytes.
    EXPECT_EQ(row->path, "folder/a/long/path/to/a.bundle");
    EXPECT_EQ(row->md5, md5);
    EXPECT_EQ(row->version, "1.0.1");
    EXPECT_EQ(copy.path, "b");
    // Set by code or a script: held by the row, whatever its length (a digest is never cut).
    row->Reset("ffffffffffffffffffffffffffffffff", 9);
    EXPECT_EQ(row->md5, "ffffffffffffffffffffffffffffffff");
    // Seventy characters, far more than the usual 32, show that a long digest is neither cut nor
    // compared by its beginning alone.
    const std::string longer(70, 'e');
    row->md5 = longer;
    EXPECT_EQ(row->md5, longer);
    EXPECT_NE(row->md5, longer.substr(0, 32));
    // The new value is a view into the string being replaced, so the assignment must not drop the
    // old bytes before reading them. Cutting 7 characters removes "folder/".
    row->path = row->path.view().substr(7);  // from its own bytes
    EXPECT_EQ(row->path, "a/long/path/to/a.bundle");
    row->version = "";
    EXPECT_TRUE(row->version.empty());
    VersionFileInfo moved = std::move(*row);
    EXPECT_EQ(moved.md5, longer);
    EXPECT_EQ("x/" + moved.path + "/" + std::string(moved.md5.view().substr(0, 2)),
              "x/a/long/path/to/a.bundle/ee");
}

TEST(VersionInfoTest, NothingDifferentGivesNoQueueAndLeavesTheSizeAlone) {
    auto local = VersionInfo::Parse("1\na,m,1\ngame_a/x,m,1\n", true);
    auto remote = Remote("2\na,m,1\ngame_a/x,m,1\n");
    std::uint64_t size = 7;
    // No difference gives an absent queue rather than an empty one, so callers can test the result
    // directly. The 7 passed in stays as it was.
    EXPECT_FALSE(local->Diff(*remote, false, size));
    EXPECT_FALSE(local->DiffGame(*remote, "game_a", size));
    EXPECT_EQ(size, 7u);
}

TEST(VersionInfoTest, GameDiffMatchesLowercaseNamesOnly) {
    auto local = VersionInfo::Parse("1\n", true);
    auto remote = Remote("2\nGame_Slots/a,m,1\nluabytes/game_slots/b,m,2\ngame_other/c,m,4\n");
    std::uint64_t size = 0;
    // Paths match whatever their case, also below luabytes/, and the sizes add up to 1 + 2 = 3.
    // The name passed in is not lowered, so "Game_Slots" finds nothing.
    EXPECT_EQ(Paths(local->DiffGame(*remote, "game_slots", size)),
              (std::vector<std::string>{"Game_Slots/a", "luabytes/game_slots/b"}));
    EXPECT_EQ(size, 3u);
    EXPECT_FALSE(local->DiffGame(*remote, "Game_Slots", size));
}

TEST(VersionInfoTest, RecordingADownloadKeepsTheLabelAndAppendsNewRows) {
    auto local = VersionInfo::Parse("1\na,old,1,0.9\nb,m,2,1\n", true);
    // For a known path only digest and size are taken over: a becomes new and 5 but keeps label
    // 0.9, not 2. An unknown path is appended with its own label.
    local->UpdateVersionFileInfo(std::make_shared<VersionFileInfo>("a", "new", 5, "2"));
    local->UpdateVersionFileInfo(std::make_shared<VersionFileInfo>("c,d", "", 6, "2"));
    const std::string text = Csv::Write(local->CreateCsvFile());
    // The comma forces quotes around the path, and an empty digest is written as a pair of quotes.
    // Parsing the text again gives both values back.
    EXPECT_EQ(text,
              "\xEF\xBB\xBF"
              "1\na,new,5,0.9\nb,m,2,1\n\"c,d\",\"\",6,2\n");
    const auto back = VersionInfo::Parse(text, true);
    EXPECT_EQ(back->infoList.back()->path, "c,d");
    EXPECT_EQ(back->infoList.back()->md5, "");
}

TEST(VersionInfoTest, UpdateVersionCarriesLabelsOfUnchangedRows) {
    auto local = VersionInfo::Parse("1\na,m,1,0.5\nb,m,1,0.5\n", true);
    auto remote = Remote("2\na,m,1\nb,other,1\n");
    // The remote manifest is the one changed. Row a is the same on both sides and takes over 0.5;
    // b has another digest and gets the remote version, 2.
    local->UpdateVersion(*remote);
    EXPECT_EQ(remote->infoList[0]->version, "0.5");
    EXPECT_EQ(remote->infoList[1]->version, "2");
}

TEST(ContentVersionTest, ComparesNumberByNumberWithMissingNumbersLowest) {
    EXPECT_TRUE(ContentVersion("1.0.3") > ContentVersion("1.0.2"));
    EXPECT_TRUE(ContentVersion("1.0.0") > ContentVersion("1.0"));
    EXPECT_TRUE(ContentVersion("1.10") > ContentVersion("1.9.9.9"));
    EXPECT_FALSE(ContentVersion("1.0.3") > ContentVersion("1.0.3"));
    for (const char* bad : {"", "1", "1.2.3.4.5", "1..2", "a.b", "1.-2", " 1.2"}) {
        EXPECT_THROW(ContentVersion{bad}, engine::FormatException) << bad;
    }
}

class GloablVersionToolTest : public testing_support::EngineTest {
protected:
    std::filesystem::path Persistent() const { return engine::Application::persistentDataPath(); }
    // The persistent folder is created on demand, so a test can put a file there as its first
    // step.
    void Put(const std::string& name, const std::string& text) {
        engine::files::EnsureDirectory(Persistent());
        engine::files::WriteFileAtomic(Persistent() / name, text);
    }
};

TEST_F(GloablVersionToolTest, TheFirstStartCopyDecision) {
    struct Case {
        const char* copyVersion;  // nullptr: no key
        const char* resVersion;
        const char* localVersion;
        bool expected;
    };
    // A copy is needed when the stored copyVersion or the local manifest is older than resVersion,
    // when the key is missing, or when resVersion or the local version cannot be read. A stored
    // empty copyVersion is not the same as a missing key: it leaves the decision to the local
    // manifest.
    const Case cases[] = {
        {"1.0.2", "1.0.3", "1.0.3", true}, {"1.0.3", "1.0.3", "1.0.3", false},
        {"1.0.0", "1.0.0", "1.0", true},   {nullptr, "1.0.0", "1.0.0", true},
        {"", "1.0.0", "1.0.0", false},     {"", "1.0.1", "1.0.0", true},
        {"1.0.0", "", "1.0.0", true},      {"1.0.0", "1.0.0", "nonsense", true},
    };
    // Both files must exist for the versions to matter, since a missing one alone already calls
    // for a copy.
    Put("config.bytes", "{}");
    for (const Case& c : cases) {
        Put("versions.csv", std::string(c.localVersion) + "\n");
        if (c.copyVersion) {
            engine::PlayerPrefs::SetString("copyVersion", c.copyVersion);
        } else {
            // Preferences last from case to case, so the key has to be removed explicitly.
            engine::PlayerPrefs::DeleteKey("copyVersion");
        }
        UpdateManager::Instance().resVersion = c.resVersion;
        EXPECT_EQ(GloablVersionTool::NeedCopy(), c.expected)
            << (c.copyVersion ? c.copyVersion : "none") << " " << c.resVersion << " "
            << c.localVersion;
    }
    EXPECT_TRUE(log().Contains("外部版本是1.0.0 app内部版本是1.0.0"));
    EXPECT_TRUE(log().Contains("没有copyVersion 需要拷贝"));

    std::filesystem::remove(Persistent() / "versions.csv");
    EXPECT_TRUE(GloablVersionTool::NeedCopy());
    EXPECT_TRUE(log().Contains("versions.csv不存在，需要拷贝"));
    // Both files are gone now, and the log must still name config.bytes.
    std::filesystem::remove(Persistent() / "config.bytes");
    EXPECT_TRUE(GloablVersionTool::NeedCopy());
    EXPECT_TRUE(log().Contains("config.bytes不存在，需要拷贝"));
}

TEST_F(GloablVersionToolTest, TheLocalManifestIsReadAndWrittenWhole) {
    EXPECT_THROW(GloablVersionTool::ReadLocalVersion(Persistent().string()), engine::IOException);
    Put("versions.csv", "1.0\na,m,1\n");
    auto local = GloablVersionTool::ReadLocalVersion(Persistent().string());
    // The manifest read is also kept in localVersionInfo. Recording a row then rewrites the whole
    // file, which is why row a comes back with the label 1.0 it had taken from the first line.
    EXPECT_EQ(GloablVersionTool::localVersionInfo, local);
    EXPECT_TRUE(log().Contains("本地版本1.0"));
    GloablVersionTool::UpdateLocalVersion(std::make_shared<VersionFileInfo>("b", "n", 2, "2.0"));
    EXPECT_EQ(engine::files::ReadFile(Persistent() / "versions.csv"),
              "\xEF\xBB\xBF"
              "1.0\na,m,1,1.0\nb,n,2,2.0\n");
    // No temporary file may be left beside the manifest after the write.
    for (const auto& entry : std::filesystem::directory_iterator(Persistent()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
}

TEST_F(GloablVersionToolTest, ContentPathsStayInsideThePersistentFolder) {
    // Backslashes count as separators as well, and "a/.." is refused because it names the
    // persistent folder itself, not something inside it.
    for (const char* bad :
         {"", ".", "..", "../x", "a/../../x", "/etc/passwd", "a\\..\\..\\x", "..\\x", "a/.."}) {
        EXPECT_FALSE(GloablVersionTool::ResolveContentPath(bad)) << bad;
        EXPECT_THROW(GloablVersionTool::SaveContentFile(bad, "x"), engine::IOException) << bad;
    }
    EXPECT_FALSE(std::filesystem::exists(dir() / "x"));
    ASSERT_TRUE(GloablVersionTool::ResolveContentPath("luabytes/game_a/x.bytes"));
    // Nothing has made luabytes/game_a before, so saving must create the folders on the way.
    GloablVersionTool::SaveContentFile("luabytes/game_a/x.bytes", "bytes");
    EXPECT_EQ(engine::files::ReadFile(Persistent() / "luabytes/game_a/x.bytes"), "bytes");
}

TEST(ManifestSignatureTest, OnlyTheSignedTextUnderTheRightKeyVerifies) {
    const auto pair = ManifestSignature::GenerateKeyPair();
    const auto other = ManifestSignature::GenerateKeyPair();
    const std::string text = "1.0\na,m,1,1.0\n";
    const std::string signature = ManifestSignature::Sign(text, pair.secretKey);
    EXPECT_EQ(signature.size(), 128u);
    // A line end after the signature is accepted, while a single space added to the text breaks
    // it.
    EXPECT_TRUE(ManifestSignature::Verify(text, signature + "\n", pair.publicKey));
    EXPECT_FALSE(ManifestSignature::Verify(text + " ", signature, pair.publicKey));
    EXPECT_FALSE(ManifestSignature::Verify(text, signature, other.publicKey));
    // A malformed signature or public key simply fails to verify, without an exception. Signing
    // with a malformed secret key throws.
    EXPECT_FALSE(ManifestSignature::Verify(text, "zz", pair.publicKey));
    EXPECT_FALSE(ManifestSignature::Verify(text, signature, "nokey"));
    EXPECT_EQ(ManifestSignature::PublicKeyOf(pair.secretKey), pair.publicKey);
    EXPECT_THROW(ManifestSignature::Sign(text, "short"), engine::ArgumentException);
}

}  // namespace
}  // namespace Brivok
