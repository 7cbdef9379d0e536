// Verse 14 in Roman transliteration.
#include "verses/VerseData.h"

// Every row leaves highlightText and highlightWidth unset, since its highlights repeat the line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v14{
    "a1v14", 570,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"munibhiḥ pūjitaṃ viṣṇuṃ tvāṃ mūrdhnā praṇamāmi ।", 487.95,
         {{5, 31}, {32, 51}, {52, 73}, {74, 85}, {86, 104}, {105, 123}, {124, 147}, {148, 170},
          {171, 198}, {199, 219}, {220, 236}, {237, 253}, {254, 289}, {290, 569}}},
        {"acyuta dīnaṃ duḥkhāt kaṭākṣeṇa nityaṃ rakṣa ॥14॥", 495.95,
         {{314, 339}, {340, 358}, {359, 374}, {375, 398}, {399, 412}, {413, 438}, {439, 463}, {464, 500},
          {501, 519}, {520, 568}, {569, 569}}},
    }};
}  // namespace
VERSE_CLIP(a1v14);
}  // namespace verses
