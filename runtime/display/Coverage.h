// Art of a single colour kept as its coverage alone: one byte a pixel and the colour, a quarter of the
// bytes of its full-colour raster, drawn back to the same pixels.
#pragma once

#include <cairo.h>

#include <cstdint>

namespace rt {

// A raster's pixels as one colour at varying coverage: `mask` (CAIRO_FORMAT_A8) and the colour `argb`
// (premultiplied, as a pixel it covers wholly holds).
struct Coverage {
    cairo_surface_t* mask = nullptr;
    uint32_t argb = 0;
};

// `pixels` (ARGB32, premultiplied) as a coverage mask when every pixel is one colour times a coverage exactly
// as the compositor rounds it, so that drawing the mask gives the very same pixels; {} when the raster holds
// more than one colour (or no memory is left for the mask). `pixels` is left alone.
Coverage coverageOf(cairo_surface_t* pixels);

// Sets the colour of `c` with `alpha` as the source of `cr` and masks it with the coverage at (x, y) in the
// current user space, with `filter`, over what the current path and clip allow. Under the SOURCE operator the
// rectangle (x, y, w, h) is cleared first, as a full-colour raster copied there would replace it.
void drawCoverage(cairo_t* cr, const Coverage& c, double x, double y, double alpha, cairo_filter_t filter);

}  // namespace rt
