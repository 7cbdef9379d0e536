// The window host: the stage scaled to fit the window at its pixel resolution, letterboxed, drawn by the
// runtime's renderer with Cairo straight into the window's own surface; only the rectangles that changed
// are presented.
#pragma once

#include <SDL.h>
#include <cairo.h>

#include <cstdint>
#include <vector>

#include "runtime/display/Geometry.h"

namespace rt {

class Runtime;

// Runs the runtime's app in a window until it ends (its own exit, the window closed, a signal); the exit
// status. Without a display server to show on, one line on standard error and 1.
int runWindow(Runtime& rt);

// Shows the runtime's stage and feeds its loop; the runtime outlives the host.
class WindowHost {
public:
    explicit WindowHost(Runtime& rt) : rt_(rt) {}
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;
    ~WindowHost();

    // Opens the window (SDL's video must be initialised); false after one line on standard error.
    bool open(int width, int height);
    // One tick: the window's events in, the frame loop's tick, then what changed drawn and presented.
    // False when the app is to end.
    bool step();

    SDL_Window* window() const { return window_; }
    uint64_t presents() const { return presents_; }

    struct Letterbox {
        double scale = 1;
        int offsetX = 0, offsetY = 0, width = 0, height = 0;
    };
    const Letterbox& letterbox() const { return box_; }

private:
    bool pollEvents();
    // Takes the window's surface anew (first frame, resize, a lost surface): everything is drawn again.
    bool attach();
    void present(const std::vector<PixelRect>& rects);
    Point toStage(Point windowPoint) const;

    Runtime& rt_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // the window's; SDL owns it
    SDL_Surface* staging_ = nullptr;  // over the renderer's own buffer, when the window's pixels are not 32-bit RGB
    cairo_surface_t* view_ = nullptr;  // the letterboxed stage's part of the window's pixels
    bool stale_ = true;                // the window's surface must be taken again
    bool exposed_ = false;             // the whole window is to be shown again
    Letterbox box_;
    uint64_t presents_ = 0;
};

}  // namespace rt
