// XXTEA against the published vectors of its common byte-array form.

#include <gtest/gtest.h>

#include "scripting/LuaAsset.h"
#include "scripting/XXTEA.h"

namespace {

using Security::XXTEA;

// Checks the cipher against a fixed vector and against itself, then checks that script assets pass
// through it when they are looked up. The vector fixes the exact output, which round trips alone
// cannot do, since a matching mistake in both directions would cancel out.
TEST(XXTEATest, MatchesThePublishedVectorAndRoundTrips) {
    const std::string text = "Hello World! 你好，中国！";
    EXPECT_EQ(XXTEA::EncryptToBase64String(text, "1234567890"),
              "QncB1C0rHQoZ1eRiPM4dsZtRi9pNrp7sqvX76cFXvrrIHXL6");
    EXPECT_EQ(XXTEA::DecryptBase64StringToString("QncB1C0rHQoZ1eRiPM4dsZtRi9pNrp7sqvX76cFXvrrIHXL6",
                                                 "1234567890"),
              text);
    // The sizes lie on and around the 4-byte word: shorter than one word, exactly one, just over,
    // and the same near 64.
    for (std::size_t size : {1u, 3u, 4u, 5u, 63u, 64u}) {
        const std::string data(size, 'x');
        const auto sealed = XXTEA::Encrypt(data, "a key longer than sixteen bytes");
        EXPECT_EQ(sealed.size() % 4, 0u);
        // The key here has a different ending from the one used to encrypt. Both share the 16
        // bytes "a key longer tha", and only those count.
        EXPECT_EQ(XXTEA::DecryptToString(sealed, "a key longer than sixteen"), data) << size;
    }
}

TEST(XXTEATest, WrongKeysAndDamagedDataDecryptToNothing) {
    const auto sealed = XXTEA::Encrypt(std::string_view("secret script"), "right");
    EXPECT_FALSE(XXTEA::Decrypt(sealed, "wrong"));
    // One byte less leaves a length that is not a multiple of four.
    EXPECT_FALSE(XXTEA::Decrypt(std::span(sealed).first(sealed.size() - 1), "right"));
    EXPECT_FALSE(XXTEA::DecryptBase64String("not base64!", "right"));
    for (const char* padding : {"====", "A===", "AA=A", "AAAA===="})
        EXPECT_FALSE(XXTEA::DecryptBase64String(padding, "right")) << padding;
    // Empty input succeeds with an empty result, which differs from the missing value of a
    // failure.
    EXPECT_EQ(XXTEA::Decrypt(std::span<const std::uint8_t>{}, "right"), Security::Bytes{});
}

TEST(XXTEATest, LuaAssetsAreFoundAlongTheSearchPathsAndDecoded) {
    const std::string source = "return 42";
    Brivok::LuaAsset sealed("util", XXTEA::Encrypt(source, Brivok::LuaAsset::luaAssetKey));
    Brivok::LuaAsset plain("plain", Security::Bytes(source.begin(), source.end()), false);
    // Eight bytes of 1 have a valid length but do not decrypt, so this asset can be found and
    // still give nothing.
    Brivok::LuaAsset broken("broken", Security::Bytes(8, 1));
    std::vector<std::string> asked;
    // The lookup captures locals of this test by reference, which is why it is cleared at the end.
    // It also records each path, so the search order can be checked.
    Brivok::LuaAsset::builtInResources = [&](std::string_view path) -> Brivok::LuaAsset* {
        asked.emplace_back(path);
        if (path == "lua/utility/a/b.lua") return &sealed;
        if (path == "plain.lua") return &plain;
        if (path == "lua/c.lua") return &broken;
        return nullptr;
    };
    // The .lua ending is dropped before dots become slashes, giving a/b.lua rather than
    // a/b/lua.lua. The search stops at the third path, where the asset is found.
    EXPECT_EQ(Brivok::LuaAsset::Require("a.b.lua"), Security::Bytes(source.begin(), source.end()));
    EXPECT_EQ(asked, (std::vector<std::string>{"a/b.lua", "lua/a/b.lua", "lua/utility/a/b.lua"}));
    EXPECT_EQ(Brivok::LuaAsset::Require("plain"), Security::Bytes(source.begin(), source.end()));
    EXPECT_FALSE(Brivok::LuaAsset::Require("c"));
    EXPECT_FALSE(Brivok::LuaAsset::Require(""));
    Brivok::LuaAsset::builtInResources = nullptr;
}

}  // namespace
