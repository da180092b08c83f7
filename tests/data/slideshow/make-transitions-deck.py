#!/usr/bin/env python3
# Writes transitions.pptx: a deck of 147 small slides (320 x 240 pixels at
# 96 dpi) whose transitions give the show's effect ids 0 to 146 in order,
# slide k arriving with id k - 1. Every kind is there with its directions,
# patterns, inversions (invX), bounce and content variants; the 2010 kinds
# come inside a markup-compatibility choice with a plain fade as fallback.
# Each slide has its own background colour, a box and its id as its title,
# so a frame shows which slide it is. Run it from anywhere; it writes next
# to itself.
import os
import zipfile

P = "p:"
X = "p14:"

# id -> (element, attributes); None: no transition.
TABLE = {0: None}
def put(i, kind, attrs="", prefix=P):
    TABLE[i] = (prefix + kind, attrs)

put(1, "fade"); put(2, "fade", "thruBlk='1'"); put(3, "cut"); put(4, "cut", "thruBlk='1'")
put(5, "dissolve")
for i, d in zip(range(6, 10), ["d", "l", "r", "u"]): put(i, "wipe", f"dir='{d}'")
put(10, "wedge")
EIGHT = ["d", "l", "r", "u", "ld", "lu", "rd", "ru"]
for k, d in enumerate(EIGHT): put(11 + k, "pull", f"dir='{d}'")
put(19, "zoom", "dir='in'"); put(20, "zoom", "dir='out'")
for i, s in zip(range(21, 26), [1, 2, 3, 4, 8]): put(i, "wheel", f"spokes='{s}'")
put(26, "split", "orient='horz' dir='in'"); put(27, "split", "orient='horz' dir='out'")
put(28, "split", "orient='vert' dir='in'"); put(29, "split", "orient='vert' dir='out'")
for i, d in zip(range(30, 34), ["ld", "lu", "rd", "ru"]): put(i, "strips", f"dir='{d}'")
put(34, "circle"); put(35, "diamond"); put(36, "plus"); put(37, "newsflash")
for i, d in zip(range(38, 42), ["d", "l", "r", "u"]): put(i, "push", f"dir='{d}'")
for k, d in enumerate(EIGHT): put(42 + k, "cover", f"dir='{d}'")
put(50, "blinds", "dir='horz'"); put(51, "blinds", "dir='vert'")
put(52, "checker", "dir='horz'"); put(53, "checker", "dir='vert'")
put(54, "comb", "dir='horz'"); put(55, "comb", "dir='vert'")
put(56, "randomBar", "dir='horz'"); put(57, "randomBar", "dir='vert'")
put(58, "random")
put(59, "reveal", "dir='r'", X); put(60, "reveal", "dir='l'", X)
put(61, "reveal", "thruBlk='1' dir='r'", X); put(62, "reveal", "thruBlk='1' dir='l'", X)
put(63, "flash", "", X)
put(64, "ripple", "dir='center'", X)
for i, d in zip(range(65, 69), ["ru", "lu", "rd", "ld"]): put(i, "ripple", f"dir='{d}'", X)
put(69, "honeycomb", "", X)
for i, d in zip(range(70, 74), ["l", "u", "r", "d"]): put(i, "glitter", f"pattern='hexagon' dir='{d}'", X)
for i, d in zip(range(74, 78), ["r", "d", "l", "u"]): put(i, "glitter", f"pattern='diamond' dir='{d}'", X)
for i, d in zip(range(78, 82), ["r", "l", "d", "u"]): put(i, "vortex", f"dir='{d}'", X)
put(82, "shred", "pattern='strip' dir='in'", X); put(83, "shred", "pattern='strip' dir='out'", X)
put(84, "shred", "pattern='rectangle' dir='in'", X); put(85, "shred", "pattern='rectangle' dir='out'", X)
put(86, "switch", "dir='l'", X); put(87, "switch", "dir='r'", X)
put(88, "flip", "dir='l'", X); put(89, "flip", "dir='r'", X)
put(90, "gallery", "dir='r'", X); put(91, "gallery", "dir='l'", X)
for i, d in zip(range(92, 96), ["r", "l", "d", "u"]): put(i, "prism", f"dir='{d}'", X)
put(96, "doors", "dir='vert'", X); put(97, "doors", "dir='horz'", X)
for i, d in zip(range(98, 102), ["r", "l", "d", "u"]): put(i, "prism", f"dir='{d}' isInverted='1'", X)
put(102, "warp", "dir='in'", X); put(103, "warp", "dir='out'", X)
for i, d in zip(range(104, 108), ["r", "l", "d", "u"]): put(i, "pan", f"dir='{d}'", X)
put(108, "ferris", "dir='r'", X); put(109, "ferris", "dir='l'", X)
put(110, "conveyor", "dir='r'", X); put(111, "conveyor", "dir='l'", X)
for i, d in zip(range(112, 116), ["r", "l", "d", "u"]): put(i, "prism", f"dir='{d}' isContent='1'", X)
put(116, "window", "dir='vert'", X); put(117, "window", "dir='horz'", X)
for i, d in zip(range(118, 122), ["r", "l", "d", "u"]):
    put(i, "prism", f"dir='{d}' isInverted='1' isContent='1'", X)
put(122, "flythrough", "dir='in'", X); put(123, "flythrough", "dir='out'", X)
put(124, "flythrough", "dir='in' hasBounce='1'", X); put(125, "flythrough", "dir='out' hasBounce='1'", X)
put(126, "wheelReverse", "spokes='1'", X)
PRESETS = [(127, "fallOver", 0), (128, "fallOver", 1), (129, "drape", 0), (130, "drape", 1),
           (131, "curtains", 0), (132, "wind", 1), (133, "wind", 0), (134, "prestige", 0),
           (135, "fracture", 0), (136, "crush", 0), (137, "peelOff", 0), (138, "peelOff", 1),
           (139, "pageCurlDouble", 0), (140, "pageCurlDouble", 1), (141, "pageCurlSingle", 0),
           (142, "pageCurlSingle", 1), (143, "airplane", 1), (144, "airplane", 0),
           (145, "origami", 1), (146, "origami", 0)]
for i, prst, inv in PRESETS:
    put(i, "prstTrans", f"prst='{prst}'" + (" invX='1'" if inv else ""), "p15:")
assert sorted(TABLE) == list(range(147))

DURATION = 100  # milliseconds

NS = ("xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main' "
      "xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships' "
      "xmlns:p='http://schemas.openxmlformats.org/presentationml/2006/main' "
      "xmlns:mc='http://schemas.openxmlformats.org/markup-compatibility/2006' "
      "xmlns:p14='http://schemas.microsoft.com/office/powerpoint/2010/main' "
      "xmlns:p15='http://schemas.microsoft.com/office/powerpoint/2012/main'")
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
CX, CY = 3048000, 2286000  # 320 x 240 pixels at 96 dpi


def colour(i):
    # Neighbouring slides far apart in hue, never black.
    h = (i * 47) % 360
    c, x = 200, int(200 * (1 - abs((h / 60) % 2 - 1)))
    r, g, b = [(c, x, 0), (x, c, 0), (0, c, x), (0, x, c), (x, 0, c), (c, 0, x)][h // 60]
    return "%02X%02X%02X" % (r + 40, g + 40, b + 40)


def transition(i):
    entry = TABLE[i]
    if entry is None:
        return ""
    element, attrs = entry
    inner = f"<{element} {attrs}/>" if attrs else f"<{element}/>"
    if element.startswith(P):
        return f"<p:transition spd='fast' p14:dur='{DURATION}'>{inner}</p:transition>"
    if element == "p15:prstTrans":
        # Read directly: the reader takes a transition the slide holds itself.
        return f"<p:transition spd='fast' p14:dur='{DURATION}'>{inner}</p:transition>"
    return ("<mc:AlternateContent><mc:Choice Requires='p14'>"
            f"<p:transition spd='fast' p14:dur='{DURATION}'>{inner}</p:transition>"
            "</mc:Choice><mc:Fallback><p:transition spd='fast'><p:fade/></p:transition>"
            "</mc:Fallback></mc:AlternateContent>")


def slide(i):
    name = TABLE[i][0].split(":")[1] if TABLE[i] else "none"
    if TABLE[i] and TABLE[i][1]:
        name += " " + " ".join(a.split("=")[1].strip("'") for a in TABLE[i][1].split())
    box_x = 457200 + (i % 5) * 381000
    return (f"<?xml version='1.0' encoding='UTF-8' standalone='yes'?><p:sld {NS}><p:cSld>"
            f"<p:bg><p:bgPr><a:solidFill><a:srgbClr val='{colour(i)}'/></a:solidFill>"
            "<a:effectLst/></p:bgPr></p:bg><p:spTree>"
            "<p:nvGrpSpPr><p:cNvPr id='1' name=''/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>"
            "<p:sp><p:nvSpPr><p:cNvPr id='2' name='Title'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
            "<p:spPr><a:xfrm><a:off x='152400' y='76200'/><a:ext cx='2743200' cy='457200'/></a:xfrm>"
            "<a:prstGeom prst='rect'><a:avLst/></a:prstGeom></p:spPr>"
            "<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang='en-GB' sz='1600' b='1'>"
            "<a:solidFill><a:srgbClr val='000000'/></a:solidFill></a:rPr>"
            f"<a:t>{i} {name}</a:t></a:r></a:p></p:txBody></p:sp>"
            "<p:sp><p:nvSpPr><p:cNvPr id='3' name='Box'/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
            f"<p:spPr><a:xfrm><a:off x='{box_x}' y='990600'/><a:ext cx='838200' cy='838200'/></a:xfrm>"
            "<a:prstGeom prst='rect'><a:avLst/></a:prstGeom>"
            "<a:solidFill><a:srgbClr val='FFFFFF'/></a:solidFill>"
            "<a:ln w='38100'><a:solidFill><a:srgbClr val='000000'/></a:solidFill></a:ln></p:spPr></p:sp>"
            f"</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>{transition(i)}</p:sld>")


def rels(items):
    body = "".join(f"<Relationship Id='{i}' Type='{REL}{t}' Target='{g}'/>" for i, t, g in items)
    return ("<?xml version='1.0' encoding='UTF-8' standalone='yes'?>"
            "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
            f"{body}</Relationships>")


def main():
    n = len(TABLE)
    parts = {}
    overrides = "".join(
        f"<Override PartName='/ppt/slides/slide{k + 1}.xml' ContentType='application/"
        "vnd.openxmlformats-officedocument.presentationml.slide+xml'/>" for k in range(n))
    parts["[Content_Types].xml"] = (
        "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>"
        "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
        "<Default Extension='rels' ContentType='application/vnd.openxmlformats-package.relationships+xml'/>"
        "<Default Extension='xml' ContentType='application/xml'/>"
        "<Override PartName='/ppt/presentation.xml' ContentType='application/"
        "vnd.openxmlformats-officedocument.presentationml.presentation.main+xml'/>"
        "<Override PartName='/ppt/slideMasters/slideMaster1.xml' ContentType='application/"
        "vnd.openxmlformats-officedocument.presentationml.slideMaster+xml'/>"
        "<Override PartName='/ppt/slideLayouts/slideLayout1.xml' ContentType='application/"
        "vnd.openxmlformats-officedocument.presentationml.slideLayout+xml'/>"
        "<Override PartName='/ppt/theme/theme1.xml' ContentType='application/"
        "vnd.openxmlformats-officedocument.theme+xml'/>" + overrides + "</Types>")
    parts["_rels/.rels"] = rels([("rId1", "officeDocument", "ppt/presentation.xml")])
    ids = "".join(f"<p:sldId id='{256 + k}' r:id='rId{k + 2}'/>" for k in range(n))
    parts["ppt/presentation.xml"] = (
        f"<?xml version='1.0' encoding='UTF-8' standalone='yes'?><p:presentation {NS}>"
        "<p:sldMasterIdLst><p:sldMasterId id='2147483648' r:id='rId1'/></p:sldMasterIdLst>"
        f"<p:sldIdLst>{ids}</p:sldIdLst><p:sldSz cx='{CX}' cy='{CY}'/>"
        f"<p:notesSz cx='{CY}' cy='{CX}'/></p:presentation>")
    parts["ppt/_rels/presentation.xml.rels"] = rels(
        [("rId1", "slideMaster", "slideMasters/slideMaster1.xml")] +
        [(f"rId{k + 2}", "slide", f"slides/slide{k + 1}.xml") for k in range(n)])
    for k in range(n):
        parts[f"ppt/slides/slide{k + 1}.xml"] = slide(k)
        parts[f"ppt/slides/_rels/slide{k + 1}.xml.rels"] = rels(
            [("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml")])
    parts["ppt/slideLayouts/slideLayout1.xml"] = (
        f"<?xml version='1.0' encoding='UTF-8' standalone='yes'?><p:sldLayout {NS}>"
        "<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id='1' name=''/><p:cNvGrpSpPr/><p:nvPr/>"
        "</p:nvGrpSpPr><p:grpSpPr/></p:spTree></p:cSld></p:sldLayout>")
    parts["ppt/slideLayouts/_rels/slideLayout1.xml.rels"] = rels(
        [("rId1", "slideMaster", "../slideMasters/slideMaster1.xml")])
    parts["ppt/slideMasters/slideMaster1.xml"] = (
        f"<?xml version='1.0' encoding='UTF-8' standalone='yes'?><p:sldMaster {NS}>"
        "<p:cSld><p:bg><p:bgPr><a:solidFill><a:srgbClr val='808080'/></a:solidFill><a:effectLst/>"
        "</p:bgPr></p:bg><p:spTree><p:nvGrpSpPr><p:cNvPr id='1' name=''/><p:cNvGrpSpPr/><p:nvPr/>"
        "</p:nvGrpSpPr><p:grpSpPr/></p:spTree></p:cSld>"
        "<p:clrMap bg1='lt1' tx1='dk1' bg2='lt2' tx2='dk2' accent1='accent1' accent2='accent2' "
        "accent3='accent3' accent4='accent4' accent5='accent5' accent6='accent6' hlink='hlink' "
        "folHlink='folHlink'/><p:sldLayoutIdLst><p:sldLayoutId id='2147483649' r:id='rId1'/>"
        "</p:sldLayoutIdLst></p:sldMaster>")
    parts["ppt/slideMasters/_rels/slideMaster1.xml.rels"] = rels(
        [("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"),
         ("rId2", "theme", "../theme/theme1.xml")])
    scheme = "".join(f"<a:{n}><a:srgbClr val='{v}'/></a:{n}>" for n, v in [
        ("dk1", "000000"), ("lt1", "FFFFFF"), ("dk2", "1F497D"), ("lt2", "EEECE1"),
        ("accent1", "4F81BD"), ("accent2", "C0504D"), ("accent3", "9BBB59"), ("accent4", "8064A2"),
        ("accent5", "4BACC6"), ("accent6", "F79646"), ("hlink", "0000FF"), ("folHlink", "800080")])
    parts["ppt/theme/theme1.xml"] = (
        "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>"
        "<a:theme xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main' name='t'>"
        f"<a:themeElements><a:clrScheme name='t'>{scheme}</a:clrScheme>"
        "<a:fontScheme name='t'><a:majorFont><a:latin typeface='Arial'/><a:ea typeface=''/>"
        "<a:cs typeface=''/></a:majorFont><a:minorFont><a:latin typeface='Arial'/><a:ea typeface=''/>"
        "<a:cs typeface=''/></a:minorFont></a:fontScheme></a:themeElements></a:theme>")
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "transitions.pptx")
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name in ["[Content_Types].xml"] + sorted(p for p in parts if p != "[Content_Types].xml"):
            info = zipfile.ZipInfo(name, (1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, parts[name])


if __name__ == "__main__":
    main()
