#include "runtime/io/Store.h"

#include <pthread.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <strings.h>
#include <vector>

#include "runtime/Runtime.h"
#include "runtime/util/Report.h"

namespace rt {

namespace {

namespace fs = std::filesystem;

// How long a write waits for another writer before it counts as refused: short, as a later write holds
// everything again and close() waits for the writer.
constexpr int kBusyMs = 100;

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

enum class Shape { Good, Empty, Wrong, NotADatabase, Unreadable };

bool isDamage(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

Shape shapeOf(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                                -1, &st, nullptr);
    if (rc != SQLITE_OK) return isDamage(rc) ? Shape::NotADatabase : Shape::Unreadable;
    int tables = 0;
    bool haveKv = false;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++tables;
        if (std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "kv") == 0) haveKv = true;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return isDamage(rc) ? Shape::NotADatabase : Shape::Unreadable;
    if (tables == 0) return Shape::Empty;
    if (!haveKv) return Shape::Wrong;

    bool strict = false;
    if (sqlite3_prepare_v2(db, "SELECT strict FROM pragma_table_list WHERE schema = 'main' AND name = 'kv'", -1, &st,
                           nullptr) != SQLITE_OK)
        return Shape::Unreadable;
    if (sqlite3_step(st) == SQLITE_ROW) strict = sqlite3_column_int(st, 0) != 0;
    sqlite3_finalize(st);

    if (sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info('kv') ORDER BY cid", -1, &st, nullptr) !=
        SQLITE_OK)
        return Shape::Unreadable;
    std::vector<std::tuple<std::string, std::string, int>> columns;
    while (sqlite3_step(st) == SQLITE_ROW) {
        columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                             reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), sqlite3_column_int(st, 2));
    }
    sqlite3_finalize(st);
    auto is = [](const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; };
    bool good = strict && columns.size() == 2 && is(std::get<0>(columns[0]), "key") &&
                is(std::get<1>(columns[0]), "TEXT") && std::get<2>(columns[0]) == 1 &&
                is(std::get<0>(columns[1]), "value") && is(std::get<1>(columns[1]), "ANY") &&
                std::get<2>(columns[1]) == 0;
    return good ? Shape::Good : Shape::Wrong;
}

// The first fault that SQLite's full check finds, "" when the file is sound: the pages, and every index
// against its table (a table that disagrees with its key index would be read in part and then written
// into). The store is small, so the whole check costs little at open.
std::string pageDamage(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &st, nullptr);
    std::string fault;
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (!text || std::strcmp(text, "ok") != 0) fault = text ? text : "no answer";
    } else {
        fault = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    std::replace(fault.begin(), fault.end(), '\n', ' ');  // the report stays one line
    return fault;
}

bool holdsRows(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    bool rows = sqlite3_prepare_v2(db, "SELECT 1 FROM kv LIMIT 1", -1, &st, nullptr) != SQLITE_OK ||
                sqlite3_step(st) != SQLITE_DONE;  // unsure counts as holding rows: nothing is written over
    sqlite3_finalize(st);
    return rows;
}

// "file:" URI of a path, for the options that only a URI can give.
std::string uriOf(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file:";
    for (unsigned char c : fs::absolute(path).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The file opened for reading only, for a folder where SQLite may not write, with its shape. A database in
// WAL mode is read with its log when the log's index can be had, else (with no log left, as after a
// close) as the unchanging file it is there.
sqlite3* openReadOnly(const std::string& file, Shape& shape) {
    auto tryOpen = [&](const std::string& name, int flags) -> sqlite3* {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | flags, nullptr) == SQLITE_OK) {
            sqlite3_extended_result_codes(db, 1);
            shape = shapeOf(db);
            if (shape != Shape::Unreadable) return db;
        }
        sqlite3_close_v2(db);
        return nullptr;
    };
    if (sqlite3* db = tryOpen(file, 0)) return db;
    std::error_code ec;
    const auto log = fs::file_size(file + "-wal", ec);
    if (!ec && log > 0) return nullptr;  // the log may hold the newest values: the file alone is not the store
    return tryOpen(uriOf(file) + "?immutable=1", SQLITE_OPEN_URI);
}

// Moves the file (with its write-ahead log and index, so the copy opens as it was) to the first free
// <file>.damaged-<n>. Returns the new name, or "" with errno's text in `error`.
std::string moveAside(const std::string& file, std::string& error) {
    std::error_code ec;
    for (int n = 1; n < 10000; ++n) {
        std::string to = file + ".damaged-" + std::to_string(n);
        if (fs::exists(to, ec) || fs::exists(to + "-wal", ec) || fs::exists(to + "-shm", ec)) continue;
        if (std::rename(file.c_str(), to.c_str()) != 0) {
            error = std::strerror(errno);
            return "";
        }
        for (const char* side : {"-wal", "-shm"}) {
            if (fs::exists(file + side, ec)) std::rename((file + side).c_str(), (to + side).c_str());
        }
        return to;
    }
    error = "too many damaged copies beside it";
    return "";
}

// Stores whose writer outlived the app's deadline at its end: the writer still uses them, so they live on
// until the process ends.
std::vector<std::shared_ptr<LocalStore>>& keptForStuckWriters() {
    static auto* kept = new std::vector<std::shared_ptr<LocalStore>>;
    return *kept;
}

}  // namespace

std::string LocalStore::fileNameFor(const std::string& name) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        bool plain = std::isalnum(c) && c < 0x80;
        plain = plain || c == '_' || c == '-' || (c == '.' && i > 0);
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (out.empty()) out = "%";  // never the escape of another name: '%' alone is not one
    constexpr size_t kMax = 200;  // room for the suffixes within a file system's name limit
    if (out.size() > kMax) {
        uint64_t h = 1469598103934665603ull;  // FNV-1a of the whole name keeps long names apart
        for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
        size_t cut = 180;
        while (cut > 0 && (out[cut - 1] == '%' || (cut > 1 && out[cut - 2] == '%'))) --cut;
        char tail[20];
        std::snprintf(tail, sizeof tail, "%%%016llx", static_cast<unsigned long long>(h));
        out = out.substr(0, cut) + tail;
    }
    return out + ".sqlite";
}

std::shared_ptr<LocalStore> LocalStore::open(const std::string& name) { return open(Runtime::current(), name); }

std::shared_ptr<LocalStore> LocalStore::open(Runtime& rt, const std::string& name) {
    // No folder for the user's data: never the current folder, which could be anything (a checkout, /).
    const std::string& folder = rt.dataDir();
    std::string file = folder.empty() ? std::string() : (fs::path(folder) / fileNameFor(name)).string();
    // Held by its file; with none, by its name (a file's path always holds a folder's separator).
    const std::string key = file.empty() ? "memory:" + fileNameFor(name) : file;
    auto& stores = rt.stores().open_;
    if (auto held = stores[key].lock()) return held;
    auto s = std::shared_ptr<LocalStore>(new LocalStore);
    s->name_ = name;
    s->file_ = file;
    s->key_ = key;
    s->set_ = rt.storesHandle();
    if (file.empty()) {
        s->lastError_ = "no folder for the user's data";
        rt::report("store " + name +
                   ": there is no folder to keep it in (HOME and XDG_DATA_HOME are unset or cannot be written); "
                   "its values are kept in memory for this session only");
        s->reporting_ = true;
    } else if (!s->connect(true) && !s->damagedUnmoved_) {
        rt::report("store " + name + ": cannot open " + file + " (" + s->lastError_ +
                   "); values are kept in memory and each write tries the file again");
        s->reporting_ = true;  // the refused writes that follow say nothing new
    }
    stores[key] = s;
    return s;
}

bool LocalStore::closeAll(std::optional<std::chrono::milliseconds> bound) {
    return Runtime::current().stores().closeAll(bound);
}

bool StoreSet::closeAll(std::optional<std::chrono::milliseconds> bound) {
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (bound) deadline = std::chrono::steady_clock::now() + *bound;  // one bound for them all
    std::vector<std::shared_ptr<LocalStore>> held;
    for (auto& [file, weak] : open_)
        if (auto s = weak.lock()) held.push_back(std::move(s));
    bool ok = true;
    for (auto& s : held) ok = s->close(deadline) && ok;
    return ok;
}

LocalStore::~LocalStore() {
    close();
    if (auto set = set_.lock()) {
        auto it = set->open_.find(key_);
        if (it != set->open_.end() && it->second.expired()) set->open_.erase(it);
    }
}

void LocalStore::disconnect() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    readOnly_ = false;
}

bool LocalStore::pathIsUsable() {
    struct stat st {};
    if (::stat(file_.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return true;  // none yet: SQLite makes it
    const std::string what = S_ISFIFO(st.st_mode)                          ? "is a FIFO"
                             : S_ISDIR(st.st_mode)                         ? "is a folder"
                             : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "is a device"
                                                                           : "is not a regular file";
    std::string error;
    const std::string to = moveAside(file_, error);
    if (to.empty()) {
        lastError_ = "it " + what;
        rt::report("store " + name_ + ": " + file_ + " " + what + " and cannot be moved aside (" + error +
                   "); values are kept in memory for this session only");
        damagedUnmoved_ = true;
        reporting_ = true;
        return false;
    }
    rt::report("store " + name_ + ": " + file_ + " " + what + ", not a store; moved it to " + to +
               " and started afresh");
    return true;
}

bool LocalStore::stillAtPath() const {
    struct stat st {};
    return ::stat(file_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_;
}

bool LocalStore::connect(bool atOpen) {
    if (db_) return true;
    if (damagedUnmoved_ || file_.empty()) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!pathIsUsable()) return false;
        sqlite3* db = nullptr;
        Shape shape = Shape::Unreadable;
        int rc = sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(db, kBusyMs);
            sqlite3_extended_result_codes(db, 1);
            shape = shapeOf(db);
        }
        bool readOnly = false;
        if (rc != SQLITE_OK || shape == Shape::Unreadable) {
            lastError_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            sqlite3_close_v2(db);
            db = nullptr;
            // A folder that cannot be written in may still hold the list: show it. Only at open, as only
            // then are the values read.
            std::error_code ec;
            if (atOpen && fs::exists(file_, ec)) db = openReadOnly(file_, shape);
            if (!db) return false;  // no file to be had here: the values stay in memory
            readOnly = true;
        }
        if (shape == Shape::Empty && !readOnly) {
            bool made = exec(db, "PRAGMA journal_mode = WAL") &&
                        exec(db, "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, value ANY) STRICT");
            if (!made) {
                lastError_ = sqlite3_errmsg(db);
                sqlite3_close_v2(db);
                return false;
            }
            shape = Shape::Good;
        }
        std::string damage;
        if (shape == Shape::Good) damage = pageDamage(db);
        if (shape == Shape::Good && damage.empty() && atOpen && isDamage(load(db))) damage = sqlite3_errmsg(db);
        if (shape == Shape::Empty || (shape == Shape::Good && damage.empty())) {
            if (!atOpen && !readWhole_ && holdsRows(db)) {
                // Values this run never read: a write of the values in memory would drop them.
                lastError_ = "it holds values that could not be read when the store opened; they are left as they are";
                sqlite3_close_v2(db);
                return false;
            }
            if (!readOnly) {
                exec(db, "PRAGMA journal_mode = WAL");
                exec(db, "PRAGMA synchronous = FULL");  // a write is on the device when it ends
            }
            db_ = db;
            readOnly_ = readOnly;
            readWhole_ = true;
            struct stat st {};
            if (::stat(file_.c_str(), &st) == 0) {
                device_ = st.st_dev;
                inode_ = st.st_ino;
            }
            return true;
        }
        sqlite3_close_v2(db);
        if (atOpen) values_.clear();  // what a damaged file gave is not the store
        std::string what = shape == Shape::NotADatabase ? "is not a database"
                           : shape == Shape::Wrong      ? "holds no key-value table of the right shape"
                                                        : "is damaged (" + damage + ")";
        std::string error;
        std::string to = moveAside(file_, error);
        if (to.empty()) {
            rt::report("store " + name_ + ": " + file_ + " " + what + " and cannot be moved aside (" + error +
                       "); nothing will be saved");
            damagedUnmoved_ = true;
            reporting_ = true;
            return false;
        }
        rt::report("store " + name_ + ": " + file_ + " " + what + "; moved it to " + to + " and started afresh");
    }
    return false;
}

int LocalStore::load(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
        Value v;
        switch (sqlite3_column_type(st, 1)) {
            case SQLITE_INTEGER: v = static_cast<int64_t>(sqlite3_column_int64(st, 1)); break;
            case SQLITE_FLOAT: v = sqlite3_column_double(st, 1); break;
            case SQLITE_NULL: v = std::numeric_limits<double>::quiet_NaN(); break;  // how SQLite keeps a NaN
            default: {
                const void* p = sqlite3_column_blob(st, 1);
                v = std::string(p ? static_cast<const char*>(p) : "", sqlite3_column_bytes(st, 1));
            }
        }
        values_.insert_or_assign(std::move(key), std::move(v));
    }
    sqlite3_finalize(st);
    return rc;
}

LocalStore::Value LocalStore::get(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? Value{} : it->second;
}

void LocalStore::set(const std::string& key, Value v) {
    if (std::holds_alternative<std::monostate>(v)) {
        values_.erase(key);
        removed_.insert(key);
        return;
    }
    removed_.erase(key);
    values_[key] = std::move(v);
}

void LocalStore::requestFlush() {
    std::lock_guard lock(mutex_);
    if (abandoned_) return;  // its writer is stuck on the device; the app is ending
    if (!pending_) pending_.emplace(Job{});
    pending_->upTo = ++asked_;
    pending_->values = values_;
    pending_->removed.merge(removed_);
    removed_.clear();
    if (!writer_.joinable()) startWriter();
    changed_.notify_all();
}

void LocalStore::startWriter() {
    // The ending signals are the main thread's: the writer is made with them blocked, and keeps them so.
    sigset_t ending, before;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGINT);
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    writer_ = std::thread(&LocalStore::writerLoop, this);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

bool LocalStore::flush() {
    requestFlush();
    return waitForWrites();
}

bool LocalStore::waitForWrites() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return done_ >= asked_; });
    return lastWritten_;
}

bool LocalStore::close(std::optional<std::chrono::steady_clock::time_point> deadline) {
    std::unique_lock lock(mutex_);
    if (abandoned_) return false;
    // The last steps are the writer's, so that the deadline bounds them too; with no writer yet there is
    // something to do only when a file is open.
    if (!writer_.joinable()) {
        if (!db_) return lastWritten_;
        startWriter();
    }
    stopping_ = true;
    changed_.notify_all();
    auto ended = [this] { return writerEnded_; };
    if (!deadline) {
        changed_.wait(lock, ended);
    } else if (!changed_.wait_until(lock, *deadline, ended)) {
        abandoned_ = true;
        writer_.detach();
        if (auto self = weak_from_this().lock()) keptForStuckWriters().push_back(std::move(self));
        lock.unlock();
        rt::report("store " + name_ + ": the device has not finished writing " + file_ +
                   " in time; the app ends without waiting for it");
        return false;
    }
    const bool ok = lastWritten_;
    lock.unlock();
    writer_.join();
    stopping_ = false;
    writerEnded_ = false;
    return ok;
}

void LocalStore::writerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return pending_ || stopping_; });
        // Stopping with nothing asked: a refused last write is tried once more, then the file goes.
        const bool last = !pending_;
        std::optional<Job> job;
        if (pending_) {
            job = std::move(pending_);
            pending_.reset();
        } else if (refused_) {
            job = std::move(refused_);
            refused_.reset();
        }
        lock.unlock();
        if (job) {
            const bool ok = write(*job, last);
            lock.lock();
            done_ = std::max(done_, job->upTo);
            lastWritten_ = ok;
            changed_.notify_all();
            if (!last) continue;
            lock.unlock();
        }
        if (db_ && !readOnly_) checkpoint();
        disconnect();
        lock.lock();
        writerEnded_ = true;
        changed_.notify_all();
        return;
    }
}

void LocalStore::report(const std::string& why, bool atEnd) {
    if (reporting_) return;
    reporting_ = true;
    if (atEnd)
        rt::report("store " + name_ + ": cannot write " + file_ + " at the end (" + why +
                   "); what changed since the last write that went through is lost");
    else
        rt::report("store " + name_ + ": cannot write " + file_ + " (" + why +
                   "); the values stay in memory and each later write, and the app's end, tries again with all "
                   "of them");
}

void LocalStore::checkpoint() {
    int log = 0, copied = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &log, &copied);
    // Not a failed save, as the log holds the values; but owed until one goes through.
    checkpointOwed_ = rc != SQLITE_OK || copied < log;
}

bool LocalStore::write(Job& job, bool atEnd) {
    job.removed.merge(unwrittenRemovals_);
    unwrittenRemovals_.clear();
    auto refuse = [&](const std::string& why) {
        unwrittenRemovals_ = job.removed;
        refused_ = job;
        report(why, atEnd);
        return false;
    };
    // A read-only connection is tried read-write again. A file removed since it was opened (with its
    // folder, maybe) would take the writes into nothing: the folder and the file are made again, and the
    // write, which holds every value, fills the new one.
    if (db_ && (readOnly_ || !stillAtPath())) disconnect();
    if (!db_) {
        std::error_code ec;
        if (!file_.empty()) fs::create_directories(fs::path(file_).parent_path(), ec);
    }
    if (!connect(false)) return refuse(lastError_);
    if (checkpointOwed_) checkpoint();  // owed by an earlier write, whatever becomes of this one
    std::string why;  // SQLite's message at the first step refused
    auto step = [&](bool done) {
        if (!done && why.empty()) why = sqlite3_errmsg(db_);
        return done;
    };
    bool ok = step(exec(db_, "BEGIN IMMEDIATE"));
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    ok = ok &&
         step(sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO kv (key, value) VALUES (?1, ?2)", -1, &put,
                                 nullptr) == SQLITE_OK) &&
         step(sqlite3_prepare_v2(db_, "DELETE FROM kv WHERE key = ?1", -1, &del, nullptr) == SQLITE_OK);
    for (auto it = job.removed.begin(); ok && it != job.removed.end(); ++it) {
        sqlite3_bind_text(del, 1, it->data(), static_cast<int>(it->size()), SQLITE_STATIC);
        ok = step(sqlite3_step(del) == SQLITE_DONE);
        sqlite3_reset(del);
    }
    for (auto it = job.values.begin(); ok && it != job.values.end(); ++it) {
        sqlite3_bind_text(put, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_STATIC);
        const Value& v = it->second;
        if (auto* i = std::get_if<int64_t>(&v)) sqlite3_bind_int64(put, 2, *i);
        else if (auto* d = std::get_if<double>(&v)) sqlite3_bind_double(put, 2, *d);
        else if (auto* s = std::get_if<std::string>(&v))
            sqlite3_bind_text(put, 2, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
        ok = step(sqlite3_step(put) == SQLITE_DONE);
        sqlite3_reset(put);
    }
    sqlite3_finalize(put);
    sqlite3_finalize(del);
    ok = ok && step(exec(db_, "COMMIT"));
    if (!ok) {
        if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
        return refuse(why);
    }
    // The main file holds the values from here on, not only the log.
    checkpoint();
    refused_.reset();
    reporting_ = false;
    return true;
}

}  // namespace rt
