// The drawing layer of an XLSX worksheet: the drawing part (anchors with
// shapes, pictures, connectors, groups and graphic frames) and the comments
// part. Both parts arrive through the worksheet's handler; their subtrees
// are gathered into small element trees (XlsxXmlNode) and turned into the
// sheet's objects and comments once the sheet part is read.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sheet/import/SheetTimeSlice.h"
#include "xml_parser/XmlReader.h"

class DmlTheme;
class KwpPenStroke;
class OoxmlPackage;
class xlsBook;
class xlsSheet;
class xlsSheetObj;

// One element: its local name, its attributes by local name, its text and
// its children.
struct XlsxXmlNode {
  std::string name;
  std::string prefix;              // as written ("" without one)
  std::vector<std::string> attrs;  // name, value, name, value, ...
  std::string text;
  std::vector<std::unique_ptr<XlsxXmlNode>> children;

  const char* attr(const char* local) const;
  int64_t attrInt(const char* local, int64_t fallback) const;
  const XlsxXmlNode* child(const char* local) const;
  // A chain of children: "spPr/xfrm/off".
  const XlsxXmlNode* path(const char* slashSeparated) const;
  // The attributes as the XML reader hands them (null-terminated pairs).
  std::vector<const char*> attributeArray() const;
};

// Gathers the subtree of the element it is handed at into a tree. The
// element count and the nesting are bounded: past them the rest is skipped
// and the tree is marked cut.
class XlsxTreeBuilder : public XmlHandler {
 public:
  static constexpr int32_t kMaxNodes = 400000;
  static constexpr size_t kMaxDepth = 2048;
  // Starts the tree with the element whose start is being handled and hands
  // the frame's subtree to this builder.
  void begin(XmlCallbackFrame* frame);
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;
  // The finished tree (owned by the caller from now on), or null.
  std::unique_ptr<XlsxXmlNode> take() { return std::move(root_); }
  bool done() const { return stack_.empty() && root_ != nullptr; }
  bool cut() const { return cut_; }

 private:
  static std::unique_ptr<XlsxXmlNode> nodeOf(const XmlElementInfo* element);
  std::unique_ptr<XlsxXmlNode> root_;
  std::vector<XlsxXmlNode*> stack_;
  int32_t nodes_ = 0;
  bool cut_ = false;
};

// What the conversion needs of the package.
struct XlsxDrawingContext {
  OoxmlPackage* package = nullptr;  // borrowed
  // The sheet's pen strokes (from the workbook's pen-drawing part), which
  // its ink drawings take by id; may be null.
  const std::vector<std::unique_ptr<KwpPenStroke>>* penStrokes = nullptr;
  std::string drawingPart;          // the drawing part's name ("xl/drawings/drawing1.xml")
  const DmlTheme* theme = nullptr;  // borrowed, may be null
  // The picture parts read so far and their cache ids: a part named by
  // many pictures is loaded once.
  mutable std::map<std::string, uint32_t> pictures;
};

// Whether a drawing shape is a pen drawing: its name begins with "PenDraw".
bool XlsxIsPenDrawing(const XlsxXmlNode& shape);
// Gives an ink drawing the strokes of the sheet's pen stroke whose id is
// the object's: mode, colour, width (at least 16), points, times,
// pressures and the size the points were recorded in. False when the
// object holds no ink or no stroke has its id.
bool XlsxApplyInk(const XlsxDrawingContext& context, xlsSheetObj* object);

// Loads the image part that relationship `rid` of context.drawingPart names
// into the workbook's picture cache (once per part): its id, 0 when the part
// is missing, outside the package or no picture.
uint32_t XlsxCachePicture(const XlsxDrawingContext& context, xlsBook* book, const char* rid);

// The way text runs for a body's "vert" value (xlsShapeText's kinds):
// absent or "horz" across, "vert270" turned left, "wordArtVert" stacked,
// the other vertical kinds turned right.
uint8_t XlsxVerticalTextKind(const char* vert);

// EMU to twips: value x 1440 / 914400, rounded half away from zero, 64-bit.
int64_t XlsxEmuToTwips(int64_t emu);

// A font name of DrawingML text: "+mj-lt", "+mj-ea", "+mj-cs", "+mn-lt",
// "+mn-ea" and "+mn-cs" name the theme's major or minor latin, East Asian or
// complex-script face (empty without a theme or a face there); any other
// name stays as it is.
std::string XlsxResolveThemeFont(const char* name, const DmlTheme* theme);

// The kind and address of a click hyperlink target (kinds as xlsObjHyperlink).
int32_t XlsxHyperlinkKind(const std::string& target, std::string* address, std::string* location);

// When the anchor conversion makes the engine's time-slice check: before
// anchor n (from 1) when n is a multiple of the interval, which starts at 3
// and doubles at each check up to 100 (checks before 3, 6, 12, 24, 48, 96,
// 100, 200, ...), so that small drawings pay nearly nothing.
class XlsxAnchorTimeSlice : public SheetTimeSlicePeriod {
 public:
  XlsxAnchorTimeSlice() : SheetTimeSlicePeriod(100) {}
};

// Turns a wsDr tree into objects appended to the sheet's object list; the
// number of objects added (groups count once). Objects past the sheet's
// bound are dropped and `truncated` is set. The reading makes the engine's
// time-slice check (every 100 anchors gathered, and as XlsxAnchorTimeSlice
// says while converting); a hand-over pauses it, a cancellation unwinds
// with what was added so far kept in the sheet.
int32_t XlsxReadDrawing(const XlsxXmlNode& wsDr, const XlsxDrawingContext& context, xlsSheet* sheet,
                        bool* truncated);

// Turns a comments tree into the sheet's comments; the number read.
int32_t XlsxReadComments(const XlsxXmlNode& comments, xlsSheet* sheet);

// The comment boxes of a legacy (VML) drawing: each note's shown state, and
// for a comment shown all the time its box (at the note's anchor, with the
// comment's text) appended to the sheet's objects. The number of boxes added.
int32_t XlsxReadCommentShapes(const XlsxXmlNode& vml, xlsSheet* sheet);
