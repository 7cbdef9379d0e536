#include "shell/Screens.h"

#include <algorithm>
#include <cmath>

#include "shell/Art.h"
#include "shell/RootClip.h"
#include "shell/Symbols.h"
#include "shell/content/Content.h"

namespace shell::screens {

using rt::Paint;
namespace a = shell::art;

namespace {

struct Control {
    const char* name;
    double x, y, radius;
    a::Icon icon;
};

// The player's round controls, centred where they stand.
const Control kControls[] = {
    {"left", 116, 584, 30, a::iconPrev},         {"pauseplay", 212, 584, 30, nullptr},
    {"right", 308, 584, 30, a::iconNext},        {"Loop_btn", 436, 584, 30, nullptr},
    {"go_btn", 532, 584, 30, a::iconList},       {"fav_btn", 628, 584, 30, a::iconStar},
    {"Bg_music_btn", 756, 584, 30, nullptr},     {"Bg_vol_btn", 852, 584, 30, a::iconSpeaker},
    {"home_btn", 40, 34, 24, a::iconHome},       {"exit_btn", 920, 34, 24, a::iconPower},
};

const Control* control(const std::string& name) {
    for (const auto& c : kControls)
        if (name == c.name) return &c;
    return nullptr;
}

rt::DisplayObjectPtr headerBand() {
    return a::decoration([](rt::Shape& s) {
        s.rect(0, 0, 960, 68, Paint::vertical(0, 68, {{0, a::kMaroonDark}, {1, a::kMaroon}}));
        s.rect(0, 66, 960, 3, Paint::solid(a::kGold));
    });
}

rt::DisplayObjectPtr controlsBand() {
    return a::decoration([](rt::Shape& s) {
        s.roundRect(60, 546, 840, 76, 38, Paint::solid(rt::rgba(0x4a1010, 0.18)));
    });
}

rt::DisplayObjectPtr glowPatch() {
    auto s = rt::make<rt::Shape>();
    s->name = "glow_patch";
    // The ellipse reaches 444 units either side of the holder, 148 above and below.
    s->custom({kHolderX - 444, kHolderY - 148, 888, 296}, [](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, kHolderX, kHolderY);
        cairo_scale(cr, 3.0, 1.0);
        cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 148);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.97, 0.95);
        cairo_pattern_add_color_stop_rgba(g, 0.7, 1, 0.96, 0.85, 0.6);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.9, 0.7, 0);
        cairo_set_source(cr, g);
        cairo_arc(cr, 0, 0, 148, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_restore(cr);
    });
    s->mouseEnabled = false;
    s->alpha = 0;
    return s;
}

// A round control as the player shows it; on the help pages the same art, but it takes no taps.
rt::DisplayObjectPtr makeControl(const Control& c, bool live) {
    rt::DisplayObjectPtr o;
    std::string n = c.name;
    if (n == "pauseplay") o = std::make_shared<PausePlay_btn>();
    else if (n == "Loop_btn") o = std::make_shared<Loop_btn_MC_50>();
    else if (n == "Bg_music_btn") o = std::make_shared<Bg_music_btn_53>();
    else o = a::roundButton(n, 0, 0, c.radius, c.icon);
    o->name = n;
    o->x = c.x;
    o->y = c.y;
    if (!live) {
        o->name.clear();
        o->mouseEnabled = false;
        if (auto* box = dynamic_cast<rt::Container*>(o.get())) box->mouseChildren = false;
    }
    return o;
}

// The translation panel's frame, for the help pages' still picture.
rt::DisplayObjectPtr panelPicture() {
    auto s = a::decoration([](rt::Shape& sh) {
        sh.roundRect(0, 4, IPhoneScroll::kWidth, IPhoneScroll::kHeight, 24, Paint::solid(rt::rgba(0x000000, 0.2)));
        sh.roundRect(0, 0, IPhoneScroll::kWidth, IPhoneScroll::kHeight, 24,
                     Paint::solid(rt::rgba(0xfff9ee, 0.92)).withStroke(a::kSaffron, 3));
    });
    s->x = kPanelX;
    s->y = kPanelY;
    s->scaleX = s->scaleY = IPhoneScroll::kScale;
    return s;
}

// The help pager's strip: between the verse and the translation panel, where no control of the player
// stands, so that it never covers what a page explains.
constexpr double kPagerY = 322, kPagerLeft = 230, kPagerRight = 730, kPagerHeight = 56;

// A speech bubble with the page's sentence, and an arrow to the control it explains, which stands in a
// spotlight cut out of the dimmed picture.
rt::DisplayObjectPtr helpCaption(const content::HelpPage& page) {
    auto box = rt::make<rt::Container>();
    box->mouseEnabled = false;
    box->mouseChildren = false;
    const bool panel = std::string(page.control) == "scrollmc";
    double tx = 480, ty = 300;
    if (const Control* c = control(page.control)) {
        tx = c->x;
        ty = c->y;
    } else {  // the translation panel: the arrow comes down beside the pager's strip
        tx = (kPagerLeft + kPanelX) / 2;
        ty = kPanelY + 40;
    }
    // The bubble stands where it hides least of the picture: over the translation panel for the controls
    // below it, between the heading and the verse for the rest.
    const bool below = ty > 500;
    const double bw = 720, bh = 64;
    const double bx = 120, by = below ? 400 : 72;
    const double ring = ty < 100 ? 34 : 40;
    const rt::Rect panelRect{kPanelX - 4, kPanelY - 4, IPhoneScroll::kWidth * IPhoneScroll::kScale + 8,
                             IPhoneScroll::kHeight * IPhoneScroll::kScale + 8};
    // The explained control's outline: the ring around a button, the frame around the panel.
    auto outline = [=](cairo_t* cr) {
        cairo_new_sub_path(cr);
        if (panel) cairo_rectangle(cr, panelRect.x, panelRect.y, panelRect.width, panelRect.height);
        else cairo_arc(cr, tx, ty, ring, 0, 2 * M_PI);
    };
    box->addChild(a::decoration([=](rt::Shape& s) {
        s.custom({0, 0, 960, 640}, [=](cairo_t* cr) {
            cairo_save(cr);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_rectangle(cr, 0, 0, 960, 640);
            outline(cr);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
            cairo_fill(cr);
            cairo_restore(cr);
        });
        s.roundRect(bx, by + 5, bw, bh, 18, Paint::solid(rt::rgba(0x000000, 0.3)));
        s.roundRect(bx, by, bw, bh, 18, Paint::solid(a::kCream).withStroke(a::kSaffron, 4));
        // The arrow runs from the bubble to the control and ends at its outline.
        double sx = std::clamp(tx, bx + 40, bx + bw - 40), sy = ty > by ? by + bh : by;
        double dx = tx - sx, dy = ty - sy, len = std::hypot(dx, dy);
        double ex = tx - dx / len * (ring + 4), ey = ty - dy / len * (ring + 4);
        s.custom({0, 0, 960, 640}, [=](cairo_t* cr) {
            rt::setSource(cr, a::kGold);
            cairo_set_line_width(cr, 6);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_move_to(cr, sx, sy);
            cairo_line_to(cr, ex, ey);
            cairo_stroke(cr);
            double ang = std::atan2(ey - sy, ex - sx);
            cairo_move_to(cr, ex + 4 * std::cos(ang), ey + 4 * std::sin(ang));
            cairo_line_to(cr, ex - 18 * std::cos(ang - 0.5), ey - 18 * std::sin(ang - 0.5));
            cairo_line_to(cr, ex - 18 * std::cos(ang + 0.5), ey - 18 * std::sin(ang + 0.5));
            cairo_close_path(cr);
            cairo_fill(cr);
            cairo_set_line_width(cr, 5);
            outline(cr);
            cairo_stroke(cr);
        });
    }));
    box->addChild(a::label(page.sentence, bx + 16, by + 6, bw - 32, bh - 12, "Arial", 21, a::kInk, true,
                           rt::TextAlign::Center, true));
    return box;
}

// The help pager: `bac` steps forward and `nex` back; their inner objects take the tap.
rt::DisplayObjectPtr pagerButton(const std::string& name, double cx, const a::Icon& icon) {
    constexpr double radius = 24;
    auto b = rt::make<rt::Container>();
    b->name = name;
    b->x = cx;
    b->y = kPagerY;
    a::pressable(*b);
    auto face = a::roundFace(radius);
    face->name = name + "_face";
    b->addChild(face);
    auto i = a::iconShape(icon, a::kCream, radius / 30);
    i->name = name + "_arrow";
    b->addChild(i);
    return b;
}

// The intro: the title rises out of the warm light, then the root moves on.
class IntroArt : public rt::Clip {
public:
    IntroArt() : rt::Clip(100) {
        addChild(a::background());
        addChild(a::decoration([](rt::Shape& s) { s.rect(0, 0, 960, 640, Paint::solid(rt::rgba(0x4a1010, 0.35))); }));
        title_ = rt::make<rt::Container>();
        title_->x = 480;
        title_->y = 300;
        title_->addChild(a::decoration([](rt::Shape& s) {
            for (int i = 0; i < 8; ++i) {
                double ang = i * M_PI / 4;
                std::vector<rt::Point> petal;
                for (int k = 0; k <= 12; ++k) {
                    double t = k / 12.0 * M_PI, r = 70 * std::sin(t), along = 110 * t / M_PI;
                    petal.push_back({along * std::cos(ang) - r * 0.35 * std::sin(ang),
                                     along * std::sin(ang) + r * 0.35 * std::cos(ang)});
                }
                s.path(petal, true, Paint::solid(rt::rgba(0xf2c14e, 0.35)));
            }
        }));
        title_->addChild(a::label("Pelumara", -300, -50, 600, 80, "Constantia", 64, a::kCream, true));
        // The subtitle sits on a maroon plate, as the language choice's text does: gold straight on the
        // yellow star would hardly show.
        title_->addChild(a::decoration([](rt::Shape& s) {
            s.roundRect(-180, 34, 360, 46, 23, Paint::solid(rt::rgba(0x4a1010, 0.82)).withStroke(a::kGold, 2));
        }));
        title_->addChild(a::label("a hymn of sixteen verses", -300, 36, 600, 40, "Constantia", 26, a::kGold));
        addChild(title_);
        // The title's rise follows the playhead; set on entering each frame, so drawing only reads it.
        for (int f = 1; f <= totalFrames(); ++f) addFrameScript(f, [this] { rise(); });
        rise();
    }
    std::string className() const override { return "Intro"; }

private:
    void rise() {
        double t = std::min(1.0, currentFrame() / 36.0);
        title_->alpha = 1 - std::pow(1 - t, 3);
        title_->scaleX = title_->scaleY = 0.9 + 0.1 * title_->alpha;
    }

    std::shared_ptr<rt::Container> title_;
};

}  // namespace

void placeBelowTexts(rt::Clip& root) {
    root.place(kIntroFirst, kIntroLast, [] { return std::make_shared<IntroArt>(); });
    // Language choice, help pages, index and player share the backdrop; each visit gives fresh objects.
    root.place(kLanguageFirst, kPlayerFirst - 1, [] { return a::background(); });
    root.place(kLanguageFirst, kLanguageLast, [] {
        auto c = rt::make<rt::Container>();
        c->mouseEnabled = false;
        c->addChild(a::decoration([](rt::Shape& s) {
            s.roundRect(190, 120, 580, 400, 30, Paint::solid(rt::rgba(0x4a1010, 0.78)).withStroke(a::kGold, 3));
        }));
        c->addChild(a::label("Pelumara", 190, 150, 580, 70, "Constantia", 54, a::kCream, true));
        c->addChild(a::label("Choose the script of the verses", 190, 230, 580, 40, "Arial", 24, a::kGold));
        return c;
    });
    // The help pages' still picture of the player: the header, the verse area, the panel and the controls.
    root.place(kHelpFirst, kHelpLast, [] { return headerBand(); });
    root.place(kHelpFirst, kHelpLast, [] { return panelPicture(); });
    root.place(kHelpFirst, kHelpLast, [] { return controlsBand(); });
    root.place(kHelpFirst, kHelpLast, [] {
        auto c = rt::make<rt::Container>();
        c->mouseEnabled = false;
        for (const auto& ctl : kControls) c->addChild(makeControl(ctl, false));
        return c;
    });
    // The player: backdrop holder, header, glow behind the verse.
    root.place(kPlayerFirst, kPlayerLast, [] {
        auto bg = rt::make<rt::Container>();
        bg->name = "bg_mc";
        return bg;
    });
    root.place(kPlayerFirst, kPlayerLast, [] { return headerBand(); });
    root.place(kPlayerFirst, kPlayerLast, [] { return controlsBand(); });
    root.place(kPlayerFirst, kPlayerLast, [] { return glowPatch(); });
}

void placeAboveTexts(rt::Clip& root) {
    // Language choice.
    root.place(kLanguageFirst, kLanguageLast, [] {
        auto btns = rt::make<rt::Container>();
        btns->name = "btns";
        // The buttons' tray takes taps too; the choice ignores them.
        auto tray = rt::make<rt::Shape>();
        tray->roundRect(236, 306, 488, 188, 22, Paint::solid(rt::rgba(0xfff6e3, 0.12)));
        btns->addChild(tray);
        btns->addChild(a::textButton("eng_btn", 250, 320, 460, 70, "Roman  ·  English", "Arial", 28));
        btns->addChild(a::textButton("hindi_btn", 250, 410, 460, 70, "देवनागरी  ·  हिन्दी", "Mangal", 28));
        return btns;
    });
    // Help pages: a caption per page, then the pager with the page number and Skip over all of them.
    for (int page = 0; page < 11; ++page) {
        root.place(kHelpFirst + page, kHelpFirst + page,
                   [page] { return helpCaption(content::kHelpPages[static_cast<size_t>(page)]); });
    }
    root.place(kHelpFirst, kHelpLast, [] {
        return a::decoration([](rt::Shape& s) {
            s.roundRect(kPagerLeft, kPagerY - kPagerHeight / 2, kPagerRight - kPagerLeft, kPagerHeight,
                        kPagerHeight / 2, Paint::solid(rt::rgba(0x4a1010, 0.92)).withStroke(a::kGold, 2));
        });
    });
    for (int page = 0; page < 11; ++page) {
        root.place(kHelpFirst + page, kHelpFirst + page, [page] {
            return a::label(std::to_string(page + 1) + " / 11", 312, kPagerY - 15, 120, 30, "Arial", 20, a::kCream,
                            true);
        });
    }
    // Symmetric about the middle: the back arrow, the page number, Skip, the forward arrow.
    root.place(kHelpFirst, kHelpLast, [] { return pagerButton("nex", kPagerLeft + 32, a::iconArrowLeft); });
    root.place(kHelpFirst, kHelpLast, [] { return pagerButton("bac", kPagerRight - 32, a::iconArrowRight); });
    root.place(kHelpFirst, kHelpLast, [] {
        return a::textButton("Skip", 528, kPagerY - 22, 120, 44, "Skip", "Arial", 22);
    });

    // The chapter index.
    root.place(kIndexFirst, kIndexFirst, [] {
        auto c = rt::make<rt::Container>();
        c->mouseEnabled = false;
        c->addChild(headerBand());
        c->addChild(a::label("Adhyay", 280, 8, 400, 56, "Constantia", 40, a::kCream, true));
        c->addChild(a::decoration([](rt::Shape& s) {
            s.roundRect(90, 90, 560, 500, 24, Paint::solid(rt::rgba(0x4a1010, 0.55)).withStroke(a::kGold, 2));
        }));
        return c;
    });
    root.place(kIndexFirst, kIndexFirst, [] {
        auto list = rt::make<rt::Container>();
        list->name = "_myScrollElement_index";
        list->x = 110;
        list->y = 105;
        auto content = std::make_shared<MyScrollElement_index>();
        content->name = "scroll_mc";
        content->x = 10;
        content->mask = rt::Rect{0, 0, 540, 470};  // the list scrolls behind its window
        list->addChild(content);
        auto canvas = rt::make<rt::Shape>();
        canvas->name = "_canvasHeight_in";
        canvas->rect(0, 0, 540, 470, Paint::solid(rt::rgba(0, 0)));
        canvas->mouseEnabled = false;
        list->addChild(canvas);
        return list;
    });
    root.place(kIndexFirst, kIndexFirst, [] {
        auto b = a::roundButton("ply_btn", 800, 340, 64, a::iconPlay);
        return b;
    });
    root.place(kIndexFirst, kIndexFirst, [] {
        return a::label("Begin", 700, 420, 200, 36, "Arial", 26, a::kMaroonDark, true);
    });

    // The player.
    root.place(kPlayerFirst, kPlayerLast, [] {
        auto holder = rt::make<rt::Container>();
        holder->name = "Main_Mc";
        holder->x = kHolderX;
        holder->y = kHolderY;
        holder->mouseChildren = false;
        return holder;
    });
    root.place(kPlayerFirst, kPlayerLast, [] {
        auto panel = std::make_shared<IPhoneScroll>();
        panel->name = "scrollmc";
        panel->x = kPanelX;
        panel->y = kPanelY;
        return panel;
    });
    for (const auto& c : kControls) {
        root.place(kPlayerFirst, kPlayerLast, [&c] { return makeControl(c, true); });
    }
    // The two slider panels rest out of sight below the screen until they slide up.
    auto slider = [&root](const char* name, SliderPanel::Kind kind, double x) {
        root.place(kPlayerFirst, kPlayerLast, [=] {
            auto p = std::make_shared<SliderPanel>(kind);
            p->name = name;
            p->x = x;
            p->y = RootClip::kPanelHiddenY;
            return p;
        });
    };
    slider("pause_bar", SliderPanel::Kind::Pause, 310);
    slider("vol_bar", SliderPanel::Kind::Volume, 880);
    root.place(kPlayerFirst, kPlayerLast, [] {
        auto g = std::make_shared<GoScreen>();
        g->name = "Go_screen";
        return g;
    });
    root.place(kPlayerFirst, kPlayerLast, [] {
        auto f = std::make_shared<fav_window>();
        f->name = "fav_mc";
        f->x = 620;
        // The sheet reaches 106 above its origin: its top stands under the heading's band, so that no
        // heading, however wide its verse number, runs under it.
        f->y = 176;
        return f;
    });
}

}  // namespace shell::screens
