// Legacy (VML) drawings for the sheet tests: a one-sheet package whose sheet
// has a legacy drawing part (with a picture behind relationship rI, and
// embedded-object relationships rO and rP of the sheet), and the shapes
// written into it.
#pragma once

#include <string>

#include "tests/sheet/XlsxDrawingFixture.h"

namespace xlsxvml {

using xlsxdraw::kPng;
using xlsxdraw::Rel;

inline constexpr const char* kR = "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// A one-sheet package whose sheet has the legacy drawing `shapes` (with a
// picture part behind relationship rI) and the sheet elements `extra`.
inline XlsxFixture WithLegacyDrawing(const std::string& shapes, const std::string& extra = "") {
  XlsxFixture f;
  f.sheets = {std::string("<sheetData/><legacyDrawing r:id=\"rV\" ") + kR + "/>" + extra};
  f.parts.push_back({"xl/worksheets/_rels/sheet1.xml.rels",
                     "<Relationships>" + Rel("rV", "vmlDrawing", "../drawings/vmlDrawing1.vml") +
                         Rel("rO", "oleObject", "../embeddings/oleObject1.bin") +
                         Rel("rP", "package", "../embeddings/Sheet2.xlsx") + "</Relationships>"});
  f.parts.push_back({"xl/drawings/vmlDrawing1.vml",
                     "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                     "xmlns:x=\"urn:schemas-microsoft-com:office:excel\">" +
                         shapes + "</xml>"});
  f.parts.push_back({"xl/drawings/_rels/vmlDrawing1.vml.rels",
                     "<Relationships>" + Rel("rI", "image", "../media/image1.png") +
                         Rel("rM", "image", "../media/missing.png") + Rel("rX", "image", "../../../outside.png") +
                         "</Relationships>"});
  f.parts.push_back({"xl/media/image1.png", kPng});
  return f;
}

inline std::string VShape(const char* id, const char* type, const std::string& data, const std::string& body = "",
                   const char* attrs = "") {
  return std::string("<v:shape id=\"") + id + "\" " + attrs + "><x:ClientData ObjectType=\"" + type + "\">" + data +
         "</x:ClientData>" + body + "</v:shape>";
}

inline std::string Anchor(const char* values) { return std::string("<x:Anchor>") + values + "</x:Anchor>"; }

inline std::string TextBox(const std::string& inner) { return "<v:textbox><div>" + inner + "</div></v:textbox>"; }

}  // namespace xlsxvml
