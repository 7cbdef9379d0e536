// Drawing the app changes nothing in it: what the display tree holds after a frame is drawn is what it
// held before, on every screen, so that a screenshot never alters what a run reports.
#include <gtest/gtest.h>

#include "tests/shell/player_fixture.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "runtime/host/FrameLoop.h"
#include "runtime/host/Host.h"
#include "shell/RootClip.h"

using shell::RootClip;

namespace {

using RenderStill = PlayerFixture;

TEST_F(RenderStill, TheTreeIsTheSameBeforeAndAfterAFrameIsDrawn) {
    root = std::make_shared<RootClip>();
    rt::Runtime::current().loop().stage().addChild(root);
    struct Step {
        const char* where;
        std::function<void()> go;
    };
    const Step steps[] = {
        {"the intro, as its title begins to rise", [] { tick(3); }},
        {"the intro, half way up", [] { tick(15); }},
        {"the language choice", [] { tick(110); }},
        {"the help pages", [this] { root->gotoAndStop(RootClip::kHelpFrame); tick(2); }},
        {"the index", [this] { root->gotoAndStop(RootClip::kIndexFrame); tick(2); }},
        {"the player", [this] {
             root->slelected_btn = "eng_btn";
             root->gotoAndStop(RootClip::kPlayerFrame);
             tick(20);
         }},
    };
    // Drawn as a run's `shot` draws, through the runtime's retained renderer (and a full redraw beside it),
    // between two looks at the tree.
    const std::string script = "tree\nshot " + (dataDir / "frame.png").string() + "\ntree\n";
    for (const auto& s : steps) {
        SCOPED_TRACE(s.where);
        s.go();
        std::ostringstream out;
        ASSERT_EQ(rt::runScenarioText(script, out, {.checkDamage = true}), 0);
        std::istringstream lines(out.str());
        std::string before, after;
        ASSERT_TRUE(std::getline(lines, before) && std::getline(lines, after)) << out.str();
        EXPECT_NE(before.find("\"children\""), std::string::npos) << before;
        EXPECT_EQ(after, before);
    }
}

TEST_F(RenderStill, TheIntroTitleRisesWithTheTicksUndrawn) {
    root = std::make_shared<RootClip>();
    rt::Runtime::current().loop().stage().addChild(root);
    // The intro art's title: the container that holds the app's name.
    auto title = [this]() -> const rt::DisplayObject* {
        auto* intro = dynamic_cast<rt::Container*>(root->childAt(0));
        if (!intro) return nullptr;
        for (const auto& c : intro->children())
            if (auto* t = dynamic_cast<const rt::Container*>(c.get()))
                for (const auto& part : t->children())
                    if (const std::string* text = part->shownText(); text && *text == "Pelumara") return t;
        return nullptr;
    };
    for (int frame : {2, 12, 36, 60}) {
        SCOPED_TRACE(frame);
        tick(frame - root->currentFrame());
        ASSERT_EQ(root->currentFrame(), frame);
        const rt::DisplayObject* t = title();
        ASSERT_NE(t, nullptr);
        const double rise = 1 - std::pow(1 - std::min(1.0, frame / 36.0), 3);
        EXPECT_NEAR(t->alpha, rise, 1e-9);
        EXPECT_NEAR(t->scaleX, 0.9 + 0.1 * rise, 1e-9);
    }
}

}  // namespace
