// The XML reader: what a conforming XML 1.0 parser refuses is refused with the parser's own description and
// the byte where the fault lies; what it accepts comes out as UTF-8, entities expanded, read two levels deep.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/io/Xml.h"
#include "tests/support/xml_texts.h"

namespace {

using rt::xml::parse;
using Attributes = std::vector<std::pair<std::string, std::string>>;

// A list of one record, its attributes on lines of their own.
std::string oneRecord(const std::string& first, const std::string& second, const std::string& prolog = "") {
    // The values go in unescaped, so a caller can plant references or raw bytes, but a plain
    // double quote would end the attribute early. The prolog comes first with nothing before it,
    // because an XML declaration must stand at the very start of the text.
    return prolog + "<list>\n<item\nfirst=\"" + first + "\"\nsecond=\"" + second + "\">\n </item>\n</list>\n";
}

// The prolog has to declare l9; otherwise the reference in the second attribute would be refused
// as an undefined entity and not for its expansion.
std::string billionLaughs() { return oneRecord("x", "&l9;", xmltext::expandingWithoutBound("list")); }

// Past the parser's first chunk of input.
const std::string kPadding = "<!--" + std::string(3u << 20, ' ') + "-->";

TEST(XmlReader, RefusesWhatIsNotWellFormedWithTheParsersDescriptionAndWhereItLies) {
    struct Case {
        const char* what;
        std::string document;
        std::string description;
        // The text has to be specific enough that its first occurrence is the fault: "first="
        // alone would find the original attribute and not its duplicate.
        std::string at;  // the fault lies where this first occurs; empty: anywhere within the text
    };
    // The byte order mark and the declaration are part of the document searched below, so the
    // expected offsets count them too.
    const std::string start = xmltext::kBom + xmltext::kDeclaration;
    // The offset depends on the kind of fault. An undefined entity or a cut-off tag is reported at
    // the start of the tag, a bad byte at the byte itself: in the undeclared Latin-1 case the E9
    // follows 7 + 6 + 10 + 8 + 3 bytes, so 34 is expected. E9 opens a three-byte sequence in
    // UTF-8, and the quote after it cannot continue one. The external subset is refused at the >
    // closing the DOCTYPE, before the reference in the record is reached.
    const Case cases[] = {
        {"cut off in a record", start + "<list>\n<item\nfirst=\"a", "unclosed token", "<item"},
        {"an undefined entity", start + oneRecord("&foo;", "e"), "undefined entity", "<item"},
        {"a duplicate attribute", start + "<list><item first=\"a\" second=\"b\" first=\"c\"/></list>",
         "duplicate attribute", "first=\"c\""},
        {"Latin-1 bytes in a document that declares none", oneRecord("h", "caf\xE9"), "not well-formed (invalid token)",
         "\xE9"},
        {"Latin-1 bytes in a document declared UTF-8", start + oneRecord("h", "caf\xE9"),
         "not well-formed (invalid token)", "\xE9"},
        {"an encoding the parser does not know",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + oneRecord("h", "e"), "unknown encoding", "windows"},
        {"an external entity in a record",
         "<!DOCTYPE list [<!ENTITY e SYSTEM \"/etc/hostname\">]><list><item>&e;</item></list>",
         "error in processing external entity reference", "&e;"},
        {"an external subset", "<!DOCTYPE list SYSTEM \"list.dtd\">" + oneRecord("&defined.there;", "e"),
         "error in processing external entity reference", ">"},
        {"an undefined entity past the first chunk", start + "<list>" + kPadding + "<item first=\"&nope;\"/></list>",
         "undefined entity", "<item"},
        {"entities expanding without bound", billionLaughs(),
         "limit on input amplification factor (from DTD and entities) breached", ""},
        {"an empty text", "", "no element found", ""},
        {"two roots", start + oneRecord("h", "e") + "<list/>", "junk after document element", "<list/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const rt::xml::Parsed parsed = parse(c.document);
        EXPECT_EQ(parsed.document, nullptr);
        EXPECT_EQ(parsed.error, c.description);
        if (!c.at.empty()) {
            // Without this check a text that is not found would give npos, which becomes -1 in the
            // cast and would match a reported offset of -1. A failure here ends the whole test,
            // not just this case.
            ASSERT_NE(c.document.find(c.at), std::string::npos);
            EXPECT_EQ(parsed.byteOffset, static_cast<int64_t>(c.document.find(c.at)));
        } else {
            // For the empty text the size is 0, so the two bounds leave 0 as the one offset
            // accepted.
            EXPECT_GE(parsed.byteOffset, 0);
            EXPECT_LE(parsed.byteOffset, static_cast<int64_t>(c.document.size()));
        }
    }
}

// Attributes are compared as vectors of pairs, so their order in the document counts as well as
// their names and values.
TEST(XmlReader, ReadsWhatAConformingParserAcceptsAsUtf8TwoLevelsDeep) {
    struct Child {
        std::string name;
        Attributes attributes;
    };
    struct Case {
        const char* what;
        std::string document;
        std::string root;
        Attributes rootAttributes;
        std::vector<Child> children;
    };
    const std::string longValue(3u << 20, 'v');
    auto item = [](Attributes a) { return Child{"item", std::move(a)}; };
    // In the line break case CR LF is first reduced to one newline, then newline and tab each
    // become a space, so c, CR, LF, d, tab, e reads "c d e". In the reference case 0x915 and 2367
    // (0x93F) are two code points of three UTF-8 bytes each. The text, the comments and the x and
    // y elements leave no trace in the expected children.
    const Case cases[] = {
        {"an entity of the internal subset",
         "<!DOCTYPE list [<!ENTITY lord \"the lord of Shri\">]>" + oneRecord("h", "I bow to &lord;."), "list", {},
         {item({{"first", "h"}, {"second", "I bow to the lord of Shri."}})}},
        {"an entity defined by a parameter entity",
         "<!DOCTYPE list [<!ENTITY % defs \"<!ENTITY n 'Keshava'>\"> %defs;]>" + oneRecord("&n;", "&n;!"), "list", {},
         {item({{"first", "Keshava"}, {"second", "Keshava!"}})}},
        {"character and predefined references", oneRecord("&#x915;&#2367;", "A &amp; B &lt;&gt; &quot;&apos;"), "list",
         {}, {item({{"first", "कि"}, {"second", "A & B <> \"'"}})}},
        {"ISO-8859-1, as declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + oneRecord("h", "caf\xE9"),
         "list", {}, {item({{"first", "h"}, {"second", "café"}})}},
        {"UTF-16 with its byte order mark",
         xmltext::utf16le(u"<list n=\"\u0915\"><item second=\"\u0916\"/></list>"), "list", {{"n", "क"}},
         {item({{"second", "ख"}})}},
        {"line breaks and tabs in a value", oneRecord("a\nb", "c\r\nd\te"), "list", {},
         {item({{"first", "a b"}, {"second", "c d e"}})}},
        {"comments, processing instructions, text and deeper elements",
         xmltext::kBom + xmltext::kDeclaration +
             "<!-- c --><list v=\"1\">text<?pi x?><!-- c --><item first=\"h\"><x><y z=\"no\"/></x>more</item>"
             "<other second=\"2\" first=\"1\"/></list>",
         "list", {{"v", "1"}}, {item({{"first", "h"}}), Child{"other", {{"second", "2"}, {"first", "1"}}}}},
        {"a value longer than the parser's chunk of input",
         "<list>" + kPadding + "<item first=\"" + longValue + "\"/></list>", "list", {},
         {item({{"first", longValue}})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const rt::xml::Parsed parsed = parse(c.document);
        // Later lines dereference the document, so a refusal stops the test here and prints the
        // parser's description and offset.
        ASSERT_NE(parsed.document, nullptr) << parsed.error << " at byte " << parsed.byteOffset;
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.document->root.name, c.root);
        EXPECT_EQ(parsed.document->root.attributes, c.rootAttributes);
        // The loop indexes the parsed children by the expected count, so a shorter list must stop
        // the test first.
        ASSERT_EQ(parsed.document->children.size(), c.children.size());
        for (size_t i = 0; i < c.children.size(); ++i) {
            EXPECT_EQ(parsed.document->children[i]->name, c.children[i].name) << i;
            EXPECT_EQ(parsed.document->children[i]->attributes, c.children[i].attributes) << i;
        }
    }
}

TEST(XmlReader, AnAttributeIsFoundByItsNameOrIsNull) {
    const rt::xml::Parsed parsed = parse("<list><item first=\"1\" second=\"\"/></list>");
    ASSERT_NE(parsed.document, nullptr);
    // The reference points into the document held by parsed, which must outlive it.
    const rt::xml::Element& e = *parsed.document->children.at(0);
    ASSERT_NE(e.attribute("first"), nullptr);
    EXPECT_EQ(*e.attribute("first"), "1");
    ASSERT_NE(e.attribute("second"), nullptr) << "an empty value is a value";
    EXPECT_EQ(*e.attribute("second"), "");
    EXPECT_EQ(e.attribute("third"), nullptr);
    // A prefix of an existing name must not match: the whole name is compared.
    EXPECT_EQ(e.attribute("firs"), nullptr);
}

}  // namespace
