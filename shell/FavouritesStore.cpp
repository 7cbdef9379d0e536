// The favourites list in the local store "favourite2": "fc3" holds the index of the last entry (-1 for an
// empty list), and entry i holds "A" + i (its chapter, a number), "V" + i (its verse, an integer) and
// "CF" + i (its key, "A" + chapter + "V" + verse). The list is always written whole.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "runtime/util/Report.h"
#include "shell/RootClip.h"

namespace shell {

namespace {

using Value = rt::LocalStore::Value;

std::optional<int64_t> integerOf(const Value& v) {
    if (auto* i = std::get_if<int64_t>(&v)) return *i;
    // A whole real is the same number to the reader; anything else is not a count or a verse.
    if (auto* d = std::get_if<double>(&v); d && std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 1e15)
        return static_cast<int64_t>(*d);
    return std::nullopt;
}

std::optional<double> numberOf(const Value& v) {
    if (auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&v); d && std::isfinite(*d)) return *d;
    return std::nullopt;
}

// Indexes past this are never read: a count that large comes from a damaged store, not from a list of
// sixteen verses, and reading it through would hold the start-up for minutes.
constexpr int64_t kLastReadableIndex = 99999;

}  // namespace

void RootClip::get_data_from_so() {
    fav_count = -1;
    if (!so3 || so3->size() == 0) return;
    const std::optional<int64_t> stored = integerOf(so3->get("fc3"));
    if (!stored || *stored < -1) {
        rt::report("the favourites store holds no usable count (\"fc3\"); the list starts empty");
        return;
    }
    // Clamped before any sum, so that no count the store can hold overflows one.
    const bool pastReach = *stored > kLastReadableIndex;
    const int64_t last = std::min(*stored, kLastReadableIndex);
    int64_t leftOut = 0;
    size_t keysSeen = 1;  // "fc3"
    int32_t n = 0;
    for (int64_t i = 0; i <= last; ++i) {
        if (keysSeen >= so3->size()) {  // every key has been met: the indexes left hold nothing
            leftOut += last - i + 1;
            break;
        }
        const std::string index = std::to_string(i);
        const Value a = so3->get("A" + index), v = so3->get("V" + index), cf = so3->get("CF" + index);
        for (const Value* val : {&a, &v, &cf}) keysSeen += std::holds_alternative<std::monostate>(*val) ? 0 : 1;
        std::optional<double> chapter = numberOf(a);
        std::optional<int64_t> verseNo = integerOf(v);
        const std::string* key = std::get_if<std::string>(&cf);
        // Only chapter 1 with its verses 1 to 16 exists; any other entry could not be loaded.
        if (!chapter || *chapter != 1 || !verseNo || *verseNo < 1 || *verseNo > kVerses || !key || key->empty()) {
            ++leftOut;
            continue;
        }
        Adhyay_array.push_back(*chapter);
        verse_array.push_back(static_cast<int32_t>(*verseNo));
        dd_check_fav_array.push_back(*key);
        favourite_function(n++);
    }
    fav_count = n - 1;
    if (pastReach)
        rt::report("the favourites store's last index (\"fc3\" = " + std::to_string(*stored) + ") is past any list; " +
                   std::to_string(n) + " complete entries were read from its first " + std::to_string(last + 1) +
                   " indexes");
    else if (leftOut > 0)
        rt::report(std::to_string(leftOut) + " of the " + std::to_string(last + 1) +
                   " favourites in the store are incomplete or damaged and were left out");
}

void RootClip::set_so_data() {
    if (!so3) return;
    so3->set("fc3", int64_t{fav_count});
    for (int32_t i = 0; i <= fav_count; ++i) {
        const auto at = static_cast<size_t>(i);
        if (at >= Adhyay_array.size() || at >= verse_array.size() || at >= dd_check_fav_array.size()) break;
        const std::string index = std::to_string(i);
        so3->set("A" + index, Adhyay_array[at]);
        so3->set("V" + index, int64_t{verse_array[at]});
        so3->set("CF" + index, dd_check_fav_array[at]);
    }
    // Written on the store's writer thread: no tick waits for the device. A refused write leaves the list
    // in memory; the next write tries again with all of it.
    so3->requestFlush();
}

void RootClip::saveOnExit() {
    if (!so3) return;  // the player screen was never reached
    bool same = so3->get("fc3") == Value{int64_t{fav_count}};
    for (int32_t i = 0; same && i <= fav_count; ++i) {
        const auto at = static_cast<size_t>(i);
        if (at >= Adhyay_array.size() || at >= verse_array.size() || at >= dd_check_fav_array.size()) break;
        const std::string index = std::to_string(i);
        same = so3->get("A" + index) == Value{Adhyay_array[at]} &&
               so3->get("V" + index) == Value{int64_t{verse_array[at]}} &&
               so3->get("CF" + index) == Value{dd_check_fav_array[at]};
    }
    // Unchanged, nothing is asked of the device; a refused earlier write is the store's to try again.
    if (!same) set_so_data();
}

void RootClip::Back_fav1() {
    set_so_data();
    if (auto* window = obj("fav_mc")) window->visible = false;
    favBolean = false;
    if (auto* bookmark = obj("fav_mc.bookmark")) bookmark->removeEventListener(rt::ev::Click, "add_fav");
    removeEventListener(rt::ev::Click, "Back_fav");
}

}  // namespace shell
