// The cost of one tick plus render of a full stage (a background image and 40 shapes, some of them moving),
// retained and drawn whole, each against one copy of the 960 x 640 frame buffer timed beside it: the ratio says
// how many buffer copies a frame costs.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FrameRatio.h"
#include "runtime/display/Renderer.h"
#include "runtime/display/Shape.h"
#include "runtime/host/FrameLoop.h"
#include "runtime/timeline/Clip.h"
#include "runtime/Runtime.h"
#include "runtime/util/Paths.h"
#include "shell/App.h"

namespace {

constexpr int kW = 960, kH = 640;
namespace fs = std::filesystem;

// The app's background when it is there, else a generated one of the same size.
std::string useBackground() {
    const fs::path app = fs::path(PELUMARA_SOURCE_DIR) / "app";
    if (fs::exists(app / "images" / "im1.png")) {
        // The path returned is relative, so both branches first make the folder that holds it the
        // app's folder.
        rt::setAppDir(app.string());
        return "images/im1.png";
    }
    const fs::path dir = fs::temp_directory_path() / "pelumara-frame-bench";
    fs::create_directories(dir / "images");
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
    cairo_t* cr = cairo_create(s);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, kW, kH);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.95, 0.55, 0.15);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.98, 0.93, 0.80);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    // Radii run from 10 to 10 + 59 * 6 = 364; from i = 52 (322) they pass half the height, 320,
    // and are cut at top and bottom. Each stroke clears the path, so no line joins one circle to
    // the next.
    for (int i = 0; i < 60; ++i) {
        cairo_set_source_rgba(cr, 0.6, 0.1, 0.1, 0.15);
        cairo_arc(cr, kW / 2.0, kH / 2.0, 10.0 + i * 6, 0, 2 * M_PI);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, (dir / "images" / "generated.png").c_str());
    cairo_surface_destroy(s);
    rt::setAppDir(dir.string());
    return "images/generated.png";
}

// A playing root clip with the background and 40 shapes of the kinds the screens use, some of them moving.
rt::ClipPtr buildStage() {
    // Runtime::current() asserts without a runtime, so a caller constructs its Runtime before
    // calling this.
    auto& loop = rt::Runtime::current().loop();
    loop.headless = true;
    auto root = rt::make<rt::Clip>(48);
    root->addChild(rt::make<rt::Bitmap>(useBackground()));
    std::vector<rt::ShapePtr> shapes;
    for (int i = 0; i < 40; ++i) {
        auto s = rt::make<rt::Shape>();
        // Ten columns by four rows: i = 27 lands at x = 40 + 7 * 90 = 670, y = 60 + 2 * 140 = 340,
        // and 27 % 4 = 3 makes it a rotated triangle.
        s->x = 40 + (i % 10) * 90;
        s->y = 60 + (i / 10) * 140;
        switch (i % 4) {
            case 0: s->roundRect(0, 0, 70, 50, 10, rt::Paint::solid(rt::rgb(0xC8501E)).withStroke(rt::rgb(0x000000), 2)); break;
            case 1: s->circle(35, 35, 30, rt::Paint::solid(rt::rgba(0x2060C0, 0.7))); break;
            case 2: s->rect(0, 0, 70, 40, rt::Paint::vertical(0, 40, {{0, rt::rgb(0xFFFFFF)}, {1, rt::rgb(0xFF0000)}})); break;
            default:
                s->path({{0, 60}, {35, 0}, {70, 60}}, true, rt::Paint::solid(rt::rgb(0x208040)));
                s->rotation = 15;
        }
        // Eight shapes are half transparent, and since 5 and 4 share no factor they fall two on
        // each kind.
        if (i % 5 == 0) s->alpha = 0.5;
        shapes.push_back(s);
        root->addChild(s);
    }
    // The listener holds its own copy of the shape pointers, so they stay valid after this
    // function returns. It moves 14 shapes (0, 3, ... 39) by one unit per event; x = 959 wraps to
    // 0.
    root->addEventListener(rt::ev::EnterFrame, "drift", [shapes](rt::Event&) {
        for (size_t i = 0; i < shapes.size(); i += 3) shapes[i]->x = std::fmod(shapes[i]->x + 1, kW);
    });
    loop.stage().addChild(root);
    return root;
}

// The runtime is declared before root, so root's handle is released while the runtime still
// exists. The benchmark's own time per iteration includes the buffer copy made in
// FrameRatio::frame; frame_us leaves it out.
void BM_TickAndRetainedRender(benchmark::State& state) {
    rt::Runtime runtime(shell::runtimeConfig(PELUMARA_SOURCE_DIR "/app"));
    auto root = buildStage();
    auto& loop = runtime.loop();
    rt::Renderer& renderer = runtime.renderer();
    renderer.setSize(kW, kH, 1.0);
    // Four bytes a pixel: 960 * 640 * 4 = 2,457,600 bytes copied per round.
    bench::FrameRatio ratio(static_cast<size_t>(kW) * kH * 4);
    for (auto _ : state) {
        ratio.frame([&] {
            loop.runTick();
            renderer.render(loop.stage());
        });
    }
    ratio.report(state);
}
BENCHMARK(BM_TickAndRetainedRender)->Unit(benchmark::kMicrosecond);

void BM_TickAndFullRender(benchmark::State& state) {
    rt::Runtime runtime(shell::runtimeConfig(PELUMARA_SOURCE_DIR "/app"));
    auto root = buildStage();
    cairo_surface_t* frame = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
    auto& loop = runtime.loop();
    bench::FrameRatio ratio(static_cast<size_t>(kW) * kH * 4);
    for (auto _ : state) {
        ratio.frame([&] {
            loop.runTick();
            // A new context each round starts with default transform, clip and source, so nothing
            // set while drawing one frame carries into the next. Making and destroying it counts
            // as frame time.
            cairo_t* cr = cairo_create(frame);
            loop.stage().renderFrame(cr, 1.0);
            cairo_destroy(cr);
            cairo_surface_flush(frame);
        });
    }
    ratio.report(state);
    cairo_surface_destroy(frame);
}
BENCHMARK(BM_TickAndFullRender)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
