// Verse 10 in Roman transliteration: daily homage to the lord's divine form.
#include "verses/VerseData.h"

// Rows that leave highlightText and highlightWidth unset have highlights that repeat their line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v10{
    "a1v10", 475,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"jagannātha dayāsāgara mukunda priyatama ।", 429.95,
         {{5, 32}, {33, 45}, {46, 93}, {94, 107}, {108, 131}, {132, 150}, {151, 170}, {171, 183}, {184, 216},
          {217, 474}}},
        {"śrīśa vibho divyarūpaṃ pratidinaṃ vande namaḥ ॥10॥", 506.95,
         {{233, 259}, {260, 279}, {280, 330}, {331, 347}, {348, 386}, {387, 404}, {405, 428}, {429, 444},
          {445, 473}, {474, 474}}},
    }};
}  // namespace
VERSE_CLIP(a1v10);
}  // namespace verses
