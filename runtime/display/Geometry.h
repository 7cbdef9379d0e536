#pragma once

#include <algorithm>
#include <cmath>

namespace rt {

struct Point {
    double x = 0, y = 0;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 && height <= 0; }
    bool contains(Point p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Point centre() const { return {x + width / 2, y + height / 2}; }
    Rect united(const Rect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        double l = std::min(x, o.x), t = std::min(y, o.y);
        double r = std::max(x + width, o.x + o.width), b = std::max(y + height, o.y + o.height);
        return {l, t, r - l, b - t};
    }
};

// A 2D affine transform: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Matrix compose(double x, double y, double sx, double sy, double rotationDeg) {
        if (rotationDeg == 0) return {sx, 0, 0, sy, x, y};
        double r = rotationDeg * M_PI / 180.0;
        double cs = std::cos(r), sn = std::sin(r);
        return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
    }
    // this applied after m
    Matrix operator*(const Matrix& m) const {
        return {a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d,
                b * m.c + d * m.d, a * m.tx + c * m.ty + tx, b * m.tx + d * m.ty + ty};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Matrix inverted() const {
        double det = a * d - b * c;
        if (det == 0) return {0, 0, 0, 0, 0, 0};
        return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
    }
    bool operator==(const Matrix&) const = default;
    bool upright() const { return b == 0 && c == 0; }
    double determinant() const { return a * d - b * c; }
    // Device pixels a unit along its wider axis.
    double pixelScale() const { return std::max(std::hypot(a, b), std::hypot(c, d)); }
    Rect mapRect(const Rect& r) const {
        if (r.empty()) return {};
        Point p[4] = {apply({r.x, r.y}), apply({r.x + r.width, r.y}), apply({r.x, r.y + r.height}),
                      apply({r.x + r.width, r.y + r.height})};
        double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
        for (auto& q : p) {
            l = std::min(l, q.x), t = std::min(t, q.y), rr = std::max(rr, q.x), bb = std::max(bb, q.y);
        }
        return {l, t, rr - l, bb - t};
    }
};

// Art kept as rasters is placed, while it moves, on a grid of this many steps a device pixel: moving by less
// than a step leaves its raster in use, and a shift of at most half a step does not show.
constexpr int kPhaseSteps = 4;

// The device transform with its translation moved to the nearest step of the phase grid.
inline Matrix snappedToPhase(Matrix m) {
    auto snap = [](double v) {
        if (!std::isfinite(v)) return v;
        const double whole = std::floor(v);
        return whole + std::round((v - whole) * kPhaseSteps) / kPhaseSteps;
    };
    m.tx = snap(m.tx);
    m.ty = snap(m.ty);
    return m;
}

// What an alpha shows: the nearest of the 255 steps of an 8-bit channel, so that an eased fade's last
// ticks, which change no pixel, draw nothing again.
inline double shownAlpha(double a) { return std::round(std::clamp(a, 0.0, 1.0) * 255) / 255; }

// A rectangle of whole device pixels: [x, x + w) by [y, y + h).
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    long area() const { return empty() ? 0 : static_cast<long>(w) * h; }
    bool operator==(const PixelRect&) const = default;
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    // Edges that only touch do not meet: [0, 10) and [10, 20) share no pixel.
    bool intersects(const PixelRect& o) const {
        return !empty() && !o.empty() && x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
    }
    bool contains(const PixelRect& o) const {
        return !empty() && o.x >= x && o.y >= y && o.right() <= right() && o.bottom() <= bottom();
    }
    PixelRect intersected(const PixelRect& o) const {
        int l = std::max(x, o.x), t = std::max(y, o.y), r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        return r > l && b > t ? PixelRect{l, t, r - l, b - t} : PixelRect{};
    }
    PixelRect united(const PixelRect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        int l = std::min(x, o.x), t = std::min(y, o.y), r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
        return {l, t, r - l, b - t};
    }
    // The pixels a rectangle touches, widened by `margin` pixels on every side.
    static PixelRect covering(const Rect& r, int margin = 0) {
        // From x = 1.2 with width 3.5 the right edge is 4.7: pixels 1 to 4 are touched, so x is 1
        // and w is 4. A margin of 2 makes that -1 and 8.
        if (!usable(r)) return {};
        return fromEdges(std::floor(r.x) - margin, std::floor(r.y) - margin, std::ceil(r.x + r.width) + margin,
                         std::ceil(r.y + r.height) + margin);
    }
    // The pixels a rectangle covers whole, less `margin` pixels on every side.
    static PixelRect inside(const Rect& r, int margin = 0) {
        if (!usable(r)) return {};
        // The same 1.2 to 4.7 covers only pixels 2 and 3 whole; a margin of 1 leaves nothing,
        // which is returned as the all-zero rectangle.
        PixelRect p = fromEdges(std::ceil(r.x) + margin, std::ceil(r.y) + margin, std::floor(r.x + r.width) - margin,
                                std::floor(r.y + r.height) - margin);
        return p.empty() ? PixelRect{} : p;
    }

private:
    static bool usable(const Rect& r) {
        return !r.empty() && std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
    }
    // Whole-pixel edges, held within a range where the sums stay in an int.
    static PixelRect fromEdges(double l, double t, double r, double b) {
        // With edges held to 2^28 either way, a width is at most 2^29, which a 32-bit int holds.
        constexpr double lim = 1 << 28;
        l = std::clamp(l, -lim, lim), t = std::clamp(t, -lim, lim), r = std::clamp(r, -lim, lim), b = std::clamp(b, -lim, lim);
        return {static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l), static_cast<int>(b - t)};
    }
};

}  // namespace rt
