// Verse 5 in Roman transliteration: refuge in the crowned lord and worship of his feet.
// Each half-verse is too wide for one box and is wrapped after a word onto two lines. Line 2 begins
// with the blank left over from the wrap; line 3 ends with one. The highlights of line 3 are the one
// place where a highlight is not a plain copy of its line: see that row.
#include "verses/VerseData.h"

// Rows that leave highlightText and highlightWidth unset have highlights that repeat their line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v5{
    "a1v5", 740,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"kirīṭinaṃ kṛpākaṭākṣaṃ hṛdaye tvāṃ", 338.95,
         {{5, 27}, {28, 48}, {49, 77}, {78, 98}, {99, 125}, {126, 141}, {142, 172}, {173, 739}}},
        {" lakṣmīśaṃ śrīkṛṣṇaṃ prapadye ।", 304.95,
         {{198, 223}, {224, 240}, {241, 265}, {266, 281}, {282, 303}, {304, 318}, {319, 372}, {373, 739}}},
        // Its highlights double the blank between the third and fourth words and are 5 wider.
        {.text = "ahaṃ tasya surāsurārcitaṃ pādābjaṃ ",
         .width = 380.45,
         .highlights = {{388, 405}, {406, 423}, {424, 457}, {458, 480}, {481, 510}, {511, 533}, {534, 559},
                        {560, 739}},
         .highlightText = "ahaṃ tasya surāsurārcitaṃ  pādābjaṃ ",
         .highlightWidth = 385.45},
        {"bhaktyā premṇā nityaṃ bhajāmi ॥5॥", 341.95,
         {{584, 623}, {624, 643}, {644, 672}, {673, 692}, {693, 738}, {739, 739}}},
    }};
}  // namespace
VERSE_CLIP(a1v5);
}  // namespace verses
