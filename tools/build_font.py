#!/usr/bin/python3
"""Build the verse font "Sanskrit 2003" (app/fonts/Sanskrit2003.ttf).

The verse texts need one family that shapes Devanagari and also sets the Roman
transliteration with its diacritic letters, so the font is a merge:

  * Noto Serif Devanagari Regular: the base. Its glyphs and its GSUB/GPOS tables
    (conjuncts, half forms, reph, i-matra reordering, mark positioning) are kept
    as they are.
  * Noto Serif Regular: ASCII and the Latin letters of Sanskrit transliteration.
  * Noto Sans Math Regular: the infinity sign, which neither of the two has.

Private-use U+E367 joins two consonants as the virama does: the verse texts
write it between the two letters of a conjunct (ta U+E367 va reads tva). Its own
glyph is a copy of the virama, and a contextual ligature ('calt', which the
shaper applies across its syllables, unlike the conjunct features) turns
consonant + U+E367 into the half form of the consonant, or consonant + U+E367 +
consonant into the conjunct glyph that the base font has for the pair, so the
reader sees the same conjunct as with the virama.

All three sources are SIL OFL 1.1 fonts from Debian's fonts-noto-core package.
Hinting is dropped (the app renders with FreeType's own hinting), and the
vertical metrics are set by hand: the base font's own are far taller than a
verse line, which is 175% of the font size.

Usage: tools/build_font.py [--src DIR] [--out FILE]
The output depends only on the input fonts: timestamps are fixed.
"""

import argparse
import copy
import os
import sys

from fontTools import subset
from fontTools.pens.recordingPen import DecomposingRecordingPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_SRC = "/usr/share/fonts/truetype/noto"
DEFAULT_OUT = os.path.join(HERE, os.pardir, "app", "fonts", "Sanskrit2003.ttf")

FAMILY = "Sanskrit 2003"
STYLE = "Regular"
PS_NAME = "Sanskrit2003-Regular"
VERSION = "Version 1.000"

# Private-use code point of the verse texts, the glyph it shows by itself and
# the base font's virama that this glyph copies. The glyph's name spells the
# letters it stands for ("uni094D": the virama), as the verse tests read it.
PUA_JOINER = 0xE367
PUA_GLYPH = "uni094D.join"
VIRAMA_GLYPH = "uni094D"
# Consonants that U+E367 may follow. Ra is left out: ra + virama before a
# consonant is the reph above that consonant, which no ligature can place.
CONSONANTS = [c for c in list(range(0x0915, 0x093A)) + list(range(0x0958, 0x0960)) if c != 0x0930]

# Letters of Sanskrit transliteration beyond ASCII, lower and upper case:
# ñ ā ī ū ś ḍ ḥ ḷ ḹ ṁ ṃ ṅ ṇ ṛ ṝ ṣ ṭ
IAST_LOWER = [0x00F1, 0x0101, 0x012B, 0x016B, 0x015B, 0x1E0D, 0x1E25, 0x1E37,
              0x1E39, 0x1E41, 0x1E43, 0x1E45, 0x1E47, 0x1E5B, 0x1E5D, 0x1E63,
              0x1E6D]
IAST_UPPER = [0x00D1, 0x0100, 0x012A, 0x016A, 0x015A, 0x1E0C, 0x1E24, 0x1E36,
              0x1E38, 0x1E40, 0x1E42, 0x1E44, 0x1E46, 0x1E5A, 0x1E5C, 0x1E62,
              0x1E6C]
# Printable ASCII except the blank, which stays the base font's own (its
# shaping rules refer to it).
ASCII = list(range(0x21, 0x7F))
INFINITY = 0x221E

# What the verse texts use; the build fails if any of these has no glyph.
REQUIRED = sorted(set(
    [0x20, 0x27, 0x2D]
    + list(range(ord("a"), ord("z") + 1))
    + list(range(ord("0"), ord("9") + 1))
    + [0x00F1, 0x0101, 0x012B, 0x015B, 0x016B, 0x1E25, 0x1E43, 0x1E47,
       0x1E5B, 0x1E63, 0x1E6D]
    + list(range(0x0902, 0x0970))
    + [INFINITY, PUA_JOINER]))

# Vertical metrics, in font units (1000 per em). A verse line is 175% of
# the line this font asks for, and it has to stay inside a text box of
# 2.15 em less its insets (43.05 at size 20) also when the renderer rounds
# ascent and descent up to whole pixels at size 20, 32 and 40: so
# ASCENT + DESCENT = 1.09 em. The half leading of the 175% line gives room
# to the ink beyond these: the marks above the headline (reph, candrabindu,
# anusvara over an i-matra) reach about 0.95 em, stacked conjuncts and the
# u and r signs below about 0.4 em.
ASCENT = 840
DESCENT = 250
LINE_GAP = 0

# Fixed head timestamps keep the output byte for byte repeatable
# (seconds since 1904-01-01: 2003-01-01 00:00 UTC).
TIMESTAMP = 3124137600


def strip_hinting(font):
    """Drop the hinting of `font` in place, keeping every glyph reachable from
    its cmap and every GSUB/GPOS feature, script and language."""
    opts = subset.Options()
    opts.hinting = False
    opts.glyph_names = True
    opts.notdef_outline = True
    opts.recalc_timestamp = False
    opts.name_IDs = ["*"]
    opts.name_languages = ["*"]
    opts.name_legacy = True
    opts.layout_features = ["*"]
    opts.layout_scripts = ["*"]
    opts.drop_tables += ["DSIG"]
    sub = subset.Subsetter(opts)
    sub.populate(unicodes=font.getBestCmap().keys())
    sub.subset(font)


def outline(src, glyph_name, scale=1.0):
    """The glyph `glyph_name` of `src` as a simple (decomposed) glyf glyph."""
    gs = src.getGlyphSet()
    rec = DecomposingRecordingPen(gs)
    gs[glyph_name].draw(rec)
    pen = TTGlyphPen(None)
    if scale == 1.0:
        rec.replay(pen)
    else:
        rec.replay(TransformPen(pen, (scale, 0, 0, scale, 0, 0)))
    return pen.glyph()


def add_glyphs(base, src, codepoints, scale=1.0):
    """Copy the glyphs of `codepoints` from `src` into `base` and map them.

    Glyphs are decomposed so that no component name has to be carried over;
    a name that the base already uses gets the suffix ".latn"."""
    src_cmap = src.getBestCmap()
    order = list(base.getGlyphOrder())
    names = set(order)
    glyf = base["glyf"]
    hmtx = base["hmtx"]
    added = {}
    for cp in codepoints:
        gname = src_cmap.get(cp)
        if gname is None:
            raise SystemExit("source font lacks U+%04X" % cp)
        if gname in added:
            added[cp] = added[gname]
            continue
        new_name = gname if gname not in names else gname + ".latn"
        while new_name in names:
            new_name += "_"
        glyph = outline(src, gname, scale)
        glyf.glyphs[new_name] = glyph
        order.append(new_name)
        names.add(new_name)
        adv, _ = src["hmtx"][gname]
        adv = int(round(adv * scale))
        glyph.recalcBounds(glyf)
        lsb = glyph.xMin if glyph.numberOfContours else 0
        hmtx.metrics[new_name] = (adv, lsb)
        added[gname] = new_name
        added[cp] = new_name
    base.setGlyphOrder(order)
    glyf.glyphOrder = order
    return {cp: added[cp] for cp in codepoints}


def add_joiner(base):
    """Add the glyph of U+E367, a copy of the virama that the GDEF classes as a
    mark, so that it sits on the consonant before it where no ligature forms."""
    order = list(base.getGlyphOrder())
    glyf = base["glyf"]
    glyf.glyphs[PUA_GLYPH] = copy.deepcopy(glyf[VIRAMA_GLYPH])
    order.append(PUA_GLYPH)
    base.setGlyphOrder(order)
    glyf.glyphOrder = order
    base["hmtx"].metrics[PUA_GLYPH] = base["hmtx"][VIRAMA_GLYPH]
    base["GDEF"].table.GlyphClassDef.classDefs[PUA_GLYPH] = 3


def add_joiner_ligatures(base):
    """Consonant + U+E367 (+ consonant) to the glyph that the base font shows
    for consonant + virama (+ consonant): the conjunct where the base has one
    for the pair, else the half form. Longer ligatures come first, so the
    conjunct wins over the half form."""
    names = set(base.getGlyphOrder())
    cmap = base.getBestCmap()
    ligatures = {}
    for c in CONSONANTS:
        first = cmap.get(c)
        half = "uni%04X094D" % c
        if first is None or half not in names:
            continue
        entries = []
        for c2 in CONSONANTS + [0x0930]:
            conjunct = "uni%04X094D%04X" % (c, c2)
            if conjunct in names and cmap.get(c2):
                entries.append(([PUA_GLYPH, cmap[c2]], conjunct))
        entries.append(([PUA_GLYPH], half))
        ligatures[first] = []
        for components, out in entries:
            lig = otTables.Ligature()
            lig.Component = components
            lig.CompCount = len(components) + 1
            lig.LigGlyph = out
            ligatures[first].append(lig)
    subtable = otTables.LigatureSubst()
    subtable.ligatures = ligatures
    lookup = otTables.Lookup()
    lookup.LookupType = 4
    lookup.LookupFlag = 0
    lookup.SubTable = [subtable]
    lookup.SubTableCount = 1
    gsub = base["GSUB"].table
    gsub.LookupList.Lookup.append(lookup)
    gsub.LookupList.LookupCount = len(gsub.LookupList.Lookup)
    feature = otTables.FeatureRecord()
    feature.FeatureTag = "calt"
    feature.Feature = otTables.Feature()
    feature.Feature.FeatureParams = None
    feature.Feature.LookupListIndex = [gsub.LookupList.LookupCount - 1]
    feature.Feature.LookupCount = 1
    # The shaper applies the lookups of its last stage in list order: the new one goes first, so that the
    # base's own lookups that pick a sign's form after a conjunct (the ii sign after shra) see the
    # conjunct, as they do for the virama.
    moved = [gsub.LookupList.LookupCount - 1] + list(range(gsub.LookupList.LookupCount - 1))
    gsub.LookupList.subset_lookups(moved)
    for record in gsub.FeatureList.FeatureRecord + [feature]:
        record.Feature.subset_lookups(moved)
    # Feature records stay in tag order, so every language system's indexes
    # are renumbered along with the new one.
    records = gsub.FeatureList.FeatureRecord + [feature]
    order = sorted(range(len(records)), key=lambda i: (records[i].FeatureTag, i))
    renumber = {old: new for new, old in enumerate(order)}
    gsub.FeatureList.FeatureRecord = [records[i] for i in order]
    gsub.FeatureList.FeatureCount = len(records)
    for record in gsub.ScriptList.ScriptRecord:
        script = record.Script
        for langsys in [script.DefaultLangSys] + [r.LangSys for r in script.LangSysRecord]:
            if langsys is None:
                continue
            indexes = [renumber[i] for i in langsys.FeatureIndex] + [renumber[len(records) - 1]]
            langsys.FeatureIndex = sorted(indexes)
            langsys.FeatureCount = len(indexes)
            if langsys.ReqFeatureIndex != 0xFFFF:
                langsys.ReqFeatureIndex = renumber[langsys.ReqFeatureIndex]


def set_cmap(base, mapping):
    for table in base["cmap"].tables:
        if table.isUnicode():
            table.cmap.update(mapping)


def mark_base_glyphs(base, glyph_names):
    """Give the new glyphs the GDEF class 'base' so mark positioning and
    ignore-marks lookups treat them as ordinary letters."""
    if "GDEF" not in base:
        return
    gdef = base["GDEF"].table
    if gdef.GlyphClassDef is None:
        return
    for g in glyph_names:
        gdef.GlyphClassDef.classDefs.setdefault(g, 1)


def set_names(base, copyrights):
    name = base["name"]
    keep = {0, 8, 9, 13, 14}
    name.names = [n for n in name.names if n.nameID in keep and n.platformID == 3]
    values = {
        1: FAMILY,
        2: STYLE,
        3: "1.000;PLMR;" + PS_NAME,
        4: FAMILY + " " + STYLE,
        5: VERSION,
        6: PS_NAME,
        10: ("Verse font of the hymn player, built from Noto Serif Devanagari, "
             "Noto Serif and Noto Sans Math (SIL Open Font License 1.1)."),
        16: FAMILY,
        17: STYLE,
    }
    for nid, text in values.items():
        name.setName(text, nid, 3, 1, 0x409)
    # The notices of all three sources, as the licence asks.
    notices = []
    for c in copyrights:
        if c and c not in notices:
            notices.append(c)
    name.setName(" ".join(notices), 0, 3, 1, 0x409)
    name.names.sort(key=lambda n: (n.platformID, n.platEncID, n.langID, n.nameID))


def set_metrics(base):
    hhea = base["hhea"]
    os2 = base["OS/2"]
    head = base["head"]
    hhea.ascent = ASCENT
    hhea.descent = -DESCENT
    hhea.lineGap = LINE_GAP
    os2.sTypoAscender = ASCENT
    os2.sTypoDescender = -DESCENT
    os2.sTypoLineGap = LINE_GAP
    # Win metrics bound the ink for renderers that clip to them; the
    # Vedic tone marks in the base reach furthest.
    head.yMax = max(g.yMax for g in _glyphs(base) if g.numberOfContours)
    head.yMin = min(g.yMin for g in _glyphs(base) if g.numberOfContours)
    os2.usWinAscent = max(ASCENT, head.yMax)
    os2.usWinDescent = max(DESCENT, -head.yMin)
    os2.fsSelection |= 1 << 7          # USE_TYPO_METRICS
    os2.fsSelection |= 1 << 6          # REGULAR
    os2.fsSelection &= ~((1 << 0) | (1 << 5))  # not italic, not bold
    head.macStyle = 0
    head.created = TIMESTAMP
    head.modified = TIMESTAMP
    if os2.version < 4:
        os2.version = 4


def _glyphs(font):
    glyf = font["glyf"]
    for gname in font.getGlyphOrder():
        g = glyf[gname]
        g.recalcBounds(glyf)
        yield g


def update_os2(base):
    os2 = base["OS/2"]
    os2.recalcUnicodeRanges(base)
    os2.updateFirstAndLastCharIndex(base)
    os2.recalcAvgCharWidth(base)
    os2.ulCodePageRange1 |= 1  # Latin 1
    os2.achVendID = "PLMR"


def build(src_dir, out_path):
    deva = TTFont(os.path.join(src_dir, "NotoSerifDevanagari-Regular.ttf"),
                  recalcTimestamp=False)
    strip_hinting(deva)

    latin_cps = ASCII + IAST_LOWER + IAST_UPPER
    latin = TTFont(os.path.join(src_dir, "NotoSerif-Regular.ttf"))
    math = TTFont(os.path.join(src_dir, "NotoSansMath-Regular.ttf"))
    for src in (latin, math):
        if src["head"].unitsPerEm != deva["head"].unitsPerEm:
            raise SystemExit("unexpected unitsPerEm in a source font")

    mapping = add_glyphs(deva, latin, latin_cps)
    mapping.update(add_glyphs(deva, math, [INFINITY]))

    if VIRAMA_GLYPH not in deva["glyf"].glyphs:
        raise SystemExit("base font has no glyph %s" % VIRAMA_GLYPH)
    add_joiner(deva)
    mapping[PUA_JOINER] = PUA_GLYPH

    set_cmap(deva, mapping)
    add_joiner_ligatures(deva)
    mark_base_glyphs(deva, sorted(set(v for k, v in mapping.items() if k != PUA_JOINER)))
    set_names(deva, [f["name"].getDebugName(0) for f in (deva, latin, math)])
    set_metrics(deva)
    update_os2(deva)

    os.makedirs(os.path.dirname(os.path.abspath(out_path)), exist_ok=True)
    deva.save(out_path)


def verify(out_path):
    """Reload the written font; every required code point must reach a glyph
    with an outline (the blank excepted)."""
    font = TTFont(out_path)
    cmap = font.getBestCmap()
    glyf = font["glyf"]
    missing = []
    for cp in REQUIRED:
        gname = cmap.get(cp)
        if gname is None:
            missing.append("U+%04X (unmapped)" % cp)
        elif cp != 0x20 and glyf[gname].numberOfContours == 0:
            missing.append("U+%04X (empty glyph %s)" % (cp, gname))
    fam = font["name"].getDebugName(1)
    if fam != FAMILY:
        missing.append("family is %r" % fam)
    for tag in ("GSUB", "GPOS", "GDEF"):
        if tag not in font:
            missing.append("table %s lost" % tag)
    if missing:
        sys.stderr.write("build_font: %s lacks: %s\n" % (out_path, ", ".join(missing)))
        return False
    print("%s: %d glyphs, %d code points, all %d required ones covered"
          % (out_path, len(font.getGlyphOrder()), len(cmap), len(REQUIRED)))
    return True


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--src", default=DEFAULT_SRC, help="folder of the Noto TTFs")
    ap.add_argument("--out", default=DEFAULT_OUT, help="font file to write")
    args = ap.parse_args()
    out = os.path.normpath(args.out)
    build(args.src, out)
    return 0 if verify(out) else 1


if __name__ == "__main__":
    sys.exit(main())
