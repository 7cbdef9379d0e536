// Verse 3 in Roman transliteration: the lord remembered by his epithets.
#include "verses/VerseData.h"

// Every row leaves highlightText and highlightWidth unset, since its highlights repeat the line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v3{
    "a1v3", 470,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"sarvabhūtāśrayaṃ śrīnivāsaṃ divyapītāmbaram ।", 475.95,
         {{5, 43}, {44, 65}, {66, 100}, {101, 122}, {123, 151}, {152, 173}, {174, 211}, {212, 469}}},
        {"adya smarāmi puruṣottamaṃ prītyā deveśam ॥3॥", 441.95,
         {{226, 245}, {246, 263}, {264, 284}, {285, 315}, {316, 340}, {341, 370}, {371, 391}, {392, 412},
          {413, 429}, {430, 456}, {457, 468}, {469, 469}}},
    }};
}  // namespace
VERSE_CLIP(a1v3);
}  // namespace verses
