// Pressed faces: a press held on a button shows its pressed look while the pointer is over the button, and
// its normal look once the pointer leaves or lets go; the press belongs to the innermost button around what
// was hit, whatever its listeners do; and the renderer redraws exactly the button when its face changes,
// with the retained frame equal to a full redraw and nothing at all drawn for a press released in one tick.
#include <gtest/gtest.h>
#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/display/Press.h"
#include "runtime/display/Renderer.h"
#include "runtime/display/Shape.h"
#include "runtime/host/FrameLoop.h"
#include "runtime/text/RichText.h"
#include "tests/support/runtime_fixture.h"

namespace {

using namespace rt;

using Press = RuntimeFixture;

// Paints the button's normal drawing, then a translucent black over its ink.
void darker(cairo_t* cr, cairo_pattern_t* normal, const Rect&) {
    cairo_set_source(cr, normal);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_mask(cr, normal);
}

// A stage like a screen's: a backdrop, a button (a face with a label, tapped as a whole) at 20..120 x
// 20..60, a pager button at 150..190 whose inner objects take the taps, and a plain box that is no button.
struct Screen {
    ShapePtr back = make<Shape>(), face = make<Shape>(), arrow = make<Shape>(), box = make<Shape>();
    ContainerPtr button = make<Container>(), pager = make<Container>();
    RichTextPtr label;
    int clicks = 0;

    Screen() {
        Stage& stage = Runtime::current().stage();
        back->rect(0, 0, 960, 640, Paint::solid(rgb(0xf0e0c0)));
        back->mouseEnabled = false;
        stage.addChild(back);
        button->name = "button";
        button->x = 20;
        button->y = 20;
        button->mouseChildren = false;
        button->pressedLook = darker;
        face->roundRect(0, 0, 100, 40, 20, Paint::solid(rgb(0x8a2a22)).withStroke(rgb(0xf2c14e), 2));
        button->addChild(face);
        SpanStyle style{.family = "Arial", .size = 16, .color = rgb(0xfff6e3)};
        label = std::make_shared<RichText>(RichTextFormat{.width = 100, .height = 40}, style, "Go");
        label->mouseEnabled = false;
        button->addChild(label);
        button->addEventListener(ev::Click, "count", [this](Event&) { ++clicks; });
        stage.addChild(button);
        pager->name = "pager";
        pager->x = 150;
        pager->y = 20;
        pager->pressedLook = darker;
        arrow->name = "arrow";
        arrow->circle(20, 20, 20, Paint::solid(rgb(0x6b1d1d)));
        pager->addChild(arrow);
        stage.addChild(pager);
        box->name = "box";
        box->rect(300, 20, 40, 40, Paint::solid(rgb(0x2040c0)));
        stage.addChild(box);
    }
};

void pointer(InputEvent::Type t, double x, double y) {
    Runtime::current().loop().queueInput({t, x, y});
    Runtime::current().loop().runTick();
}

TEST_F(Press, TheFaceFollowsThePointerWhileThePressIsHeld) {
    struct Step {
        InputEvent::Type type;
        Point at;
        bool buttonPressed, pagerPressed;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int clicks;
    };
    using I = InputEvent;
    const Case cases[] = {
        {"pressed, off, back on, released on it: one click",
         {{I::Down, {70, 40}, true, false},
          {I::Move, {70, 300}, false, false},
          {I::Move, {30, 30}, true, false},
          {I::Up, {30, 30}, false, false}},
         1},
        {"released off the button: no click", {{I::Down, {70, 40}, true, false}, {I::Up, {500, 300}, false, false}}, 0},
        {"onto another button while held: neither shows",
         {{I::Down, {70, 40}, true, false}, {I::Move, {170, 40}, false, false}, {I::Up, {170, 40}, false, false}},
         0},
        {"an inner object hit: the button around it is pressed",
         {{I::Down, {170, 40}, false, true}, {I::Move, {175, 35}, false, true}, {I::Up, {175, 35}, false, false}},
         0},
        {"no button under the press: none shows, a move over one later neither",
         {{I::Down, {320, 40}, false, false}, {I::Move, {70, 40}, false, false}, {I::Up, {70, 40}, false, false}},
         0},
        {"a release that never came ends with the next press",
         {{I::Down, {70, 40}, true, false}, {I::Down, {170, 40}, false, true}, {I::Up, {170, 40}, false, false}},
         0},
        {"hovering over a button with nothing held", {{I::Move, {70, 40}, false, false}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshRuntime();
        Screen s;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& st = c.steps[i];
            pointer(st.type, st.at.x, st.at.y);
            EXPECT_EQ(s.button->showsPressed(), st.buttonPressed);
            EXPECT_EQ(s.pager->showsPressed(), st.pagerPressed);
            EXPECT_FALSE(s.arrow->showsPressed()) << "only the button itself shows the press";
        }
        EXPECT_EQ(s.clicks, c.clicks);
        EXPECT_EQ(stage().heldButton(), nullptr);
    }
}

TEST_F(Press, ListenersNeitherStopNorNeedThePress) {
    Screen s;
    // A press that its own listener stops, as a handler that ignores a tap at that moment does.
    s.button->addEventListener(ev::MouseDown, "ignore", [](Event& e) { e.stopImmediatePropagation(); });
    pointer(InputEvent::Down, 70, 40);
    EXPECT_TRUE(s.button->showsPressed());
    pointer(InputEvent::Up, 500, 300);
    EXPECT_FALSE(s.button->showsPressed());

    // A hand that a stage listener moves onto the pointer stays pressed while it follows it.
    auto hand = make<Shape>();
    hand->circle(0, 0, 10, Paint::solid(rgb(0xfff6e3)));
    hand->x = 500;
    hand->y = 400;
    hand->pressedLook = darker;
    stage().addChild(hand);
    stage().addEventListener(ev::MouseMove, "drag", [&](Event& e) {
        if (stage().heldButton() == hand.get()) hand->x = e.stageX;
    });
    pointer(InputEvent::Down, 500, 400);
    for (double x : {540.0, 600.0, 700.0}) {
        pointer(InputEvent::Move, x, 400);
        EXPECT_TRUE(hand->showsPressed()) << x;
    }
    pointer(InputEvent::Up, 700, 400);
    EXPECT_FALSE(hand->showsPressed());
}

TEST_F(Press, AButtonTakenAwayWhileHeldIsLetGoOnRelease) {
    Screen s;
    pointer(InputEvent::Down, 70, 40);
    auto held = stage().removeChild(s.button.get());
    pointer(InputEvent::Move, 80, 40);
    EXPECT_FALSE(held->showsPressed()) << "the pointer is no longer over it";
    // Back on the stage under the pointer before the release: the press still holds it.
    stage().addChild(held);
    pointer(InputEvent::Move, 70, 40);
    EXPECT_TRUE(held->showsPressed());
    pointer(InputEvent::Up, 70, 40);
    EXPECT_FALSE(held->showsPressed());
    // Destroyed while held: the press ends quietly.
    pointer(InputEvent::Down, 70, 40);
    stage().removeChild(held.get());
    s.button.reset();
    held.reset();
    pointer(InputEvent::Up, 70, 40);
    EXPECT_EQ(stage().heldButton(), nullptr);
}

TEST_F(Press, EveryObjectOfAPressedButtonChangesItsStampAndGetsItBackOnRelease) {
    Screen s;
    const uint64_t face = s.face->contentStamp(), label = s.label->contentStamp(), box = s.box->contentStamp();
    s.button->showPressed(true);
    EXPECT_NE(s.face->contentStamp(), face);
    EXPECT_NE(s.label->contentStamp(), label);
    EXPECT_EQ(s.box->contentStamp(), box);
    // A child that comes while the button is pressed shows the pressed face too.
    auto added = make<Shape>();
    added->rect(0, 0, 5, 5, Paint::solid(rgb(0)));
    const uint64_t before = added->contentStamp();
    s.button->addChild(added);
    EXPECT_NE(added->contentStamp(), before);
    s.button->showPressed(false);
    EXPECT_EQ(s.face->contentStamp(), face);
    EXPECT_EQ(s.label->contentStamp(), label);
    // No look, no face: the flag alone changes nothing.
    s.box->showPressed(true);
    EXPECT_FALSE(s.box->showsPressed());
    EXPECT_EQ(s.box->contentStamp(), box);
}

TEST_F(Press, TheRendererRedrawsThePressedButtonAloneAndMatchesAFullRedraw) {
    Screen s;
    Renderer& r = runtime().renderer();
    r.setSize(960, 640, 1);
    cairo_surface_t* fresh = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 960, 640);
    cairo_surface_t* normal = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 960, 640);
    auto pixel = [&](int x, int y) {
        cairo_surface_flush(r.buffer());
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(r.buffer()) +
                                                 y * cairo_image_surface_get_stride(r.buffer()))[x];
    };
    auto drawnBounds = [&] {
        PixelRect all;
        for (const auto& d : r.render(stage())) all = all.united(d);
        return all;
    };
    auto againstFresh = [&] {
        r.renderFresh(stage(), fresh);
        return compareFrames(r.buffer(), fresh).most;
    };
    r.render(stage());
    r.renderFresh(stage(), normal);
    const uint32_t centre = pixel(40, 30);  // on the face, clear of the label

    // At 1 and at a half alpha (the face composed whole, then blended).
    for (double alpha : {1.0, 0.5}) {
        SCOPED_TRACE(alpha);
        s.button->alpha = alpha;
        r.render(stage());
        const uint32_t unpressed = pixel(40, 30);
        pointer(InputEvent::Down, 70, 40);
        PixelRect d = drawnBounds();
        EXPECT_FALSE(d.empty());
        const PixelRect button{14, 14, 112, 52};
        EXPECT_TRUE(button.contains(d)) << "the button and its margin alone";
        EXPECT_LE(againstFresh(), kRedrawTolerance);
        const uint32_t pressed = pixel(40, 30);
        EXPECT_LT(pressed & 0xff, unpressed & 0xff);
        EXPECT_LT((pressed >> 16) & 0xff, (unpressed >> 16) & 0xff);
        pointer(InputEvent::Move, 500, 300);
        EXPECT_FALSE(drawnBounds().empty());
        EXPECT_EQ(pixel(40, 30), unpressed);
        EXPECT_LE(againstFresh(), kRedrawTolerance);
        pointer(InputEvent::Up, 500, 300);
        EXPECT_TRUE(drawnBounds().empty()) << "released where it already showed its normal face";
    }
    s.button->alpha = 1;
    r.render(stage());
    EXPECT_EQ(pixel(40, 30), centre);
    EXPECT_LE(compareFrames(r.buffer(), normal).most, kRedrawTolerance);

    // A tap: press and release in one tick leave nothing to draw.
    Runtime::current().loop().queueInput({InputEvent::Down, 70, 40});
    Runtime::current().loop().queueInput({InputEvent::Up, 70, 40});
    Runtime::current().loop().runTick();
    EXPECT_EQ(s.clicks, 1);
    EXPECT_TRUE(drawnBounds().empty());
    cairo_surface_destroy(fresh);
    cairo_surface_destroy(normal);
}

}  // namespace
