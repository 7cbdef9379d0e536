// What drawing costs at any scale: an opaque leaf that hides part of a damaged rectangle keeps what lies
// below it from being composed there, which holds only where the art it claims opaque is so, at every
// scale and offset it is drawn at; a scaled picture's opaque pixels are copied, the same as blended.
#include <gtest/gtest.h>
#include <cairo.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "runtime/display/Renderer.h"
#include "runtime/display/Shape.h"
#include "tests/support/runtime_fixture.h"

namespace {

using namespace rt;

using ScaleCost = RuntimeFixture;

// Device pixels that the renderer counts on `o` covering in full when drawn through `m`.
PixelRect claimedOpaque(const DisplayObject& o, const Matrix& m) {
    // Only a transform that keeps art pixel for pixel, unit scale with no skew and a whole offset,
    // leaves the edges uncut. Anything else passes 1 as the second argument instead of 0. An
    // offset of 10, 12 at scale 1 gives 0; 10.3, 12.6 gives 1, and so does scale 2 even where the
    // offset lands on whole pixels.
    const bool whole = m.a == 1 && m.d == 1 && m.b == 0 && m.c == 0 && m.tx == std::floor(m.tx) && m.ty == std::floor(m.ty);
    // The longer of the two mapped unit axes, in device pixels per unit of the art. An object
    // scaled by 0.06 on a stage at scale 2 gives 0.12.
    const double pixelScale = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
    return PixelRect::inside(m.mapRect(o.opaqueBounds(pixelScale)), whole ? 0 : 1);
}

// Each piece of art is first asked what it claims, then drawn alone on a transparent surface,
// where every claimed pixel must have full alpha. A claim that is too large would let the renderer
// skip art that still shows through.
TEST_F(ScaleCost, WhatArtClaimsOpaqueIsOpaqueAtEveryScaleAndOffset) {
    struct Art {
        const char* name;
        std::function<DisplayObjectPtr()> make;
        bool claims;  // whether it claims any opaque pixels at all
    };
    const Art arts[] = {
        {"a rounded panel with a stroke",
         [] {
             auto s = make<Shape>();
             s->roundRect(0, 0, 120, 70, 18, Paint::solid(rgb(0xfff4e0)).withStroke(rgb(0x6b1d1d), 3));
             return s;
         },
         true},
        {"a rounded band in an opaque gradient",
         [] {
             auto s = make<Shape>();
             s->roundRect(0, 0, 60, 110, 25, Paint::vertical(0, 110, {{0, rgb(0x5a1010)}, {1, rgb(0x8a2020)}}));
             return s;
         },
         true},
        {"a rounded panel seen through",
         [] {
             auto s = make<Shape>();
             s->roundRect(0, 0, 120, 70, 18, Paint::solid(rgba(0x2b1a12, 0.8)));
             return s;
         },
         false},
        {"a picture", [] { return make<Bitmap>("images/im1.png"); }, true},
    };
    // The stage's scale, the object's offset in stage units, and the object's own scale.
    struct Placing {
        double scale, x, y, artScale;
    };
    // Offsets are multiplied by the scale before they reach the device: 10.37 at scale 2 lands at
    // 20.74, and 10.2 at scale 4 at 40.8. The last three placings shrink the art itself, so shapes
    // run through the first seven only.
    const Placing placings[] = {{1, 10, 12, 1},     {1, 10.3, 12.6, 1}, {2, 10, 12, 1},   {2, 10.37, 12.81, 1},
                                {4, 10, 12, 1},     {4, 10.2, 12.9, 1}, {1.5, 10.1, 12, 1}, {1, 10.5, 12.5, 0.1},
                                {2, 10.25, 12, 0.06}, {4, 10, 12.4, 0.05}};
    for (const Art& a : arts) {
        for (const Placing& p : placings) {
            SCOPED_TRACE(std::string(a.name) + " at scale " + std::to_string(p.scale) + ", offset " + std::to_string(p.x) +
                         ", " + std::to_string(p.y) + ", its own scale " + std::to_string(p.artScale));
            DisplayObjectPtr o = a.make();
            const bool picture = o->className() == "Bitmap";
            if (!picture && p.artScale != 1) continue;  // only a picture is shrunk to fit
            o->x = p.x;
            o->y = p.y;
            o->scaleX = o->scaleY = p.artScale;
            // The stage's scale is applied after the object's own matrix, as the cairo_scale below
            // does for the drawing, so claim and pixels share one device space.
            const Matrix m = Matrix{p.scale, 0, 0, p.scale, 0, 0} * o->localMatrix();
            const PixelRect claimed = claimedOpaque(*o, m);
            // Checked both ways: art that stopped claiming anything would otherwise pass with no
            // pixel looked at, and the panel at alpha 0.8 must claim none.
            ASSERT_EQ(!claimed.empty(), a.claims);
            if (claimed.empty()) continue;
            // Drawn as the frame draws it: art through its raster, a scaled picture through its copy on the device.
            const int w = claimed.right() + 40, h = claimed.bottom() + 40;
            // A new ARGB32 surface starts fully transparent, so an alpha of 255 can come only from
            // the art.
            cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            cairo_t* cr = cairo_create(s);
            cairo_scale(cr, p.scale, p.scale);
            // A cache of its own for each placing: no raster made at another scale or offset can
            // be served here.
            RasterCache rasters;
            RenderContext rc{cr, p.scale, nullptr, 0, &rasters};
            o->renderWithTransform(rc);
            cairo_destroy(cr);
            // Pending drawing has to reach memory before the bytes are read directly.
            cairo_surface_flush(s);
            const unsigned char* data = cairo_image_surface_get_data(s);
            const int stride = cairo_image_surface_get_stride(s);
            // One bad pixel is enough: it ends both loops, so a placing reports a single failure
            // and still frees its surface.
            int seen = 0;
            for (int y = claimed.y; y < claimed.bottom() && seen == 0; ++y)
                for (int x = claimed.x; x < claimed.right(); ++x) {
                    // The stride counts bytes, so the row is found on the byte pointer before the
                    // cast to 32-bit pixels.
                    const uint32_t px = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride)[x];
                    // Alpha is the top byte of an ARGB32 pixel.
                    if ((px >> 24) != 255) {
                        ADD_FAILURE() << "pixel " << x << ", " << y << " is " << std::hex << px << " inside the claimed "
                                      << std::dec << claimed.x << ", " << claimed.y << " " << claimed.w << " x " << claimed.h;
                        ++seen;
                        break;
                    }
                }
            cairo_surface_destroy(s);
        }
    }
}

TEST_F(ScaleCost, APictureCopiedWhereOpaqueShowsTheSamePixelsAsOneBlended) {
    struct Clip {
        const char* name;
        double x, y, w, h;  // device pixels
    };
    // The second clip is the whole surface, so it cuts nothing off the picture. The third has
    // edges inside pixels, from 23.5 to 323.9 across, which cover their border pixels only in
    // part; there a plain copy and a blend could differ.
    const Clip clips[] = {{"on whole pixels", 23, 17, 301, 211}, {"over its edge", 0, 0, 500, 400}, {"soft edged", 23.5, 17.25, 300.4, 210.7}};
    auto picture = make<Bitmap>("images/im1.png");
    ASSERT_TRUE(picture->loaded());
    for (double scale : {0.809, 1.5, 2.0, 4.0}) {
        for (const Clip& c : clips) {
            SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
            picture->x = 3.37;
            picture->y = 2.81;
            picture->scaleX = picture->scaleY = 90 / picture->width();
            const int w = 500, h = 400;
            // Over a colour, inside the clip: through the picture's own drawing, and its copy simply blended.
            auto draw = [&](bool own) {
                cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
                cairo_t* cr = cairo_create(s);
                cairo_set_source_rgb(cr, 0.1, 0.7, 0.3);
                cairo_paint(cr);
                // The clip is set before any scaling, so its numbers are device pixels at every
                // scale.
                cairo_rectangle(cr, c.x, c.y, c.w, c.h);
                cairo_clip(cr);
                cairo_scale(cr, scale, scale);
                cairo_translate(cr, picture->x, picture->y);
                cairo_scale(cr, picture->scaleX, picture->scaleY);
                if (own) {
                    RenderContext rc{cr, scale};
                    picture->render(rc);
                } else {
                    cairo_matrix_t m;
                    // Taken after both scalings and the move, so it holds the whole way from the
                    // picture's units to device pixels.
                    cairo_get_matrix(cr, &m);
                    cairo_surface_t* image = runtime().images().load(runtime().appPath("images/im1.png"));
                    double x = 0, y = 0;
                    cairo_surface_t* copy = runtime().images().onDevice(image, m, x, y);
                    cairo_surface_destroy(image);
                    if (copy) {
                        // The copy is already in device pixels, so the transform must not be
                        // applied a second time. The clip is unaffected by this.
                        cairo_identity_matrix(cr);
                        cairo_set_source_surface(cr, copy, x, y);
                        // The filter belongs to the source pattern, so it is set after the source.
                        // Nearest takes each pixel from a single one of the copy, with no
                        // smoothing.
                        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
                        cairo_paint(cr);
                    }
                }
                cairo_destroy(cr);
                return s;
            };
            cairo_surface_t* own = draw(true);
            cairo_surface_t* blended = draw(false);
            const FrameDifference d = compareFrames(own, blended);
            // No tolerance here: copying an opaque pixel and blending it must give exactly the
            // same value.
            EXPECT_EQ(d.most, 0) << "at pixel " << d.x << ", " << d.y << ": " << std::hex << d.a << " against " << d.b;
            cairo_surface_destroy(own);
            cairo_surface_destroy(blended);
        }
    }
}

// Art that notes the device rectangles it was asked to draw in (its clip, one or several rectangles).
class Noting : public DisplayObject {
public:
    explicit Noting(Rect box) : box_(box) {}
    Rect contentBounds() const override { return box_; }
    void render(RenderContext& rc) const override {
        cairo_t* cr = rc.cr;
        // Cairo reports clip rectangles in user space, so the matrix is reset while they are read,
        // then restored for the fill below, which is in the art's own units.
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
        cairo_restore(cr);
        EXPECT_EQ(clip->status, CAIRO_STATUS_SUCCESS) << "a clip of other than whole rectangles";
        for (int i = 0; i < clip->num_rectangles; ++i) {
            const cairo_rectangle_t& c = clip->rectangles[i];
            // Rounded outward, so a pixel touched only in part counts as asked for.
            asked.push_back(PixelRect::covering({c.x, c.y, c.width, c.height}));
        }
        cairo_rectangle_list_destroy(clip);
        cairo_rectangle(cr, box_.x, box_.y, box_.width, box_.height);
        // Translucent.
        cairo_set_source_rgba(cr, 0.2, 0.5, 0.9, 0.6);
        cairo_fill(cr);
    }
    // Mutable because render is const. It grows with every render, including a fresh one, until a
    // caller clears it.
    mutable std::vector<PixelRect> asked;

private:
    Rect box_;
};

TEST_F(ScaleCost, APanelSlidingOverArtLeavesWhatItHidesUndrawnBelowIt) {
    struct Move {
        const char* name;
        double dx, dy;
    };
    // Three ticks are run from 100.5, 50.25. The longest move right ends at 215.7, putting the 260
    // wide panel's edge at 475.7 of 480; the move left ends at 8.25.
    const Move moves[] = {{"far to the right", 38.4, 0}, {"a little down", 0, 6.3}, {"by parts of a pixel", 0.37, 0.21},
                          {"across, both ways", -30.75, 12.5}};
    Renderer& r = runtime().renderer();
    for (double scale : {1.0, 2.0, 4.0}) {
        for (const Move& mv : moves) {
            SCOPED_TRACE(std::string(mv.name) + " at scale " + std::to_string(scale));
            auto stage = std::make_shared<Stage>(480, 360);
            stage->backgroundColor = 0x203040;
            auto under = std::make_shared<Noting>(Rect{0, 0, 480, 360});
            stage->addChild(under);
            auto panel = make<Shape>();
            // A translucent shadow, 6 units lower than the panel, which hides nothing by itself.
            panel->roundRect(0, 6, 260, 190, 16, Paint::solid(rgba(0x000000, 0.28)));
            panel->roundRect(0, 0, 260, 190, 16, Paint::solid(rgb(0xfff4e0)).withStroke(rgb(0x6b1d1d), 3));
            panel->rect(0, 0, 260, 24, Paint::vertical(0, 24, {{0, rgb(0x6b1d1d)}, {1, rgb(0x4a1010)}}));
            // It stays inside the stage as it goes.
            panel->x = 100.5;
            panel->y = 50.25;
            stage->addChild(panel);
            // Added last, so it lies above the panel, straddling its left edge at the start.
            auto label = make<Shape>();
            label->circle(0, 0, 10, Paint::solid(rgb(0xc08030)));
            label->x = 100;
            label->y = 80;
            stage->addChild(label);
            r.setSize(static_cast<int>(std::lround(480 * scale)), static_cast<int>(std::lround(360 * scale)), scale);
            // The first render draws the whole stage; the ticks after it redraw only damage.
            r.render(*stage);
            for (int tick = 0; tick < 3; ++tick) {
                panel->x += mv.dx;
                panel->y += mv.dy;
                // Drops what the first render or the last tick's fresh frame asked for, leaving
                // only this tick's rectangles to check.
                under->asked.clear();
                const std::vector<PixelRect> drawn = r.render(*stage);
                ASSERT_FALSE(drawn.empty()) << "tick " << tick << ": the move drew nothing";
                // Where the panel stands now and hides all below it, nothing of the art below was drawn.
                const Matrix now = snappedToPhase(Matrix{scale, 0, 0, scale, 0, 0} * panel->localMatrix());
                const PixelRect hidden = claimedOpaque(*panel, now);
                // An empty claim would make the check against it pass without testing anything.
                ASSERT_FALSE(hidden.empty());
                ASSERT_FALSE(under->asked.empty()) << "tick " << tick << ": the place the panel left was not drawn";
                for (const PixelRect& a : under->asked)
                    ASSERT_FALSE(a.intersected(hidden).area() > 0)
                        << "tick " << tick << ": the art below was drawn at " << a.x << ", " << a.y << " " << a.w << " x "
                        << a.h << " under the panel's " << hidden.x << ", " << hidden.y << " " << hidden.w << " x " << hidden.h;
                // And the frame is the one drawn whole.
                cairo_surface_t* fresh = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.pixelWidth(), r.pixelHeight());
                // Rasters apart from the renderer's own, so a stale one there cannot appear in
                // both frames and go unnoticed.
                RasterCache rasters;
                r.renderFresh(*stage, fresh, rasters);
                const FrameDifference d = compareFrames(r.buffer(), fresh);
                // Freed before the assertion, which leaves the test at once when it fails.
                cairo_surface_destroy(fresh);
                ASSERT_LE(d.most, kRedrawTolerance) << "tick " << tick << " at pixel " << d.x << ", " << d.y << ": " << std::hex
                                                    << d.a << " against " << d.b;
            }
        }
    }
}

}  // namespace
