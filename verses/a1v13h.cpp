// Verse 13 in Devanagari.
#include "verses/VerseData.h"

// Every row leaves highlightText and highlightWidth unset, since its highlights repeat the line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v13h{
    "a1v13h", 530,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"प्रभो प्रणम्य इष्ट्वा मन्त्राणि स्तोत्राणि जपामि ।", 288.0,
         {{5, 30}, {31, 45}, {46, 76}, {77, 98}, {99, 121}, {122, 142}, {143, 169}, {170, 196},
          {197, 215}, {216, 228}, {229, 261}, {262, 529}}},
        {"हरे विष्णो तव नामानि नित्यं अहं कीर्तयामि ॥१३॥", 321.0,
         {{285, 308}, {309, 333}, {334, 349}, {350, 364}, {365, 407}, {408, 430}, {431, 464}, {465, 480},
          {481, 528}, {529, 529}}},
    }};
}  // namespace
VERSE_CLIP(a1v13h);
}  // namespace verses
