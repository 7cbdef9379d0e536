// Text laid out with Pango and rasterised with Cairo at the pixel scale it is shown at; the rasters are kept
// in a small LRU cache, so a text that is re-created on many frame ranges is laid out once.
#include <glib.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <list>
#include <unordered_map>

#include "runtime/display/Coverage.h"
#include "runtime/display/Renderer.h"
#include "runtime/text/RichText.h"
#include "runtime/text/Fonts.h"
#include "runtime/text/Layout.h"
#include "runtime/util/Memory.h"
#include "runtime/util/Report.h"

namespace rt {
namespace text {

namespace {

// Beyond this a raster is cut (cairo cannot make larger surfaces, and no screen needs them).
constexpr int kMaxPixels = 8192;
// Both fontOf and layOut clamp to this size, so that line height and tracking are worked out from
// the size the font really gets.
constexpr double kMaxFontSize = 2048;

// std::clamp passes a NaN through, and turning a NaN or infinity into an int is undefined, so
// layOut puts the numbers of a look through here before it computes with them.
double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// The raw bytes go in, not digits, so two keys match only when the numbers are the same bit for
// bit. The fixed width also lets rasterFor cut the scale off the end of a key.
void putDouble(std::string& k, double v) {
    char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    k.append(b, sizeof v);
}
void putInt(std::string& k, int v) {
    char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    k.append(b, sizeof v);
}
// The length goes first so that neighbouring strings cannot run together: "ab" then "c" and "a"
// then "bc" give different keys.
void putString(std::string& k, const std::string& s) {
    putInt(k, static_cast<int>(s.size()));
    k += s;
}

// Text as Pango takes it: valid UTF-8 without NULs. Says once on standard error when it had to mend a text.
std::string validUtf8(const std::string& s) {
    const char* end = nullptr;
    if (g_utf8_validate(s.data(), static_cast<gssize>(s.size()), &end) && s.find('\0') == std::string::npos) return s;
    reportOnce("text not UTF-8", "a text is not valid UTF-8; its bad bytes show as U+FFFD");
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        const char* p = s.data() + i;
        if (g_utf8_validate(p, static_cast<gssize>(s.size() - i), &end)) {
            out.append(p, s.size() - i);
            break;
        }
        // `end` points at the first bad byte. The good run before it is kept, that one byte
        // becomes U+FFFD, and the scan resumes right after it. For the bytes 'a', 0xFF, 'b': good
        // is 1, i becomes 2, and the rest validates as "b". Since i grows by at least one each
        // time, the loop ends.
        size_t good = static_cast<size_t>(end - p);
        out.append(p, good);
        out += "\xEF\xBF\xBD";
        i += good + 1;
    }
    return out;
}

// Justify falls to the left case as well; stretching the lines is a separate setting that layOut
// makes.
PangoAlignment pangoAlign(TextAlign a) {
    switch (a) {
        case TextAlign::Center: return PANGO_ALIGN_CENTER;
        case TextAlign::End: return PANGO_ALIGN_RIGHT;
        default: return PANGO_ALIGN_LEFT;
    }
}

// Widens 8 bits to Pango's 16 by multiplying by 257, so that 255 becomes exactly 65535 and 128
// becomes 32896. The shift picks the channel: 24 alpha, 16 red, 8 green, 0 blue.
guint16 channel16(Color c, int shift) { return static_cast<guint16>(((c >> shift) & 255) * 257); }

// The range is in bytes of the layout's text, with `end` excluded. The list takes ownership of the
// attribute, so callers must not free or reuse it.
void insert(PangoAttrList* list, PangoAttribute* a, guint start, guint end) {
    a->start_index = start;
    a->end_index = end;
    pango_attr_list_insert(list, a);
}

PangoFontDescription* fontOf(const SpanStyle& s) {
    PangoFontDescription* fd = pango_font_description_new();
    std::string families = pangoFamilies(s.family);
    pango_font_description_set_family(fd, families.c_str());
    double size = std::clamp(finiteOr(s.size, 12), 0.01, kMaxFontSize);
    // An absolute size is in layout units, not points, so no screen resolution enters into it: 12
    // becomes 12 * 1024 = 12288 Pango units.
    pango_font_description_set_absolute_size(fd, size * PANGO_SCALE);
    pango_font_description_set_weight(fd, s.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(fd, s.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return fd;
}

// Owns one reference to each object, and either may still be null. Pass it by reference only,
// since a copy would release both objects twice.
struct Laid {
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;
    double x = 0, y = 0;  // the layout's origin in the box
    ~Laid() {
        if (layout) g_object_unref(layout);
        if (context) g_object_unref(context);
    }
};

// Lays the text out for drawing at `scale` device pixels per unit. Metrics are unhinted, so the layout is the
// same at every scale and only the glyphs' rasterisation follows the pixel grid.
void layOut(const TextLook& look, double scale, Laid& out) {
    PangoContext* ctx = pango_font_map_create_context(fontMap());
    out.context = ctx;
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(ctx, fo);
    cairo_font_options_destroy(fo);
    // Pango rounds glyph positions to whole units unless told not to, which would throw away the
    // fractional advances that unhinted metrics give.
    pango_context_set_round_glyph_positions(ctx, FALSE);
    PangoMatrix m = PANGO_MATRIX_INIT;
    // The matrix only tells Pango at which scale the glyphs will be shown; extents stay in
    // unscaled units. rasterise has to give cairo the same scale when it draws.
    m.xx = m.yy = scale;
    pango_context_set_matrix(ctx, &m);
    pango_context_set_base_dir(ctx, PANGO_DIRECTION_LTR);
    std::string lang = look.locale;
    // Pango's language tags are written with hyphens: "en_US" becomes "en-US".
    std::replace(lang.begin(), lang.end(), '_', '-');
    pango_context_set_language(ctx, pango_language_from_string(lang.empty() ? "en-us" : lang.c_str()));

    PangoLayout* layout = pango_layout_new(ctx);
    out.layout = layout;
    std::string text;
    PangoAttrList* attrs = pango_attr_list_new();
    const SpanStyle base = look.spans.empty() ? SpanStyle{} : look.spans.front().style;
    for (const Span& span : look.spans) {
        // Mending comes before the offsets are taken because it can lengthen the text: 'a' and one
        // bad byte are two bytes, but four once mended. Attribute ranges must count the mended
        // bytes.
        std::string t = validUtf8(span.text);
        guint start = static_cast<guint>(text.size());
        text += t;
        guint end = static_cast<guint>(text.size());
        if (start == end) continue;
        const SpanStyle& s = span.style;
        insert(attrs, pango_attr_font_desc_new(fontOf(s)), start, end);  // the attribute copies the description
        insert(attrs, pango_attr_foreground_new(channel16(s.color, 16), channel16(s.color, 8), channel16(s.color, 0)),
               start, end);
        guint16 alpha = channel16(s.color, 24);
        // Pango takes a foreground alpha of 0 to mean "not set", which would draw a fully
        // transparent text opaque. The lowest real value, 1 of 65535, stands in for it.
        if (alpha != 65535) insert(attrs, pango_attr_foreground_alpha_new(std::max<guint16>(alpha, 1)), start, end);
        guint16 bgAlpha = channel16(s.background, 24);
        // A fully transparent background gets no attribute at all, so nothing is painted behind
        // the span.
        if (bgAlpha != 0) {
            insert(attrs,
                   pango_attr_background_new(channel16(s.background, 16), channel16(s.background, 8),
                                             channel16(s.background, 0)),
                   start, end);
            if (bgAlpha != 65535) insert(attrs, pango_attr_background_alpha_new(bgAlpha), start, end);
        }
        double size = std::clamp(finiteOr(s.size, 12), 0.01, kMaxFontSize);
        double lh = finiteOr(look.lineHeightPercent, 0);
        // The percentage is of the font size: size 20 at 120 gives 24 units, or 24576 in Pango's.
        // Zero, negative or non-finite values leave the fonts' own line height in place.
        if (lh > 0)
            insert(attrs, pango_attr_line_height_new_absolute(static_cast<int>(std::lround(size * lh / 100 * PANGO_SCALE))),
                   start, end);
        if (!s.kerning) insert(attrs, pango_attr_font_features_new("kern 0"), start, end);
        // This too is a percentage of the font size: 5 at size 20 adds one unit after each letter.
        // Negative values pull the letters together.
        double tracking = finiteOr(s.trackingPercent, 0);
        if (tracking != 0)
            insert(attrs, pango_attr_letter_spacing_new(static_cast<int>(std::lround(size * tracking / 100 * PANGO_SCALE))),
                   start, end);
    }
    // The first span's font is the layout's default, so an empty text still has the line height of
    // its style.
    PangoFontDescription* baseFont = fontOf(base);
    pango_layout_set_font_description(layout, baseFont);
    pango_font_description_free(baseFont);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);

    const double inset = std::max(0.0, finiteOr(look.inset, 0));
    // The inset is taken from both sides: a width of 100 with an inset of 2 leaves 96. A box
    // smaller than its insets counts as 0 wide, not negative.
    const double innerW = std::max(0.0, finiteOr(look.width, 0) - 2 * inset);
    const double innerH = std::max(0.0, finiteOr(look.height, 0) - 2 * inset);
    pango_layout_set_indent(layout, static_cast<int>(std::lround(finiteOr(look.firstLineIndent, 0) * PANGO_SCALE)));
    // A justified text's last line (and a point text's only lines) take the last-line alignment.
    TextAlign lineAlign = look.align == TextAlign::Justify ? look.lastLineAlign : look.align;
    bool justifyAll = look.align == TextAlign::Justify && look.lastLineAlign == TextAlign::Justify;
    // With both settings on Justify the last line is stretched too, so the alignment only matters
    // for lines that cannot be stretched.
    if (justifyAll) lineAlign = TextAlign::Start;
    pango_layout_set_alignment(layout, pangoAlign(lineAlign));
    if (look.paragraph) {
        // A width of -1 means "do not wrap" to Pango, so a paragraph gets at least 1. The cap of
        // 1e6 units keeps the product, 1.024e9, within an int.
        pango_layout_set_width(layout, std::max(1, static_cast<int>(std::min(innerW, 1e6) * PANGO_SCALE)));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_justify(layout, look.align == TextAlign::Justify);
        pango_layout_set_justify_last_line(layout, justifyAll);
    } else {
        // Lines break only where the text breaks them; Pango aligns them against the widest, and the block is
        // placed in the box here, overflowing it evenly when wider.
        pango_layout_set_width(layout, -1);
    }

    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const double lw = static_cast<double>(logical.width) / PANGO_SCALE;
    const double lh = static_cast<double>(logical.height) / PANGO_SCALE;
    double x = inset;
    if (!look.paragraph) {
        // With 100 units of room and a block 140 wide, centring adds -20, so 20 units stick out on
        // each side. Taking off logical.x afterwards puts the block's own left edge at this place,
        // whatever offset Pango gave it.
        if (lineAlign == TextAlign::Center) x += (innerW - lw) / 2;
        else if (lineAlign == TextAlign::End) x += innerW - lw;
        x -= static_cast<double>(logical.x) / PANGO_SCALE;
    }
    double y = inset - static_cast<double>(logical.y) / PANGO_SCALE;
    // No clamp here: a text taller than the box sticks out evenly above and below when in the
    // middle, and only above when at the bottom.
    if (look.valign == VAlign::Middle) y += (innerH - lh) / 2;
    else if (look.valign == VAlign::Bottom) y += innerH - lh;
    out.x = x;
    out.y = y;
}

// The size of a text as laid out, with no glyph drawn: only the fonts' advances and line metrics are read.
Metrics measure(const TextLook& look, double scale) {
    Laid laid;
    layOut(look, scale, laid);
    PangoRectangle logical;
    pango_layout_get_extents(laid.layout, nullptr, &logical);
    Metrics m;
    m.unknownGlyphs = pango_layout_get_unknown_glyphs_count(laid.layout);
    m.logicalWidth = static_cast<double>(logical.width) / PANGO_SCALE;
    m.logicalHeight = static_cast<double>(logical.height) / PANGO_SCALE;
    return m;
}

// A raster without a surface is a valid result, returned when there is nothing to draw or no
// surface can be made. Its metrics are filled in first, so they hold in that case too.
std::shared_ptr<Raster> rasterise(const TextLook& look, double scale) {
    auto r = std::make_shared<Raster>();
    r->scale = scale;
    Laid laid;
    layOut(look, scale, laid);
    r->metrics.unknownGlyphs = pango_layout_get_unknown_glyphs_count(laid.layout);
    PangoRectangle ink, logical;
    pango_layout_get_extents(laid.layout, &ink, &logical);
    r->metrics.logicalWidth = static_cast<double>(logical.width) / PANGO_SCALE;
    r->metrics.logicalHeight = static_cast<double>(logical.height) / PANGO_SCALE;
    // What is drawn: the glyphs' ink and the span backgrounds, which fill the logical lines.
    auto toUnits = [](int v) { return static_cast<double>(v) / PANGO_SCALE; };
    double x0 = toUnits(logical.x), y0 = toUnits(logical.y);
    double x1 = x0 + toUnits(logical.width), y1 = y0 + toUnits(logical.height);
    if (ink.width > 0 && ink.height > 0) {
        x0 = std::min(x0, toUnits(ink.x));
        y0 = std::min(y0, toUnits(ink.y));
        x1 = std::max(x1, toUnits(ink.x + ink.width));
        y1 = std::max(y1, toUnits(ink.y + ink.height));
    }
    // An empty text still has a line height, so its box is not empty; the character count is what
    // catches it.
    if (pango_layout_get_character_count(laid.layout) == 0 || x1 <= x0 || y1 <= y0) return r;
    // Edges go outward to whole pixels, plus one pixel for antialiased rims. A left edge at 2.3
    // units and scale 2 is 4.6 pixels, which floors to 4 and starts the raster at 3.
    double dx0 = std::floor((x0 + laid.x) * scale) - 1, dy0 = std::floor((y0 + laid.y) * scale) - 1;
    double dx1 = std::ceil((x1 + laid.x) * scale) + 1, dy1 = std::ceil((y1 + laid.y) * scale) + 1;
    if (!(dx1 - dx0 <= kMaxPixels && dy1 - dy0 <= kMaxPixels)) {
        reportOnce("text too large", "a text is too large to draw whole; it is cut");
        // The start is held within 4096 pixels of the origin and the far edge within 8192 of that
        // start. A text from -1 to 9000 is cut at 8191. One from -6000 to -5000 that is too large
        // in the other direction would start at -4096, past its own end, so nothing is drawn.
        dx0 = std::clamp(dx0, -kMaxPixels / 2.0, kMaxPixels / 2.0);
        dy0 = std::clamp(dy0, -kMaxPixels / 2.0, kMaxPixels / 2.0);
        dx1 = std::min(dx1, dx0 + kMaxPixels);
        dy1 = std::min(dy1, dy0 + kMaxPixels);
        if (dx1 <= dx0 || dy1 <= dy0) return r;
    }
    r->dx = static_cast<int>(dx0);
    r->dy = static_cast<int>(dy0);
    r->pixelWidth = static_cast<int>(dx1 - dx0);
    r->pixelHeight = static_cast<int>(dy1 - dy0);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, r->pixelWidth, r->pixelHeight);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return r;
    }
    cairo_t* cr = cairo_create(surface);
    // Cairo applies the last transform first: a point is moved to its place in the box, scaled to
    // pixels, then shifted so that dx0 falls on column 0. With laid.x 2, scale 2 and dx0 3, the
    // point 1 goes to 3, 6 and then 3.
    cairo_translate(cr, -dx0, -dy0);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, laid.x, laid.y);
    pango_cairo_show_layout(cr, laid.layout);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // When coverageOf gives a mask, it replaces the full-colour surface and the one colour is kept
    // beside it for drawRaster. The byte count below must follow this swap, since the two surfaces
    // can differ in stride.
    if (const Coverage c = coverageOf(surface); c.mask) {
        cairo_surface_destroy(surface);
        surface = c.mask;
        r->coverage = true;
        r->colour = c.argb;
    }
    r->surface = surface;
    r->bytes = static_cast<size_t>(cairo_image_surface_get_stride(surface)) * static_cast<size_t>(r->pixelHeight);
    return r;
}

}  // namespace

// The raster owns its surface. Rasters are handed out as shared pointers, so one that the cache
// has dropped lives on while a caller still holds it.
Raster::~Raster() {
    if (surface) cairo_surface_destroy(surface);
}

// Every value that layOut reads from a look has to be written here. A new one left out would let
// two different looks share a raster. The scale is not part of it: keyOf adds that last.
std::string TextLook::key() const {
    std::string k;
    k.reserve(96);
    k.push_back(paragraph ? 'P' : 'p');
    putDouble(k, width);
    putDouble(k, height);
    putDouble(k, inset);
    putInt(k, static_cast<int>(valign));
    putInt(k, static_cast<int>(align));
    putInt(k, static_cast<int>(lastLineAlign));
    putDouble(k, lineHeightPercent);
    putDouble(k, firstLineIndent);
    putString(k, locale);
    for (const Span& s : spans) {
        putString(k, s.text);
        putString(k, s.style.family);
        putDouble(k, s.style.size);
        // Three flags in one byte: bold with kerning but not italic gives 1 | 4 = 5.
        k.push_back(static_cast<char>((s.style.bold ? 1 : 0) | (s.style.italic ? 2 : 0) | (s.style.kerning ? 4 : 0)));
        putInt(k, static_cast<int>(s.style.color));
        putInt(k, static_cast<int>(s.style.background));
        putDouble(k, s.style.trackingPercent);
    }
    return k;
}

TextLook lookOf(const RichTextFormat& f, const std::vector<Span>& spans) {
    TextLook s;
    s.paragraph = f.paragraph;
    s.width = f.width;
    s.height = f.height;
    s.inset = f.inset;
    s.valign = f.valign;
    s.align = f.align;
    s.lastLineAlign = f.lastLineAlign;
    s.lineHeightPercent = f.lineHeightPercent;
    s.firstLineIndent = f.firstLineIndent;
    s.locale = f.locale;
    s.spans = spans;
    return s;
}

// The whole field becomes one span in its default format. What is not set here, such as italics,
// tracking and vertical alignment, keeps the defaults of the look and its style.
TextLook lookOf(const TextField& field) {
    TextLook s;
    s.paragraph = field.wordWrap;
    s.width = field.width;
    s.height = field.height;
    s.inset = 2;  // the field's gutter
    s.align = field.defaultFormat.align;
    s.lastLineAlign = field.defaultFormat.align == TextAlign::Justify ? TextAlign::Start : field.defaultFormat.align;
    s.lineHeightPercent = 0;
    s.firstLineIndent = field.defaultFormat.indent;
    s.locale = "en_US";
    SpanStyle st;
    st.family = field.defaultFormat.family;
    st.size = field.defaultFormat.size;
    st.bold = field.defaultFormat.bold;
    st.color = field.defaultFormat.color;
    s.spans.push_back({field.text(), st});
    return s;
}

// Rounding to steps of 1/1024 lets scales that differ by noise share a raster: 1.50004 becomes
// 1.5. A rounded scale comes out unchanged, so applying this twice does no harm. Zero, negative
// and non-finite scales count as 1.
double rasterScale(double pixelScale) {
    if (!std::isfinite(pixelScale) || pixelScale <= 0) return 1;
    return std::clamp(std::round(pixelScale * 1024) / 1024, 1.0 / 64, 64.0);
}

std::shared_ptr<const Raster> rasterFor(const TextLook& look, double scale) {
    return Runtime::current().textCache().rasterFor(look, scale);
}

Metrics metricsFor(const TextLook& look, double scale) { return Runtime::current().textCache().metricsFor(look, scale); }

size_t TextCache::byteLimit() const {
    // The limit holds at one device pixel per stage unit; a screen of s pixels per unit shows s * s as many.
    Runtime* rt = Runtime::active();
    const double scale = rt ? rt->renderer().scale() : 1.0;
    // At scale 2 the limit is four times maxBytes_. Scales below 1 do not shrink it, and with no
    // active runtime it is maxBytes_ itself.
    const double s = std::isfinite(scale) ? std::max(1.0, scale) : 1.0;
    const double limit = static_cast<double>(maxBytes_) * s * s;
    return limit >= static_cast<double>(SIZE_MAX) ? SIZE_MAX : static_cast<size_t>(limit);
}

// Keeps list, index and byte count in step. The index entry goes first because its key is read
// from the list node. The next item is returned so that a loop can drop while it walks.
std::list<TextCache::Item>::iterator TextCache::drop(std::list<Item>::iterator e) {
    bytes_ -= e->raster->bytes;
    released_ += e->raster->bytes;
    index_.erase(e->key);
    return order_.erase(e);
}

void TextCache::trim() {
    // The least recently used rasters sit at the back and go first. A single raster over the limit
    // is dropped as well, even if it was added just now.
    const size_t limit = byteLimit();
    while (!order_.empty() && (order_.size() > maxEntries_ || bytes_ > limit)) drop(std::prev(order_.end()));
    while (measuredOrder_.size() > kMeasuredKept) {
        measuredIndex_.erase(measuredOrder_.back().key);
        measuredOrder_.pop_back();
    }
    // What the evicted rasters held goes back to the system once it adds up (a verse's worth, about), rather
    // than staying with the allocator between the rasters still in use.
    if (released_ >= kReturnAfter) {
        released_ = 0;
        rt::returnFreedMemory();
    }
}

void TextCache::clear() {
    order_.clear();
    index_.clear();
    measuredOrder_.clear();
    measuredIndex_.clear();
    bytes_ = 0;
}

// Entries and bytes are read from the cache as it stands; the other figures are running counts
// that clear() leaves alone.
TextCacheStats TextCache::stats() const {
    TextCacheStats s = stats_;
    s.entries = order_.size();
    s.bytes = bytes_;
    return s;
}

void TextCache::setLimits(size_t maxEntries, size_t maxBytes) {
    maxEntries_ = maxEntries;
    maxBytes_ = maxBytes;
    trim();
}

// Has to run before any lookup: when the fonts have been rebuilt it empties the whole cache, which
// invalidates iterators taken earlier.
std::string TextCache::keyOf(const TextLook& look, double scale) {
    unsigned gen = fontGeneration();
    if (gen != generation_) {
        clear();
        generation_ = gen;
    }
    std::string key = look.key();
    putDouble(key, scale);
    return key;
}

std::shared_ptr<const Raster> TextCache::rasterFor(const TextLook& look, double scale) {
    scale = rasterScale(scale);
    std::string key = keyOf(look, scale);
    auto it = index_.find(key);
    if (it != index_.end()) {
        // splice moves the node to the front without copying it, so the iterator stored in the
        // index stays good.
        order_.splice(order_.begin(), order_, it->second);
        ++stats_.hits;
        return it->second->raster;
    }
    std::shared_ptr<const Raster> r = rasterise(look, scale);
    ++stats_.layouts;
    ++laidSinceFonts_;
    // A text whose scale changes tick by tick (a title growing into place) needs its latest rasters only.
    const size_t lookBytes = key.size() - sizeof scale;
    size_t sameLook = 0;
    for (auto e = order_.begin(); e != order_.end();) {
        const bool same = e->key.size() == key.size() && e->key.compare(0, lookBytes, key, 0, lookBytes) == 0;
        // The walk runs from newest to oldest and makes room for the new raster. If kScalesPerText
        // were 3, the two most recent others would stay and the new one would be the third.
        if (same && ++sameLook >= kScalesPerText) e = drop(e);
        else ++e;
    }
    // The list takes a copy of the key, because the next line moves the original into the index.
    order_.push_front({key, r});
    index_.emplace(std::move(key), order_.begin());
    bytes_ += r->bytes;
    trim();
    // The caller's own pointer is returned, not the list's front, since trim may already have
    // dropped that entry.
    return r;
}

Metrics TextCache::metricsFor(const TextLook& look, double scale) {
    scale = rasterScale(scale);
    std::string key = keyOf(look, scale);
    // A raster of the same look and scale came from the same layout, so its metrics serve here.
    // This neither moves it forward in the order nor counts as a hit.
    if (auto it = index_.find(key); it != index_.end()) return it->second->raster->metrics;
    if (auto it = measuredIndex_.find(key); it != measuredIndex_.end()) {
        measuredOrder_.splice(measuredOrder_.begin(), measuredOrder_, it->second);
        return it->second->metrics;
    }
    const Metrics m = measure(look, scale);
    ++stats_.measures;
    // Measuring loads fonts just as drawing does, so both add to the count that rest() checks.
    ++laidSinceFonts_;
    measuredOrder_.push_front({key, m});
    measuredIndex_.emplace(std::move(key), measuredOrder_.begin());
    trim();
    return m;
}

namespace {
// Cairo keeps the last fonts let go (each with the images and sizes of the glyphs it drew) in case they come
// again, and lets one go only as another comes in: fonts of nothing, made and dropped at as many sizes,
// push them out.
void pushOutHeldFonts() {
    constexpr int kHeldFonts = 256;  // as many as cairo holds
    cairo_font_face_t* none = cairo_user_font_face_create();
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    for (int i = 1; i <= kHeldFonts; ++i) {
        cairo_matrix_t size;
        // Each pass needs its own size, or cairo would hand back the same scaled font again.
        // Counting starts at 1 because a size of 0 has no inverse matrix.
        cairo_matrix_init_scale(&size, i, i);
        cairo_scaled_font_destroy(cairo_scaled_font_create(none, &size, &identity, options));
    }
    cairo_font_options_destroy(options);
    cairo_font_face_destroy(none);
}
}  // namespace

bool TextCache::rest() {
    // Returns false at once until enough texts have been laid out, so frequent calls cost little;
    // true means the font caches were emptied.
    if (laidSinceFonts_ < kFontsRenewedAfter) return false;
    laidSinceFonts_ = 0;
    // The laid-out texts are kept as rasters and sizes: no layout of them needs its fonts again.
    pango_fc_font_map_cache_clear(PANGO_FC_FONT_MAP(fontMap()));
    // This comes after Pango's cache is cleared: cairo can push out only fonts that nobody refers
    // to any more.
    pushOutHeldFonts();
    return true;
}

double pixelScale(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    return Matrix{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}.pixelScale();
}

bool placedPixelForPixel(const Raster& r, const Matrix& m, PixelRect& at) {
    // The allowed difference is relative: a raster of scale 2 accepts up to about 0.0039 either
    // way. From scale 1 up, the rounding in rasterScale stays well inside this. Rotated, skewed
    // and mirrored matrices fail the test.
    const double tol = 1.0 / 512;
    const bool upright = std::abs(m.b) < 1e-9 && std::abs(m.c) < 1e-9;
    if (!upright || std::abs(m.a - r.scale) >= tol * r.scale || std::abs(m.d - r.scale) >= tol * r.scale) return false;
    // The origin is rounded to a whole pixel before the raster's whole-pixel offset is added: 10.4
    // with dx 3 gives 13. `at` is left alone when the function returns false.
    at = {static_cast<int>(std::round(m.tx)) + r.dx, static_cast<int>(std::round(m.ty)) + r.dy, r.pixelWidth, r.pixelHeight};
    return true;
}

void drawRaster(cairo_t* cr, const Raster& r) {
    if (!r.surface) return;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_save(cr);
    double x = r.dx, y = r.dy;
    cairo_filter_t filter = CAIRO_FILTER_GOOD;
    // In the first case the raster is copied in device pixels, unfiltered, and stays sharp.
    // Otherwise the context is scaled down by the raster's scale, so that one raster pixel covers
    // 1 / scale units and r.dx and r.dy still hold.
    if (PixelRect at; placedPixelForPixel(r, {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}, at)) {
        x = at.x;
        y = at.y;
        filter = CAIRO_FILTER_NEAREST;
        cairo_identity_matrix(cr);
    } else {
        cairo_scale(cr, 1 / r.scale, 1 / r.scale);
    }
    if (r.coverage) {
        drawCoverage(cr, {r.surface, r.colour}, x, y, 1, filter);
    } else {
        cairo_set_source_surface(cr, r.surface, x, y);
        cairo_pattern_set_filter(cairo_get_source(cr), filter);
        cairo_rectangle(cr, x, y, r.pixelWidth, r.pixelHeight);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

std::vector<std::string> fontFilesUsed(const TextLook& look) {
    Laid laid;
    layOut(look, 1, laid);
    std::vector<std::string> files;
    PangoLayoutIter* it = pango_layout_get_iter(laid.layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
        // Pango gives a null run at the end of each line. In a do-while, `continue` goes to the
        // loop's condition, so the iterator still moves on.
        if (!run) continue;
        PangoFont* font = run->item->analysis.font;
        std::string file;
        if (font && PANGO_IS_FC_FONT(font)) {
            FcPattern* pat = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
            FcChar8* s = nullptr;
            if (pat && FcPatternGetString(pat, FC_FILE, 0, &s) == FcResultMatch) file = reinterpret_cast<char*>(s);
        }
        // One entry per run, so a file may come up several times; a run whose font has no known
        // file adds an empty string.
        files.push_back(file);
    } while (pango_layout_iter_next_run(it));
    pango_layout_iter_free(it);
    return files;
}

std::vector<LetterEdge> letterEdges(const TextLook& look, double scale) {
    Laid laid;
    // Uses the same rounding as the cached rasters, so the edges fit the picture shown. Only the
    // first line is looked at.
    layOut(look, rasterScale(scale), laid);
    PangoLayoutLine* line = pango_layout_get_line_readonly(laid.layout, 0);
    if (!line || line->length <= 0) return {};
    // A shaped cluster holds a ligature or a consonant with its signs: an edge may fall only where one begins,
    // where a cursor may stand (not between a base and its combining marks), and not after a virama, which
    // joins the consonants on either side into one conjunct.
    const int end = line->start_index + line->length;
    std::vector<bool> clusterStart(static_cast<size_t>(end) + 1, false);
    for (GSList* r = line->runs; r; r = r->next) {
        const auto* run = static_cast<const PangoLayoutRun*>(r->data);
        for (int g = 0; g < run->glyphs->num_glyphs; ++g) {
            // Pango counts cluster positions from the start of the run's item, so the item's
            // offset is added to get a byte index into the whole text.
            const int at = run->item->offset + run->glyphs->log_clusters[g];
            if (at >= 0 && at < end) clusterStart[static_cast<size_t>(at)] = true;
        }
    }
    int attrCount = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(laid.layout, &attrCount);
    const char* text = pango_layout_get_text(laid.layout);
    std::vector<LetterEdge> edges;
    // The log attributes go by character while i goes by byte, so both are advanced together: over
    // a two-byte letter i moves by 2 and chars by 1.
    int chars = static_cast<int>(g_utf8_pointer_to_offset(text, text + line->start_index));
    gunichar previous = 0;
    for (int i = line->start_index; i < end; i = static_cast<int>(g_utf8_next_char(text + i) - text), ++chars) {
        const bool afterVirama = previous && g_unichar_combining_class(previous) == 9;
        // Updated before the test that may skip this character, so that a skipped virama is still
        // seen by the one after it.
        previous = g_utf8_get_char(text + i);
        if (chars >= attrCount || !attrs[chars].is_cursor_position || !clusterStart[static_cast<size_t>(i)] ||
            afterVirama)
            continue;
        PangoRectangle pos;
        pango_layout_index_to_pos(laid.layout, i, &pos);
        edges.push_back({static_cast<size_t>(i), laid.x + static_cast<double>(pos.x) / PANGO_SCALE});
    }
    // The closing edge is the first letter's position plus the line's width. Three plain letters
    // thus give four edges, at bytes 0, 1, 2 and 3.
    PangoRectangle logical, first;
    pango_layout_line_get_extents(line, nullptr, &logical);
    pango_layout_index_to_pos(laid.layout, line->start_index, &first);
    edges.push_back({static_cast<size_t>(end), laid.x + static_cast<double>(first.x + logical.width) / PANGO_SCALE});
    return edges;
}

}  // namespace text

// These four act on the cache of whichever runtime is current when they are called.
TextCacheStats textCacheStats() { return Runtime::current().textCache().stats(); }
void resetTextCacheStats() { Runtime::current().textCache().resetStats(); }
void clearTextCache() { Runtime::current().textCache().clear(); }
void setTextCacheLimits(size_t maxEntries, size_t maxBytes) { Runtime::current().textCache().setLimits(maxEntries, maxBytes); }

}  // namespace rt
