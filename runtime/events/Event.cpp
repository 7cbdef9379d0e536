#include "runtime/events/Event.h"

#include <algorithm>

#include "runtime/display/DisplayObject.h"

namespace rt {

EventDispatcher::~EventDispatcher() {
    for (auto& l : listeners_) *l.alive = false;
    EnterFrameBroadcast::instance().removeAll(this);
}

void EventDispatcher::addEventListener(const std::string& type, const std::string& key, Listener fn,
                                       bool useCapture) {
    if (hasListener(type, key, useCapture)) return;
    Entry entry{type, key, useCapture, std::make_shared<Listener>(std::move(fn)), std::make_shared<bool>(true)};
    if (type == ev::EnterFrame) EnterFrameBroadcast::instance().add(this, key, entry.fn, entry.alive);
    listeners_.push_back(std::move(entry));
}

void EventDispatcher::removeEventListener(const std::string& type, const std::string& key, bool useCapture) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const Entry& e) {
        return e.type == type && e.key == key && e.capture == useCapture;
    });
    if (it == listeners_.end()) return;
    *it->alive = false;
    if (type == ev::EnterFrame) EnterFrameBroadcast::instance().remove(this, key);
    listeners_.erase(it);
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    return std::any_of(listeners_.begin(), listeners_.end(), [&](const Entry& e) { return e.type == type; });
}

bool EventDispatcher::hasListener(const std::string& type, const std::string& key, bool useCapture) const {
    return std::any_of(listeners_.begin(), listeners_.end(), [&](const Entry& e) {
        return e.type == type && e.key == key && e.capture == useCapture;
    });
}

void EventDispatcher::invokeListeners(Event& e) {
    const bool capturePhase = e.phase == Phase::Capture;
    std::vector<std::pair<std::shared_ptr<Listener>, std::shared_ptr<bool>>> snapshot;
    for (const auto& l : listeners_) {
        if (l.type != e.type) continue;
        if (e.phase != Phase::None && e.phase != Phase::Target && l.capture != capturePhase) continue;
        if (e.phase == Phase::Target && l.capture) continue;
        snapshot.emplace_back(l.fn, l.alive);
    }
    for (auto& [fn, alive] : snapshot) {
        if (!*alive) continue;
        (*fn)(e);
        if (e.immediateStopped) break;
    }
}

void EventDispatcher::dispatchEvent(Event& e) {
    e.currentTarget = nullptr;
    e.phase = Phase::None;
    invokeListeners(e);
}

EnterFrameBroadcast& EnterFrameBroadcast::instance() {
    static auto* b = new EnterFrameBroadcast;  // never destroyed: listeners' owners may outlive it at exit
    return *b;
}

void EnterFrameBroadcast::add(const EventDispatcher* owner, const std::string& key, std::shared_ptr<Listener> fn,
                              std::shared_ptr<bool> alive) {
    entries_.push_back({owner, key, std::move(fn), std::move(alive)});
}

void EnterFrameBroadcast::remove(const EventDispatcher* owner, const std::string& key) {
    std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner && e.key == key; });
}

void EnterFrameBroadcast::removeAll(const EventDispatcher* owner) {
    std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner; });
}

void EnterFrameBroadcast::dispatch() {
    // A snapshot: listeners added now start next frame, listeners removed now are skipped.
    auto snapshot = entries_;
    for (auto& entry : snapshot) {
        if (!*entry.alive) continue;
        Event e(ev::EnterFrame);
        (*entry.fn)(e);
    }
}

void dispatchOnDisplayList(DisplayObject& target, Event& e) {
    // The path is fixed at the start; objects removed meanwhile are kept alive until the dispatch ends.
    std::vector<std::shared_ptr<DisplayObject>> path;
    for (Container* p = target.parent(); p; p = p->parent()) path.push_back(p->shared_from_this());
    auto keepTarget = target.shared_from_this();
    e.target = &target;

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
}

}  // namespace rt
