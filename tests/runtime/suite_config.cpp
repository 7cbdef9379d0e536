// The runtime tests' own settings: a stage, a clock and a font table of their own, over the fonts bundled in
// the repository's app folder, so that the runtime is tested without the app.
#include "runtime/Runtime.h"
#include "tests/support/runtime_fixture.h"

rt::RuntimeConfig suiteConfig() {
    rt::RuntimeConfig c;
    c.appName = "runtime-test";
    c.windowTitle = "Runtime test";
    c.stageWidth = 960;
    c.stageHeight = 640;
    c.frameRate = 24;
    c.appDir = PELUMARA_SOURCE_DIR "/app";
    rt::FontTable& f = c.fonts;
    // The families the tests ask for by name, each standing for a bundled one; "Symbol" for whichever has
    // the symbol characters.
    f.aliases = {{"Arial", "Liberation Sans"},         {"Helvetica", "Liberation Sans"},
                 {"Times New Roman", "Liberation Serif"}, {"Constantia", "Noto Serif"},
                 {"Mangal", "Noto Sans Devanagari"},   {"Symbol", ""}};
    // Any other family is drawn in the sans-serif ones, Devanagari covered.
    f.generics = {{"sans-serif", {"Liberation Sans", "Noto Sans Devanagari", "Sanskrit 2003"}}};
    f.symbolChars = U"0123456789\u221E";
    f.symbolFamilies = {"Liberation Serif", "Liberation Sans"};
    // Font classes by name, regular and bold, with a file each, and the symbol class with none.
    const char* regular[][3] = {{"Sanskrit2003", "Sanskrit 2003", "Sanskrit2003.ttf"},
                                {"Constantia", "Constantia", "NotoSerif-Regular.ttf"},
                                {"Font_39", "Arial", "LiberationSans-Regular.ttf"}};
    const char* bold[][3] = {{"Font1_38", "Mangal", "NotoSansDevanagari-Bold.ttf"},
                             {"Font_37", "Constantia", "NotoSerif-Bold.ttf"},
                             {"Font_40", "Arial", "LiberationSans-Bold.ttf"},
                             {"Font_41", "Times New Roman", "LiberationSerif-Bold.ttf"}};
    for (const auto& r : regular) f.classes.push_back({r[0], r[1], false, r[2]});
    for (const auto& b : bold) f.classes.push_back({b[0], b[1], true, b[2]});
    f.classes.push_back({"symbol", "Symbol", false, ""});
    return c;
}
