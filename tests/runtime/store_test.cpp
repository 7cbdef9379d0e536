// The local key-value store: typed values through the device and back, damaged files moved aside,
// refused flushes, and what survives a crash.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include "runtime/io/Store.h"
#include "runtime/util/Paths.h"

using namespace rt;
namespace fs = std::filesystem;
using Value = LocalStore::Value;

namespace {

class StoreDevice : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("pelumara-store-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        setDataDir(dir_.string());
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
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
    fs::path dir_;
};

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
        EXPECT_FALSE(s->flush());
        EXPECT_EQ(s->get("fc3"), Value{int64_t{1}});
        EXPECT_EQ(s->get("CF1"), Value{std::string("A1V9")});
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        EXPECT_TRUE(s->flush());
    }
    auto s = LocalStore::open("favourite2");
    EXPECT_EQ(s->get("fc3"), Value{int64_t{1}});
    EXPECT_EQ(s->get("CF1"), Value{std::string("A1V9")});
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

}  // namespace
