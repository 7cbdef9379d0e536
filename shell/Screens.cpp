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

// Where a help page's caption stands: the control it explains in a spotlight cut out of the dimmed
// picture, a speech bubble with the page's sentence, and an arrow from the bubble to the control.
struct CaptionLayout {
    bool panel = false;  // the translation panel, framed, in place of a round control
    double tx = 480, ty = 300, ring = 40;
    rt::Rect panelRect;
    double bx = 120, by = 72, bw = 720, bh = 64;
    double sx = 0, sy = 0, ex = 0, ey = 0;  // the arrow, from the bubble to the control's outline
};

CaptionLayout captionLayout(const content::HelpPage& page) {
    CaptionLayout l;
    l.panel = std::string(page.control) == "scrollmc";
    if (const Control* c = control(page.control)) {
        l.tx = c->x;
        l.ty = c->y;
    } else {  // the translation panel: the arrow comes down beside the pager's strip
        l.tx = (kPagerLeft + kPanelX) / 2;
        l.ty = kPanelY + 40;
    }
    // The bubble stands where it hides least of the picture: over the translation panel for the controls
    // below it, between the heading and the verse for the rest.
    l.by = l.ty > 500 ? 400 : 72;
    l.ring = l.ty < 100 ? 34 : 40;
    l.panelRect = {kPanelX - 4, kPanelY - 4, IPhoneScroll::kWidth * IPhoneScroll::kScale + 8,
                   IPhoneScroll::kHeight * IPhoneScroll::kScale + 8};
    l.sx = std::clamp(l.tx, l.bx + 40, l.bx + l.bw - 40);
    l.sy = l.ty > l.by ? l.by + l.bh : l.by;
    const double dx = l.tx - l.sx, dy = l.ty - l.sy, len = std::hypot(dx, dy);
    l.ex = l.tx - dx / len * (l.ring + 4);
    l.ey = l.ty - dy / len * (l.ring + 4);
    return l;
}

// Parts of a caption's art under its bubble.
enum CaptionPart : unsigned { kSpotlight = 1, kArrow = 2 };

// The speech bubble and its shadow. Its fill is opaque, so what lies below it is not drawn where it stands.
rt::ShapePtr bubbleArt(const CaptionLayout& l) {
    return a::decoration([&](rt::Shape& s) {
        s.roundRect(l.bx, l.by + 5, l.bw, l.bh, 18, Paint::solid(rt::rgba(0x000000, 0.3)));
        s.roundRect(l.bx, l.by, l.bw, l.bh, 18, Paint::solid(a::kCream).withStroke(a::kSaffron, 4));
    });
}

// The caption's art under its bubble, over the whole stage, with the `parts` named: the dimming (with its
// spotlight cut out and the control's outline), the arrow from under the bubble to the control.
rt::ShapePtr captionArt(const CaptionLayout& l, unsigned parts) {
    // The explained control's outline: the ring around a button, the frame around the panel.
    auto outline = [=](cairo_t* cr) {
        cairo_new_sub_path(cr);
        if (l.panel) cairo_rectangle(cr, l.panelRect.x, l.panelRect.y, l.panelRect.width, l.panelRect.height);
        else cairo_arc(cr, l.tx, l.ty, l.ring, 0, 2 * M_PI);
    };
    const bool spot = parts & kSpotlight, arrow = parts & kArrow;
    return a::decoration([=](rt::Shape& s) {
        s.custom({0, 0, 960, 640}, [=](cairo_t* cr) {
            cairo_save(cr);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_rectangle(cr, 0, 0, 960, 640);
            if (spot) outline(cr);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
            cairo_fill(cr);
            cairo_restore(cr);
        });
        if (!spot && !arrow) return;
        s.custom({0, 0, 960, 640}, [=](cairo_t* cr) {
            rt::setSource(cr, a::kGold);
            if (arrow) {
                cairo_set_line_width(cr, 6);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_move_to(cr, l.sx, l.sy);
                cairo_line_to(cr, l.ex, l.ey);
                cairo_stroke(cr);
                double ang = std::atan2(l.ey - l.sy, l.ex - l.sx);
                cairo_move_to(cr, l.ex + 4 * std::cos(ang), l.ey + 4 * std::sin(ang));
                cairo_line_to(cr, l.ex - 18 * std::cos(ang - 0.5), l.ey - 18 * std::sin(ang - 0.5));
                cairo_line_to(cr, l.ex - 18 * std::cos(ang + 0.5), l.ey - 18 * std::sin(ang + 0.5));
                cairo_close_path(cr);
                cairo_fill(cr);
            }
            if (spot) {
                cairo_set_line_width(cr, 5);
                outline(cr);
                cairo_stroke(cr);
            }
        });
    });
}

// Whether the segment from (x0, y0) to (x1, y1) meets `r`.
bool segmentMeets(double x0, double y0, double x1, double y1, const rt::Rect& r) {
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - r.x, r.x + r.width - x0, y0 - r.y, r.y + r.height - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
        } else if (p[i] < 0) {
            t0 = std::max(t0, q[i] / p[i]);
        } else {
            t1 = std::min(t1, q[i] / p[i]);
        }
    }
    return t0 <= t1;
}

bool meets(const rt::Rect& a, const rt::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

rt::Rect grown(const rt::Rect& r, double by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

// The caption's art clipped to `cell`, whose edges fall on whole device pixels, found alike by the two cells
// that share one: the cells meet with no seam and no overlap at any scale.
rt::ShapePtr cellOf(std::shared_ptr<const rt::Shape> art, const rt::Rect& cell) {
    auto s = rt::make<rt::Shape>();
    s->mouseEnabled = false;
    s->custom(cell, [art = std::move(art), cell](cairo_t* cr) {
        cairo_save(cr);
        double x0 = cell.x, y0 = cell.y, x1 = cell.x + cell.width, y1 = cell.y + cell.height;
        cairo_user_to_device(cr, &x0, &y0);
        cairo_user_to_device(cr, &x1, &y1);
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        cairo_identity_matrix(cr);
        x0 = std::round(x0), y0 = std::round(y0), x1 = std::round(x1), y1 = std::round(y1);
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
        cairo_set_matrix(cr, &m);
        cairo_clip(cr);
        rt::RenderContext rc{cr};
        art->render(rc);
        cairo_restore(cr);
    });
    return s;
}

// What of a page's caption reaches a part of the stage, and where it stands: a part drawn with these alone
// shows what the whole caption shows there.
struct CaptionReach {
    unsigned parts = 0;
    std::vector<double> key;
};

CaptionReach reachOf(const CaptionLayout& l, const rt::Rect& r) {
    // With room for the strokes and the antialiased edges.
    constexpr double kEdge = 2;
    const rt::Rect spot = grown(l.panel ? l.panelRect : rt::Rect{l.tx - l.ring, l.ty - l.ring, 2 * l.ring, 2 * l.ring},
                                2.5 + kEdge);
    const rt::Rect head = grown({l.ex - 18, l.ey - 18, 36, 36}, kEdge);
    CaptionReach c;
    if (meets(spot, r)) {
        c.parts |= kSpotlight;
        c.key.insert(c.key.end(), {kSpotlight, l.panel ? 1.0 : 0.0, l.tx, l.ty, l.ring});
    }
    if (meets(head, r) || segmentMeets(l.sx, l.sy, l.ex, l.ey, grown(r, 3 + kEdge))) {
        c.parts |= kArrow;
        c.key.insert(c.key.end(), {kArrow, l.sx, l.sy, l.ex, l.ey});
    }
    return c;
}

// The help pages' caption, one object over all of them: the art under the bubble drawn in blocks of the stage,
// each that art clipped to it, and the bubble above them. A turn changes only the blocks where the two pages'
// art can differ (the spotlights, the arrows): the others, most of the dimming, stay as they are in the frame.
// Each block keeps the looks it has shown, one shown at a time, so that a page shown again finds its rasters
// made. The bubble is a shape of its own so that its opaque fill hides all below it where the sentence
// changes.
class HelpCaption : public rt::Container {
public:
    // The blocks are made of square cells on a grid that falls so that the spotlight of each control of the
    // bottom row (its ring and stroke, 87 units across) fills 3 x 3 whole cells; cells that every page draws
    // alike are joined into one block, so that few objects are drawn and few rectangles damaged.
    static constexpr double kCell = 32, kLeft = 4 - kCell, kTop = 24 - kCell;
    static constexpr int kColumns = 31, kRows = 21;

    HelpCaption() {
        name = kHelpCaptionName;
        mouseEnabled = false;
        mouseChildren = false;
        const size_t pages = content::kHelpPages.size();
        std::vector<CaptionLayout> layouts;
        for (const auto& p : content::kHelpPages) layouts.push_back(captionLayout(p));
        // Each cell's reach on every page, in page order.
        std::vector<std::vector<CaptionReach>> reach(static_cast<size_t>(kColumns * kRows));
        for (int row = 0; row < kRows; ++row)
            for (int col = 0; col < kColumns; ++col) {
                const rt::Rect cell{kLeft + col * kCell, kTop + row * kCell, kCell, kCell};
                auto& r = reach[static_cast<size_t>(row * kColumns + col)];
                for (size_t page = 0; page < pages; ++page) r.push_back(reachOf(layouts[page], cell));
            }
        auto same = [&](size_t i, size_t j) {
            for (size_t page = 0; page < pages; ++page)
                if (reach[i][page].key != reach[j][page].key) return false;
            return true;
        };
        // Runs of alike cells along each row, then runs of the rows below that span the same columns alike.
        struct Run {
            int col0, col1, row0, row1;  // cells [col0, col1) x [row0, row1)
        };
        std::vector<Run> open, done;
        for (int row = 0; row < kRows; ++row) {
            std::vector<Run> next;
            for (int col = 0; col < kColumns;) {
                int end = col + 1;
                const size_t first = static_cast<size_t>(row * kColumns + col);
                while (end < kColumns && same(first, static_cast<size_t>(row * kColumns + end))) ++end;
                Run run{col, end, row, row + 1};
                auto above = std::find_if(open.begin(), open.end(), [&](const Run& o) {
                    return o.col0 == run.col0 && o.col1 == run.col1 &&
                           same(static_cast<size_t>(o.row0 * kColumns + o.col0), first);
                });
                if (above != open.end()) {
                    run.row0 = above->row0;
                    open.erase(above);
                }
                next.push_back(run);
                col = end;
            }
            done.insert(done.end(), open.begin(), open.end());
            open = std::move(next);
        }
        done.insert(done.end(), open.begin(), open.end());
        for (const Run& run : done) {
            Block b;
            b.rect = {kLeft + run.col0 * kCell, kTop + run.row0 * kCell, (run.col1 - run.col0) * kCell,
                      (run.row1 - run.row0) * kCell};
            b.reach = reach[static_cast<size_t>(run.row0 * kColumns + run.col0)];
            b.slot = rt::make<rt::Container>();
            b.slot->mouseEnabled = false;
            addChild(b.slot);
            blocks_.push_back(std::move(b));
        }
    }

    void show(int page) {
        if (page == page_ || page < 0 || static_cast<size_t>(page) >= content::kHelpPages.size()) return;
        page_ = page;
        const CaptionLayout l = captionLayout(content::kHelpPages[static_cast<size_t>(page)]);
        // The art of each set of parts, made as a block first needs it.
        std::shared_ptr<const rt::Shape> arts[(kSpotlight | kArrow) + 1];
        for (Block& b : blocks_) {
            const CaptionReach& r = b.reach[static_cast<size_t>(page)];
            auto look = std::find_if(b.looks.begin(), b.looks.end(), [&](const Look& k) { return k.key == r.key; });
            if (look == b.looks.end()) {
                if (!arts[r.parts]) arts[r.parts] = captionArt(l, r.parts);
                b.looks.push_back({r.key, cellOf(arts[r.parts], b.rect)});
                look = std::prev(b.looks.end());
                b.slot->addChild(look->shape);
            }
            for (const Look& k : b.looks) k.shape->visible = &k == &*look;
        }
        // The bubble over the blocks, one for each place it stands in.
        auto bubble = std::find_if(bubbles_.begin(), bubbles_.end(), [&](const Bubble& b) { return b.y == l.by; });
        if (bubble == bubbles_.end()) {
            bubbles_.push_back({l.by, bubbleArt(l)});
            bubble = std::prev(bubbles_.end());
            addChild(bubble->shape);
        }
        for (const Bubble& b : bubbles_) b.shape->visible = &b == &*bubble;
    }

private:
    struct Look {
        std::vector<double> key;
        rt::ShapePtr shape;
    };
    struct Block {
        rt::Rect rect;
        std::vector<CaptionReach> reach;  // on each page
        std::shared_ptr<rt::Container> slot;
        std::vector<Look> looks;
    };
    struct Bubble {
        double y;
        rt::ShapePtr shape;
    };
    std::vector<Block> blocks_;
    std::vector<Bubble> bubbles_;
    int page_ = -1;
};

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

rt::DisplayObjectPtr helpCaptionWhole(int page) {
    if (page < 0 || static_cast<size_t>(page) >= content::kHelpPages.size()) return nullptr;
    const CaptionLayout l = captionLayout(content::kHelpPages[static_cast<size_t>(page)]);
    auto whole = rt::make<rt::Container>();
    whole->addChild(captionArt(l, kSpotlight | kArrow));
    whole->addChild(bubbleArt(l));
    return whole;
}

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
    // The caption stays over all the pages; each page's sentence, arriving, shows the caption for its page.
    auto caption = std::make_shared<std::weak_ptr<HelpCaption>>();
    root.place(kHelpFirst, kHelpLast, [caption] {
        auto c = std::make_shared<HelpCaption>();
        *caption = c;
        return c;
    });
    for (int page = 0; page < 11; ++page) {
        root.place(kHelpFirst + page, kHelpFirst + page, [caption, page] {
            const content::HelpPage& p = content::kHelpPages[static_cast<size_t>(page)];
            if (auto c = caption->lock()) c->show(page);
            const CaptionLayout l = captionLayout(p);
            auto t = a::label(p.sentence, l.bx + 16, l.by + 6, l.bw - 32, l.bh - 12, "Arial", 21, a::kInk, true,
                              rt::TextAlign::Center, true);
            t->mouseEnabled = false;
            return t;
        });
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
