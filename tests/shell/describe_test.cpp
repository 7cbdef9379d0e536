// The verse clips as the player builds them: what `pelumara --describe CLASS` reports for each of the 32
// classes against the clip's content data, and what a built clip shows: on the frames where the timing of a
// verse turns (the hold frame, the first step, a line's held highlight, two steps on one frame, the end), on
// every frame, and drawn at the holder's scale (every glyph there, every line on the screen and, on the last
// frame, wholly highlighted).
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "runtime/host/FrameLoop.h"
#include "runtime/text/RichText.h"
#include "runtime/util/Paths.h"
#include "shell/App.h"
#include "tests/support/runtime_fixture.h"
#include "shell/VerseClip.h"
#include "tests/program_run.h"
#include "verses/VerseData.h"

namespace {

// ---- a small JSON reader, enough for the describe report ----

struct JValue;
using JArray = std::vector<JValue>;
using JObject = std::map<std::string, JValue>;

struct JValue {
    std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<JArray>, std::shared_ptr<JObject>> v;

    bool isNull() const { return std::holds_alternative<std::nullptr_t>(v); }
    const std::string* str() const { return std::get_if<std::string>(&v); }
    const double* num() const { return std::get_if<double>(&v); }
    const JArray* arr() const {
        auto* p = std::get_if<std::shared_ptr<JArray>>(&v);
        return p ? p->get() : nullptr;
    }
    const JObject* obj() const {
        auto* p = std::get_if<std::shared_ptr<JObject>>(&v);
        return p ? p->get() : nullptr;
    }
    // A member of an object; null for anything missing.
    const JValue& operator[](const std::string& key) const {
        static const JValue none;
        const JObject* o = obj();
        if (!o) return none;
        auto it = o->find(key);
        return it == o->end() ? none : it->second;
    }
    std::string s() const { return str() ? *str() : "<not a string>"; }
    double d() const { return num() ? *num() : -1e300; }
};

class JsonReader {
public:
    explicit JsonReader(const std::string& text) : t_(text) {}

    // False when the text is not one JSON value (surrounding blanks allowed).
    bool read(JValue& out) {
        if (!value(out)) return false;
        blanks();
        return i_ == t_.size();
    }

private:
    void blanks() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
    }
    bool literal(const char* word) {
        std::string w(word);
        if (t_.compare(i_, w.size(), w) != 0) return false;
        i_ += w.size();
        return true;
    }
    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    bool string(std::string& out) {
        if (i_ >= t_.size() || t_[i_] != '"') return false;
        ++i_;
        while (i_ < t_.size() && t_[i_] != '"') {
            char c = t_[i_++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= t_.size()) return false;
            char e = t_[i_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': {
                    if (i_ + 4 > t_.size()) return false;
                    appendUtf8(out, static_cast<unsigned>(std::stoul(t_.substr(i_, 4), nullptr, 16)));
                    i_ += 4;
                    break;
                }
                default: return false;
            }
        }
        if (i_ >= t_.size()) return false;
        ++i_;
        return true;
    }
    bool value(JValue& out) {
        blanks();
        if (i_ >= t_.size()) return false;
        const char c = t_[i_];
        if (c == '{') {
            ++i_;
            auto o = std::make_shared<JObject>();
            blanks();
            if (i_ < t_.size() && t_[i_] == '}') {
                ++i_;
            } else {
                for (;;) {
                    blanks();
                    std::string key;
                    if (!string(key)) return false;
                    blanks();
                    if (i_ >= t_.size() || t_[i_++] != ':') return false;
                    if (!value((*o)[key])) return false;
                    blanks();
                    if (i_ < t_.size() && t_[i_] == ',') {
                        ++i_;
                        continue;
                    }
                    if (i_ < t_.size() && t_[i_] == '}') {
                        ++i_;
                        break;
                    }
                    return false;
                }
            }
            out.v = o;
            return true;
        }
        if (c == '[') {
            ++i_;
            auto a = std::make_shared<JArray>();
            blanks();
            if (i_ < t_.size() && t_[i_] == ']') {
                ++i_;
            } else {
                for (;;) {
                    a->emplace_back();
                    if (!value(a->back())) return false;
                    blanks();
                    if (i_ < t_.size() && t_[i_] == ',') {
                        ++i_;
                        continue;
                    }
                    if (i_ < t_.size() && t_[i_] == ']') {
                        ++i_;
                        break;
                    }
                    return false;
                }
            }
            out.v = a;
            return true;
        }
        if (c == '"') {
            std::string s;
            if (!string(s)) return false;
            out.v = std::move(s);
            return true;
        }
        if (literal("null")) return out.v = nullptr, true;
        if (literal("true")) return out.v = true, true;
        if (literal("false")) return out.v = false, true;
        const char* start = t_.c_str() + i_;
        char* end = nullptr;
        double d = std::strtod(start, &end);
        if (end == start) return false;
        i_ += static_cast<size_t>(end - start);
        out.v = d;
        return true;
    }

    const std::string& t_;
    size_t i_ = 0;
};

// ---- running the app ----

using AppRun = ProgramRun;

AppRun runApp(const std::string& args) { return runCommand(std::string("'") + PELUMARA_BINARY + "' " + args); }

std::vector<std::string> allClassNames() {
    std::vector<std::string> names;
    for (int verse = 1; verse <= 16; ++verse) {
        names.push_back("a1v" + std::to_string(verse));
        names.push_back("a1v" + std::to_string(verse) + "h");
    }
    return names;
}

// ---- the describe report of every class ----

class DescribeTest : public ::testing::TestWithParam<std::string> {};

// One text as the report should give it.
struct WantText {
    std::string kind;
    int line;
    std::string text;
    double width;
    int first, last;
    bool operator<(const WantText& o) const { return std::tie(first, line) < std::tie(o.first, o.line); }
};

}  // namespace

TEST_P(DescribeTest, ReportsTheClipsDataInPlacementOrder) {
    const std::string name = GetParam();
    const verses::VerseClipData* data = verses::findVerseClip(name);
    ASSERT_NE(data, nullptr) << "no content data for " << name;

    AppRun run = runApp("--describe " + name);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_FALSE(run.output.empty());
    ASSERT_EQ(run.output.back(), '\n');
    ASSERT_EQ(run.output.find('\n'), run.output.size() - 1) << "one line, nothing on standard error:\n" << run.output;
    JValue report;
    ASSERT_TRUE(JsonReader(run.output).read(report)) << run.output;

    EXPECT_EQ(report["class"].s(), name);
    EXPECT_EQ(report["frameCount"].d(), data->frameCount);
    const int T = data->frameCount;

    // Labels "0", "1", ... in frame order, one on the first frame of every step.
    std::set<int> starts;
    for (const auto& line : data->lines)
        for (const auto& h : line.highlights) starts.insert(h.first);
    const JArray* labels = report["labels"].arr();
    ASSERT_NE(labels, nullptr);
    ASSERT_EQ(labels->size(), starts.size());
    size_t i = 0;
    for (int start : starts) {
        EXPECT_EQ((*labels)[i]["name"].s(), std::to_string(i)) << "label " << i;
        EXPECT_EQ((*labels)[i]["frame"].d(), start + 1) << "label " << i;
        ++i;
    }

    // All lines first, in line order, then the highlights in the order of their first frame index.
    std::vector<WantText> lines, highlights;
    for (size_t li = 0; li < data->lines.size(); ++li) {
        const auto& line = data->lines[li];
        const int number = static_cast<int>(li + 1);
        lines.push_back({"line", number, line.text, line.width, 0, T - 1});
        for (const auto& h : line.highlights)
            highlights.push_back({"highlight", number, line.textOfHighlights(), line.widthOfHighlights(), h.first, h.last});
    }
    std::sort(highlights.begin(), highlights.end());

    const JArray* texts = report["texts"].arr();
    ASSERT_NE(texts, nullptr);
    ASSERT_EQ(texts->size(), lines.size() + highlights.size());
    std::vector<WantText> gotHighlights;
    for (size_t k = 0; k < texts->size(); ++k) {
        const JValue& t = (*texts)[k];
        SCOPED_TRACE("text " + std::to_string(k) + " (" + t["kind"].s() + " of line " +
                     std::to_string(static_cast<int>(t["line"].d())) + ")");
        const bool isLine = k < lines.size();
        EXPECT_EQ(t["kind"].s(), isLine ? "line" : "highlight");
        EXPECT_EQ(t["height"].d(), 43.05);
        EXPECT_EQ(t["family"].s(), "Sanskrit 2003");
        EXPECT_EQ(t["size"].d(), 20);
        EXPECT_EQ(t["color"].s(), isLine ? "#000000" : "#ffffff");
        if (isLine) {
            EXPECT_TRUE(t["background"].isNull()) << "a line has no span background";
            const WantText& w = lines[k];
            EXPECT_EQ(t["line"].d(), w.line);
            EXPECT_EQ(t["text"].s(), w.text);
            EXPECT_NEAR(t["width"].d(), w.width, 1e-9);
            EXPECT_EQ(t["first"].d(), 0);
            EXPECT_EQ(t["last"].d(), T - 1);
        } else {
            EXPECT_EQ(t["background"].s(), "#ff0000");
            gotHighlights.push_back({t["kind"].s(), static_cast<int>(t["line"].d()), t["text"].s(), t["width"].d(),
                                     static_cast<int>(t["first"].d()), static_cast<int>(t["last"].d())});
            if (gotHighlights.size() > 1) {
                EXPECT_LE(gotHighlights[gotHighlights.size() - 2].first, gotHighlights.back().first)
                    << "highlights out of the order of their first frame";
            }
        }
    }
    // Highlights that start on the same frame may come in either order; compare them sorted.
    std::sort(gotHighlights.begin(), gotHighlights.end());
    ASSERT_EQ(gotHighlights.size(), highlights.size());
    for (size_t k = 0; k < highlights.size(); ++k) {
        const WantText &g = gotHighlights[k], &w = highlights[k];
        SCOPED_TRACE("highlight from " + std::to_string(w.first) + " on line " + std::to_string(w.line));
        EXPECT_EQ(g.line, w.line);
        EXPECT_EQ(g.first, w.first);
        EXPECT_EQ(g.last, w.last);
        EXPECT_EQ(g.text, w.text);
        EXPECT_NEAR(g.width, w.width, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(AllVerseClasses, DescribeTest, ::testing::ValuesIn(allClassNames()),
                         [](const auto& info) { return info.param; });

TEST(DescribeUnknown, NamesThatAreNoClassExitWithOneLine) {
    for (const char* name : {"a1v17", "a1v0", "a2v1", "A1v1", "a1v1x", "a1v01", "RootClip"}) {
        SCOPED_TRACE(name);
        AppRun run = runApp(std::string("--describe ") + name);
        EXPECT_EQ(run.status, 1);
        ASSERT_FALSE(run.output.empty());
        EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << "one line:\n" << run.output;
        EXPECT_NE(run.output.find(name), std::string::npos) << run.output;
    }
}

TEST(DescribeUnknown, AnEmptyClassNameIsABadOption) {
    AppRun run = runApp("--describe ''");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << "one line:\n" << run.output;
}

// ---- what a built clip shows ----

namespace {

class VerseClipFrames : public RuntimeFixture {
protected:
    void SetUp() override { shell::registerVerseClasses(); }
};

// Per line (from 1), which of its highlights the clip shows (from 1; 0 for none), and how many lines it shows.
struct Shown {
    std::vector<int> highlight;
    std::vector<int> lineCopies;  // how many times each line's plain text is shown
    std::vector<int> highlightsOnLine;
    std::vector<std::string> highlightText;
};

Shown shownOn(shell::VerseClip& clip) {
    const size_t lines = clip.data().lines.size();
    Shown s{std::vector<int>(lines, 0), std::vector<int>(lines, 0), std::vector<int>(lines, 0),
            std::vector<std::string>(lines)};
    // A highlight's ordinal on its line, from the clip's own placements.
    std::map<std::pair<int, int>, int> ordinal;
    std::map<int, std::vector<int>> firsts;
    for (const auto& p : clip.placements())
        if (p.tag == "highlight") firsts[p.group].push_back(p.first);
    for (auto& [line, fs] : firsts) {
        std::sort(fs.begin(), fs.end());
        for (size_t k = 0; k < fs.size(); ++k) ordinal[{line, fs[k]}] = static_cast<int>(k + 1);
    }
    for (const auto& child : clip.children()) {
        if (child->placementId < 0) continue;
        const auto& p = clip.placements()[static_cast<size_t>(child->placementId)];
        const size_t li = static_cast<size_t>(p.group - 1);
        if (li >= lines) continue;
        if (p.tag == "line") {
            ++s.lineCopies[li];
        } else if (p.tag == "highlight") {
            ++s.highlightsOnLine[li];
            s.highlight[li] = ordinal[{p.group, p.first}];
            if (const std::string* t = child->shownText()) s.highlightText[li] = *t;
        }
    }
    return s;
}

struct FrameCase {
    std::vector<std::string> clips;  // clips that show the same on these frames
    int frameIndex;
    std::vector<int> highlight;  // per line: which highlight shows, from 1; 0 for none
};

// The turning points of each verse's timing, as the verses are written.
const FrameCase kFrameCases[] = {
    // Verse 1 is held plain for a long opening: nothing before 147.
    {{"a1v1", "a1v1h"}, 0, {0, 0}},
    {{"a1v1", "a1v1h"}, 1, {0, 0}},
    {{"a1v1", "a1v1h"}, 146, {0, 0}},
    {{"a1v1", "a1v1h"}, 147, {1, 0}},
    {{"a1v1", "a1v1h"}, 165, {1, 0}},
    {{"a1v1", "a1v1h"}, 166, {2, 0}},
    {{"a1v1", "a1v1h"}, 390, {12, 0}},
    {{"a1v1", "a1v1h"}, 391, {12, 1}},
    {{"a1v1", "a1v1h"}, 637, {12, 11}},
    {{"a1v1", "a1v1h"}, 638, {12, 12}},
    {{"a1v1", "a1v1h"}, 639, {12, 12}},
    {{"a1v2", "a1v2h"}, 4, {0, 0}},
    {{"a1v2", "a1v2h"}, 5, {1, 0}},
    {{"a1v2", "a1v2h"}, 235, {8, 0}},
    {{"a1v2", "a1v2h"}, 236, {8, 1}},
    {{"a1v2", "a1v2h"}, 474, {8, 10}},
    {{"a1v3", "a1v3h"}, 225, {8, 0}},
    {{"a1v3", "a1v3h"}, 226, {8, 1}},
    {{"a1v3", "a1v3h"}, 468, {8, 11}},
    {{"a1v3", "a1v3h"}, 469, {8, 12}},
    // Verse 4 in Roman letters: each half-verse wrapped onto two lines.
    {{"a1v4"}, 4, {0, 0, 0, 0}},
    {{"a1v4"}, 203, {8, 0, 0, 0}},
    {{"a1v4"}, 204, {8, 1, 0, 0}},
    {{"a1v4"}, 334, {8, 6, 0, 0}},
    {{"a1v4"}, 453, {8, 6, 5, 0}},
    {{"a1v4"}, 553, {8, 6, 5, 4}},
    {{"a1v4h"}, 334, {14, 0}},
    {{"a1v4h"}, 335, {14, 1}},
    {{"a1v4h"}, 553, {14, 9}},
    {{"a1v5"}, 4, {0, 0, 0, 0}},
    {{"a1v5"}, 197, {8, 0, 0, 0}},
    {{"a1v5"}, 387, {8, 8, 0, 0}},
    {{"a1v5"}, 583, {8, 8, 8, 0}},
    {{"a1v5"}, 738, {8, 8, 8, 5}},
    {{"a1v5"}, 739, {8, 8, 8, 6}},
    {{"a1v5h"}, 27, {1, 0}},
    {{"a1v5h"}, 28, {2, 0}},
    {{"a1v5h"}, 387, {16, 0}},
    {{"a1v5h"}, 388, {16, 1}},
    {{"a1v5h"}, 739, {16, 14}},
    // Verse 6: two highlights begin together on 440, line 3's last and line 4's first.
    {{"a1v6"}, 194, {6, 0, 0, 0}},
    {{"a1v6"}, 253, {6, 1, 0, 0}},
    {{"a1v6"}, 439, {6, 2, 6, 0}},
    {{"a1v6"}, 440, {6, 2, 7, 1}},
    {{"a1v6"}, 573, {6, 2, 7, 5}},
    {{"a1v6"}, 574, {6, 2, 7, 6}},
    {{"a1v6h"}, 253, {7, 0}},
    {{"a1v6h"}, 267, {8, 0}},
    {{"a1v6h"}, 268, {8, 1}},
    {{"a1v6h"}, 574, {8, 12}},
    {{"a1v7", "a1v7h"}, 223, {8, 0}},
    {{"a1v7", "a1v7h"}, 230, {9, 0}},
    {{"a1v7", "a1v7h"}, 231, {9, 1}},
    {{"a1v7", "a1v7h"}, 479, {9, 10}},
    {{"a1v8", "a1v8h"}, 209, {7, 0}},
    {{"a1v8", "a1v8h"}, 224, {8, 0}},
    {{"a1v8", "a1v8h"}, 225, {8, 1}},
    {{"a1v8", "a1v8h"}, 444, {8, 10}},
    {{"a1v9", "a1v9h"}, 216, {8, 0}},
    {{"a1v9", "a1v9h"}, 217, {8, 1}},
    {{"a1v9", "a1v9h"}, 429, {8, 8}},
    {{"a1v10", "a1v10h"}, 232, {10, 0}},
    {{"a1v10", "a1v10h"}, 233, {10, 1}},
    {{"a1v10", "a1v10h"}, 474, {10, 10}},
    {{"a1v11", "a1v11h"}, 226, {10, 0}},
    {{"a1v11", "a1v11h"}, 227, {10, 1}},
    {{"a1v11", "a1v11h"}, 454, {10, 10}},
    {{"a1v12", "a1v12h"}, 263, {10, 0}},
    {{"a1v12", "a1v12h"}, 264, {10, 1}},
    {{"a1v12", "a1v12h"}, 459, {10, 10}},
    {{"a1v13", "a1v13h"}, 284, {12, 0}},
    {{"a1v13", "a1v13h"}, 285, {12, 1}},
    {{"a1v13", "a1v13h"}, 529, {12, 10}},
    {{"a1v14", "a1v14h"}, 313, {14, 0}},
    {{"a1v14", "a1v14h"}, 314, {14, 1}},
    {{"a1v14", "a1v14h"}, 569, {14, 11}},
    // Verse 15 in Roman letters: the second half-verse wrapped onto lines 2 and 3.
    {{"a1v15"}, 235, {9, 0, 0}},
    {{"a1v15"}, 435, {9, 10, 0}},
    {{"a1v15"}, 436, {9, 10, 1}},
    {{"a1v15"}, 524, {9, 10, 4}},
    {{"a1v15h"}, 235, {9, 0}},
    {{"a1v15h"}, 236, {9, 1}},
    {{"a1v15h"}, 524, {9, 14}},
    {{"a1v16", "a1v16h"}, 239, {9, 0}},
    {{"a1v16", "a1v16h"}, 255, {10, 0}},
    {{"a1v16", "a1v16h"}, 256, {10, 1}},
    {{"a1v16", "a1v16h"}, 494, {10, 10}},
};

std::string join(const std::vector<int>& v) {
    std::string s;
    for (int x : v) s += (s.empty() ? "" : ",") + std::to_string(x);
    return s;
}

}  // namespace

TEST_F(VerseClipFrames, TurningPointsOfTheTimingShowTheRightHighlights) {
    for (const FrameCase& c : kFrameCases) {
        for (const std::string& name : c.clips) {
            SCOPED_TRACE(name + " at frame index " + std::to_string(c.frameIndex));
            auto clip = shell::VerseClip::createVerseClip(name);
            if (!clip) {
                ADD_FAILURE() << "no class " << name;
                continue;
            }
            clip->stopAt(c.frameIndex + 1);
            Shown s = shownOn(*clip);
            EXPECT_EQ(join(s.highlight), join(c.highlight));
            EXPECT_EQ(join(s.lineCopies), join(std::vector<int>(s.lineCopies.size(), 1)));
        }
    }
}

TEST_F(VerseClipFrames, EveryClipHoldsPlainEndsFullAndShowsOneHighlightPerBegunLine) {
    for (const std::string& name : allClassNames()) {
        SCOPED_TRACE(name);
        auto clip = shell::VerseClip::createVerseClip(name);
        if (!clip) {
            ADD_FAILURE() << "no class " << name;
            continue;
        }
        const auto& data = clip->data();
        const size_t lines = data.lines.size();
        const int T = clip->frameCount();
        // Frame 1, where the player leaves a clip, and the hold frame show the lines alone.
        for (int frame : {1, 2}) {
            clip->stopAt(frame);
            EXPECT_EQ(join(shownOn(*clip).highlight), join(std::vector<int>(lines, 0))) << "frame " << frame;
        }
        // Every frame: each line once; one highlight on every line whose first step has come, none before.
        int wrong = 0;
        for (int frame = 1; frame <= T && wrong < 3; ++frame) {
            clip->stopAt(frame);
            Shown s = shownOn(*clip);
            for (size_t li = 0; li < lines; ++li) {
                const bool begun = frame - 1 >= data.lines[li].highlights.front().first;
                if (s.lineCopies[li] != 1 || s.highlightsOnLine[li] != (begun ? 1 : 0)) {
                    ADD_FAILURE() << "frame " << frame << " line " << li + 1 << ": " << s.lineCopies[li]
                                  << " plain, " << s.highlightsOnLine[li] << " highlighted";
                    ++wrong;
                }
            }
        }
        // The last frame shows every line's last highlight, with the highlight's text.
        clip->stopAt(T);
        Shown last = shownOn(*clip);
        for (size_t li = 0; li < lines; ++li) {
            EXPECT_EQ(last.highlight[li], static_cast<int>(data.lines[li].highlights.size())) << "line " << li + 1;
            EXPECT_EQ(last.highlightText[li], data.lines[li].textOfHighlights()) << "line " << li + 1;
        }
    }
}

TEST_F(VerseClipFrames, HighlightsWithTextsOfTheirOwnShowThem) {
    // Verse 5's third line: its highlights carry a second blank after the line's 26th code point, in a
    // box 5 wider; the private-use sign stands in two Devanagari lines and their highlights.
    struct Case {
        const char* clip;
        int frameIndex;
        size_t line;  // from 1
        size_t codePoints;
        double width;
        std::vector<size_t> blanksAt;  // code point positions, from 1
        std::vector<size_t> signAt;    // positions of U+E367, from 1
    };
    const Case cases[] = {
        {"a1v5", 388, 3, 36, 385.45, {26, 27, 36}, {}},
        {"a1v5", 739, 3, 36, 385.45, {26, 27, 36}, {}},
        {"a1v4h", 400, 2, 48, 322.95, {}, {2, 16}},
        {"a1v11h", 300, 2, 42, 319.95, {}, {28}},
        {"a1v12h", 459, 2, 0, 288.95, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " line " + std::to_string(c.line) + " at " + std::to_string(c.frameIndex));
        auto clip = shell::VerseClip::createVerseClip(c.clip);
        if (!clip) {
            ADD_FAILURE() << "no class " << c.clip;
            continue;
        }
        clip->stopAt(c.frameIndex + 1);
        const rt::DisplayObject* shown = nullptr;
        for (const auto& child : clip->children()) {
            if (child->placementId < 0) continue;
            const auto& p = clip->placements()[static_cast<size_t>(child->placementId)];
            if (p.tag == "highlight" && p.group == static_cast<int>(c.line)) shown = child.get();
        }
        ASSERT_NE(shown, nullptr) << "no highlight on the line";
        rt::Json d = rt::Json::object();
        ASSERT_TRUE(shown->describeText(d));
        JValue j;
        ASSERT_TRUE(JsonReader(d.dump()).read(j));
        EXPECT_NEAR(j["width"].d(), c.width, 1e-9);
        const std::string text = j["text"].s();
        std::u32string cps;
        for (size_t k = 0; k < text.size();) {
            unsigned char b = static_cast<unsigned char>(text[k]);
            int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
            char32_t cp = n == 1 ? b : (b & (0xFF >> (n + 1)));
            for (int m = 1; m < n && k + m < text.size(); ++m) cp = (cp << 6) | (text[k + m] & 0x3F);
            cps.push_back(cp);
            k += static_cast<size_t>(n);
        }
        if (c.codePoints) {
            EXPECT_EQ(cps.size(), c.codePoints);
        }
        for (size_t pos : c.blanksAt) {
            ASSERT_LE(pos, cps.size());
            EXPECT_EQ(cps[pos - 1], U' ') << "code point " << pos;
        }
        std::vector<size_t> signs;
        for (size_t k = 0; k < cps.size(); ++k)
            if (cps[k] == 0xE367) signs.push_back(k + 1);
        EXPECT_EQ(signs, c.signAt);
    }
}

// The backdrop's frame: its inner border line runs 19 px in from each stage edge (tools/make_background.py);
// verse text keeps a few pixels clear of it.
constexpr double kFrameInnerBorder = 19, kClearOfBorder = 6;

TEST_F(VerseClipFrames, EveryTextHasItsGlyphsAndStaysInsideTheFrameAtItsScale) {
    // The holder stands at the middle of the 960-wide stage: Roman clips scaled 1.6, Devanagari 2. Each
    // line is centred on it, so half its laid-out width must end inside the frame's inner border.
    const double room = shell::kStageWidth / 2 - kFrameInnerBorder - kClearOfBorder;
    for (const std::string& name : allClassNames()) {
        SCOPED_TRACE(name);
        auto clip = shell::VerseClip::createVerseClip(name);
        if (!clip) {
            ADD_FAILURE() << "no class " << name;
            continue;
        }
        const double scale = name.back() == 'h' ? 2 : 1.6;
        std::set<std::string> seen;
        for (size_t i = 0; i < clip->placements().size(); ++i) {
            const rt::DisplayObject* o = clip->placedObject(i);
            const auto* text = dynamic_cast<const rt::RichText*>(o);
            if (!text) {
                const auto* c = dynamic_cast<const rt::Container*>(o);
                text = c && c->numChildren() ? dynamic_cast<const rt::RichText*>(c->childAt(0)) : nullptr;
            }
            ASSERT_NE(text, nullptr) << "placement " << i;
            if (!seen.insert(text->text()).second) continue;
            SCOPED_TRACE(text->text());
            EXPECT_EQ(text->unknownGlyphs(scale), 0);
            EXPECT_LE(text->textWidth() * scale / 2, room);
        }
    }
}

namespace {

// Draws the clip as the holder shows it: its origin on x = 480 of a 960-wide strip tall enough for its lines
// above or below the origin, at the clip's scale. Returns the number of dark pixels (plain black text that no
// highlight covers).
int darkPixelsShown(const shell::VerseClip& clip, double scale) {
    const int w = static_cast<int>(shell::kStageWidth);
    const double linesHeight = static_cast<double>(clip.data().lines.size()) * shell::VerseClip::kBoxHeight * scale;
    const int h = 2 * static_cast<int>(linesHeight) + 8;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_translate(cr, shell::kStageWidth / 2, h / 2.0);
    cairo_scale(cr, scale, scale);
    rt::RenderContext rc{cr, scale};
    clip.render(rc);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    int dark = 0;
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            if (((p >> 16) & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && (p & 0xFF) < 96) ++dark;
        }
    }
    cairo_surface_destroy(s);
    return dark;
}

}  // namespace

TEST_F(VerseClipFrames, OnTheLastFrameEveryLineIsWhollyHighlighted) {
    // Each line's last highlight is revealed in full: no letter of the line is left black, even where the
    // laid-out text is wider than its box.
    for (const std::string& name : allClassNames()) {
        SCOPED_TRACE(name);
        auto clip = shell::VerseClip::createVerseClip(name);
        if (!clip) {
            ADD_FAILURE() << "no class " << name;
            continue;
        }
        const double scale = name.back() == 'h' ? 2 : 1.6;
        clip->stopAt(1);
        EXPECT_GT(darkPixelsShown(*clip, scale), 500) << "the plain lines are drawn";
        clip->stopAt(clip->frameCount());
        EXPECT_EQ(darkPixelsShown(*clip, scale), 0);
    }
}
