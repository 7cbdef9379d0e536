#include "runtime/util/Json.h"

#include <cmath>
#include <cstdio>

namespace rt {

Json& Json::set(const std::string& key, Json value) {
    if (!std::holds_alternative<Object>(v_)) v_ = Object{};
    auto& o = std::get<Object>(v_);
    for (auto& [k, v] : o)
        if (k == key) {
            v = std::move(value);
            return *this;
        }
    o.emplace_back(key, std::move(value));
    return *this;
}

Json& Json::push(Json value) {
    if (!std::holds_alternative<Array>(v_)) v_ = Array{};
    std::get<Array>(v_).push_back(std::move(value));
    return *this;
}

std::string Json::dump() const {
    std::string out;
    write(out);
    return out;
}

namespace {
void writeString(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}
}  // namespace

void Json::write(std::string& out) const {
    if (std::holds_alternative<std::nullptr_t>(v_)) {
        out += "null";
    } else if (auto* b = std::get_if<bool>(&v_)) {
        out += *b ? "true" : "false";
    } else if (auto* d = std::get_if<double>(&v_)) {
        if (!std::isfinite(*d)) {
            out += "null";
        } else if (*d == std::floor(*d) && std::fabs(*d) < 1e15) {
            out += std::to_string(static_cast<long long>(*d));
        } else {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.10g", *d);
            out += buf;
        }
    } else if (auto* s = std::get_if<std::string>(&v_)) {
        writeString(out, *s);
    } else if (auto* a = std::get_if<Array>(&v_)) {
        out += '[';
        for (size_t i = 0; i < a->size(); ++i) {
            if (i) out += ',';
            (*a)[i].write(out);
        }
        out += ']';
    } else if (auto* o = std::get_if<Object>(&v_)) {
        out += '{';
        for (size_t i = 0; i < o->size(); ++i) {
            if (i) out += ',';
            writeString(out, (*o)[i].first);
            out += ':';
            (*o)[i].second.write(out);
        }
        out += '}';
    }
}

}  // namespace rt
