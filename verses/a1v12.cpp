// Verse 12 in Roman transliteration.
#include "verses/VerseData.h"

// Every row leaves highlightText and highlightWidth unset, since its highlights repeat the line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v12{
    "a1v12", 460,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"janārdana tvāṃ smṛtvā mama manaḥ prītiṃ yāti ।", 423.95,
         {{5, 28}, {29, 48}, {49, 75}, {76, 91}, {92, 124}, {125, 150}, {151, 182}, {183, 203},
          {204, 248}, {249, 459}}},
        {"śrīśa tava pādau divā niśi ca ahaṃ smarāmi ॥12॥", 474.95,
         {{264, 299}, {300, 316}, {317, 342}, {343, 359}, {360, 378}, {379, 389}, {390, 409}, {410, 421},
          {422, 458}, {459, 459}}},
    }};
}  // namespace
VERSE_CLIP(a1v12);
}  // namespace verses
