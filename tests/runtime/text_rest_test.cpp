// A screen at rest lets go of the fonts of the many texts laid out on the way (a fitting search tries a size
// after another), and the texts laid out after that are the very same.
#include <gtest/gtest.h>
#include <cairo.h>

#include <memory>
#include <string>

#include "runtime/display/Renderer.h"
#include "runtime/text/Layout.h"
#include "runtime/text/RichText.h"
#include "tests/support/runtime_fixture.h"

namespace {

using namespace rt;

using TextAtRest = RuntimeFixture;

const std::string kLine = "jñānaṃ śūraḥ paṭu tṛṣṇā nīram ॥";

text::TextLook lookAt(double size, const std::string& family = "Sanskrit 2003") {
    RichTextFormat f;
    f.width = 420;
    f.height = 50;
    SpanStyle s;
    s.family = family;
    s.size = size;
    s.color = rgb(0x301008);
    return text::lookOf(f, {{kLine, s}});
}

// The text drawn from its raster over a light ground, at a place off the pixel grid and scaled.
cairo_surface_t* drawn(const text::Raster& r) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 600, 80);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.95, 0.9, 0.8);
    cairo_paint(cr);
    cairo_translate(cr, 4.5, 2);
    text::drawRaster(cr, r);
    cairo_destroy(cr);
    return s;
}

// Sizes tried one after another, as a search for the size that fits tries them.
void layOutMany(size_t n, double from = 11) {
    for (size_t i = 0; i < n; ++i)
        text::metricsFor(lookAt(from + 0.37 * static_cast<double>(i), i % 2 ? "Noto Serif" : "Sanskrit 2003"), 1);
}

TEST_F(TextAtRest, FontsLetGoLayTheSameTextsAgain) {
    text::TextCache& cache = runtime().textCache();
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        clearTextCache();
        auto before = text::rasterFor(lookAt(20), scale);
        cairo_surface_t* a = drawn(*before);
        layOutMany(text::TextCache::kFontsRenewedAfter);
        EXPECT_TRUE(cache.rest()) << "the fonts of many texts laid out were kept at rest";
        EXPECT_FALSE(cache.rest()) << "fonts let go again with nothing laid out since";
        clearTextCache();
        auto after = text::rasterFor(lookAt(20), scale);
        ASSERT_NE(after, before);
        EXPECT_EQ(after->metrics.logicalWidth, before->metrics.logicalWidth);
        EXPECT_EQ(after->metrics.logicalHeight, before->metrics.logicalHeight);
        EXPECT_EQ(after->metrics.unknownGlyphs, 0);
        cairo_surface_t* b = drawn(*after);
        const FrameDifference d = compareFrames(a, b);
        EXPECT_EQ(d.most, 0) << "laid out again in new fonts: pixel " << d.x << ", " << d.y;
        cairo_surface_destroy(a);
        cairo_surface_destroy(b);
    }
    // A few texts are not worth the fonts made again.
    layOutMany(3);
    EXPECT_FALSE(cache.rest());
}

TEST_F(TextAtRest, AStillScreenLetsGoOfTheFontsOfTextsLaidOutOnTheWay) {
    auto st = std::make_shared<Stage>(300, 60);
    auto line = make<RichText>(RichTextFormat{.width = 300, .height = 50}, SpanStyle{.family = "Sanskrit 2003", .size = 20},
                               kLine);
    st->addChild(line);
    Renderer& r = runtime().renderer();
    r.setSize(300, 60, 1);
    r.render(*st);
    layOutMany(text::TextCache::kFontsRenewedAfter);
    for (int i = 0; i < 24; ++i)
        EXPECT_TRUE(r.render(*st).empty()) << "render " << i << " of a still screen drew something";
    // Within a second's worth of still renders the screen let them go: nothing is left to let go.
    EXPECT_FALSE(runtime().textCache().rest()) << "a still screen kept the fonts of the texts laid out";
    // A renderer of no runtime's screen leaves them to the screen's own.
    layOutMany(text::TextCache::kFontsRenewedAfter, 40);
    auto other = std::make_shared<Stage>(300, 60);
    Renderer aside;
    aside.setSize(300, 60, 1);
    for (int i = 0; i < 24; ++i) aside.render(*other);
    EXPECT_TRUE(runtime().textCache().rest());
}

}  // namespace
