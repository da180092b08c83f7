// CSS of the HTML reader: declaration blocks parsed into a record of the
// properties the word processor shows, style sheets of rules with selectors
// and specificity, and the matching of rules against elements.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class HtmlElement;

// Property bits of a declaration record: which fields a block set.
enum HtmlCssProperty : uint8_t {
  kCssFontFamily, kCssFontSize, kCssFontWeight, kCssFontStyle, kCssUnderline, kCssStrike,
  kCssColor, kCssBackground, kCssTextAlign, kCssMarginTop, kCssMarginBottom, kCssMarginLeft,
  kCssMarginRight, kCssPaddingLeft, kCssPaddingRight, kCssTextIndent, kCssLineHeight,
  kCssDisplay, kCssDirection, kCssListStyle, kCssVerticalAlign, kCssTextTransform,
  kCssFontVariant, kCssVisibility, kCssPageBreakBefore, kCssWhiteSpace,
  kCssWidth, kCssHeight, kCssBorderLeft, kCssBorderTop, kCssBorderRight, kCssBorderBottom,
  kCssLetterSpacing, kCssPaddingTop, kCssPaddingBottom, kCssWordSpacing, kCssFloat, kCssPropertyCount
};

enum HtmlCssUnit : uint8_t { kCssTwips, kCssEm, kCssPercent, kCssAuto };

// A length as written: twips, or a factor (em, percent) resolved against the
// font size (or, for line heights, as a factor of the normal height).
struct HtmlCssLength {
  int32_t value = 0;  // twips, or thousandths of an em / of 100 percent
  HtmlCssUnit unit = kCssTwips;
};

// The parts of a `font` value as written: [style] [variant] [weight]
// size[/line-height] family; empty parts were not given.
struct HtmlFontShorthand {
  std::string style, variant, weight, size, lineHeight, family;
};
// Splits a `font` value; false when it is no font value (its size word is
// no size, or a slash stands where none may).
bool HtmlCssSplitFontShorthand(const std::string& value, HtmlFontShorthand* out);

// One side of a border ("solid windowtext 1.0pt", "1px dotted #ccc",
// "none"): a line type as the word processor keeps it (dash kind in the low
// byte, compound kind in the second), a width in twips.
struct HtmlCssBorder {
  bool set = false;
  bool none = true;
  uint32_t colour = 0;
  uint32_t type = 0x0101;
  int32_t width = 15;
  // The parts a declaration gave (a shorthand gives them all): a longhand
  // such as border-bottom-style changes its part alone.
  enum : uint8_t { kStylePart = 1, kWidthPart = 2, kColourPart = 4, kAllParts = 7 };
  uint8_t parts = 0;
  bool styled = false;  // a drawn style was given (not none or hidden)
  bool zero = false;    // a width of nothing was given
  // Takes over the parts `from` gives.
  void overlay(const HtmlCssBorder& from);
};
bool HtmlCssParseBorder(const std::string& text, HtmlCssBorder* out);
// A longhand's value (its part, one side or four spread as margins are)
// into `out`, left, top, right, bottom.
bool HtmlCssParseBorderPart(const std::string& value, uint8_t part, int sideCount, HtmlCssBorder out[4]);

enum : uint8_t { kCssDisplayInline, kCssDisplayBlock, kCssDisplayListItem, kCssDisplayNone };
enum : uint8_t { kCssAlignLeft, kCssAlignRight, kCssAlignCenter, kCssAlignJustify };
enum : uint8_t { kCssVAlignBaseline, kCssVAlignSuper, kCssVAlignSub };
// The side a box floats to.
enum : uint8_t { kCssFloatNone, kCssFloatLeft, kCssFloatRight };
// List marker kinds.
enum : uint8_t {
  kCssListDisc, kCssListCircle, kCssListSquare, kCssListDecimal, kCssListLowerAlpha,
  kCssListUpperAlpha, kCssListLowerRoman, kCssListUpperRoman, kCssListNone, kCssListDecimalZero
};

// One declaration block. Lengths beyond what a page can need saturate.
struct HtmlDeclarations {
  uint64_t set = 0;        // bit per HtmlCssProperty
  uint64_t important = 0;  // bit per HtmlCssProperty
  std::string fontFamily;  // UTF-8, the first family named
  HtmlCssLength fontSize;  // kCssAuto: "larger" (+) / "smaller" (-) in value
  bool bold = false, italic = false, underline = false, strike = false;
  uint32_t color = 0;       // 0x00BBGGRR
  uint32_t background = 0;  // 0x00BBGGRR; kCssNoColour for transparent
  uint8_t textAlign = kCssAlignLeft;
  HtmlCssLength marginTop, marginBottom, marginLeft, marginRight, paddingLeft, paddingRight;
  HtmlCssLength paddingTop, paddingBottom;
  HtmlCssLength textIndent, lineHeight;
  uint8_t display = kCssDisplayInline;
  bool inlineBlock = false;  // display inline-block (kept inline)
  bool rtl = false;
  uint8_t listStyle = kCssListDisc;
  uint8_t verticalAlign = kCssVAlignBaseline;
  uint8_t floatSide = kCssFloatNone;
  bool upperCase = false, smallCaps = false, hidden = false, pageBreak = false;
  bool preserveSpace = false;  // white-space pre, pre-wrap, break-spaces
  HtmlCssLength width, height;
  HtmlCssLength letterSpacing;  // kCssAuto: normal
  HtmlCssLength wordSpacing;    // added to a space: twips, or thousandths of the font size
  HtmlCssBorder borders[4];  // left, top, right, bottom
  std::string pageName;      // lower case: the named page (`page`), read by the style sheet only

  bool has(HtmlCssProperty p) const { return (set >> p & 1u) != 0; }
  static_assert(kCssPropertyCount <= 64, "a bit per property");
  // Parses "name: value; ..." (the text of a style attribute or a rule).
  void parse(const std::string& block);
  // Takes over what `other` sets (important values are kept against
  // unimportant ones).
  void merge(const HtmlDeclarations& other);
};

constexpr uint32_t kCssNoColour = 0xFFFFFFFFu;
// A colour given as "inherit": the parent's, over any the element's tag gives.
constexpr uint32_t kCssInheritColour = 0xFFFFFFFEu;

// CSS numbers: at most 9 integer and 4 fraction digits are read; larger
// values saturate.
bool HtmlCssParseLength(const std::string& text, HtmlCssLength* out);
bool HtmlCssParseColour(const std::string& text, uint32_t* out);
// HTML colour attributes ("#rrggbb", "rrggbb", names).
bool HtmlParseColourAttribute(const std::string& text, uint32_t* out);
// A length resolved against the font size (twips).
int32_t HtmlCssResolve(const HtmlCssLength& length, int32_t fontSize);

struct HtmlSelectorPart {
  std::string tag;  // empty: any
  std::string id;
  std::vector<std::string> classes;
  bool child = false;  // joined to the part before by ">" (else by a space)
  bool never = false;  // a pseudo-class or attribute test the reader cannot honour
};

struct HtmlRule {
  std::vector<HtmlSelectorPart> parts;  // leftmost first
  uint32_t specificity = 0;
  uint32_t order = 0;
  std::shared_ptr<HtmlDeclarations> declarations;
};

// The paper of an @page rule, in twips (0: not given).
struct HtmlPageBox {
  int32_t width = 0, height = 0;
  int32_t margins[4] = {-1, -1, -1, -1};  // left, top, right, bottom; -1: not given
  bool set = false;
};

class HtmlStyleSheet {
 public:
  // Rules past this count are dropped; a sheet cannot grow without end.
  static constexpr size_t kMaxRules = 20000;
  static constexpr size_t kMaxSelectorParts = 32;

  // Adds the rules of a style sheet text. `imports` gets the targets of
  // its @import rules.
  void parse(const std::string& text, std::vector<std::string>* imports);
  size_t ruleCount() const { return m_rules.size(); }
  // The declarations of every rule that matches, in cascade order.
  void match(const HtmlElement* element, std::vector<const HtmlRule*>* out) const;
  // The paper the document's text is set on: the @page rule named by the
  // first rule with a `page` property (as Word's pages name theirs:
  // `div.WordSection1 {page:WordSection1}`), else the unnamed @page rule;
  // null when the sheets give neither.
  const HtmlPageBox* documentPage() const;

 private:
  void parsePage(const std::string& head, const std::string& block);
  void parseRule(const std::string& selectors, const std::string& block);
  static bool matches(const HtmlRule& rule, const HtmlElement* element);
  std::vector<HtmlRule> m_rules;
  // Rules by the id, first class (lower case) or tag of their last part.
  std::unordered_map<std::string, std::vector<uint32_t>> m_byId, m_byClass, m_byTag;
  std::vector<uint32_t> m_universal;
  uint32_t m_order = 0;
  int32_t m_depth = 0;  // @media blocks being read
  std::unordered_map<std::string, HtmlPageBox> m_pages;  // by lower-case name; "" unnamed
  std::string m_firstPageName;                           // lower case
};

// The style of one element after the cascade, with inherited values.
struct HtmlStyle {
  std::string fontFamily = "Times New Roman";
  int32_t fontSize = 240;  // twips
  bool bold = false, italic = false, underline = false, strike = false;
  uint32_t color = kCssNoColour;  // kCssNoColour: the document default
  uint32_t background = kCssNoColour;
  uint8_t textAlign = kCssAlignLeft;
  int32_t marginTop = 0, marginBottom = 0, marginLeft = 0, marginRight = 0;
  int32_t textIndent = 0;
  int32_t lineHeight = 0;  // percent of the normal height; 0: normal
  int32_t lineExact = 0;   // twips, when a length was given
  uint8_t display = kCssDisplayInline;
  bool rtl = false;
  uint8_t listStyle = kCssListDisc;
  uint8_t verticalAlign = kCssVAlignBaseline;
  bool upperCase = false, smallCaps = false, hidden = false, pageBreak = false;
  bool listStyleGiven = false;
  bool alignGiven = false;
  bool preserveSpace = false;  // blanks and line breaks of the text are kept
  int32_t letterSpacing = 0;   // twips added after each character (negative: taken)
  int32_t wordSpacing = 0;     // a space's width in percent of its own; 0 normal
  // Not inherited: an inline box of its own width (display inline-block),
  // the box's width (twips, or thousandths of 100 percent
  // in widthPercent), height (twips) and borders.
  int32_t width = 0, widthPercent = 0, height = 0;
  bool inlineBlock = false;
  uint8_t floatSide = kCssFloatNone;  // the side it floats to
  HtmlCssBorder borders[4];
  int32_t padding[4] = {0, 0, 0, 0};  // left, top, right, bottom (twips; left and right are in the margins too)
  bool paragraphBox = false;  // a text block whose borders are its paragraphs' (not a cell's)
};
