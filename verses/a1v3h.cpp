// Verse 3 in Devanagari: the same words as a1v3, stepping on the same frames.
// Each half-verse ends on a consonant, so its last word closes with the virama.
#include "verses/VerseData.h"

// Every row leaves highlightText and highlightWidth unset, since its highlights repeat the line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v3h{
    "a1v3h", 470,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"सर्वभूताश्रयं श्रीनिवासं दिव्यपीताम्बरम् ।", 267.0,
         {{5, 43}, {44, 65}, {66, 100}, {101, 122}, {123, 151}, {152, 173}, {174, 211}, {212, 469}}},
        {"अद्य स्मरामि पुरुषोत्तमं प्रीत्या देवेशम् ॥३॥", 277.95,
         {{226, 245}, {246, 263}, {264, 284}, {285, 315}, {316, 340}, {341, 370}, {371, 391}, {392, 412},
          {413, 429}, {430, 456}, {457, 468}, {469, 469}}},
    }};
}  // namespace
VERSE_CLIP(a1v3h);
}  // namespace verses
