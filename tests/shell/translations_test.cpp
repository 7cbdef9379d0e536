// The translations file as the XML reader reads it: what it refuses keeps the texts held and says why in one
// line, once, with the reader's description and place of the fault; what it accepts reaches the texts as
// UTF-8, entities expanded. A record too long for the panel shows its start as far as the panel shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/text/RichText.h"
#include "tests/shell/player_fixture.h"
#include "tests/support/xml_texts.h"

using shell::RootClip;

namespace {

// A file of one record (verse 1), in the layout of the app's own file.
std::string oneRecord(const std::string& hindi, const std::string& english, const std::string& prolog = "") {
    return prolog + "<pelumara>\n<a1v1\nHindiTranslation=\"" + hindi + "\"\nEnglishTranslation=\"" + english +
           "\">\n </a1v1>\n</pelumara>\n";
}

std::string billionLaughs() { return oneRecord("x", "&l9;", xmltext::expandingWithoutBound("pelumara")); }

class Translations : public PlayerFixture {
protected:
    // A root clip on verse 1 in the Roman view, off the stage: the reader alone.
    void reader() {
        root = std::make_shared<RootClip>();
        root->slelected_btn = "eng_btn";
        root->currentGalleryItem = 1;
    }
};

TEST_F(Translations, RefusesWhatIsNotWellFormedWithTheParsersWordAndKeepsTheHeldTexts) {
    struct Case {
        const char* what;
        std::string document;
        std::string description;  // the parser's, as the line gives it
        int64_t byteOffset;  // -1: wherever the parser finds its limit reached, within the text
    };
    const std::string start = xmltext::kBom + xmltext::kDeclaration;  // 3 + 39 bytes
    const Case cases[] = {
        {"cut off in a record", start + "<pelumara>\n<a1v1\nHindiTranslation=\"a", "unclosed token", 53},
        {"an external entity in a record",
         "<!DOCTYPE pelumara [<!ENTITY e SYSTEM \"/etc/hostname\">]><pelumara><a1v1>&e;</a1v1></pelumara>",
         "error in processing external entity reference", 72},
        {"entities expanding without bound", billionLaughs(),
         "limit on input amplification factor (from DTD and entities) breached", -1},
        {"an empty file", "", "no element found", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reader();
        root->showData(oneRecord("हिन्दी", "held"));
        ASSERT_EQ(root->Eng_trans, "held");
        auto document = root->myXML;
        testing::internal::CaptureStderr();
        root->showData(c.document);
        root->showData(c.document);  // every load reads the file again: it is said once
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string line = "pelumara: plm.xml is not read: " + c.description + " at byte ";
        if (c.byteOffset >= 0) {
            EXPECT_EQ(said, line + std::to_string(c.byteOffset) + "\n");
        } else {
            ASSERT_EQ(said.compare(0, line.size(), line), 0) << said;
            const long long at = std::stoll(said.substr(line.size()));
            EXPECT_TRUE(at > 0 && at < static_cast<long long>(c.document.size())) << said;
            EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        }
        EXPECT_EQ(root->Eng_trans, "held");
        EXPECT_EQ(root->Hindi_trans, "हिन्दी");
        EXPECT_EQ(root->myXML, document);
        EXPECT_EQ(root->myList.size(), 1u);
    }
}

TEST_F(Translations, ReadsWhatAConformingParserAccepts) {
    struct Case {
        const char* what;
        std::string document;
        std::string hindi, english;
    };
    const Case cases[] = {
        {"an entity of the internal subset",
         "<!DOCTYPE pelumara [<!ENTITY lord \"the lord of Shri\">]>" + oneRecord("h", "I bow to &lord;."), "h",
         "I bow to the lord of Shri."},
        {"UTF-16 with its byte order mark",
         xmltext::utf16le(u"<pelumara><a1v1 EnglishTranslation=\"\u0915\"/></pelumara>"),
         "", "क"},
        {"comments, processing instructions, deeper elements",
         xmltext::kBom + xmltext::kDeclaration +
             "<!-- c --><pelumara><?pi x?><!-- c --><a1v1 HindiTranslation=\"h\"><x><y/></x></a1v1>"
             "<a1v2 EnglishTranslation=\"2\"/></pelumara>",
         "h", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reader();
        testing::internal::CaptureStderr();
        root->showData(c.document);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_NE(root->myXML, nullptr);
        EXPECT_EQ(root->Hindi_trans, c.hindi);
        EXPECT_EQ(root->Eng_trans, c.english);
    }
}

// A record of 4 MB: the box shows the text's first lines, as many as the panel holds, whole words; the held
// text stays whole.
TEST_F(Translations, AHugeRecordShowsItsStartAsFarAsThePanelShows) {
    std::string english = "BEGIN";
    while (english.size() < (4u << 20)) english += " pure light of the lord shines on every humble heart";
    startPlayer();
    root->showData(oneRecord("हे", english));
    ASSERT_EQ(root->Eng_trans, english);
    auto* box = root->obj<rt::RichText>("scrollmc.myScrollElement.eng_trans.eng_t_box");
    ASSERT_NE(box, nullptr);
    const std::string& shown = box->text();
    ASSERT_GT(shown.size(), 100u);
    EXPECT_EQ(english.compare(0, shown.size(), shown), 0) << "the start of the text";
    EXPECT_EQ(english[shown.size()], ' ') << "ended at a word's end";
    EXPECT_LE(box->textHeight(), shell::IPhoneScroll::kHeight);
    const size_t nextWord = english.find(' ', shown.size() + 1);
    rt::RichText more(box->format(), box->spans().front().style, english.substr(0, nextWord));
    EXPECT_GT(more.textHeight(), shell::IPhoneScroll::kHeight) << "one word more would not fit";
    // A record that fits is shown whole.
    root->showData(oneRecord("हे", "Om. I bow to you."));
    EXPECT_EQ(box->text(), "Om. I bow to you.");
}

}  // namespace
