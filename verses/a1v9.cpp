// Verse 9 in Roman transliteration.
// The hyphen inside the compound of line 2 is part of the text, so every highlight of that line shows it too.
#include "verses/VerseData.h"

// Every row leaves highlightText and highlightWidth unset, since its highlights repeat the line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v9{
    "a1v9", 430,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"puruṣottamāya trailokyanāthāya stotrāṇi gāyāmi ।", 486.95,
         {{5, 49}, {50, 60}, {61, 93}, {94, 109}, {110, 151}, {152, 168}, {169, 206}, {207, 429}}},
        {"śrīnivāsa sūnuṃ karuṇā-kaṭākṣeṇa nirīkṣasva ॥9॥", 477.95,
         {{217, 244}, {245, 260}, {261, 306}, {307, 320}, {321, 364}, {365, 380}, {381, 428}, {429, 429}}},
    }};
}  // namespace
VERSE_CLIP(a1v9);
}  // namespace verses
