// Verse 5 in Devanagari: the same words as a1v5, one line per half-verse.
#include "verses/VerseData.h"

// Rows that leave highlightText and highlightWidth unset have highlights that repeat their line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v5h{
    "a1v5h", 740,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"किरीटिनं कृपाकटाक्षं हृदये त्वां लक्ष्मीशं श्रीकृष्णं प्रपद्ये ।", 384.0,
         {{5, 27}, {28, 48}, {49, 77}, {78, 98}, {99, 125}, {126, 141}, {142, 172}, {173, 197}, {198, 223},
          {224, 240}, {241, 265}, {266, 281}, {282, 303}, {304, 318}, {319, 372}, {373, 739}}},
        {"अहं तस्य सुरासुरार्चितं पादाब्जं भक्त्या प्रेम्णा नित्यं भजामि ॥५॥", 404.95,
         {{388, 405}, {406, 423}, {424, 457}, {458, 480}, {481, 510}, {511, 533}, {534, 559}, {560, 583},
          {584, 623}, {624, 643}, {644, 672}, {673, 692}, {693, 738}, {739, 739}}},
    }};
}  // namespace
VERSE_CLIP(a1v5h);
}  // namespace verses
