// Texts that XML documents are made of in the reader's tests: a byte order mark, a declaration, a text in
// UTF-16 and a subset of entities that expand without bound.
#pragma once

#include <string>

namespace xmltext {

inline const std::string kBom = "\xEF\xBB\xBF";
inline const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// A text in UTF-16, little-endian, with its byte order mark.
inline std::string utf16le(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// A document type for `root` whose entity &l9; expands to ten to the ninth copies of a word.
inline std::string expandingWithoutBound(const std::string& root) {
    std::string d = "<!DOCTYPE " + root + " [<!ENTITY l0 \"lollollollollollollollollollol\">";
    for (int i = 1; i <= 9; ++i) {
        d += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) d += "&l" + std::to_string(i - 1) + ";";
        d += "\">";
    }
    return d + "]>\n";
}

}  // namespace xmltext
