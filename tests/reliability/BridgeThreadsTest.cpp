// The message bridge under threads: several Java-side threads call the message
// entry, and one more writes settings as the Java side does, while the engine
// thread ticks, reads and writes settings. Built under ThreadSanitizer by the
// reliability_bridge_tsan test, so any race between them fails it; in every
// build it checks that each message is handled once, on the engine thread.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bridge/NDKHelper.h"
#include "core/SettingsKeys.h"
#include "game/startup/GameBoot.h"

namespace {

constexpr int kJavaThreads = 4;
constexpr int kMessagesEach = 240;  // a multiple of the four message kinds
constexpr int kBannerBase = 100;

// The video codes "returnFromUnity" answers, with the setting each writes.
struct Video {
    int code;
    const char* key;
};
constexpr Video kVideos[] = {
    {10, "video10Viewed"}, {11, "video11Viewed"}, {12, "video12Viewed"}, {13, "video13Viewed"},
    {20, "video20Viewed"}, {21, "video21Viewed"}, {22, "video22Viewed"}, {23, "video23Viewed"},
    {30, "video30Viewed"}, {31, "video31Viewed"}, {32, "video32Viewed"}, {33, "video33Viewed"},
};

std::string messageFor(int thread, int i) {
    auto withId = [](const char* name, const std::string& id) {
        return std::string(R"({"calling_method_name":")") + name + R"(","calling_method_params":{"bundleid":")" + id +
               "\"}}";
    };
    const int n = thread * kMessagesEach + i;
    switch (i % 4) {
        case 0: return withId("returnFromUnity", std::to_string(kVideos[size_t(n / 4) % 12].code));
        case 1: return withId("returnFromBanner", std::to_string(kBannerBase + n));
        case 2: return "{\"calling_method_name\": \"returnFromUnity\",";  // cut short
        default: return withId(n % 8 == 3 ? "returnFromUnity" : "showAd", n % 8 == 3 ? "0" : "1");
    }
}

bool writtenByMessages(const std::string& key) {
    if (key == keys::unityAdLoaded || key == keys::adData || key == keys::scaleY) return true;
    for (const Video& v : kVideos)
        if (key == v.key) return true;
    return false;
}

TEST(BridgeThreads, MessagesFromJavaThreadsAreHandledOnceEachOnTheEngineThread) {
    GameContext game;
    MessageInbox::attach();
    LogCapture quiet;  // the cut-short messages write their error line here
    engine::UserStore& store = game.store;
    const std::thread::id engineThread = std::this_thread::get_id();

    std::atomic<int> offEngine{0}, bannerWrites{0};
    store.setObserver([&](const std::string& key, const std::string&, engine::StoreType) {
        if (!writtenByMessages(key)) return;
        if (std::this_thread::get_id() != engineThread) ++offEngine;
        if (key == keys::scaleY) ++bannerWrites;
    });

    std::atomic<int> running{kJavaThreads + 1};
    std::vector<std::thread> java;
    for (int t = 0; t < kJavaThreads; ++t)
        java.emplace_back([t, &running] {
            for (int i = 0; i < kMessagesEach; ++i) CPPNativeCallHandler(messageFor(t, i));
            --running;
        });
    // The Java side's own writes, through a store pointer taken on the engine thread.
    java.emplace_back([&store, &running] {
        for (int i = 0; i < kMessagesEach; ++i) {
            store.setIntegerForKey("javaWrites", i);
            store.setStringForKey(keys::rulesMetaResponce, "a=on|b=on|c=" + std::to_string(i));
            (void)store.getBoolForKey(keys::touchState, true);
        }
        --running;
    });

    int frames = 0;
    while (running > 0) {
        game.tick();
        store.setBoolForKey(keys::touchState, ++frames % 2 == 0);
        (void)store.getIntegerForKey(keys::adData);
        (void)store.keys();
    }
    for (auto& t : java) t.join();
    game.tick();  // the messages queued in the last frame

    EXPECT_EQ(offEngine, 0) << "a message wrote a setting off the engine thread";
    EXPECT_EQ(bannerWrites, kJavaThreads * kMessagesEach / 4) << "banner messages lost or handled twice";
    for (const Video& v : kVideos) EXPECT_TRUE(store.getBoolForKey(v.key)) << v.key;
    const int height = store.getIntegerForKey(keys::adData);
    EXPECT_GE(height, kBannerBase);
    EXPECT_LT(height, kBannerBase + kJavaThreads * kMessagesEach);
    EXPECT_EQ(store.getIntegerForKey("javaWrites"), kMessagesEach - 1);
    store.setObserver(nullptr);
}

}  // namespace
