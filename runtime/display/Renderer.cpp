#include "runtime/display/Renderer.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "runtime/util/Memory.h"

namespace rt {

namespace {

// Renders that art which stopped moving stays on the phase grid before it is drawn where it is: a drag that
// pauses for a tick keeps the rasters of its phases.
constexpr int kSettleRenders = 6;
// Device pixels added around every object's ink: antialiased edges, text snapped to the pixel grid,
// filtered bitmaps.
constexpr int kMargin = 2;
// Where objects that went leave over this share of the frame (1 / n), what is drawn again is drawn aside and
// only what it changed is copied in.
constexpr long kLargeDamageShare = 4;

// Hashes use the exact bit pattern, so 0.0 and -0.0 count as different; memcpy reads the bits
// without breaking the aliasing rules.
uint64_t bitsOf(double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}
uint64_t mix(uint64_t h, double v) { return mixHash(h, bitsOf(v)); }

// A transform that moves by whole device pixels and does not scale: edges fall on pixel boundaries.
bool onGrid(const Matrix& m) {
    return m.a == 1 && m.d == 1 && m.b == 0 && m.c == 0 && m.tx == std::floor(m.tx) && m.ty == std::floor(m.ty);
}

// Whether `o` shows a pressed face, its own or one around it: drawn then from its raster and that face.
bool pressedAround(const DisplayObject& o) {
    for (const DisplayObject* p = &o; p; p = p->parent())
        if (p->showsPressed()) return true;
    return false;
}

// Departed leaves kept for a render at most: a screen replaced holds a few large ones, a page turned a few
// small ones (its texts), and a screen taken down many more, of which only the first are kept.
constexpr size_t kLargeDeparturesKept = 8;
constexpr size_t kDeparturesKept = 32;

}  // namespace

// ---- raster cache ----

RasterCache::~RasterCache() { clear(); }

void RasterCache::drop(Order::iterator it) {
    auto range = index_.equal_range(it->object);
    for (auto j = range.first; j != range.second; ++j)
        if (j->second == it) {
            index_.erase(j);
            break;
        }
    for (cairo_surface_t* t : it->tiles)
        if (t) cairo_surface_destroy(t);
    bytes_ -= it->bytes;
    order_.erase(it);
}

void RasterCache::clear() {
    while (!order_.empty()) drop(order_.begin());
}

void RasterCache::trim() {
    for (auto it = order_.begin(); it != order_.end();) {
        // Taken before drop(), which invalidates the current iterator.
        auto next = std::next(it);
        if (it->alive.expired()) drop(it);
        it = next;
    }
    evictOverLimit();
}

// Evicts from the back, where the least recently drawn entries are. One entry is kept even over
// the limit, since draw() uses the front entry right after calling this.
void RasterCache::evictOverLimit() {
    while (bytes_ > maxBytes_ && order_.size() > 1) drop(std::prev(order_.end()));
}

void RasterCache::setLimit(size_t maxBytes) {
    maxBytes_ = maxBytes;
    fixed_ = true;
    trim();
}

void RasterCache::fitFrame(size_t frameBytes) {
    if (fixed_) return;
    maxBytes_ = std::max(kLeastBytes, kFramesKept * frameBytes);
    trim();
}

RasterCache::Stats RasterCache::stats() const {
    Stats s = stats_;
    s.entries = order_.size();
    s.bytes = bytes_;
    return s;
}

namespace {
// Tile `i` of a raster of `area` in `columns`, from the raster's origin.
PixelRect tileRect(const PixelRect& area, int columns, size_t i) {
    const int tx = static_cast<int>(i % static_cast<size_t>(columns)), ty = static_cast<int>(i / static_cast<size_t>(columns));
    const int x = tx * RasterCache::kTile, y = ty * RasterCache::kTile;
    return {area.x + x, area.y + y, std::min(RasterCache::kTile, area.w - x), std::min(RasterCache::kTile, area.h - y)};
}
}  // namespace

cairo_surface_t* RasterCache::tile(Entry& e, size_t i, const DisplayObject& o, const RenderContext& rc) {
    if (e.tiles[i]) return e.tiles[i];
    const PixelRect t = tileRect(e.area, e.columns, i);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, t.w, t.h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_t* c2 = cairo_create(s);
    cairo_matrix_t cm{e.a, e.b, e.c, e.d, e.fx - t.x, e.fy - t.y};
    cairo_set_matrix(c2, &cm);
    RenderContext inner{c2, rc.deviceScale};
    o.render(inner);
    cairo_destroy(c2);
    cairo_surface_flush(s);
    const size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(s)) * static_cast<size_t>(t.h);
    e.tiles[i] = s;
    e.bytes += bytes;
    bytes_ += bytes;
    ++stats_.rasterised;
    evictOverLimit();
    return s;
}

RasterCache::Order::iterator RasterCache::entryFor(const DisplayObject& o, const Matrix& m, bool make) {
    std::weak_ptr<const DisplayObject> alive = o.weak_from_this();
    if (alive.expired() || maxBytes_ == 0) return order_.end();
    constexpr double kFar = 1 << 28;  // whole-pixel offsets stay well inside an int
    if (!(std::fabs(m.tx) < kFar && std::fabs(m.ty) < kFar)) return order_.end();
    const double fx = m.tx - std::floor(m.tx), fy = m.ty - std::floor(m.ty);
    const uint64_t content = o.contentStamp();
    Order::iterator found = order_.end(), oldest = order_.end();
    size_t mine = 0;
    std::vector<Order::iterator> stale;
    auto range = index_.equal_range(&o);
    for (auto j = range.first; j != range.second; ++j) {
        Entry& x = *j->second;
        if (x.alive.lock().get() != &o || x.content != content) {
            stale.push_back(j->second);  // another object at the same address, or drawn otherwise since
        } else if (x.a == m.a && x.b == m.b && x.c == m.c && x.d == m.d && x.fx == fx && x.fy == fy) {
            found = j->second;
        } else {
            ++mine;
            if (oldest == order_.end() || x.used < oldest->used) oldest = j->second;
        }
    }
    if (found == order_.end() && !make) return order_.end();
    for (auto it : stale) {
        if (it == oldest) oldest = order_.end();
        drop(it);
    }
    if (found != order_.end()) {
        order_.splice(order_.begin(), order_, found);
        ++stats_.hits;
    } else {
        Matrix dm{m.a, m.b, m.c, m.d, fx, fy};
        PixelRect r = PixelRect::covering(dm.mapRect(o.paintBounds(dm.pixelScale())), 1);
        if (r.empty() || static_cast<size_t>(r.area()) * 4 > maxBytes_) return order_.end();
        if (mine >= kPhasesPerObject && oldest != order_.end()) drop(oldest);
        Entry n;
        n.object = &o;
        n.alive = alive;
        n.content = content;
        n.a = m.a, n.b = m.b, n.c = m.c, n.d = m.d, n.fx = fx, n.fy = fy;
        n.area = r;
        n.columns = (r.w + kTile - 1) / kTile;
        n.tiles.assign(static_cast<size_t>(n.columns) * static_cast<size_t>((r.h + kTile - 1) / kTile), nullptr);
        order_.push_front(std::move(n));
        index_.emplace(&o, order_.begin());
    }
    return order_.begin();
}

cairo_surface_t* RasterCache::pixelsAt(const DisplayObject& o, const Matrix& device, double deviceScale, bool make,
                                       PixelRect& at) {
    Order::iterator it = entryFor(o, device, make);
    if (it == order_.end() || it->tiles.size() != 1 || (!make && !it->tiles[0])) return nullptr;
    it->used = ++clock_;
    RenderContext rc{nullptr, deviceScale};
    cairo_surface_t* s = tile(*it, 0, o, rc);
    if (!s) return nullptr;
    at = {static_cast<int>(std::floor(device.tx)) + it->area.x, static_cast<int>(std::floor(device.ty)) + it->area.y,
          it->area.w, it->area.h};
    return s;
}

bool RasterCache::draw(const DisplayObject& o, RenderContext& rc, double alpha) {
    cairo_t* cr = rc.cr;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (entryFor(o, {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}, true) == order_.end()) return false;
    const double ix = std::floor(m.x0), iy = std::floor(m.y0);
    Entry& e = order_.front();
    e.used = ++clock_;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    // Only the tiles inside what may be drawn now (a damaged rectangle, a mask) are needed.
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    for (size_t i = 0; i < e.tiles.size(); ++i) {
        const PixelRect t = tileRect(e.area, e.columns, i);
        const double x = ix + t.x, y = iy + t.y;
        if (x >= cx1 || y >= cy1 || x + t.w <= cx0 || y + t.h <= cy0) continue;
        cairo_surface_t* s = tile(e, i, o, rc);
        if (!s) continue;  // no memory for it: the tile stays undrawn rather than drawn twice
        cairo_save(cr);
        cairo_set_source_surface(cr, s, x, y);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_rectangle(cr, x, y, t.w, t.h);
        if (alpha >= 1) {
            cairo_fill(cr);
        } else {
            cairo_clip(cr);
            cairo_paint_with_alpha(cr, alpha);
        }
        cairo_restore(cr);
    }
    cairo_restore(cr);
    return true;
}

// ---- damage ----

std::vector<PixelRect> mergeDamage(std::vector<PixelRect> rects, const PixelRect& bounds) {
    std::vector<PixelRect> out;
    out.reserve(rects.size());
    for (const auto& r : rects) {
        PixelRect c = r.intersected(bounds);
        if (!c.empty()) out.push_back(c);
    }
    if (out.size() > 64) {
        PixelRect all;
        for (const auto& r : out) all = all.united(r);
        return {all};
    }
    // Join the pair whose union adds the fewest pixels not damaged (the first such pair, in list order), while
    // that is little or the list is long. Each rectangle keeps the best partner after it, so that a join looks
    // again only at the rows it touched rather than at every pair.
    constexpr long kSlack = 2048;
    constexpr size_t kMaxRects = 8;
    const size_t n = out.size();
    auto waste = [&](size_t i, size_t j) {
        return out[i].united(out[j]).area() - out[i].area() - out[j].area() + out[i].intersected(out[j]).area();
    };
    std::vector<char> alive(n, 1);
    std::vector<long> best(n, -1);  // -1: no partner after it
    std::vector<size_t> partner(n, 0);
    auto findPartner = [&](size_t i) {
        best[i] = -1;
        for (size_t j = i + 1; j < n; ++j) {
            if (!alive[j]) continue;
            const long w = waste(i, j);
            if (best[i] < 0 || w < best[i]) best[i] = w, partner[i] = j;
        }
    };
    for (size_t i = 0; i < n; ++i) findPartner(i);
    for (size_t left = n; left > 1; --left) {
        size_t bi = n;
        for (size_t i = 0; i < n; ++i)
            if (alive[i] && best[i] >= 0 && (bi == n || best[i] < best[bi])) bi = i;
        const size_t bj = partner[bi];
        if (best[bi] > kSlack && left <= kMaxRects) break;
        out[bi] = out[bi].united(out[bj]);
        alive[bj] = 0;
        for (size_t i = 0; i < bj; ++i) {
            if (!alive[i]) continue;
            if (i == bi || partner[i] == bi || partner[i] == bj) {
                findPartner(i);
            } else if (i < bi) {
                // Only its pair with the grown rectangle changed: that one may now be the best.
                const long w = waste(i, bi);
                if (w < best[i] || (w == best[i] && bi < partner[i])) best[i] = w, partner[i] = bi;
            }
        }
    }
    std::vector<PixelRect> kept;
    kept.reserve(n);
    for (size_t i = 0; i < n; ++i)
        if (alive[i]) kept.push_back(out[i]);
    return kept;
}

// ---- comparing frames ----

FrameDifference compareFrames(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    FrameDifference d;
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b) ||
        cairo_image_surface_get_format(a) != cairo_image_surface_get_format(b)) {
        // Frames of different size or format are not compared pixel by pixel; they count as
        // differing by the largest possible amount.
        d.most = 255;
        return d;
    }
    // A frame without alpha leaves its top byte undefined.
    const uint32_t used = cairo_image_surface_get_format(a) == CAIRO_FORMAT_RGB24 ? 0xFFFFFF : 0xFFFFFFFF;
    const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
    const unsigned char* da = cairo_image_surface_get_data(a);
    const unsigned char* db = cairo_image_surface_get_data(b);
    for (int y = 0; y < h; ++y) {
        const auto* ra = reinterpret_cast<const uint32_t*>(da + static_cast<ptrdiff_t>(y) * sa);
        const auto* rb = reinterpret_cast<const uint32_t*>(db + static_cast<ptrdiff_t>(y) * sb);
        // The quick row test is valid only when all four bytes count; an undefined top byte could
        // make equal rows look different.
        if (used == 0xFFFFFFFF && std::memcmp(ra, rb, static_cast<size_t>(w) * 4) == 0) continue;
        for (int x = 0; x < w; ++x) {
            const uint32_t pa = ra[x] & used, pb = rb[x] & used;
            if (pa == pb) continue;
            for (int shift = 0; shift < 32; shift += 8) {
                const int diff = std::abs(static_cast<int>((pa >> shift) & 255) - static_cast<int>((pb >> shift) & 255));
                // Strictly greater, so the first pixel in row order with the largest channel
                // difference is the one reported.
                if (diff > d.most) d = {diff, x, y, pa, pb};
            }
        }
    }
    return d;
}

// ---- renderer ----

// A leaf newly drawn, and where: it may take over the pixels of one that stopped being drawn there.
struct Renderer::Arrival {
    const DisplayObject* object = nullptr;
    Matrix matrix;
    uint64_t context = 0, below = 0, serial = 0;  // its number as recorded in the walk
    PixelRect bounds;
    bool snapped = false;
    DrawRecord* above = nullptr;  // the leaf drawn next, whose record names it as below
};

struct Renderer::Walk {
    bool full = false;
    uint32_t order = 0;
    uint64_t last = 0;  // the serial of the leaf last recorded as drawn
    std::vector<PixelRect> damage;
    std::vector<Arrival> arrivals;
    std::vector<Departure> hidden;  // leaves no longer drawn that stay in the list
    bool lastArrived = false;      // the leaf last recorded as drawn is the last of `arrivals`
};

Renderer::~Renderer() {
    if (!lastStageAlive_.expired() && lastStage_->renderer_ == this) const_cast<Stage*>(lastStage_)->renderer_ = nullptr;
    dropDepartures();
    releaseSpare();
    if (target_) cairo_surface_destroy(target_);
    if (aside_) cairo_surface_destroy(aside_);
}

void Renderer::setSize(int pixelWidth, int pixelHeight, double scale) {
    if (target_ && pixelWidth == this->pixelWidth() && pixelHeight == this->pixelHeight() && scale == scale_) return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, pixelWidth), std::max(1, pixelHeight));
    setTarget(s, scale);
    // setTarget() took its own reference, so the one from creation is given back here.
    cairo_surface_destroy(s);
}

void Renderer::setTarget(cairo_surface_t* target, double scale) {
    if (target) cairo_surface_reference(target);
    if (target_) cairo_surface_destroy(target_);
    target_ = target;
    scale_ = scale > 0 && std::isfinite(scale) ? scale : 1;
    full_ = true;
    if (target_) rasters_.fitFrame(static_cast<size_t>(cairo_image_surface_get_stride(target_)) * pixelHeight());
}

int Renderer::pixelWidth() const { return target_ ? cairo_image_surface_get_width(target_) : 0; }
int Renderer::pixelHeight() const { return target_ ? cairo_image_surface_get_height(target_) : 0; }

void Renderer::record(const DisplayObject& o, const Matrix& parent, uint64_t context, PixelRect clip, bool shown,
                      bool solid, Walk& w) {
    DrawRecord& rec = o.drawn_;
    Matrix m = parent * o.localMatrix();
    const double alpha = shownAlpha(o.alpha);
    bool here = shown && o.visible && alpha > 0 && m.determinant() != 0 && std::isfinite(m.determinant());
    context = mix(context, alpha);
    if (alpha < 1) solid = false;
    if (o.mask) {
        const Rect& k = *o.mask;
        Rect onDevice = parent.mapRect(k);
        clip = clip.intersected(PixelRect::covering(onDevice));
        for (double v : {k.x, k.y, k.width, k.height, parent.a, parent.b, parent.c, parent.d, parent.tx, parent.ty})
            context = mix(context, v);
        // Only an upright window on whole pixels leaves what it shows fully covered up to its edges.
        if (!parent.upright() || PixelRect::inside(onDevice) != PixelRect::covering(onDevice)) solid = false;
    }
    if (clip.empty()) here = false;

    if (const Container* c = o.asContainer()) {
        if (!here && !rec.drawn) return;  // nothing of it is shown, and nothing of it is in the buffer
        PixelRect all;
        bool any = false;
        const uint32_t first = w.order + 1;
        for (const auto& child : c->children()) {
            record(*child, m, context, clip, here, solid, w);
            if (child->drawn_.drawn) {
                all = all.united(child->drawn_.bounds);
                any = true;
            }
        }
        rec.drawn = any;
        rec.bounds = all;
        rec.firstOrder = first;
        rec.lastOrder = w.order;
        return;
    }

    if (o.cachesRaster()) {
        // Moving, it is drawn on the phase grid, where a move by less than a step changes no pixel and the
        // raster of each phase serves again; a few renders after it stops, where it is.
        const bool moved = rec.drawn && rec.placed != m;
        rec.still = moved ? 0 : static_cast<uint8_t>(std::min(rec.still + 1, 255));
        rec.placed = m;
        rec.snapped = moved || (rec.snapped && rec.still < kSettleRenders);
        if (rec.snapped) m = snappedToPhase(m);
    }
    PixelRect b;
    if (here) {
        b = PixelRect::covering(m.mapRect(o.paintBounds(m.pixelScale())), kMargin).intersected(clip);
        here = !b.empty();
    }
    if (!here) {
        if (rec.drawn) {
            if (!w.full && !reordered_ && !pressedAround(o))
                w.hidden.push_back({rec.bounds, rec.matrix, rec.context, rec.serial, rec.below, rec.content, {}, &o, false});
            else
                w.damage.push_back(rec.bounds);
        }
        rec.drawn = false;
        return;
    }
    const uint64_t content = o.contentStamp();
    const uint32_t order = ++w.order;
    PixelRect opaque;
    if (solid && m.upright()) {
        Rect ob = o.opaqueBounds(m.pixelScale());
        if (!ob.empty()) opaque = PixelRect::inside(m.mapRect(ob), onGrid(m) ? 0 : 1).intersected(clip);
    }
    static std::atomic<uint64_t> serials{0};
    // A leaf newly drawn takes a number of its own, or the number of the one it takes over once the walk is
    // done.
    const bool arrived = !rec.drawn;
    if (arrived || !rec.serial) rec.serial = ++serials;
    if (w.lastArrived) w.arrivals.back().above = &rec;
    w.lastArrived = false;
    if (!w.full && (!rec.drawn || rec.matrix != m || rec.context != context || rec.content != content || rec.bounds != b)) {
        if (!arrived) {
            w.damage.push_back(rec.bounds);
            w.damage.push_back(b);
        } else if (reordered_ || pressedAround(o)) {
            w.damage.push_back(b);
        } else {
            w.arrivals.push_back({&o, m, context, w.last, rec.serial, b, rec.snapped, nullptr});
            w.lastArrived = true;
        }
    }
    rec.below = w.last;
    w.last = rec.serial;
    rec.drawn = true;
    rec.bounds = b;
    rec.opaque = opaque;
    rec.matrix = m;
    rec.context = context;
    rec.content = content;
    rec.firstOrder = rec.lastOrder = order;
}

const DisplayObject* Renderer::occluder(const DisplayObject& o, const PixelRect& r, long least) const {
    const DrawRecord& rec = o.drawn_;
    if (!rec.drawn || !rec.bounds.intersects(r)) return nullptr;
    if (const Container* c = o.asContainer()) {
        const auto& kids = c->children();
        for (size_t i = kids.size(); i-- > 0;)
            if (const DisplayObject* hit = occluder(*kids[i], r, least)) return hit;
        return nullptr;
    }
    return rec.opaque.intersected(r).area() >= least ? &o : nullptr;
}

void Renderer::piecesOf(const Stage& stage, const PixelRect& r, int depth, std::vector<Piece>& out) const {
    // An opaque leaf that hides much of the rectangle but not all of it: the part it hides is drawn from that
    // leaf up, and the rest around it on its own, so that what lies below it there (a background, a glow, the
    // texts of a screen under a panel that slides over them) is not composed only to be covered.
    if (depth < kMaxSplits) {
        const DisplayObject* part = occluder(stage, r, std::max<long>(r.area() / kLeastHiddenShare, 1));
        const PixelRect hidden = part ? part->drawn_.opaque.intersected(r) : PixelRect{};
        if (part && hidden != r && hidden.area() >= kLeastHiddenPixels) {
            const PixelRect pieces[] = {
                hidden,
                {r.x, r.y, r.w, hidden.y - r.y},
                {r.x, hidden.bottom(), r.w, r.bottom() - hidden.bottom()},
                {r.x, hidden.y, hidden.x - r.x, hidden.h},
                {hidden.right(), hidden.y, r.right() - hidden.right(), hidden.h},
            };
            for (const PixelRect& p : pieces)
                if (!p.empty()) piecesOf(stage, p, depth + 1, out);
            return;
        }
    }
    out.push_back({r, occluder(stage, r, r.area())});
}

void Renderer::drawRects(const Stage& stage, cairo_t* cr, const std::vector<PixelRect>& rects) {
    std::vector<Piece> pieces;
    for (const PixelRect& r : rects) piecesOf(stage, r, 0, pieces);
    // The pieces drawn up from the same leaf are drawn in one walk, clipped to all of them: each object under
    // several is composed once, not once a piece. A piece is drawn whole from that leaf up (or from nothing),
    // so one that overlaps another comes out the same whichever draws it.
    std::vector<char> done(pieces.size(), 0);
    std::vector<PixelRect> group;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (done[i]) continue;
        const DisplayObject* top = pieces[i].top;
        group.clear();
        PixelRect box;
        for (size_t j = i; j < pieces.size(); ++j)
            if (!done[j] && pieces[j].top == top) {
                done[j] = 1;
                group.push_back(pieces[j].r);
                box = box.united(pieces[j].r);
            }
        cairo_save(cr);
        for (const PixelRect& r : group) cairo_rectangle(cr, r.x, r.y, r.w, r.h);
        cairo_clip(cr);
        cairo_scale(cr, scale_, scale_);
        RenderContext rc{cr, scale_, &box, top ? top->drawn_.firstOrder : 0, &rasters_, group};
        if (top) {
            stage.render(rc);
        } else {
            // As a fresh frame starts: nothing, then the stage's colour and all that lies on it.
            cairo_save(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr);
            cairo_restore(cr);
            stage.renderContent(rc);
        }
        cairo_restore(cr);
    }
}

namespace {
// Blocks of the frame compared whole when a large damage is checked for what it changed.
constexpr int kBlock = 16;

// The blocks of `r` where `a` and `b` (the same size and format, `r` inside them) differ, as rows of runs
// joined where runs of the rows below span the same columns.
std::vector<PixelRect> changedBlocks(cairo_surface_t* a, cairo_surface_t* b, const PixelRect& r) {
    const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
    const unsigned char* da = cairo_image_surface_get_data(a);
    const unsigned char* db = cairo_image_surface_get_data(b);
    std::vector<PixelRect> open, done;
    const int columns = (r.w + kBlock - 1) / kBlock;
    std::vector<char> differs(static_cast<size_t>(columns));
    for (int by = r.y; by < r.bottom(); by += kBlock) {
        const int bh = std::min(kBlock, r.bottom() - by);
        // Most rows are the same whole: one comparison each, and the blocks looked at only in those that differ.
        std::fill(differs.begin(), differs.end(), 0);
        for (int y = by; y < by + bh; ++y) {
            const unsigned char* pa = da + static_cast<ptrdiff_t>(y) * sa + r.x * 4;
            const unsigned char* pb = db + static_cast<ptrdiff_t>(y) * sb + r.x * 4;
            if (std::memcmp(pa, pb, static_cast<size_t>(r.w) * 4) == 0) continue;
            for (int i = 0; i < columns; ++i) {
                if (differs[static_cast<size_t>(i)]) continue;
                const int bw = std::min(kBlock, r.w - i * kBlock);
                differs[static_cast<size_t>(i)] = std::memcmp(pa + i * kBlock * 4, pb + i * kBlock * 4, static_cast<size_t>(bw) * 4) != 0;
            }
        }
        std::vector<PixelRect> row;
        for (int i = 0; i < columns; ++i) {
            if (!differs[static_cast<size_t>(i)]) continue;
            const int bx = r.x + i * kBlock, bw = std::min(kBlock, r.right() - bx);
            if (!row.empty() && row.back().right() == bx) row.back().w += bw;
            else row.push_back({bx, by, bw, bh});
        }
        std::vector<PixelRect> next;
        for (PixelRect run : row) {
            auto above = std::find_if(open.begin(), open.end(), [&](const PixelRect& o) { return o.x == run.x && o.w == run.w; });
            if (above != open.end()) {
                run = {above->x, above->y, above->w, above->h + run.h};
                open.erase(above);
            }
            next.push_back(run);
        }
        done.insert(done.end(), open.begin(), open.end());
        open = std::move(next);
    }
    done.insert(done.end(), open.begin(), open.end());
    return done;
}
}  // namespace

namespace {
struct RowSummary;

// One leaf's raster as the frame takes it: full-colour pixels, or the coverage of one colour, at `at`.
struct Plane {
    const unsigned char* data = nullptr;
    int stride = 0, bytes = 4;  // a pixel's
    PixelRect at;
    bool coverage = false;
    uint32_t colour = 0;
    RowSummary* rows = nullptr;  // when the raster is never drawn into again
};

const unsigned char kClear[64] = {};

// Eight bytes from `p`, or none (clear) when `p` is null.
uint64_t word(const unsigned char* p) {
    uint64_t v = 0;
    if (p) std::memcpy(&v, p, sizeof v);
    return v;
}
// Where in a word two words first (last) differ, counted in bytes from its start.
int firstByte(uint64_t x) {
    return (std::endian::native == std::endian::little ? std::countr_zero(x) : std::countl_zero(x)) / 8;
}
int lastByte(uint64_t x) {
    return 7 - (std::endian::native == std::endian::little ? std::countl_zero(x) : std::countr_zero(x)) / 8;
}

// The first of `n` bytes where `p` differs from `q` (from clear when `q` is null); n when none.
size_t firstDifference(const unsigned char* p, const unsigned char* q, size_t n) {
    size_t i = 0;
    for (; i + sizeof kClear <= n; i += sizeof kClear)
        if (std::memcmp(p + i, q ? q + i : kClear, sizeof kClear) != 0) break;
    for (; i + 8 <= n; i += 8)
        if (const uint64_t x = word(p + i) ^ word(q ? q + i : nullptr)) return i + static_cast<size_t>(firstByte(x));
    for (; i < n; ++i)
        if (p[i] != (q ? q[i] : 0)) return i;
    return n;
}

// One past the last of `n` bytes where `p` differs from `q` (from clear when `q` is null); 0 when none.
size_t lastDifference(const unsigned char* p, const unsigned char* q, size_t n) {
    size_t i = n;
    for (; i >= sizeof kClear; i -= sizeof kClear)
        if (std::memcmp(p + i - sizeof kClear, q ? q + i - sizeof kClear : kClear, sizeof kClear) != 0) break;
    for (; i >= 8; i -= 8)
        if (const uint64_t x = word(p + i - 8) ^ word(q ? q + i - 8 : nullptr)) return i - 8 + static_cast<size_t>(lastByte(x)) + 1;
    for (; i > 0; --i)
        if (p[i - 1] != (q ? q[i - 1] : 0)) return i;
    return 0;
}

uint64_t hashBytes(const unsigned char* p, size_t n) {
    // Four lanes, so that the multiplications overlap; each step is one-to-one in its lane, so two runs of
    // bytes that differ in one word never hash alike.
    constexpr uint64_t kOdd = 0x9e3779b97f4a7c15ULL;
    uint64_t lane[4] = {n, n ^ 0x243f6a8885a308d3ULL, n ^ 0x13198a2e03707344ULL, n ^ 0xa4093822299f31d0ULL};
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (size_t k = 0; k < 4; ++k) lane[k] = (lane[k] ^ word(p + i + 8 * k)) * kOdd;
    for (size_t k = 0; i < n; i += 8, ++k) {
        uint64_t last = 0;
        std::memcpy(&last, p + i, std::min<size_t>(8, n - i));
        lane[k] = (lane[k] ^ last) * kOdd;
    }
    uint64_t h = 0;
    for (const uint64_t l : lane) h = (h ^ std::rotl(l, 29)) * kOdd;
    return h ^ (h >> 32);
}

// What is known of the rows of a raster that is never drawn into again, found the first time it is compared
// and kept with it: where each row's ink starts and ends, so that a text's clear margins and the gaps between
// its lines are not read again; and, once it is compared with another raster over the same pixels, a hash of
// each run of its bytes, so that two looks of a block that replace each other page after page read only the
// runs that differ.
struct RowSummary {
    static constexpr size_t kRun = 256;  // bytes
    std::vector<std::pair<int, int>> ink;  // pixels [first, last) of each row that are not clear; none: first == last
    std::vector<uint64_t> hashes;          // row by row, runsOf(row's bytes) a row; none until first needed
    static size_t runsOf(size_t rowBytes) { return (rowBytes + kRun - 1) / kRun; }
};
const cairo_user_data_key_t kRowSummary{};

// The summary of raster `s` (full colour, or a coverage), made now if it has none; null when there is no
// memory for it.
RowSummary* summaryOf(cairo_surface_t* s) {
    if (auto* kept = static_cast<RowSummary*>(cairo_surface_get_user_data(s, &kRowSummary))) return kept;
    const cairo_format_t format = cairo_image_surface_get_format(s);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_A8) return nullptr;
    cairo_surface_flush(s);
    const size_t bytes = format == CAIRO_FORMAT_A8 ? 1 : 4;
    const int h = cairo_image_surface_get_height(s), stride = cairo_image_surface_get_stride(s);
    const size_t rowBytes = static_cast<size_t>(cairo_image_surface_get_width(s)) * bytes;
    const unsigned char* data = cairo_image_surface_get_data(s);
    auto* sum = new RowSummary;
    sum->ink.reserve(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = data + static_cast<ptrdiff_t>(y) * stride;
        const size_t first = firstDifference(row, nullptr, rowBytes);
        const size_t last = first == rowBytes ? first : lastDifference(row, nullptr, rowBytes);
        sum->ink.emplace_back(static_cast<int>(first / bytes), static_cast<int>((last + bytes - 1) / bytes));
    }
    if (cairo_surface_set_user_data(s, &kRowSummary, sum, [](void* d) { delete static_cast<RowSummary*>(d); }) !=
        CAIRO_STATUS_SUCCESS) {
        delete sum;
        return nullptr;
    }
    return sum;
}

// The hashes of the runs of each row of `p`, which has a summary: made the first time they are needed.
const uint64_t* runHashes(const Plane& p) {
    std::vector<uint64_t>& hashes = p.rows->hashes;
    if (hashes.empty()) {
        const size_t rowBytes = static_cast<size_t>(p.at.w) * static_cast<size_t>(p.bytes);
        hashes.reserve(RowSummary::runsOf(rowBytes) * static_cast<size_t>(p.at.h));
        for (int y = 0; y < p.at.h; ++y) {
            const unsigned char* row = p.data + static_cast<ptrdiff_t>(y) * p.stride;
            for (size_t i = 0; i < rowBytes; i += RowSummary::kRun)
                hashes.push_back(hashBytes(row + i, std::min(RowSummary::kRun, rowBytes - i)));
        }
    }
    return hashes.data();
}

// A channel times a coverage, rounded as the compositor rounds it.
uint32_t times(uint32_t c, uint32_t m) {
    const uint32_t t = c * m + 0x80;
    return ((t >> 8) + t) >> 8;
}

// The pixel each coverage of a plane's colour gives, as drawn from its mask.
void coverageTable(const Plane& p, uint32_t (&covered)[256]) {
    if (!p.coverage) return;
    for (uint32_t m = 0; m < 256; ++m) {
        uint32_t v = 0;
        for (int shift = 0; shift < 32; shift += 8) v |= times((p.colour >> shift) & 255, m) << shift;
        covered[m] = v;
    }
}

// Pixel `i` from `row` of plane `p` as the frame takes it, full colour.
uint32_t pixelOf(const Plane& p, const unsigned char* row, size_t i, const uint32_t (&covered)[256]) {
    if (p.coverage) return covered[row[i]];
    uint32_t v;
    std::memcpy(&v, row + i * 4, sizeof v);
    return v;
}

// Where two leaves' pixels differ within `over`, outside its raster a leaf's pixels being clear: on each row,
// from the first pixel that differs to the last, the rows gathered into bands whose rectangles waste little.
std::vector<PixelRect> changedSpans(const Plane& a, const Plane& b, const PixelRect& over, double scale) {
    // Pixels of the two alike when their bytes are: both full colour, or coverage of one colour. Otherwise each
    // pixel is compared as the frame takes it.
    const bool alike = a.coverage == b.coverage && (!a.coverage || a.colour == b.colour);
    uint32_t coveredA[256], coveredB[256];
    if (!alike) {
        coverageTable(a, coveredA);
        coverageTable(b, coveredB);
    }
    std::vector<int> cuts;
    // The first (or, from the right, one past the last) pixel of row `y` in [x0, x1) where the two differ;
    // -1 when none.
    auto scan = [&](int y, int x0, int x1, bool fromLeft) {
        const bool inA = y >= a.at.y && y < a.at.bottom() && x0 >= a.at.x && x1 <= a.at.right();
        const bool inB = y >= b.at.y && y < b.at.bottom() && x0 >= b.at.x && x1 <= b.at.right();
        const size_t n = static_cast<size_t>(x1 - x0);
        auto at = [&](const Plane& p) {
            return p.data + static_cast<ptrdiff_t>(y - p.at.y) * p.stride + static_cast<ptrdiff_t>(x0 - p.at.x) * p.bytes;
        };
        auto against = [&](const Plane& p, const unsigned char* q) -> long {
            const size_t bytes = n * static_cast<size_t>(p.bytes);
            if (fromLeft) {
                const size_t i = firstDifference(at(p), q, bytes);
                return i == bytes ? -1 : static_cast<long>(i / static_cast<size_t>(p.bytes));
            }
            const size_t i = lastDifference(at(p), q, bytes);
            return i == 0 ? -1 : static_cast<long>((i + static_cast<size_t>(p.bytes) - 1) / static_cast<size_t>(p.bytes));
        };
        long found = -1;
        if (inA && inB && alike) {
            found = against(a, at(b));
        } else if (inA && inB) {
            // Pixel by pixel, each as the frame takes it, unless both are clear there (most rows between lines).
            const unsigned char *pa = at(a), *pb = at(b);
            const bool clear = firstDifference(pa, nullptr, n * static_cast<size_t>(a.bytes)) == n * static_cast<size_t>(a.bytes) &&
                               firstDifference(pb, nullptr, n * static_cast<size_t>(b.bytes)) == n * static_cast<size_t>(b.bytes);
            for (size_t k = 0; k < n && !clear; ++k) {
                const size_t i = fromLeft ? k : n - 1 - k;
                if (pixelOf(a, pa, i, coveredA) != pixelOf(b, pb, i, coveredB)) {
                    found = static_cast<long>(fromLeft ? i : i + 1);
                    break;
                }
            }
        } else {
            const long fa = inA ? against(a, nullptr) : -1, fb = inB ? against(b, nullptr) : -1;
            if (fa < 0) found = fb;
            else if (fb < 0) found = fa;
            else found = fromLeft ? std::min(fa, fb) : std::max(fa, fb);
        }
        return found < 0 ? -1 : x0 + static_cast<int>(found);
    };
    // Rows are cut where either raster starts or ends, so that each piece lies wholly inside or outside each.
    for (int x : {over.x, over.right(), a.at.x, a.at.right(), b.at.x, b.at.right()})
        cuts.push_back(std::clamp(x, over.x, over.right()));
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    // A row joins the band above while the band grows by little more than the row's own pixels: a row's worth
    // of width that grows with the scale, so that two lines of a text stay apart at every scale.
    const long slack = std::lround(256 * scale);
    constexpr size_t kMostBands = 4;
    std::vector<PixelRect> bands;
    PixelRect band;
    // Two rasters over the same pixels, alike (two looks of one block): each row compared in one piece.
    const bool together = alike && a.at == b.at && a.at.intersected(over) == a.at;
    const size_t rowBytes = static_cast<size_t>(a.at.w) * static_cast<size_t>(a.bytes);
    const bool summed = together && a.rows && b.rows;
    const uint64_t* hashesA = summed ? runHashes(a) : nullptr;
    const uint64_t* hashesB = summed ? runHashes(b) : nullptr;
    const size_t runs = RowSummary::runsOf(rowBytes);
    // Where a row of `p` may not be clear, in the frame's pixels: all of it without a summary.
    auto inkOf = [](const Plane& p, int y) -> std::pair<int, int> {
        if (y < p.at.y || y >= p.at.bottom()) return {0, 0};
        if (!p.rows) return {p.at.x, p.at.right()};
        const auto [first, last] = p.rows->ink[static_cast<size_t>(y - p.at.y)];
        return {p.at.x + first, p.at.x + last};
    };
    for (int y = over.y; y < over.bottom(); ++y) {
        int first = -1, last = -1;
        if (together) {
            if (y >= a.at.y && y < a.at.bottom()) {
                const size_t row = static_cast<size_t>(y - a.at.y);
                const unsigned char* pa = a.data + static_cast<ptrdiff_t>(row) * a.stride;
                const unsigned char* pb = b.data + static_cast<ptrdiff_t>(row) * b.stride;
                // Only between the first and the last runs whose hashes differ: bytes alike hash alike.
                size_t from = 0, to = rowBytes;
                if (summed) {
                    const uint64_t* ha = hashesA + row * runs;
                    const uint64_t* hb = hashesB + row * runs;
                    size_t r0 = 0, r1 = runs;
                    while (r0 < runs && ha[r0] == hb[r0]) ++r0;
                    while (r1 > r0 && ha[r1 - 1] == hb[r1 - 1]) --r1;
                    from = r0 * RowSummary::kRun;
                    to = std::min(rowBytes, r1 * RowSummary::kRun);
                }
                const size_t i = from < to ? from + firstDifference(pa + from, pb + from, to - from) : to;
                if (i < to) {
                    const size_t bytes = static_cast<size_t>(a.bytes);
                    first = a.at.x + static_cast<int>(i / bytes);
                    last = a.at.x + static_cast<int>((lastDifference(pa, pb, to) + bytes - 1) / bytes);
                }
            }
        } else {
            // Where both are clear they are alike: only from the first ink of either to the last is read.
            const auto ia = inkOf(a, y), ib = inkOf(b, y);
            int lo = INT_MAX, hi = INT_MIN;
            for (const auto& [x0, x1] : {ia, ib})
                if (x0 < x1) lo = std::min(lo, x0), hi = std::max(hi, x1);
            for (size_t i = 0; i + 1 < cuts.size() && first < 0; ++i) {
                const int x0 = std::max(cuts[i], lo), x1 = std::min(cuts[i + 1], hi);
                if (x0 < x1) first = scan(y, x0, x1, true);
            }
            for (size_t i = cuts.size() - 1; i > 0 && first >= 0 && last < 0; --i) {
                const int x0 = std::max(cuts[i - 1], lo), x1 = std::min(cuts[i], hi);
                if (x0 < x1) last = scan(y, x0, x1, false);
            }
        }
        if (first < 0) {
            if (!band.empty()) bands.push_back(band);
            band = {};
            continue;
        }
        const PixelRect row{first, y, last - first, 1};
        const PixelRect joined = band.united(row);
        if (!band.empty() && joined.area() - band.area() - row.area() > slack) {
            bands.push_back(band);
            band = row;
        } else {
            band = joined;
        }
    }
    if (!band.empty()) bands.push_back(band);
    // A few rectangles at most: the two bands that waste least together are joined while there are more.
    while (bands.size() > kMostBands) {
        size_t best = 0;
        long least = -1;
        for (size_t i = 0; i + 1 < bands.size(); ++i) {
            const long waste = bands[i].united(bands[i + 1]).area() - bands[i].area() - bands[i + 1].area();
            if (least < 0 || waste < least) least = waste, best = i;
        }
        bands[best] = bands[best].united(bands[best + 1]);
        bands.erase(bands.begin() + static_cast<long>(best) + 1);
    }
    return bands;
}
}  // namespace

void Renderer::drawChanged(const Stage& stage, const std::vector<PixelRect>& damage) {
    // Drawn aside, then only the blocks that differ from what the buffer holds are copied in: a new screen
    // that covers the stage but changes a little of it (a help page's dimmed picture with its spotlight
    // moved) writes, and shows, only that little.
    const int w = pixelWidth(), h = pixelHeight();
    if (aside_ && (cairo_image_surface_get_width(aside_) != w || cairo_image_surface_get_height(aside_) != h)) {
        cairo_surface_destroy(aside_);
        aside_ = nullptr;
    }
    if (!aside_) aside_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    asideUsed_ = stats_.renders;
    const bool ok = cairo_surface_status(aside_) == CAIRO_STATUS_SUCCESS;
    std::vector<PixelRect> changed;
    for (const PixelRect& r : damage) stats_.composed += static_cast<uint64_t>(r.area());
    if (!ok) {
        // No memory to draw it aside: drawn straight into the buffer, whole.
        cairo_t* cr = cairo_create(target_);
        drawRects(stage, cr, damage);
        cairo_destroy(cr);
        for (const PixelRect& r : damage) stats_.pixels += static_cast<uint64_t>(r.area());
        changed = damage;
    } else {
        cairo_t* cr = cairo_create(aside_);
        drawRects(stage, cr, damage);
        cairo_destroy(cr);
        cairo_surface_flush(aside_);
        cairo_t* into = cairo_create(target_);
        cairo_set_operator(into, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(into, aside_, 0, 0);
        for (const PixelRect& r : damage) {
            // Compared with what the buffer holds now: where rectangles overlap, the first copies the pixels.
            for (const PixelRect& b : changedBlocks(aside_, target_, r)) {
                cairo_rectangle(into, b.x, b.y, b.w, b.h);
                changed.push_back(b);
                stats_.pixels += static_cast<uint64_t>(b.area());
            }
            cairo_fill(into);
            cairo_surface_flush(target_);
        }
        cairo_destroy(into);
    }
    if (!ok) {
        cairo_surface_destroy(aside_);
        aside_ = nullptr;
    }
    drawnRects_ = mergeDamage(std::move(changed), {0, 0, w, h});
}

cairo_surface_t* Renderer::rasterOver(const DisplayObject& o, const PixelRect& bounds, bool snapped) {
    if (bounds.empty()) return nullptr;
    spareUsed_ = stats_.renders;
    cairo_surface_t* s = nullptr;
    for (auto it = spare_.begin(); it != spare_.end(); ++it)
        if (cairo_image_surface_get_width(*it) >= bounds.w && cairo_image_surface_get_height(*it) >= bounds.h) {
            s = *it;
            spare_.erase(it);
            break;
        }
    if (!s) {
        s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bounds.w, bounds.h);
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            return nullptr;
        }
    }
    // The same transforms as the frame applies, one by one, so that the raster found is the one it draws; the
    // surface stands at the bounds' place by whole device pixels.
    cairo_surface_set_device_offset(s, -bounds.x, -bounds.y);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, scale_, scale_);
    std::vector<const DisplayObject*> chain;
    for (const DisplayObject* p = &o; p->parent(); p = p->parent()) chain.push_back(p);
    for (size_t i = chain.size(); i-- > 0;) {
        const Matrix m = chain[i]->localMatrix();
        cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
        cairo_transform(cr, &cm);
    }
    if (snapped) snapToPhase(cr);
    // The raster is copied as it is over what its ink covers; only the edges around that are cleared.
    cairo_matrix_t dm;
    cairo_get_matrix(cr, &dm);
    const Matrix device{dm.xx, dm.yx, dm.xy, dm.yy, dm.x0, dm.y0};
    const PixelRect ink = PixelRect::inside(device.mapRect(o.paintBounds(device.pixelScale())), 1).intersected(bounds);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, bounds.x, bounds.y, bounds.w, bounds.h);
    if (!ink.empty()) cairo_rectangle(cr, ink.x, ink.y, ink.w, ink.h);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    RenderContext rc{cr, scale_, nullptr, 0, &rasters_};
    const bool drawn = rasters_.draw(o, rc, 1);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    if (!drawn) {
        keepSpare(s);
        return nullptr;
    }
    return s;
}

void Renderer::keepSpare(cairo_surface_t* s) {
    if (spare_.size() > kDeparturesKept) cairo_surface_destroy(s);
    else spare_.push_back(s);
}

void Renderer::releaseSpare() {
    for (cairo_surface_t* s : spare_) cairo_surface_destroy(s);
    spare_.clear();
}

Renderer::Pixels Renderer::pixelsOf(const DisplayObject& o, const Matrix& device, bool make) {
    Pixels p;
    if (o.cachesRaster()) {
        cairo_surface_t* s = rasters_.pixelsAt(o, device, scale_, make, p.at);
        if (!s) return {};
        p.surface = cairo_surface_reference(s);
        return p;
    }
    const DisplayObject::OwnPixels own = o.ownPixels(device, make);
    p.surface = own.surface;
    p.at = own.at;
    p.colour = own.colour;
    return p;
}

void Renderer::letGo(Pixels& p) {
    if (!p.surface) return;
    if (p.spare) keepSpare(p.surface);
    else cairo_surface_destroy(p.surface);
    p = {};
}

bool Renderer::depart(const DisplayObject& o) {
    const DrawRecord& rec = o.drawn_;
    if (!target_ || full_ || !rec.drawn || !rec.serial || departures_.size() >= kDeparturesKept || pressedAround(o) ||
        o.contentStamp() != rec.content)
        return false;
    // The raster it was drawn from, as it was drawn: its content is unchanged since.
    Pixels pixels = pixelsOf(o, rec.matrix, false);
    const long frame = static_cast<long>(pixelWidth()) * pixelHeight();
    const bool large = rec.bounds.area() >= frame / kLargeDamageShare;
    if (large && std::count_if(departures_.begin(), departures_.end(), [&](const Departure& d) {
                     return d.bounds.area() >= frame / kLargeDamageShare;
                 }) >= static_cast<long>(kLargeDeparturesKept)) {
        letGo(pixels);
        return false;
    }
    if (!pixels.surface && large && o.cachesRaster()) {
        // Art in tiles is copied whole, drawn where it stands now: only as it was drawn, not moved since.
        Matrix m{scale_, 0, 0, scale_, 0, 0};
        std::vector<const DisplayObject*> chain;
        for (const DisplayObject* p = &o; p; p = p->parent()) chain.push_back(p);
        for (size_t i = chain.size(); i-- > 0;) m = m * chain[i]->localMatrix();
        if (m != rec.placed) return false;
        pixels.surface = rasterOver(o, rec.bounds, rec.snapped);
        pixels.at = rec.bounds;
        pixels.spare = true;
    }
    if (!pixels.surface) return false;
    departures_.push_back({rec.bounds, rec.matrix, rec.context, rec.serial, rec.below, rec.content, pixels, nullptr, false});
    return true;
}

void Renderer::settle(Walk& w) {
    const bool any = !reordered_ && (!departures_.empty() || !w.hidden.empty());
    for (size_t i = 0; i < w.arrivals.size(); ++i) {
        Arrival& a = w.arrivals[i];
        // The leaf below it may itself have arrived and taken another's number.
        uint64_t below = a.below;
        if (i > 0 && w.arrivals[i - 1].serial == below) below = w.arrivals[i - 1].object->drawn_.serial;
        Departure* from = nullptr;
        Pixels now;
        auto match = [&](std::vector<Departure>& gone) {
            for (Departure& d : gone) {
                if (from || d.taken || d.below != below || d.matrix != a.matrix || d.context != a.context) continue;
                if (d.hidden) {
                    // Still in the list: its pixels are looked for once, and only if its content is as drawn.
                    if (d.hidden->contentStamp() == d.content) d.pixels = pixelsOf(*d.hidden, d.matrix, false);
                    d.hidden = nullptr;
                }
                if (!d.pixels.surface) continue;
                now = pixelsOf(*a.object, a.matrix, true);
                if (!now.surface && d.pixels.spare && d.bounds == a.bounds) {
                    now.surface = rasterOver(*a.object, a.bounds, a.snapped);
                    now.at = a.bounds;
                    now.spare = true;
                }
                if (!now.surface) return;
                from = &d;
            }
        };
        if (any) match(departures_);
        if (any && !from) match(w.hidden);
        if (!from) {
            w.damage.push_back(a.bounds);
            continue;
        }
        from->taken = true;
        auto plane = [](const Pixels& p) {
            const bool a8 = cairo_image_surface_get_format(p.surface) == CAIRO_FORMAT_A8;
            return Plane{cairo_image_surface_get_data(p.surface), cairo_image_surface_get_stride(p.surface),
                         a8 ? 1 : 4, p.at, a8, p.colour, p.spare ? nullptr : summaryOf(p.surface)};
        };
        for (const PixelRect& r : changedSpans(plane(from->pixels), plane(now), from->bounds.united(a.bounds), scale_))
            w.damage.push_back(r);
        letGo(now);
        a.object->drawn_.serial = from->serial;
        if (a.above && a.above->below == a.serial) a.above->below = from->serial;
    }
    for (Departure& d : w.hidden) {
        if (!d.taken) w.damage.push_back(d.bounds);
        letGo(d.pixels);
    }
}

void Renderer::dropDepartures() {
    for (Departure& d : departures_) letGo(d.pixels);
    departures_.clear();
    reordered_ = false;
}

// A screen come to rest keeps the rasters it shows and nothing else: those of objects gone and the frame
// kept aside go, and the heap they took is handed back to the system.
void Renderer::release() {
    const size_t held = rasters_.stats().bytes;
    rasters_.trim();
    const bool freed = aside_ || !spare_.empty() || rasters_.stats().bytes < held;
    releaseSpare();
    if (aside_) {
        cairo_surface_destroy(aside_);
        aside_ = nullptr;
    }
    // What else the screen's owner lets go of at rest (the fonts of the texts laid out on the way).
    const bool alsoFreed = atRest_ && atRest_();
    if (freed || alsoFreed) returnFreedMemory();
    else returnFreedMemoryAtRest();  // what the screen's drawing freed on the way
}

const std::vector<PixelRect>& Renderer::render(Stage& stage) {
    drawnRects_.clear();
    if (!target_) return drawnRects_;
    const PixelRect all{0, 0, pixelWidth(), pixelHeight()};
    // A different stage, or one whose colour changed, is drawn whole.
    if (&stage != lastStage_ || lastStageAlive_.expired() != stage.weak_from_this().expired() ||
        stage.backgroundColor != background_)
        full_ = true;
    if (&stage != lastStage_) {
        if (!lastStageAlive_.expired() && lastStage_->renderer_ == this) const_cast<Stage*>(lastStage_)->renderer_ = nullptr;
        dropDepartures();
    }
    // Told of leaves that go only while it is sure to outlive them on this stage's behalf.
    stage.renderer_ = stage.weak_from_this().expired() ? nullptr : this;
    Walk w;
    w.full = full_;
    record(stage, Matrix{scale_, 0, 0, scale_, 0, 0}, 0, all, true, true, w);
    settle(w);
    std::vector<PixelRect> damage = stage.takeDamage();
    for (const Departure& d : departures_)
        if (!d.taken) damage.push_back(d.bounds);
    dropDepartures();
    // Much of the frame left by objects that went (a screen replaced by its like): worth checking what changed.
    long left = 0;
    for (const auto& r : damage) left += r.intersected(all).area();
    const bool replaced = left >= all.area() / kLargeDamageShare;
    if (full_) {
        damage.assign(1, all);
    } else {
        damage.insert(damage.end(), w.damage.begin(), w.damage.end());
    }
    full_ = false;
    lastStage_ = &stage;
    lastStageAlive_ = stage.weak_from_this();
    background_ = stage.backgroundColor;
    drawnRects_ = mergeDamage(std::move(damage), all);
    if (drawnRects_.empty()) {
        if (quiet_ < kQuietRenders && ++quiet_ == kQuietRenders) release();
        return drawnRects_;
    }
    quiet_ = 0;
    cairo_surface_flush(target_);
    if (!w.full && replaced) {
        drawChanged(stage, std::exchange(drawnRects_, {}));
    } else {
        cairo_t* cr = cairo_create(target_);
        drawRects(stage, cr, drawnRects_);
        cairo_destroy(cr);
        for (const auto& r : drawnRects_) {
            stats_.pixels += static_cast<uint64_t>(r.area());
            stats_.composed += static_cast<uint64_t>(r.area());
        }
    }
    cairo_surface_flush(target_);
    if (++stats_.renders % 64 == 0) {
        const size_t held = rasters_.stats().bytes;
        rasters_.trim();
        // The frame kept aside for screens replaced by their like goes when none has come for a while.
        const bool dropAside = aside_ && stats_.renders - asideUsed_ >= 64;
        if (dropAside) {
            cairo_surface_destroy(aside_);
            aside_ = nullptr;
        }
        if (stats_.renders - spareUsed_ >= 64) releaseSpare();
        if (dropAside || held - rasters_.stats().bytes >= kReturnedBytes) returnFreedMemory();
    }
    return drawnRects_;
}

namespace {
void drawWhole(const Stage& stage, cairo_surface_t* into, double scale, RasterCache* rasters) {
    cairo_t* cr = cairo_create(into);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_scale(cr, scale, scale);
    RenderContext rc{cr, scale, nullptr, 0, rasters};
    stage.renderContent(rc);
    cairo_destroy(cr);
    cairo_surface_flush(into);
}
}  // namespace

void Renderer::renderFresh(const Stage& stage, cairo_surface_t* into) {
    // From the vectors alone: a raster kept past a change it should have noticed shows here as it is not.
    drawWhole(stage, into, scale_, nullptr);
}

void Renderer::renderFresh(const Stage& stage, cairo_surface_t* into, RasterCache& rasters) {
    drawWhole(stage, into, scale_, &rasters);
}

}  // namespace rt
