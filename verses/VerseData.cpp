/*
 * Keeps pointers to clips that register themselves during static initialisation, and finds them by
 * class name with a linear search.
 */
#include "verses/VerseData.h"

#include <algorithm>

namespace verses {

namespace {
// Being function-local, the list is built on first use, so registration works whatever order the
// clip files initialise in.
std::vector<const VerseClipData*>& registry() {
    static std::vector<const VerseClipData*> clips;
    return clips;
}
}  // namespace

std::vector<int> VerseClipData::segmentStarts() const {
    std::vector<int> starts;
    for (const auto& line : lines)
        for (const auto& h : line.highlights) starts.push_back(h.first);
    std::sort(starts.begin(), starts.end());
    // Unique drops only adjacent repeats, hence the sort first.
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

const std::vector<const VerseClipData*>& allVerseClips() { return registry(); }

const VerseClipData* findVerseClip(const std::string& className) {
    for (const auto* clip : registry())
        if (clip->className == className) return clip;
    return nullptr;
}

bool registerVerseClip(const VerseClipData& data) {
    auto& clips = registry();
    // The first clip of a name wins; only its address is stored, so it must outlive the registry's
    // use.
    if (std::none_of(clips.begin(), clips.end(),
                     [&](const VerseClipData* c) { return c->className == data.className; }))
        clips.push_back(&data);
    return true;
}

}  // namespace verses
