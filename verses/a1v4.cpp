// Verse 4 in Roman transliteration: a prayer for remembrance of the lord's feet.
// Each half-verse is wider than one box, so it is wrapped after a word onto two lines: the first line of
// each pair ends with the blank between the two words and carries no closing mark.
#include "verses/VerseData.h"

// Every row leaves highlightText and highlightWidth unset, since its highlights repeat the line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v4{
    "a1v4", 555,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"śrīpate praṇatārtihara svāmin dehi ", 368.45,
         {{5, 49}, {50, 73}, {74, 92}, {93, 100}, {101, 129}, {130, 155}, {156, 186}, {187, 554}}},
        {"nirmalāṃ tvatpādāmbujasmṛtim ।", 285.95,
         {{204, 232}, {233, 249}, {250, 273}, {274, 289}, {290, 323}, {324, 554}}},
        {"tvāṃ bhaktyā smarāmyahaṃ ", 276.45,
         {{335, 348}, {349, 374}, {375, 397}, {398, 433}, {434, 554}}},
        {"ramākānta kṛpāmbudhe ॥4॥", 254.95,
         {{454, 489}, {490, 510}, {511, 551}, {552, 554}}},
    }};
}  // namespace
VERSE_CLIP(a1v4);
}  // namespace verses
