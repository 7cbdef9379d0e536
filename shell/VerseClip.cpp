/*
 * Turns the data of one verse into a clip: text lines that stay for all frames, and red highlights
 * laid over them for their own frame ranges. The constructor places both and sets a numbered label
 * at each segment start, which playheadLabelNumber reads back. registerVerseClasses enters a
 * factory for each verse, createVerseClip makes a clip by name, and addToHolder puts it in place
 * of what the holder had before.
 */
#include "shell/VerseClip.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/Runtime.h"
#include "runtime/text/Text.h"

namespace shell {

namespace {

}  // namespace

VerseClip::VerseClip(const verses::VerseClipData& data) : rt::Clip(data.frameCount), data_(data) {
    addFrameScript(kHoldFrame, [this] { onHoldFrame(); });
    auto& fonts = rt::Runtime::current().fonts();
    if (!fonts.isRegistered("Sanskrit2003")) fonts.registerFont("Sanskrit2003");

    // Lines stand one under the other, the block centred on the clip's origin.
    auto lineX = [](double width) { return -width / 2; };
    // Three lines give -1.5 box heights, so their tops stand at -1.5, -0.5 and 0.5.
    const double top = -static_cast<double>(data.lines.size()) * kBoxHeight / 2;
    for (size_t i = 0; i < data.lines.size(); ++i) {
        const auto& line = data.lines[i];
        const double y = top + static_cast<double>(i) * kBoxHeight;
        // The factory refers to the line inside data, not to a copy, so the data must still exist
        // when it runs.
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
    // Highlights of all lines are placed by first frame; the stable sort keeps line order where
    // two start together.
    std::stable_sort(steps.begin(), steps.end(), [&](const Step& a, const Step& b) {
        return data.lines[a.line].highlights[a.index].first < data.lines[b.line].highlights[b.index].first;
    });
    for (const Step& s : steps) {
        const auto& line = data.lines[s.line];
        const auto& range = line.highlights[s.index];
        const double y = top + static_cast<double>(s.line) * kBoxHeight;
        // With four highlights in a line, the steps uncover 0.25, 0.5, 0.75 and 1 of it.
        const double fraction = static_cast<double>(s.index + 1) / static_cast<double>(line.highlights.size());
        place(range.first, range.last,
              [&line, y, fraction, lineX] {
                  const double w = line.widthOfHighlights();
                  auto t = std::make_shared<rt::RichText>(lineFormat(w), lineStyle(true), line.textOfHighlights());
                  t->x = lineX(w);
                  t->y = y;
                  t->mouseEnabled = false;
                  // The highlights of a line uncover it step by step; its last shows it all. The uncovered
                  // part is measured on the laid-out text, which may run past its box on either side.
                  const double run = std::max(w, t->textWidth() + 2 * t->format().inset);
                  // If w is 400 and run 440, the mask starts 20 left of the box, and at fraction
                  // 0.5 it is 220 wide.
                  t->mask = rt::Rect{t->x + (w - run) / 2, y - kBoxHeight, run * fraction, 3 * kBoxHeight};
                  return t;
              },
              "highlight", static_cast<int>(s.line + 1));
    }
    // One label on the first frame of every step, so that segment pauses fall where the highlight moves on.
    const auto starts = data.segmentStarts();
    // Segment starts count frames from 0 and labels from 1, hence the added one.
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
