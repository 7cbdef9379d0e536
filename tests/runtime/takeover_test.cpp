// A leaf that stops being drawn (hidden, or removed from the list) and one that starts being drawn in its
// place (the same spot in the paint order, transform, alphas and masks) draw again only where their pixels
// differ, and the frame after equals the stage drawn afresh; a leaf that comes anywhere else, or drawn
// otherwise, draws all its pixels again.
#include <gtest/gtest.h>
#include <cairo.h>

#include <functional>
#include <string>

#include "runtime/display/Renderer.h"
#include "runtime/display/Shape.h"
#include "runtime/text/RichText.h"
#include "tests/support/runtime_fixture.h"

namespace {

using namespace rt;

using TakeOver = RuntimeFixture;

// A translucent cell with a dot in it, drawn free-hand so that it is kept as a raster; with `tick`, a small
// mark near its right edge too, in the rows of the dot.
ShapePtr look(double dot, double height = 60, bool tick = false) {
    auto s = make<Shape>();
    s->custom({0, 0, 80, height}, [=](cairo_t* cr) {
        cairo_rectangle(cr, 0, 0, 80, height);
        cairo_set_source_rgba(cr, 0, 0, 0.2, 0.4);
        cairo_fill(cr);
        cairo_arc(cr, dot, 30, 6, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 0.8, 0.2, 1);
        cairo_fill(cr);
        if (tick) {
            cairo_rectangle(cr, 75, 29, 2, 3);
            cairo_fill(cr);
        }
    });
    return s;
}

RichTextPtr text(const std::string& s, double x = 20) {
    SpanStyle style;
    style.family = "Arial";
    style.size = 16;
    style.color = rgb(0x101010);
    auto t = std::make_shared<RichText>(RichTextFormat{.width = 120, .height = 24}, style, s);
    t->x = x;
    t->y = 110;
    return t;
}

// A picture, two slots of looks, a text, and a cover over all of them.
struct Scene {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>(200, 150);
    ContainerPtr slot = make<Container>(), other = make<Container>();
    RichTextPtr words = text("verse 1");
    ShapePtr cover = make<Shape>();

    Scene() {
        auto back = make<Shape>();
        back->custom({0, 0, 200, 150}, [](cairo_t* cr) {
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 200, 150);
            cairo_pattern_add_color_stop_rgb(g, 0, 0.8, 0.6, 0.4);
            cairo_pattern_add_color_stop_rgb(g, 1, 0.2, 0.3, 0.5);
            cairo_set_source(cr, g);
            cairo_paint(cr);
            cairo_pattern_destroy(g);
        });
        stage->addChild(back);
        slot->x = 10;
        slot->y = 10;
        slot->addChild(look(20));
        stage->addChild(slot);
        other->x = 100;
        other->y = 10;
        other->addChild(look(50));
        stage->addChild(other);
        stage->addChild(words);
        cover->roundRect(0, 0, 200, 150, 10, Paint::solid(rgba(0x802020, 0.2)));
        stage->addChild(cover);
    }
    // `s` in the slot, hidden, before or after what it holds.
    DisplayObject* hiddenIn(Container& c, ShapePtr s, bool first) {
        s->visible = false;
        return first ? c.addChildAt(s, 0) : c.addChild(s);
    }
    // The slot's first look hidden, `next` shown.
    static void turn(Container& c, DisplayObject* next) {
        for (const auto& k : c.children()) k->visible = k.get() == next;
    }
    void replaceWords(RichTextPtr t, bool onTop) {
        const int at = stage->childIndex(words.get());
        stage->removeChild(words.get());
        words = t;
        if (onTop) stage->addChild(t);
        else stage->addChildAt(t, static_cast<size_t>(at));
    }
};

// The smallest rectangle holding every pixel where the two frames differ.
PixelRect differing(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    PixelRect r;
    for (int y = 0; y < h; ++y) {
        const auto* pa = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a));
        const auto* pb = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b));
        for (int x = 0; x < w; ++x)
            if (pa[x] != pb[x]) r = r.united({x, y, 1, 1});
    }
    return r;
}

cairo_surface_t* copyOf(cairo_surface_t* s) {
    cairo_surface_t* c = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s),
                                                    cairo_image_surface_get_height(s));
    cairo_t* cr = cairo_create(c);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return c;
}

TEST_F(TakeOver, ALeafInTheSteadOfOneGoneDrawsOnlyWhereTheirPixelsDiffer) {
    struct Case {
        const char* name;
        // Sets the scene up before the first render; returns the change, and the leaf that comes.
        std::function<std::function<DisplayObject*()>(Scene&)> prepare;
        bool takenOver;
    };
    const Case cases[] = {
        {"a look hidden, the next shown after it", [](Scene& s) {
             DisplayObject* next = s.hiddenIn(*s.slot, look(28), false);
             return std::function<DisplayObject*()>([&s, next] { Scene::turn(*s.slot, next); return next; });
         }, true},
        {"a look hidden, the next shown before it", [](Scene& s) {
             DisplayObject* next = s.hiddenIn(*s.slot, look(28), true);
             return std::function<DisplayObject*()>([&s, next] { Scene::turn(*s.slot, next); return next; });
         }, true},
        {"two slots side by side, both turned", [](Scene& s) {
             DisplayObject* a = s.hiddenIn(*s.slot, look(28), false);
             DisplayObject* b = s.hiddenIn(*s.other, look(44), false);
             return std::function<DisplayObject*()>([&s, a, b] {
                 Scene::turn(*s.slot, a);
                 Scene::turn(*s.other, b);
                 return b;
             });
         }, true},
        {"a taller look, its bounds not the old one's", [](Scene& s) {
             DisplayObject* next = s.hiddenIn(*s.slot, look(20, 70), false);
             return std::function<DisplayObject*()>([&s, next] { Scene::turn(*s.slot, next); return next; });
         }, true},
        {"a look shown above the cover instead", [](Scene& s) {
             // In a slot of its own where the first stands, as deep in the list: only the paint order differs.
             auto above = make<Container>();
             above->x = s.slot->x;
             above->y = s.slot->y;
             s.stage->addChild(above);
             DisplayObject* next = s.hiddenIn(*above, look(28), false);
             return std::function<DisplayObject*()>([&s, next] {
                 s.slot->childAt(0)->visible = false;
                 next->visible = true;
                 return next;
             });
         }, false},
        {"a look shown at another alpha", [](Scene& s) {
             DisplayObject* next = s.hiddenIn(*s.slot, look(28), false);
             next->alpha = 0.6;
             return std::function<DisplayObject*()>([&s, next] { Scene::turn(*s.slot, next); return next; });
         }, false},
    };
    // The words removed and others added: in place, longer (their bounds differ), above the cover, a pixel off.
    struct Words {
        const char* name;
        const char* next;
        double x;
        bool onTop, takenOver;
    };
    const Words words[] = {
        {"a text replaced by one a letter apart", "verse 7", 20, false, true},
        {"a text replaced by a longer one", "verse 12", 20, false, true},
        {"a text added back above the cover", "verse 7", 20, true, false},
        {"a text added a pixel to the right", "verse 7", 21, false, false},
    };
    Renderer& r = runtime().renderer();
    for (double scale : {1.0, 2.0}) {
        r.setSize(static_cast<int>(200 * scale), static_cast<int>(150 * scale), scale);
        auto check = [&](const std::string& name, Scene& s, const std::function<DisplayObject*()>& change, bool takenOver) {
            SCOPED_TRACE(name + " at scale " + std::to_string(static_cast<int>(scale)));
            r.invalidate();
            r.render(*s.stage);
            cairo_surface_t* before = copyOf(r.buffer());
            const uint64_t composed = r.stats().composed;
            DisplayObject* next = change();
            r.render(*s.stage);
            const long drew = static_cast<long>(r.stats().composed - composed);
            const PixelRect changed = differing(before, r.buffer());
            cairo_surface_destroy(before);
            ASSERT_FALSE(changed.empty());
            if (takenOver) {
                // Within the pixels that changed, give or take the one a rounding may leave alike.
                const PixelRect around{changed.x - 1, changed.y - 1, changed.w + 2, changed.h + 2};
                EXPECT_LE(drew, around.area());
            } else {
                // All the new leaf's pixels are drawn again, however few of them differ.
                const Rect ink = next->globalMatrix().mapRect(next->paintBounds(scale));
                EXPECT_GE(drew, static_cast<long>(ink.width * ink.height * scale * scale));
            }
            cairo_surface_t* fresh = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.pixelWidth(), r.pixelHeight());
            r.renderFresh(*s.stage, fresh);
            const FrameDifference d = compareFrames(r.buffer(), fresh);
            cairo_surface_destroy(fresh);
            EXPECT_LE(d.most, kRedrawTolerance) << "at pixel " << d.x << ", " << d.y;
        };
        for (const Case& c : cases) {
            Scene s;
            check(c.name, s, c.prepare(s), c.takenOver);
        }
        for (const Words& w : words) {
            Scene s;
            check(w.name, s, [&] {
                s.replaceWords(text(w.next, w.x), w.onTop);
                return s.words.get();
            }, w.takenOver);
        }
    }
}

// Looks that replace each other again and again: the rows of each are summed up once, and each turn still
// finds every pixel that changed, however little (a mark a few pixels across at a row's far end) and wherever
// in the row.
TEST_F(TakeOver, LooksTurnedBackAndForthDrawEveryChangeAndLittleElse) {
    Renderer& r = runtime().renderer();
    for (double scale : {1.0, 2.0}) {
        r.setSize(static_cast<int>(200 * scale), static_cast<int>(150 * scale), scale);
        Scene s;
        Container& slot = *s.slot;
        DisplayObject* first = slot.childAt(0);
        DisplayObject* moved = s.hiddenIn(slot, look(28), false);
        DisplayObject* ticked = s.hiddenIn(slot, look(20, 60, true), false);
        r.invalidate();
        r.render(*s.stage);
        struct Turn {
            const char* name;
            DisplayObject* to;
        };
        const Turn turns[] = {{"to the moved dot", moved}, {"back", first},   {"to the mark", ticked},
                              {"back again", first},      {"to the mark again", ticked}, {"to the moved dot again", moved},
                              {"from it to the mark", ticked}};
        for (const Turn& t : turns) {
            SCOPED_TRACE(std::string(t.name) + " at scale " + std::to_string(static_cast<int>(scale)));
            cairo_surface_t* before = copyOf(r.buffer());
            const uint64_t composed = r.stats().composed;
            Scene::turn(slot, t.to);
            r.render(*s.stage);
            const long drew = static_cast<long>(r.stats().composed - composed);
            const PixelRect changed = differing(before, r.buffer());
            cairo_surface_destroy(before);
            ASSERT_FALSE(changed.empty());
            const PixelRect around{changed.x - 1, changed.y - 1, changed.w + 2, changed.h + 2};
            EXPECT_LE(drew, around.area());
            cairo_surface_t* fresh = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.pixelWidth(), r.pixelHeight());
            r.renderFresh(*s.stage, fresh);
            const FrameDifference d = compareFrames(r.buffer(), fresh);
            cairo_surface_destroy(fresh);
            EXPECT_LE(d.most, kRedrawTolerance) << "at pixel " << d.x << ", " << d.y;
        }
    }
}

}  // namespace
