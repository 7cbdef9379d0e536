#include "runtime/host/Host.h"

#include <cairo.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <vector>

#include "runtime/display/Renderer.h"
#include "runtime/host/FrameLoop.h"
#include "runtime/io/Store.h"
#include "runtime/io/TextLoader.h"
#include "runtime/timeline/Clip.h"
#include "runtime/util/Paths.h"

namespace rt {

namespace {
// Bounds of what the command line and scenarios may ask for: far past any real use, short of overflow.
constexpr long long kMaxLoadLatency = 100000;
constexpr long long kMaxFrames = 5000000;  // more than two days of ticks
constexpr double kMaxStageOffset = 1e6;    // pointer coordinates and drag distances, in stage units
constexpr size_t kMaxScenarioBytes = 16u << 20;
}  // namespace

HostReports& HostReports::instance() {
    static HostReports r;
    return r;
}

bool parseCount(const std::string& text, long long max, long long& out) {
    // Digits only: no sign, no spaces, no exponent, nothing after; and no more digits than can be summed.
    if (text.empty() || text.size() > 18) return false;
    long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n > max) return false;
    out = n;
    return true;
}

bool parseNumber(const std::string& text, double limit, double& out) {
    // A plain decimal number: strtod alone would also take hexadecimal, "inf", "nan" and leading spaces.
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v) || std::fabs(v) > limit) return false;
    out = v;
    return true;
}

bool parseHostOptions(int argc, char** argv, HostOptions& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::fprintf(stderr, "pelumara: %s needs a value\n", a.c_str());
                return false;
            }
            into = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--render-every-tick") {
            o.renderEveryTick = true;
        } else if (a == "--check-damage") {
            o.checkDamage = true;
        } else if (a == "--scenario") {
            if (!value(o.scenario)) return false;
        } else if (a == "--app-dir") {
            if (!value(o.appDir)) return false;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--arch") {
            if (!value(o.arch)) return false;
        } else if (a == "--describe") {
            if (!value(o.describe)) return false;
        } else if (a == "--load-latency") {
            if (!value(v)) return false;
            long long n = 0;
            if (!parseCount(v, kMaxLoadLatency, n) || n < 1) {
                std::fprintf(stderr, "pelumara: --load-latency wants a whole number of ticks from 1 to %lld, not %s\n",
                             kMaxLoadLatency, v.c_str());
                return false;
            }
            o.loadLatency = static_cast<int>(n);
        } else {
            std::fprintf(stderr, "pelumara: unknown option %s\n", a.c_str());
            return false;
        }
    }
    return true;
}

Json describeClass(const std::string& className) {
    DisplayObjectPtr o = ClassLibrary::instance().create(className);
    if (!o) return nullptr;
    Json out = Json::object();
    out.set("class", className);
    auto* clip = dynamic_cast<Clip*>(o.get());
    out.set("frameCount", clip ? clip->totalFrames() : 1);
    Json labels = Json::array();
    Json texts = Json::array();
    if (clip) {
        for (const auto& l : clip->labels()) labels.push(Json::object().set("name", l.name).set("frame", l.frame));
        for (size_t i = 0; i < clip->placements().size(); ++i) {
            DisplayObject* placed = clip->placedObject(i);
            const Placement& p = clip->placements()[i];
            Json t = Json::object();
            t.set("kind", p.tag).set("line", p.group);
            if (!placed || !placed->describeText(t)) continue;
            t.set("first", p.first).set("last", p.last);
            texts.push(std::move(t));
        }
    }
    out.set("labels", std::move(labels));
    out.set("texts", std::move(texts));
    return out;
}

Json describeTree(const DisplayObject& o) {
    Json n = Json::object();
    n.set("name", o.name).set("class", o.className());
    n.set("x", o.x).set("y", o.y).set("scaleX", o.scaleX).set("scaleY", o.scaleY);
    n.set("rotation", o.rotation).set("alpha", o.alpha).set("visible", o.visible);
    Rect b = o.boundsOnStage();
    n.set("bounds", Json::Array{b.x, b.y, b.width, b.height});
    if (auto* clip = dynamic_cast<const Clip*>(&o)) {
        n.set("currentFrame", clip->currentFrame()).set("totalFrames", clip->totalFrames());
    }
    if (const std::string* t = o.shownText()) n.set("text", *t);
    if (auto* c = dynamic_cast<const Container*>(&o)) {
        Json kids = Json::array();
        for (const auto& child : c->children()) kids.push(describeTree(*child));
        n.set("children", std::move(kids));
    }
    return n;
}

bool writeStagePng(const std::string& file) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(kStageWidth),
                                                    static_cast<int>(kStageHeight));
    cairo_t* cr = cairo_create(s);
    FrameLoop::instance().stage().renderFrame(cr, 1.0);
    cairo_destroy(cr);
    std::error_code ec;
    auto parent = std::filesystem::path(file).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    bool ok = cairo_surface_write_to_png(s, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

namespace {

// The root clip: the stage's first child.
Container* root() {
    Stage& st = FrameLoop::instance().stage();
    return st.numChildren() ? dynamic_cast<Container*>(st.childAt(0)) : nullptr;
}

DisplayObject* findVisible(const std::string& path, std::string& why) {
    Container* r = root();
    DisplayObject* o = r ? (path.empty() ? r : r->childByPath(path)) : nullptr;
    if (!o) {
        why = "no object " + path;
        return nullptr;
    }
    if (!o->visibleOnStage()) {
        why = "object " + path + " is hidden";
        return nullptr;
    }
    return o;
}

// The first pixel where two frames of the same size differ by more than one step of rounding.
bool firstDifference(cairo_surface_t* a, cairo_surface_t* b, int& x, int& y, uint32_t& pa, uint32_t& pb) {
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
    const unsigned char* da = cairo_image_surface_get_data(a);
    const unsigned char* db = cairo_image_surface_get_data(b);
    for (y = 0; y < h; ++y) {
        const auto* ra = reinterpret_cast<const uint32_t*>(da + static_cast<ptrdiff_t>(y) * sa);
        const auto* rb = reinterpret_cast<const uint32_t*>(db + static_cast<ptrdiff_t>(y) * sb);
        if (std::memcmp(ra, rb, static_cast<size_t>(w) * 4) == 0) continue;
        for (x = 0; x < w; ++x) {
            for (int shift = 0; shift < 32; shift += 8) {
                int ca = (ra[x] >> shift) & 255, cb = (rb[x] >> shift) & 255;
                if (std::abs(ca - cb) > 1) {
                    pa = ra[x], pb = rb[x];
                    return true;
                }
            }
        }
    }
    return false;
}

struct Driver {
    std::ostream& out;
    ScenarioOptions options;
    int lineNo = 0;
    // The retained frame: what `shot` writes.
    Renderer renderer;
    cairo_surface_t* fresh = nullptr;
    std::string damageFault;

    Driver(std::ostream& o, const ScenarioOptions& opts) : out(o), options(opts) {
        renderer.setSize(static_cast<int>(kStageWidth), static_cast<int>(kStageHeight), 1.0);
    }
    ~Driver() {
        if (fresh) cairo_surface_destroy(fresh);
    }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    void render() {
        Stage& stage = FrameLoop::instance().stage();
        renderer.render(stage);
        if (!options.checkDamage || !damageFault.empty()) return;
        if (!fresh) fresh = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, renderer.pixelWidth(), renderer.pixelHeight());
        renderer.renderFresh(stage, fresh);
        int x = 0, y = 0;
        uint32_t got = 0, want = 0;
        if (firstDifference(renderer.buffer(), fresh, x, y, got, want)) {
            char b[200];
            std::snprintf(b, sizeof b,
                          "the retained frame differs from a full redraw at tick %lld: pixel (%d, %d) is %08x, "
                          "redrawn %08x",
                          static_cast<long long>(FrameLoop::instance().tickCount()), x, y, got, want);
            damageFault = b;
        }
    }
    bool tick(long long n = 1) {
        for (long long i = 0; i < n; ++i) {
            FrameLoop::instance().runTick();
            if (Application::instance().exitRequested()) return false;
            if (options.renderEveryTick || options.checkDamage) render();
            if (!damageFault.empty()) return false;
        }
        return true;
    }
    bool writeShot(const std::string& file) {
        render();
        std::error_code ec;
        auto parent = std::filesystem::path(file).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        return cairo_surface_write_to_png(renderer.buffer(), file.c_str()) == CAIRO_STATUS_SUCCESS;
    }
    void input(InputEvent::Type t, double x = 0, double y = 0, Key k = Key::None) {
        InputEvent e{t, x, y, k};
        FrameLoop::instance().queueInput(e);
    }
    // The app could not do what the line asks (no such object, a file not written): status 1.
    int fail(const std::string& msg) {
        std::cerr << "scenario line " << lineNo << ": " << msg << "\n";
        return 1;
    }
    // The line itself is wrong (an unknown command, a missing or malformed argument): status 2.
    int refuse(const std::string& msg) {
        fail(msg);
        return 2;
    }
};

// The words of a command line after the command.
std::vector<std::string> wordsOf(std::istringstream& in) {
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    return w;
}

}  // namespace

int runScenarioText(const std::string& text, std::ostream& out, const ScenarioOptions& options) {
    Driver d{out, options};
    std::istringstream in(text);
    std::string line;
    auto& loop = FrameLoop::instance();
    const std::string coordinates = "a number from -" + Json(kMaxStageOffset).dump() + " to " +
                                    Json(kMaxStageOffset).dump();
    auto point = [&](const std::string& a, const std::string& b, Point& p) {
        return parseNumber(a, kMaxStageOffset, p.x) && parseNumber(b, kMaxStageOffset, p.y);
    };
    while (std::getline(in, line)) {
        ++d.lineNo;
        std::string cmdLine = line;
        size_t hash = cmdLine.find('#');
        if (hash != std::string::npos) cmdLine.erase(hash);
        while (!cmdLine.empty() && std::isspace(static_cast<unsigned char>(cmdLine.back()))) cmdLine.pop_back();
        std::istringstream words(cmdLine);
        std::string cmd;
        if (!(words >> cmd)) continue;
        if (cmd == "echo") {
            std::string rest;
            std::getline(words, rest);
            size_t s = rest.find_first_not_of(' ');
            out << (s == std::string::npos ? "" : rest.substr(s)) << "\n";
            out.flush();
            continue;
        }
        const std::vector<std::string> w = wordsOf(words);
        bool running = true;
        if (cmd == "frames") {
            long long n = 0;
            if (w.size() != 1 || !parseCount(w[0], kMaxFrames, n))
                return d.refuse("frames wants a number of ticks from 0 to " + std::to_string(kMaxFrames) +
                                (w.empty() ? std::string() : ", not " + w[0]));
            running = d.tick(n);
        } else if (cmd == "tap" || cmd == "press" || cmd == "drag") {
            if (w.empty()) return d.refuse(cmd + " wants a PATH");
            Point delta;
            if (cmd == "drag" && (w.size() != 3 || !point(w[1], w[2], delta)))
                return d.refuse("drag wants PATH DX DY, each distance " + coordinates);
            if (cmd != "drag" && w.size() != 1) return d.refuse(cmd + " wants one PATH");
            std::string why;
            DisplayObject* o = findVisible(w[0], why);
            if (!o) return d.fail(why);
            Point c = o->boundsOnStage().centre();
            if (cmd == "tap") {
                d.input(InputEvent::Down, c.x, c.y);
                d.input(InputEvent::Up, c.x, c.y);
                running = d.tick();
            } else if (cmd == "press") {
                d.input(InputEvent::Down, c.x, c.y);
                running = d.tick();
            } else {
                d.input(InputEvent::Down, c.x, c.y);
                running = d.tick();
                const int steps = 4;
                for (int s = 1; s <= steps && running; ++s) {
                    d.input(InputEvent::Move, c.x + delta.x * s / steps, c.y + delta.y * s / steps);
                    running = d.tick();
                }
                if (running) {
                    d.input(InputEvent::Up, c.x + delta.x, c.y + delta.y);
                    running = d.tick();
                }
            }
        } else if (cmd == "down" || cmd == "move" || cmd == "up") {
            Point p;
            if (w.size() != 2 || !point(w[0], w[1], p)) return d.refuse(cmd + " wants X Y, each " + coordinates);
            d.input(cmd == "down" ? InputEvent::Down : cmd == "move" ? InputEvent::Move : InputEvent::Up, p.x, p.y);
            running = d.tick();
        } else if (cmd == "key") {
            if (w.size() != 1) return d.refuse("key wants one key name, e.g. back");
            d.input(InputEvent::KeyDown, 0, 0, w[0] == "back" ? Key::Back : Key::Other);
            running = d.tick();
        } else if (cmd == "activate" || cmd == "deactivate" || cmd == "state" || cmd == "music") {
            if (!w.empty()) return d.refuse(cmd + " takes nothing after it");
            if (cmd == "state") {
                auto& r = HostReports::instance();
                Json s = r.state ? r.state() : Json::object();
                if (auto* rc = dynamic_cast<Clip*>(root())) {
                    s.set("rootFrame", rc->currentFrame()).set("scene", rc->currentScene().name);
                }
                out << s.dump() << "\n";
            } else if (cmd == "music") {
                auto& r = HostReports::instance();
                Json m = r.music ? r.music()
                                 : Json::object().set("track", nullptr).set("gain", 0.0).set("loops", false);
                out << m.dump() << "\n";
            } else {
                d.input(cmd == "activate" ? InputEvent::Activate : InputEvent::Deactivate);
                running = d.tick();
            }
        } else if (cmd == "shot") {
            if (w.size() != 1) return d.refuse("shot wants a file");
            if (!d.writeShot(w[0])) return d.fail("cannot write " + w[0]);
        } else if (cmd == "tree") {
            if (w.size() > 1) return d.refuse("tree wants at most one PATH");
            const std::string path = w.empty() ? std::string() : w[0];
            Container* r = root();
            DisplayObject* o = r ? (path.empty() ? r : r->childByPath(path)) : nullptr;
            if (!o) return d.fail("no object " + path);
            out << describeTree(*o).dump() << "\n";
        } else {
            return d.refuse("unknown command " + cmd);
        }
        out.flush();
        if (!d.damageFault.empty()) return d.fail(d.damageFault);
        if (!running) {
            out << "exited at tick " << loop.tickCount() << "\n";
            return 0;
        }
    }
    return 0;
}

bool readScenario(const std::string& file, std::string& text) {
    std::string error;
    if (readWholeFile(file, text, error, kMaxScenarioBytes)) return true;
    std::cerr << "pelumara: cannot read scenario " << file << ": " << error << "\n";
    return false;
}

int runScenario(const std::string& file, std::ostream& out, const ScenarioOptions& options) {
    std::string text;
    if (!readScenario(file, text)) return 2;
    return runScenarioText(text, out, options);
}

int runHost(const HostOptions& options, const std::function<DisplayObjectPtr()>& makeRoot) {
    if (!options.appDir.empty()) setAppDir(options.appDir);
    if (!options.dataDir.empty()) setDataDir(options.dataDir);
    if (!options.arch.empty()) Application::instance().setArchitecture(options.arch);
    auto& loop = FrameLoop::instance();
    loop.headless = options.headless || !options.describe.empty();
    loop.loadLatency = options.loadLatency;

    if (!options.describe.empty()) {
        Json d = describeClass(options.describe);
        if (d.dump() == "null") {
            std::fprintf(stderr, "pelumara: no library class %s\n", options.describe.c_str());
            return 1;
        }
        std::cout << d.dump() << "\n";
        return 0;
    }
    if (options.headless && options.scenario.empty()) {
        std::fprintf(stderr, "pelumara: --headless needs --scenario FILE\n");
        return 1;
    }
    // The scenario is read before the app starts: a bad one runs nothing.
    std::string scenario;
    if (options.headless && !readScenario(options.scenario, scenario)) return 2;
    loop.stage().addChild(makeRoot());
    const int status = options.headless
                           ? runScenarioText(scenario, std::cout, {options.renderEveryTick, options.checkDamage})
                           : runWindow();
    // However the app ended, the stores' queued writes are made and folded into their files first.
    LocalStore::closeAll();
    return status;
}

}  // namespace rt
