/*
 * Turns a rich text object or a plain field into a TextLook and leaves layout, rasterising and
 * measuring to the shared text cache. Drawing, pixel hand-over and ink bounds go through
 * rasterFor, sizes and missing glyphs through metricsFor. RichText signals edits with
 * contentChanged, while TextField hashes its public fields into its stamp on each call.
 */
#include <cstdio>
#include <functional>

#include "runtime/text/RichText.h"
#include "runtime/text/Layout.h"

namespace rt {

namespace {

// Alpha is masked off, so 0xFF00A0FF gives "#00a0ff"; those seven characters and the terminator
// fill the buffer exactly.
std::string hexColor(Color c) {
    char b[8];
    std::snprintf(b, sizeof b, "#%06x", c & 0xFFFFFFu);
    return b;
}

std::string joined(const std::vector<Span>& spans) {
    std::string t;
    for (const Span& s : spans) t += s.text;
    return t;
}

void describe(Json& out, const std::string& text, double w, double h, const SpanStyle& s) {
    out.set("text", text).set("width", w).set("height", h).set("family", s.family).set("size", s.size);
    out.set("color", hexColor(s.color));
    out.set("background", (s.background >> 24) ? Json(hexColor(s.background)) : Json(nullptr));
}

void renderLook(RenderContext& rc, const text::TextLook& look) {
    // The scale comes from the transform in force now. The local pointer keeps the raster alive
    // through the draw even if the cache evicts it.
    auto raster = text::rasterFor(look, text::pixelScale(rc.cr));
    text::drawRaster(rc.cr, *raster);
}

}  // namespace

// text_ is joined from spans_, not from the moved-from parameter, which relies on spans_ being
// declared before text_ in the class.
RichText::RichText(RichTextFormat format, std::vector<Span> spans)
    : format_(std::move(format)), spans_(std::move(spans)), text_(joined(spans_)) {}

RichText::RichText(RichTextFormat format, SpanStyle style, std::string text)
    : RichText(std::move(format), std::vector<Span>{Span{std::move(text), std::move(style)}}) {}

RichText::~RichText() = default;

void RichText::setText(const std::string& text) {
    // Copied out before spans_ is replaced. Later spans lose their styles, and a text without
    // spans gets the default style.
    SpanStyle style = spans_.empty() ? SpanStyle{} : spans_.front().style;
    spans_ = {Span{text, style}};
    text_ = text;
    contentChanged();
}

void RichText::render(RenderContext& rc) const { renderLook(rc, text::lookOf(format_, spans_)); }

DisplayObject::OwnPixels RichText::ownPixels(const Matrix& device, bool make) const {
    // A raster laid out now (its fonts changed since, or it was let go) may not be the one drawn.
    const size_t laidOut = textCacheStats().layouts;
    // With make false, a rise in the layout count means this call had to lay the text out, and
    // nothing is handed back.
    std::shared_ptr<const text::Raster> r = text::rasterFor(text::lookOf(format_, spans_), device.pixelScale());
    OwnPixels p;
    // Only a raster copied pixel for pixel lies in the frame as it is.
    if (!r->surface || (!make && textCacheStats().layouts != laidOut) || !text::placedPixelForPixel(*r, device, p.at))
        return {};
    // Pending drawing must reach the pixels before they are read directly; the extra reference
    // keeps them alive once the cache drops the raster.
    cairo_surface_flush(r->surface);
    p.surface = cairo_surface_reference(r->surface);
    p.colour = r->colour;
    return p;
}

Rect RichText::paintBounds(double pixelScale) const {
    const double scale = text::rasterScale(pixelScale);
    // The rounded scale is compared, so close pixel scales reuse the stored ink. At scale 2, dx -4
    // and pixelWidth 100 give x -2 and width 50.
    if (ink_.content != contentStamp() || ink_.scale != scale) {
        auto r = text::rasterFor(text::lookOf(format_, spans_), scale);
        ink_.content = contentStamp();
        ink_.scale = scale;
        ink_.ink = r->surface ? Rect{r->dx / scale, r->dy / scale, r->pixelWidth / scale, r->pixelHeight / scale} : Rect{};
    }
    return ink_.ink;
}

bool RichText::describeText(Json& out) const {
    describe(out, text_, format_.width, format_.height, spans_.empty() ? SpanStyle{} : spans_.front().style);
    return true;
}

int RichText::unknownGlyphs(double deviceScale) const {
    return text::metricsFor(text::lookOf(format_, spans_), deviceScale).unknownGlyphs;
}

double RichText::textWidth() const { return text::metricsFor(text::lookOf(format_, spans_), 1).logicalWidth; }
double RichText::textHeight() const { return text::metricsFor(text::lookOf(format_, spans_), 1).logicalHeight; }
std::vector<LetterEdge> RichText::letterEdges(double deviceScale) const {
    return text::letterEdges(text::lookOf(format_, spans_), deviceScale);
}

TextField::TextField(double w, double h, TextFieldFormat format) : width(w), height(h), defaultFormat(std::move(format)) {}

void TextField::render(RenderContext& rc) const {
    cairo_save(rc.cr);
    cairo_rectangle(rc.cr, 0, 0, width, height);
    cairo_clip(rc.cr);
    renderLook(rc, text::lookOf(*this));
    cairo_restore(rc.cr);
}

bool TextField::describeText(Json& out) const {
    SpanStyle s;
    s.family = defaultFormat.family;
    s.size = defaultFormat.size;
    s.color = defaultFormat.color;
    describe(out, text_, width, height, s);
    return true;
}

uint64_t TextField::contentStamp() const {
    uint64_t h = DisplayObject::contentStamp();
    auto add = [&h](size_t v) { h = mixHash(h, v); };
    add(std::hash<std::string>{}(text_));
    add(std::hash<std::string>{}(defaultFormat.family));
    for (double v : {width, height, defaultFormat.size, defaultFormat.indent}) add(std::hash<double>{}(v));
    add(static_cast<size_t>(defaultFormat.color));
    // Alignment times 4 leaves two low bits for bold and wrap: centred, bold, unwrapped text gives
    // 1 * 4 + 2 + 0 = 6.
    add(static_cast<size_t>(defaultFormat.align) * 4 + (defaultFormat.bold ? 2 : 0) + (wordWrap ? 1 : 0));
    return h;
}

int TextField::unknownGlyphs(double deviceScale) const {
    return text::metricsFor(text::lookOf(*this), deviceScale).unknownGlyphs;
}

}  // namespace rt
