// Verse 8 in Roman transliteration: worship of the lord of the three worlds.
#include "verses/VerseData.h"

// Rows that leave highlightText and highlightWidth unset have highlights that repeat their line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v8{
    "a1v8", 445,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"kṛṣṇacandraṃ rukmiṇīkāntaṃ sṛṣṭisthitikāraṇam ।", 493.95,
         {{5, 41}, {42, 61}, {62, 101}, {102, 123}, {124, 148}, {149, 161}, {162, 209}, {210, 444}}},
        {"taṃ trilokeśaṃ śirasā nityaṃ bhaktyā pūjayāmi ॥8॥", 513.95,
         {{225, 251}, {252, 263}, {264, 301}, {302, 319}, {320, 343}, {344, 361}, {362, 385}, {386, 398},
          {399, 443}, {444, 444}}},
    }};
}  // namespace
VERSE_CLIP(a1v8);
}  // namespace verses
