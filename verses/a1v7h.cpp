// Verse 7 in Devanagari: the same words as a1v7.
#include "verses/VerseData.h"

// Rows that leave highlightText and highlightWidth unset have highlights that repeat their line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v7h{
    "a1v7h", 480,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"नटवर मुकुन्द हृषीकेश प्रभो त्वां वन्दे ।", 270.95,
         {{5, 41}, {42, 57}, {58, 91}, {92, 114}, {115, 150}, {151, 170}, {171, 208}, {209, 223}, {224, 479}}},
        {"कृष्णचन्द्रोऽस्तु स्तोत्रेऽस्मिन् दिवानिशं पूजने प्रीतः ॥७॥", 335.95,
         {{231, 276}, {277, 296}, {297, 332}, {333, 352}, {353, 379}, {380, 396}, {397, 416}, {417, 438},
          {439, 478}, {479, 479}}},
    }};
}  // namespace
VERSE_CLIP(a1v7h);
}  // namespace verses
