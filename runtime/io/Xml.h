// Reading an XML document as a conforming XML 1.0 parser does (expat): a document that is not well-formed
// is refused with the parser's own description of the fault and where it lies. Entities declared in the
// document's internal subset are expanded, with the parser's guard against expansion attacks; nothing
// outside the text is ever read, and a reference to an entity that is not declared refuses the document.
// Whatever the document's encoding, the names and values come out as UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt::xml {

// An element's name and attributes in document order, the values as the parser delivers them (references
// replaced, line breaks and tabs normalised to blanks).
struct Element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    // Null when the element has no such attribute.
    const std::string* attribute(std::string_view attributeName) const;
};

// A document read two levels deep, as a file of records is: the root element and its child elements in
// document order. Text, comments, processing instructions and anything deeper are passed over.
struct Document {
    Element root;
    std::vector<std::shared_ptr<const Element>> children;
};

struct Parsed {
    std::shared_ptr<const Document> document;  // null when the text is refused
    std::string error;                         // the parser's description of the fault
    int64_t byteOffset = 0;                    // where it lies, in bytes from the start of the text
};

Parsed parse(std::string_view text);

}  // namespace rt::xml
