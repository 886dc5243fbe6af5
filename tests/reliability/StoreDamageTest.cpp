// Damaged settings files the store must move aside as found, so that what the
// game sets from then on is kept: one that still has a live write-ahead log
// (closing the failed connection must not fold the log into it), and one
// whose header allows only reading (every set would be dropped).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/platform/TestKit.h"
#include "engine/storage/UserStore.h"
#include "fuzz/StoreInput.h"

namespace {

namespace fs = std::filesystem;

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
            for (int i = 0; i < 200; ++i) store.setStringForKey("k" + std::to_string(1000 + i), std::string(100, 'v'));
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

}  // namespace
