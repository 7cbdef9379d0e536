#include "shell/VerseClip.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Runtime.h"
#include "runtime/text/RichText.h"
#include "runtime/text/Fonts.h"

namespace shell {

namespace {

// The letter edge (an index into `edges`, the line's start first and its end last) at which each of `steps`
// steps ends: as near an even share of the line as the edges allow, each past the one before, the last the end.
std::vector<size_t> stepEnds(const std::vector<double>& edges, size_t steps) {
    std::vector<size_t> ends;
    if (edges.empty()) return ends;
    const size_t last = edges.size() - 1;
    const double start = edges.front(), length = edges.back() - edges.front();
    size_t prev = 0;
    for (size_t k = 1; k < steps; ++k) {
        const double target = start + length * static_cast<double>(k) / static_cast<double>(steps);
        size_t j = static_cast<size_t>(std::lower_bound(edges.begin(), edges.end(), target) - edges.begin());
        if (j > 0 && (j > last || target - edges[j - 1] <= edges[j] - target)) --j;
        // Room for the steps still to come, each at least one letter on; a line with fewer letters than
        // steps lets the late ones stand still rather than go back.
        const size_t lo = std::min(prev + 1, last);
        const size_t hi = std::max(lo, last >= steps - k ? last - (steps - k) : 0);
        j = std::clamp(j, lo, hi);
        ends.push_back(j);
        prev = j;
    }
    if (steps > 0) ends.push_back(last);
    return ends;
}

// The font's glyph U+E367 joins the consonants on either side of it into one conjunct, as a virama does.
constexpr char kJoiningGlyph[] = "\uE367";

// The x of each edge between whole letters of a laid-out highlight, from its box origin, ascending.
std::vector<double> wholeLetterEdges(const rt::RichText& t) {
    const std::string& text = t.text();
    const size_t joinerSize = sizeof kJoiningGlyph - 1;
    auto joinerAt = [&](size_t at) { return text.compare(at, joinerSize, kJoiningGlyph) == 0; };
    std::vector<double> xs;
    for (const rt::LetterEdge& e : t.letterEdges()) {
        const bool joined = (e.index < text.size() && joinerAt(e.index)) ||
                            (e.index >= joinerSize && joinerAt(e.index - joinerSize));
        if (joined || (!xs.empty() && e.x <= xs.back())) continue;
        xs.push_back(e.x);
    }
    return xs;
}

}  // namespace

VerseClip::VerseClip(const verses::VerseClipData& data) : rt::Clip(data.frameCount), data_(data) {
    addFrameScript(kHoldFrame, [this] { onHoldFrame(); });
    auto& fonts = rt::Runtime::current().fonts();
    if (!fonts.isRegistered("Sanskrit2003")) fonts.registerFont("Sanskrit2003");

    // Lines stand one under the other, the block centred on the clip's origin.
    auto lineX = [](double width) { return -width / 2; };
    const double top = -static_cast<double>(data.lines.size()) * kBoxHeight / 2;
    for (size_t i = 0; i < data.lines.size(); ++i) {
        const auto& line = data.lines[i];
        const double y = top + static_cast<double>(i) * kBoxHeight;
        place(0, data.frameCount - 1,
              [&line, y, lineX] {
                  auto t = std::make_shared<rt::RichText>(lineFormat(line.width),
                                                          lineStyle(false, line.transparentBackground), line.text);
                  t->x = lineX(line.width);
                  t->y = y;
                  t->mouseEnabled = false;
                  return t;
              },
              "line", static_cast<int>(i + 1));
    }
    struct Step {
        size_t line, index;
    };
    std::vector<Step> steps;
    for (size_t i = 0; i < data.lines.size(); ++i)
        for (size_t h = 0; h < data.lines[i].highlights.size(); ++h) steps.push_back({i, h});
    std::stable_sort(steps.begin(), steps.end(), [&](const Step& a, const Step& b) {
        return data.lines[a.line].highlights[a.index].first < data.lines[b.line].highlights[b.index].first;
    });
    // The edges between whole letters of each line's highlight, found when a highlight is first shown.
    auto letterEdges = std::make_shared<std::vector<std::vector<double>>>(data.lines.size());
    for (const Step& s : steps) {
        const auto& line = data.lines[s.line];
        const auto& range = line.highlights[s.index];
        const double y = top + static_cast<double>(s.line) * kBoxHeight;
        const size_t step = s.index, stepCount = line.highlights.size(), lineIndex = s.line;
        place(range.first, range.last,
              [&line, y, step, stepCount, lineIndex, letterEdges, lineX] {
                  const double w = line.widthOfHighlights();
                  auto t = std::make_shared<rt::RichText>(lineFormat(w), lineStyle(true), line.textOfHighlights());
                  t->x = lineX(w);
                  t->y = y;
                  t->mouseEnabled = false;
                  // The highlights of a line uncover it step by step, each up to an edge between whole
                  // letters; its last shows it all. The text may run past its box on either side.
                  const double run = std::max(w, t->textWidth() + 2 * t->format().inset);
                  const double left = t->x + (w - run) / 2;
                  double right = left + run;
                  if (step + 1 < stepCount) {
                      auto& edges = (*letterEdges)[lineIndex];
                      if (edges.empty()) edges = wholeLetterEdges(*t);
                      const std::vector<size_t> ends = stepEnds(edges, stepCount);
                      if (step < ends.size()) right = t->x + edges[ends[step]];
                  }
                  t->mask = rt::Rect{left, y - kBoxHeight, std::max(0.0, right - left), 3 * kBoxHeight};
                  return t;
              },
              "highlight", static_cast<int>(s.line + 1));
    }
    // One label on the first frame of every step, so that segment pauses fall where the highlight moves on.
    const auto starts = data.segmentStarts();
    for (size_t i = 0; i < starts.size(); ++i) addLabel(std::to_string(i), starts[i] + 1);
    finishPlacement();
}

rt::RichTextFormat VerseClip::lineFormat(double width) {
    return {.width = width, .height = kBoxHeight, .align = rt::TextAlign::Center, .lineHeightPercent = 175};
}

rt::SpanStyle VerseClip::lineStyle(bool highlight, bool transparentBackground) {
    return {.family = "Sanskrit 2003",
            .size = 20,
            .color = highlight ? rt::rgb(0xffffff) : rt::rgb(0x000000),
            .background = highlight ? rt::rgb(0xff0000) : (transparentBackground ? rt::rgba(0x000000, 0) : 0)};
}

// Gives null when the name makes a clip of another class, such as fav_window.
std::shared_ptr<VerseClip> VerseClip::createVerseClip(const std::string& className) {
    return std::dynamic_pointer_cast<VerseClip>(rt::ClassLibrary::instance().create(className));
}

// The clip must already be owned by a shared pointer, as createVerseClip returns it.
void VerseClip::addToHolder(rt::Container& holder) {
    holder.removeAllChildren();
    holder.addChild(shared_from_this());
}

// The result is 0 both without a label and on the label 0.
int VerseClip::playheadLabelNumber() const {
    const rt::FrameLabel* l = currentLabel();
    return l ? std::atoi(l->name.c_str()) : 0;
}

// Takes out child 0, whatever it is; after addToHolder that is the verse.
void VerseClip::removeFromHolder(rt::Container& holder) {
    if (holder.numChildren()) holder.removeChildAt(0);
}

void VerseClip::onHoldFrame() { halt(); }

// The factories keep pointers, so the verse data must live as long as the library.
void registerVerseClasses() {
    auto& lib = rt::ClassLibrary::instance();
    for (const verses::VerseClipData* data : verses::allVerseClips()) {
        lib.add(data->className, [data] { return std::make_shared<VerseClip>(*data); });
    }
}

}  // namespace shell
