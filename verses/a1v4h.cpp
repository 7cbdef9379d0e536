// Verse 4 in Devanagari: the same words as a1v4, one line per half-verse.
// In line 2 the conjuncts tv and sm that open the first and third words are joined by the font's own
// glyph U+E367 instead of the virama.
#include "verses/VerseData.h"

// Every row leaves highlightText and highlightWidth unset, since its highlights repeat the line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v4h{
    "a1v4h", 555,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"श्रीपते प्रणतार्तिहर स्वामिन् देहि निर्मलां त्वत्पादाम्बुजस्मृतिम् ।", 382.95,
         {{5, 49}, {50, 73}, {74, 92}, {93, 100}, {101, 129}, {130, 155}, {156, 186}, {187, 203},
          {204, 232}, {233, 249}, {250, 273}, {274, 289}, {290, 323}, {324, 554}}},
        {"त\uE367वां भक्त्या स\uE367मराम्यहं रमाकान्त कृपाम्बुधे ॥४॥", 322.95,
         {{335, 348}, {349, 374}, {375, 397}, {398, 433}, {434, 453}, {454, 489}, {490, 510}, {511, 551},
          {552, 554}}},
    }};
}  // namespace
VERSE_CLIP(a1v4h);
}  // namespace verses
