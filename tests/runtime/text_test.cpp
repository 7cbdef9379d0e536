// Rich text and text fields: the app's own fonts, layout, drawing, and the layout cache.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "runtime/display/DisplayObject.h"
#include "runtime/display/Renderer.h"
#include "runtime/text/RichText.h"
#include "runtime/text/Layout.h"
#include "runtime/util/Paths.h"
#include "runtime/text/Fonts.h"
#include "tests/support/runtime_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace rt;

// Sample lines in the forms the verse clips use (composed from common words).
// Conjuncts (jña, kṣa, dya, rma) and the private-use sign between two consonants, as in sa + U+E367 + ma.
const std::string kDevanagariLine = "ज्ञानं धर्मः क्षमा विद्या स\uE367मृतिः ॥";
// Every transliteration letter the verse font must carry.
const std::string kIastLine = "jñānaṃ śūraḥ paṭu tṛṣṇā nīram ॥";
// The ten Devanagari digits stand between single and double dandas, so one line checks both the
// punctuation and the numerals of the verse font.
const std::string kDigitsLine = "। ॥ ०१२३४५६७८९ ॥";
const std::string kHindiParagraph =
    "ज्ञान का दीपक मन के अंधकार को दूर करता है। जो व्यक्ति धैर्य और क्षमा से जीवन जीता है, वह हर कठिनाई में "
    "शांत रहता है और दूसरों को भी सही मार्ग दिखाता है। सत्य का पालन करने वाला सदा निर्भय रहता है।";

// Adds nothing to the fixture and only gives these tests their own suite name. Several of them
// compare cache counters with absolute numbers, such as one layout after one draw, so each test
// must start with an empty text cache and counters at zero.
class TextTest : public RuntimeFixture {
protected:
};

RichTextFormat verseFormat(double width) {
    RichTextFormat f;
    f.paragraph = false;
    f.width = width;
    f.height = 43.05;
    f.inset = 2;
    f.valign = VAlign::Top;
    f.align = TextAlign::Center;
    f.lastLineAlign = TextAlign::Start;
    f.lineHeightPercent = 175;
    return f;
}

// A background of plain 0 has zero alpha and means no background at all, while rgb(0x000000) is
// opaque black. The two are not interchangeable, as DescribeGivesTextBoxAndStyle shows by
// expecting null for the first.
SpanStyle verseStyle(bool highlight) {
    SpanStyle s;
    s.family = "Sanskrit 2003";
    s.size = 20;
    s.color = highlight ? rgb(0xffffff) : rgb(0x000000);
    s.background = highlight ? rgb(0xff0000) : 0;
    return s;
}

// A wrapped paragraph, justified but for its last line. With hindiStyle's size of 30, a line is 30
// * 1.18833 = 35.65 units high, so the 207.5 units between the insets hold five whole lines.
RichTextFormat hindiFormat() {
    RichTextFormat f;
    f.paragraph = true;
    f.width = 1091.6;
    f.height = 211.5;
    f.inset = 2;
    f.valign = VAlign::Middle;
    f.align = TextAlign::Justify;
    f.lastLineAlign = TextAlign::Start;
    f.lineHeightPercent = 118.833333;
    f.locale = "en_GB";
    return f;
}

// Mangal is an alias in suiteConfig for Noto Sans Devanagari, so together with bold this style
// must draw from NotoSansDevanagari-Bold.ttf.
SpanStyle hindiStyle() {
    SpanStyle s;
    s.family = "Mangal";
    s.size = 30;
    s.bold = true;
    s.kerning = false;
    return s;
}

// A white canvas that an object is drawn on at a pixel scale, as the stage draws it.
struct Canvas {
    // Size in device pixels, rounded up so that a fractional box is not cut: a height of 43.05
    // gives 44 rows at scale 1 and 87 at scale 2, since 86.1 is rounded up as well.
    int w, h;
    double scale;
    cairo_surface_t* surface;

    Canvas(double width, double height, double s = 1, uint32_t background = 0xFFFFFFFF)
        : w(static_cast<int>(std::ceil(width * s))), h(static_cast<int>(std::ceil(height * s))), scale(s) {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(surface);
        setSource(cr, background);
        // SOURCE replaces the pixels, alpha included, instead of blending the background over the
        // transparent surface that cairo creates.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    ~Canvas() { cairo_surface_destroy(surface); }
    // The canvas owns its surface, and a copy would destroy the same surface a second time.
    // Deleting the copy constructor also leaves the class without an implicit move, so canvases
    // are passed by reference.
    Canvas(const Canvas&) = delete;

    // Draws over whatever is already there; each call has a cairo context of its own, so no
    // transform carries over to the next. The scale is set before the translation, which makes x
    // and y units of the stage rather than pixels: x = 10 at scale 2 begins at pixel 20.
    void draw(const DisplayObject& o, double x = 0, double y = 0) {
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, x, y);
        RenderContext rc{cr, scale};
        o.render(rc);
        cairo_destroy(cr);
        // Cairo may hold back drawing, so the surface has to be flushed before at() reads its
        // memory directly.
        cairo_surface_flush(surface);
    }
    // 0xAARRGGBB, premultiplied (all drawing here is over an opaque canvas).
    uint32_t at(int x, int y) const {
        // The stride counts bytes and may be more than four times the width, so the row is found
        // on the byte pointer before the cast to pixels. Nothing checks the range here: x and y
        // must lie inside w and h.
        auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                                      y * cairo_image_surface_get_stride(surface));
        return row[x];
    }
    struct Box {
        // The starting values are an empty box that the first pixel overwrites through min and
        // max. As both ends are inclusive, the centre needs the added one: columns 0 to 9 have
        // their centre at 5, not at 4.5.
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive
        bool empty() const { return x1 < 0; }
        double cx() const { return (x0 + x1 + 1) / 2.0; }
        double cy() const { return (y0 + y1 + 1) / 2.0; }
    };
    // Bounding box of the pixels that satisfy pred, searched in rows y0 to y1 inclusive and over
    // the full width. A negative y1 means down to the last row, and rows outside the canvas are
    // left out, so a range beyond the text gives an empty box and not a bad read.
    Box boxOf(const std::function<bool(uint32_t)>& pred, int y0 = 0, int y1 = -1) const {
        Box b;
        if (y1 < 0) y1 = h - 1;
        for (int y = std::max(0, y0); y <= std::min(y1, h - 1); ++y)
            for (int x = 0; x < w; ++x)
                if (pred(at(x, y))) {
                    b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
                    b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
                }
        return b;
    }
    int count(const std::function<bool(uint32_t)>& pred) const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += pred(at(x, y));
        return n;
    }
    void save(const fs::path& p) const { cairo_surface_write_to_png(surface, p.c_str()); }
};

int red(uint32_t p) { return (p >> 16) & 255; }
int green(uint32_t p) { return (p >> 8) & 255; }
int blue(uint32_t p) { return p & 255; }
// Every channel must be below half, so for black text on white the faint edge pixels of a glyph do
// not count. Boxes found with this can be a pixel tighter than the ink; notWhite is the test that
// also takes the faintest edge.
bool dark(uint32_t p) { return red(p) < 128 && green(p) < 128 && blue(p) < 128; }
bool notWhite(uint32_t p) { return (p & 0xFFFFFF) != 0xFFFFFF; }
// The few steps of tolerance let a slightly rounded colour pass, yet a blend with a glyph or with
// the paper falls outside. A box of pure red pixels is therefore the background of a line without
// its blended edges.
bool pureRed(uint32_t p) { return red(p) > 250 && green(p) < 5 && blue(p) < 5; }
bool pureWhite(uint32_t p) { return red(p) > 250 && green(p) > 250 && blue(p) > 250; }

std::string fileName(const std::string& path) { return fs::path(path).filename().string(); }

// Creating the folder again does nothing when it exists, so this can be called before each picture
// is written.
fs::path outDir() {
    fs::path d = fs::temp_directory_path() / "pelumara-text-test";
    fs::create_directories(d);
    return d;
}

// Compares a canvas with its committed reference (written anew only with PELUMARA_UPDATE_REFS=1).
void expectMatchesReference(const Canvas& c, const std::string& name) {
    fs::path ref = fs::path(PELUMARA_SOURCE_DIR) / "tests/runtime/ref" / (name + ".png");
    fs::path actual = outDir() / (name + ".png");
    // Saved before anything is compared, so that the path named in a failure message already holds
    // this run's drawing, even when there is no reference to compare it with.
    c.save(actual);
    const char* update = std::getenv("PELUMARA_UPDATE_REFS");
    if (update && std::string(update) == "1") {
        fs::create_directories(ref.parent_path());
        c.save(ref);
        return;
    }
    cairo_surface_t* r = cairo_image_surface_create_from_png(ref.c_str());
    // Cairo reports an unreadable file through the status of the surface it returns and not by a
    // null pointer, so the status is asked before the sizes and pixels. A failed ASSERT leaves
    // only this helper; the test that called it goes on.
    ASSERT_EQ(cairo_surface_status(r), CAIRO_STATUS_SUCCESS)
        << "no reference " << ref << " (PELUMARA_UPDATE_REFS=1 writes it); this run drew " << actual;
    ASSERT_EQ(cairo_image_surface_get_width(r), c.w) << name;
    ASSERT_EQ(cairo_image_surface_get_height(r), c.h) << name;
    // A pixel counts as differing when its worst channel is more than 48 off, and ink is the
    // number of reference pixels that are not paper. One percent of the ink may differ, but never
    // fewer than ten pixels are allowed: 25000 drawn pixels allow 250, and 600 allow 10 rather
    // than 6.
    int differing = 0, ink = 0;
    const int stride = cairo_image_surface_get_stride(r);
    // The top left pixel stands for the background, so a drawing compared here must leave that
    // corner bare.
    const uint32_t paper = c.at(0, 0);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            uint32_t a = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(r) + y * stride)[x];
            uint32_t b = c.at(x, y);
            int d = std::max({std::abs(red(a) - red(b)), std::abs(green(a) - green(b)), std::abs(blue(a) - blue(b))});
            differing += d > 48;
            ink += a != paper;
        }
    cairo_surface_destroy(r);
    // Rasterisers differ a little from version to version, at the glyphs' edges; a moved line or a glyph
    // shaped otherwise changes far more.
    EXPECT_LE(differing, std::max(10, ink / 100))
        << name << ": " << differing << " of " << ink << " drawn pixels differ; see " << actual;
}

// ---- fonts ----

TEST_F(TextTest, EveryRequestedFamilyResolvesToItsBundledFile) {
    struct Case {
        const char* family;
        bool bold;
        const char* file;
    };
    // Most of these names go through the aliases of suiteConfig. The comma lists check that the
    // first usable name wins, _sans is no alias and must land on the sans-serif fonts, and the
    // lower-case Times checks that letter case does not matter in a family name.
    const Case cases[] = {
        {"Sanskrit 2003", false, "Sanskrit2003.ttf"},
        {"Constantia", false, "NotoSerif-Regular.ttf"},
        {"Constantia", true, "NotoSerif-Bold.ttf"},
        {"Mangal", false, "NotoSansDevanagari-Regular.ttf"},
        {"Mangal", true, "NotoSansDevanagari-Bold.ttf"},
        {"Arial", false, "LiberationSans-Regular.ttf"},
        {"Arial", true, "LiberationSans-Bold.ttf"},
        {"Arial, Helvetica, _sans", false, "LiberationSans-Regular.ttf"},
        {"Helvetica,Arial", true, "LiberationSans-Bold.ttf"},
        {"_sans", false, "LiberationSans-Regular.ttf"},
        {"Times New Roman", false, "LiberationSerif-Regular.ttf"},
        {"Times New Roman", true, "LiberationSerif-Bold.ttf"},
        {"times new roman", true, "LiberationSerif-Bold.ttf"},
    };
    // Both sides are made canonical because a link or a dot in one of the paths would make equal
    // folders compare unequal. The folder is checked besides the name, since a font of the same
    // file name could also be installed on the system.
    const std::string fonts = fs::canonical(appPath("fonts")).string();
    for (const Case& c : cases) {
        std::string file = Runtime::current().fonts().resolve(c.family, c.bold);
        EXPECT_EQ(fileName(file), c.file) << c.family << (c.bold ? " bold" : "");
        EXPECT_EQ(fs::canonical(file).parent_path().string(), fonts) << c.family;
    }
}

// The loop and music buttons ask for "symbol*" and show the digits and the infinity sign.
TEST_F(TextTest, SymbolResolvesToABundledFontWithInfinityAndDigits) {
    // In suiteConfig Symbol has an empty alias, which leaves the choice to the fonts that have the
    // symbol characters. The trailing star and the letter case must not change the result.
    for (const char* family : {"symbol*", "Symbol", "symbol"}) {
        std::string file = Runtime::current().fonts().resolve(family);
        ASSERT_FALSE(file.empty()) << family;
        EXPECT_EQ(fs::canonical(file).parent_path(), fs::canonical(appPath("fonts"))) << family;
        int count = 0;
        FcBlanks* blanks = nullptr;
        // Reads the character set from face 0 of the file itself, without asking a font
        // configuration, so the check does not depend on the lookup it is testing.
        FcPattern* p = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), 0, blanks, &count);
        ASSERT_NE(p, nullptr) << file;
        FcCharSet* cs = nullptr;
        // The character set found here still belongs to the pattern: it is not freed on its own,
        // and it may be read only until FcPatternDestroy below.
        ASSERT_EQ(FcPatternGetCharSet(p, FC_CHARSET, 0, &cs), FcResultMatch);
        EXPECT_TRUE(FcCharSetHasChar(cs, 0x221E)) << file;
        for (FcChar32 d = '0'; d <= '9'; ++d) EXPECT_TRUE(FcCharSetHasChar(cs, d)) << file;
        FcPatternDestroy(p);
        EXPECT_EQ(Runtime::current().fonts().resolve(family), file) << "the same family resolves alike";
    }
    // And Pango draws the button's texts from that very file.
    RichTextFormat f;
    f.width = 9;
    f.height = 22.15;
    SpanStyle s;
    s.family = "symbol*";
    s.size = 20;
    for (const char* t : {"1", "4", "∞"}) {
        auto files = text::fontFilesUsed(text::lookOf(f, {{t, s}}));
        // Exactly one file means that no glyph was borrowed from a second font, which would show
        // as another entry.
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0], Runtime::current().fonts().resolve("symbol*")) << t;
        EXPECT_EQ(RichText(f, s, t).unknownGlyphs(), 0) << t;
    }
}

TEST_F(TextTest, OnlyTheAppsFontsExist) {
    // The system has fonts for Thai; the app has none, so these letters have no glyph.
    SpanStyle s;
    s.family = "Noto Sans Thai";
    RichText thai(RichTextFormat{}, s, "สวัสดี");
    // The glyph count shows that no system font stepped in while drawing. The resolve below checks
    // the other half, that the lookup itself gives the first sans-serif family of suiteConfig for
    // an unknown name.
    EXPECT_GT(thai.unknownGlyphs(), 0);
    // A family that is not bundled lands on the bundled sans-serif, never on a system font or a random file.
    std::string file = Runtime::current().fonts().resolve("Noto Sans Thai");
    EXPECT_EQ(fs::canonical(file).parent_path(), fs::canonical(appPath("fonts")));
    EXPECT_EQ(fileName(file), "LiberationSans-Regular.ttf");
}

TEST_F(TextTest, FontClassesRegisterByName) {
    auto& reg = Runtime::current().fonts();
    const char* classes[] = {"Sanskrit2003", "Constantia", "symbol",  "Font1_38",
                             "Font_37",      "Font_39",    "Font_40", "Font_41"};
    for (const char* c : classes) {
        EXPECT_TRUE(reg.registerFont(c)) << c;
        // Registering a class a second time must succeed again and leave it registered.
        EXPECT_TRUE(reg.registerFont(c)) << c << " twice";
        EXPECT_TRUE(reg.isRegistered(c)) << c;
        EXPECT_FALSE(reg.familyOf(c).empty()) << c;
    }
    EXPECT_EQ(reg.familyOf("Sanskrit2003"), "Sanskrit 2003");
    EXPECT_EQ(fileName(reg.resolve(reg.familyOf("Sanskrit2003"))), "Sanskrit2003.ttf");
    // Class names are matched exactly, unlike family names: sanskrit2003 differs from a known
    // class only by its first letter and must still be refused.
    for (const char* bad : {"NoSuchFont", "", "sanskrit2003"}) {
        EXPECT_FALSE(reg.registerFont(bad)) << bad;
        EXPECT_FALSE(reg.isRegistered(bad)) << bad;
    }
}

TEST_F(TextTest, AMissingFontsFolderDrawsBoxesAndRegistersNothing) {
    // The folder is changed before the text is made, so its first layout already finds no fonts.
    // The same object is then measured again on the real folder: its count must fall from above
    // zero to zero, which fails if the object or the cache holds on to a layout from the earlier
    // fonts.
    setAppDir(PELUMARA_SOURCE_DIR "/no-such-app-folder");
    RichText line(verseFormat(316), verseStyle(false), kDevanagariLine);
    Canvas c(316, 44);
    c.draw(line);  // no crash
    EXPECT_GT(line.unknownGlyphs(), 0);
    EXPECT_FALSE(Runtime::current().fonts().registerFont("Sanskrit2003"));
    EXPECT_EQ(Runtime::current().fonts().resolve("Arial"), "");
    // Back on the real folder, the fonts are there again and nothing drawn with the empty set is reused.
    setAppDir(PELUMARA_SOURCE_DIR "/app");
    EXPECT_EQ(line.unknownGlyphs(), 0);
    EXPECT_TRUE(Runtime::current().fonts().registerFont("Sanskrit2003"));
}

// ---- glyph coverage, shaping and the look of the verse texts ----

TEST_F(TextTest, VerseAndTranslationTextsHaveEveryGlyph) {
    struct Case {
        const char* name;
        RichTextFormat format;
        SpanStyle style;
        std::string text;
        const char* file;  // every run comes from this file
        double width, height;
    };
    const Case cases[] = {
        {"text_devanagari_line", verseFormat(316), verseStyle(false), kDevanagariLine, "Sanskrit2003.ttf", 316, 43.05},
        {"text_iast_line", verseFormat(360), verseStyle(false), kIastLine, "Sanskrit2003.ttf", 360, 43.05},
        {"text_dandas_digits", verseFormat(262.95), verseStyle(false), kDigitsLine, "Sanskrit2003.ttf", 262.95, 43.05},
        {"text_hindi_paragraph", hindiFormat(), hindiStyle(), kHindiParagraph, "NotoSansDevanagari-Bold.ttf", 1091.6,
         211.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichText t(c.format, c.style, c.text);
        EXPECT_EQ(t.unknownGlyphs(), 0);
        // Asked at scale 2 as well, the scale at which the canvas below draws the text.
        EXPECT_EQ(t.unknownGlyphs(2), 0);
        for (const std::string& f : text::fontFilesUsed(text::lookOf(c.format, t.spans()))) EXPECT_EQ(fileName(f), c.file);
        Canvas canvas(c.width, c.height, 2);
        canvas.draw(t);
        // A floor for the ink drawn. When the references are being written anew there is no
        // comparison, and a blank canvas would otherwise pass and become the reference.
        EXPECT_GT(canvas.count(dark), 100);
        expectMatchesReference(canvas, c.name);
    }
}

TEST_F(TextTest, PrivateUseSignJoinsAConjunctAsTheViramaDoes) {
    // U+E367 between two consonants lays out as their conjunct written with the virama: no box, and
    // narrower than the two letters side by side.
    RichTextFormat f = verseFormat(200);
    RichText withSign(f, verseStyle(false), "स\uE367म");
    RichText virama(f, verseStyle(false), "स्म");
    RichText apart(f, verseStyle(false), "सम");
    EXPECT_EQ(withSign.unknownGlyphs(), 0);
    EXPECT_NEAR(withSign.textWidth(), virama.textWidth(), 0.01);
    // The margin of 5 units is far above rounding, so a sign drawn with no width between two full
    // letters could not pass for a conjunct.
    EXPECT_LT(withSign.textWidth(), apart.textWidth() - 5);
}

TEST_F(TextTest, HighlightIsWhiteOnRedAndCentredInTheTopOfItsBox) {
    const double w = 316;
    RichText hl(verseFormat(w), verseStyle(true), kDevanagariLine);
    RichText line(verseFormat(w), verseStyle(false), kDevanagariLine);
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        Canvas c(w, 43.05, scale);
        c.draw(hl);
        // Only the drawing at scale 2 has a reference; scale 1 is checked by the measurements that
        // follow.
        if (scale == 2) expectMatchesReference(c, "text_highlight");
        Canvas::Box redBox = c.boxOf(pureRed);
        ASSERT_FALSE(redBox.empty());
        // The background fills the laid-out line: one line of 175% of 20 from the top inset, centred.
        EXPECT_NEAR(redBox.y0, 2 * scale, 1);
        EXPECT_NEAR(redBox.y1 + 1 - redBox.y0, 35 * scale, 1.5);
        EXPECT_NEAR(redBox.cx(), w / 2 * scale, 1.5);
        EXPECT_NEAR(redBox.x1 + 1 - redBox.x0, hl.textWidth() * scale, 2);
        // White glyph pixels inside the red, and nothing but red and white (and their blends) there.
        Canvas::Box whiteInside;
        int whites = 0, foreign = 0;
        // The outermost rows and columns of the red box are left out, so the white counted is that
        // of the glyphs and not of the paper around them.
        for (int y = redBox.y0 + 1; y < redBox.y1; ++y)
            for (int x = redBox.x0 + 1; x < redBox.x1; ++x) {
                uint32_t p = c.at(x, y);
                bool glyph = pureWhite(p);
                whites += glyph;
                // A blend of red and white keeps red at 255 and green equal to blue.
                foreign += !(red(p) > 250 && std::abs(green(p) - blue(p)) < 4);
            }
        // The number of white pixels grows with the area, hence the square of the scale: more than
        // 150 at scale 1 and more than 600 at scale 2.
        EXPECT_GT(whites, 150 * scale * scale);
        EXPECT_EQ(foreign, 0);
        // The black line's ink is centred in the box too, at the same place as the highlight's.
        Canvas plain(w, 43.05, scale);
        plain.draw(line);
        Canvas::Box ink = plain.boxOf(dark);
        ASSERT_FALSE(ink.empty());
        // The tolerance is two units here because ink is not centred as exactly as the line is:
        // the first and last glyphs leave different gaps beside them.
        EXPECT_NEAR(ink.cx(), w / 2 * scale, 2 * scale);
        EXPECT_GE(ink.y0, redBox.y0);
        EXPECT_LE(ink.y1, redBox.y1);
    }
}

TEST_F(TextTest, TransparentBackgroundDrawsNothing) {
    SpanStyle none = verseStyle(false), clear = verseStyle(false);
    // Green with zero alpha: if the alpha were ignored anywhere on the way, the green would show
    // against black text on white. The comparison pixel by pixel also catches a background that
    // merely disturbs the edges of the glyphs.
    clear.background = rgba(0x00ff00, 0);
    Canvas a(316, 44), b(316, 44);
    a.draw(RichText(verseFormat(316), none, kIastLine));
    b.draw(RichText(verseFormat(316), clear, kIastLine));
    EXPECT_EQ(a.count([](uint32_t p) { return green(p) > red(p) + 10; }), 0);
    EXPECT_EQ(b.count([](uint32_t p) { return green(p) > red(p) + 10; }), 0);
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) ASSERT_EQ(a.at(x, y), b.at(x, y)) << x << "," << y;
}

// ---- layout ----

TEST_F(TextTest, LineHeightIsAPercentageOfTheFontSize) {
    struct Case {
        const char* family;
        double size, percent;
    };
    // The height must come from the size and the percentage, not from the ascent and descent of
    // the font: 20 at 175 percent gives 35 and 20 at 120 percent gives 24, for fonts of quite
    // different proportions. Three lines give three times that, with nothing added between them.
    for (const Case& c : {Case{"Sanskrit 2003", 20, 175}, Case{"Arial", 20, 120}, Case{"Mangal", 35, 118.833333},
                          Case{"Times New Roman", 18, 114.722222}}) {
        SCOPED_TRACE(c.family);
        RichTextFormat f;
        f.lineHeightPercent = c.percent;
        SpanStyle s;
        s.family = c.family;
        s.size = c.size;
        EXPECT_NEAR(RichText(f, s, "ab").textHeight(), c.size * c.percent / 100, 0.05);
        EXPECT_NEAR(RichText(f, s, "ab\ncd\nef").textHeight(), 3 * c.size * c.percent / 100, 0.1);
    }
}

TEST_F(TextTest, PointTextBreaksOnlyAtLineEndsParagraphTextWraps) {
    const std::string longText = "one two three four five six seven eight nine ten eleven twelve";
    RichTextFormat f;
    f.width = 120;
    f.height = 200;
    f.lineHeightPercent = 150;
    SpanStyle s;
    s.family = "Arial";
    s.size = 20;
    RichText point(f, s, longText);
    EXPECT_NEAR(point.textHeight(), 30, 0.05);
    // The box of 120 has 116 units between its insets. Point text must run past that on a single
    // line, while the paragraph below must keep within it and therefore needs at least four lines.
    EXPECT_GT(point.textWidth(), 116);
    // A carriage return, a line feed and the pair of them each end one line. The text has four
    // lines, 120 units high; counting the pair as two breaks would give 150.
    RichText pointLines(f, s, "one\rtwo\nthree\r\nfour");
    EXPECT_NEAR(pointLines.textHeight(), 4 * 30, 0.1);
    f.paragraph = true;
    RichText para(f, s, longText);
    EXPECT_GE(para.textHeight(), 4 * 30 - 0.1);
    EXPECT_LE(para.textWidth(), 116 + 0.01);
}

TEST_F(TextTest, WhitespaceIsKeptAsGiven) {
    RichTextFormat f;
    f.width = 400;
    SpanStyle s;
    s.family = "Sanskrit 2003";
    s.size = 20;
    // The same words with single inner space only. Each text in the loop adds at least one space
    // to it, and more than 2 units of extra width show that the space was neither trimmed at an
    // end nor merged with its neighbour.
    const double base = RichText(f, s, "a b").textWidth();
    for (const char* t : {" a b", "a b ", "a  b", "  a b  "}) {
        RichText r(f, s, t);
        EXPECT_EQ(r.text(), t);
        EXPECT_GT(r.textWidth(), base + 2) << '"' << t << '"';
    }
}

// Lines of ink, found by scanning rows, for a text whose lines are `pitch` pixels apart.
std::vector<Canvas::Box> inkLines(const Canvas& c, double top, double pitch, int lines) {
    std::vector<Canvas::Box> out;
    for (int i = 0; i < lines; ++i)
        out.push_back(c.boxOf(dark, static_cast<int>(top + i * pitch), static_cast<int>(top + (i + 1) * pitch) - 1));
    return out;
}

TEST_F(TextTest, ParagraphAlignment) {
    // A few lines in a 200-wide box (inset 2), 30 apart; where each line's ink lies, set against the same
    // paragraph aligned to the start, whose lines end where their words end.
    const std::string t = "Rivers run to the sea and the sea gives rain back to the hills where rivers begin";
    RichTextFormat f;
    f.paragraph = true;
    f.width = 200;
    f.height = 150;
    f.lineHeightPercent = 150;
    SpanStyle s;
    s.family = "Arial";
    s.size = 20;
    RichText probe(f, s, t);
    // The number of lines is measured rather than fixed, because the wrapping depends on the font.
    // At 150 percent of 20 each line takes 30 units.
    const int lines = static_cast<int>(std::lround(probe.textHeight() / 30));
    ASSERT_GE(lines, 3);
    Canvas natural(200, 150);
    natural.draw(probe);
    const auto start = inkLines(natural, 2, 30, lines);
    // How far the ink of a line can move right before it meets the inset edge at 198. Ink whose
    // last column is 150 leaves 198 - 151 = 47, so aligned to the end it should move by 47 and
    // centred by 23.5.
    auto slack = [&](int i) { return 198 - (start[static_cast<size_t>(i)].x1 + 1); };
    ASSERT_GT(slack(lines - 1), 30) << "the last line must be short for this test to tell the alignments apart";
    int slackLines = 0;
    for (int i = 0; i + 1 < lines; ++i) slackLines += slack(i) > 8;
    ASSERT_GT(slackLines, 0) << "some full line must have room to stretch";
    // Each kind of last line is tried with a justified paragraph. The last two pairs check that a
    // centred or end-aligned paragraph does not take its last line from lastLineAlign, which is
    // set to Start there.
    for (auto [align, last] : {std::pair{TextAlign::Justify, TextAlign::Start}, {TextAlign::Justify, TextAlign::Center},
                               {TextAlign::Justify, TextAlign::End}, {TextAlign::Justify, TextAlign::Justify},
                               {TextAlign::Center, TextAlign::Start}, {TextAlign::End, TextAlign::Start}}) {
        SCOPED_TRACE(static_cast<int>(align) * 10 + static_cast<int>(last));
        f.align = align;
        f.lastLineAlign = last;
        Canvas c(200, 150);
        c.draw(RichText(f, s, t));
        auto boxes = inkLines(c, 2, 30, lines);
        for (int i = 0; i < lines; ++i) {
            const auto& b = boxes[static_cast<size_t>(i)];
            const auto& n = start[static_cast<size_t>(i)];
            ASSERT_FALSE(b.empty()) << "line " << i;
            // The alignment that this line should really show: lastLineAlign rules only the last
            // line of a justified paragraph, and all other lines follow align.
            TextAlign a = align == TextAlign::Justify ? (i == lines - 1 ? last : TextAlign::Justify) : align;
            switch (a) {
                case TextAlign::Justify:
                    EXPECT_NEAR(b.x0, n.x0, 1) << "line " << i;
                    // The ink may end a little before 198, since the last glyph usually has some
                    // empty space on its right.
                    EXPECT_GE(b.x1, 195) << "line " << i;
                    break;
                case TextAlign::Start:
                    EXPECT_NEAR(b.x0, n.x0, 1) << "line " << i;
                    EXPECT_NEAR(b.x1, n.x1, 1) << "line " << i;
                    break;
                case TextAlign::End:
                    // Both ends must move by the same amount, which shows that the line was
                    // shifted whole and its words were not spread.
                    EXPECT_NEAR(b.x0, n.x0 + slack(i), 1.5) << "line " << i;
                    EXPECT_NEAR(b.x1, n.x1 + slack(i), 1.5) << "line " << i;
                    break;
                case TextAlign::Center:
                    EXPECT_NEAR(b.x0, n.x0 + slack(i) / 2.0, 1.5) << "line " << i;
                    break;
            }
        }
    }
}

TEST_F(TextTest, PointTextAlignsInItsBox) {
    RichTextFormat f;
    f.width = 300;
    f.height = 40;
    f.inset = 2;
    SpanStyle s;
    s.family = "Arial";
    s.size = 20;
    s.background = rgb(0xff0000);  // shows the laid-out line
    // The second value is a left edge only when it is not negative; -1 stands for centred and -2
    // for against the right inset. Those two edges depend on the measured width and are worked out
    // below.
    for (auto [align, x0] : {std::pair{TextAlign::Start, 2.0}, {TextAlign::Center, -1.0}, {TextAlign::End, -2.0}}) {
        f.align = align;
        RichText r(f, s, "Ganga");
        Canvas c(300, 40);
        c.draw(r);
        auto b = c.boxOf(pureRed);
        ASSERT_FALSE(b.empty());
        double w = r.textWidth();
        double expected = x0 >= 0 ? 2 : x0 == -1 ? (300 - w) / 2 : 300 - 2 - w;
        EXPECT_NEAR(b.x0, expected, 1) << static_cast<int>(align);
    }
    // Wider than its box, centred point text overflows both sides evenly.
    f.align = TextAlign::Center;
    // The box now spans 80 to 120 on the canvas, with its centre at 100. The line must keep that
    // centre while starting left of 80, so it is neither pushed to the inset nor cut at the box.
    f.width = 40;
    RichText wide(f, s, "Himalaya");
    Canvas c(200, 40);
    c.draw(wide, 80, 0);
    auto b = c.boxOf(pureRed);
    EXPECT_NEAR(b.cx(), 100, 1);
    EXPECT_LT(b.x0, 80);
}

TEST_F(TextTest, VerticalAlignment) {
    RichTextFormat f;
    f.paragraph = true;
    f.width = 200;
    f.height = 100;
    f.inset = 2;
    f.lineHeightPercent = 150;
    SpanStyle s;
    s.family = "Mangal";
    s.size = 20;
    s.background = rgb(0xff0000);
    // The insets leave 96 units, from 2 to 98, and the line is 30 high. It starts at 2 at the top,
    // at 2 + (96 - 30) / 2 = 35 in the middle, and at 98 - 30 = 68 at the bottom.
    for (auto [v, top] : {std::pair{VAlign::Top, 2.0}, {VAlign::Middle, 35.0}, {VAlign::Bottom, 68.0}}) {
        f.valign = v;
        Canvas c(200, 100);
        c.draw(RichText(f, s, "धर्म"));
        auto b = c.boxOf(pureRed);
        ASSERT_FALSE(b.empty());
        EXPECT_NEAR(b.y0, top, 1) << static_cast<int>(v);
        EXPECT_NEAR(b.y1 + 1 - b.y0, 30, 1);
    }
}

TEST_F(TextTest, SpansKeepTheirOwnStyle) {
    RichTextFormat f;
    f.width = 400;
    f.height = 40;
    SpanStyle blueStyle;
    blueStyle.family = "Arial";
    blueStyle.size = 20;
    blueStyle.color = rgb(0x0000ff);
    SpanStyle boldRed = blueStyle;
    boldRed.bold = true;
    boldRed.color = rgb(0xff0000);
    boldRed.background = rgb(0x00ff00);
    RichText r(f, {{"Veda ", blueStyle}, {"Veda", boldRed}});
    EXPECT_EQ(r.text(), "Veda Veda");
    Canvas c(400, 40);
    c.draw(r);
    // The limits are strict enough to leave out blended edge pixels, so that each box belongs to
    // one colour: the ink of the first span, the ink of the second, or the background of the
    // second.
    auto blueInk = c.boxOf([](uint32_t p) { return blue(p) > 200 && red(p) < 60 && green(p) < 60; });
    auto redInk = c.boxOf([](uint32_t p) { return red(p) > 200 && blue(p) < 60 && green(p) < 60; });
    auto greenBg = c.boxOf([](uint32_t p) { return green(p) > 250 && red(p) < 5 && blue(p) < 5; });
    ASSERT_FALSE(blueInk.empty() || redInk.empty() || greenBg.empty());
    EXPECT_LT(blueInk.x1, redInk.x0);
    EXPECT_LT(blueInk.x1, greenBg.x0);  // the background covers its own span only
    EXPECT_GE(redInk.x0, greenBg.x0);
    EXPECT_LE(redInk.x1, greenBg.x1 + 2);  // a glyph may overhang its advance a little
    // Bold is wider than regular.
    EXPECT_GT(redInk.x1 - redInk.x0, blueInk.x1 - blueInk.x0);
    EXPECT_GT(RichText(f, boldRed, "Veda").textWidth(), RichText(f, blueStyle, "Veda").textWidth());
    // setText keeps the first span's style.
    r.setText("Agni");
    ASSERT_EQ(r.spans().size(), 1u);
    EXPECT_EQ(r.spans()[0].style.color, rgb(0x0000ff));
    EXPECT_EQ(r.text(), "Agni");
}

TEST_F(TextTest, TextIsDrawnAtTheDevicePixelScale) {
    // The verse line drawn at twice the pixel scale is the line laid out at twice the size, not an enlargement.
    RichText line(verseFormat(316), verseStyle(false), kIastLine);
    // Width, height, inset and font size are doubled, but not the line height, which is a
    // percentage of the size and doubles with it.
    RichTextFormat big = verseFormat(632);
    big.height = 86.1;
    big.inset = 4;
    SpanStyle bigStyle = verseStyle(false);
    bigStyle.size = 40;
    RichText twice(big, bigStyle, kIastLine);
    Canvas a(316, 43.05, 2), b(632, 86.1, 1);
    a.draw(line);
    b.draw(twice);
    ASSERT_EQ(a.w, b.w);
    int differing = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) differing += std::abs(red(a.at(x, y)) - red(b.at(x, y))) > 32;
    EXPECT_LT(differing, a.w * a.h / 500);
    // A scaled parent counts like the device's scale: the holder scaled 2 on a 1x stage shares the 2x raster.
    auto holder = make<Container>();
    holder->scaleX = holder->scaleY = 2;
    holder->addChild(make<RichText>(verseFormat(316), verseStyle(false), kIastLine));
    Canvas viaHolder(632, 87, 1);
    // Taken after the line was drawn at scale 2, which left its raster in the cache. The holder
    // doubles a context of scale 1, so the text in it needs the same raster, and the count must
    // not move.
    const size_t layouts = textCacheStats().layouts;
    cairo_t* cr = cairo_create(viaHolder.surface);
    RenderContext rc{cr, 1};
    holder->renderWithTransform(rc);
    cairo_destroy(cr);
    EXPECT_EQ(textCacheStats().layouts, layouts);
}

// ---- the cache ----

TEST_F(TextTest, AFreshObjectWithTheSameTextIsNotLaidOutAgain) {
    Canvas c(316, 44);
    c.draw(RichText(verseFormat(316), verseStyle(true), kDevanagariLine));
    // The first draw is the one layout and no hit, so the thirty fresh objects below must give
    // exactly thirty hits.
    EXPECT_EQ(textCacheStats().layouts, 1u);
    for (int i = 0; i < 30; ++i) {
        auto again = make<RichText>(verseFormat(316), verseStyle(true), kDevanagariLine);
        c.draw(*again);
    }
    EXPECT_EQ(textCacheStats().layouts, 1u);
    EXPECT_EQ(textCacheStats().hits, 30u);
    // Any change of text, style, format or scale is another layout.
    c.draw(RichText(verseFormat(316), verseStyle(false), kDevanagariLine));
    c.draw(RichText(verseFormat(300), verseStyle(true), kDevanagariLine));
    c.draw(RichText(verseFormat(316), verseStyle(true), kDevanagariLine + " "));
    Canvas c2(316, 44, 2);
    c2.draw(RichText(verseFormat(316), verseStyle(true), kDevanagariLine));
    // The first layout and one for each of the four changes: the style, the width, a trailing
    // space in the text, and the scale. None replaces another, so the cache holds all five.
    EXPECT_EQ(textCacheStats().layouts, 5u);
    EXPECT_EQ(textCacheStats().entries, 5u);
}

TEST_F(TextTest, TheCacheIsBounded) {
    setTextCacheLimits(3, 64u << 20);
    Canvas c(316, 44);
    auto drawLine = [&](int i) { c.draw(RichText(verseFormat(316), verseStyle(false), "line " + std::to_string(i))); };
    for (int i = 0; i < 5; ++i) drawLine(i);
    EXPECT_EQ(textCacheStats().entries, 3u);
    drawLine(4);  // recent: kept
    EXPECT_EQ(textCacheStats().layouts, 5u);
    drawLine(0);  // least recent: gone
    EXPECT_EQ(textCacheStats().layouts, 6u);
    // A byte bound holds too: each line takes more than a third of it.
    const size_t one = textCacheStats().bytes / 3;
    setTextCacheLimits(400, one * 2);
    EXPECT_LE(textCacheStats().bytes, one * 2);
    EXPECT_LE(textCacheStats().entries, 2u);
    setTextCacheLimits(400, 48u << 20);
}

TEST_F(TextTest, MeasuringLaysOutWithoutDrawing) {
    // A fitting search measures many starts of a text that are never shown: none of them leaves pixels.
    RichTextFormat f = hindiFormat();
    f.height = 1000;
    std::vector<double> heights;
    // The cuts are in bytes, while a Devanagari letter takes three of them in UTF-8. The loop
    // steps back over continuation bytes so that no letter is split: byte 30 is the second of its
    // letter, so the first start is 29 bytes long. The full length needs no step back.
    for (size_t bytes : {size_t{30}, size_t{90}, size_t{150}, kHindiParagraph.size()}) {
        while (bytes < kHindiParagraph.size() && (static_cast<unsigned char>(kHindiParagraph[bytes]) & 0xC0) == 0x80) --bytes;
        heights.push_back(RichText(f, hindiStyle(), kHindiParagraph.substr(0, bytes)).textHeight());
    }
    EXPECT_EQ(textCacheStats().layouts, 0u);
    EXPECT_EQ(textCacheStats().entries, 0u);
    EXPECT_EQ(textCacheStats().bytes, 0u);
    // Measures and layouts are counted apart: four texts were measured, and none of them left a
    // raster, an entry or any bytes in the cache.
    EXPECT_EQ(textCacheStats().measures, 4u);
    EXPECT_LT(heights.front(), heights.back());

    // The same text measured again, in a fresh object, is not laid out again; its width and glyph count
    // come from the same layout.
    RichText whole(f, hindiStyle(), kHindiParagraph);
    // This is the last of the four texts measured above, in another object, so the height must be
    // exactly equal and the count of measures stays at 4.
    EXPECT_EQ(whole.textHeight(), heights.back());
    EXPECT_GT(whole.textWidth(), 0);
    EXPECT_EQ(whole.unknownGlyphs(), 0);
    EXPECT_EQ(textCacheStats().measures, 4u);

    // Drawn, it has the size it was measured at; a text drawn first is measured from its raster.
    Canvas c(1092, 1000);
    c.draw(whole);
    EXPECT_EQ(textCacheStats().layouts, 1u);
    EXPECT_EQ(whole.textHeight(), heights.back());
    RichText line(verseFormat(316), verseStyle(false), kIastLine);
    Canvas c1(316, 44);
    c1.draw(line);
    const double drawnWidth = line.textWidth();
    // The width of a text that was already drawn came with its raster, so asking for it added no
    // measure.
    EXPECT_EQ(textCacheStats().measures, 4u);
    // Clearing drops the rasters but not the running counts: the width must now be measured, as
    // the fifth, and come out the same as from the raster without leaving an entry.
    clearTextCache();
    EXPECT_EQ(RichText(verseFormat(316), verseStyle(false), kIastLine).textWidth(), drawnWidth);
    EXPECT_EQ(textCacheStats().measures, 5u);
    EXPECT_EQ(textCacheStats().entries, 0u);
}

TEST_F(TextTest, ATextShownAtAChangingScaleKeepsItsLatestTwoRasters) {
    RichText title(verseFormat(316), verseStyle(false), kIastLine);
    RichText other(verseFormat(316), verseStyle(true), kIastLine);
    Canvas still(316, 44, 1.25);
    still.draw(other);
    // Seven scales from 1 to 1.375, each needing a raster of its own. With the one of the other
    // text that makes eight layouts, but only the last two of the title are kept.
    for (int step = 0; step <= 6; ++step) {
        Canvas c(316, 44, 1 + step / 16.0);
        c.draw(title);
    }
    EXPECT_EQ(textCacheStats().layouts, 8u);
    EXPECT_EQ(textCacheStats().entries, 3u) << "the other text and the title's last two scales";
    // Scales 1.375 and 1.3125 are still held and cost nothing, while scale 1 was dropped and
    // becomes the ninth layout. The other text must still be there afterwards: the rasters given
    // up are the title's own.
    for (int step : {6, 5, 0}) {
        Canvas c(316, 44, 1 + step / 16.0);
        c.draw(title);
    }
    EXPECT_EQ(textCacheStats().layouts, 9u) << "only the first scale was laid out again";
    still.draw(other);
    EXPECT_EQ(textCacheStats().layouts, 9u);
}

TEST_F(TextTest, TheByteBoundGrowsWithTheSquareOfTheRenderersScale) {
    Canvas c(316, 44);
    auto drawLine = [&](int i) { c.draw(RichText(verseFormat(316), verseStyle(false), "line " + std::to_string(i))); };
    drawLine(0);
    const size_t one = textCacheStats().bytes;
    ASSERT_GT(one, 0u);
    // Room for two and a half lines at one pixel a unit, ten at two.
    setTextCacheLimits(400, one * 5 / 2);
    // Only the renderer changes its scale; the lines are still drawn on a canvas at scale 1 and
    // take as many bytes as before. Twice the scale gives four times the bound, 4 * 2.5 = 10
    // lines, so all eight fit.
    runtime().renderer().setSize(64, 64, 2);
    for (int i = 1; i < 8; ++i) drawLine(i);
    EXPECT_EQ(textCacheStats().entries, 8u);
    runtime().renderer().setSize(64, 64, 1);
    // Back at scale 1 the bound is two and a half lines again. Drawing one more line makes the
    // cache meet it, and two whole lines are what fits.
    drawLine(8);
    EXPECT_EQ(textCacheStats().entries, 2u);
    EXPECT_LE(textCacheStats().bytes, one * 5 / 2);
}

// ---- text fields ----

TEST_F(TextTest, TextFieldDrawsItsDefaultFormatInsideItsBox) {
    TextFieldFormat fmt;
    fmt.family = "Arial";
    fmt.size = 40;
    fmt.color = rgb(0x000000);
    TextField row(250, 50, fmt);
    row.setText("Verse07");
    EXPECT_FALSE(row.selectable);
    EXPECT_EQ(row.unknownGlyphs(), 0);
    Canvas c(300, 80);
    c.draw(row, 10, 10);
    auto ink = c.boxOf(dark);
    ASSERT_FALSE(ink.empty());
    EXPECT_NEAR(ink.x0, 12, 2);  // two units of gutter
    EXPECT_GE(ink.y0, 10);
    // Longer than its width without wrap: cut at the box.
    TextField narrow(60, 50, fmt);
    narrow.setText("Verse16 Verse16");
    Canvas c2(300, 80);
    c2.draw(narrow, 10, 10);
    auto cut = c2.boxOf(notWhite);
    // The box is 60 by 50 at (10, 10), so its last column is 69 and its last row 59, both
    // inclusive. Searching for all that is not white also catches the faint edge of a glyph that
    // reaches past the cut.
    EXPECT_LE(cut.x1, 69);
    EXPECT_LE(cut.y1, 59);
    // Wrapped, it takes more lines.
    TextFieldFormat small = fmt;
    small.size = 12;
    TextField wrapped(60, 70, small), unwrapped(60, 70, small);
    wrapped.wordWrap = true;
    wrapped.setText("one two three four");
    unwrapped.setText("one two three four");
    Canvas cw(60, 70), cu(60, 70);
    cw.draw(wrapped);
    cu.draw(unwrapped);
    // Both fields hold the same text in the same box and differ only in wordWrap, so ink at least
    // 10 pixels lower, at a font size of 12, must come from further lines.
    EXPECT_GT(cw.boxOf(dark).y1, cu.boxOf(dark).y1 + 10);
    // Centred fields centre each line.
    small.align = TextAlign::Center;
    TextField centred(200, 30, small);
    centred.setText("Adhyay");
    Canvas cc(200, 30);
    cc.draw(centred);
    EXPECT_NEAR(cc.boxOf(dark).cx(), 100, 2);
}

// ---- descriptions and bad input ----

TEST_F(TextTest, DescribeGivesTextBoxAndStyle) {
    Json hl = Json::object();
    ASSERT_TRUE(RichText(verseFormat(316), verseStyle(true), kIastLine).describeText(hl));
    // The dumps are compared as strings, so the names of the keys, their order and the form of the
    // numbers all count. A key added to describeText has to be added here at its place.
    EXPECT_EQ(hl.dump(), Json::object()
                             .set("text", kIastLine)
                             .set("width", 316)
                             .set("height", 43.05)
                             .set("family", "Sanskrit 2003")
                             .set("size", 20)
                             .set("color", "#ffffff")
                             .set("background", "#ff0000")
                             .dump());
    // Both colours have zero alpha, one with no colour in it and one with red. Either must be
    // described as null and not as a colour that is never seen.
    for (Color bg : {Color{0}, rgba(0xff0000, 0)}) {
        SpanStyle s = verseStyle(false);
        s.background = bg;
        Json d = Json::object();
        RichText(verseFormat(262.95), s, "x").describeText(d);
        EXPECT_NE(d.dump().find("\"color\":\"#000000\",\"background\":null"), std::string::npos) << d.dump();
    }
    TextField field(250, 50, {"Arial", 40, false, rgb(0x336633)});
    field.setText("Verse01");
    Json f = Json::object();
    ASSERT_TRUE(field.describeText(f));
    EXPECT_NE(f.dump().find("\"text\":\"Verse01\""), std::string::npos);
    EXPECT_NE(f.dump().find("\"color\":\"#336633\""), std::string::npos);
}

TEST_F(TextTest, BadInputDrawsWithoutHarm) {
    Canvas c(200, 50);
    // Broken UTF-8 and a NUL: drawn with replacement marks, the text itself kept as given.
    const std::string broken = std::string("ab\xC3(\xFF") + '\0' + "cd";
    RichText r(verseFormat(200), verseStyle(false), broken);
    c.draw(r);
    EXPECT_EQ(r.text(), broken);
    EXPECT_GT(c.count(dark), 10);
    // Empty text, absurd sizes and boxes.
    SpanStyle s = verseStyle(true);
    c.draw(RichText(verseFormat(200), s, ""));
    // From here on the point is that each call returns: a size that is not a number, negative or
    // huge, then a box with a negative width, an inset far larger than the box and a line height
    // that is not a number. What they look like is not checked.
    s.size = std::nan("");
    c.draw(RichText(verseFormat(200), s, "x"));
    s.size = -5;
    c.draw(RichText(verseFormat(200), s, "x"));
    s.size = 1e9;
    c.draw(RichText(verseFormat(200), s, "x"));
    RichTextFormat f = verseFormat(-10);
    f.paragraph = true;
    f.inset = 1e6;
    f.lineHeightPercent = std::nan("");
    c.draw(RichText(f, verseStyle(false), "x y z"));
    EXPECT_EQ(RichText(verseFormat(200), verseStyle(false), "").unknownGlyphs(), 0);
}

}  // namespace
