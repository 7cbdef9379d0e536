#include "runtime/host/WindowHost.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/Runtime.h"
#include "runtime/display/Renderer.h"
#include "runtime/host/FrameLoop.h"
#include "runtime/host/Host.h"
#include "runtime/io/Sound.h"
#include "runtime/util/Report.h"

namespace rt {

namespace {

// Takes the smaller of the two ratios so the whole stage fits, and centres it. A 400x300 stage in
// 1000x600 pixels gets scale min(2.5, 2) = 2, a box of 800x600 and offsets 100 and 0.
WindowHost::Letterbox fit(const Stage& stage, int pw, int ph) {
    WindowHost::Letterbox l;
    // The floor keeps the scale above zero, because toStage divides by it.
    l.scale = std::max(0.01, std::min(pw / stage.width, ph / stage.height));
    // At the floor the scaled stage can be larger than a tiny window; the clamp keeps the box
    // inside the surface, since Cairo may write straight into those pixels.
    l.width = std::clamp(static_cast<int>(std::lround(stage.width * l.scale)), 1, std::max(1, pw));
    l.height = std::clamp(static_cast<int>(std::lround(stage.height * l.scale)), 1, std::max(1, ph));
    l.offsetX = (pw - l.width) / 2;
    l.offsetY = (ph - l.height) / 2;
    return l;
}

// One line on why there is no window, naming the way to run without one.
void sayNoWindow(const std::string& why) {
    report("cannot open a window: " + why + "; to run without a screen use --headless --scenario FILE");
}

// A variable set to the empty string counts as not set.
bool isSet(const char* variable) {
    const char* v = SDL_getenv(variable);
    return v && *v;
}

}  // namespace

WindowHost::~WindowHost() {
    if (view_) cairo_surface_destroy(view_);
    if (staging_) SDL_FreeSurface(staging_);
    // The renderer may be drawing into the window's pixels, which go with the window.
    rt_.renderer().setTarget(nullptr, 1);
    if (window_) SDL_DestroyWindow(window_);
}

// The size is in window units; on a high-density screen the surface can have more pixels, so
// attach measures the surface itself. If attach fails, the window stays for the destructor to
// destroy.
bool WindowHost::open(int width, int height) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches come as finger events, never twice
    // The window's surface is drawn by Cairo; SDL is not to bring in a GPU context for it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        sayNoWindow(SDL_GetError());
        return false;
    }
    stale_ = true;
    return attach();
}

bool WindowHost::attach() {
    if (view_) cairo_surface_destroy(view_);
    view_ = nullptr;
    if (staging_) SDL_FreeSurface(staging_);
    staging_ = nullptr;
    surface_ = SDL_GetWindowSurface(window_);
    if (!surface_) {
        sayNoWindow(std::string("cannot draw in it: ") + SDL_GetError());
        return false;
    }
    Renderer& renderer = rt_.renderer();
    box_ = fit(rt_.stage(), surface_->w, surface_->h);
    SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));  // the bars
    const uint32_t format = surface_->format->format;
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
        // Cairo draws into the window's own pixels.
        auto* pixels = static_cast<unsigned char*>(surface_->pixels) + static_cast<ptrdiff_t>(box_.offsetY) * surface_->pitch +
                       static_cast<ptrdiff_t>(box_.offsetX) * 4;
        view_ = cairo_image_surface_create_for_data(pixels, format == SDL_PIXELFORMAT_RGB888 ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                                    box_.width, box_.height, surface_->pitch);
        renderer.setTarget(view_, box_.scale);
    } else {
        // Some other pixel layout: draw into a buffer of our own and let SDL convert what changed.
        renderer.setSize(box_.width, box_.height, box_.scale);
        cairo_surface_t* b = renderer.buffer();
        staging_ = SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(b), box_.width, box_.height, 32,
                                                      cairo_image_surface_get_stride(b), SDL_PIXELFORMAT_ARGB8888);
    }
    stale_ = false;
    exposed_ = true;
    return true;
}

// Goes from window units to surface pixels to stage units. With a 500x300 window of 1000x600
// pixels, scale 2 and offsetX 100, the point (250, 150) becomes pixel (500, 300) and stage (200,
// 150). Points over the bars are not clipped and land outside the stage.
Point WindowHost::toStage(Point w) const {
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetWindowSizeInPixels(window_, &pw, &ph);
    double px = w.x * pw / std::max(1, ww), py = w.y * ph / std::max(1, wh);
    return {(px - box_.offsetX) / box_.scale, (py - box_.offsetY) / box_.scale};
}

bool WindowHost::pollEvents() {
    auto& loop = rt_.loop();
    auto pointer = [&](InputEvent::Type t, Point windowPoint) {
        Point s = toStage(windowPoint);
        loop.queueInput({t, s.x, s.y});
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: return false;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                pointer(e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Down : InputEvent::Up,
                        {static_cast<double>(e.button.x), static_cast<double>(e.button.y)});
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                pointer(InputEvent::Move, {static_cast<double>(e.motion.x), static_cast<double>(e.motion.y)});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                int ww = 1, wh = 1;
                SDL_GetWindowSize(window_, &ww, &wh);
                pointer(e.type == SDL_FINGERDOWN ? InputEvent::Down : e.type == SDL_FINGERUP ? InputEvent::Up : InputEvent::Move,
                        {e.tfinger.x * ww, e.tfinger.y * wh});
                break;
            }
            case SDL_KEYDOWN:
                if (e.key.repeat) break;
                loop.queueInput({InputEvent::KeyDown, 0, 0,
                                 e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK ? Key::Back : Key::Other});
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED: loop.queueInput({InputEvent::Activate}); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: loop.queueInput({InputEvent::Deactivate}); break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED: stale_ = true; break;
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED: exposed_ = true; break;
                    default: break;
                }
                break;
            default: break;
        }
    }
    return true;
}

void WindowHost::present(const std::vector<PixelRect>& rects) {
    // Showing the whole window covers the changed rectangles too, so they need no separate update.
    if (exposed_) {
        if (SDL_UpdateWindowSurface(window_) != 0) stale_ = true;
        exposed_ = false;
        ++presents_;
        return;
    }
    if (rects.empty()) return;
    std::vector<SDL_Rect> onWindow;
    onWindow.reserve(rects.size());
    // The renderer's rectangles start at the stage's corner, not the window's: x 10 with offsetX
    // 100 is 110.
    for (const auto& r : rects) onWindow.push_back({r.x + box_.offsetX, r.y + box_.offsetY, r.w, r.h});
    if (SDL_UpdateWindowSurfaceRects(window_, onWindow.data(), static_cast<int>(onWindow.size())) != 0) stale_ = true;
    ++presents_;
}

bool WindowHost::step() {
    if (!pollEvents() || endSignal()) return false;
    auto& loop = rt_.loop();
    loop.runTick();
    if (rt_.application().exitRequested()) return false;
    if (stale_ && !attach()) return true;
    const bool locked = SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) == 0;
    const std::vector<PixelRect>& rects = rt_.renderer().render(loop.stage());
    if (staging_) {
        for (const auto& r : rects) {
            SDL_Rect from{r.x, r.y, r.w, r.h}, to{r.x + box_.offsetX, r.y + box_.offsetY, r.w, r.h};
            SDL_BlitSurface(staging_, &from, surface_, &to);
        }
    }
    if (locked) SDL_UnlockSurface(surface_);
    present(rects);
    return true;
}


int runWindow(Runtime& rt) {
    // A video driver named in SDL_VIDEODRIVER is taken as asked (dummy and offscreen for runs without a
    // screen). Otherwise a window needs a display server to show on; without one, SDL either fails with a
    // terse line or falls back to a driver that shows nothing, and the app would run unseen for ever.
    const bool driverChosen = isSet("SDL_VIDEODRIVER");
#if defined(__linux__) && !defined(__ANDROID__)
    if (!driverChosen && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        sayNoWindow("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        return 1;
    }
#endif
    // With no Wayland display named, only X is tried: a probe for Wayland would print its own lines about
    // a compositor that is not there.
    const bool xOnly = !driverChosen && !isSet("WAYLAND_DISPLAY");
#if defined(__linux__) && !defined(__ANDROID__)
    if (xOnly) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
#endif
    // What went wrong when no display server answers: the display that was named.
    auto noServer = [&] {
        const char* display = SDL_getenv(isSet("WAYLAND_DISPLAY") ? "WAYLAND_DISPLAY" : "DISPLAY");
        return std::string("cannot open the display \"") + (display ? display : "") + "\" (no display server answers there)";
    };
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        sayNoWindow(driverChosen ? std::string(SDL_GetError()) : noServer());
        SDL_Quit();  // what the attempt did start (the session bus) goes too
        return 1;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string driverName = driver ? driver : "";
    if (!driverChosen && (driverName == "dummy" || driverName == "offscreen")) {
        SDL_Quit();
        sayNoWindow(noServer());
        return 1;
    }
    auto& loop = rt.loop();
    loop.headless = false;
    int status = 0;
    {
        WindowHost host(rt);
        if (!host.open(static_cast<int>(loop.stage().width), static_cast<int>(loop.stage().height))) {
            status = 1;
        } else {
            SDL_SetWindowTitle(host.window(), rt.windowTitle().c_str());
            const double frameMs = 1000.0 / loop.frameRate();
            double next = static_cast<double>(SDL_GetTicks64());
            while (host.step()) {
                next += frameMs;
                double wait = next - static_cast<double>(SDL_GetTicks64());
                if (wait > 0) SDL_Delay(static_cast<Uint32>(wait));
                else if (wait < -10 * frameMs) next = static_cast<double>(SDL_GetTicks64());  // fell behind: don't race
            }
        }
    }
    // The sound device goes while SDL still knows it: SDL_Quit closes it too, and the runtime, shutting
    // the output down again later, would otherwise close an id SDL has already let go.
    rt.sound().shutDown();
    SDL_Quit();
    return status;
}

}  // namespace rt
