// A mask: the object shows, and takes taps, only inside a rectangle of its parent's space, wherever the
// object itself moves.
#include <gtest/gtest.h>
#include <cairo.h>

#include "runtime/display/Shape.h"
#include "runtime/host/FrameLoop.h"
#include "tests/support/runtime_fixture.h"

namespace {

// The flush finishes pending drawing before the bytes are read. The stride counts bytes, so the
// row is found on the byte pointer before the cast to 32-bit pixels; the mask drops alpha.
uint32_t pixelAt(cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    return reinterpret_cast<uint32_t*>(row)[x] & 0xFFFFFF;
}

}  // namespace

using Mask = RuntimeFixture;

TEST_F(Mask, ClipsDrawingAndTapsToItsWindowWhileTheContentMoves) {
    auto& loop = rt::Runtime::current().loop();
    auto list = rt::make<rt::Shape>();
    list->name = "list";
    list->rect(0, 0, 200, 400, rt::Paint::solid(rt::rgb(0xff0000)));
    list->x = 100;
    list->y = 100;
    list->mask = rt::Rect{100, 100, 200, 100};  // a window on the first 100 units of the list
    loop.stage().addChild(list);

    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 960, 640);
    auto draw = [&] {
        cairo_t* cr = cairo_create(s);
        loop.stage().renderFrame(cr, 1.0);
        cairo_destroy(cr);
    };
    struct Case {
        double listY;
        int x, y;
        bool shown;
    };
    // With the list at -100 it covers y -100 to 300, yet 250 stays hidden because the window ends
    // at 200. At 180 the window's y 150 lies above the list, while 190 is inside both.
    for (Case c : {Case{100, 150, 150, true}, Case{100, 150, 250, false}, Case{100, 150, 99, false},
                   Case{-100, 150, 150, true}, Case{-100, 150, 250, false}, Case{180, 150, 150, false},
                   Case{180, 150, 190, true}}) {
        SCOPED_TRACE("list at y " + std::to_string(c.listY) + ", point " + std::to_string(c.y));
        list->y = c.listY;
        // All cases share one surface. The sixth samples a pixel the fifth left red, so it passes
        // only if each frame paints over the last.
        draw();
        EXPECT_EQ(pixelAt(s, c.x, c.y) == 0xff0000, c.shown);
        rt::DisplayObject* hit = loop.stage().objectUnder({static_cast<double>(c.x), static_cast<double>(c.y)});
        EXPECT_EQ(hit == list.get(), c.shown);
    }
    cairo_surface_destroy(s);
}
