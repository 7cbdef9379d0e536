// Verse 11 in Roman transliteration: salutation and a plea for protection.
#include "verses/VerseData.h"

// Rows that leave highlightText and highlightWidth unset have highlights that repeat their line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v11{
    "a1v11", 455,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"he bhavahara bhagavan satyarūpa tvām namāmi ।", 454.95,
         {{5, 37}, {38, 50}, {51, 86}, {87, 104}, {105, 120}, {121, 137}, {138, 157}, {158, 179}, {180, 205},
          {206, 454}}},
        {"he raghupate nityaṃ pāhi māṃ śrīpadmanābha ॥11॥", 490.95,
         {{227, 266}, {267, 282}, {283, 309}, {310, 327}, {328, 353}, {354, 375}, {376, 392}, {393, 409},
          {410, 453}, {454, 454}}},
    }};
}  // namespace
VERSE_CLIP(a1v11);
}  // namespace verses
