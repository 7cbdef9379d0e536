// Verse 10 in Devanagari: the same words as a1v10.
#include "verses/VerseData.h"

// Rows that leave highlightText and highlightWidth unset have highlights that repeat their line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v10h{
    "a1v10h", 475,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"जगन्नाथ दयासागर मुकुन्द प्रियतम ।", 274.0,
         {{5, 32}, {33, 45}, {46, 93}, {94, 107}, {108, 131}, {132, 150}, {151, 170}, {171, 183}, {184, 216},
          {217, 474}}},
        {"श्रीश विभो दिव्यरूपं प्रतिदिनं वन्दे नमः ॥१०॥", 321.0,
         {{233, 259}, {260, 279}, {280, 330}, {331, 347}, {348, 386}, {387, 404}, {405, 428}, {429, 444},
          {445, 473}, {474, 474}}},
    }};
}  // namespace
VERSE_CLIP(a1v10h);
}  // namespace verses
