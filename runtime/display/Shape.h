// Vector artwork drawn with Cairo, and bitmaps from PNG files.
#pragma once

#include <cairo.h>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/DisplayObject.h"
#include "runtime/util/Paths.h"

namespace rt {

// 0xAARRGGBB; rgb(0xRRGGBB) gives an opaque colour.
using Color = uint32_t;
constexpr Color rgb(uint32_t c) { return 0xFF000000u | c; }
constexpr Color rgba(uint32_t c, double a) { return (static_cast<uint32_t>(a * 255 + 0.5) << 24) | (c & 0xFFFFFF); }
void setSource(cairo_t* cr, Color c);

struct GradientStop {
    double offset;
    Color color;
};

// How a path is painted: a solid fill or a linear gradient, and an optional stroke.
struct Paint {
    Color fill = 0;  // 0: no fill
    std::vector<GradientStop> gradient;  // linear, from (gx0, gy0) to (gx1, gy1)
    double gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
    Color stroke = 0;  // 0: no stroke
    double strokeWidth = 1;

    static Paint solid(Color c) { Paint p; p.fill = c; return p; }
    static Paint outline(Color c, double w) { Paint p; p.stroke = c; p.strokeWidth = w; return p; }
    static Paint vertical(double y0, double y1, std::vector<GradientStop> stops) {
        Paint p; p.gradient = std::move(stops); p.gy0 = y0; p.gy1 = y1; return p;
    }
    Paint& withStroke(Color c, double w) { stroke = c; strokeWidth = w; return *this; }
};

class Shape : public DisplayObject {
public:
    std::string className() const override { return "Shape"; }

    Shape& rect(double x, double y, double w, double h, Paint p);
    Shape& roundRect(double x, double y, double w, double h, double radius, Paint p);
    Shape& circle(double cx, double cy, double r, Paint p);
    // A polygon through the points; closed when `closed`.
    Shape& path(std::vector<Point> points, bool closed, Paint p);
    // Free drawing for artwork the primitives above don't cover; bounds as given.
    Shape& custom(Rect bounds, std::function<void(cairo_t*)> draw);
    void clear() {
        items_.clear();
        contentChanged();
    }

    Rect contentBounds() const override;
    Rect paintBounds(double pixelScale) const override;
    Rect opaqueBounds(double pixelScale) const override;
    bool cachesRaster() const override;
    void render(RenderContext& rc) const override;

private:
    struct Item {
        Rect bounds;
        std::function<void(cairo_t*)> buildPath;  // null for custom
        std::function<void(cairo_t*)> draw;       // custom only
        Paint paint;
        Rect ink;            // bounds with the stroke
        bool plain = false;  // an axis-aligned rectangle in one colour: cheaper drawn than copied
        Rect hides;  // a rectangle its fill covers fully opaque, hiding what is below; empty: none
    };
    Shape& add(Item item);
    std::vector<Item> items_;
};

using ShapePtr = std::shared_ptr<Shape>;

// Decoded images, shared: a background shown on every visit is read once. The runtime keeps one.
class ImageCache {
public:
    ImageCache() = default;
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;
    ~ImageCache() { clear(); }
    // A new reference to the image of that file, or null (said once) when it cannot be read.
    cairo_surface_t* load(const std::string& path);
    // `image` as the transform `m` draws it, resampled once into device pixels and kept: (x, y) is where its
    // top left goes on the device. Null (draw the image itself) when it would be larger than the limit.
    // `opaque`, when given, is where on the device the copy holds only opaque pixels (empty: nowhere known).
    cairo_surface_t* onDevice(cairo_surface_t* image, const cairo_matrix_t& m, double& x, double& y,
                              PixelRect* opaque = nullptr);
    void clear();

    // Resampled copies are kept while they fit in this, the newest always.
    static constexpr size_t kDeviceBytes = 24u << 20;
    size_t deviceBytes() const { return deviceBytes_; }

private:
    struct OnDevice {
        cairo_surface_t* image = nullptr;  // referenced: the key stays that image
        double a = 0, b = 0, c = 0, d = 0, fx = 0, fy = 0;
        int ox = 0, oy = 0;
        cairo_surface_t* pixels = nullptr;
        PixelRect opaque;  // of `pixels`, from their top left
        size_t bytes = 0;
    };
    std::map<std::string, cairo_surface_t*> images_;  // null: the file could not be read
    std::list<OnDevice> onDevice_;  // most recently used first
    size_t deviceBytes_ = 0;
};

// A PNG image from the app's folder; a missing file draws nothing and takes no taps.
class Bitmap : public DisplayObject {
public:
    explicit Bitmap(const std::string& relativePath);
    ~Bitmap() override;
    std::string className() const override { return "Bitmap"; }
    bool loaded() const { return surface_ != nullptr; }
    double width() const;
    double height() const;
    Rect contentBounds() const override { return {0, 0, width(), height()}; }
    // Drawn scaled or off the pixel grid, its edge pixels are filtered with what lies outside the image, up
    // to half an image pixel in: scaled up more than twice, that reaches past the device pixel at its edges.
    Rect opaqueBounds(double pixelScale) const override {
        if (!opaque_) return {};
        const double in = pixelScale > 2 ? 0.5 - 1 / pixelScale : 0;
        return Rect{in, in, width() - 2 * in, height() - 2 * in};
    }
    void render(RenderContext& rc) const override;

private:
    cairo_surface_t* surface_ = nullptr;
    bool opaque_ = false;  // no pixel lets the background through
};

}  // namespace rt
