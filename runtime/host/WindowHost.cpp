// The window host: the 960 x 640 stage scaled to fit the window at its pixel resolution, letterboxed.
#include <SDL.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>

#include "runtime/host/FrameLoop.h"
#include "runtime/host/Host.h"

namespace rt {

namespace {

struct Letterbox {
    double scale = 1;
    int offsetX = 0, offsetY = 0, width = 0, height = 0;
};

Letterbox fit(int pw, int ph) {
    Letterbox l;
    l.scale = std::max(0.01, std::min(pw / kStageWidth, ph / kStageHeight));
    l.width = std::max(1, static_cast<int>(std::lround(kStageWidth * l.scale)));
    l.height = std::max(1, static_cast<int>(std::lround(kStageHeight * l.scale)));
    l.offsetX = (pw - l.width) / 2;
    l.offsetY = (ph - l.height) / 2;
    return l;
}

}  // namespace

int runWindow() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "pelumara: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches come as finger events, never twice
    SDL_Window* window = SDL_CreateWindow("Pelumara", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          static_cast<int>(kStageWidth), static_cast<int>(kStageHeight),
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "pelumara: cannot draw in a window: %s\n", SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    auto& loop = FrameLoop::instance();
    loop.headless = false;

    SDL_Texture* texture = nullptr;
    cairo_surface_t* surface = nullptr;
    Letterbox box;

    auto toStage = [&](double px, double py) {
        return Point{(px - box.offsetX) / box.scale, (py - box.offsetY) / box.scale};
    };
    auto windowToPixels = [&](double wx, double wy) {
        int ww, wh, pw, ph;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GetRendererOutputSize(renderer, &pw, &ph);
        return Point{wx * pw / std::max(1, ww), wy * ph / std::max(1, wh)};
    };
    auto queuePointer = [&](InputEvent::Type t, Point px) {
        Point s = toStage(px.x, px.y);
        loop.queueInput({t, s.x, s.y});
    };

    const double frameMs = 1000.0 / kFrameRate;
    double next = static_cast<double>(SDL_GetTicks64());
    bool quit = false;
    while (!quit && !Application::instance().exitRequested()) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT: quit = true; break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                    queuePointer(e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Down : InputEvent::Up,
                                 windowToPixels(e.button.x, e.button.y));
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                    queuePointer(InputEvent::Move, windowToPixels(e.motion.x, e.motion.y));
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERUP:
                case SDL_FINGERMOTION: {
                    int pw, ph;
                    SDL_GetRendererOutputSize(renderer, &pw, &ph);
                    Point px{e.tfinger.x * pw, e.tfinger.y * ph};
                    queuePointer(e.type == SDL_FINGERDOWN ? InputEvent::Down
                                 : e.type == SDL_FINGERUP ? InputEvent::Up
                                                          : InputEvent::Move,
                                 px);
                    break;
                }
                case SDL_KEYDOWN:
                    if (e.key.repeat) break;
                    loop.queueInput({InputEvent::KeyDown, 0, 0,
                                     e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK ? Key::Back
                                                                                                          : Key::Other});
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) loop.queueInput({InputEvent::Activate});
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) loop.queueInput({InputEvent::Deactivate});
                    break;
                default: break;
            }
        }
        loop.runTick();
        if (Application::instance().exitRequested()) break;

        int pw, ph;
        SDL_GetRendererOutputSize(renderer, &pw, &ph);
        Letterbox now = fit(pw, ph);
        if (!surface || now.width != box.width || now.height != box.height) {
            if (texture) SDL_DestroyTexture(texture);
            if (surface) cairo_surface_destroy(surface);
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, now.width,
                                        now.height);
            surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, now.width, now.height);
        }
        box = now;
        cairo_t* cr = cairo_create(surface);
        loop.stage().renderFrame(cr, box.scale);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        SDL_UpdateTexture(texture, nullptr, cairo_image_surface_get_data(surface),
                          cairo_image_surface_get_stride(surface));
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_Rect dst{box.offsetX, box.offsetY, box.width, box.height};
        SDL_RenderCopy(renderer, texture, nullptr, &dst);
        SDL_RenderPresent(renderer);

        next += frameMs;
        double wait = next - static_cast<double>(SDL_GetTicks64());
        if (wait > 0) SDL_Delay(static_cast<Uint32>(wait));
        else if (wait < -10 * frameMs) next = static_cast<double>(SDL_GetTicks64());  // fell behind: don't race
    }
    if (texture) SDL_DestroyTexture(texture);
    if (surface) cairo_surface_destroy(surface);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace rt
