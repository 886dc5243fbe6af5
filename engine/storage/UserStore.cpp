#include "engine/storage/UserStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {
constexpr const char* kTag = "storage";

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

const char* typeName(StoreType t) {
    switch (t) {
        case StoreType::Bool: return "bool";
        case StoreType::Int: return "int";
        case StoreType::Float: return "float";
        case StoreType::Double: return "double";
        case StoreType::String: return "string";
    }
    return "";
}

std::optional<StoreType> typeFromName(const char* name) {
    if (!name) return std::nullopt;
    for (StoreType t : {StoreType::Bool, StoreType::Int, StoreType::Float, StoreType::Double, StoreType::String})
        if (std::string(name) == typeName(t)) return t;
    return std::nullopt;
}

/// Why the game may not write the store file at `path` ("" when it may): the
/// file (its status `st` when present) or its folder carries no write
/// permission (for anyone: the owner's wish holds even for a user allowed to
/// override it), or lies on a read-only file system. `path` is the real file,
/// links followed, so the folder is the one that holds it.
std::string writeProtection(const std::string& path, const struct stat* st) {
    if (st && ((st->st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0)) return "the file is write-protected";
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat dir;
    if (::stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) return "";  // no folder: creating fails plainly
    struct statvfs fs;
    if (::statvfs(folder.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY)) return "the file system is read-only";
    if (::access(folder.c_str(), W_OK) != 0 || (dir.st_mode & 0222) == 0) return "its folder is write-protected";
    return "";
}

/// Whether SQLite's `rc` tells of a cause outside the file's content: no
/// space, an input/output error, a lock held by another connection, no
/// permission, no memory. Any other failure comes from what the file holds.
bool outsideTheFile(int rc) {
    switch (rc & 0xff) {
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY:
        case SQLITE_NOMEM:
        case SQLITE_NOLFS:
        case SQLITE_PROTOCOL:
        case SQLITE_AUTH:
        case SQLITE_INTERRUPT:
            return true;
        default:
            return false;
    }
}

/// `path` as an SQLite file name URI.
std::string uriOf(const std::string& path) {
    std::string out = "file:";
    for (unsigned char c : path) {
        if (c == '?' || c == '#' || c == '%' || c < 0x20) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

/// The value as a double, for every number type; nothing for text.
template <class Stored>
std::optional<double> numberOf(const Stored& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
    if (auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&v)) return *d;
    return std::nullopt;
}
}  // namespace

UserStore::UserStore() {
    Context* c = Context::current();
    path_ = (c ? c->service<FileUtils>().getWritablePath() : std::string()) + kDefaultFileName;
}

UserStore::UserStore(std::string path) : path_(std::move(path)) {}

UserStore::~UserStore() {
    std::lock_guard<std::mutex> lock(mutex_);
    closeLocked();
}

UserStore* UserStore::getInstance() {
    Context* c = Context::current();
    return c ? &c->service<UserStore>() : nullptr;
}

void UserStore::setPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    closeLocked();
    path_ = path;
    opened_ = false;
    memoryOnly_ = false;
    replaced_ = false;
    writeFailureLogged_ = false;
    values_.clear();
}

std::string UserStore::getPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return path_;
}

// ---- file ----

void UserStore::closeLocked() {
    if (upsert_) sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

UserStore::Opened UserStore::tryOpenLocked(std::string& error, Access access) {
    values_.clear();
    auto fail = [&](const char* what, int rc) {
        error = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        closeLocked();
        values_.clear();
        return outsideTheFile(rc) ? Opened::Unavailable : Opened::Damaged;
    };
    const bool readOnly = access != Access::Write;
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    std::string name = file_;
    if (access == Access::ReadAsItStands) {
        // The main file alone: SQLite then makes no log or log index beside it.
        flags |= SQLITE_OPEN_URI;
        name = uriOf(file_) + "?immutable=1";
    }
    int rc = sqlite3_open_v2(name.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return fail("open", rc);
    // Until the file is known good, closing must not checkpoint a log into it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Another program's lock is waited for this long, then the run goes on
    // without saving.
    sqlite3_busy_timeout(db_, 2000);
    sqlite3_stmt* st = nullptr;
    // The full check (a settings file is a few pages): the quick one passes some
    // files that then refuse every write as malformed.
    if ((rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &st, nullptr)) != SQLITE_OK) return fail("check", rc);
    rc = sqlite3_step(st);
    const unsigned char* verdict = rc == SQLITE_ROW ? sqlite3_column_text(st, 0) : nullptr;
    bool ok = verdict && std::strcmp(reinterpret_cast<const char*>(verdict), "ok") == 0;
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) return fail("check", rc);
    if (!ok) {
        closeLocked();
        error = "integrity check failed";
        return Opened::Damaged;
    }

    // Everything is read before anything is written, so a damaged file is
    // moved aside as it was found. The name is matched as SQLite matches it,
    // whatever the letter case; a view of that name takes the table's place.
    if ((rc = sqlite3_prepare_v2(
             db_, "SELECT type FROM sqlite_master WHERE name = 'store' COLLATE NOCASE AND type IN ('table', 'view')",
             -1, &st, nullptr)) != SQLITE_OK)
        return fail("read", rc);
    rc = sqlite3_step(st);
    const unsigned char* kind = rc == SQLITE_ROW ? sqlite3_column_text(st, 0) : nullptr;
    const bool found = kind != nullptr;
    const bool hasTable = found && std::strcmp(reinterpret_cast<const char*>(kind), "table") == 0;
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail("read", rc);
    if (found && !hasTable && !readOnly) {
        closeLocked();
        error = "its store is a view, not a table";
        return Opened::Damaged;
    }
    if (hasTable && !readOnly && !schemaIsOursLocked(error)) {
        closeLocked();
        return Opened::Damaged;
    }
    if (hasTable && (rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM store", -1, &st, nullptr)) != SQLITE_OK)
        return fail("read", rc);
    int skipped = 0;
    rc = SQLITE_DONE;
    while (hasTable && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        int keyLen = sqlite3_column_bytes(st, 0);
        auto type = typeFromName(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        int col = sqlite3_column_type(st, 2);
        std::optional<Entry> e;
        if (key && type) {
            switch (*type) {
                case StoreType::Bool:
                    if (col == SQLITE_INTEGER) e = Entry{*type, sqlite3_column_int64(st, 2) != 0};
                    break;
                case StoreType::Int:
                    if (col == SQLITE_INTEGER) e = Entry{*type, static_cast<int64_t>(sqlite3_column_int64(st, 2))};
                    break;
                case StoreType::Float:
                case StoreType::Double:
                    if (col == SQLITE_FLOAT || col == SQLITE_INTEGER) e = Entry{*type, sqlite3_column_double(st, 2)};
                    else if (col == SQLITE_NULL) e = Entry{*type, std::nan("")};  // SQLite keeps NaN as NULL
                    break;
                case StoreType::String:
                    if (col == SQLITE_TEXT) {
                        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
                        e = Entry{*type, std::string(text, static_cast<size_t>(sqlite3_column_bytes(st, 2)))};
                    }
                    break;
            }
        }
        if (e) values_[std::string(key, static_cast<size_t>(keyLen))] = std::move(*e);
        else ++skipped;
    }
    if (hasTable) sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return fail("read", rc);
    if (skipped)
        logf(LogPriority::Warn, kTag, "settings store %s: %d unreadable entries skipped", path_.c_str(), skipped);
    if (readOnly) {
        closeLocked();  // the values are in memory; nothing goes back
        return Opened::Yes;
    }

    // A file SQLite will only read (a header that says so) would drop every
    // value set from now on: it counts as damaged.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        closeLocked();
        error = "the file cannot be written";
        return Opened::Damaged;
    }

    auto prepareAndProve = [&] {
        if ((rc = sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO store (key, type, value) VALUES (?1, ?2, ?3)", -1,
                                     &upsert_, nullptr)) != SQLITE_OK)
            return fail("prepare", rc);
        Opened proved = writeIsKeptLocked(error);
        if (proved != Opened::Yes) closeLocked();
        return proved;
    };
    // A table found in the file proves it takes writes before anything
    // changes the file (a refused file is moved aside as it was found).
    if (hasTable) {
        if (Opened proved = prepareAndProve(); proved != Opened::Yes) return proved;
        sqlite3_finalize(upsert_);
        upsert_ = nullptr;
    }
    // Write-ahead log, synced at checkpoints: a committed value survives the
    // process being killed; flush() checkpoints and syncs to the device.
    if ((rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr)) !=
        SQLITE_OK)
        return fail("set-up", rc);
    if ((rc = sqlite3_exec(db_,
                           "CREATE TABLE IF NOT EXISTS store (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)",
                           nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail("schema", rc);
    if (Opened proved = prepareAndProve(); proved != Opened::Yes) return proved;
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return Opened::Yes;
}

bool UserStore::readKeepingFilesLocked(std::string& error) {
    // A reader gets a missing log and log index made for it, with the file's
    // own permissions, which a later run allowed to write may not open. So the
    // log is read only when both are there; otherwise the main file alone.
    struct stat wal, shm;
    bool liveLog = ::stat((file_ + "-wal").c_str(), &wal) == 0 && wal.st_size > 0 &&
                   ::stat((file_ + "-shm").c_str(), &shm) == 0;
    if (liveLog && tryOpenLocked(error, Access::Read) == Opened::Yes) return true;
    return tryOpenLocked(error, Access::ReadAsItStands) == Opened::Yes;
}

void UserStore::runWithoutSavingLocked(const std::string& why, bool present) {
    memoryOnly_ = true;
    std::string error;
    if (present && readKeepingFilesLocked(error))
        logf(LogPriority::Warn, kTag,
             "settings store %s cannot be written (%s): its values are used, but changes will not be saved",
             path_.c_str(), why.c_str());
    else
        logf(LogPriority::Error, kTag,
             "settings store %s cannot be written (%s)%s; the game runs on defaults kept in memory and changes "
             "will not be saved",
             path_.c_str(), why.c_str(), present ? (" nor read (" + error + ")").c_str() : "");
}

bool UserStore::schemaIsOursLocked(std::string& error) {
    // The table the game makes: key (text, the whole primary key), type, value;
    // names in any letter case, as SQLite matches them.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA table_info(store)", -1, &st, nullptr) != SQLITE_OK) {
        error = std::string("schema: ") + sqlite3_errmsg(db_);
        return false;
    }
    auto upper = [](const unsigned char* text) {
        std::string s = text ? reinterpret_cast<const char*>(text) : "";
        for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    std::vector<std::string> names;
    bool keyIsTextKey = false;
    int keyColumns = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string name = upper(sqlite3_column_text(st, 1)), type = upper(sqlite3_column_text(st, 2));
        int pk = sqlite3_column_int(st, 5);
        if (pk) ++keyColumns;
        if (name == "KEY") keyIsTextKey = pk == 1 && type == "TEXT";
        names.push_back(name);
    }
    sqlite3_finalize(st);
    std::sort(names.begin(), names.end());
    if (names != std::vector<std::string>{"KEY", "TYPE", "VALUE"} || !keyIsTextKey || keyColumns != 1) {
        error = "its table is not the one the game writes (columns key, type, value; a text key as primary key)";
        return false;
    }
    return true;
}

UserStore::Opened UserStore::writeIsKeptLocked(std::string& error) {
    // Every kind of value the game writes goes in under one key and must read
    // back as written, once; then it is all rolled back. A check, a trigger or
    // a column type that refuses or alters writes fails here, not at every set.
    static const std::string kProbe = "\x01store-write-probe";
    const Entry probes[] = {{StoreType::Int, int64_t(-7)},
                            {StoreType::Double, 0.5},
                            {StoreType::Double, std::nan("")},
                            {StoreType::String, std::string("probe")},
                            {StoreType::Bool, true}};
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        error = std::string("write test: ") + sqlite3_errmsg(db_);
        return outsideTheFile(rc) ? Opened::Unavailable : Opened::Damaged;
    }
    sqlite3_stmt* back = nullptr;
    rc = sqlite3_prepare_v2(db_, "SELECT type, value, (SELECT count(*) FROM store WHERE key = ?1) FROM store WHERE key = ?1",
                            -1, &back, nullptr);
    bool ok = rc == SQLITE_OK;
    for (const Entry& e : probes) {
        if (!ok) break;
        ok = (rc = stepUpsertLocked(kProbe, e)) == SQLITE_DONE;
        if (!ok) break;
        sqlite3_bind_text(back, 1, kProbe.data(), static_cast<int>(kProbe.size()), SQLITE_STATIC);
        rc = sqlite3_step(back);
        ok = rc == SQLITE_ROW && sqlite3_column_int(back, 2) == 1;
        if (ok) {
            const char* type = reinterpret_cast<const char*>(sqlite3_column_text(back, 0));
            ok = type && std::strcmp(type, typeName(e.type)) == 0;
            int col = sqlite3_column_type(back, 1);
            if (auto* i = std::get_if<int64_t>(&e.value)) ok = ok && col == SQLITE_INTEGER && sqlite3_column_int64(back, 1) == *i;
            else if (auto* b = std::get_if<bool>(&e.value)) ok = ok && col == SQLITE_INTEGER && sqlite3_column_int64(back, 1) == (*b ? 1 : 0);
            else if (auto* d = std::get_if<double>(&e.value))
                ok = ok && (std::isnan(*d) ? col == SQLITE_NULL : col == SQLITE_FLOAT && sqlite3_column_double(back, 1) == *d);
            else {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(back, 1));
                ok = ok && col == SQLITE_TEXT && text && std::get<std::string>(e.value) == text;
            }
        }
        sqlite3_reset(back);
    }
    // A refusal for a cause outside the file (no space, a lock) says nothing
    // of the table; a value refused or changed does.
    Opened verdict = ok ? Opened::Yes : outsideTheFile(rc) ? Opened::Unavailable : Opened::Damaged;
    if (!ok) error = std::string("a test write was refused or changed: ") + sqlite3_errmsg(db_);
    sqlite3_finalize(back);
    rc = sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (verdict == Opened::Yes && rc != SQLITE_OK) {
        error = std::string("write test: ") + sqlite3_errmsg(db_);
        verdict = outsideTheFile(rc) ? Opened::Unavailable : Opened::Damaged;
    }
    return verdict;
}

void UserStore::moveAsideLocked(const std::string& error, const char* then) {
    closeLocked();
    if (!exists(file_)) return;
    std::string aside;
    for (int n = 1;; ++n) {
        aside = file_ + ".damaged-" + std::to_string(n);
        if (!exists(aside) && !exists(aside + "-wal")) break;
    }
    bool moved = std::rename(file_.c_str(), aside.c_str()) == 0;
    if (moved) {
        // The log belongs to the damaged file: keep it beside it, and drop the
        // index, which SQLite rebuilds.
        if (exists(file_ + "-wal")) std::rename((file_ + "-wal").c_str(), (aside + "-wal").c_str());
        std::remove((file_ + "-shm").c_str());
        logf(LogPriority::Error, kTag, "settings store %s is damaged (%s); moved aside to %s, %s", path_.c_str(),
             error.c_str(), aside.c_str(), then);
    } else {
        logf(LogPriority::Error, kTag, "settings store %s is damaged (%s) and cannot be moved aside",
             path_.c_str(), error.c_str());
    }
}

void UserStore::replaceLocked(const std::string& error) {
    replaced_ = true;
    std::map<std::string, Entry> kept = std::move(values_);
    moveAsideLocked(error, "its values go on in a new file");
    std::string why = "it cannot be moved aside";
    bool fresh = !exists(file_) && tryOpenLocked(why, Access::Write) == Opened::Yes;
    values_ = std::move(kept);
    if (!fresh) {
        memoryOnly_ = true;
        logf(LogPriority::Error, kTag, "settings store %s cannot be used (%s); values are kept in memory for this run",
             path_.c_str(), why.c_str());
        return;
    }
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto& [key, entry] : values_) writeLocked(key, entry);
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK && !writeFailureLogged_) {
        writeFailureLogged_ = true;
        logf(LogPriority::Error, kTag, "settings store %s: writing the values into the new file failed: %s",
             path_.c_str(), sqlite3_errmsg(db_));
    }
}

void UserStore::openLocked() {
    if (opened_) return;
    opened_ = true;
    // The path is looked up once: the real file behind it (links followed) and
    // its status serve every check and file operation of the run.
    file_ = path_;
    if (char* real = ::realpath(path_.c_str(), nullptr)) {
        file_ = real;
        std::free(real);
    }
    struct stat st;
    bool present = ::stat(file_.c_str(), &st) == 0;
    if (present && !S_ISREG(st.st_mode)) {
        // Someone else's folder or device: never renamed, never written.
        memoryOnly_ = true;
        logf(LogPriority::Error, kTag,
             "settings store %s is not a file (a folder or device is there; left as it is); the game runs on "
             "defaults kept in memory and changes will not be saved",
             path_.c_str());
        return;
    }
    std::string protectedBy = writeProtection(file_, present ? &st : nullptr);
    if (!protectedBy.empty()) {
        // The player's values are used; nothing is moved aside or written.
        runWithoutSavingLocked(protectedBy, present);
        return;
    }
    std::string error;
    Opened opened = tryOpenLocked(error, Access::Write);
    if (opened == Opened::Yes) return;
    if (present && opened == Opened::Unavailable) {
        // Not the file's fault (no space, a lock, an I/O error): it stays as it
        // is for a later run.
        runWithoutSavingLocked(error, true);
        return;
    }
    if (present) {
        replaced_ = true;
        moveAsideLocked(error, "starting empty");
        if (!exists(file_) && tryOpenLocked(error, Access::Write) == Opened::Yes) return;
    }
    memoryOnly_ = true;
    logf(LogPriority::Error, kTag, "settings store %s cannot be used (%s); values are kept in memory for this run",
         path_.c_str(), error.c_str());
}

const UserStore::Entry* UserStore::findLocked(const std::string& key) {
    openLocked();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

int UserStore::stepUpsertLocked(const std::string& key, const Entry& e) {
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(upsert_, 2, typeName(e.type), -1, SQLITE_STATIC);
    if (auto* b = std::get_if<bool>(&e.value)) sqlite3_bind_int64(upsert_, 3, *b ? 1 : 0);
    else if (auto* i = std::get_if<int64_t>(&e.value)) sqlite3_bind_int64(upsert_, 3, *i);
    else if (auto* d = std::get_if<double>(&e.value)) sqlite3_bind_double(upsert_, 3, *d);
    else {
        const auto& s = std::get<std::string>(e.value);
        sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    return rc;
}

void UserStore::writeLocked(const std::string& key, const Entry& e) {
    if (!db_ || !upsert_) return;
    int rc = stepUpsertLocked(key, e);
    if (rc == SQLITE_DONE) return;
    if ((rc & 0xff) == SQLITE_CONSTRAINT && !replaced_) {
        // The table took the test write at opening and refuses this value: a
        // table that refuses writes, replaced once with every value of the run.
        replaceLocked("writing '" + key + "' was refused: " + sqlite3_errmsg(db_));
        return;
    }
    if (!writeFailureLogged_) {
        writeFailureLogged_ = true;
        logf(LogPriority::Error, kTag, "settings store %s: writing '%s' failed: %s", path_.c_str(), key.c_str(),
             sqlite3_errmsg(db_));
    }
}

std::string UserStore::textOf(const Entry& e) {
    char buf[64];
    switch (e.type) {
        case StoreType::Bool: return std::get<bool>(e.value) ? "true" : "false";
        case StoreType::Int: return std::to_string(std::get<int64_t>(e.value));
        case StoreType::Float:
            std::snprintf(buf, sizeof buf, "%.9g", std::get<double>(e.value));
            return buf;
        case StoreType::Double:
            std::snprintf(buf, sizeof buf, "%.17g", std::get<double>(e.value));
            return buf;
        case StoreType::String: return std::get<std::string>(e.value);
    }
    return "";
}

void UserStore::set(const std::string& key, Entry entry) {
    Observer observer;
    std::string text;
    StoreType type = entry.type;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        openLocked();
        if (observer_) {
            observer = observer_;
            text = textOf(entry);
        }
        values_[key] = entry;  // first: a file replaced while writing gets it too
        writeLocked(key, entry);
    }
    if (observer) observer(key, text, type);
}

// ---- reads ----

bool UserStore::getBoolForKey(const std::string& key) { return getBoolForKey(key, false); }
bool UserStore::getBoolForKey(const std::string& key, bool def) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Entry* e = findLocked(key);
    if (!e) return def;
    auto n = numberOf(e->value);
    return n ? *n != 0.0 : def;
}

int UserStore::getIntegerForKey(const std::string& key) { return getIntegerForKey(key, 0); }
int UserStore::getIntegerForKey(const std::string& key, int def) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Entry* e = findLocked(key);
    if (!e) return def;
    if (auto* i = std::get_if<int64_t>(&e->value)) {
        if (*i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max()) return def;
        return static_cast<int>(*i);
    }
    auto n = numberOf(e->value);
    if (!n || !std::isfinite(*n)) return def;
    double t = std::trunc(*n);
    if (t < std::numeric_limits<int>::min() || t > std::numeric_limits<int>::max()) return def;
    return static_cast<int>(t);
}

float UserStore::getFloatForKey(const std::string& key) { return getFloatForKey(key, 0.0f); }
float UserStore::getFloatForKey(const std::string& key, float def) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Entry* e = findLocked(key);
    if (!e) return def;
    auto n = numberOf(e->value);
    return n ? static_cast<float>(*n) : def;
}

double UserStore::getDoubleForKey(const std::string& key) { return getDoubleForKey(key, 0.0); }
double UserStore::getDoubleForKey(const std::string& key, double def) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Entry* e = findLocked(key);
    if (!e) return def;
    auto n = numberOf(e->value);
    return n ? *n : def;
}

std::string UserStore::getStringForKey(const std::string& key) { return getStringForKey(key, std::string()); }
std::string UserStore::getStringForKey(const std::string& key, const std::string& def) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Entry* e = findLocked(key);
    if (!e) return def;
    auto* s = std::get_if<std::string>(&e->value);
    return s ? *s : def;
}

// ---- writes ----

void UserStore::setBoolForKey(const std::string& key, bool value) { set(key, Entry{StoreType::Bool, value}); }
void UserStore::setIntegerForKey(const std::string& key, int value) {
    set(key, Entry{StoreType::Int, static_cast<int64_t>(value)});
}
void UserStore::setFloatForKey(const std::string& key, float value) {
    set(key, Entry{StoreType::Float, static_cast<double>(value)});
}
void UserStore::setDoubleForKey(const std::string& key, double value) { set(key, Entry{StoreType::Double, value}); }
void UserStore::setStringForKey(const std::string& key, const std::string& value) {
    set(key, Entry{StoreType::String, value});
}

void UserStore::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    openLocked();
    if (!db_) return;
    if (sqlite3_exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) != SQLITE_OK)
        logf(LogPriority::Error, kTag, "settings store %s: flush failed: %s", path_.c_str(), sqlite3_errmsg(db_));
}

// ---- inspection ----

bool UserStore::hasKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return findLocked(key) != nullptr;
}

std::vector<std::string> UserStore::keys() {
    std::lock_guard<std::mutex> lock(mutex_);
    openLocked();
    std::vector<std::string> out;
    for (auto& [k, v] : values_) out.push_back(k);
    return out;
}

bool UserStore::getType(const std::string& key, StoreType& type) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Entry* e = findLocked(key);
    if (e) type = e->type;
    return e != nullptr;
}

std::string UserStore::getValueAsText(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Entry* e = findLocked(key);
    return e ? textOf(*e) : std::string();
}

void UserStore::setObserver(Observer observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
}

}  // namespace engine
