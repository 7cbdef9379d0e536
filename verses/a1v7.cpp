// Verse 7 in Roman transliteration: salutation, and a wish that the hymn please the lord.
// The apostrophes of line 2 stand where a1v7h writes the avagraha.
#include "verses/VerseData.h"

// Rows that leave highlightText and highlightWidth unset have highlights that repeat their line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v7{
    "a1v7", 480,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"naṭavara mukunda hṛṣīkeśa prabho tvāṃ vande ।", 436.95,
         {{5, 41}, {42, 57}, {58, 91}, {92, 114}, {115, 150}, {151, 170}, {171, 208}, {209, 223}, {224, 479}}},
        {"kṛṣṇacandro'stu stotre'smin divāniśaṃ pūjane prītaḥ ॥7॥", 543.95,
         {{231, 276}, {277, 296}, {297, 332}, {333, 352}, {353, 379}, {380, 396}, {397, 416}, {417, 438},
          {439, 478}, {479, 479}}},
    }};
}  // namespace
VERSE_CLIP(a1v7);
}  // namespace verses
