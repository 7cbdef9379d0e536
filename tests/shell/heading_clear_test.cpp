// The player's heading stays readable with any window, panel or slider open: none of them covers a pixel of
// the heading's text, drawn as the window shows the stage at its full size and at half of it.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/display/Renderer.h"
#include "runtime/text/RichText.h"
#include "tests/shell/player_fixture.h"

namespace {

// The stage as a window of `width` pixels shows it (the stage scaled to fit, 960 x 640 units).
std::vector<uint32_t> draw(int width) {
    const double scale = width / 960.0;
    const int height = width * 2 / 3;
    rt::Renderer renderer;
    renderer.setSize(width, height, scale);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    renderer.renderFresh(rt::Runtime::current().stage(), s);
    cairo_surface_flush(s);
    std::vector<uint32_t> px(static_cast<size_t>(width) * static_cast<size_t>(height));
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y)
        std::memcpy(&px[static_cast<size_t>(y) * static_cast<size_t>(width)],
                    cairo_image_surface_get_data(s) + static_cast<ptrdiff_t>(y) * stride,
                    static_cast<size_t>(width) * sizeof(uint32_t));
    cairo_surface_destroy(s);
    return px;
}

struct Opener {
    const char* button;  // tapped to open it
    const char* shown;   // what it opens
    int ticks;           // until it stands open
};

class HeadingClear : public PlayerFixture, public ::testing::WithParamInterface<Opener> {};

TEST_P(HeadingClear, NoWindowPanelOrSliderCoversTheHeadingText) {
    const Opener& o = GetParam();
    startPlayer();
    tap(o.button);
    tick(o.ticks);
    rt::DisplayObject* panel = root->obj(o.shown);
    auto* heading = root->obj<rt::RichText>("Heading_box");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(heading, nullptr);
    ASSERT_TRUE(panel->visibleOnStage()) << "it did not open";
    // The widest headings the player writes.
    for (const char* text : {"Pelumara:12", "Pelumara:16", "Pelumara:10"}) {
        heading->setText(text);
        for (int width : {960, 480}) {
            SCOPED_TRACE(std::string(text) + " in a window " + std::to_string(width) + " wide");
            const std::vector<uint32_t> open = draw(width);
            panel->visible = false;
            const std::vector<uint32_t> closed = draw(width);
            heading->visible = false;
            const std::vector<uint32_t> bare = draw(width);
            heading->visible = true;
            panel->visible = true;
            size_t ink = 0, covered = 0, shows = 0;
            for (size_t p = 0; p < open.size(); ++p) {
                if (open[p] != closed[p]) ++shows;
                if (closed[p] == bare[p]) continue;  // not a pixel of the heading's text
                ++ink;
                if (open[p] != closed[p]) ++covered;
            }
            EXPECT_GT(ink, 0u) << "the heading draws nothing";
            EXPECT_GT(shows, 0u) << "the opened panel draws nothing";
            EXPECT_EQ(covered, 0u) << "pixels of the heading's text are covered";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, HeadingClear,
                         ::testing::Values(Opener{"fav_btn", "fav_mc", 15}, Opener{"go_btn", "Go_screen", 15},
                                           Opener{"pauseplay", "pause_bar", 29},
                                           Opener{"Bg_vol_btn", "vol_bar", 29}),
                         [](const ::testing::TestParamInfo<Opener>& i) { return std::string(i.param.shown); });

}  // namespace
