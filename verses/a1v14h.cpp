// Verse 14 in Devanagari.
#include "verses/VerseData.h"

// Every row leaves highlightText and highlightWidth unset, since its highlights repeat the line;
// that is no missing field.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace verses {
namespace {
const VerseClipData a1v14h{
    "a1v14h", 570,
    {
        // text (UTF-8, exactly as shown, blanks kept), box width,
        // highlights (frame indexes, inclusive, in order)
        {"मुनिभिः पूजितं विष्णुं त्वां मूर्ध्ना प्रणमामि ।", 289.95,
         {{5, 31}, {32, 51}, {52, 73}, {74, 85}, {86, 104}, {105, 123}, {124, 147}, {148, 170},
          {171, 198}, {199, 219}, {220, 236}, {237, 253}, {254, 289}, {290, 569}}},
        {"अच्युत दीनं दुःखात् कटाक्षेण नित्यं रक्ष ॥१४॥", 314.0,
         {{314, 339}, {340, 358}, {359, 374}, {375, 398}, {399, 412}, {413, 438}, {439, 463}, {464, 500},
          {501, 519}, {520, 568}, {569, 569}}},
    }};
}  // namespace
VERSE_CLIP(a1v14h);
}  // namespace verses
