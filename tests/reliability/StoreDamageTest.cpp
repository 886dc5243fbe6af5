// When the settings store is moved aside, and when it is not. A file whose
// content is damaged is moved aside as found, so that what the game sets from
// then on is kept: one that still has a live write-ahead log (closing the
// failed connection must not fold the log into it), one whose header allows
// only reading, one whose table refuses or misplaces writes. A file kept from
// use by something outside it (no write permission, a full disk, another
// program's lock) stays where it is with its values, and a later run that may
// write carries on from it.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/TestKit.h"
#include "engine/storage/UserStore.h"
#include "fuzz/StoreInput.h"

namespace {

namespace fs = std::filesystem;

// Runs `body` in a child process that may not override file permissions, as an
// ordinary user does (these tests run as root: the child drops root's effective
// capabilities). The child's failures fail the test.
void asOrdinaryUser(const std::function<void()>& body) {
    constexpr int kCannotDrop = 77;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[2] = {};
        if (::syscall(SYS_capget, &header, caps) != 0) _exit(kCannotDrop);
        caps[0].effective = caps[1].effective = 0;
        if (::syscall(SYS_capset, &header, caps) != 0) _exit(kCannotDrop);
        body();
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDrop)
        GTEST_SKIP() << "cannot drop the file-permission capabilities here; the ordinary-user run is skipped";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the run as an ordinary user failed (wait status " << status << ")";
}

// While it lives, a write past `bytes` into any file fails (EFBIG), as on a
// full disk; the signal such a write raises is ignored.
struct FullDisk {
    explicit FullDisk(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &before);
        signalBefore = std::signal(SIGXFSZ, SIG_IGN);
        rlimit now = before;
        now.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &now), 0);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, signalBefore);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    rlimit before{};
    void (*signalBefore)(int) = SIG_DFL;
};

/// A store at `path` written by an earlier run and closed.
void writeEarlierRun(const std::string& path) {
    engine::UserStore store(path);
    store.setIntegerForKey("adData", 150);
    store.setStringForKey("rulesMetaResponce", "NULL");
}

TEST(StoreDamage, ADamagedFileWithALiveLogIsMovedAsideAsFound) {
    TempDir dir;
    const std::string live = dir / "live.sqlite", path = dir / "UserStore.sqlite";
    struct Damage {
        const char* what;
        std::function<void(std::string&)> apply;  // to the main file's bytes
    };
    // Pages the log does not hold: the middle of the file, where the keys
    // written before the last flush lie.
    const Damage damages[] = {
        {"a page overwritten", [](std::string& b) { b.replace(3 * 4096 + 512, 2048, 2048, '\x7f'); }},
        {"the file cut short", [](std::string& b) { b.resize(3 * 4096); }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::string main, wal;
        {
            engine::UserStore store(live);
            for (int i = 0; i < 200; ++i) store.setStringForKey(std::string("k").append(std::to_string(1000 + i)), std::string(100, 'v'));
            store.flush();
            store.setIntegerForKey("zz-adData", 150);  // sorts last: only the last pages go to the log
            main = TempDir::read(live);  // copied while the log is live
            wal = TempDir::read(live + "-wal");
        }
        ASSERT_FALSE(wal.empty());
        d.apply(main);
        dir.write("UserStore.sqlite", main);
        dir.write("UserStore.sqlite-wal", wal);

        LogCapture logs;
        {
            engine::UserStore store(path);
            EXPECT_FALSE(store.hasKey("zz-adData"));
            store.setBoolForKey("touchState", true);
        }
        EXPECT_EQ(logs.count("is damaged"), 1u);
        // (compared as booleans: a failure would print whole files)
        EXPECT_TRUE(TempDir::read(path + ".damaged-1") == main) << "the damaged file was changed";
        EXPECT_TRUE(TempDir::read(path + ".damaged-1-wal") == wal) << "its log was changed or lost";
        EXPECT_TRUE(engine::UserStore(path).getBoolForKey("touchState"));
        for (const auto& e : fs::directory_iterator(dir.path)) fs::remove(e.path());
    }
}

TEST(StoreDamage, AFileThatCanOnlyBeReadIsMovedAsideAndNewValuesAreKept) {
    TempDir dir;
    const std::string path = dir / "UserStore.sqlite";
    {
        engine::UserStore store(path);
        store.setIntegerForKey("adData", 150);
        store.flush();
    }
    std::string bytes = TempDir::read(path);
    ASSERT_GT(bytes.size(), 100u);
    bytes[18] = 3;  // the file format's write version: above 2, SQLite only reads the file
    dir.write("UserStore.sqlite", bytes);

    LogCapture logs;
    {
        engine::UserStore store(path);
        store.setBoolForKey("touchState", true);
    }
    EXPECT_EQ(logs.count("cannot be written"), 1u);
    EXPECT_TRUE(TempDir::read(path + ".damaged-1") == bytes) << "the damaged file was changed";
    engine::UserStore next(path);
    EXPECT_TRUE(next.getBoolForKey("touchState")) << "a value set after opening was lost";
    EXPECT_FALSE(next.hasKey("adData"));
}

// The damaged files the store fuzz target found (kept as its seeds): each is
// moved aside at opening, and a value set then is in the file for the next run.
TEST(StoreDamage, EveryDamagedFileFoundSoFarIsMovedAsideAndNewValuesAreKept) {
    for (const char* name : {"read-only-header", "malformed-on-write"}) {
        SCOPED_TRACE(name);
        const std::string input = TempDir::read(std::string(CLINIC_STORE_SEEDS) + "/" + name);
        ASSERT_FALSE(input.empty());
        const fuzz::StoreInput in = fuzz::splitStoreInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        TempDir dir;
        const std::string path = dir.write("UserStore.sqlite", std::string(in.main));
        if (in.hasWal) dir.write("UserStore.sqlite-wal", std::string(in.wal));
        LogCapture logs;
        engine::UserStore(path).setStringForKey("probe", "kept");
        EXPECT_EQ(logs.count("is damaged"), 1u);
        EXPECT_EQ(engine::UserStore(path).getStringForKey("probe"), "kept");
    }
}

// A file made by hand with SQL; false when SQLite refuses the SQL.
bool makeStore(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Rows of the store table in the file, read straight from it.
int rowsIn(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    int n = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM store", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// Valid SQLite files whose table takes no write, or takes it wrongly: each is
// moved aside at opening, and what the game sets persists in the fresh file.
TEST(StoreDamage, AFileThatRefusesOrMisplacesWritesIsReplacedAndValuesPersist) {
    const char* const tables[] = {
        "CREATE TABLE store (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value CHECK(0))",
        "CREATE TABLE store (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
        "CREATE TRIGGER no BEFORE INSERT ON store BEGIN SELECT RAISE(ABORT, 'refused'); END",
        "CREATE TABLE store (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
        "CREATE TRIGGER zero AFTER INSERT ON store BEGIN UPDATE store SET value = 0 WHERE key = NEW.key; END",
        "CREATE TABLE store (key INTEGER PRIMARY KEY, type TEXT NOT NULL, value)",
        "CREATE TABLE store (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value INTEGER) STRICT",
        "CREATE TABLE store (key TEXT NOT NULL, type TEXT NOT NULL, value)",  // no primary key: rows pile up
        "CREATE TABLE store (key TEXT NOT NULL, type TEXT NOT NULL, value, PRIMARY KEY (key, type))",
        // a view that passes every write on: nothing would ever be read back
        "CREATE TABLE kept (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
        "CREATE VIEW store AS SELECT key, type, value FROM kept;"
        "CREATE TRIGGER pass INSTEAD OF INSERT ON store BEGIN INSERT OR REPLACE INTO kept VALUES (NEW.key, NEW.type, NEW.value); END",
    };
    for (const char* sql : tables) {
        SCOPED_TRACE(sql);
        TempDir dir;
        const std::string path = dir / "UserStore.sqlite";
        ASSERT_TRUE(makeStore(path, sql));
        const std::string bytes = TempDir::read(path);
        LogCapture logs;
        for (int run = 0; run < 3; ++run) {
            engine::UserStore store(path);
            for (int k = 0; k < 28; ++k) store.setIntegerForKey("key" + std::to_string(k), run);
            store.setStringForKey("name", "kept");
            store.setDoubleForKey("x", 0.25);
        }
        EXPECT_EQ(logs.count("is damaged"), 1u);
        EXPECT_TRUE(TempDir::read(path + ".damaged-1") == bytes) << "the refused file was changed";
        engine::UserStore next(path);
        EXPECT_EQ(next.getIntegerForKey("key27", -1), 2);
        EXPECT_EQ(next.getStringForKey("name"), "kept");
        EXPECT_EQ(next.getDoubleForKey("x"), 0.25);
        EXPECT_EQ(rowsIn(path), 30);
    }
}

// A store the game may not write is read and used, and stays as it is: for
// root, who could write it anyway, and for an ordinary user.
TEST(StoreDamage, AStoreThatMayNotBeWrittenIsReadAndNeverMovedAside) {
    struct Case {
        const char* what;
        bool protectFolder;  // else the file
        bool liveLog;        // closed without folding its log into the file
        bool throughLink;    // the store path is a link to the file
    };
    const Case cases[] = {
        {"a write-protected file", false, false, false},
        {"a file in a write-protected folder", true, false, false},
        {"a file with its log in a write-protected folder", true, true, false},
        {"a link to a file in a write-protected folder", true, false, true},
    };
    auto run = [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            TempDir dir;
            const std::string folder = dir / "data", path = folder + "/UserStore.sqlite";
            const std::string opened = c.throughLink ? dir / "UserStore.sqlite" : path;
            std::filesystem::create_directories(folder);
            {
                engine::UserStore store(path);
                store.setIntegerForKey("adData", 150);
                store.flush();
            }
            if (c.liveLog) {  // a log kept from a killed run holds the last value
                const std::string live = dir / "live.sqlite";
                std::filesystem::copy_file(path, live);
                engine::UserStore store(live);
                store.setIntegerForKey("adData", 150);
                store.setBoolForKey("later", true);
                std::filesystem::copy_file(live, path, std::filesystem::copy_options::overwrite_existing);
                std::filesystem::copy_file(live + "-wal", path + "-wal");
            }
            if (c.throughLink) std::filesystem::create_symlink(path, opened);
            const std::string bytes = TempDir::read(path);
            const std::string locked = c.protectFolder ? folder : path;
            ASSERT_EQ(::chmod(locked.c_str(), c.protectFolder ? 0555 : 0444), 0);
            LogCapture logs;
            {
                engine::UserStore store(opened);
                EXPECT_EQ(store.getIntegerForKey("adData"), 150) << "the values were not used";
                store.setBoolForKey("touchState", true);
                EXPECT_TRUE(store.getBoolForKey("touchState")) << "a change is kept for the run";
            }
            EXPECT_EQ(logs.count("changes will not be saved"), 1u);
            EXPECT_EQ(logs.count("damaged"), 0u);
            ::chmod(locked.c_str(), c.protectFolder ? 0755 : 0644);
            EXPECT_FALSE(std::filesystem::exists(path + ".damaged-1"));
            EXPECT_FALSE(std::filesystem::exists(opened + ".damaged-1"));
            EXPECT_TRUE(std::filesystem::is_symlink(opened) == c.throughLink) << "the link was replaced";
            EXPECT_TRUE(TempDir::read(path) == bytes) << "the file was changed";
            engine::UserStore next(path);
            EXPECT_FALSE(next.hasKey("touchState"));
        }
    };
    run();
    asOrdinaryUser(run);
}

// A run that could only read leaves nothing that keeps the next run, allowed
// to write again, from saving: SQLite makes the log and its index for a reader
// with the file's own permissions.
TEST(StoreDamage, ARunOnAWriteProtectedFileLetsTheNextRunSave) {
    asOrdinaryUser([] {
        TempDir dir;
        const std::string path = dir / "UserStore.sqlite";
        writeEarlierRun(path);
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        {
            LogCapture logs;
            engine::UserStore store(path);
            EXPECT_EQ(store.getIntegerForKey("adData"), 150);
            store.setIntegerForKey("level", 1);
        }
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        LogCapture logs;
        {
            engine::UserStore store(path);
            EXPECT_EQ(store.getIntegerForKey("adData"), 150);
            store.setIntegerForKey("level", 3);
        }
        EXPECT_EQ(logs.count("damaged"), 0u);
        EXPECT_EQ(logs.count("will not be saved"), 0u);
        EXPECT_FALSE(std::filesystem::exists(path + ".damaged-1"));
        EXPECT_EQ(engine::UserStore(path).getIntegerForKey("level"), 3) << "the writable run saved nothing";
    });
}

// A file kept from being written by something outside it, at launch: it stays
// where it is, its values are used for the run, one line says why, nothing is
// saved; once the cause is gone, the next run carries on from it.
TEST(StoreDamage, AStoreKeptFromWritingByACauseOutsideItStaysWithItsValues) {
    struct Case {
        const char* what;
        const char* why;  // in the log line
        std::function<std::function<void()>(const std::string& path)> hold;  // returns the release
    };
    const Case cases[] = {
        {"a full disk", "disk I/O error",
         [](const std::string&) {
             auto full = std::make_shared<FullDisk>(0);
             return [full]() mutable { full.reset(); };
         }},
        {"another program in the middle of a write", "database is locked",
         [](const std::string& path) {
             sqlite3* other = nullptr;
             EXPECT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO store VALUES ('other', 'int', 1)", nullptr,
                                    nullptr, nullptr),
                       SQLITE_OK);
             return [other] {
                 EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
                 sqlite3_close(other);
             };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir / "UserStore.sqlite";
        writeEarlierRun(path);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        LogCapture logs;
        std::function<void()> release = c.hold(path);
        {
            engine::UserStore store(path);
            EXPECT_EQ(store.getIntegerForKey("adData"), 150) << "the values were not used";
            store.setIntegerForKey("level", 3);
            EXPECT_EQ(store.getIntegerForKey("level"), 3) << "a change is kept for the run";
        }
        struct stat after {};
        EXPECT_TRUE(::stat(path.c_str(), &after) == 0 && after.st_ino == before.st_ino) << "the file was replaced";
        release();
        EXPECT_EQ(logs.count("damaged"), 0u);
        EXPECT_EQ(logs.count("changes will not be saved"), 1u);
        EXPECT_EQ(logs.count(c.why), 1u);
        EXPECT_FALSE(std::filesystem::exists(path + ".damaged-1"));
        {
            engine::UserStore next(path);
            EXPECT_EQ(next.getIntegerForKey("adData"), 150);
            EXPECT_EQ(next.getStringForKey("rulesMetaResponce"), "NULL");
            EXPECT_FALSE(next.hasKey("level")) << "a change was saved";
            next.setIntegerForKey("level", 4);
        }
        EXPECT_EQ(engine::UserStore(path).getIntegerForKey("level"), 4) << "the next run saved nothing";
    }
}

// SQLite finds a table whatever the letter case of its name and columns; so
// does the store, which reads what it writes.
TEST(StoreDamage, TheTableIsFoundWhateverTheLetterCase) {
    const char* const tables[] = {
        "CREATE TABLE STORE (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)",
        "CREATE TABLE Store (KEY TEXT PRIMARY KEY NOT NULL, Type TEXT NOT NULL, VALUE)",
    };
    for (const char* sql : tables) {
        SCOPED_TRACE(sql);
        TempDir dir;
        const std::string path = dir / "UserStore.sqlite";
        ASSERT_TRUE(makeStore(path, (std::string(sql) + "; INSERT INTO store VALUES ('FirstHour', 'int', 124)").c_str()));
        LogCapture logs;
        {
            engine::UserStore store(path);
            EXPECT_EQ(store.getIntegerForKey("FirstHour"), 124);
            store.setIntegerForKey("level", 3);
        }
        engine::UserStore next(path);
        EXPECT_EQ(next.getIntegerForKey("FirstHour"), 124);
        EXPECT_EQ(next.getIntegerForKey("level"), 3);
        EXPECT_EQ(logs.count("damaged"), 0u);
    }
}

// A table that takes the test write at opening and refuses a later one: the
// file is replaced once, then, and every value of the run goes into the new one.
TEST(StoreDamage, AWriteRefusedLaterInTheRunReplacesTheFileKeepingTheValues) {
    TempDir dir;
    const std::string path = dir / "UserStore.sqlite";
    ASSERT_TRUE(makeStore(path,
                          "CREATE TABLE store (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value CHECK(length(value) < 6));"
                          "INSERT INTO store VALUES ('FirstHour', 'int', 124)"));
    const std::string rules = "a=on|b=on|c=1";
    LogCapture logs;
    {
        engine::UserStore store(path);
        store.setIntegerForKey("adData", 150);
        store.setStringForKey("rulesMetaResponce", rules);  // refused by the old table
        store.setStringForKey("rulesExitMetaResponce", rules);
        EXPECT_EQ(store.getStringForKey("rulesMetaResponce"), rules);
    }
    EXPECT_EQ(logs.count("is damaged"), 1u);
    EXPECT_TRUE(std::filesystem::exists(path + ".damaged-1"));
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged-2"));
    engine::UserStore next(path);
    EXPECT_EQ(next.getIntegerForKey("FirstHour"), 124);
    EXPECT_EQ(next.getIntegerForKey("adData"), 150);
    EXPECT_EQ(next.getStringForKey("rulesMetaResponce"), rules);
    EXPECT_EQ(next.getStringForKey("rulesExitMetaResponce"), rules);
}

TEST(StoreDamage, AFolderAtTheStorePathIsLeftAloneAndTheGameRunsOnDefaults) {
    TempDir dir;
    const std::string path = dir / "UserStore.sqlite";
    std::filesystem::create_directories(path + "/inside");
    LogCapture logs;
    {
        engine::UserStore store(path);
        EXPECT_TRUE(store.getBoolForKey("touchState", true));
        store.setIntegerForKey("adData", 3);
        EXPECT_EQ(store.getIntegerForKey("adData"), 3);
    }
    EXPECT_EQ(logs.count("is not a file"), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged-1"));
}

}  // namespace
