#include "shell/App.h"

namespace shell {

namespace {

// The families the screens ask for, and the bundled family that serves each. "Symbol" is served by whichever
// bundled font carries the infinity sign and digits (the loop and music buttons show "1" to "4" and "∞").
rt::FontTable fontTable() {
    rt::FontTable t;
    t.aliases = {
        {"Arial", "Liberation Sans"},         {"Helvetica", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"}, {"Times", "Liberation Serif"},
        {"Constantia", "Noto Serif"},         {"Mangal", "Noto Sans Devanagari"},
        {"Symbol", ""},
    };
    // Generic families, and after them the fonts that cover the scripts the app shows.
    t.generics = {
        {"sans-serif", {"Liberation Sans", "Noto Sans Devanagari", "Sanskrit 2003"}},
        {"serif", {"Liberation Serif", "Noto Serif", "Sanskrit 2003"}},
        {"monospace", {"Liberation Sans"}},
    };
    // The symbol font: a regular face with the digits and the infinity sign, the serif one first (its "∞"
    // is the roundest).
    t.symbolChars = U"0123456789\u221E";
    t.symbolFamilies = {"Liberation Serif", "Liberation Sans"};
    // The embedded font classes and the bundled file each stands for. The help pages' classes serve their
    // two texts: Font1_38 the bold Devanagari sample translation ("Mangal"), Font_37 the bold heading
    // ("Constantia"). Font_39 and Font_40 serve the Arial texts of the verse picker and the favourites
    // window (Font_39 the regular face of the picker rows and the window title, Font_40 the bold labels),
    // and Font_41 the bold Times New Roman of the chapter index. `symbol` has no fixed file: any bundled
    // font with the digits and the infinity sign will do.
    t.classes = {
        {"Sanskrit2003", "Sanskrit 2003", false, "Sanskrit2003.ttf"},
        {"Constantia", "Constantia", false, "NotoSerif-Regular.ttf"},
        {"symbol", "Symbol", false, ""},
        {"Font1_38", "Mangal", true, "NotoSansDevanagari-Bold.ttf"},
        {"Font_37", "Constantia", true, "NotoSerif-Bold.ttf"},
        {"Font_39", "Arial", false, "LiberationSans-Regular.ttf"},
        {"Font_40", "Arial", true, "LiberationSans-Bold.ttf"},
        {"Font_41", "Times New Roman", true, "LiberationSerif-Bold.ttf"},
    };
    return t;
}

}  // namespace

rt::RuntimeConfig runtimeConfig(const std::string& appDir) {
    rt::RuntimeConfig c;
    c.appName = "pelumara";
    c.windowTitle = "Pelumara";
    c.stageWidth = kStageWidth;
    c.stageHeight = kStageHeight;
    c.frameRate = kFrameRate;
    c.fonts = fontTable();
    c.appDir = appDir;
    return c;
}

}  // namespace shell
