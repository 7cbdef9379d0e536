/*
 * Draws vector items and PNG images through Cairo, and keeps the decoded and resampled images that
 * bitmaps share. Each shape call appends an item whose bounds, inked area and opaque rectangle are
 * settled at that moment, so the bounds queries and render only walk the list. A bitmap takes its
 * surface from the cache's load and, unless the transform is a plain whole-pixel shift, asks the
 * active runtime's cache for a copy already resampled to device pixels. Ownership follows Cairo's
 * reference counts: load hands out a reference the caller must destroy, while onDevice only lends
 * a surface that the cache still owns.
 */
#include "runtime/display/Shape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "runtime/Runtime.h"
#include "runtime/util/Files.h"
#include "runtime/util/Report.h"

namespace rt {

// Splits 0xAARRGGBB into the 0 to 1 channels Cairo takes: 0x80FF0000 becomes red 1, green 0, blue
// 0 and alpha 128/255, about 0.5.
void setSource(cairo_t* cr, Color c) {
    cairo_set_source_rgba(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0,
                          ((c >> 24) & 255) / 255.0);
}

namespace {
// Paints the path already built in `cr`, the stroke after the fill so that the line's inner half
// lies over the fill's edge. A gradient, when there is one, wins over the solid fill.
void paintPath(cairo_t* cr, const Paint& p) {
    if (!p.gradient.empty()) {
        cairo_pattern_t* g = cairo_pattern_create_linear(p.gx0, p.gy0, p.gx1, p.gy1);
        for (const auto& s : p.gradient)
            cairo_pattern_add_color_stop_rgba(g, s.offset, ((s.color >> 16) & 255) / 255.0,
                                              ((s.color >> 8) & 255) / 255.0, (s.color & 255) / 255.0,
                                              ((s.color >> 24) & 255) / 255.0);
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        // The context took its own reference when the pattern became its source; this drops ours.
        cairo_pattern_destroy(g);
    } else if (p.fill) {
        setSource(cr, p.fill);
        cairo_fill_preserve(cr);
    }
    if (p.stroke) {
        setSource(cr, p.stroke);
        cairo_set_line_width(cr, p.strokeWidth);
        cairo_stroke_preserve(cr);
    }
    // The fill and stroke calls above preserve the path, and cairo_restore does not reset it, so
    // it is dropped here or the next item would add to it.
    cairo_new_path(cr);
}
}  // namespace

namespace {
// Colours between opaque stops are opaque too, so checking the stops is enough. A fill of 0 has
// alpha 0 and so never counts as opaque.
bool opaqueFill(const Paint& p) {
    if (!p.gradient.empty()) {
        for (const auto& s : p.gradient)
            if ((s.color >> 24) != 255) return false;
        return true;
    }
    return (p.fill >> 24) == 255;
}
}  // namespace

Shape& Shape::add(Item item) {
    item.ink = item.bounds;
    // A custom item has no path to measure, so its ink stays the bounds it was given.
    if (item.buildPath && item.paint.stroke) {
        // The stroke's reach, joins included, as Cairo works it out.
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        // One pixel is enough: stroke extents come from the path and line width, whatever the
        // surface's size or clip.
        cairo_t* cr = cairo_create(s);
        item.buildPath(cr);
        cairo_set_line_width(cr, item.paint.strokeWidth);
        double x0, y0, x1, y1;
        cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
        cairo_destroy(cr);
        cairo_surface_destroy(s);
        // An empty stroke reports zeros, which must not pull the origin into the ink. A rectangle
        // at (10, 10) of 100 by 50 with a stroke 4 wide reaches from (8, 8) to (112, 62), giving
        // ink {8, 8, 104, 54}.
        if (x1 > x0 && y1 > y0) item.ink = item.ink.united({x0, y0, x1 - x0, y1 - y0});
    }
    items_.push_back(std::move(item));
    contentChanged();
    return *this;
}

Shape& Shape::rect(double x, double y, double w, double h, Paint p) {
    Item i{{x, y, w, h}, [=](cairo_t* cr) { cairo_rectangle(cr, x, y, w, h); }, nullptr, std::move(p)};
    // A gradient or a stroke makes the item not plain, and one such item makes cachesRaster true
    // for the whole shape.
    i.plain = i.paint.gradient.empty() && !i.paint.stroke;
    // A stroke does not matter here: whatever is blended over an opaque fill leaves it opaque.
    if (opaqueFill(i.paint) && w > 0 && h > 0) i.hides = i.bounds;
    return add(std::move(i));
}

Shape& Shape::roundRect(double x, double y, double w, double h, double r, Paint p) {
    // Keeps opposite arcs from overlapping: a 100 by 20 box asked for radius 15 gets 10, and its
    // short sides become half circles.
    r = std::min({r, w / 2, h / 2});
    Item i{{x, y, w, h},
           [=](cairo_t* cr) {
               // Without a new subpath, a line would run from any current point to the first arc.
               // The straight sides need no calls, as cairo_arc joins each arc to the end of the
               // one before.
               cairo_new_sub_path(cr);
               cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
               cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
               cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
               cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
               cairo_close_path(cr);
           },
           nullptr, std::move(p)};
    // Its fill hides all below it between the corners' arcs: the wider of the two bands they leave whole.
    if (opaqueFill(i.paint) && w > 0 && h > 0) {
        const Rect across{x, y + r, w, h - 2 * r}, down{x + r, y, w - 2 * r, h};
        // For 100 by 40 with radius 10, the band across is 100 by 20 (2000) and the one down is 80
        // by 40 (3200), so the second is taken.
        i.hides = across.width * across.height >= down.width * down.height ? across : down;
    }
    return add(std::move(i));
}

Shape& Shape::circle(double cx, double cy, double r, Paint p) {
    // `hides` stays empty, so a circle adds nothing to opaqueBounds even when its fill is opaque.
    return add({{cx - r, cy - r, 2 * r, 2 * r},
                [=](cairo_t* cr) {
                    cairo_new_sub_path(cr);
                    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
                },
                nullptr, std::move(p)});
}

Shape& Shape::path(std::vector<Point> pts, bool closed, Paint p) {
    Rect b;
    if (!pts.empty()) {
        double l = pts[0].x, t = pts[0].y, r = l, bt = t;
        for (auto& q : pts) l = std::min(l, q.x), t = std::min(t, q.y), r = std::max(r, q.x), bt = std::max(bt, q.y);
        // A straight horizontal or vertical line would have no area; the small minimum keeps its
        // bounds from being empty. From (0, 5) to (100, 5) the height becomes 0.001. With no
        // points the bounds stay the default.
        b = {l, t, std::max(r - l, 0.001), std::max(bt - t, 0.001)};
    }
    return add({b,
                [pts, closed](cairo_t* cr) {
                    for (size_t i = 0; i < pts.size(); ++i)
                        i == 0 ? cairo_move_to(cr, pts[i].x, pts[i].y) : cairo_line_to(cr, pts[i].x, pts[i].y);
                    // This matters to the stroke alone, since Cairo closes open subpaths itself
                    // when filling.
                    if (closed) cairo_close_path(cr);
                },
                nullptr, std::move(p)});
}

// With the default paint nothing is known of what the callback covers: the item hides nothing and
// is not plain.
Shape& Shape::custom(Rect bounds, std::function<void(cairo_t*)> draw) { return add({bounds, nullptr, std::move(draw), {}}); }

// Strokes are left out here; paintBounds counts them.
Rect Shape::contentBounds() const {
    Rect r;
    for (const auto& i : items_) r = r.united(i.bounds);
    return r;
}

// The scale is not needed, as ink was measured in the shape's own units when the item was added.
Rect Shape::paintBounds(double) const {
    Rect r;
    for (const auto& i : items_) r = r.united(i.ink);
    return r;
}

Rect Shape::opaqueBounds(double) const {
    // The largest opaque rectangle: what lies below it there needs no drawing.
    Rect best;
    // Rectangles are compared, never merged: two opaque squares side by side give just one of
    // them, the earlier if their areas are equal.
    for (const auto& i : items_)
        if (i.hides.width * i.hides.height > best.width * best.height) best = i.hides;
    return best;
}

// False for a shape with no items.
bool Shape::cachesRaster() const {
    return std::any_of(items_.begin(), items_.end(), [](const Item& i) { return !i.plain; });
}

void Shape::render(RenderContext& rc) const {
    for (const auto& i : items_) {
        // Keeps a colour, line width, clip or transform set by one item from reaching the next.
        cairo_save(rc.cr);
        if (i.draw) {
            i.draw(rc.cr);
        } else {
            i.buildPath(rc.cr);
            paintPath(rc.cr, i.paint);
        }
        cairo_restore(rc.cr);
    }
}

namespace {
// An image larger than this is no artwork of ours; refusing it keeps a stray file from eating memory.
constexpr size_t kMaxImageBytes = 32u << 20;

struct PngBytes {
    const std::string& bytes;
    size_t at = 0;
};

cairo_status_t readPngBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* in = static_cast<PngBytes*>(closure);
    // `at` never passes the size, so the subtraction cannot wrap. With 2 bytes left, a request for
    // 4 fails and copies nothing, which is how a truncated file ends in an error.
    if (in->bytes.size() - in->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, in->bytes.data() + in->at, length);
    in->at += length;
    return CAIRO_STATUS_SUCCESS;
}
}  // namespace

// The file is read with the regular-file check, so a FIFO or device in its place is refused at once
// instead of blocking.
cairo_surface_t* ImageCache::load(const std::string& path) {
    auto it = images_.find(path);
    // A null entry is a remembered failure: the file is not tried or reported again until clear.
    if (it != images_.end()) return it->second ? cairo_surface_reference(it->second) : nullptr;
    std::string bytes, error;
    cairo_surface_t* s = nullptr;
    if (readWholeFile(path, bytes, error, kMaxImageBytes)) {
        PngBytes in{bytes};
        s = cairo_image_surface_create_from_png_stream(readPngBytes, &in);
        // On failure Cairo returns a surface in an error state, not null, so the status must be
        // asked.
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            error = cairo_status_to_string(cairo_surface_status(s));
            cairo_surface_destroy(s);
            s = nullptr;
        }
    }
    if (!s) report("cannot read image " + path + ": " + error);
    // The map keeps the reference from creation and the caller gets a second one, so a bitmap's
    // image outlives clear.
    images_[path] = s;
    return s ? cairo_surface_reference(s) : nullptr;
}

namespace {
// The rectangle of `s` (ARGB32, resampled from an image without alpha through an upright transform) that
// holds opaque pixels alone: only its edges, filtered with what lies outside the image, let anything through,
// so the rectangle found along its middle row and column whose border is opaque is opaque within.
PixelRect opaqueInside(cairo_surface_t* s) {
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    auto solid = [&](int x, int y) {
        return (reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride)[x] >> 24) == 255;
    };
    if (w < 3 || h < 3) return {};
    int l = 0, r = w, t = 0, b = h;
    while (l < w && !solid(l, h / 2)) ++l;
    while (r > l && !solid(r - 1, h / 2)) --r;
    while (t < h && !solid(w / 2, t)) ++t;
    while (b > t && !solid(w / 2, b - 1)) --b;
    // With no opaque pixel in the middle row, `l` runs to `w` and `r` stops there too, leaving a
    // width of 0.
    if (r - l < 1 || b - t < 1) return {};
    // One pixel on the border that is not opaque gives up the whole rectangle; no smaller one is
    // tried.
    for (int x = l; x < r; ++x)
        if (!solid(x, t) || !solid(x, b - 1)) return {};
    for (int y = t; y < b; ++y)
        if (!solid(l, y) || !solid(r - 1, y)) return {};
    return {l, t, r - l, b - t};
}
}  // namespace

cairo_surface_t* ImageCache::onDevice(cairo_surface_t* image, const cairo_matrix_t& m, double& x, double& y,
                                      PixelRect* opaque) {
    constexpr double kFar = 1 << 28;
    // Written as a negated "less than" so that NaN is refused as well; the limit also keeps the
    // floors well within int.
    if (!(std::fabs(m.x0) < kFar && std::fabs(m.y0) < kFar)) return nullptr;
    // Only the fraction is part of the key, so moving by whole pixels reuses the copy: 12.25
    // splits into 12 and 0.25, and -0.25 into -1 and 0.75.
    const double ix = std::floor(m.x0), iy = std::floor(m.y0), fx = m.x0 - ix, fy = m.y0 - iy;
    auto it = onDevice_.begin();
    for (; it != onDevice_.end(); ++it)
        if (it->image == image && it->a == m.xx && it->b == m.yx && it->c == m.xy && it->d == m.yy && it->fx == fx &&
            it->fy == fy)
            break;
    if (it != onDevice_.end()) {
        // Moving the entry to the front keeps the list in order of use and lets both branches end
        // with the wanted entry at the front.
        onDevice_.splice(onDevice_.begin(), onDevice_, it);
    } else {
        const Matrix dm{m.xx, m.yx, m.xy, m.yy, fx, fy};
        const double w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
        const PixelRect r = PixelRect::covering(dm.mapRect({0, 0, w, h}));
        // One copy may take up to twice the budget, 48 MiB or 12,582,912 pixels; it then stays as
        // the only entry.
        if (r.empty() || static_cast<size_t>(r.area()) * 4 > kDeviceBytes * 2) return nullptr;
        cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r.w, r.h);
        if (cairo_surface_status(pixels) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(pixels);
            return nullptr;
        }
        cairo_t* cr = cairo_create(pixels);
        // Taking off `r.x` and `r.y` puts the covered area's top left at pixel (0, 0) of the copy;
        // they are added back below.
        cairo_matrix_t cm{m.xx, m.yx, m.xy, m.yy, fx - r.x, fy - r.y};
        cairo_set_matrix(cr, &cm);
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
        // Needed before opaqueInside reads the pixels directly.
        cairo_surface_flush(pixels);
        const bool upright = m.yx == 0 && m.xy == 0 && m.xx > 0 && m.yy > 0;
        // The entry owns a reference to the image and the one reference to the pixels; eviction
        // and clear must drop both.
        OnDevice n{cairo_surface_reference(image), m.xx, m.yx, m.xy, m.yy, fx, fy, r.x, r.y, pixels,
                   upright && cairo_image_surface_get_format(image) == CAIRO_FORMAT_RGB24 ? opaqueInside(pixels) : PixelRect{},
                   static_cast<size_t>(cairo_image_surface_get_stride(pixels)) * static_cast<size_t>(r.h)};
        deviceBytes_ += n.bytes;
        onDevice_.push_front(n);
        // Evicts from the least recently used end, but never the last entry, whose pixels are
        // about to be returned.
        while (deviceBytes_ > kDeviceBytes && onDevice_.size() > 1) {
            OnDevice& old = onDevice_.back();
            deviceBytes_ -= old.bytes;
            cairo_surface_destroy(old.pixels);
            cairo_surface_destroy(old.image);
            onDevice_.pop_back();
        }
    }
    const OnDevice& e = onDevice_.front();
    x = ix + e.ox;
    y = iy + e.oy;
    // Shifts the rectangle from the copy's pixels to the device's: with the copy at x = 12, an
    // opaque area starting at 1 starts at 13.
    if (opaque) *opaque = e.opaque.empty() ? PixelRect{} : PixelRect{static_cast<int>(x) + e.opaque.x, static_cast<int>(y) + e.opaque.y, e.opaque.w, e.opaque.h};
    // Lent, not referenced: a later call may evict it, so the caller uses it at once and does not
    // destroy it.
    return e.pixels;
}

void ImageCache::clear() {
    for (auto& [path, s] : images_)
        if (s) cairo_surface_destroy(s);
    images_.clear();
    for (auto& e : onDevice_) {
        cairo_surface_destroy(e.pixels);
        cairo_surface_destroy(e.image);
    }
    onDevice_.clear();
    deviceBytes_ = 0;
}

namespace {
cairo_surface_t* appImage(Runtime& rt, const std::string& relativePath) {
    return rt.images().load(rt.appPath(relativePath));
}
}  // namespace

// Made by library class name, with no runtime at hand: it asks for the one that exists now.
Bitmap::Bitmap(const std::string& relativePath) : surface_(appImage(Runtime::current(), relativePath)) {
    // The format alone decides: an image with an alpha channel is not taken as opaque even if
    // every pixel is.
    opaque_ = surface_ && cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_RGB24;
}

Bitmap::~Bitmap() {
    if (surface_) cairo_surface_destroy(surface_);
}

double Bitmap::width() const { return surface_ ? cairo_image_surface_get_width(surface_) : 0; }
double Bitmap::height() const { return surface_ ? cairo_image_surface_get_height(surface_) : 0; }

namespace {
// Whether what `cr` may draw is bounded by whole device pixels alone (no clip, or rectangles on the pixel
// grid): copying pixels there matches blending opaque ones, where a clip's soft edge would round otherwise.
bool clippedToWholePixels(cairo_t* cr) {
    cairo_save(cr);
    // The clip list comes in user units, so the identity matrix is what makes it device pixels.
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    cairo_restore(cr);
    // A clip that is not made of rectangles comes back as an error status and counts as not whole.
    bool whole = list->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; whole && i < list->num_rectangles; ++i) {
        const cairo_rectangle_t& r = list->rectangles[i];
        whole = r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.width == std::floor(r.width) &&
                r.height == std::floor(r.height);
    }
    cairo_rectangle_list_destroy(list);
    return whole;
}
}  // namespace

void Bitmap::render(RenderContext& rc) const {
    if (!surface_) return;
    cairo_t* cr = rc.cr;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const bool copied = m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0 && m.x0 == std::floor(m.x0) &&
                        m.y0 == std::floor(m.y0);
    // Scaled or off the pixel grid, the image is resampled once at this transform and copied from then on.
    double x = 0, y = 0;
    // With no active runtime the image is drawn directly, as at the end.
    Runtime* runtime = copied ? nullptr : Runtime::active();
    PixelRect opaque;
    if (cairo_surface_t* pixels = runtime ? runtime->images().onDevice(surface_, m, x, y, &opaque) : nullptr) {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, pixels, x, y);
        // The copy lies on whole pixels, so nearest takes each one as it is instead of filtering a
        // second time.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        if (!opaque.empty() && clippedToWholePixels(cr)) {
            // Its opaque pixels are copied, not blended (the same pixels, at the cost of a copy); only its
            // edges are composed over what lies below.
            const int w = cairo_image_surface_get_width(pixels), h = cairo_image_surface_get_height(pixels);
            // Under even-odd the inner rectangle cuts a hole in the outer: for a 100 by 100 copy
            // with 98 by 98 opaque, 396 edge pixels are blended.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_rectangle(cr, x, y, w, h);
            cairo_rectangle(cr, opaque.x, opaque.y, opaque.w, opaque.h);
            cairo_fill(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_rectangle(cr, opaque.x, opaque.y, opaque.w, opaque.h);
            cairo_fill(cr);
        } else {
            cairo_paint(cr);
        }
        cairo_restore(cr);
        return;
    }
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
}

}  // namespace rt
