// Art of one colour kept as its coverage: found only where it gives back the very same pixels, drawn back to
// them whatever lies below, at any alpha and under the copying operator, and used by the text cache for the
// texts of one colour alone.
#include <gtest/gtest.h>
#include <cairo.h>

#include <cmath>
#include <functional>
#include <string>

#include "runtime/display/Coverage.h"
#include "runtime/display/Renderer.h"
#include "runtime/text/Layout.h"
#include "runtime/text/RichText.h"
#include "tests/support/runtime_fixture.h"

namespace {

using namespace rt;

using Draw = std::function<void(cairo_t*)>;

// Every raster in the tests has this size, and the shapes below are placed to fit in it. The width
// of 90 is no multiple of four, so an A8 row carries padding, which the stride check further down
// has to allow for.
constexpr int kW = 90, kH = 70;

// The surface starts fully transparent, so only what draw paints has any alpha. The caller owns
// the result and must destroy it.
cairo_surface_t* rasterOf(const Draw& draw) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
    cairo_t* cr = cairo_create(s);
    draw(cr);
    cairo_destroy(cr);
    // Pending drawing has to reach memory before the pixels are read or changed directly, as one
    // test below does.
    cairo_surface_flush(s);
    return s;
}

// A frame with something of many colours below: blending shows in every channel.
cairo_surface_t* backdrop() {
    // The extra 40 by 30 leaves a border round a raster placed at (13, 7), which ends at (103, 77)
    // within 130 by 100. Drawing that spills outside the raster's rectangle therefore shows up as
    // a difference.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW + 40, kH + 30);
    cairo_t* cr = cairo_create(s);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, kW + 40, kH + 30);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.9, 0.1, 0.3, 1);
    // The middle stop is translucent, so the blending is also tried over a destination whose own
    // alpha is below one.
    cairo_pattern_add_color_stop_rgba(g, 0.5, 0.2, 0.8, 0.1, 0.6);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.1, 0.3, 0.95, 1);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    cairo_destroy(cr);
    return s;
}

void disc(cairo_t* cr, double r, double g, double b, double a) {
    cairo_set_source_rgba(cr, r, g, b, a);
    cairo_arc(cr, 45.3, 35.7, 30.2, 0, 2 * M_PI);
    cairo_fill(cr);
}

// The two circles must stay apart: their centres are about 42.5 apart and their radii add up to
// 38.3. If they met, the alpha would build up there and this would no longer be art of one
// coverage level.
void shadow(cairo_t* cr) {
    cairo_set_source_rgba(cr, 0.29, 0.06, 0.06, 0.18);
    cairo_arc(cr, 24.5, 33.2, 20, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, 66.7, 38.1, 18.3, 0, 2 * M_PI);
    cairo_fill(cr);
}

struct Case {
    const char* name;
    Draw draw;
};

// The opaque disc has to stay first, as a later test takes it by index. The empty drawing is
// listed because a raster with no visible pixel must still yield a mask.
const Case kOneColour[] = {
    {"opaque disc", [](cairo_t* cr) { disc(cr, 0.8, 0.2, 0.1, 1); }},
    {"translucent disc", [](cairo_t* cr) { disc(cr, 0.1, 0.3, 0.9, 0.55); }},
    {"white stroke", [](cairo_t* cr) {
         cairo_set_source_rgb(cr, 1, 1, 1);
         cairo_set_line_width(cr, 3.3);
         cairo_arc(cr, 45.5, 35.5, 25, 0.3, 4);
         cairo_stroke(cr);
     }},
    {"shadows", shadow},
    {"dimming veil", [](cairo_t* cr) {
         cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
         // The fractional corner gives partly covered edges: the left column is half covered, the
         // top row three quarters, and the pixel where they meet 0.5 * 0.75 = 0.375.
         cairo_rectangle(cr, 3.5, 2.25, 80, 60);
         cairo_fill(cr);
     }},
    {"nothing", [](cairo_t*) {}},
};

// What a full-colour raster drawn at (x, y) gives, and what its coverage gives there.
struct Drawn {
    // Both surfaces belong to whoever receives the struct.
    cairo_surface_t* argb;
    cairo_surface_t* mask;
};
// Draws the same art onto two equal backdrops, once from the raster and once through drawCoverage,
// so any difference comes from the drawing alone.
Drawn drawBoth(cairo_surface_t* raster, const Coverage& c, double alpha, cairo_operator_t op) {
    constexpr int x = 13, y = 7;
    Drawn d{backdrop(), backdrop()};
    cairo_t* a = cairo_create(d.argb);
    cairo_set_operator(a, op);
    cairo_set_source_surface(a, raster, x, y);
    cairo_pattern_set_filter(cairo_get_source(a), CAIRO_FILTER_NEAREST);
    // The rectangle bounds the copying operator: an unbounded paint with it would also replace the
    // backdrop outside the raster with transparency.
    cairo_rectangle(a, x, y, kW, kH);
    if (alpha >= 1) {
        cairo_fill(a);
    } else {
        // A fill takes no alpha of its own, so the rectangle becomes a clip and the paint carries
        // the alpha.
        cairo_clip(a);
        cairo_paint_with_alpha(a, alpha);
    }
    cairo_destroy(a);
    cairo_t* m = cairo_create(d.mask);
    cairo_set_operator(m, op);
    drawCoverage(m, c, x, y, alpha, CAIRO_FILTER_NEAREST);
    cairo_destroy(m);
    return d;
}

TEST(Coverage, ArtOfOneColourDrawsTheSamePixelsFromAQuarterOfTheBytes) {
    struct Way {
        double alpha;
        cairo_operator_t op;
        int most;  // levels a pixel may differ by: the alpha is applied before the coverage, not after
    };
    const Way ways[] = {{1, CAIRO_OPERATOR_OVER, 0}, {0.5, CAIRO_OPERATOR_OVER, 1}, {1, CAIRO_OPERATOR_SOURCE, 0}};
    for (const Case& c : kOneColour) {
        cairo_surface_t* raster = rasterOf(c.draw);
        const Coverage cov = coverageOf(raster);
        ASSERT_NE(cov.mask, nullptr) << c.name << ": art of one colour kept in full colour";
        EXPECT_EQ(cairo_image_surface_get_format(cov.mask), CAIRO_FORMAT_A8) << c.name;
        // Cairo pads rows to four bytes. Here an A8 row of 90 takes 92 bytes, and 92 * 4 = 368 is
        // within 360 + 12. The 12 covers up to three bytes of padding, counted four times.
        EXPECT_LE(cairo_image_surface_get_stride(cov.mask) * 4, cairo_image_surface_get_stride(raster) + 12) << c.name;
        for (const Way& w : ways) {
            const Drawn d = drawBoth(raster, cov, w.alpha, w.op);
            const FrameDifference diff = compareFrames(d.argb, d.mask);
            EXPECT_LE(diff.most, w.most) << c.name << " at alpha " << w.alpha << (w.op == CAIRO_OPERATOR_SOURCE ? ", copied" : "")
                                         << ": pixel " << diff.x << ", " << diff.y << " is " << std::hex << diff.b
                                         << " for " << diff.a;
            cairo_surface_destroy(d.argb);
            cairo_surface_destroy(d.mask);
        }
        cairo_surface_destroy(cov.mask);
        cairo_surface_destroy(raster);
    }
}

TEST(Coverage, ArtOfMoreThanOneColourStaysInFullColour) {
    const Case cases[] = {
        {"two discs", [](cairo_t* cr) {
             disc(cr, 0.8, 0.2, 0.1, 1);
             // Only blue differs from the disc, 0.2 against 0.1, and both colours are opaque.
             cairo_set_source_rgb(cr, 0.8, 0.2, 0.2);
             cairo_rectangle(cr, 60, 50, 20, 10);
             cairo_fill(cr);
         }},
        {"gradient between colours", [](cairo_t* cr) {
             cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, kW, 0);
             cairo_pattern_add_color_stop_rgb(p, 0, 1, 0, 0);
             // Across the whole width red falls only from 255 to about 250 and blue rises to about
             // 5, so a comparison with a loose tolerance would take this for one colour.
             cairo_pattern_add_color_stop_rgb(p, 1, 0.98, 0, 0.02);
             cairo_set_source(cr, p);
             cairo_paint(cr);
             cairo_pattern_destroy(p);
         }},
        {"overlapping shadows", [](cairo_t* cr) {
             // Twice as dark where they meet: not one colour's coverage at the level.
             shadow(cr);
             // The source colour set in shadow() is still current, as a fill clears only the path.
             // This circle reaches into both others, where the alpha becomes 0.18 + 0.18 * 0.82,
             // about 0.33.
             cairo_arc(cr, 45, 35, 15, 0, 2 * M_PI);
             cairo_fill(cr);
         }},
        {"glow fading out", [](cairo_t* cr) {
             // A gradient rounds each pixel on its own, not as a coverage of one colour.
             cairo_pattern_t* p = cairo_pattern_create_radial(45, 35, 2, 45, 35, 34);
             cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.85, 0.4, 0.9);
             cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.85, 0.4, 0);
             cairo_set_source(cr, p);
             cairo_paint(cr);
             cairo_pattern_destroy(p);
         }},
        {"faint second colour", [](cairo_t* cr) {
             // No pixel of the second colour is opaque, and none of the first either.
             disc(cr, 0.2, 0.4, 0.6, 0.5);
             // At this alpha the premultiplied channels are only about 3, 2 and 1 levels, where
             // the disc's colour would give 1, 2 and 3. The square lies clear of the disc, so the
             // two never blend.
             cairo_set_source_rgba(cr, 0.6, 0.4, 0.2, 0.02);
             cairo_rectangle(cr, 0, 0, 4, 4);
             cairo_fill(cr);
         }},
    };
    for (const Case& c : cases) {
        cairo_surface_t* raster = rasterOf(c.draw);
        const Coverage cov = coverageOf(raster);
        EXPECT_EQ(cov.mask, nullptr) << c.name << " was kept as one colour's coverage";
        if (cov.mask) cairo_surface_destroy(cov.mask);
        cairo_surface_destroy(raster);
    }
    // One channel one level off in a single pixel is another colour: the mask would not give it back.
    cairo_surface_t* raster = rasterOf(kOneColour[0].draw);
    // Pixel (45, 35) is near the disc's centre and fully covered; four bytes make up a pixel.
    unsigned char* p = cairo_image_surface_get_data(raster) + 35 * cairo_image_surface_get_stride(raster) + 45 * 4;
    // Stepping down, or up from zero, keeps the byte from wrapping round.
    p[0] = static_cast<unsigned char>(p[0] == 0 ? 1 : p[0] - 1);
    // Cairo must be told that the pixels were changed without it.
    cairo_surface_mark_dirty(raster);
    const Coverage cov = coverageOf(raster);
    EXPECT_EQ(cov.mask, nullptr) << "a pixel off the colour was lost";
    if (cov.mask) cairo_surface_destroy(cov.mask);
    cairo_surface_destroy(raster);
    // Pixels without alpha are not art to mask.
    cairo_surface_t* opaque = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
    EXPECT_EQ(coverageOf(opaque).mask, nullptr);
    cairo_surface_destroy(opaque);
}

using CoverageCaches = RuntimeFixture;

TEST_F(CoverageCaches, TheTextCacheKeepsTextOfOneColourAsItsCoverage) {
    RichTextFormat f;
    f.width = 300;
    f.height = 40;
    SpanStyle plain;
    plain.family = "Sanskrit 2003";
    plain.size = 20;
    plain.color = rgb(0x402010);
    SpanStyle faded = plain;
    faded.color = rgba(0x402010, 0.5);
    SpanStyle marked = plain;
    marked.color = rgb(0xffffff);
    // White glyphs on a red ground make two colours in one raster, though the span has a single
    // text colour.
    marked.background = rgb(0xff0000);
    SpanStyle other = plain;
    other.color = rgb(0x102040);
    struct TextCase {
        const char* name;
        std::vector<Span> spans;
        bool coverage;
    };
    const TextCase cases[] = {
        {"one colour", {{"jñānaṃ śūraḥ", plain}}, true},
        {"one colour, translucent", {{"jñānaṃ śūraḥ", faded}}, true},
        {"two spans of one colour", {{"jñānaṃ ", plain}, {"śūraḥ", plain}}, true},
        {"on a background", {{"jñānaṃ śūraḥ", marked}}, false},
        {"two colours", {{"jñānaṃ ", plain}, {"śūraḥ", other}}, false},
    };
    for (double scale : {1.0, 2.0}) {
        for (const TextCase& c : cases) {
            auto r = text::rasterFor(text::lookOf(f, c.spans), scale);
            ASSERT_NE(r->surface, nullptr) << c.name;
            EXPECT_EQ(r->coverage, c.coverage) << c.name << " at scale " << scale;
            EXPECT_EQ(cairo_image_surface_get_format(r->surface), c.coverage ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32)
                << c.name;
            // The size counted is that of the surface really held, row padding included, so text
            // kept as coverage counts for about a quarter.
            EXPECT_EQ(r->bytes, static_cast<size_t>(cairo_image_surface_get_stride(r->surface)) *
                                    static_cast<size_t>(r->pixelHeight))
                << c.name;
        }
    }
    // The text of one colour drawn from its coverage is the text drawn in full colour, at its place and off it.
    auto r = text::rasterFor(text::lookOf(f, {{"jñānaṃ śūraḥ", plain}}), 1);
    // What follows reads the surface as a mask together with r->colour, which makes sense only for
    // a coverage raster.
    ASSERT_TRUE(r->coverage);
    text::Raster full;
    full.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r->pixelWidth, r->pixelHeight);
    cairo_t* cr = cairo_create(full.surface);
    // The full-colour twin is made from the mask itself, over transparency, and so relies on the
    // exactness at full alpha that the first test checks.
    drawCoverage(cr, {r->surface, r->colour}, 0, 0, 1, CAIRO_FILTER_NEAREST);
    cairo_destroy(cr);
    // With the same offsets and size, drawRaster places both rasters alike.
    full.dx = r->dx, full.dy = r->dy, full.pixelWidth = r->pixelWidth, full.pixelHeight = r->pixelHeight;
    for (double zoom : {1.0, 1.3}) {
        // The 300 by 40 text box grows to 390 by 52 at zoom 1.3, and with the shift it ends at
        // (395.25, 55), inside the frame.
        cairo_surface_t* a = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 420, 60);
        cairo_surface_t* b = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 420, 60);
        for (auto [into, raster] : {std::pair{a, r.get()}, std::pair{b, static_cast<const text::Raster*>(&full)}}) {
            cairo_t* c = cairo_create(into);
            cairo_set_source_rgb(c, 0.9, 0.85, 0.7);
            cairo_paint(c);
            cairo_translate(c, 5.25, 3);
            cairo_scale(c, zoom, zoom);
            text::drawRaster(c, *raster);
            cairo_destroy(c);
        }
        const FrameDifference d = compareFrames(a, b);
        // At zoom 1 the pixels must match exactly; at 1.3 they are resampled, and one level of
        // rounding is allowed.
        EXPECT_LE(d.most, zoom == 1 ? 0 : 1) << "zoom " << zoom << ": pixel " << d.x << ", " << d.y;
        cairo_surface_destroy(a);
        cairo_surface_destroy(b);
    }
}

}  // namespace
