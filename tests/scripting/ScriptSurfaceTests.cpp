// The script surface: every member that the scripts reach, listed per topic in surface/*.txt
// as `<class path> <member> <form>`, resolved from Lua in the form the scripts call it. A
// missing member fails with its class and name.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "EngineFixture.h"
#include "lua/LuaSurface.h"
#include "resources/AssetBundleMgr.h"
#include "scripting/XLuaManager.h"

namespace {

// Checks that the members listed in text files can be reached from Lua. ReadRows turns the files
// into rows and puts malformed lines in a problem list; the first test adds to that list whatever
// lua::CheckReach reports for a row, and fails once at the end with the whole report. The second
// test gives CheckReach fixed good and bad cases, so that silence from it in the first test means
// something. Both need the script runtime that the fixture starts.
struct Row {
    std::string file;
    int line = 0;
    std::string classPath, member, form;
};

// Rows come back by file path, then by line. A malformed line is added to problems and gives no
// row, so one bad line does not stop the rest from being checked.
std::vector<Row> ReadRows(std::vector<std::string>& problems) {
    std::vector<Row> rows;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(BRIVOK_SURFACE_DIR)) {
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting keeps the report the same from run to run.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        std::ifstream in(path);
        std::string text;
        // The count advances in the loop header, so skipped lines count too and the reported
        // number matches the file.
        for (int number = 1; std::getline(in, text); ++number) {
            // Including \r lets a blank line with Windows line endings count as blank. npos must
            // be ruled out before text[start] is read.
            const auto start = text.find_first_not_of(" \t\r");
            if (start == std::string::npos || text[start] == '#') continue;
            std::istringstream words(text);
            Row row{path.filename().string(), number, {}, {}, {}};
            std::string extra;
            // Exactly three words pass: two make the first read fail, and a fourth makes the
            // second one succeed.
            if (!(words >> row.classPath >> row.member >> row.form) || (words >> extra)) {
                problems.push_back(row.file + ":" + std::to_string(number) +
                                   ": not '<class path> <member> <form>': " + text);
                continue;
            }
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

class ScriptSurfaceTest : public testing_support::EngineTest {
protected:
    ScriptSurfaceTest() {
        Brivok::AssetBundleMgr::SimulateAssetBundleInEditor = true;  // no script bundles here
        Brivok::XLuaManager::Instance().InitLuaEnv();
    }
    void TearDown() override {
        EngineTest::TearDown();
        // The flag is static and outlives the fixture, so it is put back for the tests that
        // follow.
        Brivok::AssetBundleMgr::SimulateAssetBundleInEditor = false;
    }
};

TEST_F(ScriptSurfaceTest, EveryListedMemberIsReachableInItsForm) {
    std::vector<std::string> problems;
    const std::vector<Row> rows = ReadRows(problems);
    // Without rows the loop below would check nothing and the test would pass.
    ASSERT_FALSE(rows.empty()) << "no rows in " << BRIVOK_SURFACE_DIR;
    lua::Runtime& runtime = *Brivok::XLuaManager::Instance().GetLuaEnv();
    for (const Row& row : rows) {
        const std::string missing = lua::CheckReach(runtime, row.classPath, row.member, row.form);
        if (!missing.empty())
            problems.push_back(row.file + ":" + std::to_string(row.line) + ": " + missing);
    }
    std::string report;
    for (const std::string& problem : problems)
        report += problem + "\n";
    EXPECT_TRUE(problems.empty()) << problems.size() << " of " << rows.size()
                                  << " rows do not resolve:\n"
                                  << report;
}

TEST_F(ScriptSurfaceTest, AMissingMemberIsNamedWithItsClass) {
    lua::Runtime& runtime = *Brivok::XLuaManager::Instance().GetLuaEnv();
    struct Case {
        const char* classPath;
        const char* member;
        const char* form;
        const char* problem;  // empty: resolves
    };
    // HttpGet appears in three forms: it resolves as a method, is refused as static, and "call" is
    // no known form. The "new" form names no member, so "-" fills its place.
    for (const Case& c : {
             Case{"Shell.Brivok.HttpTool", "UrlEncode", "static", ""},
             Case{"Shell.Brivok.HttpTool", "HttpGet", "method", ""},
             Case{"Shell.Brivok.HttpTool", "timeOut", "field", ""},
             Case{"Shell.Brivok.HttpTool", "Instance", "static-field", ""},
             Case{"Shell.Networks.HjTcpNetwork", "-", "new", ""},
             Case{"Shell.Brivok.EUpdateError", "MD5Error", "static-field", ""},
             Case{"Shell.Brivok.HttpTool", "HttpGet", "static", "an instance method"},
             Case{"Shell.Brivok.HttpTool", "NoSuchThing", "method", "no method"},
             Case{"Shell.Brivok.HttpTool", "NoSuchField", "field", "no field"},
             Case{"Shell.Brivok.HttpTool", "-", "new", "constructs nothing"},
             Case{"Shell.Brivok.NoSuchClass", "Any", "method", "no class table"},
             Case{"Shell.Brivok.HttpTool", "HttpGet", "call", "unknown form"},
         }) {
        const std::string problem = lua::CheckReach(runtime, c.classPath, c.member, c.form);
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "") << c.classPath << " " << c.member << " " << c.form;
        } else {
            // A failure has to hold the class path and member joined by a space, such as
            // "Shell.Brivok.HttpTool NoSuchThing", as well as the reason.
            EXPECT_NE(problem.find(std::string(c.classPath) + " " + c.member), std::string::npos)
                << problem;
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
}

}  // namespace
