// DocxDrawing: a w:drawing element of a run kept as a small tree (qualified
// names, attributes, text) while its run is read, then interpreted whole
// when the element ends: the inline or anchored object, its extent, its
// position and wrapping, and the picture its graphic holds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/geometry/KrPoint.h"
#include "officex/docx/DocxStory.h"
#include "officex/docx/DocxXml.h"
#include "xml_parser/XmlReader.h"

struct DocxDrawingNode {
  DocxNode node;
  std::string text;
  std::vector<std::unique_ptr<DocxDrawingNode>> children;
  // A w:txbxContent node: its text, read by a story converter.
  std::unique_ptr<DocxStory> story;

  // The first child of that qualified name, or null.
  const DocxDrawingNode* child(const char* qualified) const;
  // The first element on a path of qualified names, or null.
  const DocxDrawingNode* path(std::initializer_list<const char*> names) const;
  const char* attr(const char* qualified) const { return node.attr(qualified); }
  // The integer of the attribute (64 bits, EMU values), `fallback` when
  // missing or not a number.
  int64_t attrInt(const char* qualified, int64_t fallback) const;
  // A percentage in thousandths of a per cent ("50%" as Strict files write it).
  int64_t attrPercent(const char* qualified, int64_t fallback) const;
};

// The largest stacking height kept as a frame's order key: keys after it
// still fit in 32 bits.
inline constexpr int32_t kDocxMaxStackHeight = 0x7FFF0000;

// What a drawing describes, in twips.
struct DocxDrawingInfo {
  bool inlineObject = true;
  bool hidden = false;
  int32_t width = 0, height = 0;  // the extent
  // Anchored objects: the offsets from what they are placed against
  // (0 page, 1 margin, 2 column, 3 paragraph / character / line), the
  // alignment when given (0 none, 1 left/top, 2 centre, 3 right/bottom,
  // 4 inside, 5 outside), the wrapping (0 none (in front), 1 square,
  // 2 tight/through, 3 top and bottom, 4 behind the text).
  int32_t x = 0, y = 0;
  int32_t hRelative = 2, vRelative = 3;
  int32_t hAlign = 0, vAlign = 0;
  int32_t wrap = 0;
  // The outline a tight or through wrap goes round (wp:wrapPolygon), in
  // 21600ths of the object's width and height; empty for none, or for a
  // polygon of more than kMaxWrapPoints points (the wrap stays square).
  // (Below the capture's node limit: a polygon the capture cut short never
  // passes for a whole one.)
  static constexpr size_t kMaxWrapPoints = 2048;
  std::vector<KrPoint> wrapOutline;
  // The room kept clear around an anchored object (left, top, right, bottom).
  int32_t distance[4] = {0, 0, 0, 0};
  // Anchored objects: the stacking height (relativeHeight; 0 when not
  // given); higher ones are drawn over lower ones.
  int32_t relativeHeight = 0;
  // The picture's relationship id (empty: no picture) and its crop in
  // thousandths of a percent of each side.
  std::string pictureId;
  int32_t crop[4] = {0, 0, 0, 0};
  // The pen drawing the object stands for (wp:docPr descr "PenDraw n":
  // the number from its ninth character), -1 for none.
  int32_t penDrawing = -1;
  // The graphic's data (a:graphicData; null without one) and its holder.
  const DocxDrawingNode* graphic = nullptr;
  const DocxDrawingNode* holder = nullptr;
};

// Reads the tree of a w:drawing element; false when it holds neither an
// inline nor an anchored object.
bool DocxReadDrawing(const DocxDrawingNode& drawing, DocxDrawingInfo* out);

// Captures the subtree of a w:drawing element (at most kMaxNodes elements,
// kMaxDepth levels; deeper or further elements are skipped). The owner
// hands the element's start frame to begin(); the element's end reaches the
// owner (the reader calls the parent's handler), which hands it to finish()
// for the tree.
class DocxDrawingCapture : public XmlHandler {
 public:
  static constexpr int32_t kMaxNodes = 4096;
  static constexpr int32_t kMaxDepth = 64;

  void begin(XmlCallbackFrame* frame);
  // Text boxes met inside the drawing are read through `opener` (null:
  // their text is skipped).
  void setStoryOpener(DocxStoryOpener* opener) { m_opener = opener; }
  // Whether the end frame is the captured element's.
  bool owns(const XmlCallbackFrame* frame) const { return frame->binding.handler == this; }
  // The tree of the element the end frame closes (null for any other).
  std::unique_ptr<DocxDrawingNode> finish(XmlCallbackFrame* frame);

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;

 private:
  static void keepText(XmlCallbackFrame* frame, DocxDrawingNode* node);

  std::unique_ptr<DocxDrawingNode> m_root;
  int32_t m_nodes = 0;
  DocxStoryOpener* m_opener = nullptr;  // borrowed
};
