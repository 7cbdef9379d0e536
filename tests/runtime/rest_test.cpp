// A screen at rest keeps only what it shows: the rasters of objects that went are dropped once renders find
// nothing to draw for a while, not only after many more drawing renders, and the screen still matches its
// vectors.
#include <gtest/gtest.h>
#include <cairo.h>

#include <cmath>

#include "runtime/display/Renderer.h"
#include "runtime/display/Shape.h"
#include "tests/support/runtime_fixture.h"

namespace {

using namespace rt;

using AtRest = RuntimeFixture;

ShapePtr glowAt(double x) {
    ShapePtr glow = make<Shape>();
    glow->custom({0, 0, 80, 60}, [](cairo_t* cr) {
        cairo_set_source_rgba(cr, 1, 0.8, 0.5, 0.7);
        cairo_arc(cr, 40, 30, 30, 0, 2 * M_PI);
        cairo_fill(cr);
    });
    glow->x = x;
    return glow;
}

TEST_F(AtRest, RastersOfObjectsGoneAreDroppedOnceTheScreenIsStill) {
    auto stage = std::make_shared<Stage>(300, 100);
    ShapePtr kept = glowAt(10), gone = glowAt(150);
    stage->addChild(kept);
    stage->addChild(gone);
    Renderer& r = runtime().renderer();
    r.setSize(300, 100, 1);
    r.render(*stage);
    ASSERT_EQ(r.rasters().stats().entries, 2u);

    stage->removeChild(gone.get());
    gone.reset();
    ASSERT_FALSE(r.render(*stage).empty());  // the place it left is drawn again
    // Still: renders draw nothing, and within a second's worth of them the raster of the one gone goes.
    bool dropped = false;
    for (int i = 0; i < 24 && !dropped; ++i) {
        EXPECT_TRUE(r.render(*stage).empty()) << "render " << i << " of a still screen drew something";
        dropped = r.rasters().stats().entries == 1;
    }
    EXPECT_TRUE(dropped) << "the raster of an object gone was still held on a still screen";

    // What stays is still drawn from its raster, and the frame matches its vectors.
    const size_t made = r.rasters().stats().rasterised;
    kept->x += 20;
    r.render(*stage);
    EXPECT_EQ(r.rasters().stats().rasterised, made);
    cairo_surface_t* fresh = cairo_image_surface_create(cairo_image_surface_get_format(r.buffer()), r.pixelWidth(),
                                                        r.pixelHeight());
    r.renderFresh(*stage, fresh);
    const FrameDifference d = compareFrames(r.buffer(), fresh);
    cairo_surface_destroy(fresh);
    EXPECT_LE(d.most, 1) << "at pixel " << d.x << ", " << d.y;
}

}  // namespace
