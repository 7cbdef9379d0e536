// The app's own words, apart from the verses and their translations: the help sentences, the chapter
// summaries of the index page and the sample translation of the help pages' still picture.
#pragma once

#include <array>
#include <string>

namespace shell::content {

struct HelpPage {
    const char* control;   // the player control the page points at
    const char* sentence;  // what it does, in one sentence
};

extern const std::array<HelpPage, 11> kHelpPages;
extern const std::array<const char*, 6> kChapterSummaries;
extern const char* const kHelpHindiTranslation;

}  // namespace shell::content
