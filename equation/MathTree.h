// MathTree and MathNode: an equation as a tree of typed nodes. Each node
// measures itself and its children in twips, arranges the children's boxes
// around its own content (by default a horizontal row on one baseline) and
// draws itself through the painter. The OMML readers build the tree.
//
// Nesting is bounded by the readers (kMaxDepth); destruction never recurses
// over the depth of a tree.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"

class KrFontContext;
class KrPainter;

// Kind codes as the readers pass them to createNode.
enum MathKind : int32_t {
  MT_EQUATION = 1,
  MT_VARIABLE = 2,
  MT_FRACTION = 3,
  MT_RADICAL = 4,
  MT_ACCENT = 5,
  MT_BAR = 6,
  MT_BORDERBOX = 7,
  MT_BOX = 8,
  MT_GROUPCHR = 9,
  MT_DELIMITER = 10,
  MT_FUNC = 11,
  MT_NARY = 12,
  MT_EQARR = 13,
  MT_LIMIT = 14,
  MT_PHANTOM = 15,
  MT_MATRIX = 16,
  MT_MATRIXROW = 17,
  MT_SUBSUP = 18,
  MT_TEXTRUN = 19,
  MT_EQRUN = 20,  // equation-array characters; not created by the readers
};

// The view an equation is drawn for: resolution, zoom in hundredths of a
// percent, and the device origin and scroll offsets.
struct MathDevice {
  int32_t dpiX = 96;
  int32_t dpiY = 96;
  int32_t zoom = 10000;
  int32_t originX = 0;
  int32_t originY = 0;
  int32_t scrollX = 0;
  int32_t scrollY = 0;
};

// Twips to device pixels (rounded half away from zero), with or without the
// origin; the scroll offsets are always taken off.
KrPoint MathToDevice(const MathDevice& device, int32_t x, int32_t y, bool withOrigin);
int32_t MathLengthToDevice(const MathDevice& device, int32_t twips, bool horizontal);

// The equation face: "STIX Math".
extern const uint16_t kMathFaceName[];
constexpr int32_t kMathFaceNameLength = 9;

class MathNode;

class MathTree {
 public:
  explicit MathTree(int32_t hostKind);
  virtual ~MathTree();
  MathTree(const MathTree&) = delete;
  MathTree& operator=(const MathTree&) = delete;
  virtual void clear();

  // A new node of the kind (not attached), or null for an unknown kind or
  // when the heap refuses.
  MathNode* createNode(int32_t kind);
  // createNode, made the root; an earlier root is released first.
  MathNode* createRoot(int32_t kind);
  // Makes the node (not attached anywhere) the root; an earlier root is
  // released first.
  void adoptRoot(MathNode* node);
  MathNode* root() const { return m_pRoot; }
  int32_t hostKind() const { return m_nHostKind; }
  // The size in points nodes made from now on start at, where the host's
  // own default would otherwise apply (the text size around an equation);
  // 0 keeps the host's.
  void setDefaultSize(int32_t points) { m_nDefaultSize = points > 0 && points <= 1638 ? points : 0; }

  void measure(KrRect* out);
  void draw(KrPainter* painter, const MathDevice& device, const KrRect& rect);

  uint32_t m_drawWord1 = 0;
  uint32_t m_drawWord2 = 0;
  KrString m_name;

 private:
  MathNode* m_pRoot = nullptr;
  int32_t m_nHostKind;
  int32_t m_nDefaultSize = 0;
};

// Deletes a node and everything below it (children and owned script,
// limit and character nodes) without recursing over the depth.
void MathDeleteSubtree(MathNode* node);

// A deep copy of a node and everything below it (children and owned
// nodes), not attached; null when the heap refuses (nothing is left over).
MathNode* MathCloneSubtree(const MathNode* node);

class MathNode {
 public:
  explicit MathNode(int32_t kind);
  virtual ~MathNode();
  MathNode& operator=(const MathNode&) = delete;

  // ---- tree ----
  int32_t addChild(MathNode* child);
  int32_t removeChild(MathNode* child, bool destroy);
  int32_t childCount() const { return static_cast<int32_t>(m_children.size()); }
  MathNode* child(int32_t i) const { return m_children[static_cast<size_t>(i)]; }
  // Moves the owned nodes that are not children (scripts, limits, brackets)
  // out for deletion.
  virtual void releaseOwned(std::vector<MathNode*>* out) { (void)out; }
  // A node of the same kind with the same fields, without children, parent
  // or owned nodes; null when the heap refuses.
  virtual MathNode* copySelf() const;
  // Gives the copy made by copySelf copies of this node's owned nodes;
  // false when the heap refused.
  virtual bool copyOwnedTo(MathNode* copy) const {
    (void)copy;
    return true;
  }

  // ---- virtual operations ----
  void assign(const MathNode& other);
  virtual void setHostMode(int32_t hostKind);
  virtual void measure(KrRect* out);
  virtual void draw(KrPainter* painter, const MathDevice& device, const KrRect& rect);
  virtual void layout(KrRect* out, std::vector<KrRect>& childRects, KrRect& self);
  virtual void measureSelf(KrRect* out);
  virtual void drawSelf(KrPainter* painter, const MathDevice& device, const KrRect& self,
                        int32_t flag);

  // ---- font ----
  void setColour(uint32_t colour) { m_colour = colour; }
  void setItalic(bool on) { m_italic = on ? 1 : 0; }
  void setBold(bool on) { m_bold = on ? 1 : 0; }
  bool isItalic() const { return m_italic != 0; }
  void setFontSize(int32_t points) { m_size = points; }
  int32_t fontSize() const { return m_size; }
  // Size in twips at the node's script level.
  int32_t effectiveSize() const;
  // Copies face, size (points x 20 unless sizeTwips > 0), style and colour
  // into a context measuring in twips; false without a face.
  bool applyFontTo(KrFontContext* ctx, int32_t sizeTwips = 0) const;
  // applyFontTo, then the context set upright at sizeTwips in the device's
  // pixels, for drawing or measuring one glyph; false without a face or
  // below a pixel.
  bool applyDeviceGlyphFont(KrFontContext* ctx, const MathDevice& device, int32_t sizeTwips) const;

  // ---- shared helpers ----
  static void centreIn(KrRect* rect, const KrRect* reference);
  static void rightIn(KrRect* rect, const KrRect* reference);
  static void moveTo(KrRect* rect, int32_t x, int32_t y);
  // The base row over the self rect and the children's rects.
  void baseRow(KrRect* out, std::vector<KrRect>& childRects, KrRect& self);
  // Measures every child into a rect at (0, 0).
  void measureChildren(std::vector<KrRect>* rects);
  // Draws the text upright or as the node's style says at the twips point,
  // stretched horizontally to `scalePercent`.
  void drawText(KrPainter* painter, const MathDevice& device, const KrString& text, int32_t x,
                int32_t y, int32_t sizeTwips, bool upright, int32_t scalePercent = 100) const;
  // Draws one character upright with its ink's top-left at the twips point
  // (centred in the height when one is given).
  void drawGlyphAt(KrPainter* painter, const MathDevice& device, uint16_t c, int32_t x,
                   int32_t y, int32_t sizeTwips, int32_t centreInHeight = 0) const;
  // Draws one character upright with its ink's left at x and the middle of
  // its ink `below` device pixels under the twips height y.
  void drawGlyphCentredAt(KrPainter* painter, const MathDevice& device, uint16_t c, int32_t x,
                          int32_t y, int32_t below, int32_t sizeTwips) const;
  // How far (device pixels) the middle of a character's ink lies below the
  // middle of its text line when the character is set as text at a size,
  // in a line of the given height (twips).
  int32_t inkMiddleBelowLineMiddle(const MathDevice& device, uint16_t c, int32_t sizeTwips,
                                   int32_t lineHeight) const;
  void drawLine(KrPainter* painter, const MathDevice& device, int32_t x1, int32_t y1,
                int32_t x2, int32_t y2) const;
  void drawStrike(KrPainter* painter, const MathDevice& device, int32_t y) const;
  // The glyph box (width, height) of one character at a size in twips.
  // With ink, the ink's offset from the text origin (left, top) too.
  void glyphBox(uint32_t c, int32_t sizeTwips, int32_t* w, int32_t* h, int32_t* inkX = nullptr,
                int32_t* inkY = nullptr) const;
  int32_t fontHeightTwips(int32_t sizeTwips) const { return sizeTwips; }
  uint32_t drawColour() const;
  // The upright text box (advance width, font height) of the node's text.
  KrRect textBox(int32_t sizeTwips) const;

  MathNode* m_pParent = nullptr;
  std::vector<MathNode*> m_children;
  int32_t m_nKind;
  KrString m_kindName;
  KrString m_text;
  KrString m_label;
  uint32_t m_colour = 0xFF000000u;
  int32_t m_size = 10;  // points
  uint8_t m_italic = 1;
  uint8_t m_bold = 0;
  int32_t m_break = 0;
  int32_t m_ascent = 0;
  int32_t m_metric = 0;
  uint8_t m_deleted = 0;
  uint8_t m_inserted = 0;
  int32_t m_scriptLevel = 0;
  int32_t m_hostKind = -1;
  KrRect m_box{0, 0, 0, 0};
  int32_t m_baseline = 0;

  // MT_VARIABLE flags that phantoms set on their arguments.
  uint8_t m_spacing = 1;
  uint8_t m_zeroAscent = 0;
  uint8_t m_zeroDescent = 0;

 protected:
  // Field copies for copySelf (children and pointers are cleared there).
  MathNode(const MathNode&) = default;
};

// ---- kinds with fields of their own ----

class MathTextRun : public MathNode {
 public:
  MathNode* copySelf() const override;
  explicit MathTextRun(int32_t kind);
  void layout(KrRect* out, std::vector<KrRect>& childRects, KrRect& self) override;
  void measureSelf(KrRect* out) override;
  void drawSelf(KrPainter* painter, const MathDevice& device, const KrRect& self,
                int32_t flag) override;
  bool zeroAscentParent() const;

  KrString m_scriptName;
  KrString m_styleName;
  uint8_t m_aligned = 0;
  uint8_t m_literal = 0;
  uint8_t m_normal = 0;
  std::vector<int32_t> m_advances;
};

class MathFraction : public MathNode {
 public:
  MathNode* copySelf() const override;
  MathFraction() : MathNode(MT_FRACTION) {}
  void layout(KrRect* out, std::vector<KrRect>& childRects, KrRect& self) override;
  void measureSelf(KrRect* out) override;
  void drawSelf(KrPainter* painter, const MathDevice& device, const KrRect& self,
                int32_t flag) override;
  void draw(KrPainter* painter, const MathDevice& device, const KrRect& rect) override;
  int32_t m_type = 0;
  int32_t m_thickness = 0;
};

class MathSubSup : public MathNode {
 public:
  MathNode* copySelf() const override;
  bool copyOwnedTo(MathNode* copy) const override;
  MathSubSup() : MathNode(MT_SUBSUP) {}
  void releaseOwned(std::vector<MathNode*>* out) override;
  void layout(KrRect* out, std::vector<KrRect>& childRects, KrRect& self) override;
  void draw(KrPainter* painter, const MathDevice& device, const KrRect& rect) override;
  MathNode* m_pSup = nullptr;
  MathNode* m_pSub = nullptr;
  KrRect m_supRect{0, 0, 0, 0};
  KrRect m_subRect{0, 0, 0, 0};
  uint8_t m_alignScripts = 0;
  int32_t m_scriptType = 0;
};

class MathRadical : public MathNode {
 public:
  MathNode* copySelf() const override;
  MathRadical() : MathNode(MT_RADICAL) {}
  void layout(KrRect* out, std::vector<KrRect>& childRects, KrRect& self) override;
  void measureSelf(KrRect* out) override;
  void drawSelf(KrPainter* painter, const MathDevice& device, const KrRect& self,
                int32_t flag) override;
  uint8_t m_degreeHidden = 0;
  int32_t m_radicandHeight = 0;
  int32_t m_signSize = 0;  // twips the sign is measured at
};

class MathNary : public MathNode {
 public:
  MathNode* copySelf() const override;
  bool copyOwnedTo(MathNode* copy) const override;
  MathNary() : MathNode(MT_NARY) {}
  void releaseOwned(std::vector<MathNode*>* out) override;
  void setHostMode(int32_t hostKind) override;
  void layout(KrRect* out, std::vector<KrRect>& childRects, KrRect& self) override;
  void measureSelf(KrRect* out) override;
  void drawSelf(KrPainter* painter, const MathDevice& device, const KrRect& self,
                int32_t flag) override;
  void draw(KrPainter* painter, const MathDevice& device, const KrRect& rect) override;
  MathNode* m_pUpper = nullptr;
  MathNode* m_pLower = nullptr;
  KrRect m_upperRect{0, 0, 0, 0};
  KrRect m_lowerRect{0, 0, 0, 0};
  uint8_t m_grow = 0;
  int32_t m_grownSize = 0;
  uint8_t m_lowerHidden = 0;
  uint8_t m_upperHidden = 0;
  int32_t m_limitLocation = 1;
  int32_t m_locationDecided = 0;
};

class MathLimit : public MathNode {
 public:
  MathNode* copySelf() const override;
  MathLimit() : MathNode(MT_LIMIT) {}
  void layout(KrRect* out, std::vector<KrRect>& childRects, KrRect& self) override;
  int32_t m_position = 0;
};

class MathEquation : public MathNode {
 public:
  MathNode* copySelf() const override;
  MathEquation() : MathNode(MT_EQUATION) {}
  void layout(KrRect* out, std::vector<KrRect>& childRects, KrRect& self) override;
};

class MathDelimiter : public MathNode {
 public:
  MathNode* copySelf() const override;
  bool copyOwnedTo(MathNode* copy) const override;
  MathDelimiter();
  void releaseOwned(std::vector<MathNode*>* out) override;
  void layout(KrRect* out, std::vector<KrRect>& childRects, KrRect& self) override;
  void draw(KrPainter* painter, const MathDevice& device, const KrRect& rect) override;
  MathTextRun* beginNode(MathTree* tree);
  MathTextRun* endNode(MathTree* tree);
  MathTextRun* m_pBegin = nullptr;
  MathTextRun* m_pEnd = nullptr;
  KrRect m_beginRect{0, 0, 0, 0};
  KrRect m_endRect{0, 0, 0, 0};
  std::vector<KrRect> m_separators;
  uint8_t m_grow = 1;
  int32_t m_shape = 0;

 private:
  void measureBracket(MathTextRun* node, int32_t rowHeight, KrRect* out);
  void drawBracket(KrPainter* painter, const MathDevice& device, MathTextRun* node,
                   const KrRect& r);
};

class MathMatrix : public MathNode {
 public:
  MathNode* copySelf() const override;
  MathMatrix() : MathNode(MT_MATRIX) {}
  void layout(KrRect* out, std::vector<KrRect>& childRects, KrRect& self) override;
  std::vector<KrRect> m_columns;
  std::vector<int32_t> m_columnJc;
  int32_t m_baseJc = 0;
  int32_t m_columnGap = 200;
  int32_t m_columnGapRule = 0;
  uint8_t m_placeholderHide = 0;
  int32_t m_rowSpacingRule = 0;
  int32_t m_columnSpacing = 200;
  int32_t m_rowSpacing = 100;
};

class MathMatrixRow : public MathNode {
 public:
  MathNode* copySelf() const override;
  MathMatrixRow() : MathNode(MT_MATRIXROW) {}
  void layout(KrRect* out, std::vector<KrRect>& childRects, KrRect& self) override;
};

class MathEqArray : public MathNode {
 public:
  MathNode* copySelf() const override;
  static constexpr int32_t kColumns = 254;
  MathEqArray() : MathNode(MT_EQARR) {}
  void measure(KrRect* out) override;
  void layout(KrRect* out, std::vector<KrRect>& childRects, KrRect& self) override;
  void draw(KrPainter* painter, const MathDevice& device, const KrRect& rect) override;
  // Cuts the rows into one node per character and, when every row has an
  // "&", into cells aligned at the marks. False when the heap refused.
  bool splitRows(MathTree* tree);
  int32_t columnWidth(int32_t column) const;

  int32_t m_fullWidth = 0;
  uint8_t m_fullWidthFlag = 0;
  uint8_t m_objectDistance = 0;
  int32_t m_baseJc = 0;
  int32_t m_rowSpacing = 0;
  int32_t m_rowSpacingRule = 0;
  std::vector<int32_t> m_columnWidths;  // grows past the first 254 on demand
  uint8_t m_aligned = 0;

 private:
  void measureColumns();
};

class MathAccent : public MathNode {
 public:
  MathNode* copySelf() const override;
  MathAccent() : MathNode(MT_ACCENT) {}
  // Where accent character `c` is drawn from its self box: `fontHeight` is
  // the font height, (gw, gh) its glyph box, all in layout units.
  static void accentOffset(uint16_t c, int32_t fontHeight, int32_t gw, int32_t gh, int32_t* dx,
                           int32_t* dy);
  void layout(KrRect* out, std::vector<KrRect>& childRects, KrRect& self) override;
  void measureSelf(KrRect* out) override;
  void drawSelf(KrPainter* painter, const MathDevice& device, const KrRect& self,
                int32_t flag) override;
};

class MathBar : public MathNode {
 public:
  MathNode* copySelf() const override;
  MathBar() : MathNode(MT_BAR) {}
  void layout(KrRect* out, std::vector<KrRect>& childRects, KrRect& self) override;
  void measureSelf(KrRect* out) override;
  void drawSelf(KrPainter* painter, const MathDevice& device, const KrRect& self,
                int32_t flag) override;
  int32_t m_position = 1;
};

class MathGroupChr : public MathNode {
 public:
  MathNode* copySelf() const override;
  MathGroupChr() : MathNode(MT_GROUPCHR) {}
  void layout(KrRect* out, std::vector<KrRect>& childRects, KrRect& self) override;
  void measureSelf(KrRect* out) override;
  void drawSelf(KrPainter* painter, const MathDevice& device, const KrRect& self,
                int32_t flag) override;
  int32_t m_position = 1;
  int32_t m_vertJc = 0;
};

class MathBox : public MathNode {
 public:
  MathNode* copySelf() const override;
  MathBox() : MathNode(MT_BOX) {}
  void layout(KrRect* out, std::vector<KrRect>& childRects, KrRect& self) override;
  uint8_t m_aligned = 0;
  uint8_t m_differential = 0;
  uint8_t m_noBreak = 0;
  uint8_t m_operatorEmulator = 0;
};

class MathBorderBox : public MathNode {
 public:
  MathNode* copySelf() const override;
  MathBorderBox() : MathNode(MT_BORDERBOX) {}
  void drawSelf(KrPainter* painter, const MathDevice& device, const KrRect& self,
                int32_t flag) override;
  void draw(KrPainter* painter, const MathDevice& device, const KrRect& rect) override;
  uint32_t m_flags = 0;
};

class MathPhantom : public MathNode {
 public:
  MathNode* copySelf() const override;
  MathPhantom() : MathNode(MT_PHANTOM) {}
  void layout(KrRect* out, std::vector<KrRect>& childRects, KrRect& self) override;
  // Hands the phantom's spacing and zero-ascent and zero-descent settings
  // to its argument nodes.
  void markArguments();
  void draw(KrPainter* painter, const MathDevice& device, const KrRect& rect) override;
  uint8_t m_show = 1;
  uint8_t m_transparent = 0;
  uint8_t m_zeroAscent = 0;
  uint8_t m_zeroDescent = 0;
  uint8_t m_zeroWidth = 0;
};
