// Rich text objects and plain text fields, laid out with Pango over the app's own fonts only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Runtime.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/display/Shape.h"

namespace rt {

enum class VAlign { Top, Middle, Bottom };
enum class TextAlign { Start, Center, End, Justify };

// The style of one run of text.
struct SpanStyle {
    std::string family = "sans-serif";
    double size = 12;
    bool bold = false;
    bool italic = false;
    Color color = rgb(0x000000);
    Color background = 0;  // 0: none; a colour with alpha 0 is a transparent background
    bool kerning = true;
    double trackingPercent = 0;
};

struct Span {
    std::string text;
    SpanStyle style;
};

struct RichTextFormat {
    bool paragraph = false;  // false: point text, lines break only at explicit line ends
    double width = 100, height = 20;  // the box, from the object's origin
    double inset = 2;                 // on each of the four sides
    VAlign valign = VAlign::Top;
    TextAlign align = TextAlign::Start;          // a justified paragraph...
    TextAlign lastLineAlign = TextAlign::Start;  // ...ends with a line aligned like this
    double lineHeightPercent = 120;              // of the font size; 0 or less: the font's own line height
    std::string locale = "en_US";
    double firstLineIndent = 0;
};

// A place between two letters of a laid-out line: the byte offset in the text of the letter after it (the
// text's length at the end) and its x in stage units from the box origin.
struct LetterEdge {
    size_t index = 0;
    double x = 0;
};

// A read-only rich text object: one paragraph of one or more spans in a box.
class RichText : public DisplayObject {
public:
    RichText(RichTextFormat format, std::vector<Span> spans);
    // One span in one style.
    RichText(RichTextFormat format, SpanStyle style, std::string text);
    ~RichText() override;
    std::string className() const override { return "RichText"; }

    const RichTextFormat& format() const { return format_; }
    const std::vector<Span>& spans() const { return spans_; }
    // The whole text (spans joined); setting it keeps the first span's style.
    const std::string& text() const { return text_; }
    void setText(const std::string& text);

    Rect contentBounds() const override { return {0, 0, format_.width, format_.height}; }
    // Glyphs may reach past the box.
    Rect paintBounds(double pixelScale) const override;
    void render(RenderContext& rc) const override;
    OwnPixels ownPixels(const Matrix& device, bool make) const override;
    const std::string* shownText() const override { return &text_; }
    bool describeText(Json& out) const override;

    // Glyphs the fonts could not draw in the last layout (0 when every code point had a glyph).
    int unknownGlyphs(double deviceScale = 1) const;
    // The size of the laid-out text (its logical extent), in stage units. Measuring draws nothing.
    double textWidth() const;
    double textHeight() const;
    // Where whole letters (a conjunct, a consonant with its signs, a letter with its marks) meet on the first
    // line of a left-to-right text, its start and end included, as laid out for drawing at `deviceScale`.
    std::vector<LetterEdge> letterEdges(double deviceScale = 1) const;

private:
    RichTextFormat format_;
    std::vector<Span> spans_;
    std::string text_;
    // The ink of the last raster asked for, by content and scale.
    mutable struct {
        uint64_t content = ~0ull;
        double scale = 0;
        Rect ink;
    } ink_;
};

using RichTextPtr = std::shared_ptr<RichText>;

// A plain text field: one default format, left to right, optional wrap to its width.
struct TextFieldFormat {
    std::string family = "serif";
    double size = 12;
    bool bold = false;
    Color color = rgb(0x000000);
    TextAlign align = TextAlign::Start;
    double indent = 0;  // of the first line
};

class TextField : public DisplayObject {
public:
    TextField(double width, double height, TextFieldFormat format = {});
    std::string className() const override { return "TextField"; }
    double width, height;
    bool selectable = false;
    bool wordWrap = false;
    TextFieldFormat defaultFormat;
    const std::string& text() const { return text_; }
    void setText(const std::string& t) {
        text_ = t;
        contentChanged();
    }

    Rect contentBounds() const override { return {0, 0, width, height}; }
    // The text and the format fields, which may be set directly.
    uint64_t contentStamp() const override;
    // Drawn clipped to its box, two units in from its edges.
    void render(RenderContext& rc) const override;
    const std::string* shownText() const override { return &text_; }
    bool describeText(Json& out) const override;
    int unknownGlyphs(double deviceScale = 1) const;

private:
    std::string text_;
};

using TextFieldPtr = std::shared_ptr<TextField>;

}  // namespace rt
