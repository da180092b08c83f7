#!/usr/bin/env python3
"""Writes the presentation and workbook fixtures holding Office Math:
equation.pptx (a text box whose paragraph is an equation, and a paragraph
mixing text and an inline equation, each shape inside mc:AlternateContent
with a picture fallback) and equation.xlsx (a sheet drawing with an equation
text box the same way). Run from anywhere; the files land beside it."""
import os
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
P = "http://schemas.openxmlformats.org/presentationml/2006/main"
M = "http://schemas.openxmlformats.org/officeDocument/2006/math"
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
A14 = "http://schemas.microsoft.com/office/drawing/2010/main"
XDR = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"
S = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"


def rels(items):
    body = "".join('<Relationship Id="%s" Type="%s%s" Target="%s"/>' % (i, REL, t, g) for i, t, g in items)
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s</Relationships>' % body)


def mrun(text, italic=True):
    rpr = '<a:rPr lang="en-US" i="%d"><a:latin typeface="Cambria Math"/></a:rPr>' % (1 if italic else 0)
    return '<m:r>%s<m:t>%s</m:t></m:r>' % (rpr, text)


# x = (-b ± √(b²-4ac)) / 2a
QUADRATIC = ('<m:oMathPara xmlns:m="%s"><m:oMathParaPr><m:jc m:val="centerGroup"/></m:oMathParaPr><m:oMath>' % M
             + mrun("x") + mrun("=", False)
             + '<m:f><m:fPr><m:ctrlPr><a:rPr lang="en-US" i="1"/></m:ctrlPr></m:fPr><m:num>'
             + mrun("\u2212b\u00b1", False)
             + '<m:rad><m:radPr><m:degHide m:val="1"/></m:radPr><m:deg/><m:e>'
             + '<m:sSup><m:e>' + mrun("b") + '</m:e><m:sup>' + mrun("2", False) + '</m:sup></m:sSup>'
             + mrun("\u2212", False) + mrun("4", False) + mrun("ac")
             + '</m:e></m:rad></m:num><m:den>' + mrun("2", False) + mrun("a") + '</m:den></m:f>'
             + '</m:oMath></m:oMathPara>')

# Σ_{i=1}^{n} i
SUM = ('<m:oMath xmlns:m="%s"><m:nary><m:naryPr><m:chr m:val="\u2211"/><m:limLoc m:val="undOvr"/></m:naryPr>' % M
       + '<m:sub>' + mrun("i") + mrun("=", False) + mrun("1", False) + '</m:sub><m:sup>' + mrun("n")
       + '</m:sup><m:e>' + mrun("i") + '</m:e></m:nary></m:oMath>')


def shape(prefix, sid, name, x, y, cx, cy, paragraphs):
    return ('<{p}:sp><{p}:nvSpPr><{p}:cNvPr id="{id}" name="{n}"/><{p}:cNvSpPr txBox="1"/>{nv}</{p}:nvSpPr>'
            '<{p}:spPr><a:xfrm><a:off x="{x}" y="{y}"/><a:ext cx="{cx}" cy="{cy}"/></a:xfrm>'
            '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/></{p}:spPr>'
            '<{p}:txBody><a:bodyPr wrap="square"><a:spAutoFit/></a:bodyPr><a:lstStyle/>{paras}</{p}:txBody>'
            '</{p}:sp>').format(p=prefix, id=sid, n=name, x=x, y=y, cx=cx, cy=cy, paras=paragraphs,
                                nv="<p:nvPr/>" if prefix == "p" else "")


def fallback(prefix, sid, x, y, cx, cy):
    # The picture a producer leaves for readers without Office Math (its
    # image part is absent here: a reader taking it shows an empty box).
    return ('<{p}:sp><{p}:nvSpPr><{p}:cNvPr id="{id}" name="fallback"/><{p}:cNvSpPr/>{nv}</{p}:nvSpPr>'
            '<{p}:spPr><a:xfrm><a:off x="{x}" y="{y}"/><a:ext cx="{cx}" cy="{cy}"/></a:xfrm>'
            '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></{p}:spPr></{p}:sp>').format(
                p=prefix, id=sid, x=x, y=y, cx=cx, cy=cy, nv="<p:nvPr/>" if prefix == "p" else "")


def alternate(choice, fall):
    return ('<mc:AlternateContent xmlns:mc="%s"><mc:Choice xmlns:a14="%s" Requires="a14">%s</mc:Choice>'
            '<mc:Fallback>%s</mc:Fallback></mc:AlternateContent>' % (MC, A14, choice, fall))


def write(path, parts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name in sorted(parts):
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, parts[name].encode("utf-8"))


def pptx():
    ns = 'xmlns:a="%s" xmlns:r="%s" xmlns:p="%s"' % (A, R, P)
    para1 = '<a:p><a:pPr algn="ctr"/><a14:m>%s</a14:m><a:endParaRPr lang="en-US" sz="2400"/></a:p>' % QUADRATIC
    para2 = ('<a:p><a:r><a:rPr lang="en-US" sz="2400"/><a:t>Sum: </a:t></a:r><a14:m>%s</a14:m>'
             '<a:r><a:rPr lang="en-US" sz="2400"/><a:t> done</a:t></a:r></a:p>' % SUM)
    tree = (alternate(shape("p", 4, "Equation 1", 914400, 914400, 7315200, 1371600, para1),
                      fallback("p", 4, 914400, 914400, 7315200, 1371600))
            + alternate(shape("p", 5, "Equation 2", 914400, 3200400, 7315200, 1371600, para2),
                        fallback("p", 5, 914400, 3200400, 7315200, 1371600)))
    parts = {
        "[Content_Types].xml":
            '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/ppt/presentation.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"/>'
            '<Override PartName="/ppt/slides/slide1.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.slide+xml"/>'
            '</Types>',
        "_rels/.rels": rels([("rId1", "officeDocument", "ppt/presentation.xml")]),
        "ppt/presentation.xml":
            '<p:presentation %s><p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rId1"/></p:sldMasterIdLst>'
            '<p:sldIdLst><p:sldId id="256" r:id="rId2"/></p:sldIdLst><p:sldSz cx="9144000" cy="6858000"/>'
            '<p:notesSz cx="6858000" cy="9144000"/></p:presentation>' % ns,
        "ppt/_rels/presentation.xml.rels":
            rels([("rId1", "slideMaster", "slideMasters/slideMaster1.xml"), ("rId2", "slide", "slides/slide1.xml")]),
        "ppt/slides/slide1.xml": '<p:sld %s><p:cSld><p:spTree>%s</p:spTree></p:cSld></p:sld>' % (ns, tree),
        "ppt/slides/_rels/slide1.xml.rels": rels([("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml")]),
        "ppt/slideLayouts/slideLayout1.xml": '<p:sldLayout %s><p:cSld><p:spTree/></p:cSld></p:sldLayout>' % ns,
        "ppt/slideLayouts/_rels/slideLayout1.xml.rels":
            rels([("rId1", "slideMaster", "../slideMasters/slideMaster1.xml")]),
        "ppt/slideMasters/slideMaster1.xml":
            '<p:sldMaster %s><p:cSld><p:bg><p:bgPr><a:solidFill><a:srgbClr val="FFFFFF"/></a:solidFill></p:bgPr></p:bg>'
            '<p:spTree/></p:cSld><p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2"/>'
            '<p:txStyles><p:otherStyle><a:lvl1pPr><a:defRPr sz="1800"/></a:lvl1pPr></p:otherStyle></p:txStyles>'
            '</p:sldMaster>' % ns,
        "ppt/slideMasters/_rels/slideMaster1.xml.rels": rels([("rId1", "theme", "../theme/theme1.xml")]),
        "ppt/theme/theme1.xml":
            '<a:theme xmlns:a="%s" name="t"><a:themeElements><a:clrScheme name="t">'
            '<a:dk1><a:srgbClr val="000000"/></a:dk1><a:lt1><a:srgbClr val="FFFFFF"/></a:lt1>'
            '<a:dk2><a:srgbClr val="1F497D"/></a:dk2><a:lt2><a:srgbClr val="EEECE1"/></a:lt2>'
            '<a:accent1><a:srgbClr val="4F81BD"/></a:accent1><a:accent2><a:srgbClr val="C0504D"/></a:accent2>'
            '<a:accent3><a:srgbClr val="9BBB59"/></a:accent3><a:accent4><a:srgbClr val="8064A2"/></a:accent4>'
            '<a:accent5><a:srgbClr val="4BACC6"/></a:accent5><a:accent6><a:srgbClr val="F79646"/></a:accent6>'
            '<a:hlink><a:srgbClr val="0000FF"/></a:hlink><a:folHlink><a:srgbClr val="800080"/></a:folHlink>'
            '</a:clrScheme><a:fontScheme name="f"><a:majorFont><a:latin typeface="Calibri"/></a:majorFont>'
            '<a:minorFont><a:latin typeface="Calibri"/></a:minorFont></a:fontScheme></a:themeElements></a:theme>' % A,
    }
    write(os.path.join(HERE, "equation.pptx"), parts)


def xlsx():
    para = '<a:p><a14:m>%s</a14:m><a:endParaRPr lang="en-US" sz="1100"/></a:p>' % QUADRATIC
    anchor = ('<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>2</xdr:row>'
              '<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>6</xdr:col><xdr:colOff>0</xdr:colOff>'
              '<xdr:row>8</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>%s<xdr:clientData/></xdr:twoCellAnchor>'
              % alternate(shape("xdr", 2, "Equation 1", 0, 0, 3048000, 1143000, para),
                          fallback("xdr", 2, 0, 0, 3048000, 1143000)))
    parts = {
        "[Content_Types].xml":
            '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
            '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
            '<Override PartName="/xl/drawings/drawing1.xml" ContentType="application/vnd.openxmlformats-officedocument.drawing+xml"/>'
            '</Types>',
        "_rels/.rels": rels([("rId1", "officeDocument", "xl/workbook.xml")]),
        "xl/workbook.xml":
            '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>'
            % (S, R),
        "xl/_rels/workbook.xml.rels": rels([("rId1", "worksheet", "worksheets/sheet1.xml")]),
        "xl/worksheets/sheet1.xml":
            '<worksheet xmlns="%s" xmlns:r="%s"><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>Roots</t></is></c>'
            '</row></sheetData><drawing r:id="rId1"/></worksheet>' % (S, R),
        "xl/worksheets/_rels/sheet1.xml.rels": rels([("rId1", "drawing", "../drawings/drawing1.xml")]),
        "xl/drawings/drawing1.xml": '<xdr:wsDr xmlns:xdr="%s" xmlns:a="%s">%s</xdr:wsDr>' % (XDR, A, anchor),
    }
    write(os.path.join(HERE, "equation.xlsx"), parts)


if __name__ == "__main__":
    pptx()
    xlsx()
