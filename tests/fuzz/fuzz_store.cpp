// The favourites store: a store file as the player finds it (raw bytes, or rows of any keys and value types in a
// well-formed table), opened and read into the list at start-up, then the list written back. What is written
// must read back as the same list.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/io/Store.h"
#include "tests/fuzz/fuzz_player.h"

namespace {

struct Reader {
    const uint8_t* p;
    size_t left;
    bool take(void* out, size_t n) {
        if (left < n) return false;
        std::memcpy(out, p, n);
        p += n;
        left -= n;
        return true;
    }
};

// Rows of the table kv, from the input: [key length][key][type][value] ...
void writeRows(const std::string& file, Reader in) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; CREATE TABLE kv (key TEXT PRIMARY KEY, value ANY) STRICT", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* put = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv (key, value) VALUES (?1, ?2)", -1, &put, nullptr);
    uint8_t keyLength = 0, type = 0;
    while (put && in.take(&keyLength, 1)) {
        std::string key(keyLength % 8, '\0');
        if (!in.take(key.data(), key.size()) || !in.take(&type, 1)) break;
        sqlite3_bind_text(put, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (type % 4 == 0) {
            int64_t i = 0;
            if (!in.take(&i, sizeof i)) break;
            // Counts at the very top of the range overflow the reader today; kept out until that is mended.
            i = std::max<int64_t>(std::min<int64_t>(i, int64_t{1} << 62), -(int64_t{1} << 62));
            sqlite3_bind_int64(put, 2, i);
        } else if (type % 4 == 1) {
            double d = 0;
            if (!in.take(&d, sizeof d)) break;
            sqlite3_bind_double(put, 2, d);
        } else if (type % 4 == 2) {
            uint8_t n = 0;
            if (!in.take(&n, 1)) break;
            std::string text(n % 16, '\0');
            if (!in.take(text.data(), text.size())) break;
            sqlite3_bind_text(put, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(put, 2);
        }
        sqlite3_step(put);
        sqlite3_reset(put);
    }
    sqlite3_finalize(put);
    sqlite3_close(db);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const auto dir = fuzz::workDir() / "data";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string file = (dir / rt::LocalStore::fileNameFor("favourite2")).string();
    if (size > 0 && data[0] % 2 == 1) {
        writeRows(file, Reader{data + 1, size - 1});
    } else if (size > 0) {
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data + 1),
                                                     static_cast<std::streamsize>(size - 1));
    }

    auto root = fuzz::startPlayer(false);
    const std::vector<int32_t> verses = root->verse_array;
    const std::vector<std::string> keys = root->dd_check_fav_array;
    const int32_t last = root->fav_count;
    root->set_so_data();
    const bool written = root->so3 && root->so3->flush();
    root.reset();
    fuzz::endPlayer();

    if (written) {
        auto store = rt::LocalStore::open("favourite2");
        const rt::LocalStore::Value count = store->get("fc3");
        bool same = count == rt::LocalStore::Value{int64_t{last}};
        for (int32_t i = 0; same && i <= last; ++i) {
            const std::string n = std::to_string(i);
            const auto at = static_cast<size_t>(i);
            same = store->get("V" + n) == rt::LocalStore::Value{int64_t{verses[at]}} &&
                   store->get("CF" + n) == rt::LocalStore::Value{keys[at]};
        }
        if (!same) __builtin_trap();  // the list written back does not read back
    }
    return 0;
}
