// The drawn content of the root timeline: every screen's artwork and the objects that the code reaches by
// instance name, placed on the root's frame ranges (frame indexes from 0).
#pragma once

#include "runtime/timeline/Clip.h"

namespace shell::screens {

// Frame-index ranges of the screens on the root timeline.
inline constexpr int kIntroFirst = 0, kIntroLast = 99;
inline constexpr int kLanguageFirst = 100, kLanguageLast = 101;
inline constexpr int kHelpFirst = 102, kHelpLast = 112;
inline constexpr int kIndexFirst = 113, kIndexLast = 114;
inline constexpr int kPlayerFirst = 115, kPlayerLast = 116;

// Where the player's verse holder and translation panel stand (the help pages' still picture uses them too).
inline constexpr double kHolderX = 480, kHolderY = 222;
inline constexpr double kPanelX = 30, kPanelY = 358;

// The help pages' caption (the dimmed picture with its spotlight, the bubble, the arrow) is one object
// across the pages, named so; helpCaptionWhole(page) is the caption of that page (from 0) drawn in one
// piece, the picture the object shows on it.
inline constexpr const char* kHelpCaptionName = "help_caption";
rt::DisplayObjectPtr helpCaptionWhole(int page);

// Backgrounds and what lies under the rich text that the root clip places itself.
void placeBelowTexts(rt::Clip& root);
// Everything above it: help page captions and pager, the index screen, the player's controls.
void placeAboveTexts(rt::Clip& root);

}  // namespace shell::screens
