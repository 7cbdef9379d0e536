// Verse 16 in Roman transliteration; the last verse of the hymn.
#include "verses/VerseData.h"

// Every row leaves highlightText and highlightWidth unset, since its highlights repeat the line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v16{
    "a1v16", 495,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"acyutaḥ anantaḥ sarvabhūtātmā śuddhaḥ śāntaḥ ।", 460.95,
         {{5, 22}, {23, 43}, {44, 63}, {64, 81}, {82, 124}, {125, 143}, {144, 185}, {186, 203},
          {204, 239}, {240, 494}}},
        {"taṃ dīnabandhuṃ jñānadaṃ śrīśaṃ keśavaṃ yajāmi ॥16॥", 504.0,
         {{256, 280}, {281, 294}, {295, 311}, {312, 327}, {328, 366}, {367, 382}, {383, 416}, {417, 442},
          {443, 493}, {494, 494}}},
    }};
}  // namespace
VERSE_CLIP(a1v16);
}  // namespace verses
