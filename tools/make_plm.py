#!/usr/bin/python3
"""Write the translations file app/plm.xml and the variants of it that the scenario tests use.

The translations are sample content composed for the app: a Hindi and an English rendering of each of the
sixteen sample verses. They all live in TRANSLATIONS below; to ship other texts, replace that table and
run the script again.

The file layout is fixed, because the player reads the record by its position and shows each value exactly
as an XML parser delivers it:

    <BOM><?xml version="1.0" encoding="utf-8"?>
    <pelumara>
    <a1v1
    HindiTranslation="..."
    EnglishTranslation="...">
     </a1v1>
    ...
    </pelumara>

Verse 4's Hindi value carries one line break, so its record takes five lines. A parser turns that break
into a blank (attribute-value normalisation), so the value keeps its length of 406 code points either way;
the file therefore uses LF line ends only (a CR LF pair would add a code point to the stored value).

The variants in tests/scenarios/fixtures/ each break one rule of the format, so that a scenario can show
what the player does with it:

    plm-no-bom.xml       the same bytes without the byte order mark
    plm-malformed.xml    cut off in the middle of verse 3's record: not well-formed
    plm-short.xml        only the records of verses 1 and 2
    plm-reordered.xml    the records of verses 1 and 2 swapped, their names kept
    plm-renamed.xml      the children named x1 .. x16, order kept
    plm-missing-attr.xml verse 1 without its EnglishTranslation

Every variant keeps the texts of plm.xml, and every record's texts begin differently, so a test tells
which record the panel shows by comparing with the record of plm.xml.

Only the standard library. The script checks what it wrote (parse, counts, layout) and prints a summary;
with --check it writes nothing and fails when a committed file differs from what it would write.

Usage: tools/make_plm.py [--check] [--root DIR]
"""

import argparse
import os
import sys
import unicodedata
import xml.dom.minidom
import xml.parsers.expat
import xml.etree.ElementTree as ET

# (HindiTranslation, EnglishTranslation) of verses 1 to 16, in verse order.
# A "\n" inside a value is written into the file as a line break; only verse 4's Hindi value has one.
TRANSLATIONS = [
    # 1
    ("ॐ। हे करुणा के सागर, दीनों की रक्षा करना जिन्हें प्रिय है, मैं आपको प्रणाम करता हूँ। मैं दीन हूँ और "
     "विपत्ति में घिरा हूँ; हे विष्णु, मेरी रक्षा कीजिए और मुझे अपना प्रेम दीजिए, ताकि मेरा हृदय आप में "
     "विश्राम पाए और आनंद से आपकी स्तुति गाए।",
     "Om. I bow to you, O ocean of compassion, who love to protect the humble and the helpless. I am "
     "humble, and distress has overtaken me: protect me, O Vishnu, and give me love for you, so that my "
     "heart may find its rest in you and sing your praise with joy."),
    # 2
    ("ॐ। पीले वस्त्र धारण करने वाले, तीनों लोकों के स्वामी पुरुषोत्तम, मैं आपकी स्तुति करता हूँ। किसी और "
     "की ओर न मुड़ने वाली अनन्य भक्ति के साथ मैं भगवान विष्णु की शरण लेता हूँ। मेरा हृदय कोई दूसरा सहारा न"
     " खोजे, क्योंकि जो आपके पास आता है, उसे आप कभी नहीं लौटाते।",
     "Om. I praise you, clad in yellow silk, the Supreme Person, the lord of the three worlds. With a "
     "devotion that turns to no one else, I take refuge in Vishnu. Let my heart seek no other shelter, for"
     " whoever comes to you is never turned away."),
    # 3
    ("आप सभी प्राणियों के आश्रय हैं, लक्ष्मी के निवास हैं और दिव्य पीले वस्त्र धारण किए हुए हैं। आज मैं "
     "प्रेम से भरे हृदय के साथ देवताओं के स्वामी पुरुषोत्तम का स्मरण करता हूँ, और उस स्मरण में मेरी हर "
     "चिंता शांत हो जाती है।",
     "You are the shelter of all beings, the abode of the goddess of fortune, clad in shining yellow "
     "garments. Today, with love in my heart, I remember the Supreme Person, the lord of the gods, and in "
     "that remembrance every care of mine grows quiet."),
    # 4
    ("हे श्रीपति, अपने सामने नतमस्तक होने वाले हर भक्त का कष्ट हरने वाले, हे स्वामी, मुझे अपने चरण-कमलों "
     "का निर्मल और अटल स्मरण दीजिए। हे रमाकान्त, हे कृपा के सागर, मैं भक्ति के साथ आपका स्मरण करता हूँ,\n"
     "क्योंकि आपकी कृपा के बिना मेरा कोई दूसरा सहारा नहीं है। हे प्रभु, यह स्मरण दिन और रात, सुख में और "
     "दुःख में सदैव मेरे साथ रहे, ताकि उससे धुलकर निर्मल हुआ मेरा मन केवल आपकी ओर मुड़े और वहीं सदा के लिए"
     " शांति पाए।",
     "O lord of Shri, you who take away the pain of all who bow before you, O master, grant me a pure and "
     "steady remembrance of your lotus feet. With deep devotion I remember you, O beloved of Rama, O "
     "boundless ocean of grace. Let that remembrance stay with me by day and by night, in joy and in "
     "sorrow alike, so that my mind, washed clean by it, turns to you alone and rests there in peace for "
     "ever."),
    # 5
    ("हे मुकुटधारी प्रभु, जिनकी दृष्टि करुणा से भरी है, हे लक्ष्मी के स्वामी श्रीकृष्ण, मैं अपने हृदय में आपकी "
     "शरण लेता हूँ। देवता और असुर दोनों जिनकी पूजा करते हैं, उन्हीं प्रभु के चरण-कमलों को मैं भक्ति और प्रेम "
     "के साथ प्रतिदिन भजता हूँ।",
     "In my heart I take refuge in you, the crowned one whose glance is full of mercy, the lord of "
     "Lakshmi, Shri Krishna. With devotion and with love I worship every day the lotus feet of that Lord, "
     "which gods and demons alike revere."),
    # 6
    ("हे पुरुषोत्तम, मैं अनाथ हूँ और संसार के सागर में डूबा जा रहा हूँ; हे श्रीपति, आप ही मेरी शरण हैं। हे "
     "कृष्ण, हे सर्वव्यापी प्रभु, जन्म-जन्मांतर तक आपके चरण-कमलों में मेरी भक्ति बनी रहे, मैं जहाँ भी और "
     "जिस भी रूप में जन्म लूँ।",
     "O Supreme Person, I have no one to protect me, and I am sinking in the ocean of worldly life; you, "
     "the lord of Shri, are my only refuge. O Krishna, O all-pervading Lord, may my devotion to your "
     "lotus feet stay with me through birth after birth."),
    # 7
    ("हे श्रेष्ठ नर्तक, हे मुकुन्द, हे इंद्रियों के स्वामी हृषीकेश, हे प्रभु, मैं आपको प्रणाम करता हूँ। मेरी "
     "कामना है कि चन्द्रमा जैसे सुंदर श्रीकृष्ण इस स्तोत्र से और दिन-रात की जाने वाली इस पूजा से प्रसन्न हों।",
     "O finest of dancers, O Mukunda, O Hrishikesha, master of the senses, O Lord, I bow to you. May "
     "Krishna, fair as the moon, be pleased with this hymn and with the worship I offer him by day and by "
     "night."),
    # 8
    ("रुक्मिणी के प्रियतम, चन्द्रमा के समान उज्ज्वल श्रीकृष्ण ही सृष्टि की रचना और उसके पालन का कारण हैं। "
     "तीनों लोकों के उन स्वामी के आगे मैं सिर झुकाता हूँ और प्रतिदिन भक्ति के साथ उनकी पूजा करता हूँ।",
     "Krishna, radiant as the moon and beloved of Rukmini, is the cause by which the world is made and "
     "kept in being. Before him, the lord of the three worlds, I bow my head, and every day I worship him "
     "with devotion."),
    # 9
    ("तीनों लोकों के स्वामी पुरुषोत्तम के लिए मैं स्तुति के गीत गाता हूँ। हे श्रीनिवास, लक्ष्मी के "
     "निवास-स्थान, अपने इस बालक को करुणा भरी दृष्टि से निहारिए और अपनी कोमल कृपा-दृष्टि सदा मुझ पर "
     "बनाए रखिए।",
     "To the Supreme Person, the lord of the three worlds, I sing my hymns of praise. O Shrinivasa, "
     "dwelling place of the goddess of fortune, look upon me, your child, with eyes full of compassion, "
     "and let that gentle glance rest on me always."),
    # 10
    ("हे जगन्नाथ, सारे संसार के स्वामी, हे दया के सागर, हे मुकुन्द, हे सबसे प्रिय प्रभु। हे श्रीपति, हे "
     "सर्वव्यापी, मैं प्रतिदिन आपके दिव्य रूप की वंदना करता हूँ और उसके आगे झुककर नमन करता हूँ।",
     "O Jagannatha, lord of the whole world, O ocean of kindness, O Mukunda, dearest of all; O lord of "
     "Shri, O all-pervading one, every day I praise your divine form and bow down before it."),
    # 11
    ("हे संसार के बंधन हरने वाले भगवान, हे सत्यस्वरूप, मैं आपको नमस्कार करता हूँ। हे रघुकुल के स्वामी, हे "
     "श्री पद्मनाभ, जिनकी नाभि से कमल खिलता है, आप सदा मेरी रक्षा कीजिए।",
     "O Lord who frees us from the round of worldly life, you whose very form is truth, I bow to you. O "
     "lord of the Raghus, O Shri Padmanabha, from whose navel the lotus springs, protect me always."),
    # 12
    ("हे जनार्दन, आपको स्मरण करते ही मेरा मन आनंद से भर जाता है और उसकी सारी बेचैनी मिट जाती है। हे "
     "श्रीपति, दिन हो या रात, मैं आपके दोनों पावन चरणों का स्मरण करता रहता हूँ, क्योंकि मेरे हृदय को "
     "केवल उन्हीं में विश्राम मिलता है।",
     "O Janardana, when I remember you, my mind fills with joy and all its restlessness falls away. O "
     "lord of Shri, by day and by night I keep your two holy feet in my remembrance, for my heart finds "
     "its rest in them alone."),
    # 13
    ("हे प्रभु, आपके आगे झुककर और आपकी पूजा करके मैं धीमे स्वर में पावन मंत्रों और स्तोत्रों का जप करता "
     "हूँ। हे हरि, हे विष्णु, मैं प्रतिदिन आपके अनेक नामों का कीर्तन करता हूँ, और हर नाम के साथ मेरा "
     "हृदय आपके और निकट आ जाता है।",
     "Bowing low before you, O Lord, and offering my worship, I softly recite the sacred mantras and "
     "hymns. O Hari, O Vishnu, every day I sing your many names aloud, and with each name my heart "
     "comes closer to you."),
    # 14
    ("हे विष्णु, जिनकी पूजा ऋषि-मुनि करते हैं, मैं धरती पर सिर टिकाकर आपको प्रणाम करता हूँ। हे अच्युत, "
     "कभी न डिगने वाले प्रभु, अपनी दयालु दृष्टि से इस दीन आत्मा की दुःख से आज भी और सदा रक्षा कीजिए।",
     "O Vishnu, worshipped by the sages, I bow before you with my head upon the ground. O Achyuta, "
     "unfailing one, with your kind glance protect this humble soul from sorrow, today and always."),
    # 15
    ("हे लक्ष्मीपति, करुणा के सागर, मैं आपके पावन चरणों में नमन करता हूँ। हे श्रीपति, आपके आगे सिर "
     "झुकाकर मैं कहता हूँ कि मैं आपका दास हूँ। हे पुरुषोत्तम, मेरी रक्षा कीजिए और मुझे कभी अपने से दूर "
     "मत होने दीजिए।",
     "O husband of Lakshmi, ocean of compassion, I bow at your holy feet. O lord of Shri, with my head "
     "bowed before you I say: I am your servant. Protect me, O Supreme Person, and never let me stray "
     "from your side."),
    # 16
    ("वे अविनाशी और अनंत हैं, सब प्राणियों की अंतरात्मा हैं, शुद्ध हैं और शांत हैं। उन दीनों के बंधु, "
     "सच्चा ज्ञान देने वाले, लक्ष्मी के स्वामी केशव की मैं बार-बार पूजा करता हूँ।",
     "He is the imperishable and endless one, the inner self of all beings, pure and at peace. To him, "
     "the friend of the lowly, the giver of true knowledge, the lord of Shri, to Keshava I offer worship "
     "again and again."),
]

BOM = "\ufeff"
DECLARATION = '<?xml version="1.0" encoding="utf-8"?>'
ROOT = "pelumara"

# Verse 4's values have these lengths as the parser delivers them; every other value stays in SHORTEST..LONGEST.
VERSE4_HINDI_LENGTH = 406
VERSE4_ENGLISH_LENGTH = 394
SHORTEST, LONGEST = 150, 406

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, os.pardir))
PLM = os.path.join("app", "plm.xml")
FIXTURES = os.path.join("tests", "scenarios", "fixtures")


def escape(value):
    # The sample texts avoid these characters; a dropped-in translation may not. Lengths count the parsed value.
    return value.replace("&", "&amp;").replace("<", "&lt;").replace('"', "&quot;")


def record(name, hindi, english):
    """One record in the file's layout; None leaves that attribute out."""
    lines = ["<" + name]
    if hindi is not None:
        lines.append('HindiTranslation="%s"' % escape(hindi))
    if english is not None:
        lines.append('EnglishTranslation="%s"' % escape(english))
    lines[-1] += ">"
    lines.append(" </%s>" % name)
    return "\n".join(lines)


def document(records, bom=True):
    """records: (name, hindi, english) triples in file order."""
    body = [DECLARATION, "<%s>" % ROOT] + [record(*r) for r in records] + ["</%s>" % ROOT]
    return (BOM if bom else "") + "\n".join(body) + "\n"


def standard_records():
    return [("a1v%d" % (i + 1), h, e) for i, (h, e) in enumerate(TRANSLATIONS)]


def files():
    """Every file this script writes, relative to the repository: path -> text."""
    full = document(standard_records())
    out = {PLM: full}

    def fixture(name, text):
        out[os.path.join(FIXTURES, name)] = text

    fixture("plm-no-bom.xml", document(standard_records(), bom=False))
    # Cut in the middle of verse 3's Hindi value: verses 1 and 2 are complete, so a reader that keeps what a
    # broken parse managed to read would still find them.
    third = full.index("<a1v3\n")
    cut = full.index('HindiTranslation="', third) + len('HindiTranslation="') + 40
    fixture("plm-malformed.xml", full[:cut])
    fixture("plm-short.xml", document(standard_records()[:2]))
    swapped = standard_records()
    swapped[0], swapped[1] = swapped[1], swapped[0]
    fixture("plm-reordered.xml", document(swapped))
    fixture("plm-renamed.xml", document([("x%d" % (i + 1), h, e) for i, (_, h, e) in enumerate(standard_records())]))
    missing = standard_records()
    missing[0] = (missing[0][0], missing[0][1], None)
    fixture("plm-missing-attr.xml", document(missing))
    return out


# ---- checks -------------------------------------------------------------------------------------------------

class Failed(Exception):
    pass


def require(condition, message):
    if not condition:
        raise Failed(message)


def delivered(value):
    """The value as a conforming parser hands it on: each line break becomes a blank."""
    return value.replace("\n", " ")


def check_texts():
    require(len(TRANSLATIONS) == 16, "need 16 verses, have %d" % len(TRANSLATIONS))
    starts = set()
    for verse, (hindi, english) in enumerate(TRANSLATIONS, 1):
        for lang, value in (("Hindi", hindi), ("English", english)):
            where = "verse %d %s" % (verse, lang)
            require(value == value.strip() and "  " not in value, where + ": stray blanks")
            require(all(c == "\n" or unicodedata.category(c)[0] != "C" for c in value), where + ": control character")
            require(unicodedata.is_normalized("NFC", value), where + ": not NFC")
            n = len(delivered(value))
            require(SHORTEST <= n <= LONGEST, "%s: %d code points, outside %d..%d" % (where, n, SHORTEST, LONGEST))
            starts.add(value[:24])
        require(any("\u0900" <= c <= "\u097f" for c in hindi), "verse %d Hindi: no Devanagari" % verse)
        require(not any(c.isascii() and c.isalpha() for c in hindi), "verse %d Hindi: Latin letters" % verse)
        require(not any("\u0900" <= c <= "\u097f" for c in english) and "\n" not in english,
                "verse %d English: not one line of Latin text" % verse)
        require(verse == 4 or "\n" not in hindi, "verse %d Hindi: only verse 4 runs over two lines" % verse)
    hindi4, english4 = TRANSLATIONS[3]
    require(hindi4.count("\n") == 1, "verse 4 Hindi must run over exactly two lines")
    require(len(delivered(hindi4)) == VERSE4_HINDI_LENGTH,
            "verse 4 Hindi: %d code points, want %d" % (len(delivered(hindi4)), VERSE4_HINDI_LENGTH))
    require(len(english4) == VERSE4_ENGLISH_LENGTH,
            "verse 4 English: %d code points, want %d" % (len(english4), VERSE4_ENGLISH_LENGTH))
    require(len(starts) == 32, "two values begin alike; a test could not tell their records apart")


def parse(text):
    """Both parsers, so a quirk of one cannot hide a fault: returns [(name, attributes)] of the root's children."""
    body = text[1:] if text.startswith(BOM) else text
    root = ET.fromstring(body.encode("utf-8"))
    require(root.tag == ROOT, "root is %s" % root.tag)
    children = [(c.tag, dict(c.attrib)) for c in root]
    for c in root:
        require(not (c.text or "").strip() and not (c.tail or "").strip() and len(c) == 0, c.tag + ": has content")
    dom = xml.dom.minidom.parseString(body.encode("utf-8"))
    elements = [n for n in dom.documentElement.childNodes if n.nodeType == n.ELEMENT_NODE]
    require([(e.tagName, dict(e.attributes.items())) for e in elements] == children, "the two parsers disagree")
    return children


def check_plm(raw):
    require(raw.startswith(b"\xef\xbb\xbf"), "plm.xml: no byte order mark")
    require(b"\r" not in raw, "plm.xml: CR in the file")
    text = raw.decode("utf-8")
    children = parse(text)
    require(len(children) == 16, "plm.xml: %d children" % len(children))
    for verse, ((name, attrs), (hindi, english)) in enumerate(zip(children, TRANSLATIONS), 1):
        require(name == "a1v%d" % verse, "plm.xml: child %d is named %s" % (verse, name))
        require(set(attrs) == {"HindiTranslation", "EnglishTranslation"}, "plm.xml: %s attributes %s" % (name, sorted(attrs)))
        require(attrs["HindiTranslation"] == delivered(hindi), "plm.xml: %s Hindi differs after parsing" % name)
        require(attrs["EnglishTranslation"] == english, "plm.xml: %s English differs after parsing" % name)
    h4 = children[3][1]["HindiTranslation"]
    e4 = children[3][1]["EnglishTranslation"]
    require(len(h4) == VERSE4_HINDI_LENGTH and len(e4) == VERSE4_ENGLISH_LENGTH,
            "plm.xml: verse 4 parses to %d and %d code points" % (len(h4), len(e4)))

    # The layout, line by line.
    lines = text.split("\n")
    require(lines[-1] == "", "plm.xml: no line break at the end")
    lines = lines[:-1]
    require(lines[0] == BOM + DECLARATION, "plm.xml: line 1 is not the BOM and the declaration")
    require(lines[1] == "<%s>" % ROOT and lines[-1] == "</%s>" % ROOT, "plm.xml: root tags not on lines of their own")
    at = 2
    for verse, (hindi, english) in enumerate(TRANSLATIONS, 1):
        name = "a1v%d" % verse
        hindi_lines = ('HindiTranslation="%s"' % escape(hindi)).split("\n")
        want = ["<" + name] + hindi_lines + ['EnglishTranslation="%s">' % escape(english), " </%s>" % name]
        require(len(want) == (5 if verse == 4 else 4), "%s: %d lines" % (name, len(want)))
        require(lines[at:at + len(want)] == want, "plm.xml: record %s not laid out as it should be (line %d)" % (name, at + 1))
        at += len(want)
    require(at == len(lines) - 1, "plm.xml: stray lines after the records")
    return len(lines)


def check_fixtures(texts):
    def kids(name):
        return parse(texts[os.path.join(FIXTURES, name)])

    std = [("a1v%d" % (i + 1), {"HindiTranslation": delivered(h), "EnglishTranslation": e})
           for i, (h, e) in enumerate(TRANSLATIONS)]
    nobom = texts[os.path.join(FIXTURES, "plm-no-bom.xml")]
    require(not nobom.startswith(BOM) and BOM + nobom == texts[PLM], "plm-no-bom.xml is not plm.xml less its BOM")
    require(kids("plm-no-bom.xml") == std, "plm-no-bom.xml: records differ")
    try:
        kids("plm-malformed.xml")
        raise Failed("plm-malformed.xml parses")
    except (ET.ParseError, xml.parsers.expat.ExpatError):
        pass
    malformed = texts[os.path.join(FIXTURES, "plm-malformed.xml")]
    require(texts[PLM].startswith(malformed) and "<a1v3\nHindiTranslation=" in malformed and "<a1v4" not in malformed,
            "plm-malformed.xml is not plm.xml cut inside verse 3's record")
    require(kids("plm-short.xml") == std[:2], "plm-short.xml: not the first two records")
    require(kids("plm-reordered.xml") == [std[1], std[0]] + std[2:], "plm-reordered.xml: not verses 1 and 2 swapped")
    require(kids("plm-renamed.xml") == [("x%d" % (i + 1), a) for i, (_, a) in enumerate(std)], "plm-renamed.xml: wrong")
    missing = kids("plm-missing-attr.xml")
    require(missing[0] == ("a1v1", {"HindiTranslation": std[0][1]["HindiTranslation"]}) and missing[1:] == std[1:],
            "plm-missing-attr.xml: not verse 1 without its English")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true", help="write nothing; fail if a file differs from what would be written")
    ap.add_argument("--root", default=REPO, help="the repository to write into (default: this script's)")
    args = ap.parse_args()

    try:
        check_texts()
        texts = files()
        plm_lines = check_plm(texts[PLM].encode("utf-8"))
        check_fixtures(texts)
    except Failed as e:
        print("make_plm: " + str(e), file=sys.stderr)
        return 1

    stale = []
    for rel, text in sorted(texts.items()):
        path = os.path.join(args.root, rel)
        data = text.encode("utf-8")
        if args.check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(rel)
            except OSError:
                stale.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    if args.check:
        if stale:
            print("make_plm: out of date, run tools/make_plm.py: " + ", ".join(stale), file=sys.stderr)
            return 1

    lengths = [(len(delivered(h)), len(e)) for h, e in TRANSLATIONS]
    print("%s: 16 records, %d lines, %d bytes; verse 4 Hindi %d, English %d code points as parsed"
          % (PLM, plm_lines, len(texts[PLM].encode("utf-8")), lengths[3][0], lengths[3][1]))
    print("  Hindi %d..%d, English %d..%d code points"
          % (min(h for h, _ in lengths), max(h for h, _ in lengths), min(e for _, e in lengths), max(e for _, e in lengths)))
    print("  %s %d fixtures in %s" % ("checked" if args.check else "wrote", len(texts) - 1, FIXTURES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
