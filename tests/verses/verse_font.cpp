/*
 * Asks the shipped verse font, through HarfBuzz, which letters a code point's glyph is named after
 * and which glyphs a text shapes to. Both answers come from one font object, built on first use
 * and kept until the process ends. Callers get plain copies and own no HarfBuzz object.
 */
#include "tests/verses/verse_font.h"

#include <hb.h>

#include <cstdlib>
#include <memory>

namespace testutil {
namespace {

struct FontDeleter {
    void operator()(hb_font_t* f) const { hb_font_destroy(f); }
};

hb_font_t* verseFont() {
    static const std::unique_ptr<hb_font_t, FontDeleter> font = [] {
        hb_blob_t* blob = hb_blob_create_from_file(PELUMARA_SOURCE_DIR "/app/fonts/Sanskrit2003.ttf");
        hb_face_t* face = hb_face_create(blob, 0);
        hb_font_t* f = hb_font_create(face);
        // The font holds its own reference to the face, and the face to the blob.
        hb_face_destroy(face);
        hb_blob_destroy(blob);
        return std::unique_ptr<hb_font_t, FontDeleter>(f);
    }();
    return font.get();
}

}  // namespace

std::u32string glyphLetters(char32_t c) {
    hb_codepoint_t glyph = 0;
    if (!hb_font_get_nominal_glyph(verseFont(), c, &glyph)) return {};
    char name[64] = {};
    if (!hb_font_get_glyph_name(verseFont(), glyph, name, sizeof name)) return {};
    std::string n(name);
    n = n.substr(0, n.find('.'));
    // "uni0924094D0924" has 12 digits after its prefix, so it gives three letters.
    if (n.size() < 7 || n.compare(0, 3, "uni") != 0 || (n.size() - 3) % 4 != 0) return {};
    std::u32string letters;
    for (size_t i = 3; i < n.size(); i += 4) {
        char* end = nullptr;
        const std::string hex = n.substr(i, 4);
        const unsigned long cp = std::strtoul(hex.c_str(), &end, 16);
        // Parsing stops at the first character that is no hex digit, which rejects the whole name.
        if (end != hex.c_str() + 4) return {};
        letters.push_back(static_cast<char32_t>(cp));
    }
    return letters;
}

std::vector<unsigned> shapedGlyphs(const std::u32string& text) {
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()), 0,
                        static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buf);
    hb_shape(verseFont(), buf, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    std::vector<unsigned> glyphs;
    // After shaping this field holds a glyph index, no longer a code point.
    for (unsigned i = 0; i < count; ++i) glyphs.push_back(info[i].codepoint);
    hb_buffer_destroy(buf);
    return glyphs;
}

}  // namespace testutil
