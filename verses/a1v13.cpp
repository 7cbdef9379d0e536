// Verse 13 in Roman transliteration.
#include "verses/VerseData.h"

// Every row leaves highlightText and highlightWidth unset, since its highlights repeat the line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v13{
    "a1v13", 530,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"prabho praṇamya iṣṭvā mantrāṇi stotrāṇi japāmi ।", 498.95,
         {{5, 30}, {31, 45}, {46, 76}, {77, 98}, {99, 121}, {122, 142}, {143, 169}, {170, 196},
          {197, 215}, {216, 228}, {229, 261}, {262, 529}}},
        {"hare viṣṇo tava nāmāni nityaṃ ahaṃ kīrtayāmi ॥13॥", 507.95,
         {{285, 308}, {309, 333}, {334, 349}, {350, 364}, {365, 407}, {408, 430}, {431, 464}, {465, 480},
          {481, 528}, {529, 529}}},
    }};
}  // namespace
VERSE_CLIP(a1v13);
}  // namespace verses
