// Verse 15 in Roman transliteration.
// The second half-verse is wider than one box, so it is wrapped after a word: line 2 stops on the
// word's last letter and line 3 begins with the blank between the two. The apostrophe writes the avagraha.
#include "verses/VerseData.h"

// Every row leaves highlightText and highlightWidth unset, since its highlights repeat the line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v15{
    "a1v15", 525,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"lakṣmīpate karuṇāsindho tava pādau namāmi ।", 441.95,
         {{5, 30}, {31, 54}, {55, 76}, {77, 115}, {116, 130}, {131, 154}, {155, 171}, {172, 222},
          {223, 524}}},
        {"śrīśa mūrdhnā praṇamya aham tava dāso'smi", 418.95,
         {{236, 261}, {262, 276}, {277, 297}, {298, 309}, {310, 334}, {335, 349}, {350, 372}, {373, 381},
          {382, 419}, {420, 524}}},
        {" pāhi māṃ puruṣottama ॥15॥", 282.95,
         {{436, 467}, {468, 479}, {480, 523}, {524, 524}}},
    }};
}  // namespace
VERSE_CLIP(a1v15);
}  // namespace verses
