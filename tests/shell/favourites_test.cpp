// The favourites on a running player: the store read into rows (damaged entries left out), the list written
// whole with its value types, the bookmark button's cycle, the list's scrolling, the edit mode with its
// toggles and delete buttons, and a tap on a row. What is "written" is read back from the store's file, not
// from the store object in memory.
#include <gtest/gtest.h>

#include "tests/shell/player_fixture.h"
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/host/FrameLoop.h"
#include "runtime/io/Store.h"
#include "runtime/text/RichText.h"
#include "runtime/util/Paths.h"
#include "shell/FavRows.h"
#include "shell/RootClip.h"
#include "shell/Symbols.h"

using shell::RootClip;
using Value = rt::LocalStore::Value;
using Values = std::vector<std::pair<std::string, Value>>;

namespace {

// Entry i of a stored list, as the player writes it.
Values entry(int i, int verse) {
    const std::string n = std::to_string(i);
    return {{"A" + n, 1.0}, {"V" + n, int64_t{verse}}, {"CF" + n, std::string("A1V") + std::to_string(verse)}};
}

// A whole stored list of these verses.
Values storedList(const std::vector<int>& verses) {
    Values v{{"fc3", int64_t{static_cast<int64_t>(verses.size()) - 1}}};
    for (size_t i = 0; i < verses.size(); ++i) {
        Values e = entry(static_cast<int>(i), verses[i]);
        v.insert(v.end(), e.begin(), e.end());
    }
    return v;
}

Values operator+(Values a, const Values& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Values without(Values v, const std::string& key) {
    std::erase_if(v, [&](const auto& kv) { return kv.first == key; });
    return v;
}

class Favourites : public PlayerFixture {
protected:
    // What the store held before this launch, written to the device.
    void seed(const Values& values) {
        auto store = rt::LocalStore::open("favourite2");
        for (const auto& [k, v] : values) store->set(k, v);
        ASSERT_TRUE(store->flush());
    }

    // The player on verse 1 (Roman view), its first fade over.
    void launch(const Values& stored = {}) {
        if (!stored.empty()) seed(stored);
        root = std::make_shared<RootClip>();
        rt::Runtime::current().loop().stage().addChild(root);
        root->slelected_btn = "eng_btn";
        root->gotoAndStop(RootClip::kPlayerFrame);
        tick(20);         // the rows' fade-in
        untilFadeEnds();  // and the first verse's, if it is longer
        ASSERT_FALSE(root->allow_Mc_to_Add);
    }

    static void pointer(rt::InputEvent::Type t, rt::Point p) {
        rt::Runtime::current().loop().queueInput({t, p.x, p.y});
        tick();
    }
    void openWindow() {
        tap("fav_btn");
        ASSERT_TRUE(root->favBolean);
    }
    void nextVerse() {
        tap("right");
        untilFadeEnds();
        tick();
    }

    rt::Container& list() const { return *root->obj<rt::Container>("fav_mc.fav_scroll"); }
    shell::verse* row(int i) const { return root->obj<shell::verse>("fav_mc.fav_scroll.row" + std::to_string(i)); }
    template <class T>
    static std::vector<T*> childrenOf(const rt::Container& c) {
        std::vector<T*> out;
        for (const auto& ch : c.children())
            if (auto* t = dynamic_cast<T*>(ch.get())) out.push_back(t);
        return out;
    }
    // The rows' texts in list order (by their place on the list, top first).
    std::vector<std::string> rowTexts() const {
        std::vector<std::string> out;
        for (auto* r : childrenOf<shell::verse>(list())) {
            auto texts = childrenOf<rt::RichText>(*r);
            out.push_back(texts.empty() ? "<no text>" : texts[0]->text());
        }
        return out;
    }
    bool shown(const std::string& path) const {
        rt::DisplayObject* o = root->obj(path);
        return o && o->visible;
    }
    bool addFaceShown() const {
        return shown("fav_mc.bookmark.add_bookmark") && !shown("fav_mc.bookmark.remove_bookmark");
    }
    bool removeFaceShown() const {
        return !shown("fav_mc.bookmark.add_bookmark") && shown("fav_mc.bookmark.remove_bookmark");
    }

    // The store as its file holds it once the writes asked for so far are made.
    std::map<std::string, Value> device() const {
        if (root && root->so3) root->so3->waitForWrites();
        std::map<std::string, Value> out;
        const auto file = dataDir / rt::LocalStore::fileNameFor("favourite2");
        if (!std::filesystem::exists(file)) return out;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << file;
            sqlite3_close(db);
            return out;
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                switch (sqlite3_column_type(st, 1)) {
                    case SQLITE_INTEGER: out[key] = static_cast<int64_t>(sqlite3_column_int64(st, 1)); break;
                    case SQLITE_FLOAT: out[key] = sqlite3_column_double(st, 1); break;
                    case SQLITE_TEXT:
                        out[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
                        break;
                    default: break;
                }
            }
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }
    Value onDevice(const std::string& key) const {
        auto d = device();
        auto it = d.find(key);
        return it == d.end() ? Value{} : it->second;
    }
    // The entries that the file holds up to its count, as verse numbers; checks the value types too.
    std::vector<int> deviceVerses() const {
        auto d = device();
        std::vector<int> out;
        auto* count = std::get_if<int64_t>(&d["fc3"]);
        if (!count) {
            ADD_FAILURE() << "no integer fc3 on the device";
            return out;
        }
        for (int64_t i = 0; i <= *count; ++i) {
            const std::string n = std::to_string(i);
            auto* a = std::get_if<double>(&d["A" + n]);
            auto* v = std::get_if<int64_t>(&d["V" + n]);
            auto* cf = std::get_if<std::string>(&d["CF" + n]);
            if (!a || !v || !cf) {
                ADD_FAILURE() << "entry " << i << " lacks a key or has the wrong type";
                continue;
            }
            EXPECT_EQ(*a, 1.0);
            EXPECT_EQ(*cf, "A1V" + std::to_string(*v));
            out.push_back(static_cast<int>(*v));
        }
        return out;
    }
};

std::vector<std::string> texts(const std::vector<int>& verses) {
    std::vector<std::string> out;
    for (int v : verses) out.push_back(" Verse: " + std::to_string(v));
    return out;
}

// ---- Reading the store ----

struct StoreCase {
    const char* name;
    Values stored;
    std::vector<int> verses;  // the list read
    const char* said = "";    // in the one line a damaged store gives, after the app's name; empty: no line
};

void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

class ReadingTheStore : public Favourites, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(ReadingTheStore, BuildsARowPerCompleteEntryAndTheNextWriteKeepsOnlyThose) {
    const StoreCase& c = GetParam();
    testing::internal::CaptureStderr();
    launch(c.stored);
    const std::string err = testing::internal::GetCapturedStderr();
    if (*c.said == 0) {
        EXPECT_EQ(err, "");
    } else {
        EXPECT_EQ(err.rfind("pelumara: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    }
    EXPECT_EQ(root->verse_array, c.verses);
    EXPECT_EQ(root->fav_count, static_cast<int32_t>(c.verses.size()) - 1);
    EXPECT_EQ(rowTexts(), texts(c.verses));
    for (size_t i = 0; i < c.verses.size(); ++i) {
        shell::verse* r = row(static_cast<int>(i));
        ASSERT_NE(r, nullptr) << i;
        EXPECT_EQ(r->id, static_cast<int>(i));
        EXPECT_EQ(r->x, 0);
        EXPECT_EQ(r->y, 40.0 * static_cast<double>(i) - 35);
        EXPECT_EQ(r->alpha, 1);  // faded in by now
    }
    root->set_so_data();
    EXPECT_EQ(deviceVerses(), c.verses);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadingTheStore,
    ::testing::Values(
        StoreCase{"Empty", {}, {}},
        StoreCase{"TwoEntries", storedList({5, 9}), {5, 9}},
        StoreCase{"CountMinusOneWithOldEntries", Values{{"fc3", int64_t{-1}}} + entry(0, 5), {}},
        StoreCase{"NoCount", entry(0, 5) + entry(1, 9), {}, "no usable count"},
        StoreCase{"CountBelowMinusOne", Values{{"fc3", int64_t{-2}}} + entry(0, 5), {}, "no usable count"},
        StoreCase{"CountAsText", Values{{"fc3", std::string("1")}} + entry(0, 5) + entry(1, 9), {}, "no usable count"},
        StoreCase{"CountWithAFraction", Values{{"fc3", 0.5}} + entry(0, 5), {}, "no usable count"},
        StoreCase{"CountAsAWholeReal", Values{{"fc3", 1.0}} + entry(0, 5) + entry(1, 9), {5, 9}},
        StoreCase{"MissingVerseClosesUp", without(storedList({5, 8, 12}), "V1"), {5, 12}, "1 of the 3 favourites"},
        StoreCase{"EachKeyMissingOnce",
                  without(without(without(storedList({2, 3, 7, 11}), "A0"), "CF1"), "V3"), {7}, "3 of the 4 favourites"},
        StoreCase{"CountPastTheEntries", Values{{"fc3", int64_t{4}}} + entry(0, 5) + entry(1, 9), {5, 9},
                  "3 of the 5 favourites"},
        StoreCase{"ValuesNoVerseCanHave",
                  Values{{"fc3", int64_t{5}}, {"A0", 1.0}, {"V0", int64_t{17}}, {"CF0", std::string("A1V17")},
                         {"A1", 1.0}, {"V1", std::string("9")}, {"CF1", std::string("A1V9")},
                         {"A2", 2.0}, {"V2", int64_t{4}}, {"CF2", std::string("A2V4")},
                         {"A3", 1.0}, {"V3", int64_t{0}}, {"CF3", std::string("A1V0")},
                         {"A4", 1.0}, {"V4", int64_t{6}}, {"CF4", std::string("")}} +
                      entry(5, 3),
                  {3}, "5 of the 6 favourites"},
        StoreCase{"WholeRealVerseAndIntegerChapter",
                  Values{{"fc3", int64_t{0}}, {"A0", int64_t{1}}, {"V0", 14.0}, {"CF0", std::string("A1V14")}}, {14}},
        StoreCase{"HugeCountBesideAnUnrelatedKey",
                  Values{{"fc3", int64_t{1} << 40}, {"note", std::string("kept")}} + entry(0, 4), {4},
                  "(\"fc3\" = 1099511627776) is past any list; 1 complete entries were read from its first 100000"},
        StoreCase{"CountOfTheLargestInteger",
                  Values{{"fc3", std::numeric_limits<int64_t>::max()}} + entry(0, 4) + entry(1, 9), {4, 9},
                  "(\"fc3\" = 9223372036854775807) is past any list; 2 complete entries"}),
    [](const ::testing::TestParamInfo<StoreCase>& i) { return std::string(i.param.name); });

// ---- Writing the store ----

TEST_F(Favourites, AddingFiveAndNineThenMovingOnWritesBothEntriesWithTheirTypes) {
    launch();
    for (int i = 0; i < 4; ++i) nextVerse();
    ASSERT_EQ(root->currentGalleryItem, 5);
    openWindow();
    tap("fav_mc.bookmark");
    for (int i = 0; i < 4; ++i) nextVerse();  // each load also closes the window
    ASSERT_EQ(root->currentGalleryItem, 9);
    openWindow();
    tap("fav_mc.bookmark");
    EXPECT_EQ(deviceVerses(), std::vector<int>{5});  // the add of verse 9 is not written yet
    nextVerse();
    auto d = device();
    EXPECT_EQ(d["fc3"], Value{int64_t{1}});
    EXPECT_EQ(d["A0"], Value{1.0});
    EXPECT_EQ(d["V0"], Value{int64_t{5}});
    EXPECT_EQ(d["CF0"], Value{std::string("A1V5")});
    EXPECT_EQ(d["A1"], Value{1.0});
    EXPECT_EQ(d["V1"], Value{int64_t{9}});
    EXPECT_EQ(d["CF1"], Value{std::string("A1V9")});
}

TEST_F(Favourites, ClosingWithTheFavouritesButtonWritesNothingTheBackButtonWritesTheList) {
    launch();
    openWindow();
    tap("fav_mc.bookmark");
    tap("fav_btn");
    EXPECT_FALSE(root->favBolean);
    EXPECT_FALSE(shown("fav_mc"));
    EXPECT_TRUE(device().empty());
    openWindow();
    tap("fav_mc.fav_Back");
    EXPECT_FALSE(root->favBolean);
    EXPECT_FALSE(shown("fav_mc"));
    EXPECT_EQ(deviceVerses(), std::vector<int>{1});
    // Closed by its back button, the window no longer takes bookmark presses until it is opened again.
    EXPECT_FALSE(root->obj("fav_mc.bookmark")->hasListener(rt::ev::Click, "add_fav"));
}

// ---- The bookmark button ----

TEST_F(Favourites, BookmarkAddsTheVerseAtTheEndAndASecondPressTakesItBackAndWrites) {
    launch(storedList({4}));
    openWindow();
    EXPECT_TRUE(addFaceShown());
    tap("fav_mc.bookmark");
    EXPECT_EQ(rowTexts(), texts({4, 1}));
    EXPECT_EQ(row(1)->y, 5);
    EXPECT_EQ(root->dd_check_fav_array, (std::vector<std::string>{"A1V4", "A1V1"}));
    EXPECT_TRUE(removeFaceShown());
    EXPECT_FALSE(root->fav_add_remove);
    tick(10);
    EXPECT_GT(row(1)->alpha, 0.5);  // fading in over 20 frames, quickly at first
    EXPECT_LT(row(1)->alpha, 1);
    tick(10);
    EXPECT_EQ(row(1)->alpha, 1);
    EXPECT_EQ(deviceVerses(), std::vector<int>{4});  // the add is not written

    tap("fav_mc.bookmark");
    EXPECT_EQ(rowTexts(), texts({4}));
    EXPECT_TRUE(addFaceShown());
    EXPECT_TRUE(root->fav_add_remove);
    EXPECT_EQ(deviceVerses(), std::vector<int>{4});
    EXPECT_EQ(onDevice("fc3"), Value{int64_t{0}});

    tap("fav_mc.bookmark");  // and round again
    EXPECT_EQ(rowTexts(), texts({4, 1}));
    EXPECT_TRUE(removeFaceShown());
}

TEST_F(Favourites, AListedVerseShowsTheRemoveFaceAndItsRemovalClosesTheGapAndWrites) {
    launch(storedList({1, 4, 7}));
    EXPECT_TRUE(root->dd_check_fav_Boolean);
    EXPECT_EQ(root->current_delete_fav, 0);
    EXPECT_TRUE(removeFaceShown());
    openWindow();
    tap("fav_mc.bookmark");
    EXPECT_TRUE(addFaceShown());
    EXPECT_FALSE(root->dd_check_fav_Boolean);
    EXPECT_EQ(rowTexts(), texts({4, 7}));
    // The rows below move up one place over 30 frames, counted from the tap's own tick.
    EXPECT_EQ(row(0)->y, 5);
    tick(1);
    EXPECT_LT(row(0)->y, 5);
    tick(28);
    EXPECT_GT(row(0)->y, -35);
    tick(1);
    EXPECT_EQ(row(0)->y, -35);
    EXPECT_EQ(row(1)->y, 5);
    // Entries 0 and 1 hold the former 1 and 2; entry 2's keys stay with their old values.
    EXPECT_EQ(deviceVerses(), (std::vector<int>{4, 7}));
    EXPECT_EQ(onDevice("V2"), Value{int64_t{7}});
    EXPECT_EQ(onDevice("CF2"), Value{std::string("A1V7")});
    // The next press adds the verse again, at the end.
    tap("fav_mc.bookmark");
    EXPECT_EQ(rowTexts(), texts({4, 7, 1}));
}

TEST_F(Favourites, RemovingTheOnlyEntryWritesAnEmptyList) {
    launch(storedList({1}));
    openWindow();
    tap("fav_mc.bookmark");
    EXPECT_EQ(root->fav_count, -1);
    EXPECT_TRUE(rowTexts().empty());
    EXPECT_EQ(onDevice("fc3"), Value{int64_t{-1}});
    EXPECT_EQ(onDevice("V0"), Value{int64_t{1}});  // left behind, never read
}

TEST_F(Favourites, EveryVerseLoadShowsTheAddFaceUnlessTheVerseIsListed) {
    launch(storedList({2}));
    EXPECT_TRUE(addFaceShown());
    openWindow();
    tap("fav_mc.bookmark");  // verse 1 added
    nextVerse();
    EXPECT_TRUE(removeFaceShown());  // verse 2 was listed
    EXPECT_EQ(root->current_delete_fav, 0);
    nextVerse();
    EXPECT_TRUE(addFaceShown());
    EXPECT_FALSE(root->dd_check_fav_Boolean);
    EXPECT_TRUE(root->fav_add_remove);
    EXPECT_EQ(deviceVerses(), (std::vector<int>{2, 1}));
}

// ---- Scrolling the list ----

TEST_F(Favourites, OpeningScrollsTheCurrentVersesRowToWhereRowFourStands) {
    struct Case {
        std::vector<int> stored;
        double from, to;
    };
    const Case cases[] = {
        {{2, 3, 1, 4, 5, 6, 7, 8}, -80, 0},       // row 2: the list from its top
        {{2, 3, 4, 5, 1, 6, 7, 8}, -80, 0},       // row 4 already stands there
        {{2, 3, 4, 5, 6, 7, 8, 1}, 0, -120},      // row 7 to row 4's place
        {{2, 3, 4, 5, 6, 7, 1, 1}, 0, -120},      // the last match counts
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        launch(storedList(c.stored));
        list().y = c.from;
        openWindow();
        tick(15);
        EXPECT_NE(list().y, c.to);
        tick(15);
        EXPECT_EQ(list().y, c.to) << "row " << root->current_delete_fav;
    }
}

TEST_F(Favourites, TheSixthRowEasesTheListUpOneRow) {
    launch(storedList({2, 3, 4, 5, 6}));
    openWindow();
    tap("fav_mc.bookmark");
    ASSERT_EQ(root->fav_count, 5);
    EXPECT_EQ(row(5)->y, 165);
    tick(15);  // half of the 30
    EXPECT_NEAR(list().y, -40 * (1 - 1.0 / 32), 1e-9);  // the quintic ease-out half way
    tick(15);
    EXPECT_EQ(list().y, -40);  // row 5 now stands at 125 in the window, where row 4 stands at the top
}

TEST_F(Favourites, ARemovalScrollsTheListOnlyAsTheLengthAsks) {
    struct Case {
        std::vector<int> stored;
        double before, after;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, -40, 0},                       // four entries: back to the top
        {{2, 3, 4, 5, 6, 1}, -40, -40},               // six: it stays
        {{2, 3, 4, 5, 6, 7, 1, 8}, -120, -80},        // eight, the removed row below row 5: the new last row to row 4's place
        {{2, 3, 1, 4, 5, 6, 7, 8}, -120, -120},       // eight, the removed row above: it stays
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        launch(storedList(c.stored));
        openWindow();
        tick(30);  // the opening scroll
        list().y = c.before;
        tap("fav_mc.bookmark");
        ASSERT_TRUE(addFaceShown());
        tick(30);
        EXPECT_EQ(list().y, c.after) << c.stored.size() << " entries";
    }
}

// ---- Edit mode ----

TEST_F(Favourites, EditOnAnEmptyListDoesNothing) {
    launch();
    openWindow();
    tap("fav_mc.fav_edit.edit_btn");
    EXPECT_FALSE(root->edit_on);
    EXPECT_TRUE(shown("fav_mc.fav_edit.edit_btn"));
    EXPECT_FALSE(shown("fav_mc.fav_edit.done_btn"));
}

TEST_F(Favourites, TogglesRevealOneDeleteButtonAtATime) {
    launch(storedList({4, 7, 9}));
    openWindow();
    tap("fav_mc.fav_edit.edit_btn");
    EXPECT_TRUE(root->edit_on);
    EXPECT_TRUE(root->del_btn_visible);
    EXPECT_FALSE(shown("fav_mc.fav_edit.edit_btn"));
    EXPECT_TRUE(shown("fav_mc.fav_edit.done_btn"));
    for (int i = 0; i < 3; ++i) {
        auto toggles = childrenOf<shell::delt_btn>(*row(i));
        ASSERT_EQ(toggles.size(), 1u) << i;
        EXPECT_EQ(toggles[0]->x, -110);
        EXPECT_EQ(toggles[0]->id, i);
        EXPECT_LT(toggles[0]->alpha, 0.5);  // fading in over 20 frames
    }
    tick(19);
    auto* toggle1 = childrenOf<shell::delt_btn>(*row(1))[0];
    EXPECT_LT(toggle1->alpha, 1);
    tick(1);
    EXPECT_EQ(toggle1->alpha, 1);

    tap("fav_mc.fav_scroll.row1.toggle");
    EXPECT_FALSE(root->targetID_NaN);
    EXPECT_EQ(root->target_id, 1);
    auto deletes = childrenOf<shell::delete_btn>(*row(1));
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0]->x, 90);
    tick(3);
    tap("fav_mc.fav_scroll.row1.toggle");  // still turning: nothing happens
    tick(6);
    EXPECT_EQ(toggle1->rotation, 90);
    EXPECT_EQ(deletes[0]->currentFrame(), shell::delete_btn::kShownFrame);
    EXPECT_TRUE(deletes[0]->shown());

    tap("fav_mc.fav_scroll.row2.toggle");
    tick(10);
    EXPECT_EQ(toggle1->rotation, 0);
    EXPECT_EQ(deletes[0]->currentFrame(), shell::delete_btn::kHiddenFrame);
    EXPECT_FALSE(deletes[0]->shown());
    EXPECT_EQ(childrenOf<shell::delt_btn>(*row(2))[0]->rotation, 90);
    int shownDeletes = 0;
    for (int i = 0; i < 3; ++i)
        for (auto* d : childrenOf<shell::delete_btn>(*row(i))) shownDeletes += d->shown();
    EXPECT_EQ(shownDeletes, 1);

    // A row itself takes no tap in edit mode.
    tap("fav_mc.fav_scroll.row0");
    EXPECT_EQ(root->currentGalleryItem, 1);
    EXPECT_TRUE(root->favBolean);
}

TEST_F(Favourites, ADeleteButtonRemovesItsRowRenumbersTheRestAndWrites) {
    launch(storedList({4, 7, 9}));
    openWindow();
    tap("fav_mc.fav_edit.edit_btn");
    tap("fav_mc.fav_scroll.row0.toggle");
    tick(10);
    tap("fav_mc.fav_scroll.row0.delete");
    EXPECT_TRUE(root->targetID_NaN);
    EXPECT_EQ(rowTexts(), texts({7, 9}));
    EXPECT_EQ(deviceVerses(), (std::vector<int>{7, 9}));
    tick(30);
    for (int j = 0; j < 2; ++j) {
        ASSERT_NE(row(j), nullptr) << j;
        EXPECT_EQ(row(j)->id, j);
        EXPECT_EQ(row(j)->y, 40.0 * j - 35);
        auto toggles = childrenOf<shell::delt_btn>(*row(j));
        ASSERT_EQ(toggles.size(), 1u);
        EXPECT_EQ(toggles[0]->id, j);
    }
    EXPECT_TRUE(root->edit_on);

    // Removing the remaining rows ends edit mode.
    for (int left = 2; left > 0; --left) {
        tap("fav_mc.fav_scroll.row0.toggle");
        tick(10);
        tap("fav_mc.fav_scroll.row0.delete");
    }
    EXPECT_EQ(root->fav_count, -1);
    EXPECT_FALSE(root->edit_on);
    EXPECT_FALSE(root->del_btn_visible);
    EXPECT_TRUE(shown("fav_mc.fav_edit.edit_btn"));
    EXPECT_FALSE(shown("fav_mc.fav_edit.done_btn"));
    EXPECT_EQ(onDevice("fc3"), Value{int64_t{-1}});
}

TEST_F(Favourites, AfterADeletionTheBookmarkActsOnWhereverTheCurrentVerseNowStands) {
    // Another row deleted: the current verse is still listed, now at index 0, and the next press removes it.
    launch(storedList({4, 1, 9}));
    openWindow();
    tap("fav_mc.fav_edit.edit_btn");
    tap("fav_mc.fav_scroll.row0.toggle");
    tick(10);
    tap("fav_mc.fav_scroll.row0.delete");
    EXPECT_TRUE(removeFaceShown());
    EXPECT_EQ(root->current_delete_fav, 0);
    tap("fav_mc.bookmark");
    EXPECT_EQ(rowTexts(), texts({9}));
    EXPECT_EQ(deviceVerses(), std::vector<int>{9});

    // The current verse's own row deleted: the add face, and the next press adds it again.
    TearDown();
    SetUp();
    launch(storedList({4, 1, 9}));
    openWindow();
    tap("fav_mc.fav_edit.edit_btn");
    tap("fav_mc.fav_scroll.row1.toggle");
    tick(10);
    tap("fav_mc.fav_scroll.row1.delete");
    EXPECT_TRUE(addFaceShown());
    EXPECT_FALSE(root->dd_check_fav_Boolean);
    tap("fav_mc.bookmark");
    EXPECT_EQ(rowTexts(), texts({4, 9, 1}));
    // Added in edit mode: every row, the new one too, has one fresh toggle.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(childrenOf<shell::delt_btn>(*row(i)).size(), 1u) << i;
}

TEST_F(Favourites, DoneTakesTheTogglesAndTheRevealedDeleteButtonOut) {
    launch(storedList({4, 7}));
    openWindow();
    tap("fav_mc.fav_edit.edit_btn");
    tap("fav_mc.fav_scroll.row1.toggle");
    tick(10);
    tap("fav_mc.fav_edit.done_btn");
    EXPECT_FALSE(root->edit_on);
    EXPECT_FALSE(root->del_btn_visible);
    EXPECT_TRUE(shown("fav_mc.fav_edit.edit_btn"));
    EXPECT_FALSE(shown("fav_mc.fav_edit.done_btn"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(childrenOf<shell::delt_btn>(*row(i)).empty()) << i;
        EXPECT_TRUE(childrenOf<shell::delete_btn>(*row(i)).empty()) << i;
    }
    // Edit mode outlives closing and opening the window.
    tap("fav_mc.fav_edit.edit_btn");
    tap("fav_btn");
    openWindow();
    EXPECT_TRUE(root->edit_on);
    EXPECT_TRUE(shown("fav_mc.fav_edit.done_btn"));
    tap("fav_mc.fav_scroll.row0");
    EXPECT_EQ(root->currentGalleryItem, 1);
}

// ---- A tap on a row ----

TEST_F(Favourites, ARowTapLoadsThatVerseAndTheSameTapWritesTheListOnceMore) {
    launch(storedList({3, 4}));
    openWindow();
    // A listener of the root's that runs before the one-shot close: it spoils the count in the file, so
    // that only a second write, after the loader's own, puts it right.
    root->addEventListener(rt::ev::Click, "probe", [this](rt::Event&) {
        root->so3->set("fc3", int64_t{99});
        root->so3->flush();
    });
    tap("fav_mc.fav_scroll.row1");
    EXPECT_EQ(root->currentGalleryItem, 4);
    EXPECT_EQ(root->change_adhyay, 1);
    EXPECT_TRUE(root->allow_Mc_to_Add);
    EXPECT_FALSE(root->favBolean);
    EXPECT_FALSE(shown("fav_mc"));
    EXPECT_EQ(onDevice("fc3"), Value{int64_t{1}});
    EXPECT_FALSE(root->hasListener(rt::ev::Click, "Back_fav"));
    root->removeEventListener(rt::ev::Click, "probe");
    untilFadeEnds();
    tick();
    ASSERT_NE(root->currentClip(), nullptr);
    EXPECT_EQ(root->currentClip()->className(), "a1v4");
    EXPECT_TRUE(removeFaceShown());
    EXPECT_EQ(root->current_delete_fav, 1);
}

TEST_F(Favourites, ARowTapWhilePausedOrWhileAVerseFadesInOnlyClosesAndWrites) {
    for (const std::string when : {"paused", "fading"}) {
        TearDown();
        SetUp();
        launch(storedList({6, 11}));
        if (when == "paused") {
            openWindow();
            tap("pauseplay");
            ASSERT_FALSE(root->stopBolean);
        } else {
            tap("right");  // verse 2 fades in; its load closed the window, which opens again meanwhile
            openWindow();
            ASSERT_TRUE(root->allow_Mc_to_Add);
        }
        const int32_t verseBefore = root->currentGalleryItem;
        root->so3->set("fc3", int64_t{99});  // spoiled, so that the close's write shows
        root->so3->flush();
        tap("fav_mc.fav_scroll.row1");
        EXPECT_EQ(root->currentGalleryItem, verseBefore) << when;
        EXPECT_FALSE(root->favBolean) << when;
        EXPECT_FALSE(shown("fav_mc")) << when;
        EXPECT_EQ(onDevice("fc3"), Value{int64_t{1}}) << when;
        EXPECT_FALSE(root->hasListener(rt::ev::Click, "Back_fav")) << when;
    }
}

TEST_F(Favourites, ADragThatStartsAndEndsOnARowIsATapOnIt) {
    launch(storedList({3, 4}));
    openWindow();
    const rt::Point c = row(1)->boundsOnStage().centre();
    pointer(rt::InputEvent::Down, c);
    pointer(rt::InputEvent::Move, {c.x, c.y + 6});
    pointer(rt::InputEvent::Move, {c.x, c.y + 12});
    pointer(rt::InputEvent::Up, {c.x, c.y + 12});
    EXPECT_EQ(root->currentGalleryItem, 4);
    EXPECT_FALSE(root->favBolean);
}

TEST_F(Favourites, ATapBesideTheRowsDoesNothing) {
    launch(storedList({6, 11}));
    openWindow();
    // Below the last row, inside the list's window; then on the sheet beside it.
    const rt::Point r = row(1)->boundsOnStage().centre();
    for (rt::Point p : {rt::Point{r.x, r.y + 60}, rt::Point{r.x + 150, r.y}}) {
        pointer(rt::InputEvent::Down, p);
        pointer(rt::InputEvent::Up, p);
        EXPECT_TRUE(root->favBolean);
        EXPECT_EQ(root->currentGalleryItem, 1);
        EXPECT_FALSE(root->hasListener(rt::ev::Click, "Back_fav"));
    }
    // A row scrolled up out of the list's window, over the title, takes no tap either.
    list().y = -40;
    const rt::Point hidden = row(0)->boundsOnStage().centre();
    pointer(rt::InputEvent::Down, hidden);
    pointer(rt::InputEvent::Up, hidden);
    EXPECT_TRUE(root->favBolean);
    EXPECT_EQ(root->currentGalleryItem, 1);
}

}  // namespace
