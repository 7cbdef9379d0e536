// Verse 6 in Roman transliteration: a plea of the helpless for refuge and lasting devotion.
// Each half-verse is wrapped after a word onto two lines; every line keeps the blank that ends it,
// after the closing mark too. The apostrophes stand where a1v6h writes the avagraha.
#include "verses/VerseData.h"

// Rows that leave highlightText and highlightWidth unset have highlights that repeat their line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v6{
    "a1v6", 575,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"puruṣottama anātho'ham bhavārṇavanimagnaḥ ", 385.45,
         {{5, 50}, {51, 71}, {72, 114}, {115, 131}, {132, 178}, {179, 574}}},
        {"śrīśo'si śaraṇam । ", 168.45,
         {{195, 253}, {254, 574}}},
        {"he kṛṣṇa tvatpādapadmayor bhaktir astu ", 375.5,
         {{268, 287}, {288, 311}, {312, 330}, {331, 378}, {379, 399}, {400, 439}, {440, 574}}},
        {"vibho me janmajanmani ॥6॥ ", 257.45,
         {{440, 469}, {470, 485}, {486, 510}, {511, 529}, {530, 573}, {574, 574}}},
    }};
}  // namespace
VERSE_CLIP(a1v6);
}  // namespace verses
