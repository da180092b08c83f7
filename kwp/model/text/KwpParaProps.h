// KwpParaProps: the 208-byte paragraph-property record, pooled by
// KwpParaPropsPool and compared byte for byte over all 208 bytes. Padding is
// spelled out as reserved fields, so a record built from clear() or reset()
// compares equal to any other with the same fields.
#pragma once

#include <cstddef>
#include <cstdint>

class KwpLine;

class KwpParaProps {
 public:
  KwpParaProps() { reset(); }
  ~KwpParaProps() = default;
  KwpParaProps(const KwpParaProps& other) {
    clear();
    copy(other);
  }
  KwpParaProps& operator=(const KwpParaProps& other) {
    copy(other);
    return *this;
  }

  void clear();  // zero-fills all 208 bytes
  void reset();  // zero-fills, then the defaults
  void copy(const KwpParaProps& from);
  bool equals(const KwpParaProps& other) const;

  // Layout helpers.
  int32_t lineSpacingExtra(KwpLine* line, bool cellCheck, bool withBorder) const;
  void increaseLineSpacing();
  void decreaseLineSpacing();
  int32_t tabCount() const;
  bool removeTab(int32_t i);
  int32_t nextTabStop(int32_t x, int32_t limit, uint8_t* outKind, int32_t hangStop) const;
  int32_t nextTabPosition(int32_t x, int32_t limit) const;
  int32_t tabLeaderAt(int32_t x) const;
  int32_t spaceBeforeOf(KwpLine* line) const;
  int32_t spaceAfterOf(KwpLine* line) const;

  // The line-spacing default: 130 for DOCX documents (format code 15), else 150.
  static double defaultLineValue();

  // Copies each attribute whose KwpParaMask bit is set (bit 0 only the low
  // four bits of align, bits 10 and 11 only its bits 7 and 6).
  void applyMasked(const KwpParaProps& source, uint32_t mask);
  // The kind of the tab stop at exactly that position, 0 when none.
  int32_t tabKindAt(int32_t position) const;
  // Kinds above 3 become 0; the stops stay in ascending order (an equal
  // position is updated). The stop's index, or -1 when ten smaller stops
  // exist.
  int32_t setTabStop(int32_t position, int32_t leader, int32_t kind);
  void clearTabStops();
  // Lengths (indents, additive spacing, spaces, default tab, tab stops)
  // from points to twips and back.
  void pointsToTwips();
  void twipsToPoints();

  uint8_t align;  // low 4 bits alignment; bit 6 default switch; bit 7 break words anywhere
  uint8_t vertAlign;
  uint8_t reserved0[2];
  int32_t firstIndent;
  int32_t leftIndent;
  int32_t rightIndent;
  uint8_t lineRule;  // 0 added, 1 percent, 2 exact, 3 at least
  uint8_t reserved1[7];
  double lineValue;
  int32_t spaceBefore;
  int32_t spaceAfter;
  int16_t paraAttr;
  uint8_t reserved2[2];
  int32_t tabPos[10];
  int32_t tabLeader[10];
  uint8_t tabKind[10];  // 0 left, 1 right, 2 centre, 3 decimal, 4 bar
  uint8_t reserved3[2];
  int32_t defaultTab;
  uint32_t borderSides;
  uint8_t borderLine1;  // border strokes: 1 single, 2 double, 3 thin-thick, 4 thick-thin, 5 triple
  uint8_t borderLine2;  // border dash kind, a pen style: 1 solid, 2 dotted, 5 dashed, 6 dash-dot...
  uint8_t shadePattern;
  uint8_t reserved4;
  uint16_t borderAttrA;
  uint8_t reserved5[2];
  int32_t borderWidth;
  int32_t borderAttrB;
  uint32_t shadeColour;
  uint32_t shadeBackColour;
  int32_t borderWords[4];
  int32_t borderSpace;
  uint8_t breakFlags;
  uint8_t paraFlags;  // bit 0 right-to-left, bit 4 contextual spacing
  uint8_t reserved6[2];
  uint32_t importWords[4];
};

static_assert(sizeof(KwpParaProps) == 208, "paragraph record is 208 bytes");
static_assert(offsetof(KwpParaProps, firstIndent) == 4, "layout");
static_assert(offsetof(KwpParaProps, lineRule) == 16, "layout");
static_assert(offsetof(KwpParaProps, lineValue) == 24, "layout");
static_assert(offsetof(KwpParaProps, paraAttr) == 40, "layout");
static_assert(offsetof(KwpParaProps, tabPos) == 44, "layout");
static_assert(offsetof(KwpParaProps, tabLeader) == 84, "layout");
static_assert(offsetof(KwpParaProps, tabKind) == 124, "layout");
static_assert(offsetof(KwpParaProps, defaultTab) == 136, "layout");
static_assert(offsetof(KwpParaProps, borderSides) == 140, "layout");
static_assert(offsetof(KwpParaProps, borderAttrA) == 148, "layout");
static_assert(offsetof(KwpParaProps, borderWidth) == 152, "layout");
static_assert(offsetof(KwpParaProps, shadeColour) == 160, "layout");
static_assert(offsetof(KwpParaProps, borderWords) == 168, "layout");
static_assert(offsetof(KwpParaProps, borderSpace) == 184, "layout");
static_assert(offsetof(KwpParaProps, breakFlags) == 188, "layout");
static_assert(offsetof(KwpParaProps, importWords) == 192, "layout");
