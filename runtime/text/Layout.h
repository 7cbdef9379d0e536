// Text laid out with Pango and rasterised once per pixel scale, in a cache shared by every object that shows it.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/text/RichText.h"

namespace rt {

// Laid-out and rasterised text is shared by every object that shows the same text in the same format at the
// same pixel scale, least recently used first out.
struct TextCacheStats {
    size_t layouts = 0;   // texts laid out and rasterised since start (or since resetTextCacheStats)
    size_t measures = 0;  // texts laid out only to be measured, never drawn
    size_t hits = 0;      // draws served from the cache
    size_t entries = 0;
    size_t bytes = 0;    // of the cached pixels
};
TextCacheStats textCacheStats();
void resetTextCacheStats();
void clearTextCache();
// Defaults: 400 entries, 3 MB at one device pixel per stage unit (a renderer drawing at s pixels a unit
// allows s * s times the bytes); lowering them evicts at once.
void setTextCacheLimits(size_t maxEntries, size_t maxBytes);

}  // namespace rt

namespace rt::text {

// Everything that decides how a text looks: the cache key is made from all of it.
struct TextLook {
    bool paragraph = false;
    double width = 0, height = 0, inset = 0;
    VAlign valign = VAlign::Top;
    TextAlign align = TextAlign::Start, lastLineAlign = TextAlign::Start;
    double lineHeightPercent = 0;  // 0: the fonts' own
    double firstLineIndent = 0;
    std::string locale;
    std::vector<Span> spans;

    std::string key() const;
};

TextLook lookOf(const RichTextFormat& f, const std::vector<Span>& spans);
TextLook lookOf(const TextField& field);

// The size of a laid-out text, the same at every scale (metrics are unhinted) but for the glyphs found.
struct Metrics {
    double logicalWidth = 0, logicalHeight = 0;  // stage units
    int unknownGlyphs = 0;
};

// Pixels of one laid-out text at one scale. The surface's pixel (0, 0) lies at (dx, dy) device pixels from the
// box origin drawn at an integral pixel.
struct Raster {
    Raster() = default;
    Raster(const Raster&) = delete;
    Raster& operator=(const Raster&) = delete;
    ~Raster();

    cairo_surface_t* surface = nullptr;  // null when nothing is drawn (empty text)
    // A text of one colour keeps only its coverage: surface is then an A8 mask of `colour`
    // (premultiplied).
    bool coverage = false;
    uint32_t colour = 0;
    int dx = 0, dy = 0, pixelWidth = 0, pixelHeight = 0;
    double scale = 1;
    Metrics metrics;
    size_t bytes = 0;
};

// The raster of a text at a pixel scale, from the current runtime's cache or laid out now.
std::shared_ptr<const Raster> rasterFor(const TextLook& look, double scale);
// The size of a text at a pixel scale: from its raster when one is cached, else laid out without drawing.
Metrics metricsFor(const TextLook& look, double scale);

// Rasters of the texts shown lately, least recently used first out, and the sizes of the texts measured
// lately without being drawn (a fitting search measures many texts that are never shown). The runtime
// keeps one.
class TextCache {
public:
    std::shared_ptr<const Raster> rasterFor(const TextLook& look, double scale);
    Metrics metricsFor(const TextLook& look, double scale);
    TextCacheStats stats() const;
    void resetStats() { stats_ = {}; }
    void clear();
    void setLimits(size_t maxEntries, size_t maxBytes);
    // For a screen come to rest: once many texts were laid out since the last time, the fonts they were
    // made in (one for each size and scale, many of them tried once by a fitting search) are let go; those
    // still in use are made again when next needed. True when they went.
    bool rest();

    // What the screens show at one pixel per unit plus a verse about to come: the player's texts with
    // the next verse's lines and highlights take about 2.5 MB, the index's 1 MB.
    static constexpr size_t kDefaultBytes = 3u << 20;
    static constexpr size_t kDefaultEntries = 400;
    // Texts laid out (drawn or measured) after which the fonts are let go at the next rest.
    static constexpr size_t kFontsRenewedAfter = 64;

private:
    struct Item {
        std::string key;
        std::shared_ptr<const Raster> raster;
    };
    struct Measured {
        std::string key;
        Metrics metrics;
    };
    static constexpr size_t kMeasuredKept = 64;
    static constexpr size_t kScalesPerText = 2;
    // Evicted pixels handed back to the system once they come to this much.
    static constexpr size_t kReturnAfter = 1u << 20;
    std::string keyOf(const TextLook& look, double scale);
    size_t byteLimit() const;
    void trim();
    std::list<Item>::iterator drop(std::list<Item>::iterator e);
    std::list<Item> order_;  // most recently used first
    std::unordered_map<std::string, std::list<Item>::iterator> index_;
    std::list<Measured> measuredOrder_;
    std::unordered_map<std::string, std::list<Measured>::iterator> measuredIndex_;
    size_t bytes_ = 0, released_ = 0;
    size_t laidSinceFonts_ = 0;
    size_t maxEntries_ = kDefaultEntries, maxBytes_ = kDefaultBytes;
    TextCacheStats stats_;
    unsigned generation_ = 0;
};

// Device pixels per stage unit at the current transform of `cr` (the larger of the two axes).
double pixelScale(cairo_t* cr);
// The cache's scale for a transform's pixel scale: close scales share one raster.
double rasterScale(double pixelScale);

// Draws a raster with the box origin at the current user origin.
void drawRaster(cairo_t* cr, const Raster& raster);
// Where a raster drawn through the device transform `m` falls when it is copied pixel for pixel (upright at
// the raster's scale, the box's origin on the nearest whole pixel), as drawRaster draws it; false when it is
// resampled instead.
bool placedPixelForPixel(const Raster& raster, const Matrix& m, PixelRect& at);

// The files of the fonts that the laid-out text uses, one per run, in visual order (for checking the font set).
std::vector<std::string> fontFilesUsed(const TextLook& look);

// Where whole letters meet on the text's first line (see RichText::letterEdges).
std::vector<LetterEdge> letterEdges(const TextLook& look, double scale);

}  // namespace rt::text
