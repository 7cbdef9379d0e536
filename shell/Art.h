// Drawing helpers for the screens' artwork: one palette, buttons with icons, labels.
#pragma once

#include <functional>
#include <string>

#include "runtime/display/Shape.h"
#include "runtime/text/RichText.h"
#include "runtime/timeline/Clip.h"

namespace shell::art {

// The palette: warm saffron and maroon on cream.
inline constexpr rt::Color kMaroon = rt::rgb(0x6b1d1d);
inline constexpr rt::Color kMaroonDark = rt::rgb(0x4a1010);
inline constexpr rt::Color kSaffron = rt::rgb(0xe8892b);
inline constexpr rt::Color kGold = rt::rgb(0xf2c14e);
inline constexpr rt::Color kCream = rt::rgb(0xfff6e3);
inline constexpr rt::Color kInk = rt::rgb(0x2b1a12);
inline constexpr rt::Color kWhite = rt::rgb(0xffffff);

// An icon drawn into a Shape centred on (0, 0), about 40 units across.
using Icon = std::function<void(rt::Shape&, rt::Color)>;
void iconNext(rt::Shape& s, rt::Color c);
void iconPrev(rt::Shape& s, rt::Color c);
void iconPause(rt::Shape& s, rt::Color c);
void iconPlay(rt::Shape& s, rt::Color c);
void iconLoop(rt::Shape& s, rt::Color c);
void iconNote(rt::Shape& s, rt::Color c);
void iconSpeaker(rt::Shape& s, rt::Color c);
void iconList(rt::Shape& s, rt::Color c);
void iconStar(rt::Shape& s, rt::Color c);
void iconHome(rt::Shape& s, rt::Color c);
void iconPower(rt::Shape& s, rt::Color c);
void iconClock(rt::Shape& s, rt::Color c);
void iconArrowRight(rt::Shape& s, rt::Color c);
void iconArrowLeft(rt::Shape& s, rt::Color c);
void iconCheck(rt::Shape& s, rt::Color c);
void iconCross(rt::Shape& s, rt::Color c);

// How a button shows a press, with nothing moved: its face sinks into a deeper shade of its colours
// (`burn`: the dark colours darken most, so a light label stays clear on it), dims (`dim`: everything a
// little darker, for light faces that a burn would hardly change), and takes a shadow down from its top
// edge over part of its height (`inset`), as if pressed into the screen.
struct PressLook {
    double burn;
    double dim;
    double inset;
};
inline constexpr PressLook kPressDark{0.25, 0.06, 0.55};  // the maroon and red faces
inline constexpr PressLook kPressLight{0, 0.16, 0.6};    // light cards
inline constexpr PressLook kPressKnob{0, 0.3, 0};        // a slider's hand, too small to shade
// Makes `button` show its pressed face while the pointer holds it.
void pressable(rt::DisplayObject& button, PressLook look = kPressDark);

// A round button face centred on (0, 0).
rt::ShapePtr roundFace(double radius, rt::Color fill = kMaroon, rt::Color ring = kGold);
rt::ShapePtr iconShape(const Icon& icon, rt::Color c = kCream, double scale = 1);

// A button: a container that is itself the target of taps inside it, centred on (cx, cy).
std::shared_ptr<rt::Container> roundButton(const std::string& name, double cx, double cy, double radius,
                                           const Icon& icon);
// A pill-shaped text button with its top-left corner at (x, y).
std::shared_ptr<rt::Container> textButton(const std::string& name, double x, double y, double w, double h,
                                          const std::string& label, const std::string& family = "Arial",
                                          double size = 22);

// A one-span rich text, for captions and labels (never a tap target).
rt::RichTextPtr label(const std::string& text, double x, double y, double w, double h, const std::string& family,
                      double size, rt::Color color, bool bold = false, rt::TextAlign align = rt::TextAlign::Center,
                      bool paragraph = false);

rt::ShapePtr decoration(std::function<void(rt::Shape&)> draw);
std::shared_ptr<rt::Bitmap> background();  // the warm backdrop, images/im1.png

}  // namespace shell::art
