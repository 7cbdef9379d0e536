// The local key-value store: typed values kept in memory, written to the device in one SQLite
// transaction on flush.
//
// On the device a store is the file dataDir()/<name>.sqlite, in WAL mode, with one STRICT table
// kv (key TEXT PRIMARY KEY, value ANY), so that integers, reals and texts keep their types. A file that is
// not such a database is never overwritten or deleted: it is moved aside to <name>.sqlite.damaged-<n> and
// the store opens empty (one line on standard error).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>

struct sqlite3;

namespace rt {

class LocalStore {
public:
    using Value = std::variant<std::monostate, int64_t, double, std::string>;

    // The store of that name, read whole from the device. While a store is held, opening the same name
    // again gives the same object, as the values in memory may be newer than the device's. Any text is a
    // valid name: characters that could leave the data folder or trouble a file system are escaped.
    static std::shared_ptr<LocalStore> open(const std::string& name);

    // std::monostate when the key holds nothing.
    Value get(const std::string& key) const;
    // std::monostate removes the key (from the device at the next flush).
    void set(const std::string& key, Value v);
    size_t size() const { return values_.size(); }
    // Writes every value in one transaction. False when the device refused; the values stay in memory
    // and the next flush writes them all again.
    bool flush();

    const std::string& name() const { return name_; }
    const std::string& file() const { return file_; }
    // The name's file name without the folder, e.g. "favourite2.sqlite".
    static std::string fileNameFor(const std::string& name);

    ~LocalStore();
    LocalStore(const LocalStore&) = delete;
    LocalStore& operator=(const LocalStore&) = delete;

private:
    LocalStore() = default;
    // Opens the file and checks its shape, making the table when the file is new. On a damaged file
    // moves it aside (once) and starts a new one. False when the device gives no database at all.
    bool connect(bool load);
    bool load();
    void disconnect();

    std::string name_, file_;
    sqlite3* db_ = nullptr;
    std::string lastError_;
    bool damagedUnmoved_ = false;  // a damaged file could not be moved aside: never write over it
    std::map<std::string, Value> values_;
    std::set<std::string> removed_;  // keys to delete at the next flush
};

}  // namespace rt
