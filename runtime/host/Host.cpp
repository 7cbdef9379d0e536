#include "runtime/host/Host.h"

#include <cairo.h>
#include <pthread.h>
#include <signal.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <vector>

#include "runtime/Runtime.h"
#include "runtime/display/Renderer.h"
#include "runtime/host/FrameLoop.h"
#include "runtime/host/WindowHost.h"
#include "runtime/io/Store.h"
#include "runtime/timeline/Clip.h"
#include "runtime/util/Files.h"
#include "runtime/util/Report.h"

namespace rt {

namespace {
// Bounds of what the command line and scenarios may ask for: far past any real use, short of overflow.
constexpr long long kMaxLoadLatency = 100000;
constexpr long long kMaxFrames = 5000000;  // more than two days of ticks
constexpr long long kUntilTicks = 240;     // what `until` runs at most unless told: ten seconds at 24 a second
constexpr double kMaxStageOffset = 1e6;    // pointer coordinates and drag distances, in stage units
constexpr size_t kMaxScenarioBytes = 16u << 20;
constexpr double kMinScale = 0.1, kMaxScale = 8;  // a frame of 7680 x 5120 pixels at most

// How long the end waits for the stores' last writes: a stuck device must not hold the exit.
constexpr std::chrono::milliseconds kEndWriteBound{1000};
// The file whose lock marks a data folder as in use by a running app.
constexpr const char* kInUseFile = "in-use.lock";

volatile std::sig_atomic_t g_endSignal = 0;
pthread_t g_hostThread;

void onEndSignal(int sig) {
    g_endSignal = sig;
    // Another thread took it: the host's thread is woken too, out of a blocking read of its input.
    if (!pthread_equal(pthread_self(), g_hostThread)) pthread_kill(g_hostThread, sig);
}

// SIGTERM and SIGINT end the app as its own exit does. Without SA_RESTART, so that a read of the input
// that waits for the next line returns.
void catchEndSignals() {
    g_hostThread = pthread_self();
    struct sigaction sa {};
    sa.sa_handler = onEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}
}  // namespace

int endSignal() { return g_endSignal; }

// `out` is written only on success. Eighteen digits make at most 999999999999999999, which fits a
// long long, so the sum can't overflow and `max` can wait until the end. Leading zeros are
// accepted but count as digits: "007" gives 7.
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

// `limit` bounds the size, not the sign: with 1e6, "-1e6" passes and "1000001" does not. `out`
// keeps its old value on failure.
bool parseNumber(const std::string& text, double limit, double& out) {
    // A plain decimal number: strtod alone would also take hexadecimal, "inf", "nan" and leading spaces.
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    // strtod sets errno on a range error but never clears it, so a stale value would make a good
    // number fail.
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // The character filter still lets through text such as "1-2"; strtod stops after the 1, and
    // `end` short of the text's end gives it away. "1e999" fails by errno.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v) || std::fabs(v) > limit) return false;
    out = v;
    return true;
}

bool parseHostOptions(int argc, char** argv, HostOptions& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                report(a + " needs a value");
                return false;
            }
            into = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--render-every-tick") {
            o.driving.renderEveryTick = true;
        } else if (a == "--check-damage") {
            o.driving.checkDamage = true;
        } else if (a == "--scale") {
            if (!value(v)) return false;
            double s = 0;
            if (!parseNumber(v, kMaxScale, s) || s < kMinScale) {
                report("--scale wants a number from " + Json(kMinScale).dump() + " to " + Json(kMaxScale).dump() +
                       ", not " + v);
                return false;
            }
            o.driving.scale = s;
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
                report("--load-latency wants a whole number of ticks from 1 to " + std::to_string(kMaxLoadLatency) +
                       ", not " + v);
                return false;
            }
            o.loadLatency = static_cast<int>(n);
        } else {
            report("unknown option " + a);
            return false;
        }
    }
    return true;
}

// Gives JSON null for an unknown class, which runHost tells by its dump. An object that is not a
// clip counts as one frame, with empty labels and texts.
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
        // placements() and placedObject() share the index, so entry i of one belongs to entry i of
        // the other.
        for (size_t i = 0; i < clip->placements().size(); ++i) {
            DisplayObject* placed = clip->placedObject(i);
            const Placement& p = clip->placements()[i];
            Json t = Json::object();
            t.set("kind", p.tag).set("line", p.group);
            // A placement with no object, or whose object has no text to describe, is left out;
            // the partly filled `t` is simply dropped.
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
    if (const Container* c = o.asContainer()) {
        Json kids = Json::array();
        for (const auto& child : c->children()) kids.push(describeTree(*child));
        n.set("children", std::move(kids));
    }
    return n;
}

namespace {

// The root clip: the stage's first child.
Container* root(Stage& st) {
    return st.numChildren() ? st.childAt(0)->asContainer() : nullptr;
}

DisplayObject* findObject(Stage& stage, const std::string& path) {
    Container* r = root(stage);
    return r ? (path.empty() ? r : r->childByPath(path)) : nullptr;
}

DisplayObject* findVisible(Stage& stage, const std::string& path, std::string& why) {
    DisplayObject* o = findObject(stage, path);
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

// One scenario run. Each command reads its words and either carries on, or stops the run: because the
// app could not do what the line asks (status 1), because the line itself is wrong (status 2), or because
// the app asked to exit.
struct Driver {
    Runtime& rt;
    std::ostream& out;
    ScenarioOptions options;
    int lineNo = 0;
    bool running = true;  // false once the app has asked to exit
    int status = 0;
    std::string failure;
    // The runtime's retained frame, in a buffer of the stage's size times the scale: what `shot` writes.
    Renderer& renderer;
    cairo_surface_t* fresh = nullptr;
    // The check's own rasters, made afresh for each comparison: the full redraw takes the same raster path
    // as the retained frame, so the two agree at any scale, and a raster kept stale shows.
    RasterCache freshRasters;
    // Empty while the frames agree. The first mismatch is kept and ends the run.
    std::string damageFault;

    Driver(Runtime& r, std::ostream& o, const ScenarioOptions& opts)
        : rt(r), out(o), options(opts), renderer(r.renderer()) {
        const Stage& stage = rt.stage();
        const double scale = options.scale > 0 && std::isfinite(options.scale) ? options.scale : 1;
        renderer.setSize(static_cast<int>(std::lround(stage.width * scale)),
                         static_cast<int>(std::lround(stage.height * scale)), scale);
    }
    ~Driver() {
        if (fresh) cairo_surface_destroy(fresh);
    }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // The app could not do what the line asks (no such object, a file not written).
    bool fail(const std::string& msg) {
        failure = msg;
        status = 1;
        return false;
    }
    // The line itself is wrong (an unknown command, a missing or malformed argument).
    bool refuse(const std::string& msg) {
        failure = msg;
        status = 2;
        return false;
    }
    void render() {
        Stage& stage = rt.stage();
        renderer.render(stage);
        if (!options.checkDamage || !damageFault.empty()) return;
        if (!fresh) fresh = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, renderer.pixelWidth(), renderer.pixelHeight());
        freshRasters.clear();
        freshRasters.setLimit(renderer.rasters().limit());
        renderer.renderFresh(stage, fresh, freshRasters);
        freshRasters.clear();
        const FrameDifference d = compareFrames(renderer.buffer(), fresh);
        if (d.most > kRedrawTolerance) {
            char b[200];
            std::snprintf(b, sizeof b,
                          "the retained frame differs from a full redraw at tick %lld: pixel (%d, %d) is %08x, "
                          "redrawn %08x",
                          static_cast<long long>(rt.loop().tickCount()), d.x, d.y, d.a, d.b);
            damageFault = b;
        }
    }
    // Runs ticks until n have run, the app asks to exit or the retained frame goes wrong.
    void tick(long long n = 1) {
        FrameLoop& loop = rt.loop();
        for (long long i = 0; i < n && running; ++i) {
            if (endSignal()) {
                running = false;
                break;
            }
            loop.runTick();
            if (rt.application().exitRequested()) running = false;
            else if (options.renderEveryTick || options.checkDamage) render();
            if (!damageFault.empty()) running = false;
        }
    }
    bool writeShot(const std::string& file) {
        render();
        std::error_code ec;
        auto parent = std::filesystem::path(file).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        return cairo_surface_write_to_png(renderer.buffer(), file.c_str()) == CAIRO_STATUS_SUCCESS;
    }
    void input(InputEvent::Type t, double x = 0, double y = 0, Key k = Key::None) {
        rt.loop().queueInput(InputEvent{t, x, y, k});
    }
    // One input event and the tick that dispatches it.
    void inputAndTick(InputEvent::Type t, double x = 0, double y = 0, Key k = Key::None) {
        input(t, x, y, k);
        tick();
    }
    // The centre of the visible object that `path` names.
    bool centreOf(const std::string& path, Point& c) {
        std::string why;
        DisplayObject* o = findVisible(rt.stage(), path, why);
        if (!o) return fail(why);
        c = o->boundsOnStage().centre();
        return true;
    }
};

// A scenario line: its command, the words after it, and the text after it as written.
struct Line {
    // References to runScenarioStream's locals, good only during the command's call; a command
    // must not keep them.
    const std::string& cmd;
    const std::vector<std::string>& w;
    const std::string& rest;
};

using Command = bool (*)(Driver&, const Line&);

const std::string& coordinates() {
    // Built from the constant, so the message follows when the bound changes.
    static const std::string text =
        "a number from -" + Json(kMaxStageOffset).dump() + " to " + Json(kMaxStageOffset).dump();
    return text;
}

bool pointOf(const std::string& a, const std::string& b, Point& p) {
    // p.x may already be written when the second number fails, so `p` counts only on true.
    return parseNumber(a, kMaxStageOffset, p.x) && parseNumber(b, kMaxStageOffset, p.y);
}

bool framesCommand(Driver& d, const Line& l) {
    long long n = 0;
    const std::string wanted = "frames wants a number of ticks from 0 to " + std::to_string(kMaxFrames);
    if (l.w.size() > 1) {
        std::string all;
        for (const std::string& w : l.w) all += (all.empty() ? "" : " ") + w;
        return d.refuse(wanted + " and nothing after it, not \"" + all + "\"");
    }
    if (l.w.empty() || !parseCount(l.w[0], kMaxFrames, n))
        return d.refuse(wanted + (l.w.empty() ? std::string() : ", not " + l.w[0]));
    d.tick(n);
    return true;
}

bool tapCommand(Driver& d, const Line& l) {
    if (l.w.empty()) return d.refuse(l.cmd + " wants a PATH");
    if (l.w.size() != 1) return d.refuse(l.cmd + " wants one PATH");
    Point c;
    // centreOf has already recorded the message and status 1.
    if (!d.centreOf(l.w[0], c)) return false;
    d.input(InputEvent::Down, c.x, c.y);
    // A tap puts press and release in one tick; the frame loop adds the click if both meet the
    // same object and it is still on the stage. `press` leaves the pointer down for a later `move`
    // or `up`.
    if (l.cmd == "tap") d.input(InputEvent::Up, c.x, c.y);
    d.tick();
    return true;
}

// Press at the centre, move by (DX, DY) in a few steps over a few ticks, release.
bool dragCommand(Driver& d, const Line& l) {
    if (l.w.empty()) return d.refuse("drag wants a PATH");
    Point delta;
    if (l.w.size() != 3 || !pointOf(l.w[1], l.w[2], delta))
        return d.refuse("drag wants PATH DX DY, each distance " + coordinates());
    Point c;
    if (!d.centreOf(l.w[0], c)) return false;
    d.inputAndTick(InputEvent::Down, c.x, c.y);
    const int steps = 4;
    // With a centre at x 50 and DX 100 the moves go to 75, 100, 125 and 150, and the release is at
    // 150 too: six ticks in all with the press. The centre is read once, so the path stays the
    // same even if the object follows the pointer. An exit request stops the drag midway.
    for (int s = 1; s <= steps && d.running; ++s)
        d.inputAndTick(InputEvent::Move, c.x + delta.x * s / steps, c.y + delta.y * s / steps);
    if (d.running) d.inputAndTick(InputEvent::Up, c.x + delta.x, c.y + delta.y);
    return true;
}

bool pointerCommand(Driver& d, const Line& l) {
    Point p;
    if (l.w.size() != 2 || !pointOf(l.w[0], l.w[1], p)) return d.refuse(l.cmd + " wants X Y, each " + coordinates());
    // No object is looked up: the point may lie anywhere within the bounds. The table sends only
    // down, move and up here, so what is left is up.
    d.inputAndTick(l.cmd == "down" ? InputEvent::Down : l.cmd == "move" ? InputEvent::Move : InputEvent::Up, p.x, p.y);
    return true;
}

bool keyCommand(Driver& d, const Line& l) {
    if (l.w.size() != 1) return d.refuse("key wants one key name, e.g. back");
    // Any name but "back" is sent as Key::Other rather than refused.
    d.inputAndTick(InputEvent::KeyDown, 0, 0, l.w[0] == "back" ? Key::Back : Key::Other);
    return true;
}

bool lifecycleCommand(Driver& d, const Line& l) {
    if (!l.w.empty()) return d.refuse(l.cmd + " takes nothing after it");
    d.inputAndTick(l.cmd == "activate" ? InputEvent::Activate : InputEvent::Deactivate);
    return true;
}

bool shotCommand(Driver& d, const Line& l) {
    if (l.w.size() != 1) return d.refuse("shot wants a file");
    if (!d.writeShot(l.w[0])) return d.fail("cannot write " + l.w[0]);
    return true;
}

// What `state` prints: the app's fields, the root's frame and scene.
Json stateNow(Runtime& rt) {
    auto& r = rt.reports();
    Json s = r.state ? r.state() : Json::object();
    if (auto* rc = dynamic_cast<Clip*>(root(rt.stage()))) s.set("rootFrame", rc->currentFrame()).set("scene", rc->currentScene().name);
    return s;
}

bool stateCommand(Driver& d, const Line& l) {
    if (!l.w.empty()) return d.refuse(l.cmd + " takes nothing after it");
    d.out << stateNow(d.rt).dump() << "\n";
    return true;
}

// Runs ticks until the state's FIELD has VALUE (as `state` prints it; a text may be written without its
// quotes), none when it has it already: a wait that follows how long the app takes. At MAX ticks it stops the
// run, saying what the field holds.
bool untilCommand(Driver& d, const Line& l) {
    long long most = kUntilTicks;
    if (l.w.size() < 2 || l.w.size() > 3 || (l.w.size() == 3 && !parseCount(l.w[2], kMaxFrames, most)))
        return d.refuse("until wants FIELD VALUE and at most a number of ticks from 0 to " +
                        std::to_string(kMaxFrames));
    const std::string &field = l.w[0], &want = l.w[1];
    const std::string quoted = Json(want).dump();
    std::string now;
    for (long long n = 0;; ++n) {
        const Json s = stateNow(d.rt);
        const Json* v = s.find(field);
        now = v ? v->dump() : "missing";
        if (now == want || now == quoted || !d.running) return true;
        if (n == most) break;
        d.tick();
    }
    return d.fail("until " + field + " " + want + ": " + field + " is still " + now + " after " +
                  std::to_string(most) + " ticks");
}

bool treeCommand(Driver& d, const Line& l) {
    if (l.w.size() > 1) return d.refuse("tree wants at most one PATH");
    const std::string path = l.w.empty() ? std::string() : l.w[0];
    DisplayObject* o = findObject(d.rt.stage(), path);
    if (!o) return d.fail("no object " + path);
    d.out << describeTree(*o).dump() << "\n";
    return true;
}

bool musicCommand(Driver& d, const Line& l) {
    if (!l.w.empty()) return d.refuse(l.cmd + " takes nothing after it");
    auto& r = d.rt.reports();
    Json m = r.music ? r.music() : Json::object().set("track", nullptr).set("gain", 0.0).set("loops", false);
    d.out << m.dump() << "\n";
    return true;
}

// The text after the command as written, blanks within it kept.
bool echoCommand(Driver& d, const Line& l) {
    // `rest` still starts with the blank that followed the command. "echo   a  b" prints "a  b",
    // and a bare "echo" prints an empty line.
    size_t s = l.rest.find_first_not_of(' ');
    d.out << (s == std::string::npos ? "" : l.rest.substr(s)) << "\n";
    return true;
}

const std::map<std::string, Command>& commands() {
    static const std::map<std::string, Command> table = {
        {"frames", framesCommand},   {"tap", tapCommand},         {"press", tapCommand},
        {"drag", dragCommand},       {"down", pointerCommand},    {"move", pointerCommand},
        {"up", pointerCommand},      {"key", keyCommand},         {"activate", lifecycleCommand},
        {"deactivate", lifecycleCommand}, {"shot", shotCommand},  {"state", stateCommand},
        {"tree", treeCommand},       {"music", musicCommand},     {"echo", echoCommand},
        {"until", untilCommand},
    };
    return table;
}

// The line without its comment and trailing blanks.
std::string commandPart(std::string line) {
    // A hash starts a comment wherever it stands, even in echo text or a file name: "echo a # b"
    // prints "a". The trimming below also takes off the carriage return of a line that ended in CR
    // LF.
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line;
}

bool readScenario(const std::string& file, std::string& text) {
    std::string error;
    if (readWholeFile(file, text, error, kMaxScenarioBytes)) return true;
    report("cannot read scenario " + file + ": " + error);
    return false;
}

}  // namespace

int runScenarioStream(Runtime& rt, std::istream& in, std::ostream& out, const ScenarioOptions& options) {
    Driver d{rt, out, options};
    std::string line;
    while (!endSignal() && std::getline(in, line)) {
        ++d.lineNo;
        std::istringstream words(commandPart(line));
        std::string cmd;
        if (!(words >> cmd)) continue;
        std::string rest;
        std::getline(words, rest);
        std::vector<std::string> w;
        std::istringstream restWords(rest);
        for (std::string word; restWords >> word;) w.push_back(word);
        auto it = commands().find(cmd);
        if (it == commands().end()) d.refuse("unknown command " + cmd);
        if (it == commands().end() || !it->second(d, Line{cmd, w, rest})) {
            std::cerr << "scenario line " << d.lineNo << ": " << d.failure << "\n";
            return d.status;
        }
        out.flush();
        if (!d.damageFault.empty()) {
            std::cerr << "scenario line " << d.lineNo << ": " << d.damageFault << "\n";
            return 1;
        }
        if (!d.running) {
            if (rt.application().exitRequested()) out << "exited at tick " << rt.loop().tickCount() << "\n";
            return 0;
        }
    }
    return 0;
}

int runScenarioText(Runtime& rt, const std::string& text, std::ostream& out, const ScenarioOptions& options) {
    std::istringstream in(text);
    return runScenarioStream(rt, in, out, options);
}

int runScenario(Runtime& rt, const std::string& file, std::ostream& out, const ScenarioOptions& options) {
    if (file == "-") return runScenarioStream(rt, std::cin, out, options);
    std::string text;
    if (!readScenario(file, text)) return 2;
    return runScenarioText(rt, text, out, options);
}

int runScenarioText(const std::string& text, std::ostream& out, const ScenarioOptions& options) {
    return runScenarioText(Runtime::current(), text, out, options);
}

int runHost(Runtime& rt, const HostOptions& options, const std::function<DisplayObjectPtr()>& makeRoot,
            const std::function<void()>& atEnd) {
    if (!options.appDir.empty()) rt.setAppDir(options.appDir);
    if (!options.dataDir.empty()) rt.setDataDir(options.dataDir);
    if (!options.arch.empty()) rt.application().setArchitecture(options.arch);
    auto& loop = rt.loop();
    loop.headless = options.headless || !options.describe.empty();
    loop.loadLatency = options.loadLatency;

    if (!options.describe.empty()) {
        Json d = describeClass(options.describe);
        if (d.dump() == "null") {
            report("no library class " + options.describe);
            return 1;
        }
        std::cout << d.dump() << "\n";
        return 0;
    }
    if (options.headless && options.scenario.empty()) {
        report("--headless needs --scenario FILE");
        return 1;
    }
    // The scenario is read before the app starts: a bad one runs nothing. "-" is read as it arrives.
    const bool piped = options.scenario == "-";
    std::string scenario;
    if (options.headless && !piped && !readScenario(options.scenario, scenario)) return 2;
    // One app per data folder, else the last to save wins and the other's favourites vanish. A folder that
    // cannot be had at all is the stores' to report.
    if (const std::string& data = rt.dataDir(); !data.empty()) {
        std::string error;
        const std::string lockFile = (std::filesystem::path(data) / kInUseFile).string();
        if (lockForLife(lockFile, error) == FileLock::InUse) {
            report("the data folder " + data +
                   " is in use by another running copy of the app; only one may run on it");
            return 1;
        }
    }
    catchEndSignals();
    loop.stage().addChild(makeRoot());
    int status = !options.headless ? runWindow(rt)
                 : piped           ? runScenarioStream(rt, std::cin, std::cout, options.driving)
                                   : runScenarioText(rt, scenario, std::cout, options.driving);
    // However the app ended, what it keeps is handed to the stores, whose writes are made and folded into
    // their files, within a bound.
    if (atEnd) atEnd();
    rt.stores().closeAll(kEndWriteBound);
    std::cout.flush();
    if (const int sig = endSignal()) status = 128 + sig;
    return status;
}

}  // namespace rt
