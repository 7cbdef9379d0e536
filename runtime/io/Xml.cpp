#include "runtime/io/Xml.h"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <type_traits>

namespace rt::xml {

const std::string* Element::attribute(std::string_view attributeName) const {
    for (const auto& [name, value] : attributes)
        if (name == attributeName) return &value;
    return nullptr;
}

namespace {

struct Reader {
    XML_Parser parser = nullptr;
    std::shared_ptr<Document> document = std::make_shared<Document>();
    int depth = 0;
    // A fault that the parser itself lets through, found by a handler.
    bool refused = false;
    std::string error;
    int64_t byteOffset = 0;

    void refuse(std::string why) {
        if (refused) return;
        refused = true;
        error = std::move(why);
        byteOffset = XML_GetCurrentByteIndex(parser);
        XML_StopParser(parser, XML_FALSE);
    }
};

Element elementOf(const XML_Char* name, const XML_Char** attributes) {
    Element e{name, {}};
    for (size_t i = 0; attributes && attributes[i]; i += 2) e.attributes.emplace_back(attributes[i], attributes[i + 1]);
    return e;
}

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* r = static_cast<Reader*>(data);
    if (r->depth == 0) r->document->root = elementOf(name, attributes);
    else if (r->depth == 1) r->document->children.push_back(std::make_shared<const Element>(elementOf(name, attributes)));
    ++r->depth;
}

void XMLCALL onEnd(void* data, const XML_Char*) { --static_cast<Reader*>(data)->depth; }

// The parser passes over a reference that only a declaration outside the document could define (after an
// external subset or a parameter entity it does not read): the document's meaning is unknown, so it is
// refused like any undefined entity.
void XMLCALL onSkippedEntity(void* data, const XML_Char* name, int isParameterEntity) {
    static_cast<Reader*>(data)->refuse(std::string("undefined entity ") + (isParameterEntity ? "%" : "&") + name + ";");
}

// Nothing outside the text is read: the external subset, or a reference to an external entity, general or
// parameter, refuses the document. (Passed over instead, a declaration it holds could be missed, and the
// parser drops a reference to such an entity from an attribute value without a word.)
int XMLCALL onExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
    return XML_STATUS_ERROR;
}

struct FreeParser {
    void operator()(XML_Parser p) const { XML_ParserFree(p); }
};

}  // namespace

Parsed parse(std::string_view text) {
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, FreeParser> parser(XML_ParserCreate(nullptr));
    if (!parser) return {nullptr, "out of memory", 0};
    Reader r;
    r.parser = parser.get();
    XML_SetUserData(r.parser, &r);
    XML_SetElementHandler(r.parser, onStart, onEnd);
    XML_SetSkippedEntityHandler(r.parser, onSkippedEntity);
    XML_SetExternalEntityRefHandler(r.parser, onExternalEntity);
    // Parameter entities are expanded like general ones; external ones go to the handler, which refuses them.
    XML_SetParamEntityParsing(r.parser, XML_PARAM_ENTITY_PARSING_UNLESS_STANDALONE);
    // The parser takes its input in chunks whose length fits an int.
    constexpr size_t kChunk = size_t{1} << 20;
    XML_Status status = XML_STATUS_OK;
    size_t at = 0;
    for (bool last = false; status == XML_STATUS_OK && !last;) {
        const size_t n = std::min(kChunk, text.size() - at);
        last = at + n == text.size();
        status = XML_Parse(r.parser, text.data() + at, static_cast<int>(n), last ? XML_TRUE : XML_FALSE);
        at += n;
    }
    Parsed out;
    if (r.refused) {
        out.error = r.error;
        out.byteOffset = r.byteOffset;
    } else if (status != XML_STATUS_OK) {
        out.error = XML_ErrorString(XML_GetErrorCode(r.parser));
        out.byteOffset = std::max<int64_t>(0, XML_GetCurrentByteIndex(r.parser));
    } else {
        out.document = std::move(r.document);
    }
    return out;
}

}  // namespace rt::xml
