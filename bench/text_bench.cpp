// Text drawn from the layout cache against text laid out and rasterised anew, for a highlighted verse line
// (re-created on every frame range it shows on) and a justified Hindi translation paragraph; and the
// paragraph's height measured anew, as the translation panel's fitting search measures each start of a
// text, against the same paragraph laid out and rasterised anew in the same loop.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <memory>
#include <string>

#include "runtime/text/RichText.h"
#include "runtime/text/Layout.h"
#include "runtime/Runtime.h"
#include "shell/App.h"

namespace {

const std::string kVerseLine = "ज्ञानं धर्मः क्षमा विद्या स\uE367मः ॥";
const std::string kParagraph =
    "ज्ञान का दीपक मन के अंधकार को दूर करता है। जो व्यक्ति धैर्य और क्षमा से जीवन जीता है, वह हर कठिनाई में "
    "शांत रहता है और दूसरों को भी सही मार्ग दिखाता है। सत्य का पालन करने वाला सदा निर्भय रहता है।";

std::shared_ptr<rt::RichText> verseLine() {
    rt::RichTextFormat f;
    f.width = 316;
    f.height = 43.05;
    f.inset = 2;
    f.align = rt::TextAlign::Center;
    f.lineHeightPercent = 175;
    rt::SpanStyle s;
    s.family = "Sanskrit 2003";
    s.size = 20;
    s.color = rt::rgb(0xffffff);
    s.background = rt::rgb(0xff0000);
    return std::make_shared<rt::RichText>(f, s, kVerseLine);
}

std::shared_ptr<rt::RichText> paragraph() {
    rt::RichTextFormat f;
    f.paragraph = true;
    f.width = 1091.6;
    f.height = 211.5;
    f.inset = 2;
    f.valign = rt::VAlign::Middle;
    f.align = rt::TextAlign::Justify;
    f.lastLineAlign = rt::TextAlign::Start;
    f.lineHeightPercent = 118.833333;
    f.locale = "en_GB";
    rt::SpanStyle s;
    s.family = "Mangal";
    s.size = 30;
    s.bold = true;
    s.kerning = false;
    return std::make_shared<rt::RichText>(f, s, kParagraph);
}

// Draws a text as the stage would, by default with the verse holder's scale of 2.
struct Target {
    rt::Runtime runtime{shell::runtimeConfig(PELUMARA_SOURCE_DIR "/app")};
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2200, 440);
    cairo_t* cr = cairo_create(surface);
    double scale;
    explicit Target(double s = 2) : scale(s) { cairo_scale(cr, s, s); }
    ~Target() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void draw(const rt::RichText& t) {
        rt::RenderContext rc{cr, scale};
        t.render(rc);
    }
};

template <std::shared_ptr<rt::RichText> (*Make)()>
void Cached(benchmark::State& state) {
    Target target;
    target.draw(*Make());
    for (auto _ : state) {
        auto t = Make();  // a fresh object, as on every entry of its frame range
        target.draw(*t);
    }
    state.counters["layouts"] = static_cast<double>(rt::textCacheStats().layouts);  // 1: all from the cache
}

template <std::shared_ptr<rt::RichText> (*Make)()>
void LaidOutAnew(benchmark::State& state) {
    Target target;
    for (auto _ : state) {
        rt::clearTextCache();
        auto t = Make();
        target.draw(*t);
    }
}

// Each iteration measures a paragraph not measured before and draws one not drawn before, both at one
// pixel a unit (the scale the height is measured at), timed apart.
void HindiParagraphMeasuredAgainstDrawn(benchmark::State& state) {
    Target target(1);
    double measureNs = 0, drawNs = 0;
    for (auto _ : state) {
        rt::clearTextCache();
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(paragraph()->textHeight());
        auto t1 = std::chrono::steady_clock::now();
        rt::clearTextCache();
        auto t2 = std::chrono::steady_clock::now();
        target.draw(*paragraph());
        auto t3 = std::chrono::steady_clock::now();
        measureNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        drawNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
    }
    state.counters["measure_us"] = measureNs / static_cast<double>(state.iterations()) / 1000;
    state.counters["draw_us"] = drawNs / static_cast<double>(state.iterations()) / 1000;
    state.counters["measure_to_draw"] = drawNs > 0 ? measureNs / drawNs : 0;
    rt::clearTextCache();
    benchmark::DoNotOptimize(paragraph()->textHeight());
    state.counters["text_cache_bytes_after_measure"] = static_cast<double>(rt::textCacheStats().bytes);
}

void VerseLineCached(benchmark::State& s) { Cached<verseLine>(s); }
void VerseLineLaidOutAnew(benchmark::State& s) { LaidOutAnew<verseLine>(s); }
void HindiParagraphCached(benchmark::State& s) { Cached<paragraph>(s); }
void HindiParagraphLaidOutAnew(benchmark::State& s) { LaidOutAnew<paragraph>(s); }

BENCHMARK(VerseLineCached);
BENCHMARK(VerseLineLaidOutAnew);
BENCHMARK(HindiParagraphCached);
BENCHMARK(HindiParagraphLaidOutAnew);
BENCHMARK(HindiParagraphMeasuredAgainstDrawn);

}  // namespace

BENCHMARK_MAIN();
