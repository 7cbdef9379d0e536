// Retained drawing: a back buffer kept between ticks, into which only what changed is drawn again.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "runtime/display/DisplayObject.h"

namespace rt {

// Rasters of art that does not change from frame to frame, made at the device transform the object is drawn
// at, its whole-pixel offset aside: an object moved by whole pixels keeps its raster, and one that moves by
// parts of a pixel (on the phase grid) finds the raster of each phase it has been drawn at. Art larger than
// a tile is kept in tiles, each made when a drawing first needs its pixels. The least recently used go
// first once the rasters pass the limit.
class RasterCache {
public:
    RasterCache() = default;
    RasterCache(const RasterCache&) = delete;
    RasterCache& operator=(const RasterCache&) = delete;
    ~RasterCache();

    // Draws `o` (its transform applied to rc.cr) from its raster with `alpha`, only the tiles that meet
    // rc.clip when there is one; false when it is not cached (larger than the limit, or not shared-owned),
    // and the caller draws it itself.
    bool draw(const DisplayObject& o, RenderContext& rc, double alpha);
    // The one tile `o` is drawn from at the device transform `device` (its drawing made now when `make` and
    // not made yet), with `at` set to where its pixels fall in the frame; null when it has none, or more
    // than one tile.
    cairo_surface_t* pixelsAt(const DisplayObject& o, const Matrix& device, double deviceScale, bool make, PixelRect& at);

    struct Stats {
        size_t rasterised = 0;  // rasters (tiles) made since start
        size_t hits = 0;
        size_t entries = 0;
        size_t bytes = 0;
    };
    Stats stats() const;
    // Drops the rasters of objects that no longer exist, then the least recently used beyond the limit.
    void trim();
    void clear();
    // 0: nothing is cached, everything drawn from its vectors. A limit set here stays whatever the frame.
    void setLimit(size_t maxBytes);
    size_t limit() const { return maxBytes_; }
    // Unless a limit was set, the limit follows the frame drawn: what a screen shows (its layers overlap),
    // the next verse's art and the phases of what moves, a few frames' worth in all.
    void fitFrame(size_t frameBytes);
    static constexpr size_t kFramesKept = 3;
    static constexpr size_t kLeastBytes = 8u << 20;

    // Rasters of one object kept at once, one a transform: the phases of a move on the grid, both ways.
    static constexpr size_t kPhasesPerObject = 2 * kPhaseSteps * kPhaseSteps;
    // The side of a tile, in device pixels.
    static constexpr int kTile = 1024;

private:
    struct Entry {
        const DisplayObject* object = nullptr;
        std::weak_ptr<const DisplayObject> alive;
        uint64_t content = 0;
        double a = 0, b = 0, c = 0, d = 0, fx = 0, fy = 0;  // the device transform, less its whole pixels
        PixelRect area;  // the raster's pixels from the transform's whole-pixel origin
        int columns = 1;
        std::vector<cairo_surface_t*> tiles;  // row by row; null: not made yet
        size_t bytes = 0;
        uint64_t used = 0;  // when last drawn
    };
    using Order = std::list<Entry>;
    // The entry of `o` at `device`, made (with no tile yet) when `make` and there is none; end() when it is
    // not cached.
    Order::iterator entryFor(const DisplayObject& o, const Matrix& device, bool make);
    void drop(Order::iterator it);
    // The least recently used go until the rest fit the limit; the newest always stays.
    void evictOverLimit();
    cairo_surface_t* tile(Entry& e, size_t i, const DisplayObject& o, const RenderContext& rc);
    Order order_;  // most recently used first
    std::unordered_multimap<const DisplayObject*, Order::iterator> index_;
    size_t bytes_ = 0, maxBytes_ = kLeastBytes;
    bool fixed_ = false;
    uint64_t clock_ = 0;
    Stats stats_;
};

// Draws one stage into a back buffer: each render finds what changed since the last one (every object's
// transform, alpha, visibility, masks and content against what was drawn, and what left the list), and
// draws only those pixels again, clipped. One renderer draws a stage at a time.
class Renderer {
public:
    Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    // A buffer of its own, `pixelWidth` x `pixelHeight`, the stage drawn at `scale` device pixels per unit.
    void setSize(int pixelWidth, int pixelHeight, double scale);
    // Someone else's pixels (an image surface, e.g. over a window's): kept referenced until replaced.
    void setTarget(cairo_surface_t* target, double scale);
    cairo_surface_t* buffer() const { return target_; }
    double scale() const { return scale_; }
    int pixelWidth() const;
    int pixelHeight() const;

    // Draws what changed since the last render; returns the device rectangles drawn (none: nothing changed,
    // nothing drawn).
    const std::vector<PixelRect>& render(Stage& stage);
    // Everything is to be drawn again at the next render.
    void invalidate() { full_ = true; }
    // The whole stage drawn afresh into `into` (same size as the buffer) from its vectors alone, no raster
    // used, the records left alone.
    void renderFresh(const Stage& stage, cairo_surface_t* into);
    // The same, but with the art kept as rasters drawn through `rasters`, as the retained frame draws it. Given
    // an empty cache, the two frames differ only where pixels were not drawn again or a raster was kept past
    // a change, at any scale.
    void renderFresh(const Stage& stage, cairo_surface_t* into, RasterCache& rasters);

    RasterCache& rasters() { return rasters_; }
    // Called as the screen comes to rest, after the renderer has let go of what it no longer shows, to let go
    // of more; returns whether it freed anything.
    void setAtRest(std::function<bool()> letGo) { atRest_ = std::move(letGo); }

    struct Stats {
        uint64_t renders = 0;   // renders that drew something
        uint64_t pixels = 0;    // device pixels drawn into the buffer
        uint64_t composed = 0;  // device pixels composed, those drawn aside and found unchanged included
    };
    const Stats& stats() const { return stats_; }

private:
    friend class Container;
    // A leaf that leaves the list keeps the pixels it was last drawn from until the next render, where a leaf
    // added in its place (the same spot in the paint order, transform, alphas and masks) draws again only
    // where the two differ: a sentence replaced by the next, a screen by its like. False: the leaf's pixels
    // are simply damaged.
    bool depart(const DisplayObject& o);
    // Objects moved within the list: no leaf takes over another's pixels at the next render.
    void orderChanged() { reordered_ = true; }
    // A leaf's pixels as the frame takes them: a raster placed on whole device pixels, full colour or (an A8
    // surface) the coverage of one colour. Unless a spare, a raster never drawn into again (a cached tile, a
    // text's own).
    struct Pixels {
        cairo_surface_t* surface = nullptr;  // held (referenced) while kept
        PixelRect at;                        // where its pixels fall in the frame
        uint32_t colour = 0;                 // of a coverage, premultiplied
        bool spare = false;  // a copy of the renderer's own, handed back to the spares when let go
    };
    struct Departure {
        PixelRect bounds;
        Matrix matrix;
        uint64_t context = 0, serial = 0, below = 0, content = 0;
        Pixels pixels;
        const DisplayObject* hidden = nullptr;  // a leaf still in the list but no longer drawn, looked at late
        bool taken = false;
    };
    struct Arrival;
    struct Walk;
    // The pixels `o` is drawn from at `device`: those already made, or, when `make`, made now if need be. None
    // when it draws no raster of its own as it is placed there.
    Pixels pixelsOf(const DisplayObject& o, const Matrix& device, bool make);
    void letGo(Pixels& p);
    // `o`'s raster (made if need be) as the frame draws it, over `bounds`; null when it has none.
    cairo_surface_t* rasterOver(const DisplayObject& o, const PixelRect& bounds, bool snapped);
    // After the walk: each leaf newly drawn that stands where one stopped being drawn (removed or hidden),
    // through the same transform, alphas and masks, damages only the pixels where the two differ, and
    // takes its number in the paint order; every other leaf come or gone damages all its pixels.
    void settle(Walk& w);
    void dropDepartures();
    void keepSpare(cairo_surface_t* s);
    void releaseSpare();

    void record(const DisplayObject& o, const Matrix& parent, uint64_t context, PixelRect clip, bool shown,
                bool solid, Walk& w);
    // The topmost leaf in `o` drawn over `r` whose opaque pixels cover at least `least` of it.
    const DisplayObject* occluder(const DisplayObject& o, const PixelRect& r, long least) const;
    // A damaged rectangle in the pieces it is drawn in, each with the opaque leaf it is drawn up from (null:
    // from nothing).
    struct Piece {
        PixelRect r;
        const DisplayObject* top = nullptr;
    };
    void piecesOf(const Stage& stage, const PixelRect& r, int depth, std::vector<Piece>& out) const;
    // Draws the rectangles afresh, each from the topmost leaf that hides it whole.
    void drawRects(const Stage& stage, cairo_t* cr, const std::vector<PixelRect>& rects);
    // A rectangle is drawn in pieces around an opaque leaf that hides this share of it (1 / n) or more and at
    // least so many device pixels (pieces drawn up from different leaves walk the list apart), the pieces in
    // turn at most this deep.
    static constexpr long kLeastHiddenShare = 4;
    static constexpr long kLeastHiddenPixels = 32768;
    static constexpr int kMaxSplits = 3;
    void drawChanged(const Stage& stage, const std::vector<PixelRect>& damage);
    void release();
    // Renders with nothing to draw after which the screen counts as at rest.
    static constexpr int kQuietRenders = 12;
    // Rasters dropped at once past which the freed heap is handed back to the system.
    static constexpr size_t kReturnedBytes = 1u << 20;

    cairo_surface_t* target_ = nullptr;
    cairo_surface_t* aside_ = nullptr;  // the frame a large damage is drawn into first, kept while in use
    uint64_t asideUsed_ = 0;            // the render that last used it
    int quiet_ = 0;                     // renders in a row that drew nothing
    double scale_ = 1;
    bool full_ = true;
    uint32_t background_ = 0;
    const Stage* lastStage_ = nullptr;
    std::weak_ptr<const DisplayObject> lastStageAlive_;
    std::vector<PixelRect> drawnRects_;
    RasterCache rasters_;
    Stats stats_;
    std::function<bool()> atRest_;
    std::vector<Departure> departures_;
    bool reordered_ = false;
    // Surfaces that held departed leaves' rasters, kept for the next screen replaced while turns come.
    std::vector<cairo_surface_t*> spare_;
    uint64_t spareUsed_ = 0;  // the render that last used them
};

// How far two frames differ: the largest difference of one channel (the colour channels alone where the
// first has no alpha), the first pixel where it is found, and the two pixels there. Frames of different
// sizes or formats differ wholly.
struct FrameDifference {
    int most = 0;
    int x = -1, y = -1;
    uint32_t a = 0, b = 0;
};
FrameDifference compareFrames(cairo_surface_t* a, cairo_surface_t* b);

// How far, in steps of a channel, a retained frame may differ from the same stage drawn afresh: art drawn
// from its raster rather than its vectors (composed once, not path by path onto what lies below), or drawn
// in part through a damaged rectangle at a scale off whole pixels, rounds differently on antialiased edges
// and gradients, by a few steps. A raster left stale, or pixels not drawn again, differ by far more.
constexpr int kRedrawTolerance = 8;

// Merges damaged rectangles into a few that cover them, wasting little; clipped to `bounds`.
std::vector<PixelRect> mergeDamage(std::vector<PixelRect> rects, const PixelRect& bounds);

}  // namespace rt
