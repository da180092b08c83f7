// Drawing parts for the sheet tests: a one-sheet package whose sheet has a
// drawing part (and optionally a comments part), and the anchors, shapes
// and pictures written into it.
#pragma once

#include <string>

#include "tests/sheet/XlsxPackageFixture.h"
#include "xml_parser/OoxmlPackage.h"

namespace xlsxdraw {

// A 2 x 2 RGB picture.
inline const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00"
    "\x02\x08\x02\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf"
    "\xc0\x00\x44\x0c\x10\x0a\x00\x1f\xee\x03\xfd\x8b\x5f\x14\xd4\x00\x00\x00\x00\x49\x45\x4e\x44"
    "\xae\x42\x60\x82",
    73);

// Only the opening tag: WithDrawing appends the anchors and then the closing tag. The xdr, a, r
// and c prefixes are bound here, so the fragments built by the helpers below carry no namespace
// declarations and parse only inside this root.
inline const char* const kDrawingRoot =
    "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">";

// The type is the suffix that follows kRel, such as "drawing". Arguments go into the attributes
// unescaped, so a target containing an ampersand must arrive already escaped.
inline std::string Rel(const char* id, const char* type, const std::string& target, bool external = false) {
  return std::string("<Relationship Id=\"") + id + "\" Type=\"" + kRel + type + "\" Target=\"" + target + "\"" +
         (external ? " TargetMode=\"External\"" : "") + "/>";
}

// A one-sheet package whose sheet has the drawing part `anchors` (and the
// drawing's relationships `drawingRels`), and optionally a comments part.
inline XlsxFixture WithDrawing(const std::string& anchors, const std::string& drawingRels = "",
                        const std::string& comments = "", const std::string& vml = "") {
  XlsxFixture f;
  // The id rD must equal the one given to Rel below, since that pairing is what ties the sheet to
  // its drawing part. The r prefix is bound on the element itself, so it does not depend on the
  // root around it.
  f.sheets = {"<sheetData/><drawing r:id=\"rD\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/>"};
  // Left unclosed so the optional parts can append to it. Targets resolve from the sheet's folder:
  // "../drawings/drawing1.xml" under xl/worksheets becomes xl/drawings/drawing1.xml.
  std::string sheetRels = "<Relationships>" + Rel("rD", "drawing", "../drawings/drawing1.xml");
  // Empty text adds neither the part nor its relationship, so no relationship is left dangling.
  if (!comments.empty()) {
    sheetRels += Rel("rC", "comments", "../comments1.xml");
    f.parts.push_back({"xl/comments1.xml", comments});
  }
  if (!vml.empty()) {
    // Appended after the drawing element, which is the order the worksheet schema requires.
    f.sheets[0] += "<legacyDrawing r:id=\"rV\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"/>";
    sheetRels += Rel("rV", "vmlDrawing", "../drawings/vmlDrawing1.vml");
    f.parts.push_back({"xl/drawings/vmlDrawing1.vml", vml});
  }
  // Stored only now because the blocks above may still extend the relationships.
  f.parts.push_back({"xl/worksheets/_rels/sheet1.xml.rels", sheetRels + "</Relationships>"});
  f.parts.push_back({"xl/drawings/drawing1.xml", std::string(kDrawingRoot) + anchors + "</xdr:wsDr>"});
  // Written even when drawingRels is empty, giving a relationships part with no entries.
  f.parts.push_back({"xl/drawings/_rels/drawing1.xml.rels", "<Relationships>" + drawingRels + "</Relationships>"});
  return f;
}

// Adds the workbook's pen-drawing part (its `PenDraw` elements as given).
inline void WithPenDrawing(XlsxFixture* f, const std::string& strokes) {
  // Appends to the package-level relationships, so the target is relative to the package root.
  // Call it once per fixture: a second call would repeat the id rPen and the part name.
  f->rootRels += std::string("<Relationship Id=\"rPen\" Type=\"") + OoxmlPackage::penDrawingType() +
                 "\" Target=\"xl/penDrawing.xml\"/>";
  f->parts.push_back({"xl/penDrawing.xml", "<PenDraws>" + strokes + "</PenDraws>"});
}

// One stroke of the pen-drawing part: its id and page, pen, points (x, y
// pairs) and the size they were recorded in.
inline std::string PenStrokeOf(const char* id, const char* page, int type, const char* rgba, int width,
                             const char* points, int count, const char* size) {
  // rgba and size are spliced in as ready-made attribute text, while count is written as given and
  // not derived from points. The time and pressure lists are fixed, whatever the count.
  return std::string("<PenDraw id=\"") + id + "\" PageNumber=\"" + page + "\"><PenInfo Type=\"" +
         std::to_string(type) + "\" " + rgba + " Width=\"" + std::to_string(width) + "\"/><points count=\"" +
         std::to_string(count) + "\" path=\"" + points + "\"/><TimeData count=\"3\" TimeData=\"0,15,30\"/>"
         "<FixPressure count=\"2\" PressData=\"7,9\"/><CoordSize " + size + "/></PenDraw>";
}

// Columns and rows are zero-based and offsets are in EMUs, so From(1, 0, 1, 0) marks the top-left
// corner of B2. Passing "to" as the tag yields the closing marker.
inline std::string From(int col, int colOff, int row, int rowOff, const char* tag = "from") {
  return std::string("<xdr:") + tag + "><xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>" +
         std::to_string(colOff) + "</xdr:colOff><xdr:row>" + std::to_string(row) + "</xdr:row><xdr:rowOff>" +
         std::to_string(rowOff) + "</xdr:rowOff></xdr:" + tag + ">";
}

// spPr lands inside the shape properties; extra follows them as a sibling, the place for a text
// body.
inline std::string Shape(int id, const char* name, const std::string& spPr, const std::string& extra = "") {
  return "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name +
         "\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>" + spPr + "</xdr:spPr>" + extra + "</xdr:sp>";
}

// rid must match the id of an image relationship passed to WithDrawing in drawingRels.
inline std::string Picture(int id, const char* rid) {
  return "<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"" + std::to_string(id) +
         "\" name=\"Picture\"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"" + rid +
         "\"/></xdr:blipFill><xdr:spPr><a:prstGeom prst=\"rect\"/></xdr:spPr></xdr:pic>";
}

// Both offsets are zero, so the end marker is the top-left corner of its cell: the defaults run
// from B2 to the corner of D5 and cover B2:C4.
inline std::string TwoCell(const std::string& object, int c1 = 1, int r1 = 1, int c2 = 3, int r2 = 4) {
  return "<xdr:twoCellAnchor>" + From(c1, 0, r1, 0) + From(c2, 0, r2, 0, "to") + object +
         "<xdr:clientData/></xdr:twoCellAnchor>";
}

}  // namespace xlsxdraw
