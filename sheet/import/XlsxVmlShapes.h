// The shapes of a worksheet's legacy (VML) drawing other than comment
// boxes: the pictures embedded objects show (named by the worksheet's
// oleObjects element), form controls (check boxes, option buttons,
// buttons, list and drop-down boxes, group boxes, labels, spinners and
// scroll bars) and plain shapes and text boxes. Each keeps the cell anchor
// its client data gives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct XlsxXmlNode;
struct XlsxDrawingContext;
class xlsSheet;

// One oleObject of the worksheet: the VML shape it is drawn by
// ("_x0000_s1025"), its program id and the part its data lives in.
struct XlsxOleObject {
  std::string shapeId;
  std::string progId;
  std::string part;
};

// The oleObject elements of an oleObjects tree; inside an alternate-content
// block only the fallback's objects count. `resolve` gives the part a
// relationship id names (empty when none). At most kMaxOleObjects.
template <typename Resolve>
std::vector<XlsxOleObject> XlsxReadOleObjects(const XlsxXmlNode& oleObjects, const Resolve& resolve);

constexpr size_t kMaxOleObjects = 65536;

// A colour of a legacy drawing: "#rrggbb", a name, or a system colour
// ("window [65]", "infoBackground [80]"); 0x00BBGGRR, `fallback` when
// nothing is written.
uint32_t XlsxVmlColour(const char* text, uint32_t fallback);

// Parses a client-data anchor ("0, 15, 4, 0, 5, 1, 10, 1": left column,
// its offset, top row, its offset, right column, offset, bottom row,
// offset; offsets in pixels at 96 dpi) into eight values, each kept to the
// grid. False when fewer than eight numbers are written.
bool XlsxParseVmlAnchor(const std::string& text, int64_t out[8]);

// Appends the legacy drawing's pictures, controls and shapes to the
// sheet's objects (comment boxes are read by XlsxReadCommentShapes). The
// context's drawingPart is the VML part (its relationships name the
// pictures). The number of objects added; `truncated` is set when the
// sheet's object bound was reached.
int32_t XlsxReadVmlShapes(const XlsxXmlNode& vml, const XlsxDrawingContext& context,
                          const std::vector<XlsxOleObject>& oleObjects, xlsSheet* sheet, bool* truncated);

// ---- template body ----------------------------------------------------------

#include "sheet/import/XlsxDrawingReader.h"

template <typename Resolve>
std::vector<XlsxOleObject> XlsxReadOleObjects(const XlsxXmlNode& root, const Resolve& resolve) {
  std::vector<XlsxOleObject> out;
  auto take = [&](const XlsxXmlNode& n) {
    if (n.name != "oleObject" || out.size() >= kMaxOleObjects) return;
    const char* id = n.attr("shapeId");
    if (id == nullptr || *id == '\0') return;
    XlsxOleObject o;
    o.shapeId = std::string("_x0000_s") + id;
    if (const char* prog = n.attr("progId")) o.progId = prog;
    if (const char* rid = n.attr("id")) o.part = resolve(rid);
    out.push_back(std::move(o));
  };
  for (const auto& c : root.children) {
    if (c->name == "AlternateContent") {
      if (const XlsxXmlNode* fallback = c->child("Fallback")) {
        for (const auto& f : fallback->children) take(*f);
      }
      continue;
    }
    take(*c);
  }
  return out;
}
