// The translation panel, fed from plm.xml: read whole and parsed on the loader worker at start-up and at
// every verse load, its texts taken on the main thread when the read completes; the record is picked by its
// position among the root's children.
#include "runtime/Runtime.h"
#include "runtime/io/LoadWorker.h"
#include "runtime/io/TextLoader.h"
#include "runtime/util/Report.h"
#include "shell/RootClip.h"
#include "shell/Symbols.h"

namespace shell {

namespace {

// More code points than any translation box shows at its size: a longer text is cut to this before it is
// laid out, so that a huge record never stalls the panel.
constexpr size_t kMostShown = 2000;

// Far more than a file of sixteen records of translations needs: a larger file is refused unread, so that
// neither its bytes nor its document fill the memory.
constexpr size_t kLargestFile = 16u << 20;

// The byte offsets of the first `most` code point boundaries after the start of a UTF-8 text, and its end.
std::vector<size_t> codePointEnds(const std::string& text, size_t most) {
    std::vector<size_t> ends;
    for (size_t i = 1; i <= text.size() && ends.size() < most; ++i)
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ends.push_back(i);
    return ends;
}

// What the panel shows of a text in `box`: all of it when its lines fit the panel's height, else its start,
// as many lines as the panel holds, ended at a blank where there is one.
std::string panelPart(const rt::RichText& box, const std::string& text) {
    const rt::SpanStyle style = box.spans().empty() ? rt::SpanStyle{} : box.spans().front().style;
    auto fits = [&](size_t bytes) {
        return rt::RichText(box.format(), style, text.substr(0, bytes)).textHeight() <= IPhoneScroll::kHeight;
    };
    const std::vector<size_t> ends = codePointEnds(text, kMostShown);
    if (ends.empty() || (ends.back() == text.size() && fits(text.size()))) return text;
    size_t lo = 0, hi = ends.size();  // ends[lo - 1] fits (none when lo is 0), ends[hi] does not
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (fits(ends[mid])) lo = mid + 1;
        else hi = mid;
    }
    if (lo == 0) return "";
    std::string shown = text.substr(0, ends[lo - 1]);
    if (const size_t blank = shown.find_last_of(' '); blank != std::string::npos && blank > 0 && shown.size() < text.size() &&
                                                      text[shown.size()] != ' ')
        shown.resize(blank);
    return shown;
}

// A completed read: the document the parser accepted takes the place of the one held, and the current
// verse's record is shown; a refused one is said once per fault and changes nothing.
void showParsed(RootClip& root, const rt::xml::Parsed& parsed) {
    if (!parsed.document) {
        const std::string where = " at byte " + std::to_string(parsed.byteOffset);
        rt::reportOnce("plm.xml " + parsed.error + where, "plm.xml is not read: " + parsed.error + where);
        return;
    }
    // The document read before goes on the loader worker: freeing a large one would stall a frame.
    std::shared_ptr<const rt::xml::Document> before = std::move(root.myXML);
    root.myXML = parsed.document;
    root.myList = root.myXML->children;
    if (before) rt::Runtime::current().loader().letGo(std::move(before));
    root.loadXML(root.currentGalleryItem - 1);
}

}  // namespace

void RootClip::start_xml_load() {
    rt::loadXml("plm.xml", kLargestFile,
                guarded<const rt::xml::Parsed&>([this](const rt::xml::Parsed& parsed) { showParsed(*this, parsed); }));
}

void RootClip::showData(const std::string& text) {
    // With or without its byte order mark; a declared encoding is honoured, and the parser hands on UTF-8.
    showParsed(*this, rt::xml::parse(text));
}

void RootClip::loadXML(int32_t position) {
    if (position < 0 || position >= static_cast<int32_t>(myList.size())) return;
    const rt::xml::Element& record = *myList[static_cast<size_t>(position)];
    const std::string* hindi = record.attribute("HindiTranslation");
    const std::string* english = record.attribute("EnglishTranslation");
    Hindi_trans = hindi ? *hindi : "";
    Eng_trans = english ? *english : "";
    if (slelected_btn == "hindi_btn") translation_hindi_eng(true, false);
    else translation_hindi_eng(false, true);
}

void RootClip::translation_hindi_eng(bool showHindi, bool showEnglish) {
    auto* hin = obj("scrollmc.myScrollElement.hin_trans");
    auto* eng = obj("scrollmc.myScrollElement.eng_trans");
    if (hin) hin->visible = showHindi;
    if (eng) eng->visible = showEnglish;
    showInBox("scrollmc.myScrollElement.eng_trans.eng_t_box", Eng_trans, engShown_);
    showInBox("scrollmc.myScrollElement.hin_trans.hindi_t_box", Hindi_trans, hindiShown_);
}

void RootClip::showInBox(const std::string& path, const std::string& text, BoxText& last) {
    auto* box = obj<rt::RichText>(path);
    if (!box) return;
    // Every load and every tap puts the same texts in again: measure each text once.
    if (last.text != text) last = {text, panelPart(*box, text)};
    box->setText(last.shown);
}

void RootClip::clicked(rt::Event& e) {
    auto* panel = obj<rt::Container>("scrollmc");
    if (panel && e.target && e.target->parent() == panel) panel->moveToTop(e.target);
    auto* hin = obj("scrollmc.myScrollElement.hin_trans");
    if (hin && hin->visible) translation_hindi_eng(false, true);
    else translation_hindi_eng(true, false);
}

}  // namespace shell
