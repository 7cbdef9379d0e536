// The translation panel, fed from plm.xml: read whole at start-up and at every verse load; the record is
// picked by its position among the root's children.
#include "runtime/io/TextLoader.h"
#include "shell/RootClip.h"
#include "shell/Symbols.h"

namespace shell {

void RootClip::start_xml_load() {
    rt::loadText("plm.xml", guarded<const std::string&>([this](const std::string& text) { showData(text); }));
}

void RootClip::showData(const std::string& text) {
    auto doc = std::make_shared<pugi::xml_document>();
    // Always UTF-8, with or without its byte order mark (which is skipped). Default parsing drops comments,
    // processing instructions and whitespace-only text, and turns a line break inside an attribute value
    // into a blank.
    pugi::xml_parse_result result =
        doc->load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result || !doc->document_element()) return;
    myXML = doc;
    myList.clear();
    for (pugi::xml_node child : doc->document_element().children())
        if (child.type() == pugi::node_element) myList.push_back(child);
    loadXML(currentGalleryItem - 1);
}

void RootClip::loadXML(int32_t position) {
    if (position < 0 || position >= static_cast<int32_t>(myList.size())) return;
    const pugi::xml_node record = myList[static_cast<size_t>(position)];
    Hindi_trans = record.attribute("HindiTranslation").value();
    Eng_trans = record.attribute("EnglishTranslation").value();
    if (slelected_btn == "hindi_btn") translation_hindi_eng(true, false);
    else translation_hindi_eng(false, true);
}

void RootClip::translation_hindi_eng(bool showHindi, bool showEnglish) {
    auto* hin = obj("scrollmc.myScrollElement.hin_trans");
    auto* eng = obj("scrollmc.myScrollElement.eng_trans");
    if (hin) hin->visible = showHindi;
    if (eng) eng->visible = showEnglish;
    if (auto* box = obj<rt::RichText>("scrollmc.myScrollElement.eng_trans.eng_t_box")) box->setText(Eng_trans);
    if (auto* box = obj<rt::RichText>("scrollmc.myScrollElement.hin_trans.hindi_t_box")) box->setText(Hindi_trans);
}

void RootClip::clicked(rt::Event& e) {
    auto* panel = obj<rt::Container>("scrollmc");
    if (panel && e.target && e.target->parent() == panel) panel->moveToTop(e.target);
    auto* hin = obj("scrollmc.myScrollElement.hin_trans");
    if (hin && hin->visible) translation_hindi_eng(false, true);
    else translation_hindi_eng(true, false);
}

}  // namespace shell
