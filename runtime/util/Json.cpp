/*
 * Builds JSON values in memory and writes them as compact text. set and push first turn the value
 * into an object or array if it is something else, then return it so that calls chain. dump hands
 * one string to write, which appends to it while recursing through nested values, and keys and
 * strings alike pass through writeString.
 */
#include "runtime/util/Json.h"

#include <cmath>
#include <cstdio>

namespace rt {

Json& Json::set(const std::string& key, Json value) {
    // Whatever was held before, an array included, is discarded here. An existing key keeps its
    // place and only its value changes, so members are written in the order their keys were first
    // set.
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

// Null means a missing key or a value that is no object. The pointer leads into this value's own
// storage, so do not hold it across a later set.
const Json* Json::find(const std::string& key) const {
    if (const auto* o = std::get_if<Object>(&v_))
        for (const auto& [k, v] : *o)
            if (k == key) return &v;
    return nullptr;
}

std::string Json::dump() const {
    std::string out;
    write(out);
    return out;
}

namespace {
// The length of the well-formed UTF-8 sequence at s[i], or 0 when the byte there starts none: a stray
// continuation byte, an overlong form, a surrogate, a code point past U+10FFFF, or a cut-off sequence.
size_t utf8SequenceAt(const std::string& s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return 1;
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    // C0 and C1 are left out because they could only begin overlong forms.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        // The narrowed second byte rules out overlong forms after E0 and F0, surrogates after ED,
        // and code points past U+10FFFF after F4.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // Must come before the reads below, which would otherwise run past the end of a cut-off
    // sequence.
    if (i + len > s.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (size_t k = 2; k < len; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    return len;
}

// Strings are written as valid UTF-8 whatever they hold: each byte that starts no well-formed sequence
// becomes U+FFFD, so a reader of the reports never meets a broken line.
void writeString(std::string& out, const std::string& s) {
    out += '"';
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            size_t len = utf8SequenceAt(s, i);
            if (len == 0) {
                // Only one byte is skipped, so a valid sequence right after it is still found. The
                // surrogate bytes ED A0 80 become three U+FFFD.
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(s, i, len);
                i += len;
            }
            continue;
        }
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
        ++i;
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
        // JSON has no way to write NaN or infinity.
        if (!std::isfinite(*d)) {
            out += "null";
        } else if (*d == std::floor(*d) && std::fabs(*d) < 1e15) {
            out += std::to_string(static_cast<long long>(*d));
        } else {
            char buf[32];
            // Ten significant digits are kept, so 3.14159265358979 is written as 3.141592654.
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
