// The local key-value store: typed values through the device and back, damaged files and pages moved aside,
// refused writes reported once, queued writes in order and made by close, a read-only folder, and what
// survives a crash; a device that fills, fails its checkpoints or stalls, a file removed while open,
// things at the store's path that are not files, and no data folder at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>

#include "runtime/io/Store.h"
#include "runtime/util/Paths.h"
#include "tests/support/runtime_fixture.h"
#include "tests/support/scratch_dir.h"

using namespace rt;
namespace fs = std::filesystem;
using Value = LocalStore::Value;

namespace {

class StoreDevice : public RuntimeFixture {
protected:
    void SetUp() override { setDataDir(dir_.string()); }
    fs::path file(const std::string& name = "favourite2") const { return dir_ / (name + ".sqlite"); }
    static std::string bytesOf(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void writeBytes(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static void sql(const fs::path& p, const char* statements) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // What the file holds in its table, read by a connection of the test's own. `fileOnly` reads the main
    // file as it stands, without its write-ahead log.
    static std::map<std::string, Value> onDevice(const fs::path& p, bool fileOnly = false) {
        std::map<std::string, Value> out;
        sqlite3* db = nullptr;
        const std::string uri = "file:" + p.string() + (fileOnly ? "?immutable=1" : "?mode=ro");
        if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << p << ": " << sqlite3_errmsg(db);
            sqlite3_close(db);
            return out;
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &st, nullptr) != SQLITE_OK)
            ADD_FAILURE() << sqlite3_errmsg(db);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            switch (sqlite3_column_type(st, 1)) {
                case SQLITE_INTEGER: out[key] = static_cast<int64_t>(sqlite3_column_int64(st, 1)); break;
                case SQLITE_FLOAT: out[key] = sqlite3_column_double(st, 1); break;
                default: out[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            }
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
    // The favourites of a full list, as the player writes them: 49 keys.
    static std::map<std::string, Value> fullList() {
        std::map<std::string, Value> v{{"fc3", int64_t{15}}};
        for (int i = 0; i < 16; ++i) {
            const std::string n = std::to_string(i);
            v["A" + n] = 1.0;
            v["V" + n] = int64_t{i + 1};
            v["CF" + n] = "A1V" + std::to_string(i + 1);
        }
        return v;
    }
    void store(const std::map<std::string, Value>& values, const std::string& name = "favourite2") {
        auto s = LocalStore::open(name);
        for (const auto& [k, v] : values) s->set(k, v);
        ASSERT_TRUE(s->flush());
    }
    const ScratchDir scratch_{"store"};
    const fs::path dir_ = scratch_.path;
};

size_t lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// All a child wrote to the pipe's reading end, which is then closed.
std::string drain(int fd) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

// What a child process said: `body` runs in it (its standard error taken apart) and returns the text it
// reports; a child still running at `bound` is killed, and `ended` says so.
struct ChildRun {
    bool ended = false;
    int status = 0;
    std::string seen, errors;
};
ChildRun runInChild(const std::function<std::string()>& body, std::chrono::milliseconds bound) {
    ChildRun run;
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return run;
    pid_t child = ::fork();
    if (child < 0) return run;
    if (child == 0) {
        ::dup2(err[1], 2);
        const std::string seen = body();
        (void)!::write(out[1], seen.data(), seen.size());
        ::_exit(0);
    }
    ::close(out[1]);
    ::close(err[1]);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!(run.ended = ::waitpid(child, &run.status, WNOHANG) == child) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!run.ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &run.status, 0);
    }
    run.seen = drain(out[0]);
    run.errors = drain(err[0]);
    return run;
}

// The favourites as the player writes them, and values at the edges of each type.
const std::vector<std::pair<std::string, Value>> kValues = {
    {"fc3", int64_t{1}},
    {"A0", 1.0},  // a real that happens to be whole stays a real
    {"V0", int64_t{5}},
    {"CF0", std::string("A1V5")},
    {"A1", 1.0},
    {"V1", int64_t{9}},
    {"CF1", std::string("A1V9")},
    {"min", std::numeric_limits<int64_t>::min()},
    {"max", std::numeric_limits<int64_t>::max()},
    {"negative", int64_t{-1}},
    {"tiny", 5e-324},
    {"third", 1.0 / 3},
    {"infinite", std::numeric_limits<double>::infinity()},
    {"empty", std::string()},
    {"devanagari", std::string("\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\x83")},
    {"with nul", std::string("a\0b", 3)},
    {"", std::string("the empty key")},
};

TEST_F(StoreDevice, ValuesComeBackWithTheirTypesAfterFlush) {
    {
        auto s = LocalStore::open("favourite2");
        EXPECT_EQ(s->size(), 0u);
        for (const auto& [k, v] : kValues) s->set(k, v);
        EXPECT_EQ(s->size(), kValues.size());
        ASSERT_TRUE(s->flush());
    }
    auto s = LocalStore::open("favourite2");
    EXPECT_EQ(s->size(), kValues.size());
    for (const auto& [k, v] : kValues) EXPECT_EQ(s->get(k), v) << "key " << k;
    EXPECT_TRUE(std::holds_alternative<std::monostate>(s->get("V2")));

    // On the device: one STRICT table that keeps the types apart, in WAL mode.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT typeof(value) FROM kv WHERE key = 'A0'", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "real");
    sqlite3_finalize(st);
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST_F(StoreDevice, OnlyWhatWasFlushedIsKept) {
    {
        auto s = LocalStore::open("favourite2");
        s->set("fc3", int64_t{0});
        s->set("V0", int64_t{5});
        s->set("V3", int64_t{16});  // left from a longer list
        ASSERT_TRUE(s->flush());
        s->set("fc3", int64_t{1});  // an added entry that no write follows
        s->set("V1", int64_t{9});
        s->set("V3", Value{});  // removing a key takes it off the device at the next flush only
        EXPECT_EQ(LocalStore::open("favourite2"), s) << "while held, the same store";
        EXPECT_EQ(s->size(), 3u);
    }
    auto s = LocalStore::open("favourite2");
    EXPECT_EQ(s->get("fc3"), Value{int64_t{0}});
    EXPECT_EQ(s->get("V3"), Value{int64_t{16}});
    EXPECT_TRUE(std::holds_alternative<std::monostate>(s->get("V1")));
    s->set("V3", Value{});
    ASSERT_TRUE(s->flush());
    s.reset();
    EXPECT_EQ(LocalStore::open("favourite2")->size(), 2u);
}

TEST_F(StoreDevice, DamagedFilesAreMovedAsideAndTheStoreOpensEmpty) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"text", [](const fs::path& p) { writeBytes(p, "fc3=1\nA0=1\nV0=5\nCF0=A1V5\n"); }},
        {"a database's header, then garbage",
         [](const fs::path& p) {
             sql(p, "CREATE TABLE kv (key TEXT PRIMARY KEY, value ANY) STRICT; INSERT INTO kv VALUES ('fc3', 0)");
             std::string b = bytesOf(p);
             for (size_t i = 100; i < b.size(); ++i) b[i] = static_cast<char>(i * 7);
             writeBytes(p, b);
         }},
        {"another table", [](const fs::path& p) { sql(p, "CREATE TABLE favourites (verse INTEGER)"); }},
        {"kv, not strict", [](const fs::path& p) { sql(p, "CREATE TABLE kv (key TEXT PRIMARY KEY, value ANY)"); }},
        {"kv of text values",
         [](const fs::path& p) { sql(p, "CREATE TABLE kv (key TEXT PRIMARY KEY, value TEXT) STRICT"); }},
        {"kv with a third column",
         [](const fs::path& p) { sql(p, "CREATE TABLE kv (key TEXT PRIMARY KEY, value ANY, at INT) STRICT"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
        c.make(file());
        const std::string before = bytesOf(file());

        testing::internal::CaptureStderr();
        auto s = LocalStore::open("favourite2");
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(s->size(), 0u);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        const fs::path aside = dir_ / "favourite2.sqlite.damaged-1";
        ASSERT_TRUE(fs::exists(aside));
        EXPECT_EQ(bytesOf(aside), before) << "the damaged file is kept as it was";

        s->set("fc3", int64_t{-1});
        ASSERT_TRUE(s->flush());
        s.reset();
        EXPECT_EQ(LocalStore::open("favourite2")->get("fc3"), Value{int64_t{-1}});
    }

    // A second damaged file goes beside the first, which stays as it is.
    const std::string first = bytesOf(dir_ / "favourite2.sqlite.damaged-1");
    fs::remove(file());
    fs::remove(dir_ / "favourite2.sqlite-wal");
    fs::remove(dir_ / "favourite2.sqlite-shm");
    writeBytes(file(), "not a database either");
    testing::internal::CaptureStderr();
    EXPECT_EQ(LocalStore::open("favourite2")->size(), 0u);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(bytesOf(dir_ / "favourite2.sqlite.damaged-1"), first);
    EXPECT_EQ(bytesOf(dir_ / "favourite2.sqlite.damaged-2"), "not a database either");
}

TEST_F(StoreDevice, EmptyFileOrEmptyDatabaseIsANewStore) {
    writeBytes(file("zero"), "");
    sql(file("blank"), "PRAGMA user_version = 3");
    for (const char* name : {"zero", "blank"}) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStderr();
        auto s = LocalStore::open(name);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        s->set("fc3", int64_t{0});
        EXPECT_TRUE(s->flush());
        EXPECT_FALSE(fs::exists(dir_ / (std::string(name) + ".sqlite.damaged-1")));
    }
}

TEST_F(StoreDevice, RefusedFlushKeepsTheValuesAndALaterOneWritesThem) {
    // Another writer holds the database: the device refuses, then lets go.
    {
        auto s = LocalStore::open("favourite2");
        s->set("fc3", int64_t{0});
        ASSERT_TRUE(s->flush());
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        s->set("fc3", int64_t{1});
        s->set("CF1", std::string("A1V9"));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(s->flush());
        s->set("V1", int64_t{9});
        EXPECT_FALSE(s->flush());
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lines(err), 1u) << "reported once, not at every refusal: " << err;
        EXPECT_NE(err.find("(database is locked)"), std::string::npos) << "with SQLite's message: " << err;
        EXPECT_EQ(s->get("fc3"), Value{int64_t{1}});
        EXPECT_EQ(s->get("CF1"), Value{std::string("A1V9")});
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        EXPECT_TRUE(s->flush());

        // A refusal after a write that went through is news again.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(s->flush());
        err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lines(err), 1u) << err;
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        EXPECT_TRUE(s->flush());
    }
    auto s = LocalStore::open("favourite2");
    EXPECT_EQ(s->get("fc3"), Value{int64_t{1}});
    EXPECT_EQ(s->get("CF1"), Value{std::string("A1V9")});
    EXPECT_EQ(s->get("V1"), Value{int64_t{9}});
}

TEST_F(StoreDevice, NoFolderToWriteInKeepsTheStoreInMemory) {
    // A data folder that cannot be made (a file stands in its way); and, for a user other than root,
    // a folder without write permission.
    writeBytes(dir_ / "blocked", "");
    std::vector<fs::path> folders = {dir_ / "blocked" / "data"};
    if (::geteuid() != 0) {
        fs::create_directories(dir_ / "readonly");
        fs::permissions(dir_ / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
        folders.push_back(dir_ / "readonly");
    }
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder);
        setDataDir(folder.string());
        testing::internal::CaptureStderr();
        auto s = LocalStore::open("favourite2");
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_LE(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(s->size(), 0u);
        s->set("fc3", int64_t{0});
        s->set("CF0", std::string("A1V5"));
        EXPECT_FALSE(s->flush());
        EXPECT_FALSE(s->flush());
        EXPECT_EQ(s->size(), 2u);
        EXPECT_EQ(s->get("CF0"), Value{std::string("A1V5")});
    }
}

TEST_F(StoreDevice, FlushedValuesSurviveAKillRightAfter) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto s = LocalStore::open("favourite2");
        for (int i = 0; i < 16; ++i) {
            s->set("V" + std::to_string(i), int64_t{i + 1});
            s->set("CF" + std::to_string(i), "A1V" + std::to_string(i + 1));
        }
        s->set("fc3", int64_t{15});
        bool ok = s->flush();
        s->set("fc3", int64_t{99});  // never flushed
        if (!ok) ::_exit(3);
        ::kill(::getpid(), SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    auto s = LocalStore::open("favourite2");
    EXPECT_EQ(s->size(), 33u);
    EXPECT_EQ(s->get("fc3"), Value{int64_t{15}});
    EXPECT_EQ(s->get("V15"), Value{int64_t{16}});
    EXPECT_EQ(s->get("CF7"), Value{std::string("A1V8")});
}

TEST_F(StoreDevice, NamesStayInsideTheDataFolder) {
    const std::vector<std::string> names = {"favourite2", "../escape", "a/b", "a%2Fb", "..", ".", "", ".hidden",
                                            "a\\b", std::string("nul\0x", 5), "C:x", std::string(1000, 'n'),
                                            std::string(1000, 'n') + "2", "\xE0\xA4\xA8"};
    std::set<std::string> files;
    for (const auto& n : names) {
        std::string f = LocalStore::fileNameFor(n);
        SCOPED_TRACE(f);
        EXPECT_EQ(f.find('/'), std::string::npos);
        EXPECT_NE(f[0], '.');
        EXPECT_LE(f.size(), 220u);
        files.insert(f);
    }
    EXPECT_EQ(files.size(), names.size()) << "different names, different files";
    EXPECT_EQ(LocalStore::fileNameFor("favourite2"), "favourite2.sqlite");

    for (const auto& n : names) {
        auto s = LocalStore::open(n);
        s->set("k", n);
        ASSERT_TRUE(s->flush()) << n;
    }
    for (const auto& e : fs::directory_iterator(dir_.parent_path())) {
        EXPECT_EQ(e.path().filename().string().find("escape"), std::string::npos) << e.path();
    }
    size_t stores = 0;
    for (const auto& e : fs::directory_iterator(dir_)) stores += e.path().extension() == ".sqlite";
    EXPECT_EQ(stores, names.size());
}

// A real store whose table or index pages are spoiled after it was written: every such file is noticed at
// open, moved aside as it was, and the store that goes on in its place saves.
TEST_F(StoreDevice, DamagedPagesOfAValidFileAreFoundAtOpenAndTheFreshStoreSaves) {
    // The page of the table or of its key index, as its root page in the schema names it.
    auto page = [](const fs::path& p, const char* object) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = ?1", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, object, -1, SQLITE_STATIC);
        int root = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
        sqlite3_finalize(st);
        sqlite3_close(db);
        return root;
    };
    struct Case {
        const char* what;
        const char* object;  // whose page is spoiled
        size_t from, to;     // the bytes of that page overwritten, as fractions of 4096
        const char* key = nullptr;  // else: this key, in that page, renamed to the next key (sound pages,
                                    // but a table that no longer matches its index)
    };
    const Case cases[] = {
        {"the table's page, whole", "kv", 0, 4096},
        {"the index's page, whole", "sqlite_autoindex_kv_1", 0, 4096},
        {"the table's page header only", "kv", 0, 12},
        {"the last rows of the table's page", "kv", 3600, 4096},
        {"the index's cell pointers", "sqlite_autoindex_kv_1", 8, 40},
        {"a key of the table renamed under its index", "kv", 0, 0, "CF2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
        store(fullList());
        LocalStore::closeAll();
        ASSERT_FALSE(fs::exists(dir_ / "favourite2.sqlite-wal")) << "closed, the file alone holds the store";
        const int at = page(file(), c.object);
        ASSERT_GT(at, 1);
        std::string bytes = bytesOf(file());
        ASSERT_GE(bytes.size(), static_cast<size_t>(at) * 4096);
        for (size_t i = c.from; i < c.to; ++i) bytes[(at - 1) * 4096 + i] = static_cast<char>(0xA5 ^ (i * 31));
        if (c.key) {
            const size_t k = bytes.find(c.key, (at - 1) * 4096);
            ASSERT_LT(k, static_cast<size_t>(at) * 4096);
            ++bytes[k + std::strlen(c.key) - 1];
        }
        writeBytes(file(), bytes);

        testing::internal::CaptureStderr();
        auto s = LocalStore::open("favourite2");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lines(err), 1u) << err;
        EXPECT_NE(err.find("is damaged ("), std::string::npos) << err;
        EXPECT_EQ(s->size(), 0u) << "nothing read from a damaged file";
        const fs::path aside = dir_ / "favourite2.sqlite.damaged-1";
        ASSERT_TRUE(fs::exists(aside));
        EXPECT_EQ(bytesOf(aside), bytes) << "the damaged file is kept as it was";

        testing::internal::CaptureStderr();
        s->set("fc3", int64_t{0});
        s->set("CF0", std::string("A1V7"));
        EXPECT_TRUE(s->flush());
        s.reset();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(onDevice(file()), (std::map<std::string, Value>{{"fc3", int64_t{0}}, {"CF0", std::string("A1V7")}}));
    }
}

// Writes asked for in a row, none waited for: the file ends as the last one asked, whatever the writer
// thread joined together on its way.
TEST_F(StoreDevice, QueuedWritesEndAsTheLastOneAsked) {
    using Values = std::map<std::string, Value>;
    struct Step {
        std::string key;
        Value value;  // std::monostate removes the key
        bool flush;
    };
    struct Case {
        const char* what;
        Values before;  // on the device at open
        std::vector<Step> steps;
        Values after;
    };
    std::vector<Step> counting;
    for (int i = 0; i < 200; ++i) counting.push_back({"fc3", int64_t{i}, true});
    const Case cases[] = {
        {"a count raised 200 times", {}, counting, {{"fc3", int64_t{199}}}},
        {"set, removed", {}, {{"k", int64_t{1}, true}, {"k", Value{}, true}}, {}},
        {"set, removed, set again",
         {},
         {{"k", int64_t{1}, true}, {"k", Value{}, true}, {"k", std::string("2"), true}},
         {{"k", std::string("2")}}},
        {"a stored key removed, then another written",
         {{"old", int64_t{3}}, {"kept", 1.5}},
         {{"old", Value{}, true}, {"new", int64_t{4}, true}},
         {{"kept", 1.5}, {"new", int64_t{4}}}},
        {"a change after the last flush is not written",
         {},
         {{"fc3", int64_t{0}, true}, {"fc3", int64_t{1}, false}},
         {{"fc3", int64_t{0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove(e.path());
        if (!c.before.empty()) store(c.before);
        auto s = LocalStore::open("favourite2");
        for (const auto& step : c.steps) {
            s->set(step.key, step.value);
            if (step.flush) s->requestFlush();
        }
        s->close();
        EXPECT_EQ(onDevice(file(), true), c.after);
    }
}

TEST_F(StoreDevice, TheMainFileHoldsEveryWriteOnceMadeAndCloseMakesTheQueuedOnes) {
    const auto list = fullList();
    auto s = LocalStore::open("favourite2");
    for (const auto& [k, v] : list) s->set(k, v);
    s->requestFlush();
    EXPECT_TRUE(s->waitForWrites());
    EXPECT_EQ(onDevice(file(), true), list) << "checkpointed after the write, not only in the log";

    // Asked, not waited for: close() makes the write before it lets the file go.
    s->set("fc3", int64_t{14});
    s->set("V15", Value{});
    s->requestFlush();
    s->close();
    auto after = list;
    after["fc3"] = int64_t{14};
    after.erase("V15");
    EXPECT_EQ(onDevice(file(), true), after);
    EXPECT_FALSE(fs::exists(dir_ / "favourite2.sqlite-wal"));

    // The closed store keeps its values and opens its file again for the next write.
    EXPECT_EQ(s->get("CF3"), Value{std::string("A1V4")});
    s->set("fc3", int64_t{13});
    EXPECT_TRUE(s->flush());
    EXPECT_EQ(onDevice(file())["fc3"], Value{int64_t{13}});

    // The app's exit path, and the last holder letting go, make what was asked.
    s->set("fc3", int64_t{12});
    s->requestFlush();
    LocalStore::closeAll();
    EXPECT_EQ(onDevice(file(), true)["fc3"], Value{int64_t{12}});
    s->set("fc3", int64_t{11});
    s->requestFlush();
    s.reset();
    EXPECT_EQ(onDevice(file(), true)["fc3"], Value{int64_t{11}});
}

// A data folder that may be read but not written, holding a store closed by an earlier run: the store
// shows what it held, and its writes are refused, reported once, and leave the file as it was. Root may
// write anywhere, so the store runs in a child process as an ordinary user.
TEST_F(StoreDevice, AReadOnlyFolderStillShowsItsStore) {
    const auto list = fullList();
    store(list);
    LocalStore::closeAll();
    struct Case {
        const char* what;
        fs::perms file;
    };
    const Case cases[] = {
        {"the file writable, the folder not", fs::perms::owner_read | fs::perms::owner_write |
                                                  fs::perms::group_read | fs::perms::others_read},
        {"neither", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::permissions(file(), c.file);
        fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        const std::string before = bytesOf(file());
        const ChildRun run = runInChild(
            [&] {
                if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                                         ::setresuid(65534, 65534, 65534) != 0))
                    ::_exit(5);
                auto s = LocalStore::open("favourite2");
                std::string seen = std::to_string(s->size()) + " values";
                for (const auto& [k, v] : list) {
                    if (s->get(k) != v) seen += ", " + k + " differs";
                }
                s->set("fc3", int64_t{0});
                s->set("V0", int64_t{9});
                seen += s->flush() ? ", written" : ", refused";
                seen += s->flush() ? ", written" : ", refused";
                s->requestFlush();
                s->close();
                return seen + ", V0 " + std::to_string(std::get<int64_t>(s->get("V0")));
            },
            std::chrono::seconds(60));
        const std::string &seen = run.seen, &errors = run.errors;
        ASSERT_TRUE(run.ended) << "the child ran past 60 s";
        ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << "child status " << run.status << "\n" << errors;
        EXPECT_EQ(seen, "49 values, refused, refused, V0 9");
        EXPECT_EQ(lines(errors), 1u) << errors;
        EXPECT_NE(errors.find("cannot write"), std::string::npos) << errors;
        fs::permissions(dir_, fs::perms::owner_all);
        EXPECT_EQ(bytesOf(file()), before) << "the stored list is left as it was";
        EXPECT_EQ(onDevice(file()), list);
    }
}

// A store whose file could not be opened holds only what was set since: once the file can be had, a write
// would replace values nobody read. It is refused, once reported, and the file keeps them.
TEST_F(StoreDevice, ValuesNotReadAtOpenAreNeverWrittenOver) {
    const fs::path late = dir_ / "late";
    writeBytes(late, "");  // a file where the folder should be
    setDataDir(late.string());
    testing::internal::CaptureStderr();
    auto s = LocalStore::open("favourite2");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(err), 1u) << err;
    s->set("fc3", int64_t{0});
    s->set("V0", int64_t{3});

    fs::remove(late);
    fs::create_directories(late);
    store(fullList(), "other");  // the same store's file, written meanwhile from elsewhere
    fs::rename(late / "other.sqlite", late / "favourite2.sqlite");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s->flush());
    EXPECT_FALSE(s->flush());
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(err), 0u) << "the open has said that nothing reaches the device: " << err;
    EXPECT_EQ(onDevice(late / "favourite2.sqlite"), fullList());

    // Into a folder with no store yet the same values go.
    fs::remove(late / "favourite2.sqlite");
    EXPECT_TRUE(s->flush());
    EXPECT_EQ(onDevice(late / "favourite2.sqlite"),
              (std::map<std::string, Value>{{"fc3", int64_t{0}}, {"V0", int64_t{3}}}));
}


// ---- A device that fills, fails or stalls ----

// SQLite's own files underneath, with faults the test switches on: the main file cannot be opened for
// writing (as when a full device cannot take the shared-memory index), every write fails as on a full
// device, only the main file's writes fail (the log takes the commit, the checkpoint fails), or every
// sync waits until the test lets it go (a stuck device).
struct FaultyDevice {
    static inline std::atomic<bool> refuseReadWrite{false}, full{false}, mainFileFull{false};
    static inline std::mutex m;
    static inline std::condition_variable cv;
    static inline bool stalled = false;
    static inline std::atomic<int> syncsWaiting{0};

    static void stall(bool on) {
        std::lock_guard lock(m);
        stalled = on;
        cv.notify_all();
    }
    static void heal() {
        refuseReadWrite = full = mainFileFull = false;
        stall(false);
    }

    // Made the default device from here on; the system's default again after.
    static void use() {
        static sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
        static sqlite3_vfs shim = [] {
            sqlite3_vfs v = *real;
            v.zName = "faulty";
            v.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
            v.xOpen = open;
            return v;
        }();
        underneath() = real;
        sqlite3_vfs_register(&shim, 1);
    }
    static void stopUsing() {
        heal();
        if (underneath()) sqlite3_vfs_register(underneath(), 1);
    }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        int flags;
    };
    static sqlite3_vfs*& underneath() {
        static sqlite3_vfs* v = nullptr;
        return v;
    }
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        auto* f = reinterpret_cast<File*>(file);
        f->base.pMethods = nullptr;
        if (refuseReadWrite && (flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READWRITE)) return SQLITE_CANTOPEN;
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        f->flags = flags;
        int rc = underneath()->xOpen(underneath(), name, f->real, flags, outFlags);
        if (rc != SQLITE_OK) {
            if (f->real->pMethods) f->real->pMethods->xClose(f->real);
            return rc;
        }
        f->base.pMethods = methods();
        return SQLITE_OK;
    }
    static const sqlite3_io_methods* methods() {
        static const sqlite3_io_methods io = {
            3,
            [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); },
            [](sqlite3_file* f, void* b, int n, sqlite3_int64 at) {
                return real(f)->pMethods->xRead(real(f), b, n, at);
            },
            [](sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
                const bool mainFile = reinterpret_cast<File*>(f)->flags & SQLITE_OPEN_MAIN_DB;
                if (full || (mainFileFull && mainFile)) return SQLITE_FULL;
                return real(f)->pMethods->xWrite(real(f), b, n, at);
            },
            [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
            [](sqlite3_file* f, int flags) {
                {
                    std::unique_lock lock(m);
                    ++syncsWaiting;
                    cv.wait(lock, [] { return !stalled; });
                    --syncsWaiting;
                }
                return real(f)->pMethods->xSync(real(f), flags);
            },
            [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
            [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
            [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
            [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
            [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
            [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
            [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
            [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
                return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
            },
            [](sqlite3_file* f, int offset, int n, int flags) {
                return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
            },
            [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
            [](sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); },
            [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
                return real(f)->pMethods->xFetch(real(f), at, n, out);
            },
            [](sqlite3_file* f, sqlite3_int64 at, void* p) { return real(f)->pMethods->xUnfetch(real(f), at, p); },
        };
        return &io;
    }
};

class StoreOnAFaultyDevice : public StoreDevice {
protected:
    void SetUp() override {
        StoreDevice::SetUp();
        FaultyDevice::use();
    }
    void TearDown() override { FaultyDevice::stopUsing(); }
};

// The device refuses for a while, then takes writes again: what was refused reaches it at the next write,
// or at the end with no write after, and what was said about it was said once and was true.
TEST_F(StoreOnAFaultyDevice, WhatWasRefusedIsWrittenOnceTheDeviceTakesWritesAgain) {
    struct Case {
        const char* what;
        bool atOpen;      // read-write refused as the store opens (it is then read read-only); else a full device
        bool laterFlush;  // a flush after the device is back; else only the end (close)
    };
    const Case cases[] = {
        {"opened read-only at start, written at the next flush", true, true},
        {"opened read-only at start, written at the end", true, false},
        {"full at a write, written at the next flush", false, true},
        {"full at a write, written at the end", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FaultyDevice::heal();
        LocalStore::closeAll();
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        store({{"fc3", int64_t{0}}, {"V0", int64_t{5}}});
        LocalStore::closeAll();
        freshRuntime();
        setDataDir(dir_.string());

        if (c.atOpen) FaultyDevice::refuseReadWrite = true;
        testing::internal::CaptureStderr();
        auto s = LocalStore::open("favourite2");
        EXPECT_EQ(s->get("V0"), Value{int64_t{5}}) << "what the file held is shown";
        if (!c.atOpen) FaultyDevice::full = true;
        s->set("fc3", int64_t{1});
        s->set("V1", int64_t{9});
        EXPECT_FALSE(s->flush());
        EXPECT_FALSE(s->flush());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lines(err), 1u) << "said once: " << err;
        EXPECT_NE(err.find("each later write, and the app's end, tries again"), std::string::npos) << err;

        FaultyDevice::heal();
        testing::internal::CaptureStderr();
        if (c.laterFlush) {
            EXPECT_TRUE(s->flush());
        }
        EXPECT_TRUE(s->close());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(onDevice(file(), true),
                  (std::map<std::string, Value>{{"fc3", int64_t{1}}, {"V0", int64_t{5}}, {"V1", int64_t{9}}}));
    }
}

// A checkpoint that fails leaves the write in the log: a save, not a refusal, and owed until one goes
// through.
TEST_F(StoreOnAFaultyDevice, AFailedCheckpointIsASaveAndIsMadeLater) {
    auto s = LocalStore::open("favourite2");
    s->set("fc3", int64_t{0});
    ASSERT_TRUE(s->flush());
    FaultyDevice::mainFileFull = true;
    s->set("fc3", int64_t{1});
    testing::internal::CaptureStderr();
    EXPECT_TRUE(s->flush()) << "the log holds it";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    FaultyDevice::heal();
    EXPECT_EQ(onDevice(file())["fc3"], Value{int64_t{1}}) << "read with its log";
    EXPECT_EQ(onDevice(file(), true)["fc3"], Value{int64_t{0}}) << "not yet in the main file";
    EXPECT_TRUE(s->close());
    EXPECT_EQ(onDevice(file(), true)["fc3"], Value{int64_t{1}});
    EXPECT_FALSE(fs::exists(dir_ / "favourite2.sqlite-wal"));
}

// The app's end waits for the device a bounded time: a stuck write is left to itself, said in one line,
// and nothing more is asked of the store.
TEST_F(StoreOnAFaultyDevice, AStuckDeviceHoldsTheEndOnlyUntilItsBound) {
    auto s = LocalStore::open("favourite2");
    s->set("fc3", int64_t{0});
    ASSERT_TRUE(s->flush());
    FaultyDevice::stall(true);
    s->set("fc3", int64_t{1});
    s->requestFlush();
    // Should the bound not hold, the device comes back by itself after five seconds and the wait fails.
    std::thread watchdog([] {
        std::unique_lock lock(FaultyDevice::m);
        if (!FaultyDevice::cv.wait_for(lock, std::chrono::seconds(5), [] { return !FaultyDevice::stalled; })) {
            FaultyDevice::stalled = false;
            FaultyDevice::cv.notify_all();
        }
    });
    testing::internal::CaptureStderr();
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(LocalStore::closeAll(std::chrono::milliseconds(300)));
    const auto waited = std::chrono::steady_clock::now() - t0;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_LT(waited, std::chrono::seconds(3)) << "the end waited past its bound";
    EXPECT_EQ(lines(err), 1u) << err;
    EXPECT_NE(err.find("has not finished writing"), std::string::npos) << err;
    s->set("fc3", int64_t{2});
    s->requestFlush();  // refused at once: the stuck writer is left alone
    EXPECT_FALSE(s->close());

    // The device comes back: the write under way ends whole; nothing after it was written.
    FaultyDevice::stall(false);
    watchdog.join();
    std::map<std::string, Value> seen;
    for (int i = 0; i < 500 && seen["fc3"] != Value{int64_t{1}}; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        seen = onDevice(file());
    }
    EXPECT_EQ(seen["fc3"], Value{int64_t{1}});
}

// The file, or its whole folder, removed while the store is open (a cleaner, the user): the next write
// makes them again and writes every value, not only the ones changed since.
TEST_F(StoreDevice, AStoreRemovedWhileOpenIsMadeAgainWhole) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& folder, const fs::path& file)> remove;
    };
    const Case cases[] = {
        {"the file with its log and index",
         [](const fs::path&, const fs::path& f) {
             for (const char* side : {"", "-wal", "-shm"}) fs::remove(f.string() + side);
         }},
        {"the file alone", [](const fs::path&, const fs::path& f) { fs::remove(f); }},
        {"the folder", [](const fs::path& d, const fs::path&) { fs::remove_all(d); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = dir_ / "data";
        fs::remove_all(folder);
        setDataDir(folder.string());
        const fs::path path = folder / "favourite2.sqlite";
        auto s = LocalStore::open("favourite2");
        for (const auto& [k, v] : fullList()) s->set(k, v);
        ASSERT_TRUE(s->flush());
        c.remove(folder, path);
        s->set("fc3", int64_t{14});
        testing::internal::CaptureStderr();
        EXPECT_TRUE(s->flush());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        auto want = fullList();
        want["fc3"] = int64_t{14};
        EXPECT_EQ(onDevice(path), want);
        s.reset();
        LocalStore::closeAll();
        EXPECT_EQ(onDevice(path, true), want) << "closed, the main file holds it";
    }
}

// What stands at the store's path and is no file: never opened (a FIFO would block for ever), moved aside
// as it is, and a fresh store saves in its place.
TEST_F(StoreDevice, NoFileAtThePathIsMovedAsideAndAFreshStoreSaves) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        bool (*kind)(const fs::path&);
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }},
        {"a folder", [](const fs::path& p) { fs::create_directories(p / "inside"); },
         [](const fs::path& p) { return fs::is_directory(fs::symlink_status(p)) && fs::exists(p / "inside"); }},
        {"a device, by a link", [](const fs::path& p) { fs::create_symlink("/dev/null", p); },
         [](const fs::path& p) { return fs::is_symlink(fs::symlink_status(p)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LocalStore::closeAll();
        freshRuntime();
        setDataDir(dir_.string());
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        c.make(file());
        // The open and the first write run in a child of their own, stopped when late: an open that blocks
        // fails the case instead of holding the test.
        const ChildRun run = runInChild(
            [&] {
                auto s = LocalStore::open("favourite2");
                std::string seen = std::to_string(s->size()) + " values";
                s->set("fc3", int64_t{0});
                seen += s->flush() ? ", written" : ", refused";
                s->close();
                return seen;
            },
            std::chrono::seconds(10));
        const std::string &seen = run.seen, &errors = run.errors;
        ASSERT_TRUE(run.ended) << "the open blocked for 10 s";
        EXPECT_EQ(seen, "0 values, written");
        EXPECT_EQ(lines(errors), 1u) << errors;
        EXPECT_NE(errors.find("moved it to"), std::string::npos) << errors;
        EXPECT_TRUE(c.kind(dir_ / "favourite2.sqlite.damaged-1")) << "moved aside as it was";
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file())));
        EXPECT_EQ(onDevice(file()), (std::map<std::string, Value>{{"fc3", int64_t{0}}}));
    }
}

// With no folder for the user's data the current folder is never used: the store says once that it keeps
// its values in memory, and does.
TEST_F(StoreDevice, NoDataFolderKeepsTheValuesInMemoryAndNeverUsesTheCurrentFolder) {
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> env;
    for (const char* v : {"HOME", "XDG_DATA_HOME"}) {
        const char* now = std::getenv(v);
        env.push_back({v, now ? std::optional<std::string>(now) : std::nullopt});
    }
    const fs::path before = fs::current_path();
    fs::create_directories(dir_ / "cwd");
    fs::current_path(dir_ / "cwd");
    struct Case {
        const char* what;
        const char* home;  // null: unset
    };
    const Case cases[] = {{"HOME and XDG_DATA_HOME unset", nullptr}, {"a HOME where nothing can be made", "/proc"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshRuntime();
        ::unsetenv("XDG_DATA_HOME");
        if (c.home) ::setenv("HOME", c.home, 1);
        else ::unsetenv("HOME");
        setDataDir("");
        testing::internal::CaptureStderr();
        auto s = LocalStore::open("favourite2");
        s->set("fc3", int64_t{0});
        s->set("V0", int64_t{5});
        EXPECT_FALSE(s->flush());
        EXPECT_FALSE(s->close());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lines(err), 1u) << err;
        EXPECT_NE(err.find("kept in memory for this session"), std::string::npos) << err;
        EXPECT_EQ(s->get("V0"), Value{int64_t{5}});
        testing::internal::CaptureStderr();
        EXPECT_NE(LocalStore::open("other"), s) << "each name its own store";
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(LocalStore::open("favourite2"), s);
        EXPECT_TRUE(fs::is_empty(dir_ / "cwd")) << "nothing written into the current folder";
    }
    fs::current_path(before);
    for (const auto& e : env) {
        if (e.value) ::setenv(e.name, e.value->c_str(), 1);
        else ::unsetenv(e.name);
    }
}

}  // namespace
