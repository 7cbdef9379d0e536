// A timeline clip: numbered frames (from 1), scenes, frame labels, frame scripts, and children placed on
// ranges of frame indexes (from 0, both ends included) that are made anew on every entry into their range.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/DisplayObject.h"

namespace rt {

class ClipRegistry;

struct FrameLabel {
    std::string name;
    int frame;  // frame number, from 1
};

struct Scene {
    std::string name;
    int firstFrame;  // frame number on the whole timeline
    int numFrames;
};

// One child on a range of frame indexes; `make` builds a fresh object on every entry into the range.
struct Placement {
    int first = 0, last = 0;  // frame indexes
    std::function<DisplayObjectPtr()> make;
    std::string tag;  // what the object is to its clip (for descriptions), e.g. "line"
    int group = 0;    // a number within the tag, e.g. the line it belongs to
    DisplayObjectPtr instance;  // the object while the playhead is in range
    DisplayObjectPtr prototype;  // one instance kept for descriptions, made on first use
};

class Clip : public Container {
public:
    explicit Clip(int totalFrames = 1);
    ~Clip() override;
    std::string className() const override { return "Clip"; }

    int totalFrames() const { return totalFrames_; }
    int currentFrame() const { return currentFrame_; }
    bool isPlaying() const { return playing_; }

    void play() { playing_ = true; }
    void stop() { playing_ = false; }
    void gotoAndPlay(int frame);
    void gotoAndStop(int frame);
    void gotoAndPlay(int frame, const std::string& scene);
    void gotoAndStop(int frame, const std::string& scene);
    void nextFrame();  // one frame on, and stop
    void prevFrame();  // one frame back, and stop
    void nextScene();  // first frame of the next scene, and play
    void prevScene();

    // Scenes: by default one scene over the whole timeline.
    void setScenes(std::vector<Scene> scenes);
    const std::vector<Scene>& scenes() const { return scenes_; }
    const Scene& currentScene() const;
    int frameInScene() const { return currentFrame_ - currentScene().firstFrame + 1; }

    void addLabel(const std::string& name, int frame);
    const std::vector<FrameLabel>& labels() const { return labels_; }  // in frame order
    // The label at or before the playhead; null when there is none.
    const FrameLabel* currentLabel() const;

    // The script runs every time the playhead enters the frame: by playing, by a jump or by a step.
    void addFrameScript(int frame, std::function<void()> script);

    // Content of the timeline. Call finishPlacement once all is placed: it builds the objects of the
    // frame the clip stands on.
    Placement& place(int firstIndex, int lastIndex, std::function<DisplayObjectPtr()> make, std::string tag = {},
                     int group = 0);
    void finishPlacement();
    const std::vector<Placement>& placements() const { return placements_; }
    // The object a placement shows (the current instance, or a kept prototype when out of range).
    DisplayObject* placedObject(size_t i);

    // The frame loop calls this once per tick for every playing clip.
    void advance();

protected:
    void setTotalFrames(int n) { totalFrames_ = std::max(1, n); }

private:
    void enterFrame(int frame);
    void updatePlacements();
    size_t placedChildIndex(size_t placement) const;  // where a newly made placed object goes
    int clampFrame(int f) const;
    int sceneStart(const std::string& scene) const;

    int totalFrames_;
    int currentFrame_ = 1;
    bool playing_ = true;
    std::vector<Scene> scenes_;
    std::vector<FrameLabel> labels_;
    std::map<int, std::function<void()>> scripts_;
    std::vector<Placement> placements_;
    std::weak_ptr<ClipRegistry> registry_;  // the runtime's, where this clip is known by its serial
    uint64_t serial_;
};

using ClipPtr = std::shared_ptr<Clip>;

// Every clip alive in a runtime, by a serial that grows with creation.
class ClipRegistry {
public:
    // Advances every playing clip alive, in creation order, so parents go before the children they make.
    // Clips made meanwhile start on the next tick.
    void advanceAll();
    size_t liveCount() const { return clips_.size(); }

private:
    friend class Clip;
    uint64_t add(Clip* clip);
    void remove(uint64_t serial) { clips_.erase(serial); }
    std::map<uint64_t, Clip*> clips_;
    uint64_t nextSerial_ = 1;
};

// Library classes, created by name with no arguments: a table of definitions that the app registers
// once and every runtime shares. What a definition makes belongs to the runtime current at the time.
class ClassLibrary {
public:
    using Factory = std::function<DisplayObjectPtr()>;
    static ClassLibrary& instance();
    void add(const std::string& name, Factory f);
    bool has(const std::string& name) const { return factories_.count(name) > 0; }
    // Null for an unknown name.
    DisplayObjectPtr create(const std::string& name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, Factory> factories_;
};

}  // namespace rt
