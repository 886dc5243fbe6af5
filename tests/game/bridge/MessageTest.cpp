/*
 * Sends JSON messages to CPPNativeCallHandler and checks what ends up in the settings and the log.
 * A message takes effect at the next tick of a context that has a MessageInbox attached, so the
 * tests attach, send, tick and then look. Values that are valid JSON but make no sense are
 * ignored, while malformed text gives an error line on standard error. The store is compared as a
 * whole, so an unexpected key fails a test just as a missing one does.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <thread>

#include "bridge/NDKHelper.h"
#include "core/SettingsKeys.h"
#include "game/startup/GameBoot.h"

namespace {

using Settings = std::map<std::string, std::string>;

// Reads each value as text, so that booleans and integers fit in one map: true becomes "true" and
// 150 becomes "150".
Settings snapshot(engine::UserStore& store) {
    Settings s;
    for (const std::string& k : store.keys()) s[k] = store.getValueAsText(k);
    return s;
}

// Both arguments are pasted in as raw JSON, so a caller must bring its own quotes and can also
// pass a number or an object of the wrong kind.
std::string message(const std::string& name, const std::string& params) {
    return R"({"calling_method_name":)" + name + R"(,"calling_method_params":)" + params + "}";
}

// The name gets its quotes here but bundleid stays raw: R"("21")" sends a string, 21 a number,
// which is refused.
std::string withId(const char* name, const std::string& bundleid) {
    return message(std::string("\"") + name + "\"", R"({"bundleid":)" + bundleid + "}");
}

class Messages : public ::testing::Test {
protected:
    void SetUp() override { MessageInbox::attach(); }
    GameContext game;
};

}  // namespace

TEST_F(Messages, EachMessageWritesOnlyWhatItsCodeSays) {
    struct Case {
        std::string json;
        Settings written;    // the store starts empty
        const char* logged;  // a line the log must hold, or null
    };
    // Unity codes such as 10, 21 and 33 mark that video as viewed, 0 and 5 set unityAdLoaded to
    // true and false, and other numbers such as 7, 14 or -21 write nothing. A banner height is
    // stored together with scaleY, even when it is 0. The whole text must be a number, with an
    // optional sign and no spaces; 2147483648 is one above the largest 32-bit int and is refused,
    // not wrapped.
    const Case cases[] = {
        {withId("returnFromUnity", R"("21")"), {{"video21Viewed", "true"}}, "returnFromUnity 21"},
        {withId("returnFromUnity", R"("10")"), {{"video10Viewed", "true"}}, nullptr},
        {withId("returnFromUnity", R"("33")"), {{"video33Viewed", "true"}}, nullptr},
        {withId("returnFromUnity", R"("0")"), {{"unityAdLoaded", "true"}}, nullptr},
        {withId("returnFromUnity", R"("5")"), {{"unityAdLoaded", "false"}}, nullptr},
        {withId("returnFromUnity", R"("-21")"), {}, "returnFromUnity -21"},
        {withId("returnFromUnity", R"("7")"), {}, "returnFromUnity 7"},
        {withId("returnFromUnity", R"("14")"), {}, nullptr},
        {withId("returnFromBanner", R"("150")"), {{"adData", "150"}, {"scaleY", "true"}}, "breaked here"},
        {withId("returnFromBanner", R"("+90")"), {{"adData", "90"}, {"scaleY", "true"}}, nullptr},
        {withId("returnFromBanner", R"("0")"), {{"adData", "0"}, {"scaleY", "true"}}, nullptr},
        // Not a code: nothing changes (not code 0, not a height of 0).
        {withId("returnFromUnity", R"("abc")"), {}, nullptr},
        {withId("returnFromUnity", R"("")"), {}, nullptr},
        {withId("returnFromUnity", R"("0x")"), {}, nullptr},
        {withId("returnFromUnity", R"(" 21")"), {}, nullptr},
        {withId("returnFromUnity", R"("21 ")"), {}, nullptr},
        {withId("returnFromUnity", R"("-")"), {}, nullptr},
        {withId("returnFromUnity", R"("2147483648")"), {}, nullptr},
        {withId("returnFromBanner", R"("abc")"), {}, nullptr},
        {withId("returnFromBanner", R"("150px")"), {}, nullptr},
        {withId("returnFromBanner", R"("99999999999")"), {}, nullptr},
        // No usable bundleid, name or params.
        {withId("returnFromUnity", "21"), {}, nullptr},
        {withId("returnFromBanner", "null"), {}, nullptr},
        {message(R"("returnFromBanner")", "{}"), {}, nullptr},
        {message(R"("returnFromBanner")", R"("150")"), {}, nullptr},
        {R"({"calling_method_name":"returnFromUnity"})", {}, nullptr},
        {withId("showAd", R"("150")"), {}, "in helper"},
        {message("21", R"({"bundleid":"21"})"), {}, nullptr},
        {R"({"calling_method_params":{"bundleid":"21"}})", {}, nullptr},
        {R"(["returnFromUnity", "21"])", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Each row gets its own context and so an empty store. The inbox is attached again because
        // the fixture attached its one while another context was current.
        GameContext fresh;
        MessageInbox::attach();
        LogCapture log;
        CPPNativeCallHandler(c.json);
        fresh.tick();
        EXPECT_EQ(snapshot(fresh.store), c.written);
        if (c.logged) {
            EXPECT_TRUE(log.hasLine(c.logged)) << c.logged;
        }
        // Even the refused rows are well-formed JSON, so none of them may produce the error line
        // that the next test expects.
        EXPECT_EQ(log.stderrText(), "");
    }
}

TEST_F(Messages, MalformedJsonWritesTheErrorLineToStandardErrorAndNothingElse) {
    struct Case {
        std::string json;
        int line;
    };
    const std::string loaded = withId("returnFromUnity", R"("0")");
    const Case cases[] = {
        {"", 1}, {"{", 1}, {"not json", 1}, {"42", 1},
        {"{\n\"calling_method_name\": \"returnFromUnity\",\n\"calling_method_params\": {\n", 4},
        // Anything after the value, a NUL included, is not part of a message.
        {loaded + std::string("\0garbage", 8), 1}, {loaded + std::string(1, '\0'), 1}, {loaded + " {}", 1},
        {loaded + "\n]", 2},
        // A key given twice: which one was meant is unknown.
        {R"({"calling_method_name":"showAd","calling_method_name":"returnFromUnity","calling_method_params":{"bundleid":"0"}})", 1},
        {R"({"calling_method_name":"returnFromUnity","calling_method_params":{"bundleid":"5","bundleid":"0"}})", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Puts something in the store, so that a message which erased or changed a setting would
        // show up as well as one that added a key.
        game.store.setIntegerForKey(keys::adData, 7);
        const Settings before = snapshot(game.store);
        LogCapture log;
        CPPNativeCallHandler(c.json);
        game.tick();
        const std::string err = log.stderrText();
        // regex_match has to cover the whole text, so this also checks that exactly one line was
        // written.
        EXPECT_TRUE(std::regex_match(err, std::regex("error: on line " + std::to_string(c.line) + ": [^\n]+\n"))) << err;
        EXPECT_EQ(snapshot(game.store), before);
    }
}

TEST_F(Messages, OutsideValuesInLogLinesAreCutToTheQuoteLimit) {
    // 10 << 20 is 10,485,760 digits, far more than a log line should ever repeat.
    const std::string huge(10 << 20, '7');
    struct Case {
        std::string json;
        const char* logged;
    };
    // The \\n reaches the parser as a JSON escape and decodes to a real line break, which must not
    // split the log line.
    const Case cases[] = {
        {withId("returnFromBanner", "\"" + huge + "x\""), "is not a whole number"},
        {withId("returnFromUnity", "\"" + std::string(300, 'a') + "\\n\""), "is not a whole number"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        CPPNativeCallHandler(c.json);
        game.tick();
        const auto records = log.records();
        EXPECT_TRUE(std::any_of(records.begin(), records.end(),
                                [&](const engine::LogRecord& r) { return r.line.find(c.logged) != std::string::npos; }));
        for (const auto& r : records) {
            // The 200 leaves room for the wording around the quoted value.
            EXPECT_LE(r.line.size(), engine::kLogQuoteMax + 200) << r.line.substr(0, 100);
            EXPECT_EQ(r.line.find('\n'), std::string::npos);
        }
    }
}

TEST_F(Messages, AMessageFromAnotherThreadIsHandledOnTheEngineThreadAtTheNextFrame) {
    const std::thread::id engineThread = std::this_thread::get_id();
    // Filled without a lock: writes are expected on this thread, during tick(), after the other
    // thread has been joined.
    std::vector<std::thread::id> writers;
    game.store.setObserver([&](const std::string&, const std::string&, engine::StoreType) {
        writers.push_back(std::this_thread::get_id());
    });
    std::thread java([] {
        for (const char* code : {"0", "11", "23"}) CPPNativeCallHandler(withId("returnFromUnity", std::string("\"") + code + "\""));
    });
    // Joining first makes sure that all three messages were sent, so an empty list means they are
    // waiting and not merely late.
    java.join();
    EXPECT_TRUE(writers.empty());
    game.tick();
    // The observer refers to the local vector, so it is taken off before that goes away.
    game.store.setObserver(nullptr);
    // Codes 0, 11 and 23 write one setting each, hence three entries.
    EXPECT_EQ(writers, std::vector<std::thread::id>(3, engineThread));
    EXPECT_TRUE(game.store.getBoolForKey(keys::unityAdLoaded));
    EXPECT_TRUE(game.store.getBoolForKey(keys::video11Viewed));
    EXPECT_TRUE(game.store.getBoolForKey(keys::video23Viewed));
}

// Has no fixture, because Messages would already have created a context. The message is sent while
// none exists and must be dropped, not kept for the one created afterwards.
TEST(MessagesWithoutGame, AreDroppedWithALogLine) {
    LogCapture log;
    CPPNativeCallHandler(withId("returnFromUnity", R"("0")"));
    GameContext game;  // a context made later gets nothing
    MessageInbox::attach();
    game.tick();
    EXPECT_FALSE(game.store.hasKey(keys::unityAdLoaded));
    EXPECT_FALSE(log.records().empty());
}
