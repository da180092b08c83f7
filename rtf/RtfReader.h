// RtfReader: the RTF file held in memory, its tokenizer and the import of
// its text into the word-processor document.
//
// The tokenizer hands out one token at a time into a buffer sized from the
// file (no token can be longer than the bytes it came from plus one):
// "\{" and "\}" for braces (the group depth follows them), control words
// with their parameter ("\li-720"), control symbols ("\~"), and text runs.
// Hex escapes become their bytes inside text runs; pairs of escaped bytes
// (double-byte characters) join the text around them, a single escaped byte
// after plain text starts a run of its own. Line breaks never reach the text.
//
// Text goes into lines of the document as it is read: body paragraphs into
// the body frames (layout paginates them), header and footer groups into
// the section's header and footer frames, notes into note lines placed at
// their reference, table cells into the cells of a table frame anchored in
// the body. Each import step stops after the paragraph that fills the
// requested page count by a rough estimate.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "rtf/RtfFormats.h"

class KwpDoc;
class KwpLine;
class KrShape;
class KwpFrame;
class KwpLinkedText;
class KwpPage;
class KwpSection;
struct RtfTable;

class RtfReader {
 public:
  RtfReader();
  ~RtfReader();
  RtfReader(const RtfReader&) = delete;
  RtfReader& operator=(const RtfReader&) = delete;

  // Reads the whole file. False (with the engine error recorded: -1 when
  // memory runs out, -3 when the header is not "{\rtf1") on failure.
  bool loadFile(const char* path);
  // The same for bytes in memory (copied).
  bool loadData(const uint8_t* data, int32_t length);
  // loadFile, then the opening brace, "\rtf" and the character-set word.
  bool openDocument(const char* path);

  // One token into the token buffer: 1, or 0 at the end of the data (a NUL
  // byte ends it too).
  int32_t nextToken();
  const char* token() const { return m_pToken; }
  int32_t tokenLength() const { return m_nTokenLength; }
  bool isControl() const { return m_bControl; }
  int32_t depth() const { return m_nDepth; }
  // The keyword id of the current control token, or -1; the parameter (0
  // when absent) and whether the token had one.
  int32_t lookupKeyword(int32_t* outParam, bool* outHasParam) const;
  // Skips raw bytes until the group open now is closed.
  void skipGroup();
  // Whether the "\*" just read stands first in its group (line breaks may
  // come between the brace and it).
  bool opensItsGroup() const;
  // Skips raw bytes until the depth is back at `target`.
  void skipGroupTo(int32_t target);

  // Imports into the document up to the page limit (0x7FFFFFFF: to the
  // end). False when nothing could be written (no document page) or the
  // import failed.
  bool importStep(KwpDoc* doc, int32_t pageLimit);
  bool isFinished() const { return m_bFinished; }

  // The code page that text in a font of this \fcharset converts with
  // (the file's \ansicpg when the set names none).
  static int32_t codePageOfCharset(int32_t charset, int32_t ansiCodePage);
  // The paper code of a page size in twips (11: none of the known sizes).
  static int32_t paperCode(int32_t width, int32_t height);

  static constexpr int32_t kNoLimit = 0x7FFFFFFF;

 private:
  struct GroupState {
    int32_t fontCodePage;  // 0: the file's \ansicpg
    int16_t unicodeSkip;   // \ucN: fallback characters after \u
    uint8_t rightToLeftRun;
    uint8_t reserved;
    RtfCharFormat chars;
    RtfParaFormat para;
  };
  struct FontEntry {
    int32_t number;
    int32_t charset;
    int32_t generic;  // KrFontGeneric: the entry's family word
    char face[kRtfFaceBytes];
  };
  // Where the lines of the text being read go.
  enum StoryKind : int32_t { kBody = 0, kHeaderFooter = 1, kFootnote = 2, kEndnote = 3, kCell = 4 };
  struct Story {
    StoryKind kind = kBody;
    KwpLinkedText* text = nullptr;          // header, footer and note lines
    std::vector<KwpLine*>* cells = nullptr; // the lines of the open table cell
    KwpLine* line = nullptr;                // the open paragraph's line
    bool band = false;                      // a header's or footer's own lines
  };

  int32_t readChar();
  void unreadChar();
  int32_t peekChar() const;
  bool appendTokenByte(int32_t b);

  // One token of the main loop (or of a group read on its own): false when
  // the import must stop with failure.
  bool processToken();
  // Reads tokens until the group open now closes.
  bool readGroupBody();
  // Reads a header's, note's or text box's group: tables opened in it end
  // with it, and its pending text is written.
  void readStoryGroup();
  void dispatch(int32_t id, int32_t param, bool hasParam);
  bool dispatchNamed(int32_t param, bool hasParam);
  void controlSymbol();
  // A list-label group starts, and ends: a label of one character outside
  // ASCII at the start of its paragraph makes the line a bullet of a
  // one-level list (the label stays the paragraph's text).
  void beginLabel();
  void endLabel();
  // Reads a field's instruction group: page fields of headers and footers
  // become page cells and their results are skipped.
  void fieldInstruction();
  bool readFontTable();
  void readColorTable(bool autoFirst);
  // The stylesheet: what each paragraph style says of page breaks and
  // keeping (m_styleKeepFlags) and of spacing between paragraphs of the
  // style (m_contextualStyles); the rest of it is not read.
  void readStylesheet();
  bool addFont(int32_t number);
  const FontEntry* findFont(int32_t number) const;
  // The code page the text of a face is written in (0: the document's).
  int32_t textCodePageOf(const FontEntry* f) const;
  void selectFont(int32_t number, bool eastAsian, bool latin);
  uint32_t colourAt(int32_t index) const;
  GroupState& group();
  void openGroup();
  void applyCharProperty(int32_t id, int32_t param, bool hasParam);
  void applyParaProperty(int32_t id, int32_t param, bool hasParam);
  void plain();
  void paragraphDefaults();

  int32_t currentCodePage() const;
  void appendText(const char* text, int32_t length);
  void flushText();
  // Brings the formats of the text written next up to date.
  void syncFormat();
  void writeUnits(const uint16_t* units, int32_t count);
  // Appends text cells in the applied format to the open line.
  void appendCells(const uint16_t* units, int32_t count);
  void writeUnit(uint16_t unit) { writeUnits(&unit, 1); }
  void writeCell(uint16_t code, uint8_t kind, uint8_t flags);
  // Ends the paragraph with a mark (10 paragraph, 11 line break); break
  // flags 1 end the page with it.
  void paragraphEnd(uint16_t mark, uint8_t breakFlags = 0);
  void pageBreak();
  KwpLine* openLine();
  KwpLinkedText* bodyText();
  // The pool index of the open group's paragraph format, or of `format`.
  uint16_t paraIndex(const RtfParaFormat* format = nullptr);
  // The document's style id of the current paragraph's style (or `format`'s).
  int32_t paraStyleId(const RtfParaFormat* format = nullptr);
  // Gives the paragraph ending in `line` the format: the line and the
  // earlier pieces of a long paragraph.
  void setParagraphFormat(KwpLine* line, uint16_t index, int32_t style);
  // Ends the paragraph a header's or note's group left open; the group's
  // state is kept at `groupIndex`.
  void endStoryParagraph(int32_t groupIndex);
  void estimate(KwpLine* line);
  // The page's body height for the estimate (0 when the margins leave none)
  // and the twips the text filled, counted into whole pages.
  int64_t estimatedBodyHeight() const;
  void addEstimatedFill(int64_t twips);
  void finish();

  // Sections, headers, footers and notes.
  // The section of the body, made from the page set-up on first use (the
  // first page takes its size and margins then); placeSection gives it to
  // the first body line.
  KwpSection* section();
  void placeSection(KwpLine* line);
  // A header or footer group into the section's frame of the slot.
  void headerFooter(int32_t slot);
  void fitHeaderFooter(KwpFrame* frame, bool footer);
  void footnote();
  void placeNotes();

  // Pictures: the data of a \pict group is gathered, then placed inline.
  struct PictureState {
    uint8_t* data = nullptr;  // owned (KrMalloc)
    int64_t size = 0;
    int64_t capacity = 0;
    bool tooLarge = false;
    bool metafile = false;
    int32_t width = 0;
    int32_t height = 0;
    int32_t goalWidth = 0;
    int32_t goalHeight = 0;
    int32_t scaleX = 100;
    int32_t scaleY = 100;
  };
  void readPicture();
  // A shape group: its picture is placed inline at the shape's size; the
  // rest of the shape is not kept.
  void readShape();
  // The shape group's drawing properties and placement, as read.
  struct ShapeState {
    int32_t rect[4] = {0, 0, 0, 0};  // left, top, right, bottom (twips)
    int32_t shapeType = 1;
    int32_t fillColour = 0xFFFFFF;
    int32_t lineColour = 0;
    int32_t lineWidth = 9525;  // EMU
    int32_t rotation = 0;      // degrees
    bool filled = true;
    bool line = true;
    uint8_t lineDash = 1;  // the outline's dash style (1 solid)
    bool flipH = false;
    bool flipV = false;
    int32_t horizontal = 1;  // 0 page, 1 margin, 2 column
    int32_t vertical = 2;    // 0 page, 1 margin, 2 paragraph
    int32_t wrap = 3;        // \shpwr
    bool behind = false;
    bool picturePlaced = false;  // the shape is its picture
    int32_t startArrow = 0;      // lineStartArrowhead, lineEndArrowhead
    int32_t endArrow = 0;
    int32_t shadowX = 0;         // \dpshadx, \dpshady (twips)
    int32_t shadowY = 0;
    // A drawing object's outline points (\dpptx, \dppty) from its box's
    // top-left, and whether they close (a polygon) or not (a polyline).
    std::vector<std::pair<int32_t, int32_t>> points;
    bool closed = false;
  };
  // A shape property (\sp{\sn name}{\sv value}); a picture value is
  // placed as the shape's picture.
  void shapeProperty(ShapeState* shape);
  void placeShapePicture(ShapeState* shape);
  // The frame of a shape without a picture; its text lines are those the
  // shape's \shptxt group gives (read when `text` is set).
  KwpFrame* makeShapeFrame(const ShapeState& shape);
  // Places a floating frame of the given size at the shape's box, against
  // the reference the shape names, with its wrap.
  void placeAtShape(KwpFrame* frame, const ShapeState& shape, int32_t width, int32_t height);
  // Anchors a floating frame in the open line: a header's or footer's go to
  // the frames shown with their band.
  void anchorFloatingFrame(KwpFrame* frame);
  void readShapeText(KwpFrame* frame);
  // A drawing object (\do): its kind, box, line and fill words, drawn as a
  // shape frame (a text box holds its \dptxbxtext text).
  void readDrawObject();
  void finishShapeFrame(KwpFrame* frame, const ShapeState& shape);
  // A polygon's or polyline's points as the outline of its shape format.
  static constexpr size_t kMaxOutlinePoints = 8192;
  static void setOutlinePoints(KrShape* format, const ShapeState& shape);
  bool appendPictureBytes(const uint8_t* bytes, int64_t count);
  void placePicture();

  // Tables: rows are gathered as they are read and built when the table ends.
  void tableWord(const char* name, int32_t param, bool hasParam);
  void cellEnd();
  void rowEnd();
  void endTable();
  // Ends the tables deeper than the current paragraph (also those with open
  // cells when forced, else only those between rows) and starts the nested
  // ones it is in.
  void syncTableDepth(bool force);
  // Ends tables until `depth` are open, keeping pending text for the cell
  // it returns to.
  void endTablesTo(int32_t depth);
  // Held while a table's cells or the table itself are being closed: text
  // written meanwhile never ends or starts a table.
  struct TableWork {
    explicit TableWork(RtfReader* r) : reader(r) { ++reader->m_nTableWork; }
    ~TableWork() { --reader->m_nTableWork; }
    TableWork(const TableWork&) = delete;
    TableWork& operator=(const TableWork&) = delete;
    RtfReader* reader;
  };
  int32_t m_nTableWork = 0;
  int32_t tableDepth() const { return m_pTable != nullptr ? 1 + static_cast<int32_t>(m_tableStack.size()) : 0; }
  static constexpr int32_t kMaxTableDepth = 8;
  void buildTable(RtfTable* table);

  // Input; the data is owned.
  uint8_t* m_pData = nullptr;
  int32_t m_nLength = 0;
  int32_t m_nPos = 0;
  char* m_pToken = nullptr;  // owned, m_nLength + 3 bytes
  int32_t m_nTokenLength = 0;
  bool m_bControl = false;
  bool m_bSemicolon = false;  // the control word was ended by ';'
  int32_t m_nDepth = 0;
  // Drawing objects read inside a drawing-object group, and their limit.
  static constexpr int32_t kMaxDrawObjectNesting = 16;
  int32_t m_nDrawObjectDepth = 0;
  int32_t m_nMode = 0;  // 1 while the font table is read

  // Import state.
  bool m_bFinished = false;
  bool m_bFailed = false;
  bool m_bStop = false;  // the step's page count is reached
  bool m_bUnicode = true;
  bool m_bSkipFieldResult = false;
  int32_t m_nAnsiCodePage = 0;
  int32_t m_nDefaultFont = -1;  // \deff, else the font table's first
  int32_t m_nDefaultTab = 720;  // \deftab: the default tab stops' distance
  int32_t m_nSkipFallback = 0;  // fallback characters of the last \u still to skip
  int32_t m_nPageLimit = kNoLimit;
  KwpDoc* m_pDoc = nullptr;  // borrowed for the step
  Story m_story;
  bool m_bContinuedLine = false;  // the next line goes on the paragraph before
  // A page break went to the mark of the paragraph before (\par\page\par):
  // the paragraph mark that follows it, with no text between, makes no
  // empty paragraph at the top of the new page.
  bool m_bBreakOnMark = false;
  // The depth of the open list-label group (\pntext, \listtext), 0 when
  // none, and where its text began: the line open then (compared only) and
  // its cell count.
  int32_t m_nLabelDepth = 0;
  const KwpLine* m_pLabelLine = nullptr;
  int32_t m_nLabelStart = 0;
  static constexpr int32_t kPieceCells = 1024;

  // Page set-up read from the file (twips; 0 until given).
  // Without \paperw and \paperh the paper is Letter, the format's own default.
  int32_t m_nPaperWidth = 12240;
  int32_t m_nPaperHeight = 15840;
  // Without \marg words, an inch each way, as the reference office suite
  // places the text of such files.
  int32_t m_margins[4] = {1440, 1440, 1440, 1440};  // left, top, right, bottom
  // The document's own set-up (\paperw, \margl, ...): a later section
  // starts from it (\sectd), its own words (\pgwsxn, ...) change it.
  int32_t m_docPaper[2] = {12240, 15840};
  int32_t m_docMargins[4] = {1440, 1440, 1440, 1440};
  int32_t m_nHeaderDistance = 720;
  int32_t m_nFooterDistance = 720;
  KwpSection* m_pSection = nullptr;  // owned until the first body line takes it
  KwpSection* m_pPlacedSection = nullptr;  // borrowed: the section of the body
  // A later section (\sectd after the first section took its line): its
  // record, made from the set-up read so far when a header or its first
  // line needs it (owned until that line takes it); whether it runs on in
  // the page (\sbknone).
  bool m_bNewSection = false;
  bool m_bContinuousSection = false;
  KwpSection* m_pNextSection = nullptr;
  KwpSection* makeSection();
  // The page set-up read so far into the section record.
  void fillSetup(KwpSection* s) const;
  // Page size, margins or header distances given after the section's
  // record was made (by a header or footer group before them): the record
  // not yet given to a line takes them, with its headers and footers and,
  // before any body text, the first page.
  void refreshSetup();
  // The record a later section's first line takes, or null when the
  // section goes on in the one before (same set-up and no headers of its
  // own, or no new page).
  KwpSection* takeLaterSection();
  bool m_bSectionPlaced = false;
  bool m_bTitlePage = false;    // \titlepg: the first page has its own header
  bool m_bFacingPages = false;  // \facingp: left pages have their own
  KwpLine* m_pSectionBreakLine = nullptr;  // borrowed: the line a \sect broke, until text follows

  // The rough page estimate of the progressive stop.
  int64_t m_nFilled = 0;
  int32_t m_nEstimatedPages = 1;

  // Footnotes of the open paragraph, waiting for it to end.
  std::vector<std::pair<int32_t, std::unique_ptr<KwpLinkedText>>> m_notes;
  std::unique_ptr<KwpLinkedText> m_pEndnotes;
  int32_t m_nFootnotes = 0;
  // The open note's number mark (its number, its mark flags), written with
  // the note's first text.
  uint16_t m_nNoteMark = 0;
  uint8_t m_nNoteMarkFlags = 0;
  int32_t m_nEndnotes = 0;

  PictureState m_picture;
  int32_t m_nShapeWidth = 0;  // the size of the shape whose picture is read
  int32_t m_nShapeHeight = 0;
  // The shape whose picture is read: the picture floats at its box.
  const ShapeState* m_pPictureShape = nullptr;
  // The frame format of the paragraph (\posx, \absw and the like): the
  // pictures of a positioned paragraph are placed at its rectangle.
  struct FrameFormat {
    int32_t x = 0, y = 0;
    int32_t horizontal = 0;  // 0 none, 3 margin, 4 page, 5 column
    int32_t vertical = 0;    // 0 margin, 1 page, 2 paragraph
    int32_t width = 0, height = 0;
    int32_t distanceX = 0, distanceY = 0;
    int32_t wrap = 0;        // 1 \nowrap, 2 \nowwrap
    bool positioned = false;
    bool empty() const {
      return !positioned && x == 0 && y == 0 && horizontal == 0 && vertical == 0 && width == 0 &&
             height == 0 && distanceX == 0 && distanceY == 0;
    }
  };
  FrameFormat m_frameFormat;
  // A frame-format word; false when the name is none.
  bool frameWord(const char* name, int32_t param);

  // The table being read (null outside tables).
  RtfTable* m_pTable = nullptr;  // owned
  Story m_tableOuter;            // the story the table interrupts
  // The tables around the innermost one, each with the story it interrupts.
  std::vector<std::pair<RtfTable*, Story>> m_tableStack;  // owned tables

  // One state per open group up to the cap; deeper groups share the top one.
  static constexpr int32_t kMaxGroups = 1024;
  GroupState* m_pGroups = nullptr;  // owned, kMaxGroups entries

  FontEntry* m_pFonts = nullptr;  // owned
  int32_t m_nFonts = 0;
  int32_t m_nFontCapacity = 0;
  std::vector<uint32_t> m_colours;
  std::unordered_map<int32_t, uint8_t> m_styleKeepFlags;  // paragraph style -> keep bits
  std::unordered_set<int32_t> m_contextualStyles;         // styles with \contextualspace

  // The formats of the text written last, and their document records.
  RtfCharFormat m_appliedChars;
  uint16_t m_nAppliedCharIndex = 0;
  bool m_bCharsApplied = false;
  RtfParaFormat m_appliedPara;
  uint16_t m_nAppliedParaIndex = 0;
  double m_appliedLineFactor = 0;
  // Of the open paragraph's text so far: its tallest single line (face
  // factor times size), its largest size, and the character record they
  // were last taken from.
  double m_runLineHeight = 0;
  int32_t m_nRunMaxSize = 0;
  int32_t m_nRunFactorIndex = -1;
  bool m_bParaApplied = false;

  // Text read but not yet converted, all in the current code page.
  static constexpr int32_t kPendingCapacity = 2044;
  char m_pending[kPendingCapacity + 4];
  int32_t m_nPending = 0;
  int32_t m_nPendingCodePage = 0;
};
