// HtmlConverter: the element walk that fills a word-processor document from
// a styled element tree. Blocks become paragraphs (margins collapsed into
// the space before, indents from the margins and paddings of the enclosing
// blocks), list items get their numbers or bullets, runs their character
// properties, links become hyperlink fields, and right-to-left text is
// marked.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpObject.h"

class HtmlElement;
class HtmlDocumentElement;
class HtmlMhtArchive;
class HtmlParseDriver;
struct HtmlStyle;
struct HtmlTableBox;
class KwpDoc;
class KwpFrame;
class KwpLine;
class KwpPage;
class KwpLinkedText;
class KrShape;
class KwpNumbering;
class KwpNumberingList;

// The index of a list definition equal to `numbering` in `list`, else -1.
int32_t HtmlFindNumbering(const KwpNumberingList& list, const KwpNumbering& numbering);

// Puts the document's caret at the end of a frame's text, before the
// paragraph end of its last line; a body column stands for the whole body.
// False (the caret stays) for a frame that holds no text.
bool HtmlCaretToFrameEnd(KwpDoc* doc, KwpFrame* frame);

// The value of the declaration `name` (lower case) of an element's style
// attribute, trimmed and lower-cased; empty when it has none.
std::string HtmlStyleValue(const HtmlElement* e, const char* name);

// The points of a VML path as a plain scan reads them: every run of digits
// is a number (longer numbers saturate at the largest 32-bit value), two
// numbers make a point; "x" closes the path, "l" makes it straight.
struct HtmlVmlPath {
  static constexpr int32_t kMaxPoints = 65536;
  struct Point {
    int32_t x, y;
  };
  std::vector<Point> points;
  bool closed = false, curved = true, truncated = false;
};
HtmlVmlPath HtmlVmlScanPath(const std::string& path);
// The outline of a path in one of the arc modes, in the path's own
// coordinates: a path holding "qx" or "qy" joins its points by quarter
// ellipses (the first one leaving along x for "qx", along y for "qy", then
// turning in turn); else a path holding "ar" is a pie: its first two points
// bound the ellipse, the third and fourth give the directions where the arc
// starts and ends (counter-clockwise on the page), joined through the
// centre. Empty when the path is in neither mode or has too few points.
std::vector<HtmlVmlPath::Point> HtmlVmlArcOutline(const std::string& path, const HtmlVmlPath& scanned,
                                                   bool* closed);

class HtmlConverter {
 public:
  static constexpr int32_t kPieceCells = 1024;
  static constexpr int64_t kMaxDocumentCells = 16 * 1024 * 1024;

  // Tables nest this deep at most; deeper ones flow as paragraphs.
  static constexpr int32_t kMaxTableDepth = 64;
  // A picture file larger than this is not read.
  static constexpr int64_t kMaxPictureBytes = 64 << 20;

  explicit HtmlConverter(KwpDoc* doc);
  ~HtmlConverter();
  HtmlConverter(const HtmlConverter&) = delete;
  HtmlConverter& operator=(const HtmlConverter&) = delete;
  // Where pictures come from: the page's folder (with its "/", empty for
  // the current folder) and the web archive's parts (may be null).
  void setResources(const std::string& folder, const HtmlMhtArchive* archive, const std::string& path) {
    m_folder = folder;
    m_archive = archive;
    m_pagePath = path;
  }
  // Pages of frames and iframes nest this deep at most, and this many load
  // in all; each loads once.
  static constexpr int32_t kMaxPageNesting = 8;
  // VML groups nest this deep at most; deeper ones add their members to
  // the innermost.
  static constexpr int32_t kMaxVmlGroupDepth = 16;
  static constexpr int32_t kMaxNestedPages = 256;
  // Converts the tree under `root` portion by portion: each call visits up to
  // `budget` nodes and resumes where the last one stopped. False when the
  // document could not take them (no body frame, or memory ran out).
  bool convert(const HtmlElement* root, size_t budget);
  bool done() const { return m_started && m_stack.empty(); }
  // Deletes the part of the tree under `root` (the tree `convert` walks)
  // that the walk is through with: at each level it stands in, from the
  // root down, the children before the one it is in. A level whose build
  // reads its children at its end (a table, a layer, a drawing, a frame's
  // page) keeps them and ends the descent; nothing is deleted while a
  // paragraph's style comes from an element outside the open blocks.
  // Shape types in the part deleted are kept aside for the shapes that
  // name them later.
  void releaseConverted(HtmlElement* root);
  // Top-level children of the root visited so far (those of a root that is
  // done all).
  size_t topLevelVisited() const { return m_stack.empty() ? m_topLevel : m_stack.front().next; }
  // Ends the last paragraph; a document without text gets one empty paragraph.
  void finish();
  // The paragraphs go into `lines` instead of the body, as the body's
  // would (floating tables keep their anchors): for text inserted at the
  // caret of an open document.
  void collectInto(std::vector<KwpLine*>* lines) {
    m_sink = lines;
    m_insertSink = lines;
  }

  // The page background the body names: its picture (read as an img's is)
  // over its colour; white and no colour leave the page's own.
  void setPageBackground(uint32_t colour, const std::string& image);

  // The number label of list item `n` (from 1) in a marker kind.
  static std::u16string ListLabel(uint8_t kind, int32_t n);
  // The document's list definition of a marker kind: nine levels of the
  // number (its "." after it) for numbers, one level of the bullet for
  // bullets, each hanging 400 twips. An equal definition the document
  // holds is reused. Answers the line's numbering id (index plus one), 0
  // for no marker or when the definition cannot be kept.
  static int32_t ListNumbering(KwpDoc* doc, uint8_t kind);
  // The marker of a numbered item in a bullet list: a plain bullet.
  static constexpr uint8_t kPlainBullet = 0xFE;

 private:
  struct Block {
    int32_t left = 0, right = 0;
  };
  // A block with a border of its own: its paragraphs take the border, drawn
  // round them as one box at the block's edges, its margins outside the
  // border and its paddings inside.
  struct Box {
    const HtmlStyle* style = nullptr;
    int32_t left = 0, right = 0;  // the border's edges, as indents
    int32_t outside = 0;          // the space above the border
    int32_t inside = 0;           // the padding below it
    bool fresh = true;            // no paragraph of it yet
  };
  struct List {
    uint8_t kind = 0;
    int32_t next = 1;
  };

  // The walk keeps its own stack (the tree is bounded in depth, but a walk
  // that can stop between any two nodes resumes more simply this way).
  struct Frame {
    const HtmlElement* element;
    size_t next = 0;
    bool block = false;
    bool list = false;
    bool link = false;
    bool table = false, row = false, cell = false, layer = false;
    // An inline box of its own width at a paragraph's start (a list
    // number): its end is a tab to that width.
    int32_t boxWidth = 0;
    bool vmlGroup = false, vmlText = false;
    bool keptTag = false;  // a container tag kept for export: its end marker follows
    const HtmlStyle* outerBlock = nullptr;
    bool box = false;  // the block opened a bordered box
    // A frame's page: its children are walked instead of the element's,
    // with the page's folder for its references.
    const HtmlElement* content = nullptr;
    bool page = false;
    std::string folder;
    const HtmlMhtArchive* archive = nullptr;
  };
  // The paragraph context a table cell starts afresh and gives back.
  struct Context {
    std::vector<KwpLine*>* sink = nullptr;
    std::vector<Block> blocks;
    const HtmlStyle* blockStyle = nullptr;
    int32_t pendingSpace = 0;
    int32_t paragraphs = 0;
    int32_t available = 0;
    bool pageBreak = false;
    bool cellFlow = false;
    int32_t firstSpace = 0;
    std::vector<Box> boxes;
    std::vector<KwpLine*> lastParagraph;
  };
  // Keeps the paragraph state in `saved` and starts a new one writing its
  // lines to `sink` (a cell, a layer); leaveContext brings it back.
  // A table cell's flow (`cell`) gives its paragraphs no space of their
  // own margins.
  void enterContext(Context* saved, std::vector<KwpLine*>* sink, const HtmlStyle* style,
                    int32_t available, bool cell = false);
  void leaveContext(const Context& saved);
  struct TableCell {
    const HtmlElement* element = nullptr;
    std::vector<KwpLine*> lines;  // owned until the table is built
    Context saved;
    int32_t width = 0, height = 0;  // frames: pixels (negative width: percent); 0 from the element
  };
  struct TableRow {
    const HtmlElement* element = nullptr;
    std::vector<TableCell*> cells;
  };
  struct TableBuild {
    const HtmlElement* element = nullptr;
    std::vector<TableRow> rows;
    std::vector<std::unique_ptr<TableCell>> cells;  // in page order
    TableCell* open = nullptr;                      // the cell being filled
    int32_t available = 0;
    // Frame sets and iframes: the table's width (pixels, negative percent),
    // a grey line round its cells, and the slots of a frame set.
    int32_t width = 0;
    bool frameLines = false;
    // The cells of frames and iframes set their pages' text 120 twips in
    // from the left and the top.
    bool frameInsets = false;
    bool frameset = false, byColumns = false;
    std::vector<int32_t> slots;  // pixels, negative percent, 0 a share of the rest
    size_t nextSlot = 0;
    // Form controls: their own fill, line and insets.
    uint32_t fill = 0xFFFFFFFFu, lineColour = 0;
    int32_t lineWidth = 0;
    int32_t insets = -1;
    // What the table's frame keeps (a form control's tag and values).
    std::unique_ptr<KwpObject> attachment;
    ~TableBuild();
  };
  void enter(const HtmlElement* e);
  void leave(const Frame& f);
  void beginBlock(const HtmlElement* e, const HtmlStyle& s, Frame* f);
  void endBlock(const HtmlElement* e, const HtmlStyle& s, const Frame& f);
  void text(const std::u16string& text, const HtmlStyle& s, bool pre);
  void appendCell(uint16_t code, const HtmlStyle& s);
  void lineBreak(const HtmlStyle& s);
  // An hr: a thin rule of its own, the page ending after it.
  void horizontalRule(const HtmlStyle& s);
  // A control label's width in pixels.
  int32_t captionPixels(const std::u16string& caption, const HtmlStyle& s);
  void beginParagraph(const HtmlStyle& s);
  void endParagraph();
  // Adds to the space after the paragraph just made, when it ends the text
  // written so far and draws no border or shading of its own.
  bool addSpaceAfterLast(int32_t space, bool bordered);
  uint16_t propsOf(const HtmlStyle& s, bool rtl);
  uint16_t fontIndex(const std::string& face);
  void addBookmark(const HtmlElement* e);
  // `frame`: the frame the link opens in (its target attribute).
  void openLink(const std::u16string& target, const std::u16string& frame);
  // The kind of a link by its target (0 the top of the document, 1 a
  // bookmark of it, 2 an address, 3 a mail address); a bookmark's target
  // loses its "#".
  static int32_t LinkKind(std::u16string* target);
  // A picture inside the open link carries the link itself.
  void linkPicture(KwpFrame* frame);
  void closeLink();
  KwpLine* appendLine(size_t begin, size_t end, int32_t paraPos);
  void placeLine(KwpLine* line);
  KwpPage* currentPage();
  int32_t textWidth();
  // Tables (HtmlImportTable.cpp).
  void beginTable(const HtmlElement* e, Frame* f);
  void beginRow(const HtmlElement* e, Frame* f);
  void beginCell(const HtmlElement* e, Frame* f);
  void endCell();
  void endTable();
  bool buildTable(TableBuild* t);
  void flowTable(TableBuild* t);
  // A table aligned left or right in the body's flow floats at that side of
  // the column, the text after it going round it: its anchor waits for the
  // next paragraph of the body.
  bool floatsTable(const std::string& align) const;
  void floatTable(KwpFrame* tf, bool right, uint16_t props);
  // Anchors still waiting when no paragraph takes them stand in a line of
  // their own.
  void flushFloatAnchors();
  // Narrows the solved column edges of a table wider than `available`.
  void fitColumns(const std::vector<HtmlTableBox>& boxes, const std::vector<TableCell*>& placed, int32_t inset,
                  int32_t available, std::vector<int32_t>* edges);
  void measureCell(const std::vector<KwpLine*>& lines, int32_t* minWidth, int32_t* maxWidth);
  // Narrows a table built without a width of its own (or a percentage of
  // the measure) to `width` twips, no narrower than its floor, and the
  // tables of the same kind in its cells that no longer fit them.
  void narrowTable(KwpFrame* table, int32_t width, int32_t depth);
  // Narrows the tables of the text wider than `width` that may be narrowed.
  void narrowTablesIn(const std::vector<KwpLine*>& lines, int32_t width, int32_t depth);
  // The least width a cell of these lines keeps for its objects (a table
  // that may be narrowed counts its floor), with its insets.
  int64_t objectFloor(const std::vector<KwpLine*>& lines, int32_t inset);
  int32_t estimateHeight(const std::vector<KwpLine*>& lines, int32_t width);
  // Layers (HtmlImportLayer.cpp): a div placed absolutely with a size
  // becomes a text box at its place on the page.
  struct Layer {
    const HtmlElement* element = nullptr;
    std::vector<KwpLine*> lines;  // owned until the box is made
    Context saved;
    int32_t left = 0, top = 0, width = 0, height = 0;  // twips
    ~Layer();
  };
  bool beginLayer(const HtmlElement* e, Frame* f);
  void endLayer();
  KwpFrame* newTextBox(KwpPage* page, const KrRect& rect);
  static void appendEmptyParagraph(KwpLinkedText* text, uint16_t props);
  // Frames (HtmlImportFrame.cpp): a frame set becomes a table of its
  // frames, an iframe a table of one cell, each cell holding its page.
  bool beginFrame(const HtmlElement* e, Frame* f);
  void enterPage(const HtmlElement* e, const std::string& src, Frame* f);
  void leavePage(const Frame& f);
  // Form controls (HtmlImportForm.cpp): boxes that show their caption,
  // text or chosen option.
  void formControl(const HtmlElement* e, const HtmlStyle& s);
  // The box of a control: a text box of `width` by `height` twips holding
  // `lines` (taken), anchored in the paragraph being built.
  void controlBox(const HtmlElement* e, const HtmlStyle& s, std::vector<KwpLine*>* lines, int32_t width,
                  int32_t height, uint32_t fill, uint32_t line, int32_t inset);
  // A check box or radio button (`type` 1 checked box, 2 box, 3 chosen
  // radio button, 4 radio button): a picture frame of its built-in picture,
  // registered once a page, in the text at the caret.
  void controlPicture(const HtmlElement* e, const HtmlStyle& s, int32_t type);
  // Embedded objects (HtmlObject.cpp): a plug-in frame in the text that
  // keeps the tag, its attributes and content for the export.
  // `size`, when given, replaces the tag's own (pixels, negative for
  // percent): an iframe without its page. `kind`: an element's own frame,
  // or a kept tag's start or end marker (a container's: its attributes
  // only; the end: its name alone).
  void objectFrame(const HtmlElement* e, const HtmlStyle& s, const int32_t* size = nullptr,
                   uint16_t kind = 0);
  // Pictures (HtmlImportPicture.cpp).
  // `source` names the attribute with the picture's reference.
  void picture(const HtmlElement* e, const HtmlStyle& s, const char* source = "src");
  uint32_t loadPicture(const std::string& reference);
  // VML (HtmlImportVml.cpp): a rectangle, rounded rectangle, oval, line,
  // polyline or shape of a shape type becomes a drawing frame (its text
  // box's text follows it), in the text or in the open group. False for an
  // element that is no drawing of its own.
  struct VmlGroup {
    KwpFrame* frame = nullptr;  // owned until placed
    KrRect box;                 // twips, in the coordinates of the group's members
    int32_t originX = 0, originY = 0, coordWidth = 1000, coordHeight = 1000;
    int32_t members = 0;
  };
  bool vmlShape(const HtmlElement* e, const HtmlStyle& s);
  // The text box of the shape just made: its content goes into the frame.
  struct VmlText {
    KwpFrame* frame = nullptr;    // borrowed
    std::vector<KwpLine*> lines;  // owned until given to the frame
    Context saved;
    ~VmlText();
  };
  bool beginVmlText(const HtmlElement* e, Frame* f);
  void endVmlText();
  // A v:stroke or v:fill inside the shape just made shapes its line or fill.
  void vmlAppearance(const HtmlElement* e);
  bool beginVmlGroup(const HtmlElement* e, const HtmlStyle& s, Frame* f);
  // `e` (may be null) is the group's element: an absolutely positioned
  // group floats at its place.
  void endVmlGroup(const HtmlStyle& s, const HtmlElement* e = nullptr);
  // A VML length along x (axis 0) or y: a bare number inside a group is in
  // the group's coordinate space (a position, or a size when `size`).
  int32_t vmlLength(const std::string& value, int axis, bool size) const;
  KrRect vmlBox(const HtmlElement* e) const;
  KwpFrame* newVmlFrame(uint8_t type, const KrRect& box);
  // `e` (may be null) is the shape's element: an absolutely positioned one
  // floats at its place instead of sitting in the text.
  void placeVmlFrame(KwpFrame* f, const HtmlStyle& s, const HtmlElement* e = nullptr);
  bool floatVmlFrame(KwpFrame* f, const HtmlElement* e);
  static bool customOutline(KrShape* shape, const std::vector<KrPoint>& points, bool closed, int32_t width,
                            int32_t height);
  // Appends an anchor of the frame to the paragraph.
  void anchorFrame(KwpFrame* frame, const HtmlStyle& s);
  // A picture set to a side (its style's float, else its align) floats
  // there at the top of its paragraph, the text going round it, in the
  // body and in table cells; elsewhere it stays in its line.
  void floatPicture(KwpFrame* frame, const HtmlElement* e, const HtmlStyle& s);

  KwpDoc* m_doc;  // borrowed
  std::string m_folder;
  const HtmlMhtArchive* m_archive = nullptr;  // borrowed
  // Where paragraphs go: a table cell's lines, or the body when null.
  std::vector<KwpLine*>* m_sink = nullptr;
  // The insertion's own line list (collectInto): it stands for the body.
  std::vector<KwpLine*>* m_insertSink = nullptr;
  bool inBodyFlow() const { return m_sink == nullptr || m_sink == m_insertSink; }
  int32_t m_available = 0;  // twips the current block may take; 0: the page's
  std::vector<std::unique_ptr<TableBuild>> m_tables;
  std::vector<std::unique_ptr<Layer>> m_layers;
  std::vector<VmlGroup> m_vmlGroups;
  // Floating shapes placed so far with their stacking order (z-index).
  std::vector<std::pair<int32_t, KwpFrame*>> m_vmlStack;
  std::vector<std::unique_ptr<VmlText>> m_vmlTexts;
  std::map<std::string, const HtmlElement*> m_shapeTypes;  // v:shapetype by id, as met
  std::vector<std::unique_ptr<HtmlElement>> m_keptShapeTypes;  // taken out of the part of the tree deleted
  // The page's root when it is a document element (its shape types are
  // known from the start).
  const HtmlDocumentElement* m_page = nullptr;
  size_t m_topLevel = 0;
  const HtmlElement* m_vmlLastElement = nullptr;            // the last VML shape made, and its frame
  KwpFrame* m_vmlLastFrame = nullptr;
  // Widths of the frames made here, by id (measuring cells).
  std::map<int32_t, int32_t> m_frameWidths, m_frameHeights;
  // Tables that may be narrowed to fit the cell they stand in (no width of
  // their own, or a percentage), by id, with the least width they keep.
  std::map<int32_t, int32_t> m_tableFloors;
  // Their column edges (from the table's left) and what each column keeps
  // when the table narrows: its longest unbreakable run and what it holds.
  struct NarrowColumns {
    std::vector<int32_t> edges, keep;
  };
  std::map<int32_t, NarrowColumns> m_tableColumns;
  std::map<std::string, uint32_t> m_pictureIds;
  std::string m_pagePath;
  std::map<std::string, std::unique_ptr<HtmlParseDriver>> m_pages;  // by path, each loaded once
  std::vector<std::string> m_loading;  // the pages being converted, outermost first
  bool m_failed = false;
  // The paragraph being built.
  bool m_inPara = false;
  bool m_lastSpace = true;
  std::vector<KwpChar> m_cells;
  std::vector<KwpChar> m_floatAnchors;     // floating tables' anchors for the next body paragraph
  std::vector<KwpChar> m_keptMarkers;      // kept tags met between paragraphs, for the next one
  const HtmlStyle* m_paraStyle = nullptr;  // the block that opened it
  std::u16string m_label;                  // a list label waiting for the paragraph
  const HtmlStyle* m_labelStyle = nullptr;
  int32_t m_labelNumbering = 0;  // the numbering id of the waiting label
  int32_t m_paraNumbering = 0;   // the numbering id of the paragraph being built
  int32_t m_pendingSpace = 0;
  // The space before a flow's first paragraph: half the top margin of the
  // paragraph element that opens it (a margin above the first paragraph
  // counts for nothing else).
  int32_t m_firstSpace = 0;
  // The flow is a table cell's: its paragraph elements take no spacing.
  bool m_cellFlow = false;
  bool m_pageBreak = false;
  std::vector<Block> m_blocks;
  std::vector<Box> m_boxes;
  std::vector<KwpLine*> m_lastParagraph;  // the lines of the paragraph made last
  std::vector<List> m_lists;
  const HtmlStyle* m_blockStyle = nullptr;  // the innermost block's style
  int32_t m_hang = 0;                        // hanging indent of a list item's first paragraph
  bool m_ddTab = false;                      // a definition (dd) waits for its first paragraph
  int32_t m_boxStop = 0;                     // the tab stop an inline box's end asks, from the first line's start
  // Property caches.
  const HtmlStyle* m_lastStyle = nullptr;
  bool m_lastRtl = false;
  bool m_lastInLink = false;
  uint16_t m_lastIndex = 0;
  std::map<std::string, uint16_t> m_fonts;
  // The open hyperlink.
  bool m_linkOpen = false;
  std::u16string m_linkTarget, m_linkText, m_linkFrame;
  std::vector<Frame> m_stack;
  bool m_started = false;
  int64_t m_cellCount = 0;
  int32_t m_paragraphs = 0;
};
