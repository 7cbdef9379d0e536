// The app's font set: only the files in the app's fonts folder exist for text, and every family that the
// screens ask for is mapped on purpose to one of them by rules of our own.
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "runtime/text/Text.h"
#include "runtime/text/TextLayout.h"
#include "runtime/util/Paths.h"

namespace rt {
namespace text {

namespace {

// Family names compare as fontconfig compares them: without case and blanks.
std::string folded(const std::string& s) {
    std::string out;
    for (unsigned char c : s)
        if (c != ' ') out.push_back(static_cast<char>(std::tolower(c)));
    return out;
}

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The names of a requested family list, as fontconfig should see them.
std::vector<std::string> familyNames(const std::string& requested) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= requested.size()) {
        size_t comma = requested.find(',', start);
        std::string name = trimmed(requested.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // A trailing '*' asks for the font under that name, whichever file carries it.
        while (!name.empty() && name.back() == '*') name.pop_back();
        name = trimmed(name);
        if (name == "_sans") name = "sans-serif";
        else if (name == "_serif") name = "serif";
        else if (name == "_typewriter") name = "monospace";
        if (!name.empty()) names.push_back(name);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (names.empty()) names.push_back("sans-serif");
    return names;
}

struct FontFile {
    std::string path, family;
    int weight = FC_WEIGHT_REGULAR;
    bool symbols = false;  // has the digits and U+221E
};

// The families the screens ask for, and the bundled family that serves each. "Symbol" is served by whichever
// bundled font carries the infinity sign and digits (the loop and music buttons show "1" to "4" and "∞").
struct Alias {
    const char* requested;
    const char* served;  // null: the symbol font
};
constexpr Alias kAliases[] = {
    {"Arial", "Liberation Sans"},        {"Helvetica", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"}, {"Times", "Liberation Serif"},
    {"Constantia", "Noto Serif"},        {"Mangal", "Noto Sans Devanagari"},
    {"Symbol", nullptr},
};

struct FontSet {
    std::string dir;
    FcConfig* config = nullptr;
    PangoFontMap* map = nullptr;
    std::vector<FontFile> files;
    std::set<std::string> known;  // folded names that resolve on purpose
    std::string symbolFamily;
    unsigned generation = 0;
    std::set<std::string> warned;
};

FontSet& fontSet() {
    static FontSet set;
    return set;
}

std::string xmlEscaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out.push_back(c);
    }
    return out;
}

std::string aliasRules(const std::string& symbolFamily) {
    std::string xml =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
        // A request that names no generic family falls back on sans-serif, never on an arbitrary file.
        "  <match target=\"pattern\">\n"
        "    <test qual=\"all\" name=\"family\" compare=\"not_eq\"><string>sans-serif</string></test>\n"
        "    <test qual=\"all\" name=\"family\" compare=\"not_eq\"><string>serif</string></test>\n"
        "    <test qual=\"all\" name=\"family\" compare=\"not_eq\"><string>monospace</string></test>\n"
        "    <edit name=\"family\" mode=\"append_last\"><string>sans-serif</string></edit>\n"
        "  </match>\n";
    for (const Alias& a : kAliases) {
        std::string served = a.served ? a.served : symbolFamily;
        if (served.empty()) continue;
        xml += "  <alias binding=\"same\"><family>" + xmlEscaped(a.requested) + "</family><prefer><family>" +
               xmlEscaped(served) + "</family></prefer></alias>\n";
    }
    // Generic families, and after them the fonts that cover the scripts the app shows.
    xml +=
        "  <alias><family>sans</family><prefer><family>sans-serif</family></prefer></alias>\n"
        "  <alias><family>sans-serif</family><prefer><family>Liberation Sans</family>"
        "<family>Noto Sans Devanagari</family><family>Sanskrit 2003</family></prefer></alias>\n"
        "  <alias><family>serif</family><prefer><family>Liberation Serif</family><family>Noto Serif</family>"
        "<family>Sanskrit 2003</family></prefer></alias>\n"
        "  <alias><family>monospace</family><prefer><family>Liberation Sans</family></prefer></alias>\n"
        "</fontconfig>\n";
    return xml;
}

bool isFontFile(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

void build(FontSet& set, const std::string& dir) {
    if (set.map) g_object_unref(set.map);
    if (set.config) FcConfigDestroy(set.config);
    set.map = nullptr;
    set.files.clear();
    set.known.clear();
    set.symbolFamily.clear();
    set.dir = dir;
    ++set.generation;

    set.config = FcConfigCreate();
    std::vector<std::string> paths;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && isFontFile(it->path())) paths.push_back(it->path().string());
    std::sort(paths.begin(), paths.end());
    if (paths.empty()) std::fprintf(stderr, "pelumara: no font files in %s; text will show as boxes\n", dir.c_str());
    for (const std::string& p : paths)
        if (!FcConfigAppFontAddFile(set.config, reinterpret_cast<const FcChar8*>(p.c_str())))
            std::fprintf(stderr, "pelumara: cannot read font %s\n", p.c_str());

    if (FcFontSet* fonts = FcConfigGetFonts(set.config, FcSetApplication)) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcPattern* pat = fonts->fonts[i];
            FontFile f;
            FcChar8* s = nullptr;
            if (FcPatternGetString(pat, FC_FILE, 0, &s) == FcResultMatch) f.path = reinterpret_cast<char*>(s);
            if (FcPatternGetString(pat, FC_FAMILY, 0, &s) == FcResultMatch) f.family = reinterpret_cast<char*>(s);
            for (int n = 0; FcPatternGetString(pat, FC_FAMILY, n, &s) == FcResultMatch; ++n)
                set.known.insert(folded(reinterpret_cast<char*>(s)));
            FcPatternGetInteger(pat, FC_WEIGHT, 0, &f.weight);
            FcCharSet* cs = nullptr;
            if (FcPatternGetCharSet(pat, FC_CHARSET, 0, &cs) == FcResultMatch) {
                f.symbols = FcCharSetHasChar(cs, 0x221E);
                for (FcChar32 d = '0'; d <= '9'; ++d) f.symbols = f.symbols && FcCharSetHasChar(cs, d);
            }
            set.files.push_back(f);
        }
    }
    // The symbol font: a regular face with the infinity sign, the serif one first (its "∞" is the roundest).
    const char* preferred[] = {"Liberation Serif", "Liberation Sans"};
    for (const char* fam : preferred)
        for (const FontFile& f : set.files)
            if (set.symbolFamily.empty() && f.symbols && f.weight == FC_WEIGHT_REGULAR && f.family == fam)
                set.symbolFamily = f.family;
    for (const FontFile& f : set.files)
        if (set.symbolFamily.empty() && f.symbols) set.symbolFamily = f.family;

    std::string rules = aliasRules(set.symbolFamily);
    if (!FcConfigParseAndLoadFromMemory(set.config, reinterpret_cast<const FcChar8*>(rules.c_str()), FcTrue))
        std::fprintf(stderr, "pelumara: the font family rules did not load\n");
    for (const Alias& a : kAliases)
        if (a.served || !set.symbolFamily.empty()) set.known.insert(folded(a.requested));
    for (const char* g : {"sans", "sans-serif", "serif", "monospace"}) set.known.insert(g);

    set.map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(set.map), set.config);
    // Anything else in the process that lays out text through Pango sees the same fonts.
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(set.map));
}

FontSet& ready() {
    FontSet& set = fontSet();
    std::string dir = appPath("fonts");
    if (!set.map || set.dir != dir) build(set, dir);
    return set;
}

std::string matchFile(FcConfig* config, const std::vector<std::string>& families, bool bold) {
    FcPattern* pat = FcPatternCreate();
    for (const std::string& f : families) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(f.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pat, &result);
    std::string file;
    FcChar8* s = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &s) == FcResultMatch) file = reinterpret_cast<char*>(s);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pat);
    return file;
}

}  // namespace

PangoFontMap* fontMap() { return ready().map; }
FcConfig* fontConfig() { return ready().config; }
unsigned fontGeneration() { return ready().generation; }

std::string pangoFamilies(const std::string& requested) {
    FontSet& set = ready();
    std::vector<std::string> names = familyNames(requested);
    bool known = std::any_of(names.begin(), names.end(), [&](const std::string& n) { return set.known.count(folded(n)); });
    if (!known && set.warned.insert(requested).second) {
        std::string file = matchFile(set.config, names, false);
        std::fprintf(stderr, "pelumara: no bundled font serves the family \"%s\"; it shows in %s\n", requested.c_str(),
                     file.empty() ? "no font" : std::filesystem::path(file).filename().c_str());
    }
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ",") + n;
    return list;
}

}  // namespace text

namespace {

// The embedded font classes and the bundled file each stands for. The help pages' classes serve their two
// texts: Font1_38 the bold Devanagari sample translation ("Mangal"), Font_37 the bold heading ("Constantia").
// Font_39 and Font_40 serve the Arial texts of the verse picker and the favourites window (Font_39 the regular
// face of the picker rows and the window title, Font_40 the bold labels), and Font_41 the bold Times New
// Roman of the chapter index. `symbol` has no fixed file: any bundled font with
// the digits and the infinity sign will do.
struct FontClass {
    const char* name;
    const char* family;
    bool bold;
    const char* file;
};
constexpr FontClass kClasses[] = {
    {"Sanskrit2003", "Sanskrit 2003", false, "Sanskrit2003.ttf"},
    {"Constantia", "Constantia", false, "NotoSerif-Regular.ttf"},
    {"symbol", "Symbol", false, nullptr},
    {"Font1_38", "Mangal", true, "NotoSansDevanagari-Bold.ttf"},
    {"Font_37", "Constantia", true, "NotoSerif-Bold.ttf"},
    {"Font_39", "Arial", false, "LiberationSans-Regular.ttf"},
    {"Font_40", "Arial", true, "LiberationSans-Bold.ttf"},
    {"Font_41", "Times New Roman", true, "LiberationSerif-Bold.ttf"},
};

const FontClass* findClass(const std::string& name) {
    for (const FontClass& c : kClasses)
        if (name == c.name) return &c;
    return nullptr;
}

struct Registrations {
    std::set<std::string> names;
    std::string dir;  // the fonts folder they were made against
};

Registrations& registrations() {
    static Registrations r;
    return r;
}

}  // namespace

FontRegistry& FontRegistry::instance() {
    static FontRegistry registry;
    return registry;
}

bool FontRegistry::registerFont(const std::string& className) {
    const FontClass* c = findClass(className);
    if (!c) {
        std::fprintf(stderr, "pelumara: no embedded font class \"%s\"\n", className.c_str());
        return false;
    }
    Registrations& r = registrations();
    std::string dir = appPath("fonts");
    if (r.dir != dir) r = {{}, dir};
    if (r.names.count(className)) return true;
    std::string file = resolve(c->family, c->bold);
    bool ok;
    if (c->file) {
        ok = std::filesystem::path(file).filename() == c->file;
    } else {
        ok = !text::fontSet().symbolFamily.empty();
    }
    if (!ok) {
        std::fprintf(stderr, "pelumara: font class %s needs %s in %s\n", c->name, c->file ? c->file : "a font with U+221E",
                     dir.c_str());
        return false;
    }
    r.names.insert(className);
    return true;
}

bool FontRegistry::isRegistered(const std::string& className) const {
    const Registrations& r = registrations();
    return r.dir == appPath("fonts") && r.names.count(className) > 0;
}

std::string FontRegistry::resolve(const std::string& family, bool bold) const {
    return text::matchFile(text::fontConfig(), text::familyNames(family), bold);
}

std::string FontRegistry::familyOf(const std::string& className) const {
    const FontClass* c = findClass(className);
    return c ? c->family : "";
}

}  // namespace rt
