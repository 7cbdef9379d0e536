/*
 * Moves a playhead over numbered frames and keeps the placed children in step with it. Ticks,
 * jumps and steps all change frame through enterFrame, which sets the frame, updates the
 * placements and then runs the frame's script, so a script finds the new frame's children in
 * place. ClipRegistry delivers the ticks to clips by serial, and ClassLibrary is a separate table
 * of factories by name.
 */
#include "runtime/timeline/Clip.h"

#include <algorithm>

#include "runtime/Runtime.h"

namespace rt {

Clip::Clip(int totalFrames)
    : totalFrames_(std::max(1, totalFrames)), registry_(Runtime::current().clipsHandle()) {
    scenes_.push_back({"Scene 1", 1, totalFrames_});
    serial_ = registry_.lock()->add(this);
}

Clip::~Clip() {
    // The registry is held weakly, so a clip that outlives it has nothing to leave.
    if (auto r = registry_.lock()) r->remove(serial_);
}

uint64_t ClipRegistry::add(Clip* clip) {
    uint64_t serial = nextSerial_++;
    clips_[serial] = clip;
    return serial;
}

void ClipRegistry::advanceAll() {
    // Serials are copied first because advancing a clip can run scripts that create or destroy
    // clips, which changes the map during the walk.
    std::vector<uint64_t> serials;
    serials.reserve(clips_.size());
    for (const auto& [serial, clip] : clips_) serials.push_back(serial);
    for (uint64_t serial : serials) {
        auto it = clips_.find(serial);
        if (it == clips_.end()) continue;  // gone during this tick
        // Holds the clip alive through its own advance. A clip that no shared_ptr owns yields null
        // here and is not advanced.
        std::shared_ptr<DisplayObject> keep = it->second->weak_from_this().lock();
        if (keep) it->second->advance();
    }
}

void Clip::setScenes(std::vector<Scene> scenes) {
    // Ignoring an empty list keeps at least one scene, which currentScene needs for its fallback
    // to the last one.
    if (!scenes.empty()) scenes_ = std::move(scenes);
}

const Scene& Clip::currentScene() const {
    for (const auto& s : scenes_)
        if (currentFrame_ >= s.firstFrame && currentFrame_ < s.firstFrame + s.numFrames) return s;
    return scenes_.back();
}

int Clip::sceneStart(const std::string& scene) const {
    for (const auto& s : scenes_)
        if (s.name == scene) return s.firstFrame;
    return -1;
}

void Clip::addLabel(const std::string& name, int frame) {
    FrameLabel l{name, frame};
    // Inserts after labels already on the same frame, so of several on one frame currentLabel
    // returns the one added last.
    auto at = std::upper_bound(labels_.begin(), labels_.end(), l,
                               [](const FrameLabel& a, const FrameLabel& b) { return a.frame < b.frame; });
    labels_.insert(at, l);
}

const FrameLabel* Clip::currentLabel() const {
    const FrameLabel* found = nullptr;
    for (const auto& l : labels_)
        if (l.frame <= currentFrame_) found = &l;
    return found;
}

// A second script for the same frame replaces the first. Adding one to the current frame does not
// run it until that frame is entered again.
void Clip::addFrameScript(int frame, std::function<void()> script) { scripts_[frame] = std::move(script); }

Placement& Clip::place(int firstIndex, int lastIndex, std::function<DisplayObjectPtr()> make, std::string tag,
                       int group) {
    Placement p;
    p.first = firstIndex;
    p.last = lastIndex;
    p.make = std::move(make);
    p.tag = std::move(tag);
    p.group = group;
    placements_.push_back(std::move(p));
    // The reference points into a vector, so a later call to place may invalidate it.
    return placements_.back();
}

void Clip::finishPlacement() { updatePlacements(); }

DisplayObject* Clip::placedObject(size_t i) {
    if (i >= placements_.size()) return nullptr;
    Placement& p = placements_[i];
    if (p.instance) return p.instance.get();
    // The prototype never joins the display list; it is reused on later calls while the placement
    // has no instance.
    if (!p.prototype) p.prototype = p.make();
    return p.prototype.get();
}

int Clip::clampFrame(int f) const { return std::clamp(f, 1, totalFrames_); }

void Clip::updatePlacements() {
    // Frames count from 1 and placement ranges from 0: a placement over 4 to 9 shows on frames 5
    // to 10. An instance still in range is kept, not remade.
    const int index = currentFrame_ - 1;
    for (size_t i = 0; i < placements_.size(); ++i) {
        Placement& p = placements_[i];
        bool inRange = index >= p.first && index <= p.last;
        if (!inRange && p.instance) {
            removeChild(p.instance.get());
            p.instance.reset();
        }
    }
    for (size_t i = 0; i < placements_.size(); ++i) {
        Placement& p = placements_[i];
        bool inRange = index >= p.first && index <= p.last;
        if (inRange && !p.instance) {
            p.instance = p.make();
            // A factory that returns null is asked again on the next update in range.
            if (!p.instance) continue;
            p.instance->placementId = static_cast<int>(i);
            addChildAt(p.instance, placedChildIndex(i));
        }
    }
}

size_t Clip::placedChildIndex(size_t placement) const {
    // Placed objects keep the order of their placement, below anything added by code: just above the
    // nearest earlier placement shown, else just below the nearest later one, else at the bottom. Only the
    // current instances of this clip's placements count, wherever code has moved other objects.
    auto placedAs = [&](const DisplayObject* o) -> long {
        int id = o->placementId;
        if (id < 0 || static_cast<size_t>(id) >= placements_.size()) return -1;
        // The id alone is not enough, as a child from another clip may carry the same number.
        return placements_[static_cast<size_t>(id)].instance.get() == o ? id : -1;
    };
    size_t at = 0;
    bool earlier = false;
    // The last match wins. With placements 0 and 3 at child indexes 0 and 1, placement 2 gets
    // index 1 and goes between them.
    for (size_t k = 0; k < numChildren(); ++k) {
        long id = placedAs(childAt(k));
        if (id >= 0 && static_cast<size_t>(id) < placement) at = k + 1, earlier = true;
    }
    if (earlier) return at;
    for (size_t k = 0; k < numChildren(); ++k)
        if (placedAs(childAt(k)) > static_cast<long>(placement)) return k;
    return 0;
}

void Clip::enterFrame(int frame) {
    currentFrame_ = frame;
    updatePlacements();
    auto it = scripts_.find(frame);
    if (it != scripts_.end()) {
        auto keep = weak_from_this().lock();  // a script may remove this clip from the display list
        // Runs a copy, because the script may replace its own entry through addFrameScript. If it
        // jumps to another frame, that frame's script runs nested inside this call.
        auto script = it->second;
        script();
    }
}

void Clip::gotoAndPlay(int frame) {
    // Set before entering the frame, so a stop() in its script stands. A jump to the current frame
    // changes only this flag: no script runs and no child is remade.
    playing_ = true;
    frame = clampFrame(frame);
    if (frame != currentFrame_) enterFrame(frame);
}

void Clip::gotoAndStop(int frame) {
    playing_ = false;
    frame = clampFrame(frame);
    if (frame != currentFrame_) enterFrame(frame);
}

void Clip::gotoAndPlay(int frame, const std::string& scene) {
    int start = sceneStart(scene);
    // Frame 3 of a scene starting at 11 is frame 13. The result is clamped to the timeline, not to
    // the scene; an unknown scene leaves the clip as it was.
    if (start > 0) gotoAndPlay(start + frame - 1);
}

void Clip::gotoAndStop(int frame, const std::string& scene) {
    int start = sceneStart(scene);
    if (start > 0) gotoAndStop(start + frame - 1);
}

void Clip::nextFrame() {
    playing_ = false;
    if (currentFrame_ < totalFrames_) enterFrame(currentFrame_ + 1);
}

void Clip::prevFrame() {
    playing_ = false;
    if (currentFrame_ > 1) enterFrame(currentFrame_ - 1);
}

void Clip::nextScene() {
    const Scene& s = currentScene();
    // Found by frame arithmetic, not list order: a scene of 10 frames from 11 leads to 21. Past
    // the last frame nothing happens.
    int next = s.firstFrame + s.numFrames;
    if (next <= totalFrames_) gotoAndPlay(next);
}

void Clip::prevScene() {
    const Scene& s = currentScene();
    // Starts at 1 because the first scene in the list has none before it.
    for (size_t i = 1; i < scenes_.size(); ++i)
        if (scenes_[i].firstFrame == s.firstFrame) {
            gotoAndPlay(scenes_[i - 1].firstFrame);
            return;
        }
}

void Clip::advance() {
    // A clip of one frame is never re-entered, so its script does not repeat on each tick.
    if (!playing_ || totalFrames_ <= 1) return;
    enterFrame(currentFrame_ >= totalFrames_ ? 1 : currentFrame_ + 1);
}

ClassLibrary& ClassLibrary::instance() {
    // Never deleted, so it can still be used while other static objects are destroyed at exit.
    static auto* lib = new ClassLibrary;
    return *lib;
}

void ClassLibrary::add(const std::string& name, Factory f) { factories_[name] = std::move(f); }

DisplayObjectPtr ClassLibrary::create(const std::string& name) const {
    auto it = factories_.find(name);
    if (it == factories_.end()) return nullptr;
    return it->second();
}

std::vector<std::string> ClassLibrary::names() const {
    std::vector<std::string> out;
    for (const auto& [n, f] : factories_) out.push_back(n);
    return out;
}

}  // namespace rt
