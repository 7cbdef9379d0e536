// Small helpers for checking verse clips: their text by code point, the Devanagari in it and its IAST
// reading, and which highlight a line shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/verses/verse_font.h"
#include "verses/VerseData.h"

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

// The groups between blanks, in order; a closing mark is a group of its own.
inline std::vector<std::u32string> wordsOf(const std::u32string& s) {
    std::vector<std::u32string> words;
    std::u32string cur;
    for (char32_t c : s) {
        if (c != U' ') {
            cur.push_back(c);
        } else if (!cur.empty()) {
            words.push_back(cur);
            cur.clear();
        }
    }
    if (!cur.empty()) words.push_back(cur);
    return words;
}

// A line without its last code points `ending` (its closing mark and the blanks around it).
inline std::u32string bodyOf(const std::u32string& line, const std::u32string& ending) {
    return line.substr(0, line.size() - ending.size());
}

// "U+0915", for failure messages.
inline std::string codeName(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

// The names of a set of code points in ascending order: equal for equal sets, whatever their order.
inline std::string names(std::u32string s) {
    std::sort(s.begin(), s.end());
    std::string out;
    for (char32_t c : s) out += codeName(c) + " ";
    return out;
}

constexpr char32_t kApostrophe = U'\'';
constexpr char32_t kAvagraha = 0x093D;
// The private-use code point that two verse texts write inside a word; what it reads as is what the verse
// font's glyph for it stands for (glyphLetters), not a fact of this file.
constexpr char32_t kJoiner = 0xE367;
constexpr char32_t kVirama = 0x094D;
constexpr char32_t kAnusvara = 0x0902;
constexpr char32_t kVisarga = 0x0903;
constexpr char32_t kOm = 0x0950;

// The marks whose every place in a line the tables give: hyphen, apostrophe, avagraha and U+E367.
inline constexpr char32_t kSpecialMarks[] = {U'-', kApostrophe, kAvagraha, kJoiner};
inline bool isSpecial(char32_t c) {
    return std::find(std::begin(kSpecialMarks), std::end(kSpecialMarks), c) != std::end(kSpecialMarks);
}

// The IAST letters beyond a-z that the hymn writes.
inline constexpr std::u32string_view kDiacriticLetters = U"ñāīśūḥṃṇṛṣṭ";

// Devanagari clips are named after their Roman twin with an "h" added.
inline bool isDevanagariClip(std::string_view className) {
    return !className.empty() && className.back() == 'h';
}
inline bool isConsonant(char32_t c) { return c >= 0x0915 && c <= 0x0939; }
inline bool isNuktaConsonant(char32_t c) { return c >= 0x0958 && c <= 0x095F; }
inline bool isVowelSign(char32_t c) { return c >= 0x093E && c <= 0x094C; }
inline bool isVocalicLSign(char32_t c) { return c == 0x0962 || c == 0x0963; }
inline bool isIndependentVowel(char32_t c) { return c >= 0x0904 && c <= 0x0914; }
inline bool inDevanagariBlock(char32_t c) { return c >= 0x0900 && c <= 0x097F; }
inline bool isDigit(char32_t c) { return (c >= U'0' && c <= U'9') || (c >= 0x0966 && c <= 0x096F); }
inline bool isDanda(char32_t c) { return c == 0x0964 || c == 0x0965; }
inline bool isAsciiLetter(char32_t c) { return c >= U'a' && c <= U'z'; }
inline bool isRomanLetter(char32_t c) { return isAsciiLetter(c) || kDiacriticLetters.find(c) != std::u32string_view::npos; }

// The blank and the plain base of a clip's script: a-z in a Roman clip, the whole Devanagari block in a
// Devanagari one. What is left is what a clip states it uses.
inline bool isBlankOrScriptBase(char32_t c, bool devanagari) {
    return c == U' ' || (devanagari ? inDevanagariBlock(c) : isAsciiLetter(c));
}

// What romanOf writes for a code point that none of its tables knows.
enum class Unknown {
    kMark,  // "<c>": never equal to a Roman text, so the comparison fails on it
    kKeep,  // c itself: blanks and hyphens carry over, anything else fails the comparison as it stands
};

// U+E367 replaced by the letters of the verse font's glyph for it, as a reader sees the text.
inline std::u32string asShown(const std::u32string& deva) {
    static const std::u32string letters = glyphLetters(kJoiner);
    std::u32string out;
    for (char32_t c : deva) {
        if (c == kJoiner && !letters.empty()) out += letters;
        else out.push_back(c);
    }
    return out;
}

// Devanagari to IAST, read as the verse font shows it (U+E367 as the letters of its glyph): a consonant
// carries "a" unless a vowel sign or the virama follows it; Devanagari digits become ASCII ones, dandas stay.
inline std::u32string romanOf(const std::u32string& text, Unknown unknown) {
    const std::u32string deva = asShown(text);
    static const std::map<char32_t, std::u32string> consonants = {
        {U'क', U"k"}, {U'ख', U"kh"}, {U'ग', U"g"}, {U'घ', U"gh"}, {U'ङ', U"ṅ"}, {U'च', U"c"}, {U'छ', U"ch"},
        {U'ज', U"j"}, {U'झ', U"jh"}, {U'ञ', U"ñ"}, {U'ट', U"ṭ"}, {U'ठ', U"ṭh"}, {U'ड', U"ḍ"}, {U'ढ', U"ḍh"},
        {U'ण', U"ṇ"}, {U'त', U"t"}, {U'थ', U"th"}, {U'द', U"d"}, {U'ध', U"dh"}, {U'न', U"n"}, {U'प', U"p"},
        {U'फ', U"ph"}, {U'ब', U"b"}, {U'भ', U"bh"}, {U'म', U"m"}, {U'य', U"y"}, {U'र', U"r"}, {U'ल', U"l"},
        {U'व', U"v"}, {U'श', U"ś"}, {U'ष', U"ṣ"}, {U'स', U"s"}, {U'ह', U"h"}};
    // What may follow a consonant in place of its "a".
    static const std::map<char32_t, std::u32string> signs = {
        {U'ा', U"ā"}, {U'ि', U"i"}, {U'ी', U"ī"}, {U'ु', U"u"}, {U'ू', U"ū"}, {U'ृ', U"ṛ"}, {U'े', U"e"},
        {U'ै', U"ai"}, {U'ो', U"o"}, {U'ौ', U"au"}, {kVirama, U""}};
    // Independent vowels, marks and the rest that stand by themselves.
    static const std::map<char32_t, std::u32string> others = {
        {U'अ', U"a"}, {U'आ', U"ā"}, {U'इ', U"i"}, {U'ई', U"ī"}, {U'उ', U"u"}, {U'ऊ', U"ū"}, {U'ऋ', U"ṛ"},
        {U'ए', U"e"}, {U'ऐ', U"ai"}, {U'ओ', U"o"}, {U'औ', U"au"}, {kAnusvara, U"ṃ"}, {kVisarga, U"ḥ"},
        {kAvagraha, U"'"}, {kOm, U"oṃ"}, {U'।', U"।"}, {U'॥', U"॥"}, {U' ', U" "}};
    std::u32string out;
    for (size_t i = 0; i < deva.size(); ++i) {
        const char32_t c = deva[i];
        if (auto k = consonants.find(c); k != consonants.end()) {
            out += k->second;
            const char32_t next = i + 1 < deva.size() ? deva[i + 1] : U' ';
            if (auto s = signs.find(next); s != signs.end()) {
                out += s->second;
                ++i;
            } else {
                out += U"a";
            }
        } else if (auto o = others.find(c); o != others.end()) {
            out += o->second;
        } else if (c >= 0x0966 && c <= 0x096F) {
            out.push_back(U'0' + (c - 0x0966));
        } else if (unknown == Unknown::kKeep) {
            out.push_back(c);
        } else {
            out += U"<" + std::u32string(1, c) + U">";
        }
    }
    return out;
}

// Rules that only some clips' Devanagari keeps, on top of those that all of it keeps.
struct ShapeRules {
    // Every independent vowel and the om sign begin a word, and the om sign is a word by itself.
    bool vowelsBeginWords = false;
    // A hyphen joins two parts of a word: no blank beside it, and a virama may end the part before it.
    bool hyphensJoinWords = false;
};

// Devanagari must shape: a vowel sign, the virama or U+E367 follows a consonant; the virama is followed
// by a consonant or ends a word, U+E367 is followed by a consonant; the anusvara, visarga and avagraha
// follow a syllable. One failure per broken rule and code point, traced to its place in the line.
inline void expectWellFormedDevanagari(const std::u32string& t, const ShapeRules& rules) {
    auto consonant = [](char32_t c) { return isConsonant(c) || isNuktaConsonant(c); };
    auto vowelSign = [](char32_t c) { return isVowelSign(c) || isVocalicLSign(c); };
    for (size_t i = 0; i < t.size(); ++i) {
        const char32_t c = t[i];
        const char32_t prev = i > 0 ? t[i - 1] : U' ';
        const char32_t next = i + 1 < t.size() ? t[i + 1] : U' ';
        SCOPED_TRACE("code point " + std::to_string(i + 1) + ", " + codeName(c));
        if (vowelSign(c) || c == kVirama || c == kJoiner) {
            EXPECT_TRUE(consonant(prev)) << "a sign follows a consonant";
        }
        if (c == kJoiner) {
            EXPECT_TRUE(consonant(next)) << "the joining glyph stands between consonants";
        }
        if (c == kVirama) {
            EXPECT_TRUE(consonant(next) || next == U' ' || (rules.hyphensJoinWords && next == U'-'))
                << "virama joins or ends a word";
        }
        if (c == kAnusvara || c == kVisarga || c == kAvagraha) {
            EXPECT_TRUE(consonant(prev) || isIndependentVowel(prev) || vowelSign(prev)) << "follows a syllable";
        }
        if (rules.vowelsBeginWords && (c == kOm || isIndependentVowel(c))) {
            EXPECT_EQ(prev, U' ') << "stands at the start of a word";
        }
        if (rules.vowelsBeginWords && c == kOm) {
            EXPECT_EQ(next, U' ') << "the om sign is a word by itself";
        }
        if (rules.hyphensJoinWords && c == U'-') {
            EXPECT_TRUE(prev != U' ' && next != U' ') << "a hyphen stands inside a word";
        }
    }
}

// The first frame index of each of the line's highlights.
inline std::vector<int> startsOf(const verses::VerseLineData& line) {
    std::vector<int> starts;
    for (const auto& h : line.highlights) starts.push_back(h.first);
    return starts;
}

// The number (from 1) of the line's highlight shown on a frame index; 0 when the line is plain.
inline int shownHighlight(const verses::VerseLineData& line, int frame) {
    for (size_t i = 0; i < line.highlights.size(); ++i)
        if (line.highlights[i].first <= frame && frame <= line.highlights[i].last) return static_cast<int>(i) + 1;
    return 0;
}

}  // namespace testutil
