// The app's font set: only the files of its fonts folder exist for text, every family it asks for is mapped
// on purpose, and embedded font classes are registered by name.
#pragma once

#include <fontconfig/fontconfig.h>
#include <pango/pango.h>

#include <memory>
#include <string>
#include <utility>

#include "runtime/Runtime.h"

namespace rt {

// The app's font set, made from its font table (the runtime keeps one), and the embedded font classes
// registered by class name; each class maps to a bundled font file and its family.
class FontRegistry {
public:
    // The fonts are the table's folder inside the app's folder `appDir`; a new folder rebuilds the set on its
    // next use.
    FontRegistry(FontTable table, std::string appDir);
    void setAppDir(std::string appDir) { appDir_ = std::move(appDir); }
    ~FontRegistry();
    FontRegistry(const FontRegistry&) = delete;
    FontRegistry& operator=(const FontRegistry&) = delete;

    // Registering a class twice is harmless. Unknown class names return false.
    bool registerFont(const std::string& className);
    bool isRegistered(const std::string& className);
    // The file that a requested family (and weight) resolves to, as fontconfig matches it.
    std::string resolve(const std::string& family, bool bold = false);
    // The family a registered class name serves ("" for unknown names).
    std::string familyOf(const std::string& className) const;

    // For the text module: the font set of the app's folder as it is now.
    struct Set;
    Set& ready();

private:
    const FontClass* findClass(const std::string& name) const;
    FontTable table_;
    std::string appDir_;
    std::unique_ptr<Set> set_;
};

namespace text {

// The font map over the app's own font files only; built on first use, and again when the app's folder changes.
PangoFontMap* fontMap();
FcConfig* fontConfig();
// Bumped each time the font set is rebuilt, so that nothing laid out with the old set is shown again.
unsigned fontGeneration();
// A requested family (a comma list, names may end in "*", generic names such as "_sans") as a
// Pango family list. Says once on standard error when none of its names is served by a bundled font.
std::string pangoFamilies(const std::string& requested);

}  // namespace text
}  // namespace rt
