// Small helpers for checking verse text by code point.
#pragma once

#include <string>

namespace testutil {

// Decodes UTF-8; an invalid sequence yields U+FFFD, which no verse text may hold.
inline std::u32string codePoints(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) { out.push_back(0xFFFD); ++i; continue; }
        char32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
        bool ok = true;
        for (int k = 1; k < n; ++k) {
            unsigned char cc = s[i + k];
            if ((cc >> 6) != 2) { ok = false; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        i += ok ? n : 1;
    }
    return out;
}

inline int wordCount(const std::u32string& line) {
    int words = 0;
    bool in = false;
    for (char32_t c : line) {
        if (c == U' ') in = false;
        else if (!in) { in = true; ++words; }
    }
    return words;
}

}  // namespace testutil
