/*
 * Keeps each object's listeners by key and runs them, and gathers enter-frame listeners of all
 * objects in one broadcast. An enter-frame listener is in both lists, which share its function and
 * its `alive` flag, so clearing the flag silences it even in a snapshot already being run. Calls
 * go through such snapshots, which lets a handler add or remove listeners freely. The link to the
 * broadcast is weak, so either side may be destroyed first.
 */
#include "runtime/events/Event.h"

#include <algorithm>

#include "runtime/Runtime.h"

namespace rt {

EventDispatcher::~EventDispatcher() {
    // A dispatch in progress may still hold these listeners in its snapshot; the flag makes it
    // skip them.
    for (auto& l : listeners_) *l.alive = false;
    if (auto b = broadcast_.lock()) b->removeAll(this);
}

void EventDispatcher::addEventListener(const std::string& type, const std::string& key, Listener fn,
                                       bool useCapture) {
    // The first function stays; the new one is dropped.
    if (hasListener(type, key, useCapture)) return;
    Entry entry{type, key, useCapture, std::make_shared<Listener>(std::move(fn)), std::make_shared<bool>(true)};
    if (type == ev::EnterFrame) {
        auto b = broadcast_.lock();
        if (!b) broadcast_ = b = Runtime::current().enterFrameHandle();
        // Must come before the push below, which moves the function and flag out of `entry`.
        b->add(this, key, entry.fn, entry.alive);
    }
    listeners_.push_back(std::move(entry));
}

// The listener must be added first: without its entry there is nothing to attach `keep` to.
void EventDispatcher::holdEnterFrame(const std::string& key, std::shared_ptr<void> keep) {
    if (auto b = broadcast_.lock()) b->hold(this, key, std::move(keep));
}

void EventDispatcher::removeEventListener(const std::string& type, const std::string& key, bool useCapture) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const Entry& e) {
        return e.type == type && e.key == key && e.capture == useCapture;
    });
    if (it == listeners_.end()) return;
    *it->alive = false;
    listeners_.erase(it);
    // Last: the entry may hold this object (see EnterFrameBroadcast::hold); whoever holds one keeps it.
    if (type == ev::EnterFrame)
        if (auto b = broadcast_.lock()) b->remove(this, key);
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
        // With phase None both capture and other listeners pass; at the target, the next line
        // drops the capture ones.
        if (e.phase != Phase::None && e.phase != Phase::Target && l.capture != capturePhase) continue;
        if (e.phase == Phase::Target && l.capture) continue;
        // Sharing the function keeps it alive while it runs, even if it removes itself.
        snapshot.emplace_back(l.fn, l.alive);
    }
    for (auto& [fn, alive] : snapshot) {
        if (!*alive) continue;
        (*fn)(e);
        // Stopping plain propagation does not end this loop; that flag is not read here.
        if (e.immediateStopped) break;
    }
}

void EventDispatcher::dispatchEvent(Event& e) {
    e.currentTarget = nullptr;
    e.phase = Phase::None;
    invokeListeners(e);
}

void EnterFrameBroadcast::add(const EventDispatcher* owner, const std::string& key, std::shared_ptr<Listener> fn,
                              std::shared_ptr<bool> alive) {
    // Does not look for duplicates; addEventListener has already turned them away.
    entries_.push_back({owner, key, std::move(fn), std::move(alive)});
}

void EnterFrameBroadcast::hold(const EventDispatcher* owner, const std::string& key, std::shared_ptr<void> keep) {
    for (Entry& e : entries_)
        if (e.owner == owner && e.key == key) e.keep = std::move(keep);
}

void EnterFrameBroadcast::remove(const EventDispatcher* owner, const std::string& key) {
    // What an entry holds may be the owner itself: it goes once the entry is out of the list.
    auto at = std::stable_partition(entries_.begin(), entries_.end(),
                                    [&](const Entry& e) { return e.owner != owner || e.key != key; });
    // `gone` is destroyed on return, after the erase, so an owner whose destructor calls removeAll
    // finds the list whole. The stable partition keeps the others in the order they were added.
    std::vector<Entry> gone(std::make_move_iterator(at), std::make_move_iterator(entries_.end()));
    entries_.erase(at, entries_.end());
}

void EnterFrameBroadcast::removeAll(const EventDispatcher* owner) {
    std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner; });
}

void EnterFrameBroadcast::clear() {
    // Moved out first, so that destructors run by letting go of the entries meet an empty list.
    auto gone = std::move(entries_);
    entries_.clear();
}

void EnterFrameBroadcast::dispatch() {
    // A snapshot: listeners added now start next frame, listeners removed now are skipped.
    auto snapshot = entries_;
    for (auto& entry : snapshot) {
        if (!*entry.alive) continue;
        // A fresh event for each listener, so a stop flag set by one does not carry over to the
        // next.
        Event e(ev::EnterFrame);
        (*entry.fn)(e);
    }
}

}  // namespace rt
