#include "runtime/display/Renderer.h"

#include <algorithm>
#include <atomic>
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

uint64_t bitsOf(double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}
uint64_t mix(uint64_t h, double v) { return mixHash(h, bitsOf(v)); }

double pixelScaleOf(const Matrix& m) { return std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d)); }

// A transform that moves by whole device pixels and does not scale: edges fall on pixel boundaries.
bool onGrid(const Matrix& m) {
    return m.a == 1 && m.d == 1 && m.b == 0 && m.c == 0 && m.tx == std::floor(m.tx) && m.ty == std::floor(m.ty);
}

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
        auto next = std::next(it);
        if (it->alive.expired()) drop(it);
        it = next;
    }
    evictOverLimit();
}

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

bool RasterCache::draw(const DisplayObject& o, RenderContext& rc, double alpha) {
    std::weak_ptr<const DisplayObject> alive = o.weak_from_this();
    if (alive.expired() || maxBytes_ == 0) return false;
    cairo_t* cr = rc.cr;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    constexpr double kFar = 1 << 28;  // whole-pixel offsets stay well inside an int
    if (!(std::fabs(m.x0) < kFar && std::fabs(m.y0) < kFar)) return false;
    const double ix = std::floor(m.x0), iy = std::floor(m.y0);
    const double fx = m.x0 - ix, fy = m.y0 - iy;
    const uint64_t content = o.contentStamp();
    Order::iterator found = order_.end(), oldest = order_.end();
    size_t mine = 0;
    std::vector<Order::iterator> stale;
    auto range = index_.equal_range(&o);
    for (auto j = range.first; j != range.second; ++j) {
        Entry& x = *j->second;
        if (x.alive.lock().get() != &o || x.content != content) {
            stale.push_back(j->second);  // another object at the same address, or drawn otherwise since
        } else if (x.a == m.xx && x.b == m.yx && x.c == m.xy && x.d == m.yy && x.fx == fx && x.fy == fy) {
            found = j->second;
        } else {
            ++mine;
            if (oldest == order_.end() || x.used < oldest->used) oldest = j->second;
        }
    }
    for (auto it : stale) drop(it);
    if (found != order_.end()) {
        order_.splice(order_.begin(), order_, found);
        ++stats_.hits;
    } else {
        Matrix dm{m.xx, m.yx, m.xy, m.yy, fx, fy};
        PixelRect r = PixelRect::covering(dm.mapRect(o.paintBounds(pixelScaleOf(dm))), 1);
        if (r.empty() || static_cast<size_t>(r.area()) * 4 > maxBytes_) return false;
        if (mine >= kPhasesPerObject) drop(oldest);
        Entry n;
        n.object = &o;
        n.alive = alive;
        n.content = content;
        n.a = m.xx, n.b = m.yx, n.c = m.xy, n.d = m.yy, n.fx = fx, n.fy = fy;
        n.area = r;
        n.columns = (r.w + kTile - 1) / kTile;
        n.tiles.assign(static_cast<size_t>(n.columns) * static_cast<size_t>((r.h + kTile - 1) / kTile), nullptr);
        order_.push_front(std::move(n));
        index_.emplace(&o, order_.begin());
    }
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
        if (used == 0xFFFFFFFF && std::memcmp(ra, rb, static_cast<size_t>(w) * 4) == 0) continue;
        for (int x = 0; x < w; ++x) {
            const uint32_t pa = ra[x] & used, pb = rb[x] & used;
            if (pa == pb) continue;
            for (int shift = 0; shift < 32; shift += 8) {
                const int diff = std::abs(static_cast<int>((pa >> shift) & 255) - static_cast<int>((pb >> shift) & 255));
                if (diff > d.most) d = {diff, x, y, pa, pb};
            }
        }
    }
    return d;
}

// ---- renderer ----

struct Renderer::Walk {
    bool full = false;
    uint32_t order = 0;
    uint64_t last = 0;  // the serial of the leaf last recorded as drawn
    std::vector<PixelRect> damage;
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
        b = PixelRect::covering(m.mapRect(o.paintBounds(pixelScaleOf(m))), kMargin).intersected(clip);
        here = !b.empty();
    }
    if (!here) {
        if (rec.drawn) w.damage.push_back(rec.bounds);
        rec.drawn = false;
        return;
    }
    const uint64_t content = o.contentStamp();
    const uint32_t order = ++w.order;
    PixelRect opaque;
    if (solid && m.upright()) {
        Rect ob = o.opaqueBounds(pixelScaleOf(m));
        if (!ob.empty()) opaque = PixelRect::inside(m.mapRect(ob), onGrid(m) ? 0 : 1).intersected(clip);
    }
    uint64_t taken = 0;
    if (!w.full && (!rec.drawn || rec.matrix != m || rec.context != context || rec.content != content || rec.bounds != b)) {
        if (rec.drawn) w.damage.push_back(rec.bounds);
        else taken = takeOver(o, m, context, b, rec.snapped, w);
        if (!taken) w.damage.push_back(b);
    }
    static std::atomic<uint64_t> serials{0};
    if (taken) rec.serial = taken;
    else if (!rec.serial) rec.serial = ++serials;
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

void Renderer::drawRect(const Stage& stage, cairo_t* cr, const PixelRect& r, int depth) {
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
                if (!p.empty()) drawRect(stage, cr, p, depth + 1);
            return;
        }
    }
    cairo_save(cr);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);
    cairo_scale(cr, scale_, scale_);
    const DisplayObject* top = occluder(stage, r, r.area());
    RenderContext rc{cr, scale_, &r, top ? top->drawn_.firstOrder : 0, &rasters_};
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
    for (const PixelRect& r : damage) {
        stats_.composed += static_cast<uint64_t>(r.area());
        if (!ok) {
            // No memory to draw it aside: drawn straight into the buffer, whole.
            cairo_t* cr = cairo_create(target_);
            drawRect(stage, cr, r);
            cairo_destroy(cr);
            changed.push_back(r);
            stats_.pixels += static_cast<uint64_t>(r.area());
            continue;
        }
        cairo_t* cr = cairo_create(aside_);
        drawRect(stage, cr, r);
        cairo_destroy(cr);
        cairo_surface_flush(aside_);
        std::vector<PixelRect> blocks = changedBlocks(aside_, target_, r);
        cairo_t* into = cairo_create(target_);
        cairo_set_operator(into, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(into, aside_, 0, 0);
        for (const PixelRect& b : blocks) {
            cairo_rectangle(into, b.x, b.y, b.w, b.h);
            changed.push_back(b);
            stats_.pixels += static_cast<uint64_t>(b.area());
        }
        cairo_fill(into);
        cairo_destroy(into);
    }
    if (!ok) {
        cairo_surface_destroy(aside_);
        aside_ = nullptr;
    }
    drawnRects_ = mergeDamage(std::move(changed), {0, 0, w, h});
}

namespace {
// Whether `o` shows a pressed face, its own or one around it: drawn then from its raster and that face.
bool pressedAround(const DisplayObject& o) {
    for (const DisplayObject* p = &o; p; p = p->parent())
        if (p->showsPressed()) return true;
    return false;
}
// Departed leaves kept for a render at most: a screen replaced holds a few large ones.
constexpr size_t kDeparturesKept = 8;
}  // namespace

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
    const PixelRect ink = PixelRect::inside(device.mapRect(o.paintBounds(pixelScaleOf(device))), 1).intersected(bounds);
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

bool Renderer::depart(const DisplayObject& o) {
    const DrawRecord& rec = o.drawn_;
    // Only large art is kept: a small leaf's pixels cost less to draw again than to keep and compare, and
    // most of what leaves is not replaced.
    const long frame = static_cast<long>(pixelWidth()) * pixelHeight();
    if (!target_ || full_ || !rec.drawn || !rec.serial || rec.bounds.area() < frame / kLargeDamageShare ||
        !o.cachesRaster() || departures_.size() >= kDeparturesKept || pressedAround(o) || o.contentStamp() != rec.content)
        return false;
    // Only as it was drawn: moved or changed since, its raster is not what the buffer holds.
    Matrix m{scale_, 0, 0, scale_, 0, 0};
    std::vector<const DisplayObject*> chain;
    for (const DisplayObject* p = &o; p; p = p->parent()) chain.push_back(p);
    for (size_t i = chain.size(); i-- > 0;) m = m * chain[i]->localMatrix();
    if (m != rec.placed) return false;
    cairo_surface_t* pixels = rasterOver(o, rec.bounds, rec.snapped);
    if (!pixels) return false;
    departures_.push_back({rec.bounds, rec.matrix, rec.context, rec.serial, rec.below, pixels, false});
    return true;
}

uint64_t Renderer::takeOver(const DisplayObject& o, const Matrix& m, uint64_t context, const PixelRect& bounds,
                            bool snapped, Walk& w) {
    if (departures_.empty() || reordered_ || !o.cachesRaster() || pressedAround(o)) return 0;
    for (Departure& d : departures_) {
        // The same place among the leaves that stay (their order unchanged), drawn through the same transform,
        // alphas and masks: where the two rasters agree, the pixels are those already in the buffer.
        if (d.taken || d.below != w.last || d.matrix != m || d.context != context || d.bounds != bounds) continue;
        cairo_surface_t* now = rasterOver(o, bounds, snapped);
        if (!now) return 0;
        d.taken = true;
        for (PixelRect r : changedBlocks(d.pixels, now, {0, 0, bounds.w, bounds.h})) {
            r.x += bounds.x;
            r.y += bounds.y;
            w.damage.push_back(r);
        }
        keepSpare(now);
        return d.serial;
    }
    return 0;
}

void Renderer::dropDepartures() {
    for (Departure& d : departures_) keepSpare(d.pixels);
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
        for (const auto& r : drawnRects_) {
            drawRect(stage, cr, r);
            stats_.pixels += static_cast<uint64_t>(r.area());
            stats_.composed += static_cast<uint64_t>(r.area());
        }
        cairo_destroy(cr);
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
