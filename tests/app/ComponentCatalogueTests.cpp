/*
 * Renders the catalogue of registered component types into a string and searches it for sample
 * headings and field rows. Registration runs first, because the catalogue is written from the
 * registered types.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "EngineFixture.h"
#include "app/ComponentCatalogue.h"
#include "app/Player.h"

namespace {

class ComponentCatalogueTest : public testing_support::EngineTest {};

TEST_F(ComponentCatalogueTest, ListsEveryRegisteredTypeWithItsFieldsKindsAndDefaults) {
    brivok::RegisterTemplateComponents();
    std::ostringstream out;
    brivok::WriteComponentCatalogue(out);
    const std::string text = out.str();
    // Substring matches leave other rows and their order free; the leading and trailing newlines
    // make each heading a whole line.
    for (const char* expected : {
             "\n## UIInitLoading\n",
             "\n## Image\n",
             "| `uiloadingPath` | string | \"uiinitloading\" |",
             "| `referenceResolution` | vector2 [x, y] | [1080, 1920] |",
             "| `config[].contentList[]` | string | \"\" |",
             "| `scaler` | reference to CanvasScaler | none |",
         }) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
    EXPECT_TRUE(log().Messages(engine::LogLevel::Error).empty());
}

}  // namespace
