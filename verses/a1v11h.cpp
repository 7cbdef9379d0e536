// Verse 11 in Devanagari: the same words as a1v11.
// In line 2 the conjunct śr that opens the last word is joined by the font's own glyph U+E367
// instead of the virama.
#include "verses/VerseData.h"

// Rows that leave highlightText and highlightWidth unset have highlights that repeat their line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v11h{
    "a1v11h", 455,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"हे भवहर भगवन् सत्यरूप त्वाम् नमामि ।", 249.0,
         {{5, 37}, {38, 50}, {51, 86}, {87, 104}, {105, 120}, {121, 137}, {138, 157}, {158, 179}, {180, 205},
          {206, 454}}},
        {"हे रघुपते नित्यं पाहि मां श\uE367रीपद्मनाभ ॥११॥", 319.95,
         {{227, 266}, {267, 282}, {283, 309}, {310, 327}, {328, 353}, {354, 375}, {376, 392}, {393, 409},
          {410, 453}, {454, 454}}},
    }};
}  // namespace
VERSE_CLIP(a1v11h);
}  // namespace verses
