/*
 * Writes values through one UserStore and reads them back through another opened on the same
 * SQLite file, as a game does across launches. The tests cover normal closing, a killed process,
 * damaged files, an unusable path, type conversion, several threads and the write observer. Inner
 * scopes mark the launches: where a store is built inside braces, it is destroyed before the file
 * is opened again. Files live in a temporary folder owned by the fixture.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <functional>
#include <limits>
#include <thread>

#include "../platform/TestKit.h"
#include "engine/base/Context.h"
#include "engine/platform/FileUtils.h"
#include "engine/storage/UserStore.h"

using namespace engine;

namespace {

class UserStoreTest : public ::testing::Test {
protected:
    // Must stay above path: members are initialised in declaration order, and path is built from
    // dir. googletest makes a new fixture object for each test, so stored keys do not pass from
    // one test to the next.
    TempDir dir;
    std::string path = dir / "UserStore.sqlite";
};

TEST_F(UserStoreTest, ValuesSurviveARelaunchFlushedOrNot) {
    {
        Context ctx;
        // The folder is set before the store is first asked for, because the store's default path
        // is expected to lie inside it.
        ctx.service<FileUtils>().setWritablePath(dir.path);
        UserStore& s = ctx.service<UserStore>();  // the default file in the writable folder
        EXPECT_EQ(s.getPath(), path);
        s.setBoolForKey("IsOneTime", true);
        s.setIntegerForKey("FirstHour", 124);
        s.flush();
        s.setFloatForKey("f", 0.1f);
        // 0.1 has no exact binary form, and 0.1f and 0.1 are different numbers. The exact
        // comparisons after the relaunch therefore need each value to come back in its own
        // precision.
        s.setDoubleForKey("d", 0.1);
        // An ordinary four-letter text that must come back as it is, not as an absent value.
        s.setStringForKey("rulesMetaResponce", "NULL");
        s.setIntegerForKey("FirstHour", 125);  // replaced after the flush
        // An empty text still counts as a stored value: hasKey finds it, and the caller's default
        // is not used in its place.
        s.setStringForKey("empty", "");
    }
    Context relaunch;
    relaunch.service<FileUtils>().setWritablePath(dir.path);
    UserStore& s = relaunch.service<UserStore>();
    EXPECT_TRUE(s.getBoolForKey("IsOneTime"));
    EXPECT_EQ(s.getIntegerForKey("FirstHour"), 125);
    EXPECT_EQ(s.getFloatForKey("f"), 0.1f);
    EXPECT_EQ(s.getDoubleForKey("d"), 0.1);
    EXPECT_EQ(s.getStringForKey("rulesMetaResponce"), "NULL");
    EXPECT_TRUE(s.hasKey("empty"));
    EXPECT_EQ(s.getStringForKey("empty", "default"), "");
    // Keys come back in byte order, capitals before small letters, not in the order written.
    // FirstHour was set twice but is listed once.
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"FirstHour", "IsOneTime", "d", "empty", "f", "rulesMetaResponce"}));
}

TEST_F(UserStoreTest, AValueSetIsKeptWhenTheProcessIsKilledWithoutFlush) {
    // The process forks before either side opens the store, since an SQLite connection must not be
    // carried across a fork.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UserStore s(path);
        s.setIntegerForKey("adData", 150);
        s.setBoolForKey("scaleY", true);
        // SIGKILL cannot be caught, so no destructor or exit handler gets a chance to save
        // anything. The _exit below is reached only if raise fails; the child then ends normally
        // and the WIFSIGNALED check stops the test.
        std::raise(SIGKILL);  // no flush, no close
        _exit(1);
    }
    int status = 0;
    // Waits for the child to be gone, so that the parent opens the file after the last write.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    UserStore s(path);
    EXPECT_EQ(s.getIntegerForKey("adData"), 150);
    EXPECT_TRUE(s.getBoolForKey("scaleY"));
}

TEST_F(UserStoreTest, ADamagedFileIsMovedAsideAndTheGameStartsEmpty) {
    struct Row {
        const char* what;
        std::function<void(const std::string&)> damage;
    };
    const Row rows[] = {
        {"garbage bytes", [](const std::string& p) { std::ofstream(p) << std::string(4096, '\x5a'); }},
        {"an SQLite header followed by garbage",
         [](const std::string& p) { std::ofstream(p) << "SQLite format 3" << '\0' << std::string(5000, '\x01'); }},
        {"a database of another shape", [](const std::string& p) {
             // This file is valid SQLite, so the header cannot give it away; the unexpected
             // columns of its table must. A failing ASSERT_EQ here leaves just the lambda, not the
             // test.
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
             sqlite3_exec(db, "CREATE TABLE store (key TEXT PRIMARY KEY, type TEXT, other)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    int n = 0;
    for (const Row& r : rows) {
        ++n;
        std::string file = dir / ("store" + std::to_string(n) + ".sqlite");
        r.damage(file);
        // Taken before the store touches the file, to compare later with the copy that was moved
        // aside.
        std::string bytes = TempDir::read(file);
        LogCapture logs;
        {
            UserStore s(file);
            // Nothing can be read from the damaged file, so both getters hand back the defaults
            // given here, true and -1.
            EXPECT_TRUE(s.getBoolForKey("touchState", true)) << r.what;
            EXPECT_EQ(s.getIntegerForKey("x", -1), -1) << r.what;
            s.setIntegerForKey("after", 3);
        }
        EXPECT_EQ(logs.count("damaged"), 1u) << r.what;
        // Compared inside EXPECT_TRUE so that a failure does not print thousands of raw bytes.
        EXPECT_TRUE(TempDir::read(file + ".damaged-1") == bytes) << r.what << ": kept as it was";
        EXPECT_EQ(UserStore(file).getIntegerForKey("after"), 3) << r.what << ": the new store works";
    }
}

TEST_F(UserStoreTest, ASecondDamageGetsTheNextFreeName) {
    // Takes the first name in advance. The store has to go on to number 2 and leave this earlier
    // copy untouched.
    std::ofstream(path + ".damaged-1") << "earlier";
    std::ofstream(path) << "not a database at all, not at all, not at all";
    LogCapture logs;
    UserStore(path).getBoolForKey("k");
    EXPECT_EQ(TempDir::read(path + ".damaged-1"), "earlier");
    EXPECT_TRUE(std::filesystem::exists(path + ".damaged-2"));
}

TEST_F(UserStoreTest, AStoreThatCannotBeCreatedKeepsValuesInMemory) {
    LogCapture logs;
    // The parent folders do not exist, so the file cannot be made. The store still has to answer
    // from memory, and it reports the problem once for the two calls below.
    UserStore s(dir / "no/such/folder/store.sqlite");
    s.setIntegerForKey("level", 2);
    EXPECT_EQ(s.getIntegerForKey("level"), 2);
    EXPECT_EQ(logs.count("kept in memory"), 1u);
}

TEST_F(UserStoreTest, NumbersConvertAndTextDoesNot) {
    using Setter = std::function<void(UserStore&)>;
    using Getter = std::function<std::string(UserStore&)>;
    // The defaults are chosen so that a fallback can be told from a conversion: -99 is stored by
    // no row, and true as the default shows that the false read from int 0 was really converted.
    auto asInt = [](UserStore& s) { return std::to_string(s.getIntegerForKey("k", -99)); };
    auto asBool = [](UserStore& s) { return std::string(s.getBoolForKey("k", true) ? "true" : "false"); };
    auto asBoolNoDefault = [](UserStore& s) { return std::string(s.getBoolForKey("k") ? "true" : "false"); };
    auto asFloat = [](UserStore& s) { return std::to_string(s.getFloatForKey("k", -99.0f)); };
    auto asDouble = [](UserStore& s) { return std::to_string(s.getDoubleForKey("k", -99.0)); };
    auto asText = [](UserStore& s) { return s.getStringForKey("k", "def"); };
    struct Row {
        const char* what;
        Setter set;
        Getter get;
        std::string expected;
    };
    // Out-of-range numbers give the default: 1e12 is above 2147483647, so it reads as -99. That
    // largest int also shows that ints do not pass through a float, which would round it to
    // 2147483648.
    const Row rows[] = {
        {"int as float", [](UserStore& s) { s.setIntegerForKey("k", 7); }, asFloat, "7.000000"},
        {"int as double", [](UserStore& s) { s.setIntegerForKey("k", -7); }, asDouble, "-7.000000"},
        {"int 0 as bool", [](UserStore& s) { s.setIntegerForKey("k", 0); }, asBool, "false"},
        {"int 2 as bool", [](UserStore& s) { s.setIntegerForKey("k", 2); }, asBoolNoDefault, "true"},
        {"bool as int", [](UserStore& s) { s.setBoolForKey("k", true); }, asInt, "1"},
        {"float as int truncates", [](UserStore& s) { s.setFloatForKey("k", 2.9f); }, asInt, "2"},
        {"negative float as int", [](UserStore& s) { s.setFloatForKey("k", -2.9f); }, asInt, "-2"},
        {"double beyond int", [](UserStore& s) { s.setDoubleForKey("k", 1e12); }, asInt, "-99"},
        {"NaN as int", [](UserStore& s) { s.setDoubleForKey("k", std::nan("")); }, asInt, "-99"},
        {"largest int stays exact", [](UserStore& s) { s.setIntegerForKey("k", std::numeric_limits<int>::max()); },
         asInt, "2147483647"},
        {"number as text", [](UserStore& s) { s.setIntegerForKey("k", 5); }, asText, "def"},
        {"digits text as int", [](UserStore& s) { s.setStringForKey("k", "12"); }, asInt, "-99"},
        {"text as bool", [](UserStore& s) { s.setStringForKey("k", "true"); }, asBoolNoDefault, "false"},
        {"absent", [](UserStore&) {}, asDouble, "-99.000000"},
        {"absent without default", [](UserStore&) {},
         [](UserStore& s) { return std::to_string(s.getIntegerForKey("k")) + s.getStringForKey("k") + "|"; }, "0|"},
        {"a new type replaces the old", [](UserStore& s) { s.setStringForKey("k", "x"); s.setIntegerForKey("k", 4); },
         asText, "def"},
    };
    int n = 0;
    for (const Row& r : rows) {
        // All rows use the key "k", so each has its own file. Every expectation is checked twice,
        // on the store that wrote the value and on a reopened one, so the type must be saved with
        // the value.
        std::string file = dir / ("conv" + std::to_string(++n) + ".sqlite");
        {
            UserStore s(file);
            r.set(s);
            EXPECT_EQ(r.get(s), r.expected) << r.what;
        }
        UserStore reopened(file);
        EXPECT_EQ(r.get(reopened), r.expected) << r.what << " after a relaunch";
    }
}

TEST_F(UserStoreTest, WritesFromOtherThreadsWhileTheEngineThreadReads) {
    constexpr int kThreads = 4, kWrites = 300;
    UserStore s(path);
    std::atomic<int> done{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < kWrites; ++i) {
                s.setIntegerForKey(std::string("t").append(std::to_string(t)) + "_" + std::to_string(i), i);
                s.setBoolForKey("video1" + std::to_string(t) + "Viewed", i % 2 == 0);
                // All threads fight over this key. Values run from 0 to 3 * 300 + 299 = 1199,
                // which are the bounds the reading loop checks.
                s.setIntegerForKey("shared", t * kWrites + i);
            }
            ++done;
        });
    }
    int reads = 0;
    while (done < kThreads) {
        int v = s.getIntegerForKey("shared", 0);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, kThreads * kWrites);
        s.getBoolForKey("touchState", true);
        ++reads;
    }
    for (auto& w : writers) w.join();
    s.flush();
    // The first store is still open, so these values must have reached the file without the help
    // of its destructor.
    UserStore reopened(path);
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kWrites; ++i)
            ASSERT_EQ(reopened.getIntegerForKey("t" + std::to_string(t) + "_" + std::to_string(i), -1), i);
    // The last write to the key is some thread's final one, with i = 299. If thread 2 finishes
    // last the value is 899, and 899 % 300 is 299.
    EXPECT_EQ(reopened.getIntegerForKey("shared") % kWrites, kWrites - 1);
    EXPECT_GT(reads, 0);
}

TEST_F(UserStoreTest, TheObserverHearsEveryWriteAndMayReadTheStore) {
    UserStore s(path);
    std::vector<std::string> heard;
    // The observer reads the key it is being told about, so the new value must already be in
    // place, and the store must allow a call back into itself at this point.
    s.setObserver([&](const std::string& key, const std::string& text, StoreType) {
        heard.push_back(key + "=" + text + " (" + std::to_string(s.getIntegerForKey(key, -1)) + ")");
    });
    s.setBoolForKey("scaleY", true);
    s.setIntegerForKey("adData", 150);
    s.setStringForKey("city", "x");
    s.setFloatForKey("f", 0.5f);
    // The number in brackets is the value read as an int: true gives 1, the text "x" cannot
    // convert and gives the default -1, and 0.5 is truncated to 0.
    EXPECT_EQ(heard, (std::vector<std::string>{"scaleY=true (1)", "adData=150 (150)", "city=x (-1)", "f=0.5 (0)"}));
}

}  // namespace
