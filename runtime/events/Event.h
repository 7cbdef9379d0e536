// Events and the objects that listen for them. Propagation over the display list (capture, target,
// bubble) is the display list's own: see runtime/display/DisplayObject.h.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class DisplayObject;
class EnterFrameBroadcast;

namespace ev {
inline constexpr const char* MouseDown = "mouseDown";
inline constexpr const char* MouseMove = "mouseMove";
inline constexpr const char* MouseUp = "mouseUp";
inline constexpr const char* Click = "click";
inline constexpr const char* EnterFrame = "enterFrame";
inline constexpr const char* KeyDown = "keyDown";
inline constexpr const char* Activate = "activate";
inline constexpr const char* Deactivate = "deactivate";
inline constexpr const char* Complete = "complete";
inline constexpr const char* Timer = "timer";
}  // namespace ev

enum class Phase { None = 0, Capture = 1, Target = 2, Bubble = 3 };

enum class Key { None, Back, Other };

struct Event {
    std::string type;
    DisplayObject* target = nullptr;         // innermost object the event is about (null: not a display event)
    DisplayObject* currentTarget = nullptr;  // whose listener runs now
    Phase phase = Phase::None;
    bool bubbles = false;
    bool propagationStopped = false;
    bool immediateStopped = false;
    double stageX = 0, stageY = 0;  // pointer events, stage coordinates
    Key key = Key::None;            // key events

    explicit Event(std::string t, bool bubbles_ = false) : type(std::move(t)), bubbles(bubbles_) {}
    void stopPropagation() { propagationStopped = true; }
    void stopImmediatePropagation() { propagationStopped = immediateStopped = true; }
};

using Listener = std::function<void(Event&)>;

// Something that listeners can be attached to. A listener is known by a key (the handler's name): adding
// the same key twice for the same type and phase keeps one, and removal is by that key, so that handlers
// attached again on every visit to a screen never pile up.
class EventDispatcher {
public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    virtual ~EventDispatcher();

    void addEventListener(const std::string& type, const std::string& key, Listener fn, bool useCapture = false);
    void removeEventListener(const std::string& type, const std::string& key, bool useCapture = false);
    bool hasEventListener(const std::string& type) const;
    bool hasListener(const std::string& type, const std::string& key, bool useCapture = false) const;

    // Runs this object's listeners for the event's current phase. Listeners added while it runs are not
    // called for this event on this object; listeners removed before their turn are skipped.
    void invokeListeners(Event& e);

    // Dispatch to this object alone (no propagation): timers, tweens, loaders, lifecycle.
    void dispatchEvent(Event& e);

protected:
    // For an object that runs on enter-frame by itself: the broadcast's entry of its listener `key` keeps
    // `keep` alive until that listener is removed (see EnterFrameBroadcast::hold).
    void holdEnterFrame(const std::string& key, std::shared_ptr<void> keep);

private:
    struct Entry {
        std::string type;
        std::string key;
        bool capture;
        std::shared_ptr<Listener> fn;
        std::shared_ptr<bool> alive;
    };
    std::vector<Entry> listeners_;
    std::weak_ptr<EnterFrameBroadcast> broadcast_;  // where this object's enter-frame listeners are
};

// Enter-frame listeners of every object, in the order they were added, wherever the object is. The
// runtime keeps one; objects join the current runtime's when they first listen for enter-frame.
class EnterFrameBroadcast {
public:
    void add(const EventDispatcher* owner, const std::string& key, std::shared_ptr<Listener> fn,
             std::shared_ptr<bool> alive);
    // The entry keeps `keep` alive until it is removed (an object that runs on enter-frame by itself). An
    // object held so keeps a reference of its own while it removes that listener.
    void hold(const EventDispatcher* owner, const std::string& key, std::shared_ptr<void> keep);
    void remove(const EventDispatcher* owner, const std::string& key);
    void removeAll(const EventDispatcher* owner);
    void dispatch();
    size_t size() const { return entries_.size(); }
    // Lets go of every entry and what it holds.
    void clear();

private:
    struct Entry {
        const EventDispatcher* owner;
        std::string key;
        std::shared_ptr<Listener> fn;
        std::shared_ptr<bool> alive;
        std::shared_ptr<void> keep;
    };
    std::vector<Entry> entries_;
};

}  // namespace rt
