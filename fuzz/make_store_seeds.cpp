// Writes store fuzz seeds into the folder given: settings files made by the
// store itself, with every value type, with and without a live log, and one
// whose table takes the store's test write but refuses longer values.
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "StoreInput.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string out = std::string(argv[1]) + "/";
    std::filesystem::create_directories(out);
    const std::string path = fuzz::scratchDir() + "seed.sqlite";
    int n = 0;
    auto save = [&](bool withWal) {
        std::string main, wal;
        fuzz::readFile(path, main);
        if (withWal) fuzz::readFile(path + "-wal", wal);
        fuzz::writeFile(out + "store-" + std::to_string(++n), fuzz::joinStoreInput(main, wal, withWal));
    };
    {
        engine::UserStore store(path);
        store.keys();
        save(false);  // empty store
        store.setBoolForKey("touchState", true);
        store.setIntegerForKey("adData", 150);
        store.setFloatForKey("volume", 0.5f);
        store.setDoubleForKey("elapsed", 12.25);
        store.setStringForKey("rulesMetaResponce", "a=on|b=on|c=1|d=2|e=3|f=x,y,z,w|g|h=app|i");
        save(true);  // values still in the log
        store.flush();
        save(false);  // values in the main file
        store.setIntegerForKey("adData", 90);
        save(true);
    }
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-wal");
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK)
        sqlite3_exec(db,
                     "CREATE TABLE store (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value CHECK(length(value) < 6));"
                     "INSERT INTO store VALUES ('adData', 'int', 150)",
                     nullptr, nullptr, nullptr);
    sqlite3_close(db);
    save(false);
    std::printf("%d store seeds in %s\n", n, out.c_str());
    return 0;
}
