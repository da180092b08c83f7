// DocConverter: writes the parsed Word 97 document (DocImporter) into the
// word-processor document: the fonts, then the main text paragraph by
// paragraph, each with its pooled paragraph properties and its runs' pooled
// character properties, and a section record (page, margins, columns) on
// the first line of every section. Lines go in unplaced; layout places
// them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kwp/model/text/KwpChar.h"
#include "word/DocChp.h"
#include "word/DocImporter.h"
#include "word/DocPap.h"
#include "word/DocParagraphs.h"
#include "word/DocTap.h"

class KrShape;
class KrStorage;
class OfficeArtShape;
class ShapeTextPath;
struct KrRect;
class KwpDoc;
struct KwpCharProps;
class KwpFrame;
class KwpLine;
class KwpLinkedText;
class KwpPage;
class KwpSection;

class DocConverter {
 public:
  // Cells per line handed to layout; a longer paragraph goes in as several.
  static constexpr size_t kPieceCells = 1024;

  static constexpr int32_t kNoLimit = 0x7FFFFFFF;
  // Paragraphs between two looks at the page count.
  static constexpr size_t kCheckEvery = 16;

  DocConverter(DocImporter* importer, KwpDoc* doc) : m_importer(importer), m_doc(doc) {}
  ~DocConverter();
  DocConverter(const DocConverter&) = delete;
  DocConverter& operator=(const DocConverter&) = delete;

  // Converts the next portion of the main text: until the pages laid out
  // pass pageLimit + 2 (between paragraphs, outside tables), or all of it
  // with kNoLimit. When the text is whole the document is marked loaded.
  // A negative status on failure; later calls then fail at once.
  int32_t run(int32_t pageLimit);
  bool done() const { return m_done; }
  // The compound file the embedded objects are taken out of (may be null).
  void setStorage(std::shared_ptr<KrStorage> storage) { m_storage = std::move(storage); }
  // The embedded-object frames made so far (they hold the compound file).
  uint32_t objectFrames() const { return m_objectFrames; }
  // The picture sources met (each read once).
  size_t pictureSourceCount() const { return m_pictureSources.size(); }
  // The page-border frames made (at most four).
  uint32_t pageBorders() const { return m_pageBorders; }
  // A page border's width in twips: at least 2, and at least what its line
  // kind needs (double lines and the like).
  static int32_t pageBorderWidth(const DocBrc& brc);

 private:
  struct Position {
    uint32_t fc = 0;
    uint32_t piece = 0xFFFFFFFFu;
  };
  // Where the text character at `index` lies (its piece and byte position).
  Position positionOf(uint32_t index);
  // One paragraph into the body (story null) or into a story's lines.
  bool convertParagraph(const DocParagraph& p, KwpLinkedText* story);
  // The characters [cp, cp + length) as paragraphs of `target`.
  bool convertStory(uint32_t cp, uint32_t length, KwpLinkedText* target);
  // A footnote's text into the note area of its reference's line: the line
  // of the paragraph just written that holds it, else `at` (a table's line).
  bool placeFootnote(uint32_t number, KwpLine* at = nullptr);
  // Places the notes referenced in the cells of the table just built.
  bool placeCellNotes(KwpLine* at);
  // The endnotes follow the body text.
  bool convertEndnotes();
  // The section's header and footer frames from its stories.
  bool readHeadersFooters(KwpSection* section);
  void fitHeaderFooter(KwpFrame* frame, const KwpSection* section, bool footer);
  // The pooled character record of the text character at `index`, with
  // the properties it came from.
  uint16_t charIndex(uint32_t index, const DocPap& pap, const DocChp** chp);
  // The character properties a form field's shown text takes: its form
  // character's as text, at the field's own size when it has one
  // (half-points; 0: the run's).
  uint16_t formTextProps(uint16_t props, uint16_t halfPoints);
  // The record a character of a table of contents' result shows with.
  uint16_t tocProps(uint16_t props, const DocChp& chp);
  bool startSection();
  // Whether the section whose record waits for its first line begins on a
  // page of its own (its break is not continuous nor a new column).
  bool pendingSectionStartsPage() const;
  // The page numbers of the section's pages start again where it says.
  void startSectionNumbering(const DocSep& sep);
  // The end cell of a hyperlink and its field in the document.
  void addLinkEnd(const DocParagraph& p, const DocParagraph::Link& link, uint16_t props,
                  std::vector<KwpChar>* cells);
  // The frame (a picture) links to the target.
  void linkFrame(uint16_t frameId, const std::u16string& target, int32_t kind);
  // A comment: a memo of the document and its marks in the text (the end
  // mark alone when its range already opened it).
  void addComment(uint32_t number, uint16_t props, std::vector<KwpChar>* cells);
  // The memo of a comment, made on first request; its id or -1.
  int32_t memoOf(uint32_t number);
  // The list number or bullet of a list paragraph, before its cells; the
  // paragraph's lines then carry the list's definition.
  void insertLabel(const DocPap& pap, uint32_t markAt, std::vector<KwpChar>* cells);
  // The document's list definition of a level (made on first use, shared
  // by every level of a numbered list): its numbering id, 0 when none.
  int32_t numberingOf(DocLstf* list, DocLvl* lvl, uint32_t at, const KwpCharProps& label,
                      const DocPap& pap);
  // The character at the text index ends the section in force.
  bool isSectionMark(uint32_t index) const;
  bool appendLine(const std::vector<KwpChar>& cells, size_t begin, size_t end, int32_t paraPos,
                  int32_t paraIndex, KwpLinkedText* story, KwpLine** made = nullptr);

  // Tables: the paragraphs of a table go into the cells of its rows; the
  // table is built when a paragraph outside it follows (or the text ends).
  struct TableCell {
    std::vector<KwpLine*> lines;  // owned until the table is built
  };
  struct TableRow {
    std::vector<TableCell> cells;
    DocTap tap;
  };
  // Builds the rows collected into a table frame anchored in a line of its
  // own; false when the model refuses. A table inside a cell is anchored
  // in the lines of the cell around it (m_nestTarget).
  bool flushTable();
  void dropTable();
  // The tables around the one being read, outermost first: each level's
  // rows, its row and its cell waiting for the inner table to end.
  struct TableLevel {
    std::vector<TableRow> rows;
    TableRow row;
    TableCell cell;
  };
  static constexpr int32_t kMaxTableDepth = 16;
  int32_t tableDepth() const {
    return m_tableOpen ? 1 + static_cast<int32_t>(m_outerTables.size()) : 0;
  }
  // A table starts in the current cell.
  void openNested();
  // The innermost table is built into the cell around it, which becomes the
  // current one again.
  bool closeNested();
  // Every open table is built, the innermost first.
  bool closeTables();
  KwpPage* currentPage();
  int32_t textWidth();
  static int32_t estimateHeight(KwpDoc* doc, const std::vector<KwpLine*>& lines);
  void layoutPending();

  // Drawings: the frame of an inline picture or of the drawn object whose
  // character stands at the story index, its id (0 when none is made).
  // With an object location (non-zero), the picture is the preview of an
  // embedded object and its frame the object's (type 28).
  uint16_t inlinePicture(const DocChp& chp, bool header, uint32_t objectLocation = 0);
  // A text-box frame with a shape format of the preset over (0, 0, width,
  // height); null when the model refuses.
  KwpFrame* newShapeFrame(int32_t preset, int32_t width, int32_t height, KrShape** shape);
  // A line holding one empty paragraph.
  static KwpLine* emptyParagraph();
  // A shape other than a picture standing in its line (the shape of a
  // picture record without a picture).
  uint16_t inlineShape(const OfficeArtShape* s, const DocPic& pic, bool header);
  // A text effect standing in its line (the shape of a picture record).
  uint16_t inlineTextEffect(const OfficeArtShape* s, const DocPic& pic, bool header);
  // A drawn object gives a frame per shape (a group one per member).
  void drawnObject(uint32_t index, bool header, std::vector<uint16_t>* ids);
  void shapeFrames(const OfficeArtShape* shape, const KrRect& rect, const DocFspa& fspa,
                   KwpPage* page, bool header, int32_t depth, std::vector<uint16_t>* ids);
  bool attachPicture(KwpFrame* frame, KrShape* shape, uint32_t pictureId);
  // Picture sources: where a picture's bytes lie (a stream and an offset
  // in it). The bytes of a source met before are not read again: its
  // picture is shared (one use more). `read` gives the bytes otherwise;
  // 0 when there are none.
  static constexpr int32_t kSourceWordDocument = 1;
  static constexpr int32_t kSourceData = 2;
  static constexpr int32_t kSourceObjectPool = 3;
  uint32_t pictureOf(int32_t kind, uint32_t offset,
                     const std::function<uint8_t*(uint32_t*)>& read);
  // The picture of a store entry (by its number) whose bytes are in
  // "WordDocument".
  uint32_t blipPicture(uint32_t number);
  // The metafile an embedded object's own storage keeps as its picture
  // (objects whose picture is not in "Data", such as older equations), with
  // its size in twips; 0 when there is none.
  uint32_t objectPoolPicture(uint32_t location, int32_t* width, int32_t* height);
  // The shape's drawing properties onto its frame and format.
  void convertProperties(KwpFrame* frame, const OfficeArtShape* shape, bool picture);
  // The text path of a text effect (WordArt) from its shape's properties;
  // null when it has no text.
  static constexpr size_t kMaxTextEffectUnits = 4096;
  static ShapeTextPath* textEffectPath(const OfficeArtShape* s);
  void registerFrame(KwpFrame* frame, KwpPage* page, bool header);
  // The frames of drawn objects go in the order of their drawing's shape
  // list (back to front), whatever the order of their anchors in the text.
  void orderByDrawing();
  int32_t paragraphTop(KwpPage* page, bool header);
  // The cell code of a text character: spaces, dashes, quotes and the
  // ellipsis in their plain forms; the private area of symbol faces as
  // their codes, of other faces as a space.
  uint16_t textCode(uint16_t code, const DocChp& chp) const;
  bool isSymbolFace(uint16_t ftc) const;
  // The character a symbol face's code shows (Symbol, Wingdings), for the
  // face of a file font (ftc) or of a document font record; the code itself
  // when the face or code has none.
  uint16_t symbolShown(uint16_t ftc, uint16_t code) const;
  uint16_t symbolShownInRecord(uint16_t font, uint16_t code) const;
  // True while a header or footer story is converted.
  bool inHeaderStory() const;

  // The page background from the drawings' background shape: its colour
  // (white when it is not filled) or its picture.
  void convertBackground();
  // The page borders: frames on the master page that every page shows.
  void convertPageBorders();
  bool addPageBorder(KwpPage* master, const KrRect& rect, uint32_t colour, uint8_t style);
  // Where a positioned frame of this size goes on the page: position codes
  // (horizontal 0 column, 1 margin, 2 page; vertical 0 margin, 1 page, 2
  // paragraph) and positions (special values: left 0, centre -4, right -8,
  // inside -12, outside -16; top -4, centre -8, bottom -12).
  // The current section's properties (the defaults when the file has none).
  const DocSep& sectionOrDefault() const;
  void framePosition(KwpPage* page, uint8_t pcHorz, uint8_t pcVert, int32_t dxaAbs, int32_t dyaAbs,
                     int32_t width, int32_t height, int32_t* x, int32_t* y);
  // A positioned text frame for framed paragraphs of these properties.
  void openFrame(const DocPap& pap, bool header = false);
  // A text frame of this size placed as the properties' frame position
  // says, registered on the page; null when it cannot be made.
  KwpFrame* positionedFrame(KwpPage* page, const DocPap& pap, int32_t width, int32_t height,
                            bool header);
  // A page-number (or page-count) cell of a paragraph that gives a frame
  // position without a frame width: the cell alone, with a paragraph end,
  // in a frame of its own as wide and as high as its size; the frame's id,
  // 0 when none is made.
  uint16_t pageCellFrame(const DocPap& pap, const KwpChar& cell, int32_t paraIndex, bool header);
  // The frame of a drop cap (a paragraph with its drop-cap code): beside
  // the paragraph that follows, as wide as its letters, the text round it.
  void openDropCap(const DocPap& pap, const DocParagraph& p);

  // Drops the automatic spacing of list items between two list items.
  void settleListSpacing();
  bool m_listSpacingPending = false;
  int32_t fail(int32_t status);
  // The named styles as document styles (by name); m_styleIds maps istd.
  void convertStyles();

  DocImporter* m_importer;  // borrowed
  KwpDoc* m_doc;            // borrowed
  std::shared_ptr<KrStorage> m_storage;
  uint32_t m_objectFrames = 0;
  uint32_t m_pageBorders = 0;
  struct PictureSource {
    int32_t kind;
    uint32_t offset;
    uint32_t pictureId;
  };
  std::vector<PictureSource> m_pictureSources;
  std::vector<DocParagraph> m_paragraphs;
  size_t m_next = 0;
  bool m_begun = false;
  bool m_done = false;
  bool m_failed = false;
  bool m_inNotes = false;   // converting the endnotes: no section marks
  bool m_noteMark = false;  // converting a note: its reference character is its mark
  std::vector<uint32_t> m_cellNotes;  // footnotes referenced in the open table's cells
  std::u16string m_text;
  // The last record tocProps made, and the one it was made from.
  uint16_t m_tocFrom = 0xFFFF;
  uint16_t m_tocIndex = 0;
  // Framed paragraphs: the frame being filled (by its id: it lives in the
  // document, where layout between two steps or an edit may remove it),
  // its paragraph properties, and the frames waiting for the next body
  // paragraph's object cells.
  int32_t m_frameId = 0;
  KwpFrame* openedFrame() const;
  DocPap m_framePap;
  bool m_frameDropCap = false;  // the frame holds a drop cap
  std::vector<uint16_t> m_frameCells;
  // The frames made for drawn objects and the shape id of their anchor.
  std::vector<std::pair<uint16_t, uint32_t>> m_drawnShapes;
  // Comments with a range: (range start CP, number) in CP order, the next
  // one to open, and each comment's memo id + 1 (0: none yet).
  std::vector<std::pair<uint32_t, uint32_t>> m_rangeStarts;
  size_t m_nextRange = 0;
  // The bookmarks' start and end marks (character position, flags, link
  // id) in text order, and the next one to write.
  struct BookmarkMark {
    uint32_t cp;
    uint8_t flags;
    uint16_t id;
  };
  std::vector<BookmarkMark> m_bookmarkMarks;
  size_t m_nextBookmark = 0;
  std::vector<int32_t> m_memoIds;
  uint32_t m_storyCp = 0;      // the CP of m_text[0]
  int32_t m_textboxDepth = 0;  // text boxes being converted
  bool m_onBlackFill = false;  // the text box being converted is filled black
  std::vector<DocImporter::TextRun> m_runs;
  size_t m_runCursor = 0;
  std::vector<uint16_t> m_fonts;    // DOC font index -> document font
  std::vector<int32_t> m_styleIds;  // istd -> document style id (0: none)
  uint32_t m_paraStyle = 0;         // istd of the paragraph being converted
  int32_t m_paraNumbering = 0;      // the list definition its lines carry
  uint8_t m_paraLevel = 0;          // and their list level

  // Run cache of the paragraph being converted.
  uint32_t m_cachePiece = 0xFFFFFFFFu;
  uint32_t m_cacheFrom = 0, m_cacheEnd = 0;
  uint16_t m_cacheIndex = 0;
  DocChp m_cacheChp;

  // Sections: the one in force, and whether the next paragraph starts one.
  uint32_t m_section = 0;
  bool m_sectionPending = true;
  KwpSection* m_newSection = nullptr;  // waiting for its first line
  // The page the section's first line goes to. Layout run before that line
  // (a drawn object's anchor, a step's end) may remove it as an empty last
  // page or make its body frames anew: it is looked for in the page set and
  // its text taken when the line comes.
  KwpPage* m_targetPage = nullptr;
  KwpLinkedText* sectionText();
  // A page of the section after the last one; null when the set refuses it.
  KwpPage* appendSectionPage();
  // The page takes the section's size, margins and body frames.
  void setUpSectionPage(KwpPage* page, KwpSection* section);
  bool m_firstLine = true;
  // No paragraph of the body stands yet on the page the body is on.
  bool m_pageStarted = true;

  std::vector<TableRow> m_rows;
  TableRow m_row;    // the row being read
  TableCell m_cell;  // the cell being read
  bool m_tableOpen = false;
  std::vector<TableLevel> m_outerTables;
  std::vector<KwpLine*>* m_nestTarget = nullptr;  // the cell a nested table is built into
  std::vector<KwpLine*>* m_cellLines = nullptr;  // where lines go inside a cell
  // The header, footer or text-box story whose tables are being read (null:
  // the body's); other stories keep their table paragraphs as paragraphs.
  KwpLinkedText* m_tableStory = nullptr;
  bool m_bodyBoxTables = false;  // m_tableStory is a text box of the body
  // The pages the header or footer being read shows on: 1 odd, 0 even,
  // -1 the current page's (a first-page story, or no story).
  int8_t m_storyPageParity = -1;
  // Whether objects placed inside or outside stand as on an odd page.
  bool oddPage(const KwpPage* page) const;
};
