// Verse 9 in Devanagari.
// Line 2 keeps the hyphen of its compound, as the Roman twin does.
#include "verses/VerseData.h"

// Every row leaves highlightText and highlightWidth unset, since its highlights repeat the line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v9h{
    "a1v9h", 430,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"पुरुषोत्तमाय त्रैलोक्यनाथाय स्तोत्राणि गायामि ।", 269.0,
         {{5, 49}, {50, 60}, {61, 93}, {94, 109}, {110, 151}, {152, 168}, {169, 206}, {207, 429}}},
        {"श्रीनिवास सूनुं करुणा-कटाक्षेण निरीक्षस्व ॥९॥", 293.95,
         {{217, 244}, {245, 260}, {261, 306}, {307, 320}, {321, 364}, {365, 380}, {381, 428}, {429, 429}}},
    }};
}  // namespace
VERSE_CLIP(a1v9h);
}  // namespace verses
