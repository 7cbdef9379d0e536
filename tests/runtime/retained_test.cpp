// Retained drawing: after any change, the back buffer (only what changed drawn again) equals the whole stage
// drawn afresh from its vectors; nothing changed draws nothing; rasters of vector art are reused, match their
// vectors, and a raster left stale by a change shows against a full redraw.
#include <gtest/gtest.h>
#include <cairo.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "runtime/display/Renderer.h"
#include "runtime/display/Shape.h"
#include "runtime/host/FrameLoop.h"
#include "runtime/host/WindowHost.h"
#include "runtime/text/RichText.h"
#include "runtime/timeline/Clip.h"
#include "tests/support/runtime_fixture.h"

namespace {

using namespace rt;

// Every test in a runtime of its own.
using Retained = RuntimeFixture;

// The renderer's buffer against the stage drawn afresh from its vectors.
FrameDifference againstFresh(Renderer& r, const Stage& stage) {
    // The comparison surface takes the buffer's own format and pixel size, so compareFrames sets
    // like against like at any scale.
    cairo_surface_t* fresh = cairo_image_surface_create(cairo_image_surface_get_format(r.buffer()), r.pixelWidth(),
                                                        r.pixelHeight());
    r.renderFresh(stage, fresh);
    FrameDifference d = compareFrames(r.buffer(), fresh);
    cairo_surface_destroy(fresh);
    return d;
}

// A small stage with one of each kind of thing the screens show.
struct Scene {
    // The scene keeps a pointer to each object as well as adding it to the stage, so a change can
    // still reach one by name, and a removed object lives on until the scene ends.
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(200, 150);
    ShapePtr back = make<Shape>(), a = make<Shape>(), b = make<Shape>(), masked = make<Shape>();
    RichTextPtr text;
    ContainerPtr group = make<Container>();
    ClipPtr clip = make<Clip>(3);

    Scene() {
        back->rect(0, 0, 200, 150, Paint::solid(rgb(0xd0c8b0)));
        // Children are stacked in the order they are added: back is at index 0, a at 1, b at 2.
        // The "add" change counts on this.
        stage->addChild(back);
        // A wide stroke: its ink reaches well past the shape's bounds.
        a->roundRect(20, 20, 60, 40, 8, Paint::solid(rgb(0xc03020)).withStroke(rgb(0x202020), 8));
        stage->addChild(a);
        // The circle spans x 45 to 95 and y 25 to 75, over part of a, and is translucent both by
        // its gradient and by its alpha. Redrawing it without first restoring what lies below
        // would change the blend.
        b->circle(70, 50, 25, Paint::vertical(25, 75, {{0, rgb(0x2040c0)}, {1, rgba(0x20c0c0, 0.6)}}));
        b->alpha = 0.8;
        stage->addChild(b);
        SpanStyle style;
        style.family = "Arial";
        style.size = 16;
        style.color = rgb(0x101010);
        text = std::make_shared<RichText>(RichTextFormat{.width = 90, .height = 28}, style, "dīnaṃ");
        text->x = 100;
        text->y = 90;
        stage->addChild(text);
        group->x = 120;
        group->y = 10;
        group->alpha = 0.5;
        auto g1 = make<Shape>(), g2 = make<Shape>();
        g1->rect(0, 0, 40, 40, Paint::solid(rgb(0x208020)));
        g2->circle(40, 30, 20, Paint::solid(rgb(0xe0e020)));
        // The two children overlap (x 20 to 40, y 10 to 40 in the group's space) under a group
        // alpha of 0.5, so how the group is blended shows in the pixels.
        group->addChild(g1);
        group->addChild(g2);
        stage->addChild(group);
        masked->rect(0, 0, 60, 60, Paint::solid(rgb(0x8020a0)));
        masked->x = 10;
        masked->y = 80;
        // The mask is in the stage's space and starts at the object's own position, so only the
        // top left 30 by 30 of the 60 by 60 square shows. The mask changes move one without the
        // other.
        masked->mask = Rect{10, 80, 30, 30};
        stage->addChild(masked);
        clip->x = 150;
        clip->y = 100;
        clip->place(0, 0, [] {
            auto s = make<Shape>();
            s->rect(0, 0, 30, 30, Paint::solid(rgb(0x000080)));
            return s;
        });
        clip->place(1, 2, [] {
            auto s = make<Shape>();
            s->circle(20, 20, 18, Paint::solid(rgb(0xff8000)));
            return s;
        });
        // Both placements are made before this call, and the clip is stopped after it, so the
        // tests move it only through gotoAndStop.
        clip->finishPlacement();
        clip->stop();
        stage->addChild(clip);
    }
};

// Either function may be null. A null before is skipped; a null change means that the second
// render is expected to draw nothing.
struct Change {
    const char* name;
    std::function<void(Scene&)> before;  // applied before the first render
    std::function<void(Scene&)> change;
};

// Each entry runs on a scene of its own, so entries need not undo what they do. Each one with a
// change must alter something the renderer notices, since the test expects damage from it.
const Change kChanges[] = {
    {"nothing", nullptr, nullptr},
    {"move", nullptr, [](Scene& s) { s.a->x += 7; }},
    {"move by a part of a pixel", nullptr, [](Scene& s) { s.a->y += 0.4; }},
    {"scale", nullptr, [](Scene& s) { s.b->scaleX = 1.3; }},
    {"rotate", nullptr, [](Scene& s) { s.a->rotation = 20; }},
    {"alpha", nullptr, [](Scene& s) { s.b->alpha = 0.3; }},
    {"a container's alpha", nullptr, [](Scene& s) { s.group->alpha = 1; }},
    {"hide", nullptr, [](Scene& s) { s.b->visible = false; }},
    {"hide a container", nullptr, [](Scene& s) { s.group->visible = false; }},
    {"show a container", [](Scene& s) { s.group->visible = false; }, [](Scene& s) { s.group->visible = true; }},
    {"move a container", nullptr, [](Scene& s) { s.group->x -= 30; }},
    {"mask moves", nullptr, [](Scene& s) { s.masked->mask->y += 12; }},
    {"mask goes", nullptr, [](Scene& s) { s.masked->mask.reset(); }},
    {"content moves behind its mask", nullptr, [](Scene& s) { s.masked->y -= 20; }},
    {"text", nullptr, [](Scene& s) { s.text->setText("prītiṃ dehi"); }},
    {"shape content", nullptr,
     [](Scene& s) {
         // The new outline has the same geometry and stroke as the old one, so only the fill
         // colour tells the two contents apart.
         s.a->clear();
         s.a->roundRect(20, 20, 60, 40, 8, Paint::solid(rgb(0x00a000)).withStroke(rgb(0x202020), 8));
     }},
    {"shape cleared", nullptr, [](Scene& s) { s.a->clear(); }},
    {"add", nullptr,
     [](Scene& s) {
         auto n = make<Shape>();
         n->rect(30, 100, 50, 30, Paint::solid(rgb(0xffffff)));
         // Index 2 puts the box above a and below b. It also reaches under the masked square's
         // window, at x 30 to 40 and y 100 to 110, so what lies above it must be drawn again too.
         s.stage->addChildAt(n, 2);
     }},
    {"remove", nullptr, [](Scene& s) { s.stage->removeChild(s.b.get()); }},
    {"remove a container", nullptr, [](Scene& s) { s.stage->removeChild(s.group.get()); }},
    {"remove what lies below", nullptr, [](Scene& s) { s.stage->removeChild(s.back.get()); }},
    {"reorder", nullptr, [](Scene& s) { s.stage->moveToTop(s.a.get()); }},
    {"reparent", nullptr, [](Scene& s) { s.group->addChild(s.b); }},
    {"clip frame", nullptr, [](Scene& s) { s.clip->gotoAndStop(2); }},
    {"out of the stage", nullptr, [](Scene& s) { s.a->x = 500; }},
    {"the stage's colour", [](Scene& s) { s.back->visible = false; },
     [](Scene& s) { s.stage->backgroundColor = 0x336699; }},
};

TEST_F(Retained, AfterEveryKindOfChangeTheBufferEqualsAFullRedraw) {
    Renderer& r = runtime().renderer();
    // From the vectors alone, and with rasters of the art (the same pixels but for rounding).
    for (size_t rasterLimit : {size_t{0}, size_t{32u << 20}}) {
        // A limit of 0 keeps rasters out of use. The same table then runs again with room for
        // them, so damage tracking is tested both with and without reuse.
        r.rasters().setLimit(rasterLimit);
        for (double scale : {1.0, 1.5}) {
            for (const Change& c : kChanges) {
                SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale) +
                             (rasterLimit ? ", with rasters" : ", from vectors"));
                // A new scene for each entry keeps changes from adding up. The renderer is shared,
                // though, so even at an unchanged size the first render must replace the whole
                // picture left by the previous scene.
                Scene s;
                if (c.before) c.before(s);
                const int w = static_cast<int>(200 * scale), h = static_cast<int>(150 * scale);
                r.setSize(w, h, scale);
                EXPECT_EQ(r.render(*s.stage).size(), 1u);  // the first render draws everything
                if (c.change) c.change(s);
                const auto& drawn = r.render(*s.stage);
                // This holds both ways: a change must yield at least one rectangle, and no change
                // must yield none. Without it, a renderer that redrew the whole stage each time
                // would pass the pixel comparison.
                EXPECT_EQ(drawn.empty(), c.change == nullptr);
                FrameDifference d = againstFresh(r, *s.stage);
                EXPECT_LE(d.most, kRedrawTolerance) << "at pixel " << d.x << ", " << d.y;
            }
        }
    }
}

// Art whose drawing reads a look the object's content does not record: a change to it is one the raster's
// key cannot notice, as a key that left out a colour, a gradient or a size would not.
struct UnrecordedLook {
    // The drawing callback shares this object through a shared_ptr, so a new value takes effect
    // the next time the callback runs, without any call on the shape.
    double red = 0.8, radius = 20;
    bool gradient = false;
};

TEST_F(Retained, AFullRedrawShowsARasterLeftStale) {
    struct Case {
        const char* name;
        std::function<void(UnrecordedLook&)> change;
    };
    const Case cases[] = {
        {"colour", [](UnrecordedLook& l) { l.red = 0.2; }},
        {"gradient", [](UnrecordedLook& l) { l.gradient = true; }},
        {"size", [](UnrecordedLook& l) { l.radius = 12; }},
    };
    Renderer& r = runtime().renderer();
    for (bool rasters : {true, false}) {
        r.rasters().setLimit(rasters ? 32u << 20 : 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (rasters ? ", with rasters" : ", from vectors"));
            auto stage = std::make_shared<Stage>(120, 80);
            auto look = std::make_shared<UnrecordedLook>();
            auto art = make<Shape>();
            // The declared bounds hold the largest circle drawn: centre 25 and radius 20 reach
            // from 5 to 45 on both axes. The look is read when the callback runs, not when it is
            // set.
            art->custom({0, 0, 50, 50}, [look](cairo_t* cr) {
                if (look->gradient) {
                    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 50, 0);
                    cairo_pattern_add_color_stop_rgb(g, 0, look->red, 0.2, 0.1);
                    cairo_pattern_add_color_stop_rgb(g, 1, 0.1, 0.2, 0.9);
                    cairo_set_source(cr, g);
                    // The context took its own reference in cairo_set_source, so the pattern can
                    // be released here before the fill uses it.
                    cairo_pattern_destroy(g);
                } else {
                    cairo_set_source_rgb(cr, look->red, 0.2, 0.1);
                }
                cairo_arc(cr, 25, 25, look->radius, 0, 2 * M_PI);
                cairo_fill(cr);
            });
            // The half pixel is kept by the later move of 40, from 10.5 to 50.5, so the raster
            // made for the first position fits the second as well.
            art->x = 10.5;
            stage->addChild(art);
            r.setSize(120, 80, 1);
            r.render(*stage);
            // Changing the look marks nothing as changed. The move that follows is what makes the
            // renderer draw the object again.
            c.change(*look);
            art->x += 40;  // whole pixels: the object is drawn again, and its raster would serve
            r.render(*stage);
            const FrameDifference d = againstFresh(r, *stage);
            // With rasters, the buffer holds the old look at the new place while the fresh drawing
            // shows the new one. For the colour case red goes from 0.8 to 0.2, about 204 to 51 of
            // 255, far beyond rounding. Without rasters the callback runs again and the two agree.
            if (rasters) {
                EXPECT_GT(d.most, kRedrawTolerance) << "the stale raster passed for its vectors";
            } else {
                EXPECT_LE(d.most, 1) << "at pixel " << d.x << ", " << d.y;
            }
        }
    }
}

TEST_F(Retained, ANewSizeOrScaleDrawsEverythingAgain) {
    Scene s;
    Renderer& r = runtime().renderer();
    r.setSize(200, 150, 1);
    r.render(*s.stage);
    // A settled stage draws nothing, so the full redraws below come from the new size and not from
    // damage left over.
    EXPECT_TRUE(r.render(*s.stage).empty());
    struct Size {
        int w, h;
        double scale;
    };
    // The pixel sizes are the 200 by 150 stage times the scale, with 112.5 rounded up to 113. The
    // last entry goes back to an earlier scale after the content has moved, so what was kept from
    // that time must not bring back an old picture.
    for (Size z : {Size{300, 225, 1.5}, Size{150, 113, 0.75}, Size{300, 225, 1.5}}) {
        SCOPED_TRACE(std::to_string(z.w) + " x " + std::to_string(z.h));
        r.setSize(z.w, z.h, z.scale);
        s.a->x += 1;  // and a change meanwhile
        const auto& drawn = r.render(*s.stage);
        // The moved shape must not add a rectangle of its own: its damage is taken up in the
        // single one that covers the whole buffer.
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0], (PixelRect{0, 0, z.w, z.h}));
        EXPECT_LE(againstFresh(r, *s.stage).most, kRedrawTolerance);  // no raster of the old scale drawn
    }
}

TEST_F(Retained, OnlyTheChangedPixelsAreDrawn) {
    Scene s;
    Renderer& r = runtime().renderer();
    r.setSize(200, 150, 1);
    r.render(*s.stage);
    // The count adds up over renders, so it is read after the first full one and subtracted later.
    const uint64_t pixels = r.stats().pixels;
    s.masked->mask->width = 20;  // the window narrows from 30 to 20 units
    const auto& drawn = r.render(*s.stage);
    ASSERT_FALSE(drawn.empty());
    PixelRect all;
    for (const auto& d : drawn) all = all.united(d);
    // The old window, x 10 to 40 and y 80 to 110, must be covered, because the strip from 30 to 40
    // has to give way to the background. The limit of 1,600 pixels leaves some margin around its
    // 900 and is far below the stage's 30,000.
    EXPECT_TRUE(all.contains({10, 80, 30, 30}));
    EXPECT_LE(r.stats().pixels - pixels, 40u * 40u);
}

TEST_F(Retained, ArtOutsideTheStageOrItsMaskIsNotDrawn) {
    auto stage = std::make_shared<Stage>(100, 100);
    int draws = 0;
    auto art = make<Shape>();
    // The counter goes up each time the vectors are run, which is how the test tells drawn art
    // from skipped art without looking at pixels.
    art->custom({0, 0, 20, 20}, [&draws](cairo_t* cr) {
        ++draws;
        cairo_rectangle(cr, 0, 0, 20, 20);
        cairo_fill(cr);
    });
    stage->addChild(art);
    Renderer& r = runtime().renderer();
    r.setSize(100, 100, 1);
    // With rasters on, a kept one could be drawn without running the callback, and the count would
    // stay 0 for art that is in fact shown.
    r.rasters().setLimit(0);  // every draw from the vectors
    struct Case {
        const char* name;
        double x, y;
        std::optional<Rect> mask;
        bool drawn;
    };
    // The art is 20 units square. At y -30 it ends at -10, above the stage; at 90, 90 its first 10
    // units are inside. At 10 to 30 it misses the mask's 50 to 60, while at 45 to 65 it covers it.
    for (Case c : {Case{"inside", 10, 10, {}, true}, Case{"past the right edge", 130, 10, {}, false},
                   Case{"above the stage", 10, -30, {}, false}, Case{"half in", 90, 90, {}, true},
                   Case{"outside its mask", 10, 10, Rect{50, 50, 10, 10}, false},
                   Case{"in its mask", 45, 45, Rect{50, 50, 10, 10}, true}}) {
        SCOPED_TRACE(c.name);
        art->x = c.x;
        art->y = c.y;
        art->mask = c.mask;
        // The whole stage is made due for drawing, so a count of 0 means the art was left out for
        // where it is and not because nothing had changed there.
        r.invalidate();
        draws = 0;
        r.render(*stage);
        EXPECT_EQ(draws > 0, c.drawn);
    }
}

TEST_F(Retained, VectorArtIsRasterisedOncePerTransformAndMatchesItsVectors) {
    auto stage = std::make_shared<Stage>(200, 100);
    auto glow = make<Shape>();
    glow->custom({0, 0, 80, 60}, [](cairo_t* cr) {
        cairo_pattern_t* g = cairo_pattern_create_radial(40, 30, 0, 40, 30, 30);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.9, 0.95);
        // The gradient reaches zero alpha at radius 30, just where the arc ends, so the edge is
        // soft and small errors in placing or blending a raster show as differences in the pixels.
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.8, 0.5, 0);
        cairo_set_source(cr, g);
        cairo_arc(cr, 40, 30, 30, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    });
    glow->x = 10.25;  // a part of a pixel off the grid
    stage->addChild(glow);
    Renderer& r = runtime().renderer();
    r.setSize(200, 100, 1);
    r.render(*stage);
    EXPECT_EQ(r.rasters().stats().rasterised, 1u);

    // A fade: the same raster drawn with less alpha each tick.
    for (double a : {0.8, 0.5, 0.2}) {
        // Alpha is applied when the raster is drawn, so it must not call for a new one. The count
        // is checked after the next move, which covers the fade as well.
        glow->alpha = a;
        r.render(*stage);
    }
    auto matchesVectors = [&] {
        FrameDifference d = againstFresh(r, *stage);
        EXPECT_LE(d.most, 1) << "at pixel " << d.x << ", " << d.y;
    };
    // From 10.25 to 50.25 the fraction stays .25, so the edges fall on the pixel grid as before.
    // The later 0.5 makes it .75, which needs other edge pixels and so another raster.
    glow->x += 40;  // whole pixels: the raster still serves
    r.render(*stage);
    EXPECT_EQ(r.rasters().stats().rasterised, 1u);
    matchesVectors();
    glow->x += 0.5;  // another part of a pixel: a new raster
    r.render(*stage);
    EXPECT_EQ(r.rasters().stats().rasterised, 2u);
    matchesVectors();
    glow->scaleY = 1.2;
    r.render(*stage);
    EXPECT_EQ(r.rasters().stats().rasterised, 3u);
    matchesVectors();

    // A raster goes with its object.
    stage->removeChild(glow.get());
    // The test lets go of its own reference only after the removal, which needs the pointer.
    // Trimming must then leave neither an entry nor any bytes from the rasters made above.
    glow.reset();
    r.rasters().trim();
    EXPECT_EQ(r.rasters().stats().entries, 0u);
    EXPECT_EQ(r.rasters().stats().bytes, 0u);
}

TEST_F(Retained, MergedDamageCoversEveryRectangleWithinTheBounds) {
    const PixelRect bounds{0, 0, 100, 100};
    std::vector<PixelRect> many;
    // The remainders scatter the rectangles in the same way on each run: (0, 0), (37, 53), (74,
    // 11) and so on. With a largest start of 94 and a size of 4 by 3, they stay within the bounds.
    for (int i = 0; i < 40; ++i) many.push_back({(i * 37) % 95, (i * 53) % 95, 4, 3});
    struct Case {
        const char* name;
        std::vector<PixelRect> rects;
        size_t most;  // rectangles at most after merging
    };
    // The numbers are upper limits, so merging further is allowed. The rectangle past the bounds
    // must come back cut to them: of {90, 90, 30, 30} only {90, 90, 10, 10} counts.
    for (const Case& c : {Case{"apart", {{0, 0, 10, 10}, {80, 80, 10, 10}}, 2},
                          Case{"overlapping", {{0, 0, 10, 10}, {5, 5, 10, 10}}, 1},
                          Case{"one inside another", {{0, 0, 50, 50}, {10, 10, 5, 5}}, 1},
                          Case{"past the bounds", {{90, 90, 30, 30}}, 1}, Case{"many small", many, 8}}) {
        SCOPED_TRACE(c.name);
        std::vector<PixelRect> merged = mergeDamage(c.rects, bounds);
        EXPECT_LE(merged.size(), c.most);
        for (const auto& m : merged) EXPECT_TRUE(bounds.contains(m));
        for (const auto& r : c.rects) {
            PixelRect want = r.intersected(bounds);
            long covered = 0;
            // The largest single overlap is kept, not the sum, so each input must lie whole within
            // one merged rectangle. One split between two of them would fail.
            for (const auto& m : merged) covered = std::max(covered, m.intersected(want).area());
            EXPECT_EQ(covered, want.area());
        }
    }
}

// The join rule spelled out pair by pair: each round joins the first pair, in list order, whose union adds
// the fewest pixels, while that is under the slack or more than eight are left.
std::vector<PixelRect> joinedPairByPair(std::vector<PixelRect> out) {
    while (out.size() > 1) {
        long best = -1;
        size_t bi = 0, bj = 0;
        for (size_t i = 0; i < out.size(); ++i)
            for (size_t j = i + 1; j < out.size(); ++j) {
                const long waste = out[i].united(out[j]).area() - out[i].area() - out[j].area() +
                                   out[i].intersected(out[j]).area();
                if (best < 0 || waste < best) best = waste, bi = i, bj = j;
            }
        if (best > 2048 && out.size() <= 8) break;
        out[bi] = out[bi].united(out[bj]);
        out.erase(out.begin() + static_cast<long>(bj));
    }
    return out;
}

TEST_F(Retained, MergedDamageJoinsTheSamePairsAsTheRuleSpelledOut) {
    // Sets of damage as frames bring them: scattered, on a grid (many ties), nested, a row of list rows.
    const PixelRect bounds{0, 0, 960, 640};
    uint32_t seed = 12345;
    auto next = [&](int below) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(below));
    };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("set " + std::to_string(round));
        std::vector<PixelRect> rects;
        const int count = 1 + next(64);
        const int kind = round % 4;
        for (int i = 0; i < count; ++i) {
            if (kind == 0) rects.push_back({next(960), next(640), 1 + next(200), 1 + next(120)});
            else if (kind == 1) rects.push_back({16 * next(60), 16 * next(40), 16 * (1 + next(4)), 16 * (1 + next(3))});
            else if (kind == 2) rects.push_back({300 - 4 * (i % 20), 200 - 3 * (i % 20), 8 * (i % 20) + 1, 6 * (i % 20) + 1});
            else rects.push_back({90, 100 + 44 * i % 500, 560, 40 + next(4)});
        }
        std::vector<PixelRect> want;
        for (const auto& r : rects)
            if (!r.intersected(bounds).empty()) want.push_back(r.intersected(bounds));
        ASSERT_EQ(mergeDamage(rects, bounds), joinedPairByPair(want));
    }
}

// A stage-wide dimming with a round hole over a picture, and a mark above it: a help page's caption in small.
ShapePtr dimming(double hx, double hy, double shade) {
    auto s = make<Shape>();
    s->custom({0, 0, 200, 150}, [=](cairo_t* cr) {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_rectangle(cr, 0, 0, 200, 150);
        cairo_arc(cr, hx, hy, 16, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0, 0, 0, shade);
        cairo_fill(cr);
    });
    return s;
}

TEST_F(Retained, ALeafReplacedByItsLikeDrawsOnlyWhereItsPixelsDiffer) {
    struct Case {
        const char* name;
        double hx, hy, shade;
        std::function<void(Shape&)> adjust;  // the new leaf's transform or alpha
        bool onTop;                          // added above the mark rather than in the old one's place
        long most;                           // pixels composed at most, in stage units; -1: the whole stage
    };
    const Case cases[] = {
        {"the same drawing", 40, 40, 0.45, nullptr, false, 0},
        {"the hole moved", 150, 100, 0.45, nullptr, false, 2 * 48 * 48},
        {"a darker shade", 40, 40, 0.6, nullptr, false, -1},
        {"a part of a pixel off", 40, 40, 0.45, [](Shape& s) { s.x = 0.5; }, false, -1},
        {"a lighter alpha", 40, 40, 0.45, [](Shape& s) { s.alpha = 0.5; }, false, -1},
        {"above the mark", 40, 40, 0.45, nullptr, true, -1},
    };
    Renderer& r = runtime().renderer();
    for (size_t rasterLimit : {size_t{32u << 20}, size_t{0}}) {
        r.rasters().setLimit(rasterLimit);
        for (double scale : {1.0, 2.0}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale) +
                             (rasterLimit ? ", with rasters" : ", from vectors"));
                auto stage = std::make_shared<Stage>(200, 150);
                auto back = make<Shape>();
                back->rect(0, 0, 200, 150, Paint::vertical(0, 150, {{0, rgb(0xd0a060)}, {1, rgb(0x305080)}}));
                stage->addChild(back);
                stage->addChild(dimming(40, 40, 0.45));
                auto mark = make<Shape>();
                mark->roundRect(20, 110, 160, 30, 8, Paint::solid(rgb(0xfff0d0)).withStroke(rgb(0x802020), 3));
                stage->addChild(mark);
                const int w = static_cast<int>(200 * scale), h = static_cast<int>(150 * scale);
                r.setSize(w, h, scale);
                r.render(*stage);
                // Composed: a screen replaced is drawn aside whole, where only what changed is copied in.
                const uint64_t composed = r.stats().composed;

                stage->removeChildAt(1);
                ShapePtr next = dimming(c.hx, c.hy, c.shade);
                if (c.adjust) c.adjust(*next);
                stage->addChildAt(next, c.onTop ? 2 : 1);
                const auto& drawn = r.render(*stage);
                const uint64_t drew = r.stats().composed - composed;
                // From vectors there are no rasters to compare: the old leaf's pixels are all composed again.
                if (c.most < 0 || !rasterLimit) {
                    EXPECT_GE(drew, static_cast<uint64_t>(w) * h);
                } else {
                    EXPECT_LE(drew, static_cast<uint64_t>(c.most * scale * scale));
                    EXPECT_EQ(drawn.empty(), c.most == 0);
                }
                const FrameDifference d = againstFresh(r, *stage);
                EXPECT_LE(d.most, kRedrawTolerance) << "at pixel " << d.x << ", " << d.y;
            }
        }
    }
}

// The window host over SDL's dummy video: Cairo draws into the window's own surface.
class WindowHostTest : public RuntimeFixture {
protected:
    void SetUp() override {
        // SDL picks its video driver in SDL_Init, so the variable has to be set before it.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    // The hosts are locals of the test bodies, so they are destroyed before SDL shuts down here.
    void TearDown() override { SDL_Quit(); }
};

TEST_F(WindowHostTest, ASettledScreenIsNeitherRenderedNorPresentedAgain) {
    auto& stage = Runtime::current().loop().stage();
    auto art = make<Shape>();
    art->roundRect(100, 100, 300, 200, 20, Paint::solid(rgb(0xa04020)).withStroke(rgb(0xf0c040), 3));
    stage.addChild(art);
    WindowHost host(runtime());
    ASSERT_TRUE(host.open(960, 640));
    ASSERT_TRUE(host.step());
    const uint64_t renders = runtime().renderer().stats().renders, presents = host.presents();
    EXPECT_EQ(renders, 1u);
    EXPECT_EQ(presents, 1u);
    for (int i = 0; i < 48; ++i) ASSERT_TRUE(host.step());
    EXPECT_EQ(runtime().renderer().stats().renders, renders);
    EXPECT_EQ(host.presents(), presents);

    art->x = 12;
    ASSERT_TRUE(host.step());
    EXPECT_EQ(runtime().renderer().stats().renders, renders + 1);
    EXPECT_EQ(host.presents(), presents + 1);
}

TEST_F(WindowHostTest, AResizeDrawsTheStageWholeAtTheNewScaleLetterboxed) {
    auto& stage = Runtime::current().loop().stage();
    auto art = make<Shape>();
    art->circle(480, 320, 200, Paint::solid(rgb(0x2060a0)));
    stage.addChild(art);
    WindowHost host(runtime());
    ASSERT_TRUE(host.open(960, 640));
    ASSERT_TRUE(host.step());
    SDL_SetWindowSize(host.window(), 1200, 640);  // wider: bars left and right, the same scale
    ASSERT_TRUE(host.step());
    EXPECT_EQ(host.letterbox().offsetX, 120);
    SDL_SetWindowSize(host.window(), 480, 400);  // half the width: scale 0.5, bars above and below
    ASSERT_TRUE(host.step());
    const auto& box = host.letterbox();
    EXPECT_DOUBLE_EQ(box.scale, 0.5);
    EXPECT_EQ(box.width, 480);
    EXPECT_EQ(box.height, 320);
    EXPECT_EQ(box.offsetY, 40);
    cairo_surface_t* buffer = runtime().renderer().buffer();
    ASSERT_EQ(cairo_image_surface_get_width(buffer), 480);
    // The window's pixels hold the stage at the new scale, as drawn afresh.
    EXPECT_LE(againstFresh(runtime().renderer(), stage).most, 1);
    SDL_Surface* window = SDL_GetWindowSurface(host.window());
    ASSERT_NE(window, nullptr);
    auto pixel = [&](int x, int y) {
        return reinterpret_cast<const uint32_t*>(static_cast<const unsigned char*>(window->pixels) + y * window->pitch)[x] &
               0xFFFFFF;
    };
    EXPECT_EQ(pixel(240, 10), 0x000000u);   // a bar
    EXPECT_EQ(pixel(240, 200), 0x2060a0u);  // the circle's middle
}

}  // namespace
