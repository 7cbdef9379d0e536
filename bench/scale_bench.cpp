// The cost of a tick plus retained render of the player's moving screens (the glow's fade, the index list's
// fling, the picker's slide, the volume slider's drag) with the stage drawn at 1, 2 and 4 device pixels a
// unit, each against one copy of a 960 x 640 frame buffer timed beside it. The copy is the same at every
// scale, so ratio_to_memcpy at scale S over the one at scale 1 is how the tick's cost grows with the window
// (the pixels grow S x S). A help page turn is set against the whole page drawn afresh, a still page's tick
// and the turn's changed pixels drawn exactly. With PELUMARA_BENCH_SHOTS=DIR each benchmark writes DIR/NAME_xS.png of the screen it
// measures, halfway through.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "FrameRatio.h"
#include "PlayerScreen.h"
#include "runtime/Runtime.h"
#include "runtime/anim/Tween.h"
#include "runtime/display/Renderer.h"
#include "runtime/host/FrameLoop.h"
#include "runtime/text/Layout.h"
#include "shell/App.h"
#include "shell/RootClip.h"
#include "shell/Symbols.h"

namespace {

constexpr int kW = bench::PlayerScreen::kW, kH = bench::PlayerScreen::kH;

// Pixels composed so far, those drawn aside and found unchanged included (the same as those drawn into the
// buffer for a renderer that keeps no such count).
template <class Stats>
double composedPixels(const Stats& st) {
    if constexpr (requires { st.composed; }) return static_cast<double>(st.composed);
    else return static_cast<double>(st.pixels);
}

// The player's screens at `scale`, with taps.
struct Screen : bench::PlayerScreen {
    using PlayerScreen::PlayerScreen;
    void input(rt::InputEvent::Type t, double x, double y) { loop.queueInput(rt::InputEvent{t, x, y}); }
    // A tap at the centre of the object `path` names, and the tick that dispatches it.
    bool tap(const std::string& path) {
        rt::DisplayObject* o = root->childByPath(path);
        if (!o || !o->visibleOnStage()) return false;
        rt::Point c = o->boundsOnStage().centre();
        input(rt::InputEvent::Down, c.x, c.y);
        input(rt::InputEvent::Up, c.x, c.y);
        tick();
        return true;
    }
    // From the start to the player with verse 1 shown and paused: the screen still but for what is measured.
    bool toPlayer() {
        tick(101);
        if (!tap("btns.eng_btn") || !tap("Skip") || !tap("ply_btn")) return false;
        tick(200);
        return true;
    }
    // The frame (or `of`, drawn in its stead) written as NAME_xS.png.
    void shot(const std::string& name, double scale, cairo_surface_t* of = nullptr) {
        const char* dir = std::getenv("PELUMARA_BENCH_SHOTS");
        if (!dir || !*dir) return;
        const std::string file = std::string(dir) + "/" + name + "_x" + std::to_string(static_cast<int>(scale)) + ".png";
        cairo_surface_write_to_png(of ? of : renderer.buffer(), file.c_str());
    }
};

// Runs `step` (one tick's input, then the tick) for each iteration; `cycle` ticks make one round of the motion,
// and the shot is taken halfway through the first.
void measure(benchmark::State& state, Screen& s, const char* name, int cycle, const std::function<void(int)>& step) {
    const double scale = static_cast<double>(state.range(0));
    bench::FrameRatio ratio(static_cast<size_t>(kW) * kH * 4);
    const uint64_t pixels = s.renderer.stats().pixels;
    int i = 0;
    for (auto _ : state) {
        ratio.frame([&] {
            step(i % cycle);
            s.tick();
        });
        if (++i == cycle / 2) s.shot(name, scale);
    }
    ratio.report(state);
    state.counters["device_px_per_tick"] = static_cast<double>(s.renderer.stats().pixels - pixels) / std::max(1, i);
    state.counters["rasters_made"] = static_cast<double>(s.renderer.rasters().stats().rasterised);
}

// The glow behind the verse fading in over half a second, again and again.
void BM_Fade(benchmark::State& state) {
    Screen s(static_cast<double>(state.range(0)));
    if (!s.toPlayer() || !s.tap("pauseplay")) return state.SkipWithError("the player was not reached");
    rt::DisplayObject* glow = s.root->childByPath("glow_patch");
    if (!glow) return state.SkipWithError("no glow");
    const int ticks = s.runtime.frameRate() / 2 + 2;
    measure(state, s, "fade", ticks, [&](int at) {
        if (at == 0) {
            glow->alpha = 0;
            rt::Fade::start(glow->shared_from_this(), 0.5, rt::ease::strongOut);
        }
    });
}
BENCHMARK(BM_Fade)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// The index list flung up by 120 units, left to coast, then flung back down.
void BM_Fling(benchmark::State& state) {
    Screen s(static_cast<double>(state.range(0)));
    s.tick(101);
    if (!s.tap("btns.eng_btn") || !s.tap("Skip")) return state.SkipWithError("the index was not reached");
    s.tick(20);
    constexpr int kHalf = 40;
    measure(state, s, "fling", 2 * kHalf, [&](int at) {
        const int k = at % kHalf;
        const double dir = at < kHalf ? -1 : 1;
        const double y0 = at < kHalf ? 400 : 280;
        if (k == 0) s.input(rt::InputEvent::Down, 240, y0);
        else if (k <= 4) s.input(rt::InputEvent::Move, 240, y0 + dir * 30 * k);
        else if (k == 5) s.input(rt::InputEvent::Up, 240, y0 + dir * 120);
    });
}
BENCHMARK(BM_Fling)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// The verse picker sliding in, resting a little, sliding out.
void BM_PickerSlide(benchmark::State& state) {
    Screen s(static_cast<double>(state.range(0)));
    if (!s.toPlayer()) return state.SkipWithError("the player was not reached");
    auto centre = [&](const char* path) {
        rt::DisplayObject* o = s.root->childByPath(path);
        return o ? o->boundsOnStage().centre() : rt::Point{-1, -1};
    };
    const rt::Point open = centre("go_btn");
    constexpr int kHalf = 14;
    measure(state, s, "picker", 2 * kHalf, [&](int at) {
        if (at == 0) {
            s.input(rt::InputEvent::Down, open.x, open.y);
            s.input(rt::InputEvent::Up, open.x, open.y);
        } else if (at == kHalf) {
            const rt::Point back = centre("Go_screen.Go_Back");
            s.input(rt::InputEvent::Down, back.x, back.y);
            s.input(rt::InputEvent::Up, back.x, back.y);
        }
    });
}
BENCHMARK(BM_PickerSlide)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// The volume slider's hand dragged to and fro along its track, a little each tick.
void BM_SliderDrag(benchmark::State& state) {
    Screen s(static_cast<double>(state.range(0)));
    if (!s.toPlayer() || !s.tap("Bg_vol_btn")) return state.SkipWithError("the player was not reached");
    s.tick(30);
    constexpr int kSteps = 24;
    constexpr double kLeft = 690, kRight = 840;
    s.input(rt::InputEvent::Down, 828.6666667, 500);
    s.tick();
    measure(state, s, "slider", 2 * kSteps, [&](int at) {
        const double t = at < kSteps ? at / double(kSteps) : 2 - at / double(kSteps);
        s.input(rt::InputEvent::Move, kRight - (kRight - kLeft) * t, 500);
    });
}
BENCHMARK(BM_SliderDrag)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// The device pixels where frame `a` differs from `b` (the same size), as runs along each row.
std::vector<rt::PixelRect> differingRuns(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
    std::vector<rt::PixelRect> runs;
    for (int y = 0; y < h; ++y) {
        const auto* pa = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a) + static_cast<ptrdiff_t>(y) * sa);
        const auto* pb = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b) + static_cast<ptrdiff_t>(y) * sb);
        for (int x = 0; x < w;) {
            if (!((pa[x] ^ pb[x]) & 0xffffff)) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < w && ((pa[x] ^ pb[x]) & 0xffffff)) ++x;
            runs.push_back({from, y, x - from, 1});
        }
    }
    return runs;
}

// A copy of what `s` shows now.
cairo_surface_t* copyOfFrame(Screen& s) {
    cairo_surface_t* c = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s.renderer.pixelWidth(), s.renderer.pixelHeight());
    cairo_t* cr = cairo_create(c);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, s.renderer.buffer(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(c);
    return c;
}

// The device pixels that differ after each of `ticks` ticks (`step`, then the tick) from the frame before,
// as runs along the rows, a list a tick.
std::vector<std::vector<rt::PixelRect>> changedRuns(Screen& s, int ticks, const std::function<void(int)>& step) {
    std::vector<std::vector<rt::PixelRect>> out;
    cairo_surface_t* before = copyOfFrame(s);
    for (int i = 0; i < ticks; ++i) {
        step(i);
        s.tick();
        out.push_back(differingRuns(s.renderer.buffer(), before));
        cairo_surface_destroy(before);
        before = copyOfFrame(s);
    }
    cairo_surface_destroy(before);
    return out;
}

// The help pages, reached and settled on the first, and a turn by a tap on the pager: forward for the first
// kPages turns of a round, then back.
struct HelpPages {
    static constexpr int kPages = 4;
    Screen& s;
    rt::Point forward, back;
    explicit HelpPages(Screen& screen) : s(screen) {}
    bool reach() {
        s.tick(101);
        if (!s.tap("btns.eng_btn")) return false;
        s.tick(10);
        auto centre = [&](const char* path) {
            rt::DisplayObject* o = s.root->childByPath(path);
            return o ? o->boundsOnStage().centre() : rt::Point{-1, -1};
        };
        forward = centre("bac");
        back = centre("nex");
        return forward.x >= 0 && back.x >= 0;
    }
    void turn(int at) {
        const rt::Point p = at < kPages ? forward : back;
        s.input(rt::InputEvent::Down, p.x, p.y);
        s.input(rt::InputEvent::Up, p.x, p.y);
    }
};

// The help pages turned forward and back, one tap a tick, settled between: each turn changes a spotlight,
// an arrow and a sentence on a dimmed picture of the whole stage.
void BM_HelpPageTurn(benchmark::State& state) {
    Screen s(static_cast<double>(state.range(0)));
    HelpPages help(s);
    if (!help.reach()) return state.SkipWithError("the help pages were not reached");
    constexpr int kRound = 2 * HelpPages::kPages;
    auto turn = [&](int at) { help.turn(at); };
    // One round first, untimed, counting the pixels each turn changes in the frame: what it must draw at the
    // least.
    double changed = 0;
    for (const auto& runs : changedRuns(s, kRound, turn))
        for (const rt::PixelRect& r : runs) changed += r.area();
    changed /= kRound;
    const double composed = composedPixels(s.renderer.stats());
    const size_t layouts = rt::textCacheStats().layouts;
    int turns = 0;
    measure(state, s, "help", kRound, [&](int at) {
        turn(at);
        ++turns;
    });
    state.counters["changed_px_per_tick"] = changed;
    state.counters["frame_px"] = static_cast<double>(s.renderer.pixelWidth()) * s.renderer.pixelHeight();
    state.counters["composed_px_per_tick"] = (composedPixels(s.renderer.stats()) - composed) / std::max(1, turns);
    state.counters["texts_laid_out_per_tick"] =
        static_cast<double>(rt::textCacheStats().layouts - layouts) / std::max(1, turns);
}
BENCHMARK(BM_HelpPageTurn)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// What a turn pays before it draws anything: a tick of a help page where nothing changes.
void BM_HelpPageStill(benchmark::State& state) {
    Screen s(static_cast<double>(state.range(0)));
    HelpPages help(s);
    if (!help.reach()) return state.SkipWithError("the help pages were not reached");
    measure(state, s, "help_still", 2, [](int) {});
}
BENCHMARK(BM_HelpPageStill)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// Why a turn's damage is a few rectangles: the page each turn leads to drawn, through the same rasters,
// only where the turn changed a pixel, clipped to those pixels exactly (a rectangle for each run of them
// along a row). Timed is the drawing alone, every layer from the stage up, against a turn's tick and render
// together in BM_HelpPageTurn.
void BM_HelpPageExactDraw(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0));
    Screen s(scale);
    HelpPages help(s);
    if (!help.reach()) return state.SkipWithError("the help pages were not reached");
    constexpr int kRound = 2 * HelpPages::kPages;
    auto turn = [&](int at) { help.turn(at); };
    // The turns come back to the first page, so each round's turns change the pixels of the first.
    const std::vector<std::vector<rt::PixelRect>> changed = changedRuns(s, kRound, turn);
    cairo_surface_t* into = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s.renderer.pixelWidth(), s.renderer.pixelHeight());
    bench::FrameRatio ratio(static_cast<size_t>(kW) * kH * 4);
    double runs = 0, pixels = 0;
    int i = 0;
    for (auto _ : state) {
        const std::vector<rt::PixelRect>& exact = changed[static_cast<size_t>(i % kRound)];
        turn(i % kRound);
        s.tick();
        // Cleared untimed, so that the shot shows the pixels of one turn.
        cairo_t* clear = cairo_create(into);
        cairo_set_operator(clear, CAIRO_OPERATOR_CLEAR);
        cairo_paint(clear);
        cairo_destroy(clear);
        ratio.frame([&] {
            rt::PixelRect box;
            cairo_t* cr = cairo_create(into);
            for (const rt::PixelRect& r : exact) {
                cairo_rectangle(cr, r.x, r.y, r.w, r.h);
                box = box.united(r);
            }
            cairo_clip(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_scale(cr, scale, scale);
            rt::RenderContext rc{cr, scale, &box, 0, &s.renderer.rasters(), exact};
            s.loop.stage().renderContent(rc);
            cairo_destroy(cr);
        });
        runs += static_cast<double>(exact.size());
        for (const rt::PixelRect& r : exact) pixels += r.area();
        if (++i == kRound / 2) {
            cairo_surface_flush(into);
            s.shot("help_exact", scale, into);
        }
    }
    cairo_surface_destroy(into);
    ratio.report(state);
    state.counters["rects_per_tick"] = runs / std::max(1, i);
    state.counters["composed_px_per_tick"] = pixels / std::max(1, i);
}
BENCHMARK(BM_HelpPageExactDraw)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// The reference for a turn: the whole frame of a help page (the third, amid those the turns go through)
// drawn afresh each tick.
void BM_HelpPageRedraw(benchmark::State& state) {
    Screen s(static_cast<double>(state.range(0)));
    HelpPages help(s);
    if (!help.reach() || !s.tap("bac") || !s.tap("bac")) return state.SkipWithError("the help pages were not reached");
    s.tick(10);
    measure(state, s, "help_redraw", 2, [&](int) { s.renderer.invalidate(); });
    state.counters["frame_px"] = static_cast<double>(s.renderer.pixelWidth()) * s.renderer.pixelHeight();
}
BENCHMARK(BM_HelpPageRedraw)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
