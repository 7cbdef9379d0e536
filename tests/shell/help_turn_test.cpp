// Turning the help pages: the caption, drawn in pieces, shows each page's caption as drawn whole; whatever
// page a turn comes from, a page shows what it shows when it is the first one shown; and a turn draws again
// only the little of the frame that changes.
#include <gtest/gtest.h>

#include "tests/shell/player_fixture.h"

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Renderer.h"
#include "shell/RootClip.h"
#include "shell/Screens.h"

using shell::RootClip;

namespace {

constexpr int kPages = 11;

class HelpTurn : public PlayerFixture {
protected:
    void TearDown() override {
        dropFirstHand();
        PlayerFixture::TearDown();
    }
    void dropFirstHand() {
        for (cairo_surface_t* s : firstHand_)
            if (s) cairo_surface_destroy(s);
        firstHand_.clear();
    }
    rt::Renderer& renderer() { return runtime().renderer(); }
    void setScale(double scale) {
        renderer().setSize(static_cast<int>(960 * scale), static_cast<int>(640 * scale), scale);
    }
    cairo_surface_t* frame() {
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, renderer().pixelWidth(), renderer().pixelHeight());
    }
    // Page `page` (from 1) shown by the root's playhead, and the tick that follows.
    void turnTo(int page) {
        root->gotoAndStop(shell::screens::kHelpFirst + page);
        tick();
    }
    // Each page drawn afresh on a root of its own that shows it first.
    void drawFirstHand() {
        dropFirstHand();
        firstHand_.assign(kPages + 1, nullptr);
        for (int page = 1; page <= kPages; ++page) {
            root = std::make_shared<RootClip>();
            stage().addChild(root);
            turnTo(page);
            firstHand_[static_cast<size_t>(page)] = frame();
            renderer().renderFresh(stage(), firstHand_[static_cast<size_t>(page)]);
            stage().removeChild(root.get());
            root.reset();
        }
        root = std::make_shared<RootClip>();
        stage().addChild(root);
    }
    cairo_surface_t* firstHand(int page) const { return firstHand_[static_cast<size_t>(page)]; }
    cairo_surface_t* copyOfBuffer() {
        cairo_surface_t* c = frame();
        cairo_t* cr = cairo_create(c);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, renderer().buffer(), 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(c);
        return c;
    }
    // Pixels where two frames of the buffer's size differ.
    static long changedPixels(cairo_surface_t* a, cairo_surface_t* b) {
        cairo_surface_flush(b);
        const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
        long n = 0;
        for (int y = 0; y < h; ++y) {
            const auto* pa = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a) + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(a));
            const auto* pb = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b) + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(b));
            for (int x = 0; x < w; ++x) n += pa[x] != pb[x];
        }
        return n;
    }
    // Pixels composed in a turn for each it changes, at most.
    static constexpr double kMostComposedPerChanged = 2.5;

private:
    std::vector<cairo_surface_t*> firstHand_;
};

TEST_F(HelpTurn, APageShowsWhatItShowsFirstWhateverPageTheTurnComesFrom) {
    struct Walk {
        const char* name;
        std::vector<int> pages;
    };
    // The bubble stands below for the controls of the bottom row, above for the panel and the top row.
    const Walk walks[] = {
        {"forward through them all", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"back through them all", {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"to and fro across the bubble's moves and the panel", {1, 7, 2, 11, 6, 10, 8, 3, 7, 9, 1}},
    };
    for (double scale : {1.0, 2.0}) {
        setScale(scale);
        drawFirstHand();
        for (const Walk& w : walks) {
            for (int page : w.pages) {
                SCOPED_TRACE(std::string(w.name) + ", page " + std::to_string(page) + " at scale " +
                             std::to_string(static_cast<int>(scale)));
                turnTo(page);
                cairo_surface_t* fresh = frame();
                renderer().renderFresh(stage(), fresh);
                const rt::FrameDifference d = rt::compareFrames(fresh, firstHand(page));
                cairo_surface_destroy(fresh);
                EXPECT_EQ(d.most, 0) << "first at " << d.x << "," << d.y;
                // The retained frame, drawn again only where the turn changed it, shows the same.
                renderer().render(stage());
                const rt::FrameDifference r = rt::compareFrames(renderer().buffer(), firstHand(page));
                EXPECT_LE(r.most, rt::kRedrawTolerance) << "first at " << r.x << "," << r.y;
            }
        }
        stage().removeChild(root.get());
        root.reset();
    }
}

TEST_F(HelpTurn, TheCaptionShowsWhatThePagesCaptionDrawnWholeShows) {
    // Drawn in pieces, the caption's antialiased edges may round a few steps apart from the whole; a part
    // missing from a piece (a spotlight, an arrow, the bubble) changes pixels by far more.
    constexpr int kPieceTolerance = 16;
    for (double scale : {1.0, 2.0}) {
        setScale(scale);
        root = std::make_shared<RootClip>();
        stage().addChild(root);
        for (int page = 1; page <= kPages; ++page) {
            SCOPED_TRACE("page " + std::to_string(page) + " at scale " + std::to_string(static_cast<int>(scale)));
            turnTo(page);
            rt::DisplayObject* caption = root->childByName(shell::screens::kHelpCaptionName);
            ASSERT_NE(caption, nullptr);
            cairo_surface_t* pieces = frame();
            renderer().renderFresh(stage(), pieces);
            caption->visible = false;
            rt::DisplayObjectPtr whole = shell::screens::helpCaptionWhole(page - 1);
            root->addChildAt(whole, static_cast<size_t>(root->childIndex(caption)) + 1);
            cairo_surface_t* drawnWhole = frame();
            renderer().renderFresh(stage(), drawnWhole);
            root->removeChild(whole.get());
            caption->visible = true;
            const rt::FrameDifference d = rt::compareFrames(pieces, drawnWhole);
            cairo_surface_destroy(pieces);
            cairo_surface_destroy(drawnWhole);
            EXPECT_LE(d.most, kPieceTolerance) << "first at " << d.x << "," << d.y;
        }
        stage().removeChild(root.get());
        root.reset();
    }
}

TEST_F(HelpTurn, ATurnWhereTheBubbleStaysDrawsLittleOfTheFrame) {
    struct Turn {
        int from, to;
    };
    // Between controls of the bottom row, side by side and far apart, both ways; along the top row.
    const Turn turns[] = {{1, 2}, {2, 1}, {3, 4}, {2, 9}, {9, 2}, {5, 6}, {10, 11}, {11, 10}};
    for (double scale : {1.0, 2.0}) {
        setScale(scale);
        root = std::make_shared<RootClip>();
        stage().addChild(root);
        const double frameArea = 960 * 640 * scale * scale;
        // Twice round: the second time each page finds its caption's rasters made.
        for (int round = 1; round <= 2; ++round) {
            for (const Turn& t : turns) {
                SCOPED_TRACE("from page " + std::to_string(t.from) + " to " + std::to_string(t.to) + " at scale " +
                             std::to_string(static_cast<int>(scale)) + ", round " + std::to_string(round));
                turnTo(t.from);
                renderer().render(stage());
                const uint64_t composed = renderer().stats().composed;
                const size_t made = renderer().rasters().stats().rasterised;
                cairo_surface_t* before = copyOfBuffer();
                turnTo(t.to);
                renderer().render(stage());
                const uint64_t drew = renderer().stats().composed - composed;
                const double share = static_cast<double>(drew) / frameArea;
                EXPECT_GT(share, 0);
                EXPECT_LT(share, 0.2);
                // What the turn composes is little more than the pixels it changes: the rows of the spotlights,
                // arrows and sentences where the two pages differ, not the blocks and boxes around them.
                const long changed = changedPixels(before, renderer().buffer());
                cairo_surface_destroy(before);
                EXPECT_LE(static_cast<double>(drew), kMostComposedPerChanged * static_cast<double>(changed));
                if (round == 2) {
                    EXPECT_EQ(renderer().rasters().stats().rasterised, made);
                }
            }
        }
        stage().removeChild(root.get());
        root.reset();
    }
}

}  // namespace
