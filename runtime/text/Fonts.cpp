// The app's font set: only the files in the app's fonts folder exist for text, and every family that the
// app asks for is mapped on purpose to one of them by rules made from the app's font table.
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

#include "runtime/text/Fonts.h"
#include "runtime/Runtime.h"
#include "runtime/util/Report.h"

namespace rt {
namespace text {

namespace {

// Family names compare as fontconfig compares them: without case and blanks.
std::string folded(const std::string& s) {
    // "Noto Sans" and "notosans" both give "notosans". The loop variable is unsigned because
    // std::tolower is undefined for negative char values, which UTF-8 bytes can be.
    std::string out;
    for (unsigned char c : s)
        if (c != ' ') out.push_back(static_cast<char>(std::tolower(c)));
    return out;
}

// Text of nothing but blanks and tabs gives an empty string; the test on b keeps substr from being
// called with npos, which would throw.
std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The names of a requested family list, as fontconfig should see them.
std::vector<std::string> familyNames(const std::string& requested) {
    // For example "Arial *, _sans" gives "Arial" and "sans-serif": the second trim removes the
    // blank that the star leaves behind. An empty piece, as after a trailing comma, is dropped,
    // and a list with no name left becomes "sans-serif", so callers get at least one name.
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

// One face as build() finds it. A collection file can hold several faces, so the same path may
// occur more than once; `family` is the face's first name alone, while its other names go into
// Set::known.
struct FontFile {
    std::string path, family;
    int weight = FC_WEIGHT_REGULAR;
    bool symbols = false;  // has every symbol character
};

}  // namespace
}  // namespace text

// The fonts of the app's folder as fontconfig and Pango see them, built on first use and again when the
// app's folder changes.
struct FontRegistry::Set {
    // The folder of the last build; ready() compares it with the current one to decide whether to
    // build again.
    std::string dir;
    FcConfig* config = nullptr;
    PangoFontMap* map = nullptr;
    std::vector<text::FontFile> files;
    std::set<std::string> known;  // folded names that resolve on purpose
    std::string symbolFamily;
    unsigned generation = 0;
    // What has been said to be missing, once each: families (folded), and "class NAME" for a font class
    // whose file is not there. A family whose class has said its file is missing is not said again.
    std::set<std::string> warned;
    std::set<std::string> registered;  // class names, made good against these files

    // Pango's default map is reset first, as it holds a reference to this one, and the
    // configuration is let go after the map that uses it. Nulling both makes a second call
    // harmless and lets ready() see that there is no map.
    void release() {
        if (map) {
            pango_cairo_font_map_set_default(nullptr);
            g_object_unref(map);
        }
        if (config) FcConfigDestroy(config);
        map = nullptr;
        config = nullptr;
    }
};

namespace text {
namespace {

// Covers element text, the one place where aliasRules() puts names; quotes would need escaping
// only inside an attribute.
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

std::string aliasRules(const FontTable& table, const std::string& symbolFamily) {
    // Fontconfig applies the rules in order, so the sans-serif appended by this first rule is
    // there when the generic families' rules come later, and they expand it to the bundled
    // families.
    std::string xml =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
        // A request that names no generic family falls back on sans-serif, never on an arbitrary file.
        "  <match target=\"pattern\">\n"
        "    <test qual=\"all\" name=\"family\" compare=\"not_eq\"><string>sans-serif</string></test>\n"
        "    <test qual=\"all\" name=\"family\" compare=\"not_eq\"><string>serif</string></test>\n"
        "    <test qual=\"all\" name=\"family\" compare=\"not_eq\"><string>monospace</string></test>\n"
        "    <edit name=\"family\" mode=\"append_last\"><string>sans-serif</string></edit>\n"
        "  </match>\n";
    for (const FontAlias& a : table.aliases) {
        // An alias without a served family stands for the symbol font. With no symbol font either,
        // the alias is left out, and build() leaves its name out of `known` by the same condition.
        std::string served = a.served.empty() ? symbolFamily : a.served;
        if (served.empty()) continue;
        xml += "  <alias binding=\"same\"><family>" + xmlEscaped(a.requested) + "</family><prefer><family>" +
               xmlEscaped(served) + "</family></prefer></alias>\n";
    }
    // Generic families, each with the bundled families it prefers.
    xml += "  <alias><family>sans</family><prefer><family>sans-serif</family></prefer></alias>\n";
    for (const auto& [generic, families] : table.generics) {
        xml += "  <alias><family>" + xmlEscaped(generic) + "</family><prefer>";
        for (const std::string& f : families) xml += "<family>" + xmlEscaped(f) + "</family>";
        xml += "</prefer></alias>\n";
    }
    xml += "</fontconfig>\n";
    return xml;
}

// The extension is compared in lower case, so "Title.TTF" counts as well.
bool isFontFile(const std::filesystem::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

// Everything derived from the old folder is dropped before the new one is read, registrations
// included, so classes have to be registered again. `warned` is kept, so a family or class already
// reported stays quiet. The generation rises with each build, which lets a caller of
// fontGeneration() notice that the map was replaced.
void build(FontRegistry::Set& set, const FontTable& table, const std::string& dir) {
    set.release();
    set.files.clear();
    set.known.clear();
    set.symbolFamily.clear();
    set.registered.clear();
    set.dir = dir;
    ++set.generation;

    // A configuration made this way starts empty: the system's fonts and rules are not loaded into
    // it, so the files added below are the only ones a match can find.
    set.config = FcConfigCreate();
    std::vector<std::string> paths;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && isFontFile(it->path())) paths.push_back(it->path().string());
    // Directory order is unspecified. Sorting fixes the order in which faces are listed, and with
    // it which one is taken when the choice of symbol font falls to the first that fits.
    std::sort(paths.begin(), paths.end());
    if (paths.empty()) report("no font files in " + dir + "; text will show as boxes");
    for (const std::string& p : paths)
        if (!FcConfigAppFontAddFile(set.config, reinterpret_cast<const FcChar8*>(p.c_str())))
            report("cannot read font " + p);

    // The font set and the strings read from its patterns belong to fontconfig, so they are copied
    // and never freed here. The set may be null when no font was added.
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
                // Starts false when the table lists no symbol characters; otherwise an empty list
                // would make every face a symbol font. One missing character is enough to rule a
                // face out.
                f.symbols = !table.symbolChars.empty();
                for (char32_t c : table.symbolChars) f.symbols = f.symbols && FcCharSetHasChar(cs, c);
            }
            set.files.push_back(f);
        }
    }
    // The symbol font: a regular face with the symbol characters, of the app's preferred families first.
    for (const std::string& fam : table.symbolFamilies)
        for (const FontFile& f : set.files)
            if (set.symbolFamily.empty() && f.symbols && f.weight == FC_WEIGHT_REGULAR && f.family == fam)
                set.symbolFamily = f.family;
    // With no regular face among the preferred families, the first face in file order that has all
    // the characters serves, whatever its weight.
    for (const FontFile& f : set.files)
        if (set.symbolFamily.empty() && f.symbols) set.symbolFamily = f.family;

    // The rules can be made only now, since aliases without a served family need the symbol family
    // chosen above.
    std::string rules = aliasRules(table, set.symbolFamily);
    if (!FcConfigParseAndLoadFromMemory(set.config, reinterpret_cast<const FcChar8*>(rules.c_str()), FcTrue))
        report("the font family rules did not load");
    for (const FontAlias& a : table.aliases)
        if (!a.served.empty() || !set.symbolFamily.empty()) set.known.insert(folded(a.requested));
    for (const char* g : {"sans", "sans-serif", "serif", "monospace"}) set.known.insert(g);

    // The FreeType type is asked for because that font map is the fontconfig-based one, which the
    // cast and the private configuration below require.
    set.map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(set.map), set.config);
    // Anything else in the process that lays out text through Pango sees the same fonts.
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(set.map));
}

// Gives the path of the upright face fontconfig picks for the families, in order of preference, or
// an empty string when there is none. The rules and then the defaults must be applied before the
// match, or the aliases would have no effect. The path is copied out before the pattern that owns
// it is destroyed.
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

FontRegistry::Set& ready() { return Runtime::current().fonts().ready(); }

}  // namespace

// The set keeps ownership of the map and the configuration: a rebuild releases both, so a pointer
// kept from an earlier generation must not be used.
PangoFontMap* fontMap() { return ready().map; }
FcConfig* fontConfig() { return ready().config; }
unsigned fontGeneration() { return ready().generation; }

std::string pangoFamilies(const std::string& requested) {
    FontRegistry::Set& set = ready();
    std::vector<std::string> names = familyNames(requested);
    // One known name in the list is enough to keep quiet. An unknown list is reported once and all
    // its names are marked, so a later list sharing any of them is not reported. Either way the
    // names go to Pango unchanged, where the rules supply the fallback.
    bool known = std::any_of(names.begin(), names.end(), [&](const std::string& n) { return set.known.count(folded(n)); });
    bool said = std::any_of(names.begin(), names.end(), [&](const std::string& n) { return set.warned.count(folded(n)); });
    if (!known && !said) {
        for (const std::string& n : names) set.warned.insert(folded(n));
        std::string file = matchFile(set.config, names, false);
        report("no bundled font serves the family \"" + requested + "\"; it shows in " +
               (file.empty() ? std::string("no font") : std::filesystem::path(file).filename().string()));
    }
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ",") + n;
    return list;
}

}  // namespace text

FontRegistry::FontRegistry(FontTable table, std::string appDir)
    : table_(std::move(table)), appDir_(std::move(appDir)), set_(std::make_unique<Set>()) {}

// Set holds raw Pango and fontconfig pointers and has no destructor of its own, so they are
// released here.
FontRegistry::~FontRegistry() { set_->release(); }

FontRegistry::Set& FontRegistry::ready() {
    // Only the folder's path is compared, so files changed inside the same folder do not cause a
    // rebuild.
    const std::string dir = appDir_ + "/" + table_.folder;
    if (!set_->map || set_->dir != dir) text::build(*set_, table_, dir);
    return *set_;
}

const FontClass* FontRegistry::findClass(const std::string& name) const {
    for (const FontClass& c : table_.classes)
        if (name == c.name) return &c;
    return nullptr;
}

// Succeeds only when the class's family really resolves to its own file. A failure is not recorded
// as registered, so a later call checks again, though the missing file is reported just once.
bool FontRegistry::registerFont(const std::string& className) {
    const FontClass* c = findClass(className);
    if (!c) {
        report("no embedded font class \"" + className + "\"");
        return false;
    }
    Set& set = ready();
    if (set.registered.count(className)) return true;
    std::string file = resolve(c->family, c->bold);
    // Fontconfig answers with the nearest font even when the wanted one is absent, so the file
    // name has to be compared: a class needing "Title.ttf" fails if the match is "Body.ttf". A
    // class that names no file needs only a symbol font to exist.
    bool ok = c->file.empty() ? !set.symbolFamily.empty() : std::filesystem::path(file).filename() == c->file;
    if (!ok) {
        // Marking the family keeps pangoFamilies() from reporting the same gap a second time.
        set.warned.insert(text::folded(c->family));
        if (set.warned.insert("class " + c->name).second)
            report("font class " + c->name + " needs " +
                   (c->file.empty() ? std::string("a font with the symbol characters") : c->file) + " in " + set.dir);
        return false;
    }
    set.registered.insert(className);
    return true;
}

bool FontRegistry::isRegistered(const std::string& className) {
    // Calling ready() first matters: a changed folder clears the registrations before they are
    // looked up.
    Set& set = ready();
    return set.registered.count(className) > 0;
}

std::string FontRegistry::resolve(const std::string& family, bool bold) {
    return text::matchFile(ready().config, text::familyNames(family), bold);
}

// Reads the table alone, so it works before any font is loaded; an unknown class gives an empty
// string.
std::string FontRegistry::familyOf(const std::string& className) const {
    const FontClass* c = findClass(className);
    return c ? c->family : "";
}

}  // namespace rt
