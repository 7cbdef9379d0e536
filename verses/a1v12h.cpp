// Verse 12 in Devanagari.
#include "verses/VerseData.h"

// Every row leaves highlightText and highlightWidth unset, since its highlights repeat the line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v12h{
    "a1v12h", 460,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"जनार्दन त्वां स्मृत्वा मम मनः प्रीतिं याति ।", 290.0,
         {{5, 28}, {29, 48}, {49, 75}, {76, 91}, {92, 124}, {125, 150}, {151, 182}, {183, 203},
          {204, 248}, {249, 459}}},
        {"श्रीश तव पादौ दिवा निशि च अहं स्मरामि ॥१२॥", 288.95,
         {{264, 299}, {300, 316}, {317, 342}, {343, 359}, {360, 378}, {379, 389}, {390, 409}, {410, 421},
          {422, 458}, {459, 459}}},
    }};
}  // namespace
VERSE_CLIP(a1v12h);
}  // namespace verses
