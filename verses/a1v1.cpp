// Verse 1 in Roman transliteration: the opening salutation and a plea for protection.
// The recitation opens with a long silence, so no highlight begins before frame index 147, and its
// last step covers the clip's last two frames. Line 2 keeps a blank after its closing mark.
#include "verses/VerseData.h"

// Every row leaves highlightText and highlightWidth unset, since its highlights repeat the line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v1{
    "a1v1", 640,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"oṃ praṇamāmi karuṇāsindhuṃ dīnāvanapriyaṃ ।", 416.95,
         {{147, 165}, {166, 191}, {192, 213}, {214, 225}, {226, 248}, {249, 261}, {262, 284}, {285, 303},
          {304, 325}, {326, 337}, {338, 378}, {379, 639}}},
        {"āpadgataṃ dīnaṃ māṃ pālaya viṣṇo dehi prītiṃ ॥1॥ ", 492.45,
         {{391, 413}, {414, 431}, {432, 444}, {445, 462}, {463, 507}, {508, 529}, {530, 565}, {566, 581},
          {582, 596}, {597, 606}, {607, 637}, {638, 639}}},
    }};
}  // namespace
VERSE_CLIP(a1v1);
}  // namespace verses
