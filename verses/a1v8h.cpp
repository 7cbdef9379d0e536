// Verse 8 in Devanagari: the same words as a1v8.
#include "verses/VerseData.h"

// Rows that leave highlightText and highlightWidth unset have highlights that repeat their line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v8h{
    "a1v8h", 445,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"कृष्णचन्द्रं रुक्मिणीकान्तं सृष्टिस्थितिकारणम् ।", 292.0,
         {{5, 41}, {42, 61}, {62, 101}, {102, 123}, {124, 148}, {149, 161}, {162, 209}, {210, 444}}},
        {"तं त्रिलोकेशं शिरसा नित्यं भक्त्या पूजयामि ॥८॥", 298.0,
         {{225, 251}, {252, 263}, {264, 301}, {302, 319}, {320, 343}, {344, 361}, {362, 385}, {386, 398},
          {399, 443}, {444, 444}}},
    }};
}  // namespace
VERSE_CLIP(a1v8h);
}  // namespace verses
