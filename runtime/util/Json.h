// A small JSON value for the scenario driver's reports: objects keep their keys in insertion order.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace rt {

class Json {
public:
    using Array = std::vector<Json>;
    using Object = std::vector<std::pair<std::string, Json>>;

    Json() : v_(nullptr) {}
    Json(std::nullptr_t) : v_(nullptr) {}
    Json(bool b) : v_(b) {}
    Json(int i) : v_(static_cast<double>(i)) {}
    Json(int64_t i) : v_(static_cast<double>(i)) {}
    Json(size_t i) : v_(static_cast<double>(i)) {}
    Json(double d) : v_(d) {}
    Json(const char* s) : v_(std::string(s)) {}
    Json(std::string s) : v_(std::move(s)) {}
    Json(Array a) : v_(std::move(a)) {}
    Json(Object o) : v_(std::move(o)) {}

    static Json array() { return Json(Array{}); }
    static Json object() { return Json(Object{}); }

    // Object: sets (or replaces) a key. Array: appends.
    Json& set(const std::string& key, Json value);
    Json& push(Json value);
    // Object: the value under a key, or null when there is none (or this is no object).
    const Json* find(const std::string& key) const;

    std::string dump() const;

private:
    void write(std::string& out) const;
    std::variant<std::nullptr_t, bool, double, std::string, Array, Object> v_;
};

}  // namespace rt
