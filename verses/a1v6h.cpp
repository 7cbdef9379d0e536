// Verse 6 in Devanagari: the same words as a1v6, one line per half-verse.
#include "verses/VerseData.h"

// Rows that leave highlightText and highlightWidth unset have highlights that repeat their line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v6h{
    "a1v6h", 575,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"पुरुषोत्तम अनाथोऽहम् भवार्णवनिमग्नः श्रीशोऽसि शरणम् ।", 386.0,
         {{5, 50}, {51, 71}, {72, 114}, {115, 131}, {132, 178}, {179, 194}, {195, 253}, {254, 574}}},
        {"हे कृष्ण त्वत्पादपद्मयोर् भक्तिर् अस्तु विभो मे जन्मजन्मनि ॥६॥", 431.95,
         {{268, 287}, {288, 311}, {312, 330}, {331, 378}, {379, 399}, {400, 439}, {440, 469}, {470, 485},
          {486, 510}, {511, 529}, {530, 573}, {574, 574}}},
    }};
}  // namespace
VERSE_CLIP(a1v6h);
}  // namespace verses
