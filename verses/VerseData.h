// The content of one verse clip: its lines and the frame ranges of their highlights.
// Plain data, so that the real hymn text can be dropped into the files beside this one.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace verses {

// An inclusive range of frame indexes (counted from 0).
struct FrameRange {
    int first = 0;
    int last = 0;
};

struct VerseLineData {
    std::string text;     // UTF-8, exactly as shown: blanks are never trimmed
    double width = 0;     // box width; every box is 43.05 high
    std::vector<FrameRange> highlights;  // in order; each starts the frame after the previous ends
    // A few clips give a line's highlights a text or a box width of their own.
    std::optional<std::string> highlightText;
    std::optional<double> highlightWidth;
    // Some lines carry an explicit transparent span background; it looks like none.
    bool transparentBackground = false;

    const std::string& textOfHighlights() const { return highlightText ? *highlightText : text; }
    double widthOfHighlights() const { return highlightWidth ? *highlightWidth : width; }
};

struct VerseClipData {
    std::string className;  // "a1v5", "a1v5h", ...
    int frameCount = 0;
    std::vector<VerseLineData> lines;  // in reading order

    // The first frame indexes of all highlights, ascending, without repeats.
    std::vector<int> segmentStarts() const;
};

// Every verse clip's data registers itself here at start-up (see VERSE_CLIP below).
const std::vector<const VerseClipData*>& allVerseClips();
const VerseClipData* findVerseClip(const std::string& className);
bool registerVerseClip(const VerseClipData& data);

}  // namespace verses

// Registers one clip's data; put it once at the end of the clip's own file.
#define VERSE_CLIP(var) \
    [[maybe_unused]] static const bool registered_##var = ::verses::registerVerseClip(var)
