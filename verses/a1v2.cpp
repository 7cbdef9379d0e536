// Verse 2 in Roman transliteration: praise of the lord and the taking of refuge.
// Line 1 keeps a blank after its danda.
#include "verses/VerseData.h"

// Every row leaves highlightText and highlightWidth unset, since its highlights repeat the line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v2{
    "a1v2", 475,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"oṃ naumi pītāmbaraṃ puruṣottamaṃ trilokanāthaṃ । ", 493.45,
         {{5, 41}, {42, 65}, {66, 98}, {99, 123}, {124, 147}, {148, 165}, {166, 211}, {212, 474}}},
        {"aham ananyayā bhaktyā viṣṇuṃ śaraṇaṃ prapadye ॥2॥", 533.95,
         {{236, 260}, {261, 279}, {280, 302}, {303, 319}, {320, 350}, {351, 368}, {369, 399}, {400, 423},
          {424, 473}, {474, 474}}},
    }};
}  // namespace
VERSE_CLIP(a1v2);
}  // namespace verses
