#include "shell/Symbols.h"

#include <algorithm>

#include "shell/Art.h"
#include "shell/VerseClip.h"
#include "shell/content/Content.h"

namespace shell {

using rt::Paint;

namespace {

// The small count fields of the loop and music buttons: point text in "symbol*", one blank as placed.
rt::RichTextPtr countField(const std::string& name, rt::Color color) {
    rt::RichTextFormat f;
    f.paragraph = false;
    f.width = 9;
    f.height = 22.15;
    f.inset = 2;
    f.valign = rt::VAlign::Top;
    f.align = rt::TextAlign::Start;
    f.lineHeightPercent = 120;
    f.locale = "en_US";
    rt::SpanStyle s;
    s.family = "symbol*";
    s.size = 20;
    s.color = color;
    s.background = rt::rgba(0x000000, 0);
    auto t = std::make_shared<rt::RichText>(f, s, " ");
    t->name = name;
    t->mouseEnabled = false;
    return t;
}

void ensureSymbolFont() {
    auto& fonts = rt::FontRegistry::instance();
    if (!fonts.isRegistered("symbol")) fonts.registerFont("symbol");
}

// The translation boxes: justified paragraphs, vertically centred, empty as placed.
rt::RichTextPtr translationBox(const std::string& name, double w, double h, const std::string& family,
                               double lineHeight) {
    rt::RichTextFormat f;
    f.paragraph = true;
    f.width = w;
    f.height = h;
    f.inset = 2;
    f.valign = rt::VAlign::Middle;
    f.align = rt::TextAlign::Justify;
    f.lastLineAlign = rt::TextAlign::Start;
    f.lineHeightPercent = lineHeight;
    f.locale = "en_GB";
    rt::SpanStyle s;
    s.family = family;
    s.size = 30;
    s.bold = true;
    s.color = rt::rgb(0x000000);
    s.kerning = false;
    auto t = std::make_shared<rt::RichText>(f, s, "");
    t->name = name;
    return t;
}

template <class T>
T* named(const rt::Container& c, const std::string& n) {
    return dynamic_cast<T*>(c.childByName(n));
}

}  // namespace

Loop_btn_MC_50::Loop_btn_MC_50() : rt::Clip(1) {
    mouseChildren = false;
    place(0, 0, [] { return art::roundFace(30); });
    place(0, 0, [] { return art::iconShape(art::iconLoop, art::kCream, 1.15); });
    ensureSymbolFont();
    place(0, 0, [] {
        auto t = countField("Loopbox2", rt::rgb(0x000000));
        t->x = -5;
        t->y = -12;
        return t;
    });
    place(0, 0, [] {
        auto t = countField("Loopbox1", rt::rgb(0xffffff));
        t->x = -6;
        t->y = -13;
        return t;
    });
    finishPlacement();
}

void Loop_btn_MC_50::setCount(const std::string& text) {
    if (auto* t = Loopbox1()) t->setText(text);
    if (auto* t = Loopbox2()) t->setText(text);
}
rt::RichText* Loop_btn_MC_50::Loopbox1() const { return named<rt::RichText>(*this, "Loopbox1"); }
rt::RichText* Loop_btn_MC_50::Loopbox2() const { return named<rt::RichText>(*this, "Loopbox2"); }

Bg_music_btn_53::Bg_music_btn_53() : rt::Clip(1) {
    mouseChildren = false;
    place(0, 0, [] { return art::roundFace(30); });
    place(0, 0, [] {
        auto note = art::iconShape(art::iconNote, art::kCream, 0.9);
        note->x = -8;
        return note;
    });
    ensureSymbolFont();
    place(0, 0, [] {
        auto t = countField("Soundbox2", rt::rgb(0x000000));
        t->x = 7;
        t->y = -11;
        return t;
    });
    place(0, 0, [] {
        auto t = countField("Soundbox1", rt::rgb(0xffffff));
        t->x = 6;
        t->y = -12;
        return t;
    });
    finishPlacement();
}
rt::RichText* Bg_music_btn_53::Soundbox1() const { return named<rt::RichText>(*this, "Soundbox1"); }
rt::RichText* Bg_music_btn_53::Soundbox2() const { return named<rt::RichText>(*this, "Soundbox2"); }

Eng_translation_37::Eng_translation_37() : rt::Clip(1) {
    place(0, 0, [] { return translationBox("eng_t_box", 1116.75, 202.25, "Constantia", 119.428571); });
    finishPlacement();
}
rt::RichText* Eng_translation_37::eng_t_box() const { return named<rt::RichText>(*this, "eng_t_box"); }

hindi_translation_36::hindi_translation_36() : rt::Clip(1) {
    place(0, 0, [] { return translationBox("hindi_t_box", 1091.6, 211.5, "Mangal", 118.833333); });
    finishPlacement();
}
rt::RichText* hindi_translation_36::hindi_t_box() const { return named<rt::RichText>(*this, "hindi_t_box"); }

IPhoneScroll::IPhoneScroll() : rt::Clip(1) {
    scaleX = scaleY = kScale;
    addChild(art::decoration([](rt::Shape& s) {
        s.roundRect(0, 4, kWidth, kHeight, 24, Paint::solid(rt::rgba(0x000000, 0.2)));
        s.roundRect(0, 0, kWidth, kHeight, 24, Paint::solid(rt::rgba(0xfff9ee, 0.92)).withStroke(art::kSaffron, 3));
    }));
    auto element = rt::make<rt::Container>();
    element->name = "myScrollElement";
    auto hin = std::make_shared<hindi_translation_36>();
    hin->name = "hin_trans";
    // Both boxes stand centred in the panel, which leaves room for a line more than they hold.
    hin->x = (kWidth - 1091.6) / 2;
    hin->y = (kHeight - 211.5) / 2;
    auto eng = std::make_shared<Eng_translation_37>();
    eng->name = "eng_trans";
    eng->x = (kWidth - 1116.75) / 2;
    eng->y = (kHeight - 202.25) / 2;
    element->addChild(hin);
    element->addChild(eng);
    addChild(element);
}

PausePlay_btn::PausePlay_btn() : rt::Clip(4) {
    mouseChildren = false;
    place(0, 3, [] { return art::roundFace(30); });
    // Frame 1: playing (shows what a tap does: pause). Frames 3 and 4: paused; 4 by the volume bar.
    place(0, 0, [] { return art::iconShape(art::iconPause); });
    place(1, 2, [] { return art::iconShape(art::iconPlay); });
    place(3, 3, [] {
        auto c = rt::make<rt::Container>();
        c->addChild(art::iconShape(art::iconPlay, art::kGold));
        auto sp = art::iconShape(art::iconSpeaker, art::kCream, 0.45);
        sp->x = 14;
        sp->y = 14;
        c->addChild(sp);
        return c;
    });
    finishPlacement();
    stop();
}

SliderPanel::SliderPanel(Kind kind) {
    scaleX = scaleY = kScale;
    addChild(art::decoration([](rt::Shape& s) {
        s.roundRect(-40, 0.4, 44, 10, 3, Paint::solid(rt::rgba(0x000000, 0.25)));
        s.roundRect(-40, 0, 44, 10, 3, Paint::solid(art::kMaroonDark).withStroke(art::kGold, 0.35));
        s.roundRect(-29.5, 4.4, 26, 1.2, 0.6, Paint::solid(rt::rgba(0xfff6e3, 0.35)));
    }));
    auto icon = art::iconShape(kind == Kind::Pause ? art::iconClock : art::iconSpeaker, art::kGold, 0.17);
    icon->x = -36;
    icon->y = 5;
    icon->mouseEnabled = false;
    addChild(icon);
    auto fill = rt::make<rt::Shape>();
    fill->name = "mask_vol";
    // Drawn leftwards from its origin, so that its horizontal scale (the value) fills towards x -29.
    fill->rect(-25.0 / 1.5, 4.4, 25.0 / 1.5, 1.2, Paint::solid(art::kSaffron));
    fill->x = kMaxX;
    fill->scaleX = 0;
    fill->mouseEnabled = false;
    addChild(fill);
    auto hand = rt::make<rt::Shape>();
    hand->name = "hand";
    hand->circle(0, 0, 2.2, Paint::solid(art::kCream).withStroke(art::kSaffron, 0.5));
    hand->x = kMaxX;
    hand->y = kHandY;
    addChild(hand);
}

fav_window::fav_window() : rt::Clip(1) {
    auto& fonts = rt::FontRegistry::instance();
    fonts.registerFont("Font_39");
    fonts.registerFont("Font_40");
    place(0, 0, [] {
        return art::decoration([](rt::Shape& s) {
            s.roundRect(0, 5, 320, 420, 18, Paint::solid(rt::rgba(0x000000, 0.25)));
            s.roundRect(0, 0, 320, 420, 18, Paint::solid(art::kCream).withStroke(art::kMaroon, 3));
            s.roundRect(0, 0, 320, 48, 18, Paint::solid(art::kMaroon));
            s.rect(0, 30, 320, 18, Paint::solid(art::kMaroon));
        });
    });
    place(0, 0, [] { return art::label("Favourites", 121.5, 14, 77, 19, "Arial", 16, rt::rgb(0xffffff)); });
    place(0, 0, [] {
        return art::label("Non-Organized", 106.5, 56, 107, 17.1, "Arial", 14, rt::rgb(0x333333));
    });
    finishPlacement();
    auto canvas = art::decoration([](rt::Shape& s) { s.rect(0, 0, 300, 300, Paint::solid(rt::rgba(0xffffff, 0))); });
    canvas->name = "canvasHeight_of_fav";
    canvas->x = 10;
    canvas->y = 80;
    addChild(canvas);
    auto list = rt::make<rt::Container>();
    list->name = "fav_scroll";
    list->x = 160;
    list->y = 120;
    addChild(list);
    auto bookmark = rt::make<rt::Container>();
    bookmark->name = "bookmark";
    bookmark->x = 60;
    bookmark->y = 385;
    auto add = art::roundButton("add_bookmark", 0, 0, 22, art::iconStar);
    auto remove = art::roundButton("remove_bookmark", 0, 0, 22, art::iconCross);
    remove->visible = false;
    bookmark->addChild(add);
    bookmark->addChild(remove);
    addChild(bookmark);
    addChild(art::roundButton("fav_Back", 290, 24, 16, art::iconArrowLeft));
    auto edit = std::make_shared<fav_Edit>();
    edit->name = "fav_edit";
    edit->x = 210;
    edit->y = 370;
    addChild(edit);
}

fav_Edit::fav_Edit() : rt::Clip(1) {
    addChild(art::textButton("edit_btn", 0, 0, 90, 32, "Edit", "Arial", 16));
    auto done = art::textButton("done_btn", 0, 0, 90, 32, "Done", "Arial", 16);
    done->visible = false;
    addChild(done);
}

GoScreen::GoScreen() {
    x = kHiddenX;
    y = 90;
    addChild(art::decoration([](rt::Shape& s) {
        s.roundRect(-330, 5, 660, 400, 22, Paint::solid(rt::rgba(0x000000, 0.25)));
        s.roundRect(-330, 0, 660, 400, 22, Paint::solid(art::kCream).withStroke(art::kMaroon, 3));
        s.roundRect(-330, 0, 660, 56, 22, Paint::solid(art::kMaroon));
        s.rect(-330, 34, 660, 22, Paint::solid(art::kMaroon));
    }));
    addChild(art::label("Go to a verse", -200, 12, 400, 32, "Arial", 24, art::kCream, true));
    auto column = [this](const std::string& name, double cx, const std::string& caption) {
        auto bar = rt::make<rt::Container>();
        bar->name = name;
        bar->x = cx - 150;
        bar->y = 110;
        // The window shows one row of 75 at a time; the rows move inside it.
        bar->addChild(art::decoration([](rt::Shape& s) {
            s.roundRect(0, -12, 300, 75, 14, Paint::solid(rt::rgb(0xffffff)).withStroke(art::kSaffron, 2.5));
        }));
        auto rows = rt::make<rt::Container>();
        rows->name = "add_square";
        bar->addChild(rows);
        auto drag = rt::make<rt::Shape>();
        drag->name = "dragMc";
        drag->rect(0, -12, 300, 75, Paint::solid(rt::rgba(0xffffff, 0.01)));
        bar->addChild(drag);
        addChild(bar);
        addChild(art::label(caption, cx - 150, 70, 300, 26, "Arial", 18, art::kInk));
    };
    column("verse_bar", -160, "Verse");
    column("adhyay_bar", 160, "Chapter");
    addChild(art::textButton("Go", -250, 300, 200, 56, "Go"));
    addChild(art::textButton("Go_Back", 50, 300, 200, 56, "Back"));
}

MyScrollElement_index::MyScrollElement_index() : rt::Clip(1) {
    auto& fonts = rt::FontRegistry::instance();
    if (!fonts.isRegistered("Font_41")) fonts.registerFont("Font_41");
    static const double kBoxes[6][2] = {{171.4, 128.25}, {173.05, 327.1}, {172.2, 190.2},
                                        {159.15, 190.2}, {160.25, 252.15}, {164.45, 187.65}};
    auto summary = [](int i) {
        rt::RichTextFormat f;
        f.paragraph = true;
        f.width = kBoxes[i][0];
        f.height = kBoxes[i][1];
        f.inset = 2;
        f.valign = rt::VAlign::Top;
        f.align = rt::TextAlign::Justify;
        f.lastLineAlign = rt::TextAlign::Start;
        f.lineHeightPercent = 114.722222;
        f.locale = "en_GB";
        rt::SpanStyle s;
        s.family = "Times New Roman";
        s.size = 18;
        s.bold = true;
        s.color = rt::rgb(0x00ccff);
        s.kerning = false;
        auto t = std::make_shared<rt::RichText>(f, s, content::kChapterSummaries[static_cast<size_t>(i)]);
        t->mouseEnabled = false;
        return t;
    };
    // Two columns of three chapters; each chapter has a card as tall as its summary runs.
    auto cardX = [](int i) { return (i % 2) * 270.0; };
    std::vector<double> cardY(6), cardH(6);
    double yLeft = 0, yRight = 0;
    for (int i = 0; i < 6; ++i) {
        double& col = i % 2 ? yRight : yLeft;
        cardY[static_cast<size_t>(i)] = col;
        cardH[static_cast<size_t>(i)] = std::max(kBoxes[i][1], summary(i)->textHeight() + 4) + 50;
        col += cardH[static_cast<size_t>(i)] + 16;
    }
    // The drawn cards lie under the texts.
    for (int i = 0; i < 6; ++i) {
        const double h = cardH[static_cast<size_t>(i)], x = cardX(i), y = cardY[static_cast<size_t>(i)];
        place(0, 0, [=] {
            auto bg = art::decoration([h](rt::Shape& s) { s.roundRect(0, 0, 240, h, 12, Paint::solid(rt::rgba(0x2b1a12, 0.8))); });
            bg->name = "bg_ref_box" + std::to_string(i + 1);
            bg->x = x;
            bg->y = y;
            return bg;
        });
        place(0, 0, [=] {
            auto ref = art::decoration([](rt::Shape& s) { s.roundRect(0, 0, 230, 30, 8, Paint::solid(rt::rgb(0xf2e3c6))); });
            ref->name = "ref_box" + std::to_string(i + 1);
            ref->x = x + 5;
            ref->y = y + 5;
            return ref;
        });
    }
    place(0, 0, [] {
        auto rule = art::decoration([](rt::Shape& s) { s.rect(0, 0, 1, 1, Paint::solid(rt::rgba(0, 0))); });
        rule->name = "no_name";
        return rule;
    });
    for (int i = 0; i < 6; ++i) {
        place(0, 0, [=] {
            auto t = summary(i);
            t->x = cardX(i) + (240 - kBoxes[i][0]) / 2;
            t->y = cardY[static_cast<size_t>(i)] + 42;
            return t;
        });
    }
    for (int i = 0; i < 6; ++i) {
        place(0, 0, [=] {
            rt::RichTextFormat f;
            f.paragraph = false;
            f.width = 84.95;
            f.height = 21.85;
            f.inset = 2;
            f.lineHeightPercent = 137.5;
            f.locale = "en_GB";
            rt::SpanStyle s;
            s.family = "Times New Roman";
            s.size = 20;
            s.bold = true;
            s.color = rt::rgb(0x4c4f5c);
            auto t = std::make_shared<rt::RichText>(f, s, "Adhyay " + std::to_string(i + 1));
            t->x = cardX(i) + 12;
            t->y = cardY[static_cast<size_t>(i)] + 8;
            t->mouseEnabled = false;
            return t;
        });
    }
    finishPlacement();
}

void registerLibrary() {
    auto& lib = rt::ClassLibrary::instance();
    lib.add("im1", [] { return art::background(); });
    lib.add("Loop_btn_MC_50", [] { return std::make_shared<Loop_btn_MC_50>(); });
    lib.add("Bg_music_btn_53", [] { return std::make_shared<Bg_music_btn_53>(); });
    lib.add("Eng_translation_37", [] { return std::make_shared<Eng_translation_37>(); });
    lib.add("hindi_translation_36", [] { return std::make_shared<hindi_translation_36>(); });
    lib.add("IPhoneScroll", [] { return std::make_shared<IPhoneScroll>(); });
    lib.add("fav_window", [] { return std::make_shared<fav_window>(); });
    lib.add("fav_Edit", [] { return std::make_shared<fav_Edit>(); });
    lib.add("MyScrollElement_index", [] { return std::make_shared<MyScrollElement_index>(); });
    registerVerseClasses();
}

}  // namespace shell
