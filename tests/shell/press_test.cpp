// Every button of every screen shows that it is pressed: held down, its pixels darken in the style of its
// art, while the display tree (names, places, bounds, frames) stays exactly as it was; once the pointer lets
// go off it, its pixels are those it had before. The retained frame equals a full redraw meanwhile.
#include <gtest/gtest.h>
#include <cairo.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Press.h"
#include "runtime/display/Renderer.h"
#include "runtime/host/FrameLoop.h"
#include "runtime/host/Host.h"
#include "tests/shell/player_fixture.h"

using shell::RootClip;

namespace {

struct Screen;

class PressedFaces : public PlayerFixture, public ::testing::WithParamInterface<Screen> {
public:
    // What a screen's set-up needs.
    RootClip& app() { return *root; }
    void tapOn(const std::string& path) { tap(path); }
    static void pointer(rt::InputEvent::Type t, rt::Point p) {
        loop().queueInput({t, p.x, p.y});
        tick();
    }
    static void ticks(int n) { tick(n); }
    // The player on verse 1 in the Roman view, its fade over.
    void player() {
        root->slelected_btn = "eng_btn";
        root->gotoAndStop(RootClip::kPlayerFrame);
        tick(12);
    }

protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        root = std::make_shared<RootClip>();
        stage().addChild(root);
    }
    rt::Renderer& renderer() {
        rt::Renderer& r = runtime().renderer();
        r.setSize(960, 640, 1);
        r.render(stage());
        return r;
    }
};

// The pixels of a stage rectangle in the renderer's buffer, and how they compare.
struct Patch {
    rt::PixelRect at;
    std::vector<uint32_t> pixels;

    Patch(rt::Renderer& r, rt::PixelRect where) : at(where.intersected({0, 0, r.pixelWidth(), r.pixelHeight()})) {
        cairo_surface_flush(r.buffer());
        const unsigned char* data = cairo_image_surface_get_data(r.buffer());
        const int stride = cairo_image_surface_get_stride(r.buffer());
        for (int y = at.y; y < at.bottom(); ++y)
            for (int x = at.x; x < at.right(); ++x) pixels.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x]);
    }
    // The mean of the colour channels.
    double brightness() const {
        double sum = 0;
        for (uint32_t p : pixels) sum += ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255);
        return pixels.empty() ? 0 : sum / (3.0 * pixels.size());
    }
    int mostDifferentFrom(const Patch& o) const {
        int most = 0;
        for (size_t i = 0; i < pixels.size() && i < o.pixels.size(); ++i)
            for (int shift = 0; shift < 32; shift += 8)
                most = std::max(most, std::abs(static_cast<int>((pixels[i] >> shift) & 255) -
                                               static_cast<int>((o.pixels[i] >> shift) & 255)));
        return most;
    }
};

struct Screen {
    const char* name;  // the test's
    std::function<void(PressedFaces&)> reach;
    std::vector<const char*> buttons;
    // Where the pointer goes off the button, from its centre, and lets go, over no button.
    std::function<rt::Point(rt::Point)> away;
};

std::function<rt::Point(rt::Point)> at(double x, double y) {
    return [=](rt::Point) { return rt::Point{x, y}; };
}
// Off to the left: the favourites list scrolls up and down only. A slider's hand, dragged along its
// track, is left straight upwards, so that it stays where it stands.
rt::Point sideways(rt::Point c) { return {c.x - 400, c.y}; }
rt::Point upwards(rt::Point c) { return {c.x, 300}; }
const Screen kScreens[] = {
    {"LanguageChoice", [](PressedFaces&) { PressedFaces::ticks(101); }, {"btns.eng_btn", "btns.hindi_btn"},
     at(480, 580)},
    {"HelpPages",
     [](PressedFaces& f) {
         f.app().gotoAndStop(RootClip::kHelpFrame);
         PressedFaces::ticks(2);
     },
     {"nex", "bac", "Skip"},
     at(480, 160)},
    {"Index",
     [](PressedFaces& f) {
         f.app().gotoAndStop(RootClip::kIndexFrame);
         PressedFaces::ticks(2);
     },
     {"ply_btn"},
     at(800, 560)},
    {"Player",
     [](PressedFaces& f) { f.player(); },
     {"left", "right", "Loop_btn", "go_btn", "fav_btn", "Bg_music_btn", "home_btn", "exit_btn", "pauseplay",
      "Bg_vol_btn"},
     at(480, 300)},
    {"Picker",
     [](PressedFaces& f) {
         f.player();
         f.tapOn("go_btn");
         PressedFaces::ticks(10);
     },
     {"Go_screen.Go", "Go_screen.Go_Back"},
     at(480, 200)},
    {"Favourites",
     [](PressedFaces& f) {
         f.player();
         f.tapOn("fav_btn");
         f.tapOn("fav_mc.bookmark");
         PressedFaces::ticks(20);
     },
     {"fav_mc.bookmark", "fav_mc.fav_Back", "fav_mc.fav_edit.edit_btn", "fav_mc.fav_scroll.row0"},
     sideways},
    {"FavouritesEditMode",
     [](PressedFaces& f) {
         f.player();
         f.tapOn("fav_btn");
         f.tapOn("fav_mc.bookmark");
         PressedFaces::ticks(20);
         f.tapOn("fav_mc.fav_edit.edit_btn");
         PressedFaces::ticks(20);
         f.tapOn("fav_mc.fav_scroll.row0.toggle");
         PressedFaces::ticks(10);
     },
     {"fav_mc.fav_scroll.row0.toggle", "fav_mc.fav_scroll.row0.delete", "fav_mc.fav_edit.done_btn"},
     sideways},
    {"SegmentPauseSlider",
     [](PressedFaces& f) {
         f.player();
         PressedFaces::pointer(rt::InputEvent::Down, {212, 584});
         PressedFaces::pointer(rt::InputEvent::Up, {480, 300});
         PressedFaces::ticks(30);
     },
     {"pause_bar.hand"},
     upwards},
    {"VolumeSlider",
     [](PressedFaces& f) {
         f.player();
         PressedFaces::pointer(rt::InputEvent::Down, {852, 584});
         PressedFaces::pointer(rt::InputEvent::Up, {480, 300});
         PressedFaces::ticks(30);
     },
     {"vol_bar.hand"},
     upwards},
};

TEST_P(PressedFaces, EveryButtonDarkensWhileHeldAndNothingElseChanges) {
    const Screen& screen = GetParam();
    std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> freshFrame(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 960, 640), cairo_surface_destroy);
    cairo_surface_t* fresh = freshFrame.get();
    screen.reach(*this);
    for (const char* path : screen.buttons) {
        SCOPED_TRACE(path);
        rt::DisplayObject* button = root->obj(path);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->visibleOnStage());
        ASSERT_TRUE(button->pressedLook) << "every button has a pressed face";
        const rt::PixelRect area = rt::PixelRect::covering(button->boundsOnStage());
        const std::string tree = rt::describeTree(*button).dump();
        const Patch before(renderer(), area);

        const rt::Point centre = button->boundsOnStage().centre();
        const rt::Point away = screen.away(centre);
        pointer(rt::InputEvent::Down, centre);
        EXPECT_TRUE(button->showsPressed());
        EXPECT_EQ(rt::buttonHolding(*button), button);
        EXPECT_EQ(rt::describeTree(*button).dump(), tree);
        const Patch held(renderer(), area);
        EXPECT_LT(held.brightness(), before.brightness() - 3) << "darker while held";
        runtime().renderer().renderFresh(stage(), fresh);
        EXPECT_LE(rt::compareFrames(runtime().renderer().buffer(), fresh).most, rt::kRedrawTolerance);

        pointer(rt::InputEvent::Move, away);
        EXPECT_FALSE(button->showsPressed());
        pointer(rt::InputEvent::Up, away);
        EXPECT_FALSE(button->showsPressed());
        EXPECT_EQ(rt::describeTree(*button).dump(), tree);
        EXPECT_LE(Patch(renderer(), area).mostDifferentFrom(before), rt::kRedrawTolerance) << "as it was";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, PressedFaces, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& i) { return std::string(i.param.name); });

}  // namespace
