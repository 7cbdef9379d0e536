// The local key-value store: typed values kept in memory, written to the device in one SQLite
// transaction on flush, on a writer thread of the store's own so that no tick waits for the device.
//
// On the device a store is the file dataDir()/<name>.sqlite, in WAL mode, with one STRICT table
// kv (key TEXT PRIMARY KEY, value ANY), so that integers, reals and texts keep their types. A file that is
// not such a database, or whose pages are damaged, is never overwritten or deleted: it is moved aside (with
// its -wal and -shm) to <name>.sqlite.damaged-<n> and the store opens empty (one line on standard error).
// A file that can be read but not written (a read-only data folder, a full device) is read; each later
// write tries read-write again. Anything at the path that is not a regular file (a FIFO, a device, a
// folder) is never opened: it is moved aside like a damaged file. A file removed while the store is open
// is noticed before the next write, which makes the folder and the file again and writes every value.
// With no data folder at all the values are kept in memory for the session (one line says so).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <variant>

struct sqlite3;

namespace rt {

class Runtime;
class StoreSet;

class LocalStore : public std::enable_shared_from_this<LocalStore> {
public:
    using Value = std::variant<std::monostate, int64_t, double, std::string>;

    // The store of that name, read whole from the device before it returns. While a store is held, opening
    // the same name again gives the same object, as the values in memory may be newer than the device's.
    // Any text is a valid name: characters that could leave the data folder or trouble a file system are
    // escaped. The store lives in the runtime's data folder and is held in its set of open stores.
    static std::shared_ptr<LocalStore> open(Runtime& rt, const std::string& name);
    // The same, in the current runtime (the app's screens have none at hand).
    static std::shared_ptr<LocalStore> open(const std::string& name);
    // Closes every store the current runtime holds (see close(), and StoreSet::closeAll for a runtime at
    // hand). The app's exit path calls it with a
    // bound, so that nothing queued is lost and a stuck device cannot hold the exit; so does the runtime's
    // end, without one. False when a store's writes did not all go through.
    static bool closeAll(std::optional<std::chrono::milliseconds> bound = std::nullopt);

    // std::monostate when the key holds nothing.
    Value get(const std::string& key) const;
    // std::monostate removes the key (from the device at the next flush).
    void set(const std::string& key, Value v);
    size_t size() const { return values_.size(); }

    // Queues a write of every value as it is now and returns at once. The writer thread writes in the order
    // asked, each write one transaction; a write not yet begun when a later one is asked gives way to it,
    // as the later one holds everything it held. A refused write keeps nothing from the next: that one
    // writes all the values again. A refusal is reported once on standard error, with SQLite's message,
    // until a write goes through.
    void requestFlush();
    // Queues a write and waits for it: false when the device refused.
    bool flush();
    // Waits until every queued write has been made: false when the last one was refused.
    bool waitForWrites();
    // Waits for the queued writes (and tries a refused last one once more), folds the write-ahead log into
    // the main file and lets the file go. The values stay in memory; a later flush opens the file again.
    // Past `deadline` it stops waiting (one line on standard error): the writer is left to finish by itself
    // and the store writes nothing more. False when a write was refused or the deadline passed.
    bool close(std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

    const std::string& name() const { return name_; }
    const std::string& file() const { return file_; }
    // The name's file name without the folder, e.g. "favourite2.sqlite".
    static std::string fileNameFor(const std::string& name);

    ~LocalStore();
    LocalStore(const LocalStore&) = delete;
    LocalStore& operator=(const LocalStore&) = delete;

private:
    friend class StoreSet;
    LocalStore() = default;

    // A write as asked: the values at that moment and the keys removed since the write before.
    struct Job {
        uint64_t upTo = 0;  // the last request this write answers
        std::map<std::string, Value> values;
        std::set<std::string> removed;
    };

    // Opens the file and checks its shape and pages, making the table when the file is new; at open also
    // reads the values. On a damaged file moves it aside (once) and starts a new one. False when the device
    // gives no database at all.
    bool connect(bool atOpen);
    // Refuses (and moves aside) anything at the path that is not a regular file, before SQLite opens it:
    // opening a FIFO blocks for ever. False when it stands there still.
    bool pathIsUsable();
    // Whether the path still names the file the connection has open.
    bool stillAtPath() const;
    int load(sqlite3* db);  // reads the table whole into the values; SQLite's result
    void disconnect();
    bool write(Job& job, bool atEnd = false);
    void checkpoint();
    void report(const std::string& what, bool atEnd = false);
    void startWriter();  // with mutex_ held
    void writerLoop();

    std::string name_, file_;  // file_ is empty when there is no data folder
    std::string key_;          // what the runtime's set knows it by
    std::map<std::string, Value> values_;
    std::set<std::string> removed_;  // keys to delete at the next flush

    // The device's side, used by the writer thread while it runs and by the caller of open() and close()
    // while it does not.
    sqlite3* db_ = nullptr;
    std::string lastError_;
    bool damagedUnmoved_ = false;  // a damaged file could not be moved aside: never write over it
    bool readWhole_ = false;       // the values in memory hold everything the file held at open
    bool readOnly_ = false;        // the connection is read-only: the next write tries read-write again
    bool checkpointOwed_ = false;  // the log holds writes the main file does not yet: the next write folds them in
    bool reporting_ = false;       // a refusal has been reported and no write has gone through since
    dev_t device_ = 0;             // the open file, as the path named it when it was opened
    ino_t inode_ = 0;
    std::set<std::string> unwrittenRemovals_;  // removals of refused writes, for the next write
    std::optional<Job> refused_;               // the last write, when it was refused: tried again at close

    // Between the app's thread and the writer.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Job> pending_;
    uint64_t asked_ = 0, done_ = 0;
    bool lastWritten_ = true;
    bool stopping_ = false;
    bool writerEnded_ = false;  // the writer has made its last write and let the file go
    bool abandoned_ = false;    // the writer outlived a deadline: nothing more is written
    std::thread writer_;

    std::weak_ptr<StoreSet> set_;  // the runtime's, where this store is known by its file
};

// The stores held open in a runtime, by file (by name where there is no data folder). The runtime closes
// them all when it ends; a store still held after that opens its file again on its next flush.
class StoreSet {
public:
    StoreSet() = default;
    StoreSet(const StoreSet&) = delete;
    StoreSet& operator=(const StoreSet&) = delete;
    ~StoreSet() { closeAll(); }
    bool closeAll(std::optional<std::chrono::milliseconds> bound = std::nullopt);

private:
    friend class LocalStore;
    std::map<std::string, std::weak_ptr<LocalStore>> open_;
};

}  // namespace rt
