/*
 * Draws the screens' artwork in code: icons, button faces, captions and the look of a pressed
 * button. An icon function adds its figures to the Shape it is given, in coordinates round (0, 0)
 * with y growing downwards; iconShape runs one into a fresh Shape and scales it. The two button
 * builders stack a face and then an icon or caption in a Container, and pass that to pressable,
 * which installs the callback that paints the press. The builders share only the palette
 * constants, so each returns objects of its own.
 */
#include "shell/Art.h"

#include <cmath>

namespace shell::art {

using rt::Paint;
using rt::Point;

void iconNext(rt::Shape& s, rt::Color c) {
    s.path({{-12, -14}, {8, 0}, {-12, 14}}, true, Paint::solid(c));
    s.rect(9, -14, 5, 28, Paint::solid(c));
}
// The mirror image of iconNext with each x negated: the bar from 9 to 14 there lies from -14 to -9
// here. Change both together to keep the pair symmetrical.
void iconPrev(rt::Shape& s, rt::Color c) {
    s.path({{12, -14}, {-8, 0}, {12, 14}}, true, Paint::solid(c));
    s.rect(-14, -14, 5, 28, Paint::solid(c));
}
void iconPause(rt::Shape& s, rt::Color c) {
    s.roundRect(-11, -13, 8, 26, 2, Paint::solid(c));
    s.roundRect(3, -13, 8, 26, 2, Paint::solid(c));
}
void iconPlay(rt::Shape& s, rt::Color c) { s.path({{-9, -14}, {14, 0}, {-9, 14}}, true, Paint::solid(c)); }
void iconLoop(rt::Shape& s, rt::Color c) {
    s.custom({-18, -18, 36, 36}, [c](cairo_t* cr) {
        rt::setSource(cr, c);
        cairo_set_line_width(cr, 3.5);
        // The circle stays open for 0.35 radians either side of three o'clock; the arrowhead below
        // covers the arc's upper end, near (14, -5).
        cairo_arc(cr, 0, 0, 15, 0.35, 2 * M_PI - 0.35);
        cairo_stroke(cr);
        cairo_move_to(cr, 18.5, -9);
        cairo_line_to(cr, 14.5, -1);
        cairo_line_to(cr, 8.5, -8);
        cairo_close_path(cr);
        cairo_fill(cr);
    });
}
void iconNote(rt::Shape& s, rt::Color c) {
    s.circle(-7, 10, 6, Paint::solid(c));
    s.rect(-2.5, -15, 3.5, 25, Paint::solid(c));
    s.path({{-2.5, -15}, {12, -10}, {12, -4}, {-2.5, -9}}, true, Paint::solid(c));
}
void iconSpeaker(rt::Shape& s, rt::Color c) {
    s.path({{-14, -6}, {-7, -6}, {3, -14}, {3, 14}, {-7, 6}, {-14, 6}}, true, Paint::solid(c));
    s.custom({4, -14, 14, 28}, [c](cairo_t* cr) {
        rt::setSource(cr, c);
        cairo_set_line_width(cr, 2.5);
        cairo_arc(cr, 3, 0, 8, -0.9, 0.9);
        // Stroking also clears the path. Without that, cairo_arc would join the end of this arc to
        // the start of the next with a straight line.
        cairo_stroke(cr);
        cairo_arc(cr, 3, 0, 13, -0.9, 0.9);
        cairo_stroke(cr);
    });
}
void iconList(rt::Shape& s, rt::Color c) {
    for (int i = 0; i < 3; ++i) {
        // Rows are centred at y = -9, 0 and 9. The bar is 4 high and starts 2 above its row's
        // centre, which keeps it level with the dot.
        s.circle(-11, -9 + i * 9, 2.5, Paint::solid(c));
        s.roundRect(-5, -11 + i * 9, 18, 4, 2, Paint::solid(c));
    }
}
void iconStar(rt::Shape& s, rt::Color c) {
    std::vector<Point> pts;
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart, alternate between radius 16 (tips) and 7 (notches).
        // Starting at -90 degrees puts the first tip straight up: i = 0 gives (0, -16), i = 1
        // about (4.1, -5.7).
        double r = i % 2 ? 7 : 16, a = -M_PI / 2 + i * M_PI / 5;
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    s.path(pts, true, Paint::solid(c));
}
void iconHome(rt::Shape& s, rt::Color c) {
    s.path({{-15, -1}, {0, -14}, {15, -1}}, true, Paint::solid(c));
    s.rect(-10, -2, 20, 14, Paint::solid(c));
}
void iconPower(rt::Shape& s, rt::Color c) {
    s.custom({-14, -15, 28, 30}, [c](cairo_t* cr) {
        rt::setSource(cr, c);
        cairo_set_line_width(cr, 3.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // Leaves 0.6 radians open on each side of twelve o'clock, the gap through which the
        // upright bar passes.
        cairo_arc(cr, 0, 2, 12, -M_PI / 2 + 0.6, 3 * M_PI / 2 - 0.6);
        cairo_stroke(cr);
        cairo_move_to(cr, 0, -13);
        cairo_line_to(cr, 0, 0);
        cairo_stroke(cr);
    });
}
void iconClock(rt::Shape& s, rt::Color c) {
    s.custom({-14, -14, 28, 28}, [c](cairo_t* cr) {
        rt::setSource(cr, c);
        cairo_set_line_width(cr, 3);
        cairo_arc(cr, 0, 0, 12, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, 0, -8);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, 6, 3);
        cairo_stroke(cr);
    });
}
void iconArrowRight(rt::Shape& s, rt::Color c) {
    s.path({{-14, -5}, {2, -5}, {2, -13}, {16, 0}, {2, 13}, {2, 5}, {-14, 5}}, true, Paint::solid(c));
}
// iconArrowRight with each x negated; the two must change together to stay a matching pair.
void iconArrowLeft(rt::Shape& s, rt::Color c) {
    s.path({{14, -5}, {-2, -5}, {-2, -13}, {-16, 0}, {-2, 13}, {-2, 5}, {14, 5}}, true, Paint::solid(c));
}
void iconCheck(rt::Shape& s, rt::Color c) {
    s.path({{-13, 0}, {-8, -5}, {-3, 1}, {9, -12}, {14, -7}, {-3, 11}}, true, Paint::solid(c));
}
void iconCross(rt::Shape& s, rt::Color c) {
    s.path({{-12, -8}, {-8, -12}, {0, -4}, {8, -12}, {12, -8}, {4, 0}, {12, 8}, {8, 12}, {0, 4}, {-8, 12}, {-12, 8}, {-4, 0}},
           true, Paint::solid(c));
}

// The callback paints the unpressed picture first, then lays burn, dim and inset over it in that
// order. An amount of 0 skips its step, so kPressLight never burns and kPressKnob only dims.
// `look` is captured by value and the button not at all, so the callback neither depends on the
// caller's variable nor keeps the button alive.
void pressable(rt::DisplayObject& button, PressLook look) {
    button.pressedLook = [look](cairo_t* cr, cairo_pattern_t* normal, const rt::Rect& bounds) {
        cairo_set_source(cr, normal);
        cairo_paint(cr);
        // Every step only where the button has ink, and as much as it has: its edges stay as soft as they were.
        if (look.burn > 0) {
            // Confines the burn operator to this step; without the restore, the dim and the inset
            // would be burned in as well.
            cairo_save(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_COLOR_BURN);
            // Colour burn turns an opaque channel d into 1 - (1 - d) / grey, not below 0. With
            // burn 0.25 grey is 0.75: a dark 0.4 drops to 0.2, a light 0.9 only to about 0.87, and
            // pure white stays white.
            const double grey = 1 - look.burn;
            cairo_set_source_rgb(cr, grey, grey, grey);
            cairo_mask(cr, normal);
            cairo_restore(cr);
        }
        // Dimmed and shaded in the palette's darkest maroon, so that a light face keeps its warmth.
        const double r = ((kMaroonDark >> 16) & 255) / 255.0, g = ((kMaroonDark >> 8) & 255) / 255.0,
                     b = (kMaroonDark & 255) / 255.0;
        // The mask multiplies this alpha by the button's own: a dim of 0.16 mixes 16 % maroon into
        // an opaque face and leaves clear areas clear.
        if (look.dim > 0) {
            cairo_set_source_rgba(cr, r, g, b, look.dim);
            cairo_mask(cr, normal);
        }
        if (look.inset > 0 && bounds.height > 0) {
            // On a card 36 high an inset of 0.6 fades out 21.6 units below the top. Past its end
            // the gradient goes on with its last stop, which is fully clear, so the lower part
            // keeps its colour.
            cairo_pattern_t* shade = cairo_pattern_create_linear(0, bounds.y, 0, bounds.y + bounds.height * look.inset);
            cairo_pattern_add_color_stop_rgba(shade, 0, r, g, b, 0.35);
            cairo_pattern_add_color_stop_rgba(shade, 1, r, g, b, 0);
            cairo_set_source(cr, shade);
            cairo_mask(cr, normal);
            // The context holds its own reference to its source, so only the one from the create
            // call is given up here.
            cairo_pattern_destroy(shade);
        }
    };
}

// The shadow goes in first, 3 units lower, so that only a crescent of it shows under the disc.
// `fill` sets just the lower end of the gradient; the upper end is the same red whatever the
// caller passes.
rt::ShapePtr roundFace(double radius, rt::Color fill, rt::Color ring) {
    auto s = rt::make<rt::Shape>();
    s->circle(0, 3, radius, Paint::solid(rt::rgba(0x000000, 0.25)));  // soft shadow
    s->circle(0, 0, radius, Paint::vertical(-radius, radius, {{0, rt::rgb(0x8a2a22)}, {1, fill}}).withStroke(ring, 2.5));
    return s;
}

// Calls `icon` at once, so it must not be empty: an empty std::function throws. roundButton tests
// for that before it comes here.
rt::ShapePtr iconShape(const Icon& icon, rt::Color c, double scale) {
    auto s = rt::make<rt::Shape>();
    icon(*s, c);
    s->scaleX = s->scaleY = scale;
    return s;
}

std::shared_ptr<rt::Container> roundButton(const std::string& name, double cx, double cy, double radius,
                                           const Icon& icon) {
    auto b = rt::make<rt::Container>();
    b->name = name;
    b->x = cx;
    b->y = cy;
    b->mouseChildren = false;
    pressable(*b);
    b->addChild(roundFace(radius));
    // The icons are sized for a radius of 28: there they are drawn at scale 1, at radius 42 at
    // 1.5. An empty icon leaves a plain face.
    if (icon) b->addChild(iconShape(icon, kCream, radius / 28));
    return b;
}

std::shared_ptr<rt::Container> textButton(const std::string& name, double x, double y, double w, double h,
                                          const std::string& text, const std::string& family, double size) {
    auto b = rt::make<rt::Container>();
    b->name = name;
    b->x = x;
    b->y = y;
    b->mouseChildren = false;
    pressable(*b);
    auto face = rt::make<rt::Shape>();
    face->roundRect(0, 3, w, h, h / 2, Paint::solid(rt::rgba(0x000000, 0.25)));
    face->roundRect(0, 0, w, h, h / 2, Paint::vertical(0, h, {{0, rt::rgb(0x8a2a22)}, {1, kMaroon}}).withStroke(kGold, 2.5));
    b->addChild(face);
    // The caption's box is the face's own, and label centres its text both ways by default, so the
    // text sits in the middle of the pill.
    b->addChild(label(text, 0, 0, w, h, family, size, kCream, true));
    return b;
}

rt::RichTextPtr label(const std::string& text, double x, double y, double w, double h, const std::string& family,
                      double size, rt::Color color, bool bold, rt::TextAlign align, bool paragraph) {
    rt::RichTextFormat f;
    f.paragraph = paragraph;
    f.width = w;
    f.height = h;
    f.align = align;
    f.valign = rt::VAlign::Middle;
    f.lineHeightPercent = 120;
    rt::SpanStyle s;
    s.family = family;
    s.size = size;
    s.bold = bold;
    s.color = color;
    auto t = std::make_shared<rt::RichText>(f, s, text);
    t->x = x;
    t->y = y;
    t->mouseEnabled = false;
    return t;
}

// `draw` runs once, before the return, and is not kept, so it may itself capture the caller's
// locals by reference.
rt::ShapePtr decoration(std::function<void(rt::Shape&)> draw) {
    auto s = rt::make<rt::Shape>();
    draw(*s);
    s->mouseEnabled = false;
    return s;
}

std::shared_ptr<rt::Bitmap> background() {
    auto b = std::make_shared<rt::Bitmap>("images/im1.png");
    b->mouseEnabled = false;
    return b;
}

}  // namespace shell::art
