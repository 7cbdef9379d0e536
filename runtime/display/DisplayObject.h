// The display list: objects with a transform, containers that own their children, and the stage.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "runtime/display/Geometry.h"
#include "runtime/display/Press.h"
#include "runtime/events/Event.h"
#include "runtime/util/Json.h"

namespace rt {

class Container;
class Stage;
class RasterCache;
class Renderer;

struct RenderContext {
    cairo_t* cr = nullptr;
    double deviceScale = 1;  // device pixels per stage unit, for crisp text
    // Retained drawing: only objects whose recorded pixels meet this device rectangle are drawn, and
    // nothing painted before `fromOrder` (what an opaque object above hides).
    const PixelRect* clip = nullptr;
    uint32_t fromOrder = 0;
    // Rasters of art that does not change between frames; none: everything is drawn from its vectors.
    RasterCache* rasters = nullptr;
    // When the clip is the bounds of several rectangles drawn at once, those rectangles: only objects that
    // meet one of them are drawn.
    std::span<const PixelRect> parts;
};

// What the renderer last put in the back buffer for an object: where, drawn how. Kept by the object, read
// and written by the one renderer that draws its stage.
struct DrawRecord {
    bool drawn = false;  // a leaf: its pixels are in the buffer; a container: something inside it is
    PixelRect bounds;    // device pixels (a container: all its drawn children)
    PixelRect opaque;    // device pixels it alone covers in full (empty: none)
    Matrix matrix;       // own coordinates to device pixels
    uint64_t context = 0;  // the alphas and masks above it
    uint64_t content = 0;
    uint32_t firstOrder = 0, lastOrder = 0;  // paint order of the leaves it holds
    // Art kept as a raster, while it moves and for a few renders after, is drawn on the phase grid; once
    // still, where it is.
    Matrix placed;       // own coordinates to device pixels, off the grid
    uint8_t still = 0;   // renders since it last moved
    bool snapped = false;
    // Where a leaf stands in the paint order: a number of its own, and that of the leaf drawn just before it
    // (0: none). A leaf that takes over the pixels of one that left takes its number too.
    uint64_t serial = 0, below = 0;
};

// Moves the origin of the context's transform onto the phase grid, where art in motion is drawn.
void snapToPhase(cairo_t* cr);

// Folds a value into a running hash: content stamps made of several fields, the renderer's record of
// the alphas and masks above an object.
inline uint64_t mixHash(uint64_t h, uint64_t v) { return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)); }

class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
public:
    DisplayObject() = default;
    ~DisplayObject() override = default;

    std::string name;  // instance name
    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
    bool visible = true;
    bool mouseEnabled = true;  // false: taps pass through to what lies below
    // A window in the parent's space: the object shows, and takes taps, only inside it (a list that
    // scrolls behind a fixed window, a highlight uncovered step by step).
    std::optional<Rect> mask;
    bool maskAdmits(Point inParent) const { return !mask || mask->contains(inParent); }
    // A button: how it is drawn while a press held on it has the pointer over it (see Press.h). Empty: it
    // shows no pressed face, and a press inside it belongs to the nearest button around it.
    PressedLook pressedLook;
    bool showsPressed() const { return pressedShown_ && pressedLook; }
    void showPressed(bool on) { pressedShown_ = on; }

    virtual std::string className() const { return "DisplayObject"; }
    // What kind of node it is, answered by the class itself: the walks over the list (rendering, hit
    // tests, damage, paths) ask it of every object, where a type test would cost a name compare each.
    virtual const Container* asContainer() const { return nullptr; }
    Container* asContainer() { return const_cast<Container*>(std::as_const(*this).asContainer()); }
    virtual Stage* asStage() { return nullptr; }

    Container* parent() const { return parent_; }
    Stage* stage() const;
    bool onStage() const { return stage() != nullptr; }
    // Visible and every ancestor visible.
    bool visibleOnStage() const;

    Matrix localMatrix() const { return Matrix::compose(x, y, scaleX, scaleY, rotation); }
    Matrix globalMatrix() const;  // to stage coordinates
    Point localToGlobal(Point p) const { return globalMatrix().apply(p); }
    Point globalToLocal(Point p) const { return globalMatrix().inverted().apply(p); }

    // Own content in own coordinates (containers: with their children).
    virtual Rect contentBounds() const { return {}; }
    Rect boundsInParent() const { return localMatrix().mapRect(contentBounds()); }
    Rect boundsOnStage() const { return globalMatrix().mapRect(contentBounds()); }

    // Where its drawing may put ink, in own coordinates, when shown at `pixelScale` device pixels per unit.
    virtual Rect paintBounds(double pixelScale) const { return contentBounds(); }
    // A rectangle (own coordinates) that its drawing covers fully opaque when shown at `pixelScale` device
    // pixels per unit, all but a device pixel at its edges when off the pixel grid; empty when none.
    virtual Rect opaqueBounds(double pixelScale) const { return {}; }
    // Changes with anything that alters what the object draws in its own coordinates. Objects whose
    // drawing changes call contentChanged(). It includes the pressed face of a button around it.
    virtual uint64_t contentStamp() const { return withPressedFace(contentVersion_); }
    // Art that costs more to draw than to copy: the renderer keeps its raster per device transform.
    virtual bool cachesRaster() const { return false; }
    // The pixels a leaf that keeps its own raster (not in the renderer's cache) is drawn from at `device`, as
    // the frame takes them: the surface (referenced for the caller; ARGB, or A8 coverage of `colour`; never
    // drawn into again, so that what is learnt of its rows holds) and where it falls. None when it keeps none,
    // or, unless `make`, when it would have to be made now.
    struct OwnPixels {
        cairo_surface_t* surface = nullptr;
        PixelRect at;
        uint32_t colour = 0;  // of a coverage, premultiplied
    };
    virtual OwnPixels ownPixels(const Matrix& device, bool make) const { return {}; }

    // Draws the object in its own coordinates (the caller has applied its transform). Containers draw
    // their children only.
    virtual void render(RenderContext& rc) const {}
    // Draws with transform, visibility and alpha.
    void renderWithTransform(RenderContext& rc) const;

    // The innermost object to receive a pointer event at this point (local coordinates of the parent).
    virtual DisplayObject* hitTest(Point inParent);
    // Whether the object's own drawing covers the point (own coordinates). Nothing drawn covers nothing.
    virtual bool hitsContent(Point local) const {
        Rect b = contentBounds();
        return !b.empty() && b.contains(local);
    }

    // For the scenario driver's `tree`: text when the object shows text.
    virtual const std::string* shownText() const { return nullptr; }
    // For descriptions of library classes: a text object fills in its text, box and style.
    virtual bool describeText(Json& out) const { return false; }

    // Set by the timeline when it placed the object on a frame range.
    int placementId = -1;

protected:
    void contentChanged() { ++contentVersion_; }
    // `stamp` as it stands, or, while this object or one around it shows a pressed face, a stamp of its own
    // for that face: a press and a release between two renders leave the stamp as it was.
    uint64_t withPressedFace(uint64_t stamp) const;

private:
    friend class Container;
    friend class Renderer;
    Container* parent_ = nullptr;
    uint64_t contentVersion_ = 0;
    bool pressedShown_ = false;
    mutable DrawRecord drawn_;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

class Container : public DisplayObject {
public:
    ~Container() override;
    std::string className() const override { return "Container"; }
    const Container* asContainer() const override { return this; }
    bool mouseChildren = true;  // false: the container itself is the target of taps inside it

    size_t numChildren() const { return children_.size(); }
    DisplayObject* childAt(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    const std::vector<DisplayObjectPtr>& children() const { return children_; }

    DisplayObject* addChild(DisplayObjectPtr child);
    DisplayObject* addChildAt(DisplayObjectPtr child, size_t index);
    DisplayObjectPtr removeChild(DisplayObject* child);
    DisplayObjectPtr removeChildAt(size_t index);
    void removeAllChildren();
    bool contains(const DisplayObject* o) const;
    int childIndex(const DisplayObject* child) const;
    void setChildIndex(DisplayObject* child, size_t index);
    void moveToTop(DisplayObject* child) { setChildIndex(child, children_.size() - 1); }

    DisplayObject* childByName(const std::string& n) const;
    // Names joined by '.', e.g. "Go_screen.Go".
    DisplayObject* childByPath(const std::string& path) const;
    template <class T>
    T* child(const std::string& path) const { return dynamic_cast<T*>(childByPath(path)); }

    Rect contentBounds() const override;
    void render(RenderContext& rc) const override;
    DisplayObject* hitTest(Point inParent) override;

private:
    // The pixels an object (and everything in it) left in the buffer are to be drawn again.
    void forgetDrawn(DisplayObject& o, bool keepRecords);
    std::vector<DisplayObjectPtr> children_;
};

using ContainerPtr = std::shared_ptr<Container>;

class Stage : public Container {
public:
    Stage(double w, double h) : width(w), height(h) {}
    std::string className() const override { return "Stage"; }
    Stage* asStage() override { return this; }
    const double width, height;
    uint32_t backgroundColor = 0x000000;
    // The object under a stage point, or the stage itself when nothing else is there. Outside the stage's
    // rectangle it is always the stage: what waits off screen is out of reach.
    DisplayObject* objectUnder(Point stagePoint);
    // The whole stage drawn afresh from its vectors.
    void renderFrame(cairo_t* cr, double deviceScale) const;
    // The whole stage, with the context's options (scale already applied to rc.cr).
    void renderContent(RenderContext& rc) const;

    // Device pixels where objects were drawn and have since left the display list or changed places in it;
    // the renderer takes them with the rest of a tick's damage.
    void damage(const PixelRect& r);
    std::vector<PixelRect> takeDamage();

    // The button that the pointer's press holds, until it is released; null when none.
    DisplayObject* heldButton() const { return held_.lock().get(); }

private:
    friend void followPointer(Stage& stage, DisplayObject& target, const Event& e);
    friend class Container;
    friend class Renderer;
    std::vector<PixelRect> damage_;
    std::weak_ptr<DisplayObject> held_;
    // The renderer that draws it, told of art that leaves and of changes to the paint order.
    Renderer* renderer_ = nullptr;
};

// Capture / target / bubble over the target's ancestors, fixed when the dispatch starts.
void dispatchOnDisplayList(DisplayObject& target, Event& e);

// Makes an object of class T and returns it as shared (the display list shares ownership).
template <class T, class... A>
std::shared_ptr<T> make(A&&... a) {
    return std::make_shared<T>(std::forward<A>(a)...);
}

}  // namespace rt
