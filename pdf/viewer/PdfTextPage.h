// The text of one page as the viewer searches and selects it: characters
// (in page units, 300 dpi, top-left origin) grouped into lines, the lines
// into blocks and the blocks into flows in reading order (the layout
// analysis, PdfTextLayout.cpp). Characters are numbered in that order with
// one index after every line for the line break, so that index i of the
// page's plain text is character i.
#pragma once

#include <agg_array.h>

#include <cstdint>

#include "common/text/KrString.h"
#include "pdf/base/PdfMem.h"

struct PdfTextChar {
  float left, top, right, bottom, baseline;
  float fontSize;
  uint32_t code;     // UTF-16 unit (32 for the space that separates words)
  int32_t line;      // index into the lines
  uint8_t mode;      // 0 horizontal, 90 turned
  uint8_t synthetic; // a word gap, not a character of the content
  uint32_t color;    // fill colour (0xFF, blue, green, red from the top byte)
};

struct PdfTextLine {
  float left, top, right, bottom;
  float fontSize;
  int32_t firstChar, endChar;  // [first, end) in the character list
  int32_t block;
  uint8_t mode;
  uintptr_t font;  // the font of its first character
};

// Lines that follow closely in one column: a paragraph, a heading, a cell.
// The layout analysis links it to its neighbours in its column (above and
// below, -1 none), places it in a flow and may give it an underline (the
// rule group drawn under it).
struct PdfTextBlock {
  float left, top, right, bottom;
  int32_t firstLine, endLine;
  int32_t above = -1, below = -1;
  int32_t flow = -1;
  int32_t underline = -1;
};

// Thin rectangles of one row (horizontal rules) or one column (vertical
// rules) that come within 30 units of each other, merged. A group inside a
// table is used by it; a horizontal one outside tables is decoration (an
// underline, a separator).
struct PdfTextRuleGroup {
  float left, top, right, bottom;
  int32_t id;
  uint8_t vertical;
  uint8_t used = 0;
  int32_t order = 0;  // when its first rule was drawn
};

// A shape that is no rule: its box, its colour and when it was drawn;
// whether it is filled, used by a table, or a background behind text.
struct PdfTextGraphic {
  float left, top, right, bottom;
  uint32_t color;
  int32_t order;
  uint8_t filled;
  uint8_t used;
  uint8_t decoration;
};

// A picture drawn on the page: its box in page units and the number of its
// image object (0 for an inline image).
struct PdfTextImage {
  float left, top, right, bottom;
  int32_t id;
  int32_t object;
  int32_t order = 0;
};

// The page in reading order, as the layout analysis finds it: flows of text
// (blocks chained down a column), tables (their ruled box and the blocks in
// it), pictures (one each) and the other drawings (one flow for all).
// Members are blocks (text, table), the image (picture) or graphics.
enum : int32_t {
  kPdfFlowText = 1,
  kPdfFlowPicture = 2,
  kPdfFlowTable = 3,
  kPdfFlowGraphics = 5,
};
struct PdfTextFlow {
  float left, top, right, bottom;
  int32_t kind;
  int32_t member;  // the first member, -1 none
  int32_t firstMember, memberCount;  // in the page's member list
  uint32_t color;  // the background behind it (0: none known)
};

// What a press picks in region selection: a picture flow or a text block,
// its box in page units and, for a picture, its image object.
struct PdfTextRegion {
  int32_t kind = 0;  // 0 none, kPdfFlowText, kPdfFlowPicture
  int32_t index = -1;
  float rect[4] = {0, 0, 0, 0};  // left, top, right, bottom
  int32_t object = 0;
};

// A glyph as the text device hands it over: its box in page units, its
// baseline and size, its Unicode value (0 when it has none) and its fill
// colour.
struct PdfTextGlyph {
  float left, top, right, bottom, baseline, fontSize;
  uint32_t unicode;
  uint8_t mode;
  uint32_t color = 0xFF000000u;
};

// A character range [first, end) and the rectangles (x, y, w, h) of its lines.
struct PdfTextHit : PdfHeapObject {
  int32_t page = 0;
  int32_t first = 0, end = 0;
  agg::pod_bvector<float> rects;
};

// Asked during long text passes: true stops the pass where it is.
using PdfTextCancel = bool (*)(void* data);

// A link of the page over its text: kind 0 a place in the document (its
// page), kind 3 a web address (normalised, UTF-8, owned by the page), and
// the characters [first, end) it covers.
struct PdfTextLink {
  int32_t kind;
  int32_t destPage;
  char* uri;
  int32_t first, end;
};

class PdfTextPage : public PdfHeapObject {
 public:
  static constexpr int32_t kMaxChars = 1 << 20;

  PdfTextPage(int32_t page, int32_t width, int32_t height);
  ~PdfTextPage();
  // The links over the page's text, once made (the backend's buildLinkList).
  bool hasLinkList() const { return m_hasLinks; }
  int32_t linkCount() const { return int32_t(m_links.size()); }
  const PdfTextLink& linkAt(int32_t i) const { return m_links[unsigned(i)]; }
  // Takes over the entries and their addresses (the vector is emptied); a
  // page that has its list already keeps it and frees these.
  void setLinkList(agg::pod_bvector<PdfTextLink>* entries);
  PdfTextPage(const PdfTextPage&) = delete;
  PdfTextPage& operator=(const PdfTextPage&) = delete;

  // One shown string of one font (`fontKey` tells fonts apart). A string of
  // the same font within 3 units of the previous one is an overprint (fake
  // bold) and is dropped. False when memory ran out (the page keeps what
  // it had).
  bool addString(const PdfTextGlyph* glyphs, int32_t count, uintptr_t fontKey);
  // One character of font `fontKey`; a space closes the current word, a gap
  // of at least `wordGap` before it opens a new one.
  void addChar(const PdfTextGlyph& g, bool wordBreak, uintptr_t fontKey = 0);
  // A filled or stroked shape with its box (x, y, w, h) in page units and
  // its colour: thin ones become rules (grouped per row or column), others
  // are kept as graphics. 1 for a horizontal rule, 2 for a vertical one, 0
  // otherwise.
  int32_t addRule(float x, float y, float w, float h, bool filled = false,
                  uint32_t color = 0xFF000000u);
  // A picture with its box in page units.
  void addImage(float left, float top, float right, float bottom, int32_t object);
  // Within each line, a word follows the word before it without a gap when
  // the two lie at most a seventh of the size apart and agree in size and
  // baseline to that much. Run by finish().
  void mergeWords();
  // Lines into blocks (see the .cpp); `cancel` (may be null) is asked
  // every 20 blocks and a true answer leaves the remaining lines unjoined.
  // Run by finish().
  void joinBlocks(PdfTextCancel cancel, void* data);
  // The layout analysis: words merged, lines into blocks, blocks chained
  // down their columns, tables found, flows built; unless `textOnly`, also
  // the background colours, underlines, the graphics and picture flows and
  // the reading order of columns. Then the text and the queries answer.
  // `cancel` (may be null) is asked between the stages and inside the long
  // ones; a true answer stops the analysis where it is (the text is still
  // made from what there is).
  void finish(PdfTextCancel cancel = nullptr, void* data = nullptr, bool textOnly = false);
  // Whether the block's first line begins with a list marker: a dash, a
  // bullet, "*", ">", an "o" alone, or a number, letter or roman numeral
  // ended by "." or ")" or set in brackets.
  bool isListItem(int32_t block) const;

  int32_t page() const { return m_page; }
  int32_t charCount() const { return int32_t(m_chars.size()); }
  int32_t lineCount() const { return int32_t(m_lines.size()); }
  int32_t blockCount() const { return int32_t(m_blocks.size()); }
  const PdfTextChar& charAt(int32_t i) const { return m_chars[unsigned(i)]; }
  const PdfTextLine& lineAt(int32_t i) const { return m_lines[unsigned(i)]; }
  const PdfTextBlock& blockAt(int32_t i) const { return m_blocks[unsigned(i)]; }

  // The plain text: lines of a block joined by a space, blocks ended by a
  // newline (those separators sit at the line-break indices).
  const KrString& text() const { return m_text; }
  // The character of text index i, or null for a line break or past the end.
  const PdfTextChar* charOfIndex(int32_t i) const;
  // The character (in the character list) of text index i, -1 for a line
  // break or past the end.
  int32_t charIndexOfText(int32_t i) const {
    return i >= 0 && unsigned(i) < m_charOfIndex.size() ? m_charOfIndex[unsigned(i)] : -1;
  }
  int32_t textLength() const { return int32_t(m_charOfIndex.size()); }
  // Rectangles (x, y, w, h) covering the characters of [first, end), one per
  // line; appended to `out`.
  void lineRects(int32_t first, int32_t end, agg::pod_bvector<float>* out) const;
  // Every occurrence of `needle` (UTF-16); with `matchCase` clear letters
  // compare without case; with `wholeWord` a hit must not touch a letter or
  // digit on either side. Hits are appended in text order; false when memory
  // ran out.
  bool findAll(const KrChar* needle, int32_t length, bool matchCase, bool wholeWord,
               agg::pod_bvector<PdfTextHit*>* out) const;
  // 1 when (x, y) lies in a character's rectangle, edges included.
  int32_t hitTest(float x, float y) const;
  // The text index of the character whose centre is nearest (x, y), -1
  // on a page without characters.
  int32_t nearestIndex(float x, float y) const;
  // The range [first, end) from the character nearest a to the one nearest
  // b (in text order whichever comes first); with `words` both ends grow to
  // whole words (letters and digits). Without `words`, points beyond a
  // character's centre leave it out. Empty (0, 0) on a page without text.
  void rangeBetween(float ax, float ay, float bx, float by, bool words, int32_t* first,
                    int32_t* end) const;
  // The range after a move key. The end of [first, end) away from
  // `anchor` (a text index, one of the range's ends) moves: a character
  // left (278) or right (279), from a line's first or last character to the
  // neighbouring line's; or into the text block above (276) or below (277),
  // to its last character whose right edge is at or left of `right`. The
  // range then runs from the anchor to the index reached, on whichever side
  // of the anchor it lies. The range is kept where it cannot move.
  void moveRange(int32_t anchor, int32_t key, float right, int32_t* first, int32_t* end) const;
  // The right edge of the range's last rectangle (its characters in the
  // block of its last character); -1 for a range without characters.
  float rangeRight(int32_t first, int32_t end) const;
  // The text of [first, end) (line breaks as the page text has them).
  KrString rangeText(int32_t first, int32_t end) const;

  // The characters inside a rectangle of page units: in the first block
  // whose vertical middle lies between top and bottom and that overlaps it
  // across, from the first character whose middle is at or right of `left`
  // to the last whose middle is at or left of `right`. Empty (0, 0) when
  // none.
  void selectRect(float left, float top, float right, float bottom, int32_t* first,
                  int32_t* end) const;
  // The one-character range nearest below and right of (x, y), by the
  // character's right and bottom edges; (100, 101) when there is none.
  void nearestCharacter(float x, float y, int32_t* first, int32_t* end) const;
  // Whether [first, end) reads as a telephone number: one line, 7 to 15
  // digits, and no gap between neighbouring characters wider than twice
  // their average width.
  bool looksLikeTelephone(int32_t first, int32_t end) const;
  // The characters whose centre lies in one of `count` rectangles (x, y, w,
  // h): their rectangles, one per unbroken run (appended to `out`), and
  // with `withText` their text (runs joined by a space). Without any such
  // character `out` gets the rectangles given and the text is empty.
  void getRectsText(const float* rects, int32_t count, bool withText,
                    agg::pod_bvector<float>* out, KrString* text) const;
  // The text that `count` rectangles (x, y, w, h) cover, as rectangles (x,
  // y, w, h) appended to `out`: one per word (`words`) or one per line of
  // the characters whose centre lies in a rectangle, in text order. Nothing
  // when no character is covered.
  void coveredRects(const float* rects, int32_t count, bool words,
                    agg::pod_bvector<float>* out) const;
  // The same text as pairs of text indexes [first, end), in text order.
  void coveredRanges(const float* rects, int32_t count, bool words,
                     agg::pod_bvector<int32_t>* out) const;
  // The text index of character c (in the character list), -1 when none.
  int32_t indexOfChar(int32_t c) const;

  int32_t ruleGroupCount() const { return int32_t(m_rules.size()); }
  const PdfTextRuleGroup& ruleGroupAt(int32_t i) const { return m_rules[unsigned(i)]; }
  int32_t graphicCount() const { return int32_t(m_graphics.size()); }
  const PdfTextGraphic& graphicAt(int32_t i) const { return m_graphics[unsigned(i)]; }
  int32_t imageCount() const { return int32_t(m_images.size()); }
  const PdfTextImage& imageAt(int32_t i) const { return m_images[unsigned(i)]; }
  int32_t flowCount() const { return int32_t(m_flows.size()); }
  const PdfTextFlow& flowAt(int32_t i) const { return m_flows[unsigned(i)]; }
  // Member k of flow f (a block, an image or a graphic by the flow's kind).
  int32_t flowMember(int32_t f, int32_t k) const {
    return m_members[unsigned(m_flows[unsigned(f)].firstMember + k)];
  }

  // The first block whose rectangle holds (x, y) strictly inside; -1 when
  // none.
  // The first text block that strictly contains (x, y): in its rectangle
  // on the page, or in reflow mode (`reflow` given) in its reflowed lines.
  int32_t findBlockAt(float x, float y, const class PdfTextReflow* reflow = nullptr) const;
  // Of the picture flows, the one whose box clipped to `clip` (x, y, w, h)
  // is largest (the first on ties): its box (x, y, w, h) in `out`. False
  // without picture flows.
  bool getLargestPicture(const float clip[4], float out[4]) const;
  // What lies at or after (x, y) in reading order: the text index of the
  // first character whose left edge is at or beyond x (kind 3), unless a
  // picture flow at or beyond x (or across it) comes first (kind 2, its
  // flow index, its box (x, y, w, h) in `rect`); -1 when neither.
  int32_t findPosition(float x, float y, int32_t* kind, float rect[4]) const;
  // The box (x, y, w, h) of text index `index` (kind 3) or of flow `index`
  // (kind 2); false when there is none.
  bool getItemRect(int32_t kind, int32_t index, float rect[4]) const;
  // The picture flow under (x, y), else the text block; false when neither.
  bool regionAt(float x, float y, PdfTextRegion* out) const;

 private:
  void startLine(const PdfTextGlyph& g, uintptr_t fontKey);
  // The stages of the analysis (PdfTextPageFlows.cpp); false when `cancel`
  // said stop.
  bool chainBlocks(PdfTextCancel cancel, void* data);
  bool findTables(PdfTextCancel cancel, void* data);
  void buildFlows();
  void assignBackgrounds();
  void attachUnderlines();
  void addGraphicsFlow();
  void addPictureFlows();
  bool orderColumns(PdfTextCancel cancel, void* data);
  void buildText();
  // A new flow of `kind` over a box; its members follow with addMember.
  void openFlow(int32_t kind, float left, float top, float right, float bottom);
  void addMember(int32_t member);
  bool appendChar(const PdfTextGlyph& g, uint32_t code, bool synthetic);

  int32_t m_page, m_width, m_height;
  agg::pod_bvector<PdfTextChar> m_chars;
  agg::pod_bvector<PdfTextLine> m_lines;
  agg::pod_bvector<PdfTextBlock> m_blocks;
  agg::pod_bvector<int32_t> m_charOfIndex;  // character of each text index, -1 for breaks
  agg::pod_bvector<int32_t> m_indexOfChar;  // text index of each character
  agg::pod_bvector<PdfTextRuleGroup> m_rules;
  agg::pod_bvector<PdfTextGraphic> m_graphics;
  agg::pod_bvector<PdfTextImage> m_images;
  agg::pod_bvector<PdfTextFlow> m_flows;
  agg::pod_bvector<int32_t> m_members;  // the flows' members, flow after flow
  int32_t m_order = 0;  // drawing order of shapes and pictures
  // The last rule group of each row (horizontal) and column (vertical) by
  // its integer coordinate, -1 for none; sized on the first rule.
  agg::pod_array<int32_t> m_rowGroup, m_columnGroup;
  KrString m_text;
  agg::pod_bvector<PdfTextLink> m_links;
  bool m_hasLinks = false;
  // The previous string, for overprint suppression.
  uintptr_t m_prevFont = 0;
  float m_prevBox[4] = {0, 0, 0, 0};
  bool m_hasPrev = false;
  bool m_wordOpen = false;
  bool m_finished = false;
};

// The runs of characters a query takes, as rectangles (x, y, w, h) appended
// to a list and, on request, their text with a space between runs. A run
// keeps its first character's left edge and grows right, up and down.
class PdfTextRunCollector {
 public:
  PdfTextRunCollector(agg::pod_bvector<float>* out, bool withText) : m_out(out), m_withText(withText) {}
  // A character of the area (left, top, right, bottom) and its unit; a new
  // run starts when none is open or `newRun` is set.
  void take(const float r[4], KrChar unit, bool newRun);
  // A unit kept inside the open run's text (a word gap).
  void keep(KrChar unit);
  void close();
  bool isOpen() const { return m_open; }
  const float* run() const { return m_run; }
  bool any() const { return m_any; }
  KrString text() const;

 private:
  agg::pod_bvector<float>* m_out;
  bool m_withText;
  bool m_open = false, m_any = false;
  float m_run[4] = {0, 0, 0, 0};
  agg::pod_bvector<KrChar> m_units;
};

// Clips rectangle a (x, y, w, h) to b in place; a negative width or height
// becomes 0.
void PdfIntersectRect(float a[4], const float b[4]);

// Frees the hits and empties the list.
void PdfFreeTextHits(agg::pod_bvector<PdfTextHit*>* hits);
