// Verse 15 in Devanagari.
// The second half-verse fits on one line, so its highlights take the steps of lines 2 and 3 of the
// Roman twin; line 2 holds the avagraha (U+093D).
#include "verses/VerseData.h"

// Every row leaves highlightText and highlightWidth unset, since its highlights repeat the line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v15h{
    "a1v15h", 525,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"लक्ष्मीपते करुणासिन्धो तव पादौ नमामि ।", 291.0,
         {{5, 30}, {31, 54}, {55, 76}, {77, 115}, {116, 130}, {131, 154}, {155, 171}, {172, 222},
          {223, 524}}},
        {"श्रीश मूर्ध्ना प्रणम्य अहम् तव दासोऽस्मि पाहि मां पुरुषोत्तम ॥१५॥", 417.95,
         {{236, 261}, {262, 276}, {277, 297}, {298, 309}, {310, 334}, {335, 349}, {350, 372}, {373, 381},
          {382, 419}, {420, 435}, {436, 467}, {468, 479}, {480, 523}, {524, 524}}},
    }};
}  // namespace
VERSE_CLIP(a1v15h);
}  // namespace verses
