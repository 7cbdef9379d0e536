// Verse 2 in Devanagari: the same words as a1v2, stepping on the same frames.
#include "verses/VerseData.h"

// Every row leaves highlightText and highlightWidth unset, since its highlights repeat the line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v2h{
    "a1v2h", 475,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"ॐ नौमि पीताम्बरं पुरुषोत्तमं त्रिलोकनाथं ।", 324.0,
         {{5, 41}, {42, 65}, {66, 98}, {99, 123}, {124, 147}, {148, 165}, {166, 211}, {212, 474}}},
        {"अहम् अनन्यया भक्त्या विष्णुं शरणं प्रपद्ये ॥२॥", 301.95,
         {{236, 260}, {261, 279}, {280, 302}, {303, 319}, {320, 350}, {351, 368}, {369, 399}, {400, 423},
          {424, 473}, {474, 474}}},
    }};
}  // namespace
VERSE_CLIP(a1v2h);
}  // namespace verses
