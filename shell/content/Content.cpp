/*
 * Defines the constants that the header declares extern: pairs of control and sentence, one
 * paragraph per chapter, and a Hindi sample. The text is string literals, so nothing is allocated
 * or freed and a pointer to it stays valid for the whole run.
 */
#include "shell/content/Content.h"

namespace shell::content {

// The size is also part of the header's declaration, so a twelfth page means changing both. A row
// too many fails to compile, but a row too few leaves a last entry of null pointers.
const std::array<HelpPage, 11> kHelpPages = {{
    {"right", "Tap the right arrow to go on to the next verse."},
    {"left", "Tap the left arrow to go back to the previous verse."},
    {"pauseplay", "Tap play and pause to halt the verse, and slide the bar that opens to rest at every step."},
    {"Loop_btn", "Tap the loop button to play a verse two, three or four times, or without end."},
    {"Bg_music_btn", "Tap the note to change the background music; its number shows the track."},
    {"Bg_vol_btn", "Press the speaker and slide the bar that opens to set the volume of the music."},
    {"scrollmc", "Tap the translation to switch between English and Hindi."},
    {"go_btn", "Tap the list button to pick any verse of the hymn and go straight to it."},
    {"fav_btn", "Tap the star to open your favourites and bookmark the verse you like."},
    {"home_btn", "Tap the house to go back to the choice of language."},
    {"exit_btn", "Tap the power button to close the app."},
}};

// Neighbouring literals join into one string, so only a comma ends a chapter. Drop one and two
// chapters merge while the sixth entry becomes null.
const std::array<const char*, 6> kChapterSummaries = {
    "The first chapter praises the compassionate lord whose presence shelters every devotee who calls his name.",
    "The second chapter describes the lord's forms and deeds. It tells how he protects the humble and guides the "
    "wandering mind back to peace. Each verse invites the reader to remember him with love at dawn and dusk. The "
    "chapter closes with a prayer for steady devotion.",
    "The third chapter speaks of surrender, of laying down pride and fear before the divine. Its verses promise that "
    "a heart given fully is never abandoned, lost or forgotten.",
    "The fourth chapter sings of the lord as the light within all beings, the quiet witness who always dwells in "
    "every heart and in every single breath.",
    "The fifth chapter recounts the joy of the devotees who gather to chant his holy names together, and how their "
    "shared song fills the whole wide world with grace, calm and hope.",
    "The sixth chapter brings the whole hymn to rest. It asks for the lord's blessing on all who read or hear it.",
};

// The header's extern gives this const pointer external linkage; without that include it would be
// local to this source.
const char* const kHelpHindiTranslation =
    "हे प्रभु, आप करुणा के सागर हैं। जो भी भक्त प्रेम से आपकी शरण में आता है, उसके मन को आप शांति और "
    "आनंद से भर देते हैं, और उसके जीवन का हर दिन प्रकाश से भर जाता है।";

}  // namespace shell::content
