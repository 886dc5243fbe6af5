#pragma once
// The key-value store (a Context service): typed values under text keys that
// outlive the run, kept in an SQLite file.
//
// Path. Unless one is given (constructor or setPath), the file is
// "UserStore.sqlite" in FileUtils::getWritablePath(), taken when the store is
// created. The file is opened on first use; the path is resolved then, once,
// to the real file behind it (links followed), which the checks below and
// every file operation use.
//
// Durability. Every set writes through at once in its own transaction (SQLite
// write-ahead log): when set returns, the value is in the file and survives the
// process being killed, flushed or not. flush() moves the log into the main
// file and syncs it to the storage device (survives a power cut as well).
//
// Types and conversions. A value is stored with its type: bool, int, float,
// double or text. Reads convert between the number types: bool, int, float and
// double all read as any of them (a bool is 0 or 1; a number reads as bool
// true when it is not 0; a float or double read as int is truncated toward 0,
// and one that is not finite or out of the int range gives the default). Text
// and numbers do not convert: a text read as a number or bool, or a number read
// as text, gives the default. An absent key gives the default; the reads
// without a default use false, 0, 0.0 and "".
//
// Damage. A file whose content is proven damaged is logged in one line,
// renamed to "<file>.damaged-<n>" (the first n from 1 that is free; never
// deleted) and replaced by a new empty store, so every read gives its default.
// Proven damaged: not a database, a failed integrity check, a header that lets
// SQLite only read it, or a schema that is not the game's: the table (found
// whatever the letter case of its name) is not the one the game makes (columns
// key, type, value; the text key the whole primary key), "store" is a view, or
// a test write made (and rolled back) when it is opened is refused or altered.
// A table that takes that test and refuses a later write (a constraint) is
// moved aside then, once a run, and every value of the run goes into the new
// file. Should even the new file fail, the store keeps its values in memory for
// the run (logged once). Single rows that do not parse are skipped (logged
// once). Nothing here crashes or throws.
//
// Files the game may not write. A store file without write permission, in a
// folder without it, or on a read-only file system is read and its values
// used; one line says changes will not be saved, and sets live in memory for
// the run. So is a file kept from use by a cause outside it at opening: a
// full disk, an input/output error, a missing permission, or another
// program's lock (waited for up to 2 s). Such a file is never moved aside, and
// reading it makes no file beside it (a log or log index made by a reader would
// carry the file's permissions and could keep a later run from writing). When
// something other than a file (a folder, a device) stands at the path, it is
// left alone and the store runs on defaults in memory, saying why.
//
// Threads. Every call is safe from any thread (one lock around everything):
// the Java side writes from its own thread. getInstance() works only on the
// engine thread (the context is current there); another thread must use a
// pointer or reference taken on the engine thread.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

enum class StoreType { Bool, Int, Float, Double, String };

class UserStore {
public:
    /// A store on the default file (see Path above).
    UserStore();
    /// A store on `path`.
    explicit UserStore(std::string path);
    ~UserStore();
    UserStore(const UserStore&) = delete;
    UserStore& operator=(const UserStore&) = delete;

    /// The store of the current context (engine thread only).
    static UserStore* getInstance();

    /// Closes the current file (its values are already in it) and uses `path`
    /// from the next call on.
    void setPath(const std::string& path);
    std::string getPath() const;

    bool getBoolForKey(const std::string& key);
    bool getBoolForKey(const std::string& key, bool defaultValue);
    int getIntegerForKey(const std::string& key);
    int getIntegerForKey(const std::string& key, int defaultValue);
    float getFloatForKey(const std::string& key);
    float getFloatForKey(const std::string& key, float defaultValue);
    double getDoubleForKey(const std::string& key);
    double getDoubleForKey(const std::string& key, double defaultValue);
    std::string getStringForKey(const std::string& key);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue);

    /// Each replaces the value (and its type) under `key`.
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    /// Syncs every value written so far to the storage device.
    void flush();

    bool hasKey(const std::string& key);
    /// Every key, sorted.
    std::vector<std::string> keys();
    /// The stored type of `key`; false when absent.
    bool getType(const std::string& key, StoreType& type);
    /// The value as text, as the observer gets it ("" when absent).
    std::string getValueAsText(const std::string& key);

    /// Called after every set, on the writing thread, outside the store's lock
    /// (it may read the store): the key, the value as text (bools "true" /
    /// "false", numbers in decimal, texts as they are) and its type. Replaces
    /// the previous observer; pass nullptr to remove it.
    using Observer = std::function<void(const std::string& key, const std::string& valueAsText, StoreType type)>;
    void setObserver(Observer observer);

    /// Name of the file inside the writable folder used by default.
    static constexpr const char* kDefaultFileName = "UserStore.sqlite";

private:
    using Stored = std::variant<bool, int64_t, double, std::string>;
    struct Entry {
        StoreType type;
        Stored value;
    };
    /// How an attempt at the file ended; Unavailable: kept from it by a cause
    /// outside its content (no space, an I/O error, a lock, no permission).
    enum class Opened { Yes, Damaged, Unavailable };
    /// Write: read, check and prepare for writing. Read: read only, the log
    /// too. ReadAsItStands: read only the main file, making nothing beside it.
    enum class Access { Write, Read, ReadAsItStands };
    void openLocked();
    Opened tryOpenLocked(std::string& error, Access access);
    bool readKeepingFilesLocked(std::string& error);
    void runWithoutSavingLocked(const std::string& why, bool present);
    bool schemaIsOursLocked(std::string& error);
    Opened writeIsKeptLocked(std::string& error);
    int stepUpsertLocked(const std::string& key, const Entry& entry);
    void closeLocked();
    void moveAsideLocked(const std::string& error, const char* then);
    void replaceLocked(const std::string& error);
    void writeLocked(const std::string& key, const Entry& entry);
    void set(const std::string& key, Entry entry);
    const Entry* findLocked(const std::string& key);
    static std::string textOf(const Entry& e);

    mutable std::mutex mutex_;
    std::string path_;
    std::string file_;  // the real file behind path_ (links followed), taken at open
    bool opened_ = false;
    bool memoryOnly_ = false;
    bool replaced_ = false;  // moved aside once this run: never again
    bool writeFailureLogged_ = false;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::map<std::string, Entry> values_;
    Observer observer_;
};

}  // namespace engine
