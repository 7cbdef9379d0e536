// The kinetic lists on a running root clip: the index list, the verse picker's snapping columns and the
// favourites list, driven by pointer input and frame ticks as the app receives them.
#include <gtest/gtest.h>

#include "tests/shell/player_fixture.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "runtime/host/FrameLoop.h"
#include "runtime/util/Paths.h"
#include "shell/KineticScroll.h"
#include "shell/RootClip.h"
#include "shell/Symbols.h"

using shell::KineticScroll;
using shell::RootClip;
using shell::roundHalfUp;

namespace {

class KineticTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        root = std::make_shared<RootClip>();
        rt::Runtime::current().loop().stage().addChild(root);
    }

    // Each pointer event arrives alone in a tick, as from the scenario driver.
    static void pointer(rt::InputEvent::Type t, double x, double y) {
        rt::Runtime::current().loop().queueInput({t, x, y});
        tick();
    }
    static void down(double x, double y) { pointer(rt::InputEvent::Down, x, y); }
    static void move(double x, double y) { pointer(rt::InputEvent::Move, x, y); }
    static void up(double x, double y) { pointer(rt::InputEvent::Up, x, y); }

    void toIndexPage() { root->gotoAndStop(RootClip::kIndexFrame); }
    void toPlayer() {
        root->slelected_btn = "eng_btn";
        root->gotoAndStop(RootClip::kPlayerFrame);
        untilFadeEnds();  // the first verse's load
    }
    rt::DisplayObject& indexList() { return *root->obj("_myScrollElement_index.scroll_mc"); }
    bool indexStepping() const { return root->hasListener(rt::ev::EnterFrame, "on_enter_frame_index"); }
    bool favStepping() const { return root->hasListener(rt::ev::EnterFrame, "on_enter_frame_fav"); }

    // A point over the index list's window.
    static constexpr double kListX = 240, kListY = 200;
};

}  // namespace

TEST(RoundHalfUp, HalvesGoTowardPositiveInfinity) {
    struct Case {
        double in, out;
    };
    const Case cases[] = {{2.5, 3},   {-2.5, -2}, {0.5, 1},  {-0.5, 0},    {-1.5, -1},
                          {6.5, 7},   {-6.5, -6}, {1.49, 1}, {-1.51, -2},  {0, 0},
                          {-0.0, 0},  {-14.93, -15},         {0.49999999999999994, 0}};
    for (const auto& c : cases) EXPECT_EQ(roundHalfUp(c.in), c.out) << c.in;
    EXPECT_TRUE(std::isnan(roundHalfUp(std::numeric_limits<double>::quiet_NaN())));
}

// ---- The index list ----

TEST_F(KineticTest, IndexSetUpIsIdleWithItsConstantsAndTheCanvasAsWindow) {
    toIndexPage();
    EXPECT_DOUBLE_EQ(root->DECAY_index, 0.93);
    EXPECT_DOUBLE_EQ(root->MOUSE_DOWN_DECAY_index, 0.9);
    EXPECT_DOUBLE_EQ(root->SPEED_SPRINGNESS_index, 0.4);
    EXPECT_DOUBLE_EQ(root->BOUNCING_SPRINGESS_index, 0.08);
    EXPECT_DOUBLE_EQ(root->_canvasHeight_index,
                     root->obj("_myScrollElement_index._canvasHeight_in")->boundsInParent().height);
    EXPECT_FALSE(indexStepping());
    // A tap on a text of the list reaches the list itself.
    down(kListX, kListY);
    EXPECT_TRUE(root->_mouseDown_index);
    EXPECT_TRUE(indexStepping());
}

TEST_F(KineticTest, IndexFollowsThePointerAndCarriesOnWithTheGatheredVelocity) {
    toIndexPage();
    down(kListX, kListY);
    move(kListX, kListY - 30);
    move(kListX, kListY - 50);  // each movement feeds the velocity; each frame decays it
    EXPECT_DOUBLE_EQ(indexList().y, -50);
    // -12 decayed by 0.9, then -8 added and decayed again.
    EXPECT_NEAR(root->_velocity_index, (-30 * 0.4 * 0.9 - 20 * 0.4) * 0.9, 1e-12);
    const double v = root->_velocity_index;
    up(kListX + 300, kListY + 200);  // released anywhere: the gesture belongs to the stage
    EXPECT_FALSE(root->_mouseDown_index);
    EXPECT_NEAR(indexList().y, -50 + v * 0.93, 1e-9);
    EXPECT_TRUE(indexStepping());
}

TEST_F(KineticTest, IndexPressWithoutMovementOnlyDecaysTheVelocity) {
    toIndexPage();
    // At rest: a tap leaves the list where it is.
    down(kListX, kListY);
    up(kListX, kListY);
    tick(5);
    EXPECT_DOUBLE_EQ(indexList().y, 0);
    EXPECT_DOUBLE_EQ(root->_velocity_index, 0);
    // Moving: a press halts it, and the release lets it move on with what remains.
    indexList().y = -100;
    root->_velocity_index = -10;
    down(kListX, kListY);
    tick();
    EXPECT_DOUBLE_EQ(indexList().y, -100);
    EXPECT_NEAR(root->_velocity_index, -10 * 0.9 * 0.9, 1e-12);
    up(kListX, kListY);
    EXPECT_NEAR(indexList().y, -100 - 10 * 0.9 * 0.9 * 0.93, 1e-9);
}

TEST_F(KineticTest, IndexSpringsBackEightPerCentAFrameWithoutASnap) {
    toIndexPage();
    down(kListX, kListY);
    up(kListX, kListY);
    indexList().y = 100;
    tick();
    EXPECT_NEAR(indexList().y, 92, 1e-9);
    tick();
    EXPECT_NEAR(indexList().y, 84.64, 1e-9);
    tick(200);
    EXPECT_GT(indexList().y, 0);
    EXPECT_LT(indexList().y, 0.001);
    // Dragged up past its bottom, it is pulled toward the window's bottom the same way.
    const double h = KineticScroll::heightOf(indexList()), V = root->_canvasHeight_index;
    ASSERT_GT(h, V);
    indexList().y = V - h - 50;
    tick();
    EXPECT_NEAR(indexList().y, V - h - 46, 1e-9);
}

TEST_F(KineticTest, IndexShorterThanItsWindowNeverComesToRest) {
    toIndexPage();
    down(kListX, kListY);
    up(kListX, kListY);
    const double h = KineticScroll::heightOf(indexList());
    root->_canvasHeight_index = h + 40;  // a window taller than the list
    tick(400);
    // Pulled toward V - h from below its top and back toward 0 above it: it hovers around the top.
    EXPECT_GT(indexList().y, -0.01);
    EXPECT_LT(indexList().y, 40 * 0.08 + 0.01);
    EXPECT_NE(indexList().y, 0);
}

TEST_F(KineticTest, IndexStepEndsWithThePageAndTheNextVisitStartsIdle) {
    toIndexPage();
    down(kListX, kListY);
    move(kListX, kListY - 40);
    up(kListX, kListY - 40);
    tick(3);
    EXPECT_TRUE(indexStepping());
    rt::Event click(rt::ev::Click);
    root->go_next_page(click);
    tick();
    EXPECT_EQ(root->currentFrame(), RootClip::kPlayerFrame);
    EXPECT_FALSE(indexStepping());
    root->_velocity_index = 7;
    root->_mouseDownY_index = 3;
    toIndexPage();
    EXPECT_DOUBLE_EQ(root->_velocity_index, 0);
    EXPECT_DOUBLE_EQ(root->_mouseDownY_index, 0);
    EXPECT_FALSE(root->_mouseDown_index);
    EXPECT_FALSE(indexStepping());
}

// ---- The picker's columns ----

namespace {

struct PickerTest : KineticTest {
    rt::DisplayObject& rows(const std::string& column) { return *root->obj("Go_screen." + column + ".add_square"); }
    RootClip::ColumnScroll& scroller(const std::string& column) {
        for (auto& s : root->columnScrolls)
            if (s->columnName() == column) return *s;
        throw std::runtime_error("no scroller for " + column);
    }
    bool stepping(const std::string& column) const {
        return root->hasListener(rt::ev::EnterFrame, "on_enter_frame_index1." + column);
    }
    // The middle of a column's drag surface, with the panel shown.
    rt::Point surface(const std::string& column) {
        root->obj("Go_screen")->x = shell::GoScreen::kShownX;
        return root->obj("Go_screen." + column + ".dragMc")->boundsOnStage().centre();
    }
    // Press and release without movement, with the column set to y and the velocity that the release's
    // step decays to v.
    void release(const std::string& column, double y, double v) {
        rt::Point p = surface(column);
        down(p.x, p.y);
        rows(column).y = y;
        scroller(column)._velocity_index1 = v / scroller(column).DECAY_index1;
        up(p.x, p.y);
    }
};

}  // namespace

TEST_F(PickerTest, RowsAndScrollersAfterStartUp) {
    toPlayer();
    ASSERT_EQ(root->Index_square_text.size(), 16u);
    EXPECT_EQ(root->Index_square_text[0]->text(), "Verse01");
    EXPECT_EQ(root->Index_square_text[9]->text(), "Verse10");
    EXPECT_DOUBLE_EQ(root->Index_square_text[15]->y, 15 * 75);
    const rt::TextField& row = *root->Index_square_text[3];
    EXPECT_EQ(row.text(), "Verse04");
    EXPECT_DOUBLE_EQ(row.x, 25);
    EXPECT_DOUBLE_EQ(row.width, 250);
    EXPECT_DOUBLE_EQ(row.height, 50);
    EXPECT_EQ(row.defaultFormat.family, "Arial");
    EXPECT_DOUBLE_EQ(row.defaultFormat.size, 40);
    EXPECT_EQ(row.defaultFormat.color, rt::rgb(0x000000));
    EXPECT_FALSE(row.selectable);
    EXPECT_EQ(row.parent(), root->obj("Go_screen.verse_bar.add_square"));
    auto* chapterRows = root->obj<rt::Container>("Go_screen.adhyay_bar.add_square");
    ASSERT_EQ(chapterRows->numChildren(), 1u);
    EXPECT_EQ(*chapterRows->childAt(0)->shownText(), "Verse01");
    ASSERT_EQ(root->columnScrolls.size(), 2u);
    EXPECT_EQ(root->columnScrolls[0]->columnName(), "verse_bar");
    EXPECT_EQ(root->columnScrolls[1]->columnName(), "adhyay_bar");
    EXPECT_FALSE(stepping("verse_bar"));
    EXPECT_TRUE(root->gg);
}

TEST_F(PickerTest, SnapGoesToTheNearestRowOfYPlusVWithHalvesUpward) {
    toPlayer();
    struct Case {
        double y, v, target;
    };
    const Case cases[] = {
        {-120, -0.6, -150},  // y + v lies past one and a half rows: two rows up
        {-110, -0.6, -75},
        {-112.5, 0, -75},  // exactly one and a half rows: the half goes upward
        {-37.5, 0, 0},     // exactly half a row
        {-450, 0.9, -450},
        {-1120, -0.2, -1125},  // the last row, although it lies past the bottom
    };
    for (const auto& c : cases) {
        release("verse_bar", c.y, c.v);
        EXPECT_DOUBLE_EQ(root->ytween_value, c.target) << c.y;
        tick(5);  // the quintic ease-in-out: halfway on frame 5 of 10
        EXPECT_NEAR(rows("verse_bar").y, c.y + (c.target - c.y) / 2, 1e-9) << c.y;
        EXPECT_TRUE(stepping("verse_bar"));
        tick(5);
        EXPECT_DOUBLE_EQ(rows("verse_bar").y, c.target) << c.y;
        EXPECT_FALSE(stepping("verse_bar")) << c.y;
        if (c.target == 0) {
            EXPECT_FALSE(std::signbit(rows("verse_bar").y)) << "no -0 at the top";
        }
    }
}

TEST_F(PickerTest, FlungColumnTravelsOnAndSnapsOnceSlowerThanOneRowAFrame) {
    toPlayer();
    rt::Point p = surface("verse_bar");
    down(p.x, p.y);
    move(p.x, p.y - 100);
    up(p.x, p.y - 100);
    int frames = 0;
    while (stepping("verse_bar") && frames < 200) {
        tick();
        ++frames;
    }
    EXPECT_LT(frames, 200);
    const double y = rows("verse_bar").y;
    EXPECT_LT(y, -200);  // well past where the pointer left it
    EXPECT_EQ(std::fmod(y, 75), 0);
    EXPECT_DOUBLE_EQ(root->ytween_value, y);
}

TEST_F(PickerTest, ReleasedMovingDownAboveItsTopItHoversThereUnsnapped) {
    toPlayer();
    rt::Point p = surface("verse_bar");
    down(p.x, p.y);
    move(p.x, p.y + 60);
    up(p.x, p.y + 60);
    tick(100);
    // Half the overshoot goes each frame, but the velocity, still downward, keeps it above 0.
    EXPECT_GT(rows("verse_bar").y, 0);
    EXPECT_LT(rows("verse_bar").y, 0.1);
    EXPECT_TRUE(stepping("verse_bar"));
    EXPECT_DOUBLE_EQ(root->ytween_value, 0);
}

TEST_F(PickerTest, PressDuringTheSnapEndsTheStepAtTheTweensEnd) {
    toPlayer();
    release("verse_bar", -120, -0.6);
    tick(3);
    rt::Point p = surface("verse_bar");
    down(p.x, p.y);
    const double pressedAt = scroller("verse_bar")._mouseDownY_index1;
    EXPECT_GT(pressedAt, -150);
    EXPECT_LT(pressedAt, -120);
    tick(6);  // the tween runs to its end although the column is pressed
    EXPECT_DOUBLE_EQ(rows("verse_bar").y, -150);
    EXPECT_FALSE(stepping("verse_bar"));
    move(p.x, p.y - 20);
    EXPECT_DOUBLE_EQ(rows("verse_bar").y, pressedAt - 20);
    up(p.x, p.y - 20);
    tick(20);
    EXPECT_DOUBLE_EQ(rows("verse_bar").y, pressedAt - 20);  // no step: it stays where it was released
}

TEST_F(PickerTest, OneRowChapterColumnNeverSnapsAndItsPressArmsTheRebuild) {
    toPlayer();
    rt::Point p = surface("adhyay_bar");
    down(p.x, p.y);
    EXPECT_FALSE(root->gg);
    move(p.x, p.y - 30);
    up(p.x, p.y - 30);
    tick(300);
    // Its row is shorter than the window: always out of bounds, never snapped, its step never ends.
    EXPECT_TRUE(stepping("adhyay_bar"));
    EXPECT_DOUBLE_EQ(root->ytween_value, 0);
    EXPECT_GE(rows("adhyay_bar").y, 0);
    EXPECT_LE(rows("adhyay_bar").y, 2.51);
    EXPECT_FALSE(root->gg);
    // The next snap of the verse column rebuilds it and brings it back to its first row.
    auto oldFirst = root->Index_square_text[0];
    release("verse_bar", -450, -0.3);
    tick(10);
    EXPECT_DOUBLE_EQ(rows("verse_bar").y, -450);
    EXPECT_TRUE(root->gg);
    EXPECT_EQ(root->Prev_adhyay, 16);
    EXPECT_EQ(root->totalsloks, 16);
    ASSERT_EQ(root->Index_square_text.size(), 16u);
    EXPECT_NE(root->Index_square_text[0], oldFirst);
    EXPECT_EQ(oldFirst->parent(), nullptr);
    EXPECT_EQ(root->obj<rt::Container>("Go_screen.verse_bar.add_square")->numChildren(), 16u);
    EXPECT_FALSE(stepping("verse_bar"));
    tick(10);
    EXPECT_DOUBLE_EQ(rows("verse_bar").y, 0);
}

TEST_F(PickerTest, GoTakesTheVerseUnderTheTopRowClamped) {
    toPlayer();
    struct Case {
        double y;
        int verse;
    };
    const Case cases[] = {{-450, 7}, {-487.5, 8}, {-1125, 16}, {-1200, 16}, {-37.5, 2},
                          {-37.4, 1}, {60, 1},    {0, 1},      {-75, 2}};
    for (const auto& c : cases) {
        root->obj("Go_screen")->x = shell::GoScreen::kShownX;
        rt::Event open(rt::ev::Click);
        root->getverseNO2(open);
        ASSERT_EQ(root->movie_clip_name, "go");
        ASSERT_FALSE(root->stopBolean);
        rows("verse_bar").y = c.y;
        rt::Event go(rt::ev::Click);
        go.currentTarget = root->obj("Go_screen.Go");
        root->setverse(go);
        EXPECT_EQ(root->Get_verse_No, c.verse) << c.y;
        EXPECT_EQ(root->currentGalleryItem, c.verse) << c.y;
        untilFadeEnds();
    }
}

// ---- The favourites list ----

namespace {

struct FavTest : KineticTest {
    // The list's content: one block of the given height in place of rows.
    rt::DisplayObject& list(double height) {
        auto* scroll = root->obj<rt::Container>("fav_mc.fav_scroll");
        scroll->removeAllChildren();
        auto block = rt::make<rt::Shape>();
        block->rect(0, 0, 200, height, rt::Paint::solid(rt::rgb(0xffffff)));
        scroll->addChild(block);
        scroll->y = 0;
        root->_canvasHeight_fav_function();
        return *scroll;
    }
    void press(double x, double y) {
        rt::Event e(rt::ev::MouseDown);
        e.stageX = x;
        e.stageY = y;
        root->on_mouse_down_fav(e);
    }
};

}  // namespace

TEST_F(FavTest, WindowIsTheListsHeightUpTo180) {
    toPlayer();
    EXPECT_DOUBLE_EQ(root->DECAY_fav, 0.93);
    EXPECT_DOUBLE_EQ(root->MOUSE_DOWN_DECAY_fav, 0.9);
    EXPECT_DOUBLE_EQ(root->SPEED_SPRINGNESS_fav, 0.9);
    EXPECT_DOUBLE_EQ(root->BOUNCING_SPRINGESS_fav, 0.3);
    list(100);
    EXPECT_DOUBLE_EQ(root->_canvasHeight_fav, 100);
    list(179.5);
    EXPECT_DOUBLE_EQ(root->_canvasHeight_fav, 179.5);
    list(400);
    EXPECT_DOUBLE_EQ(root->_canvasHeight_fav, 180);
}

TEST_F(FavTest, UntilItsFirstMovementTheTruncatedSpeedIsNotANumberAndNeverEndsTheStep) {
    toPlayer();
    rt::DisplayObject& l = list(400);
    EXPECT_TRUE(std::isnan(root->dd2));
    press(300, 300);
    up(300, 300);
    tick(30);
    EXPECT_TRUE(favStepping());
    EXPECT_DOUBLE_EQ(l.y, 0);
    EXPECT_TRUE(std::isnan(root->dd2));
}

TEST_F(FavTest, DraggedDownAndReleasedNotMovingDownSpringsOnceAndStaysBelowItsTop) {
    toPlayer();
    for (double v : {-3.0, 0.0}) {
        rt::DisplayObject& l = list(100);
        press(300, 300);
        move(300, 340);
        move(300, 335);
        root->_velocity_fav = v / 0.93;  // the velocity at the release, after its decay
        up(300, 335);
        EXPECT_NEAR(l.y, 35 + v - 0.3 * 35, 1e-9) << v;
        EXPECT_FALSE(favStepping()) << v;
        tick(10);
        EXPECT_NEAR(l.y, 35 + v - 0.3 * 35, 1e-9) << v;
    }
}

TEST_F(FavTest, DraggedDownAndReleasedMovingDownSpringsBackUntilSlow) {
    toPlayer();
    rt::DisplayObject& l = list(100);
    press(300, 300);
    move(300, 340);
    up(300, 340);
    int frames = 0;
    while (favStepping() && frames < 200) {
        tick();
        ++frames;
    }
    EXPECT_LT(frames, 200);
    EXPECT_LT(std::fabs(root->_velocity_fav), 0.5);
    // V is the list's height: pulled to 0 from either side, it comes to rest at its top.
    EXPECT_NEAR(l.y, 0, 8);
}

TEST_F(FavTest, HeldStillWhilePressedTheStepEndsAndTheReleaseLeavesItThere) {
    toPlayer();
    rt::DisplayObject& l = list(400);
    press(300, 300);
    move(300, 250);  // 45 decayed by 0.9 per frame from here
    int frames = 0;
    while (favStepping() && frames < 100) {
        tick();
        ++frames;
    }
    // 45 * 0.9^k < 0.5 first at k = 43; the move's own tick was the first.
    EXPECT_EQ(frames + 1, 43);
    EXPECT_DOUBLE_EQ(l.y, -50);
    up(300, 250);
    tick(10);
    EXPECT_DOUBLE_EQ(l.y, -50);
    // The next press gets the remaining velocity, which ends its step at once: a plain drag.
    press(300, 250);
    tick();
    EXPECT_FALSE(favStepping());
    move(300, 220);
    EXPECT_DOUBLE_EQ(l.y, -80);
}

TEST_F(FavTest, InBoundsAndSlowItRestsOnAMultipleOfEight) {
    toPlayer();
    rt::DisplayObject& l = list(400);
    press(300, 300);
    up(300, 300);
    l.y = -61;
    root->_velocity_fav = -0.8 / 0.93;
    tick();
    EXPECT_DOUBLE_EQ(l.y, -64);  // (-61 - 0.8) / 8 = -7.725 -> -8
    l.y = -100;
    root->_velocity_fav = 0.95 / 0.93;
    tick();
    EXPECT_DOUBLE_EQ(l.y, -96);  // -99.05 / 8 = -12.38 -> -12
    // Faster than 1.01 it runs on unrounded.
    l.y = -100;
    root->_velocity_fav = 2 / 0.93;
    tick();
    EXPECT_NEAR(l.y, -98, 1e-9);
    // Home stops it.
    EXPECT_TRUE(favStepping());
    root->stopFavScroll();
    EXPECT_FALSE(favStepping());
}
