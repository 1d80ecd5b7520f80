// The URL start parameters: splitting a start URL, the language choice it stores, keys that
// are set once, and form encoding.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/platform/PlayerPrefs.h"
#include "net/WebGLManager.h"

namespace {

using Brivok::WebGLManager;
using Brivok::WebGLReceiver;

class WebGLManagerTest : public testing_support::EngineTest {
protected:
    WebGLManagerTest() {
        engine::GameObject* host = engine::GameObject::Create("WebGLManager");
        // The receiver is added to the host before the manager, and the first test expects the
        // manager to hold this very component.
        receiver = host->AddComponent<WebGLReceiver>();
        manager = host->AddComponent<WebGLManager>();
    }
    WebGLReceiver* receiver = nullptr;
    WebGLManager* manager = nullptr;
};

// The three calls share one dictionary and one stored language, so their order matters: lang keeps
// its first value while languageid follows later calls.
TEST_F(WebGLManagerTest, TheQueryBecomesKeysAndLangTheLanguage) {
    EXPECT_EQ(&WebGLManager::Instance(), manager);
    EXPECT_EQ(manager->receiver.get(), receiver);
    // The text before the question mark gives no key, and neither does flag, which has no equals
    // sign. The value pt stores 2.
    receiver->OnUrlCallback("index?lang=pt&room=5&flag");
    EXPECT_TRUE(log().Contains("OnUrlCallback = index?lang=pt&room=5&flag"));
    EXPECT_TRUE(log().Contains("add key = room  value = 5"));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("languageid"), 2);
    EXPECT_EQ(manager->dict, (std::map<std::string, std::string>{{"lang", "pt"}, {"room", "5"}}));

    // A second question mark ends the query: lang is read as en, which stores 1, and ignored does
    // not become a key.
    receiver->OnUrlCallback("https://game.example/play?lang=en?ignored=1");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("languageid"), 1);
    EXPECT_EQ(manager->GetKey("lang"), "pt") << "a key is set once";
    EXPECT_TRUE(log().Contains("can not fine key = lang"));
    EXPECT_EQ(manager->GetKey("ignored"), std::nullopt);

    // Without a question mark the whole string is read as parameters. From a=1=2 the value is the
    // part between the two equals signs, 1.
    receiver->OnUrlCallback("a=1=2&lang=fr&=empty");
    EXPECT_EQ(manager->GetKey("a"), "1");
    EXPECT_EQ(manager->GetKey(""), "empty");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("languageid"), 1) << "other languages store nothing";
}

TEST_F(WebGLManagerTest, GetKeyMarksTheReceiver) {
    // Cleared by hand, so the true below must come from GetKey, which sets it even when the key is
    // missing.
    receiver->Inited = false;
    EXPECT_EQ(manager->GetKey("missing"), std::nullopt);
    EXPECT_TRUE(receiver->Inited);
}

TEST_F(WebGLManagerTest, UrlEncodeIsFormEncoding) {
    EXPECT_EQ(manager->UrlEncode("a b/c"), "a+b%2Fc");
    // The accented letter is two UTF-8 bytes, C3 and A9, and each is escaped by itself. The tilde
    // is escaped too, while the other marks pass through.
    EXPECT_EQ(manager->UrlEncode("-_.!*()~é"), "-_.!*()%7E%C3%A9");
    EXPECT_EQ(manager->UrlEncode(std::nullopt), std::nullopt);
}

}  // namespace
