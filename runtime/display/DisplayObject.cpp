#include "runtime/display/DisplayObject.h"

#include <algorithm>

#include "runtime/display/Renderer.h"

namespace rt {

Stage* DisplayObject::stage() const {
    const DisplayObject* o = this;
    while (o->parent_) o = o->parent_;
    return const_cast<DisplayObject*>(o)->asStage();
}

bool DisplayObject::visibleOnStage() const {
    for (const DisplayObject* o = this; o; o = o->parent_)
        if (!o->visible) return false;
    return onStage();
}

Matrix DisplayObject::globalMatrix() const {
    Matrix m = localMatrix();
    for (const Container* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
    return m;
}

void snapToPhase(cairo_t* cr) {
    cairo_matrix_t dm;
    cairo_get_matrix(cr, &dm);
    const Matrix grid = snappedToPhase({dm.xx, dm.yx, dm.xy, dm.yy, dm.x0, dm.y0});
    dm.x0 = grid.tx;
    dm.y0 = grid.ty;
    cairo_set_matrix(cr, &dm);
}

void DisplayObject::renderWithTransform(RenderContext& rc) const {
    const double shown = shownAlpha(alpha);
    if (!visible || !(shown > 0)) return;
    // Retained drawing: the renderer has just recorded what is shown where; the rest is left as it is.
    if (rc.clip && (!drawn_.drawn || !drawn_.bounds.intersects(*rc.clip) || drawn_.lastOrder < rc.fromOrder)) return;
    if (rc.parts.size() > 1 &&
        std::none_of(rc.parts.begin(), rc.parts.end(), [&](const PixelRect& p) { return drawn_.bounds.intersects(p); }))
        return;
    Matrix m = localMatrix();
    // A transform that flattens the object to nothing draws nothing (and would put Cairo in an error state).
    if (m.determinant() == 0) return;
    cairo_t* cr = rc.cr;
    cairo_save(cr);
    if (mask) {
        cairo_rectangle(cr, mask->x, mask->y, mask->width, mask->height);
        cairo_clip(cr);
    }
    cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
    cairo_transform(cr, &cm);
    const bool raster = cachesRaster();
    // On the phase grid while it moves, from its raster or its vectors alike.
    if (raster && drawn_.snapped) snapToPhase(cr);
    if (showsPressed()) {
        // The pressed look is given the normal drawing and paints the face in its place; the alpha goes on
        // the face as a whole.
        cairo_push_group(cr);
        if (!(raster && rc.rasters && rc.rasters->draw(*this, rc, 1))) render(rc);
        cairo_pattern_t* normal = cairo_pop_group(cr);
        if (shown < 1) cairo_push_group(cr);
        cairo_save(cr);
        pressedLook(cr, normal, contentBounds());
        cairo_restore(cr);
        if (shown < 1) {
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, shown);
        }
        cairo_pattern_destroy(normal);
    } else if (raster && rc.rasters && rc.rasters->draw(*this, rc, shown)) {
        // Drawn from its raster, with its alpha.
    } else if (shown < 1) {
        // Compose the object alone, then blend it once, so overlapping parts do not show through.
        cairo_push_group(cr);
        render(rc);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, shown);
    } else {
        render(rc);
    }
    cairo_restore(cr);
}

uint64_t DisplayObject::withPressedFace(uint64_t stamp) const {
    for (const DisplayObject* o = this; o; o = o->parent_)
        if (o->showsPressed()) return mixHash(stamp, 0x5052455353ULL);
    return stamp;
}

namespace {
// The point in the object's own coordinates; none when the object is scaled to nothing (it covers no area).
bool toLocal(const DisplayObject& o, Point inParent, Point& local) {
    Matrix m = o.localMatrix();
    if (m.a * m.d - m.b * m.c == 0) return false;
    local = m.inverted().apply(inParent);
    return true;
}

// Whether anything the object shows covers the point, whatever the mouse flags inside it.
bool covers(const DisplayObject& o, Point inParent) {
    Point local;
    if (!o.visible || !o.maskAdmits(inParent) || !toLocal(o, inParent, local)) return false;
    if (const Container* c = o.asContainer()) {
        for (const auto& child : c->children())
            if (covers(*child, local)) return true;
        return false;
    }
    return o.hitsContent(local);
}
}  // namespace

DisplayObject* DisplayObject::hitTest(Point inParent) {
    Point local;
    if (!visible || !maskAdmits(inParent) || !toLocal(*this, inParent, local)) return nullptr;
    if (!hitsContent(local)) return nullptr;
    return mouseEnabled ? this : nullptr;
}

Container::~Container() {
    // Children held elsewhere outlive their container: they must not point at it.
    for (const auto& c : children_) c->parent_ = nullptr;
}

DisplayObject* Container::addChild(DisplayObjectPtr child) { return addChildAt(std::move(child), children_.size()); }

DisplayObject* Container::addChildAt(DisplayObjectPtr child, size_t index) {
    if (!child || child.get() == this) return nullptr;
    if (child->parent_) child->parent_->removeChild(child.get());
    index = std::min(index, children_.size());
    child->parent_ = this;
    children_.insert(children_.begin() + static_cast<long>(index), child);
    return child.get();
}

DisplayObjectPtr Container::removeChild(DisplayObject* child) {
    int i = childIndex(child);
    return i < 0 ? nullptr : removeChildAt(static_cast<size_t>(i));
}

void Container::forgetDrawn(DisplayObject& o, bool keepRecords) {
    Stage* s = stage();
    if (!s) return;
    // Moved within the list: what covered what may have changed, which no record shows.
    if (keepRecords && s->renderer_) s->renderer_->orderChanged();
    std::vector<DisplayObject*> todo{&o};
    while (!todo.empty()) {
        DisplayObject* at = todo.back();
        todo.pop_back();
        if (!at->drawn_.drawn) continue;
        if (Container* c = at->asContainer()) {
            for (const auto& child : c->children_) todo.push_back(child.get());
        } else if (keepRecords || !s->renderer_ || !s->renderer_->depart(*at)) {
            s->damage(at->drawn_.bounds);
        }
        if (!keepRecords) at->drawn_.drawn = false;
    }
}

DisplayObjectPtr Container::removeChildAt(size_t index) {
    if (index >= children_.size()) return nullptr;
    DisplayObjectPtr c = children_[index];
    forgetDrawn(*c, false);
    children_.erase(children_.begin() + static_cast<long>(index));
    c->parent_ = nullptr;
    return c;
}

void Container::removeAllChildren() {
    while (!children_.empty()) removeChildAt(children_.size() - 1);
}

bool Container::contains(const DisplayObject* o) const {
    for (; o; o = o->parent()) if (o == this) return true;
    return false;
}

int Container::childIndex(const DisplayObject* child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return static_cast<int>(i);
    return -1;
}

void Container::setChildIndex(DisplayObject* child, size_t index) {
    int i = childIndex(child);
    if (i < 0) return;
    DisplayObjectPtr c = children_[static_cast<size_t>(i)];
    children_.erase(children_.begin() + i);
    index = std::min(index, children_.size());
    if (index != static_cast<size_t>(i)) forgetDrawn(*c, true);  // it now covers, or is covered by, others
    children_.insert(children_.begin() + static_cast<long>(index), c);
}

DisplayObject* Container::childByName(const std::string& n) const {
    for (const auto& c : children_)
        if (c->name == n) return c.get();
    return nullptr;
}

DisplayObject* Container::childByPath(const std::string& path) const {
    const Container* at = this;
    size_t start = 0;
    while (true) {
        size_t dot = path.find('.', start);
        DisplayObject* o = at->childByName(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (!o || dot == std::string::npos) return o;
        at = o->asContainer();
        if (!at) return nullptr;
        start = dot + 1;
    }
}

Rect Container::contentBounds() const {
    Rect r;
    for (const auto& c : children_) r = r.united(c->boundsInParent());
    return r;
}

void Container::render(RenderContext& rc) const {
    // A snapshot: rendering never changes the list, but keep children alive while drawing.
    for (const auto& c : children_) c->renderWithTransform(rc);
}

DisplayObject* Container::hitTest(Point inParent) {
    Point local;
    if (!visible || !maskAdmits(inParent) || !toLocal(*this, inParent, local)) return nullptr;
    if (!mouseChildren) {
        // The container stands for everything inside it, decoration included.
        if (!mouseEnabled) return nullptr;
        for (const auto& c : children_)
            if (covers(*c, local)) return this;
        return nullptr;
    }
    for (size_t i = children_.size(); i-- > 0;) {
        DisplayObject* hit = children_[i]->hitTest(local);
        if (hit) return hit;
    }
    return nullptr;
}

DisplayObject* Stage::objectUnder(Point p) {
    if (!(p.x >= 0 && p.x < width && p.y >= 0 && p.y < height)) return this;
    for (size_t i = numChildren(); i-- > 0;) {
        DisplayObject* hit = childAt(i)->hitTest(p);
        if (hit) return hit;
    }
    return this;
}

void Stage::renderFrame(cairo_t* cr, double deviceScale) const {
    cairo_save(cr);
    cairo_scale(cr, deviceScale, deviceScale);
    RenderContext rc{cr, deviceScale};
    renderContent(rc);
    cairo_restore(cr);
}

void Stage::renderContent(RenderContext& rc) const {
    cairo_t* cr = rc.cr;
    cairo_set_source_rgb(cr, ((backgroundColor >> 16) & 255) / 255.0, ((backgroundColor >> 8) & 255) / 255.0,
                         (backgroundColor & 255) / 255.0);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    render(rc);
}

void Stage::damage(const PixelRect& r) {
    if (r.empty()) return;
    // Many removals between two renders (a long headless run) are kept as one rectangle.
    if (damage_.size() >= 256) {
        PixelRect all = r;
        for (const auto& d : damage_) all = all.united(d);
        damage_.assign(1, all);
        return;
    }
    damage_.push_back(r);
}

std::vector<PixelRect> Stage::takeDamage() {
    std::vector<PixelRect> out;
    out.swap(damage_);
    return out;
}

void dispatchOnDisplayList(DisplayObject& target, Event& e) {
    // The path is fixed at the start; objects removed meanwhile are kept alive until the dispatch ends.
    std::vector<std::shared_ptr<DisplayObject>> path;
    for (Container* p = target.parent(); p; p = p->parent()) path.push_back(p->shared_from_this());
    auto keepTarget = target.shared_from_this();
    e.target = &target;
    // The stage, if the target is on one, is at the end of the path and lives as long as it.
    Stage* stage = (path.empty() ? target : *path.back()).asStage();

    e.phase = Phase::Capture;
    for (auto it = path.rbegin(); it != path.rend() && !e.propagationStopped; ++it) {
        e.currentTarget = it->get();
        (*it)->invokeListeners(e);
    }
    if (!e.propagationStopped) {
        e.phase = Phase::Target;
        e.currentTarget = &target;
        target.invokeListeners(e);
    }
    if (e.bubbles) {
        e.phase = Phase::Bubble;
        for (auto it = path.begin(); it != path.end() && !e.propagationStopped; ++it) {
            e.currentTarget = it->get();
            (*it)->invokeListeners(e);
        }
    }
    e.phase = Phase::None;
    e.currentTarget = nullptr;
    if (stage) followPointer(*stage, target, e);
}

}  // namespace rt
