/*
 * Tests small platform services: random draws, the clock, opening URLs, the exit request and the
 * quoting of outside values for the log. The service tests create a Context first, and free
 * functions such as openURL and requestExit then act on the services held there. Observers record
 * what the host would be told, and when.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TestKit.h"
#include "engine/base/Context.h"
#include "engine/platform/Clock.h"
#include "engine/platform/ExitRequest.h"
#include "engine/platform/Random.h"
#include "engine/platform/UrlOpener.h"
#include "engine/storage/UserStore.h"

using namespace engine;

namespace {

TEST(RandomTest, AnUnseededRunDrawsWhatTheStandardGeneratorDraws) {
    // seed48 takes the low 16 bits first and sets state shared by the whole process, so the
    // comparison does not depend on earlier draws.
    unsigned short defaultSeed[3] = {0x330E, 0xABCD, 0x1234};
    ::seed48(defaultSeed);
    Random r;
    for (int i = 0; i < 20; ++i) ASSERT_EQ(r.lrand48(), ::lrand48()) << "draw " << i;

    ::srand48(42);
    r.seed(42);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(r.rand(), static_cast<int>(::lrand48()));
}

TEST(RandomTest, ScriptedDrawsComeFirstThenTheSequenceGoesOn) {
    Random plain, scripted;
    scripted.script({2, 4, -1});
    // Scripted numbers come back raw and the caller reduces them: 2 % 3 is 2 and 4 % 6 is 4.
    EXPECT_EQ(scripted.lrand48() % 3, 2);
    EXPECT_EQ(scripted.rand() % 6, 4);
    EXPECT_EQ(scripted.lrand48(), 2147483647L) << "a negative value is taken modulo 2^31";
    EXPECT_EQ(scripted.scriptedLeft(), 0u);
    // Both generators still agree from their first draw, so scripted draws do not advance the
    // underlying sequence.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scripted.lrand48(), plain.lrand48());

    // As a float, 2^31 - 1 rounds up to 2^31, so simply dividing by 2^31 would give exactly 1.
    scripted.script({Random::kMax});
    float f = scripted.random01();
    EXPECT_LT(f, 1.0f) << "the largest draw stays below 1";
    EXPECT_GE(scripted.random01(), 0.0f);
}

TEST(ClockTest, APinnedDateIsWhatTheGameReads) {
    Context ctx;
    Clock& clock = ctx.service<Clock>();
    EXPECT_FALSE(clock.isFixed());
    // January and February 2024 have 31 + 29 = 60 days, so March 1 has tm_yday 60; tm_year counts
    // from 1900.
    clock.setLocalDate(2024, 3, 1);  // a leap year: day 60 counted from 0
    std::tm t = clock.localTime();
    EXPECT_EQ(t.tm_year, 124);
    EXPECT_EQ(t.tm_yday, 60);
    clock.setLocalDate(2023, 12, 31, 23, 59, 59);
    EXPECT_EQ(clock.localTime().tm_yday, 364);
    // One second past 23:59:59 on December 31 rolls over to day 0 of 2024.
    clock.setFixedTime(clock.now() + 1);
    EXPECT_EQ(clock.localTime().tm_year, 124);
    EXPECT_EQ(clock.localTime().tm_yday, 0);
}

TEST(UrlOpenerTest, EveryRequestIsRecordedAndObserved) {
    Context ctx;
    std::vector<std::string> seen;
    ctx.service<UrlOpener>().setObserver([&](const std::string& u) { seen.push_back(u); });
    LogCapture logs;
    EXPECT_TRUE(openURL("https://store.example/dev?id=1"));
    EXPECT_TRUE(openURL(""));
    EXPECT_EQ(ctx.service<UrlOpener>().openedUrls(), (std::vector<std::string>{"https://store.example/dev?id=1", ""}));
    EXPECT_EQ(seen, ctx.service<UrlOpener>().openedUrls());
}

TEST(ExitRequestTest, TheRequestFlushesTheStoreBeforeTheHostIsTold) {
    // Declared before the Context so that it is destroyed after it: the store is gone before its
    // folder is removed.
    TempDir dir;
    std::string path = dir / "store.sqlite";
    Context ctx;
    UserStore& store = ctx.setService(std::make_unique<UserStore>(path));
    store.setIntegerForKey("FirstMail", 1);
    ASSERT_GT(std::filesystem::file_size(path + "-wal"), 0u) << "the value waits in the log before the flush";
    // Starts at a nonzero value, so the 0 expected below can only come from the observer having
    // run and found the log already emptied.
    std::uintmax_t walAtExit = 1;
    ctx.service<ExitRequest>().setObserver([&] { walAtExit = std::filesystem::file_size(path + "-wal"); });
    LogCapture logs;
    requestExit();
    EXPECT_TRUE(ctx.service<ExitRequest>().isExitRequested());
    EXPECT_EQ(walAtExit, 0u) << "flushed into the main file";
}

}  // namespace

TEST(LogQuoteTest, OutsideValuesStayOneShortLine) {
    struct Case {
        std::string value;
        size_t max;
        std::string quoted;
    };
    // The limit counts bytes of the value, not the added note. With a limit of 9, the two-byte é
    // after 8 characters would be split, so the cut moves back to 8; after 7 characters it just
    // fits. Control bytes turn into question marks.
    const Case cases[] = {
        {"plain", 10, "plain"},
        {"0123456789", 10, "0123456789"},
        {"0123456789A", 10, "0123456789... (11 bytes)"},
        {std::string("a\0b\nc\x7f", 6), 10, "a?b?c?"},
        {"12345678\xc3\xa9xyz", 9, "12345678... (13 bytes)"},  // not half an é
        {"1234567\xc3\xa9xyz", 9, "1234567\xc3\xa9... (12 bytes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::logQuote(c.value, c.max), c.quoted) << c.value;
}
