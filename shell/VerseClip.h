// The timeline clip of one verse in one script, built from its content data: the lines on every frame,
// their white-on-red highlights on their frame ranges, a label at every step, and the hold on frame 2.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/text/RichText.h"
#include "runtime/timeline/Clip.h"
#include "verses/VerseData.h"

namespace shell {

class VerseClip : public rt::Clip {
public:
    explicit VerseClip(const verses::VerseClipData& data);
    std::string className() const override { return data_.className; }

    static constexpr double kBoxHeight = 43.05;
    static constexpr int kHoldFrame = 2;

    // A new clip of the named class; null when there is no such verse class.
    static std::shared_ptr<VerseClip> createVerseClip(const std::string& className);

    int frameCount() const { return totalFrames(); }
    // The clip becomes the only child of the holder.
    void addToHolder(rt::Container& holder);
    // The labels in frame order, named "0", "1", ... after their position.
    const std::vector<rt::FrameLabel>& segmentLabels() const { return labels(); }
    // The number in the name of the last label at or before the playhead; 0 when there is none.
    int playheadLabelNumber() const;
    void playFrom(int frame) { gotoAndPlay(frame); }
    int playheadFrame() const { return currentFrame(); }
    void halt() { stop(); }
    void resume() { play(); }
    void stopAt(int frame) { gotoAndStop(frame); }
    // The holder's first child, the current clip, leaves the holder.
    static void removeFromHolder(rt::Container& holder);

    void onHoldFrame();

    // The style of every verse line and of its highlights: point text centred in a box 43.05 high,
    // "Sanskrit 2003" 20, line height 175%; a highlight is white on red.
    static rt::RichTextFormat lineFormat(double width);
    static rt::SpanStyle lineStyle(bool highlight, bool transparentBackground = false);

    const verses::VerseClipData& data() const { return data_; }

private:
    const verses::VerseClipData& data_;
};

using VerseClipPtr = std::shared_ptr<VerseClip>;

// Puts every verse clip class into the class library (idempotent).
void registerVerseClasses();

}  // namespace shell
