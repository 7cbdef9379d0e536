// Drawing at any scale: the retained frame equals the stage drawn afresh through rasters made afresh, at
// scales on and off whole pixels; art moving by parts of a pixel, large art, scaled images and alphas that
// change no 8-bit level cost no new raster or no drawing, and art at rest is drawn where it is; a screen
// replaced by its like writes only what changed; the raster cache's limit follows the frame.
#include <gtest/gtest.h>
#include <cairo.h>

#include <functional>
#include <string>

#include "runtime/display/Renderer.h"
#include "runtime/display/Shape.h"
#include "runtime/host/Host.h"
#include "runtime/text/RichText.h"
#include "tests/support/runtime_fixture.h"

namespace {

using namespace rt;

using AtScale = RuntimeFixture;

// The buffer against the stage drawn afresh, art through rasters of its own made now.
FrameDifference againstFreshRasters(Renderer& r, const Stage& stage) {
    cairo_surface_t* fresh = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.pixelWidth(), r.pixelHeight());
    RasterCache rasters;
    r.renderFresh(stage, fresh, rasters);
    FrameDifference d = compareFrames(r.buffer(), fresh);
    cairo_surface_destroy(fresh);
    return d;
}

FrameDifference againstVectors(Renderer& r, const Stage& stage) {
    cairo_surface_t* fresh = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.pixelWidth(), r.pixelHeight());
    r.renderFresh(stage, fresh);
    FrameDifference d = compareFrames(r.buffer(), fresh);
    cairo_surface_destroy(fresh);
    return d;
}

void sizeFor(Renderer& r, const Stage& s, double scale) {
    r.setSize(static_cast<int>(std::lround(s.width * scale)), static_cast<int>(std::lround(s.height * scale)), scale);
}

// Art of the kinds the screens show, some of it under others, with a glow larger than a tile at 4 x.
struct Scene {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(320, 240);
    std::shared_ptr<Bitmap> back;
    ShapePtr glow = make<Shape>(), panel = make<Shape>(), handle = make<Shape>();
    RichTextPtr text;
    ContainerPtr group = make<Container>();

    Scene() {
        back = make<Bitmap>("images/im1.png");
        back->scaleX = back->scaleY = 320.0 / std::max(1.0, back->width());
        stage->addChild(back);
        glow->custom({-20, 10, 360, 180}, [](cairo_t* cr) {
            cairo_save(cr);
            cairo_translate(cr, 160, 100);
            cairo_scale(cr, 2, 1);
            cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 90);
            cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.95, 0.95);
            cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.9, 0.7, 0);
            cairo_set_source(cr, g);
            cairo_arc(cr, 0, 0, 90, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_pattern_destroy(g);
            cairo_restore(cr);
        });
        glow->alpha = 0.4;
        stage->addChild(glow);
        panel->roundRect(0, 0, 150, 90, 14, Paint::vertical(0, 90, {{0, rgb(0x5a1010)}, {1, rgb(0x8a2020)}}).withStroke(rgb(0xf0c040), 3));
        group->addChild(panel);
        SpanStyle style;
        style.family = "Arial";
        style.size = 18;
        style.color = rgb(0xfff0d0);
        text = std::make_shared<RichText>(RichTextFormat{.width = 130, .height = 30}, style, "Verse07");
        text->x = 10;
        text->y = 10;
        group->addChild(text);
        group->x = 30.3;
        group->y = 40.6;
        stage->addChild(group);
        handle->circle(0, 0, 12, Paint::solid(rgb(0xfff4e0)).withStroke(rgb(0xc08030), 2));
        handle->x = 200.37;
        handle->y = 200;
        stage->addChild(handle);
    }
};

TEST_F(AtScale, AfterEachChangeTheBufferEqualsAFreshRedrawThroughFreshRasters) {
    struct Change {
        const char* name;
        std::function<void(Scene&)> change;
    };
    const Change changes[] = {
        {"a slide by parts of a pixel", [](Scene& s) { s.group->x += 7.37; }},
        {"a drag by less than a pixel", [](Scene& s) { s.handle->x += 0.41; }},
        {"a fade step", [](Scene& s) { s.glow->alpha = 0.75; }},
        {"the glow moves", [](Scene& s) { s.glow->y += 3.3; }},
        {"scaled", [](Scene& s) { s.group->scaleX = s.group->scaleY = 1.25; }},
        {"the text", [](Scene& s) { s.text->setText("Verse08"); }},
        {"removed", [](Scene& s) { s.stage->removeChild(s.group.get()); }},
        {"the backdrop goes", [](Scene& s) { s.stage->removeChild(s.back.get()); }},
    };
    Renderer& r = runtime().renderer();
    for (double scale : {0.809, 1.0, 1.214, 1.736, 2.0, 4.0}) {
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
            Scene s;
            sizeFor(r, *s.stage, scale);
            r.render(*s.stage);
            // A few ticks of it, the rasters of earlier ones kept.
            for (int tick = 0; tick < 3; ++tick) {
                c.change(s);
                r.render(*s.stage);
                const FrameDifference d = againstFreshRasters(r, *s.stage);
                ASSERT_LE(d.most, kRedrawTolerance) << "tick " << tick << " at pixel " << d.x << ", " << d.y << ": "
                                                    << std::hex << d.a << " against " << d.b;
            }
        }
    }
}

// Art whose drawing reads a colour its content does not record: a change to it leaves its raster stale.
TEST_F(AtScale, AFreshRedrawThroughFreshRastersShowsARasterLeftStale) {
    Renderer& r = runtime().renderer();
    for (double scale : {1.0, 2.0, 4.0}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        auto stage = std::make_shared<Stage>(120, 80);
        auto red = std::make_shared<double>(0.8);
        auto art = make<Shape>();
        art->custom({0, 0, 50, 50}, [red](cairo_t* cr) {
            cairo_set_source_rgb(cr, *red, 0.2, 0.1);
            cairo_arc(cr, 25, 25, 20, 0, 2 * M_PI);
            cairo_fill(cr);
        });
        art->x = 10.5;
        stage->addChild(art);
        sizeFor(r, *stage, scale);
        r.render(*stage);
        *red = 0.2;
        art->x += 40 / scale;  // whole device pixels: drawn again, from the raster it has
        r.render(*stage);
        EXPECT_GT(againstFreshRasters(r, *stage).most, kRedrawTolerance) << "the stale raster passed";
    }
}

TEST_F(AtScale, ArtMovingByPartsOfAPixelReusesTheRastersOfItsPhases) {
    auto stage = std::make_shared<Stage>(300, 100);
    auto art = make<Shape>();
    art->roundRect(0, 0, 60, 40, 8, Paint::solid(rgb(0xa03020)).withStroke(rgb(0x202020), 2));
    art->x = 10;
    art->y = 30;
    stage->addChild(art);
    Renderer& r = runtime().renderer();
    for (double scale : {1.0, 2.0, 4.0}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        sizeFor(r, *stage, scale);
        art->x = 10;
        r.render(*stage);
        const size_t first = r.rasters().stats().rasterised;
        // To and fro by 0.37 units a tick, twice: after the first pass every phase has its raster.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < 40; ++i) {
                art->x += (i < 20 ? 0.37 : -0.37);
                r.render(*stage);
                ASSERT_LE(againstFreshRasters(r, *stage).most, kRedrawTolerance) << "pass " << pass << ", tick " << i;
            }
        EXPECT_LE(r.rasters().stats().rasterised - first, static_cast<size_t>(kPhaseSteps));
        // Still, it is soon drawn where it is, as its vectors draw it.
        for (int i = 0; i < 8; ++i) r.render(*stage);
        EXPECT_LE(againstVectors(r, *stage).most, 1) << "at rest, off its place";
        // Less than half a step of the grid changes no pixel, and draws nothing.
        art->x = 10;
        r.render(*stage);
        art->x += 0.3 / (kPhaseSteps * scale);
        EXPECT_TRUE(r.render(*stage).empty());
    }
}

TEST_F(AtScale, AnAlphaChangeBelowOneLevelDrawsNothing) {
    auto stage = std::make_shared<Stage>(100, 100);
    auto art = make<Shape>();
    art->circle(50, 50, 30, Paint::solid(rgb(0x2060c0)));
    art->alpha = 0.5;
    stage->addChild(art);
    Renderer& r = runtime().renderer();
    r.setSize(200, 200, 2);
    r.render(*stage);
    struct Step {
        double alpha;
        bool drawn;
    };
    for (Step s : {Step{0.5 + 0.4 / 255, false}, Step{0.5 + 1.0 / 255, true}, Step{0.999, true}, Step{1.0, false},
                   Step{0.001, true}, Step{0.0, false}}) {
        SCOPED_TRACE("alpha " + std::to_string(s.alpha));
        art->alpha = s.alpha;
        EXPECT_EQ(!r.render(*stage).empty(), s.drawn);
        EXPECT_LE(againstVectors(r, *stage).most, 1);
    }
}

TEST_F(AtScale, ArtLargerThanATileIsRasterisedOnlyWhereItIsDrawn) {
    // 600 units square at 4 x: 2400 device pixels a side, nine tiles, four of them on the 300-unit stage.
    auto stage = std::make_shared<Stage>(300, 300);
    auto art = make<Shape>();
    art->custom({0, 0, 600, 600}, [](cairo_t* cr) {
        cairo_pattern_t* g = cairo_pattern_create_radial(300, 300, 0, 300, 300, 300);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.95, 0.8, 1);
        cairo_pattern_add_color_stop_rgba(g, 1, 0.6, 0.2, 0.1, 0.5);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    });
    art->x = -150;
    art->y = -150;
    stage->addChild(art);
    Renderer& r = runtime().renderer();
    r.rasters().setLimit(64u << 20);
    r.setSize(1200, 1200, 4);
    r.render(*stage);
    EXPECT_EQ(r.rasters().stats().rasterised, 4u);
    EXPECT_LE(againstVectors(r, *stage).most, 1);
    // Moved by whole pixels, up and left: the tiles it now shows are made, the rest kept.
    art->x -= 100;
    art->y -= 100;
    r.render(*stage);
    EXPECT_EQ(r.rasters().stats().rasterised, 4u + 5u);
    EXPECT_LE(againstVectors(r, *stage).most, 1);
}

TEST_F(AtScale, AScaledImageIsResampledOnceAndDrawsAsTheImageItself) {
    ImageCache& images = runtime().images();
    cairo_surface_t* image = images.load(runtime().appPath("images/im1.png"));
    ASSERT_NE(image, nullptr);
    const int w = 400, h = 300;
    for (double scale : {0.809, 1.5, 4.0}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        cairo_matrix_t m;
        cairo_matrix_init(&m, scale, 0, 0, scale, -37.3 * scale, -20.6);
        // The image drawn itself, with the good filter.
        cairo_surface_t* direct = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(direct);
        cairo_set_matrix(cr, &m);
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
        // Its resampled copy, twice: the second time nothing new is made.
        double x = 0, y = 0;
        cairo_surface_t* copy = images.onDevice(image, m, x, y);
        ASSERT_NE(copy, nullptr);
        const size_t bytes = images.deviceBytes();
        EXPECT_EQ(images.onDevice(image, m, x, y), copy);
        EXPECT_EQ(images.deviceBytes(), bytes);
        cairo_surface_t* viaCopy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cr = cairo_create(viaCopy);
        cairo_set_source_surface(cr, copy, x, y);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_destroy(cr);
        const FrameDifference d = compareFrames(direct, viaCopy);
        EXPECT_LE(d.most, 1) << "at pixel " << d.x << ", " << d.y;
        cairo_surface_destroy(direct);
        cairo_surface_destroy(viaCopy);
    }
    cairo_surface_destroy(image);
}

// A help page's caption: a dimmed stage with a spotlight, replaced by one with the spotlight elsewhere.
TEST_F(AtScale, AScreenReplacedByItsLikeWritesOnlyTheBlocksThatChanged) {
    auto stage = std::make_shared<Stage>(480, 320);
    auto back = make<Shape>();
    back->rect(0, 0, 480, 320, Paint::vertical(0, 320, {{0, rgb(0xf0d0a0)}, {1, rgb(0xc08050)}}));
    stage->addChild(back);
    auto caption = [](double cx) {
        auto s = make<Shape>();
        s->custom({0, 0, 480, 320}, [cx](cairo_t* cr) {
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_rectangle(cr, 0, 0, 480, 320);
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx, 280, 20, 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
            cairo_fill(cr);
        });
        return s;
    };
    Renderer& r = runtime().renderer();
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        auto first = caption(60);
        stage->addChild(first);
        sizeFor(r, *stage, scale);
        r.render(*stage);
        stage->removeChild(first.get());
        stage->addChild(caption(160));
        const uint64_t pixels = r.stats().pixels;
        const auto& drawn = r.render(*stage);
        ASSERT_FALSE(drawn.empty());
        long shown = 0;
        for (const auto& d : drawn) shown += d.area();
        const long frame = static_cast<long>(r.pixelWidth()) * r.pixelHeight();
        // Two spotlights of 40 units across: a few blocks each, not the frame.
        EXPECT_LT(static_cast<long>(r.stats().pixels - pixels), frame / 10);
        EXPECT_LT(shown, frame / 5);
        EXPECT_LE(againstFreshRasters(r, *stage).most, kRedrawTolerance);
        stage->removeChildAt(1);
    }
}

TEST_F(AtScale, TheRasterLimitFollowsTheFrameUnlessOneIsSet) {
    Renderer& r = runtime().renderer();
    r.setSize(960, 640, 1);
    EXPECT_EQ(r.rasters().limit(), RasterCache::kLeastBytes);
    r.setSize(3840, 2560, 4);
    EXPECT_EQ(r.rasters().limit(), RasterCache::kFramesKept * 3840u * 2560u * 4u);
    r.rasters().setLimit(1u << 20);
    r.setSize(1920, 1280, 2);
    EXPECT_EQ(r.rasters().limit(), 1u << 20);
}

TEST_F(AtScale, TheScaleOptionTakesAScaleWithinItsRange) {
    struct Case {
        const char* value;
        bool ok;
        double scale;
    };
    for (Case c : {Case{"2", true, 2}, Case{"0.809", true, 0.809}, Case{"8", true, 8}, Case{"0.1", true, 0.1},
                   Case{"0", false, 1}, Case{"-2", false, 1}, Case{"8.5", false, 1}, Case{"nan", false, 1},
                   Case{"2x", false, 1}, Case{"", false, 1}}) {
        SCOPED_TRACE(c.value);
        std::string v = c.value;
        char prog[] = "pelumara", opt[] = "--scale";
        char* argv[] = {prog, opt, v.data()};
        HostOptions o;
        EXPECT_EQ(parseHostOptions(3, argv, o), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(o.driving.scale, c.scale);
        }
    }
}

}  // namespace
