#include "runtime/display/Coverage.h"

#include <algorithm>
#include <cstddef>

namespace rt {

namespace {
// A channel times a coverage, rounded as the compositor rounds it.
inline uint32_t times(uint32_t c, uint32_t a) {
    const uint32_t t = c * a + 0x80;
    return ((t >> 8) + t) >> 8;
}
}  // namespace

Coverage coverageOf(cairo_surface_t* pixels) {
    if (!pixels || cairo_surface_status(pixels) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(pixels) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(pixels) != CAIRO_FORMAT_ARGB32)
        return {};
    cairo_surface_flush(pixels);
    const int w = cairo_image_surface_get_width(pixels), h = cairo_image_surface_get_height(pixels);
    const int stride = cairo_image_surface_get_stride(pixels);
    const unsigned char* data = cairo_image_surface_get_data(pixels);
    if (!data || w <= 0 || h <= 0) return {};
    auto row = [&](int y) { return reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride); };
    // The colour is that of the most opaque pixel (the first opaque one will do), which art of one colour
    // has wherever it covers a whole pixel (inside a fill, a glyph's stem).
    uint32_t colour = 0;
    for (int y = 0; y < h && (colour >> 24) < 255; ++y) {
        const uint32_t* r = row(y);
        for (int x = 0; x < w; ++x)
            if ((r[x] >> 24) > (colour >> 24)) colour = r[x];
    }
    const uint32_t ca = colour >> 24, cr = (colour >> 16) & 255, cg = (colour >> 8) & 255, cb = colour & 255;
    // The pixel each coverage gives, and for each alpha the coverages that give it (a faint colour gives one
    // alpha to several; the colour channels tell them apart).
    uint32_t covered[256];
    uint8_t first[256];
    uint16_t count[256] = {};
    for (uint32_t m = 256; m-- > 0;) {
        const uint32_t a = times(ca, m);
        covered[m] = (a << 24) | (times(cr, m) << 16) | (times(cg, m) << 8) | times(cb, m);
        first[a] = static_cast<uint8_t>(m);
        ++count[a];
    }
    auto coverOf = [&](uint32_t p, uint32_t& m) {
        const uint32_t a = p >> 24;
        const uint32_t end = first[a] + count[a];
        for (m = first[a]; m < end; ++m)
            if (covered[m] == p) return true;
        return false;
    };
    // Every pixel must be that colour at some coverage, to the level, as the compositor makes and draws it;
    // most art of more colours shows it within its first rows.
    for (int y = 0; y < h; ++y) {
        const uint32_t* r = row(y);
        uint32_t last = 0, m = 0;  // runs of one value are common (inside a fill, around the art)
        for (int x = 0; x < w; ++x)
            if (r[x] != last) {
                if (!coverOf(r[x], m)) return {};
                last = r[x];
            }
    }
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return {};
    }
    cairo_surface_flush(mask);
    unsigned char* out = cairo_image_surface_get_data(mask);
    const int outStride = cairo_image_surface_get_stride(mask);
    for (int y = 0; y < h; ++y) {
        const uint32_t* r = row(y);
        unsigned char* o = out + static_cast<std::ptrdiff_t>(y) * outStride;
        uint32_t last = 0, m = 0;
        for (int x = 0; x < w; ++x) {
            if (r[x] != last) {
                coverOf(r[x], m);
                last = r[x];
            }
            o[x] = static_cast<unsigned char>(m);
        }
    }
    cairo_surface_mark_dirty(mask);
    return {mask, colour};
}

void drawCoverage(cairo_t* cr, const Coverage& c, double x, double y, double alpha, cairo_filter_t filter) {
    if (!c.mask) return;
    cairo_save(cr);
    if (cairo_get_operator(cr) == CAIRO_OPERATOR_SOURCE) {
        // A mask blends where it is partly covered; the raster it stands for would replace those pixels.
        cairo_new_path(cr);
        cairo_rectangle(cr, x, y, cairo_image_surface_get_width(c.mask), cairo_image_surface_get_height(c.mask));
        cairo_clip(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    // The colour unpremultiplied, so that the compositor premultiplies it back to the very same levels.
    const double a = static_cast<double>(c.argb >> 24);
    auto channel = [&](int shift) { return a > 0 ? static_cast<double>((c.argb >> shift) & 255) / a : 0.0; };
    cairo_set_source_rgba(cr, channel(16), channel(8), channel(0), a / 255 * alpha);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(c.mask);
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, -x, -y);
    cairo_pattern_set_matrix(p, &m);
    cairo_pattern_set_filter(p, filter);
    cairo_mask(cr, p);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

}  // namespace rt
