// DocxConv: walks the body of the main part (or a header or footer part)
// and writes it into the word-processor document: one line per paragraph
// piece, with pooled paragraph and character properties, sections with
// their page setup, headers and footers. The main part's parse is kept
// between loading steps: a step converts until the estimated page count
// passes the page limit, suspends the parse at the end of a top-level
// paragraph or table, and the next step resumes it where it stopped.
//
// Tables are collected by the table reader (DocxTable) and built into
// table frames anchored in a line of their own when they end; a table
// nested deeper than kMaxTableDepth flows as paragraphs of the cell that
// holds it. Footnotes go to their pages' note areas, endnotes after the
// body, comments become memos, hyperlinks link fields; page fields of
// headers and footers become page cells, other fields show their result
// text. Drawings become frames inline in their line or anchored in it:
// pictures, shapes with their formats, text boxes (their paragraphs read by
// a converter of their own), groups; VML (w:pict) shapes likewise.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/text/KwpParaProps.h"
#include "equation/OmmlEquation.h"
#include "officex/docx/DocxDrawing.h"
#include "officex/docx/DocxParaProps.h"
#include "officex/docx/DocxRunProps.h"
#include "officex/docx/DocxStory.h"
#include "officex/docx/DocxTable.h"
#include "xml_parser/XmlReader.h"

class DmlTheme;
class DocxPictReader;
class DocxReader;
struct DocxPicBullet;
class DocxSection;
class DocxShape;
class KwpDoc;
class KrShape;
struct VmlFillAttrs;
class KrShapeFormat;
class OoxmlRelationship;
struct KwpBorder;
class KwpCell;
class KwpFrame;
class KwpLine;
class KwpLinkedText;
class KwpPage;
class KwpPageArray;
class KwpSection;

class DocxConv : public XmlHandler, public DocxStoryOpener {
 public:
  static constexpr int32_t kNoLimit = 0x7FFFFFFF;
  // A paragraph is handed to the model in pieces of at most this many cells.
  static constexpr int32_t kPieceCells = 1024;
  // The whole document holds at most this many cells (about 64 MB of
  // cells); past it the load fails as out of memory.
  static constexpr int64_t kMaxDocumentCells = 16 * 1024 * 1024;
  // Tables nested deeper than this flow as paragraphs of their cell.
  static constexpr size_t kMaxTableDepth = 32;
  // The tables being read hold at most this many rows and cells together;
  // past it the load fails as out of memory.
  static constexpr int32_t kMaxTableItems = 262144;

  // Body converter: the main part of the reader's package.
  DocxConv(DocxReader* reader, KwpDoc* doc);
  ~DocxConv() override;
  DocxConv(const DocxConv&) = delete;
  DocxConv& operator=(const DocxConv&) = delete;

  // Converts the next portion of the body, up to the page limit
  // (kNoLimit: all of it). False when the step failed (status recorded).
  bool loadNext(int32_t pageLimit);
  bool bodyDone() const { return m_bodyDone; }

  int32_t CallbackStartElement(XmlCallbackFrame* frame) override;
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;

  // Text boxes: a converter of this one's part for the box's paragraphs.
  std::unique_ptr<DocxStory> openStory() override;
  // Text boxes hold text boxes at most this deep.
  static constexpr int32_t kMaxStoryDepth = 4;
  // Groups nest at most this deep; deeper members are left out.
  static constexpr int32_t kMaxGroupDepth = 32;

  // Pages the conversion so far is estimated to fill.
  int32_t estimatedPages() const { return m_estimatedPages; }

  // A border style name as (dash kind, line structure): "nil" and "none"
  // (0, 0), "single" (1, 1), "double" (1, 2), ...; unknown names (1, 1).
  static void borderStyle(const char* name, int32_t* dash, int32_t* lines);
  // The model's border for a DOCX border; a missing one or "nil"/"none"
  // draws nothing. Widths are eighths of a point as twips, 2 to 96.
  static void convertBorder(const DocxBorder* docx, const DmlTheme* theme, KwpBorder* out);
  // A rectangle shape format filled as the shading says; null when the
  // shading sets no fill or the heap refuses.
  static KrShapeFormat* shadingToFill(const DocxShading& shading, const KrRect& rect);
  // The hatch pattern of a shading's pattern name ("pct15", "diagStripe"),
  // -1 for none. A paragraph's shading takes the percentages a cell's keeps
  // pattern words of its own for (35, 37, 85, 87) as the nearest patterns.
  static int32_t shadingPattern(const char* name, bool paragraph);
  // The model's paper kind of a w:pgSz paper code (11 for codes past the
  // table).
  static int32_t paperKind(int32_t code);
  // The page-border lines of a section on its pages (the model's page
  // setup `s`): left, right, top and bottom, each a rectangle one twip
  // across, and which of them the section draws.
  static void pageBorderLines(const DocxSection& docx, const KwpSection& s, KrRect out[4],
                              bool present[4]);

 private:
  enum State : uintptr_t {
    kRoot = 0,
    kBody = 14,
    kPara = 16,
    kHeaderFooter = 42,
    kTable = 30,
    kRow = 31,
    kCell = 32,
    kCellProps = 33,
    kFlatTable = 35,
    kRowProps = 36,
    kTableProps = 37,
    kGrid = 38,
    kRowExceptions = 39,
    kCapture = 50,
    kRun = 41,
    kText = 44,
    kInstr = 45,
    kSdt = 65,
    kAltContent = 66,
    kRuby = 67,
    kFormData = 68,
    kCheckBox = 69,
    kNotes = 28,
  };

  // Header or footer converter writing into the frame's text.
  DocxConv(DocxReader* reader, KwpDoc* doc, KwpLinkedText* target);
  // Notes converter: each note of the footnotes (kind 1) or endnotes
  // (kind 4) part into its own lines in `store`, by note id.
  using NoteStore = std::map<int32_t, std::unique_ptr<KwpLinkedText>>;
  DocxConv(DocxReader* reader, KwpDoc* doc, NoteStore* store, int32_t kind);

  // Notes: their parts read ahead; a footnote goes to its reference's page
  // when its paragraph ends, the endnotes after the body at its end.
  void readNotes();
  // The paragraph styles as the document's styles (a style of the same
  // name stands for one), with their base styles.
  void convertStyles();
  // Paragraphs of a section with a line grid that snap to it: their lines
  // at least one grid line tall (or as many as their text needs) times
  // their spacing.
  void applyLineGrid(KwpParaProps* pp, int32_t fontSize) const;
  // The single-line percentage of the face of a paragraph's text.
  double lineFactorOf(const KwpCharProps& cp) const;
  // A proportional line value counted in single lines of another face.
  static void rescaleLineValue(KwpParaProps* pp, double from, double to);
  // The note numbering (format, start) the sections give, into the
  // document's note settings.
  void applyNoteSettings();
  // The paragraph's footnotes, and with `withWaiting` those waiting for a
  // body line (a table's cells', a header's or footer's) at the last one.
  void placeFootnotes(bool withWaiting);
  // The footnotes referenced from a table's cells, at the body line that
  // holds the table (their notes go to that line's note area).
  void placeCellFootnotes(KwpLine* anchorLine);
  // Note `id`'s text as footnote `number`, in the note area of the line.
  void placeFootnote(KwpLine* line, int32_t number, int32_t id);
  void placeEndnotes();

  void beginParagraph();
  // The paragraph's properties and the run properties its text starts from.
  void resolveParagraph();
  void endParagraph();
  // The list label of the paragraph, when its numbering reference (its own
  // or its style's) gives one: label cells at its start.
  void insertListLabel(const DocxNumRef& ref);
  bool moveSectionBreakBack(uint8_t breakFlags);
  // An inline frame of the picture bullet's picture, as the label's first
  // cell; false when it shows no picture.
  bool placePictureBullet(const DocxPicBullet& bullet, int32_t textSize);
  // `props` -1: the run's own properties.
  void appendCell(uint16_t code, uint8_t breakFlags = 0, int32_t props = -1);
  // A custom note mark's text: kept by the body (the reference shows its
  // number), and in an endnote the note's own number mark. True when the
  // text is taken so.
  bool takeCustomNoteMark(const char* text, int32_t length);
  void appendText(const char* utf8, int32_t length);
  uint16_t runIndex();
  // The looks a contents entry keeps of its resolved record: bold of the
  // style bits, and a colour of its own or its paragraph's (`base`), not the
  // character style's (the link style of the entries).
  void restyleContentsEntry(const KwpCharProps& base, KwpCharProps* cp) const;
  // A contents entry's record once more under its paragraph's style, which
  // overrides the run's own looks where it gives them.
  static void restyleContentsLink(KwpCharProps* cp);
  void reapplyParagraphStyle(KwpCharProps* cp, bool complexScript) const;
  // The record of the run's complex-script text.
  uint16_t runComplexIndex();
  // Whether a character of the paragraph takes the complex-script forms;
  // spaces, digits and punctuation follow the letter before them.
  bool takesComplexForms(uint16_t code);
  static constexpr uint16_t kNoComplexFace = 0xFFFF;
  uint16_t markIndex();
  // Hands the cells collected so far to the model as lines; `last` ends the
  // paragraph (the last cell is the paragraph end).
  void flushPieces(bool last);
  KwpLine* appendLine(int32_t begin, int32_t end, int32_t paraPos);

  // Table reader: the element handling of a table's elements and the ends
  // of its tables, rows and cells.
  void startTableElement(XmlCallbackFrame* frame, uintptr_t state);
  void endTableElement(XmlCallbackFrame* frame);
  // Builds the table on top of the stack into a table frame anchored in a
  // new line (of the enclosing cell, or of the body or story), then pops
  // it. False when nothing could be built (its text then flows as lines).
  bool buildTable();
  // The provisional height of a cell: margins, borders and its lines.
  int32_t estimateCellHeight(const DocxTableProps* table, const DocxTableCell& cell,
                             int32_t rowPosition, bool singleRow);
  // The four sides and the diagonals of a cell from the cell's, the
  // table's and the table style's borders by the cell's row and column
  // position (0 first, 1 middle, 2 last).
  void resolveCellBorders(const DocxTableProps* table, const DocxTableProps* style,
                          const DocxTableCell& docxCell, KwpCell* cell, KwpCell* previous,
                          int32_t rowPosition, int32_t columnPosition, bool singleRow,
                          bool singleColumn);
  // A positioned table's frame (built at the origin) placed on the page by
  // its anchors, offsets and alignments, registered, and anchored in the
  // next paragraph.
  void placeFloatingTable(KwpFrame* table, const DocxTableProps& props, KwpPage* page);
  // The lines of the table's cells, in order, into the line list in force
  // (a table that cannot be built keeps its text).
  void flowTableText(DocxTable* table);
  // Puts lines into the line list in force (a cell's, or the body/story).
  void placeLine(KwpLine* line);
  // The page tables and their cells go on.
  KwpPage* currentPage();
  // The width the body text (or story) gives tables.
  int32_t textWidth() const;
  // The width between the margins of the section in force.
  int32_t sectionTextWidth() const;
  uint16_t defaultRunIndex();
  // The paragraph that ends a cell takes no automatic space after.
  void dropCellEndSpace(std::vector<KwpLine*>* lines);
  // The paragraph and run properties of the innermost table's style for
  // the cell being read.
  void applyTableStyle(KwpParaProps* pp, KwpCharProps* cp, int32_t defaultTab,
                       bool complexScript = false);

  // Fields: a stack of the open ones (at most kMaxFields; deeper starts
  // are read as text). Page-number and page-count fields of headers and
  // footers become page cells in place of their cached results.
  struct Field {
    std::string instruction;
    int32_t type = 0;  // 2 hyperlink, 5 page number, 6 page count, 7 contents
    bool separated = false;
    bool suppress = false;  // the cached result is not shown
    bool ownsLink = false;  // its result is the open hyperlink's text
    bool contents = false;  // a contents field (its name starts with T): its entries re-styled
    int8_t checkBox = -1;   // a form check box's state (1 checked, 0 not), -1 for none
    int8_t checkedSet = -1; // its w:checked, which overrides w:default
  };
  static constexpr size_t kMaxFields = 32;
  // The field name of an instruction: its first word that starts with a
  // letter ("" for none); `rest` (optional) gets the text after that word.
  static std::string fieldName(const std::string& instruction, std::string* rest = nullptr);
  // The field type of an instruction by its name.
  static int32_t fieldType(const std::string& instruction);
  // The instruction is read: its type, the contents re-styling it starts.
  void separateField(Field* f);
  // A FORMCHECKBOX field's box character, at its result.
  void writeCheckBox(const Field& f);
  // A macro button shows the text after its macro's name.
  void writeButtonText(const std::string& instruction);
  // The hyperlink target as the link keeps it: a leading "word/" dropped,
  // and what stands before a web address's scheme.
  static std::u16string cleanLinkTarget(const std::u16string& target);
  void fieldChar(const char* type);
  // Ends the top field (and writes its page cell); pops it.
  void endField();
  void writePageCell(int32_t type);
  // Comments: a memo for the comment an anchor names, and its start (and,
  // for a reference without a range, end) marker in the text. Answers
  // whether a marker was written (or, for a reference, the range placed it).
  bool placeCommentStart(const XmlElementInfo* element, int32_t mode);
  void placeCommentEnd(const XmlElementInfo* element);
  // A w:commentRangeStart or w:commentRangeEnd placed (and skipped).
  bool commentAnchor(XmlCallbackFrame* frame);
  // w:bookmarkStart and w:bookmarkEnd: a link record named after the
  // bookmark and its start and end markers; false for other elements.
  bool bookmarkMarker(XmlCallbackFrame* frame);
  // A marker cell in the open paragraph, else at the start of the next.
  void appendMarker(uint16_t code, uint8_t kind, uint8_t flags);

  // Hyperlinks: a w:hyperlink with a relationship, or a HYPERLINK field's
  // result. While one is open its text cells are hyperlink text; closing
  // it adds a hyperlink field to the document and writes its end cell.
  bool openLink(const KrString& target);
  void closeLink();
  // The target of a main-part hyperlink relationship; false when unknown.
  bool linkTarget(const char* id, KrString* out);
  // The last quoted token of a HYPERLINK instruction, quotes removed.
  static std::string quotedTarget(const std::string& instruction);

  // Drawings: the run's w:drawing is captured whole, then becomes a frame
  // (its picture, or blank at its size) inline in the text or anchored in
  // the paragraph. Pictures come from the main part's relationships; a
  // drawing of a story or note keeps its room without its picture.
  void placeDrawing(DocxDrawingNode& drawing);
  uint32_t cachePicture(const std::string& relationshipId);
  // The part name of a picture relationship of the story being read; false
  // when it names none.
  bool picturePartName(const std::string& relationshipId, KrString* path);
  // A VML fill naming an image: a framed or tiled picture, or a pattern whose
  // 8 x 8 image gives the preset; false when nothing was filled.
  bool vmlPictureFill(const VmlFillAttrs& fill, KrShape* shape);
  // The frames of a drawing's content at `rect` (twips, page or inline
  // coordinates): a shape (wps:wsp) as a text box frame with its shape
  // format and text, a picture, a group or canvas as a group frame of its
  // members. Null when the content makes nothing.
  // `diagram`: a shape of a diagram's drawing part (dsp:), its text a
  // DrawingML text body.
  KwpFrame* makeShapeFrame(DocxDrawingNode& shape, const KrRect& rect, KwpPage* page, bool diagram);
  KwpFrame* makePictureFrame(const std::string& pictureId, const int32_t crop[4],
                             const KrRect& rect, KwpPage* page, KrShape* shape,
                             uint8_t type = kKwpFramePicture);
  // The record of the object a VML preview shape stands for (its embedded
  // part by the relationship id of the part being read); null when the
  // relationship names no part.
  KwpObject* makeOleObject(const std::string& relationshipId, const std::string& progId);
  // An object a graphic frame embeds (p:oleObj) as an object frame with
  // its record; its preview is the picture the element carries, if any.
  // Null when the relationship names no part.
  KwpFrame* makeOleGraphicFrame(const DocxDrawingNode& oleObj, const KrRect& rect, KwpPage* page);
  KwpFrame* makeGroupFrame(DocxDrawingNode& group, const KrRect& rect, KwpPage* page,
                           int32_t depth, bool diagram);
  // A diagram shows the drawing its file carries (the drawing part its
  // data part names); null without one.
  KwpFrame* makeDiagramFrame(const DocxDrawingNode& relIds, const KrRect& rect, KwpPage* page);
  // The diagram laid out by the diagram engine; null when its layout is
  // not one the engine lays out.
  KwpFrame* makeLaidOutDiagram(const DocxDrawingNode& relIds, const char* dataName, const KrRect& rect,
                               KwpPage* page);
  // A chart graphic (c:chart) as a chart frame with its chart part; null
  // when the part is missing.
  KwpFrame* makeChartFrame(const DocxDrawingNode& chart, const KrRect& rect, KwpPage* page);
  // A DrawingML text body's paragraphs (a:p) as the frame's lines: their
  // text with sizes, weights and colours of their runs, alignment; other
  // properties are the document's defaults.
  // `textColour` (when given) colours runs that name no colour.
  void fillDrawingText(const DocxDrawingNode* txBody, const DocxDrawingNode* fontRef, KwpFrame* frame,
                       const uint32_t* textColour = nullptr);
  // A DrawingML table (a:tbl) as a table frame at the drawing's place, its
  // rows grown to their text; null when it has no rows or columns.
  KwpFrame* makeDmlTableFrame(const DocxDrawingNode& tbl, const KrRect& rect, KwpPage* page);
  // Registers a made frame on its page (order, stamp).
  // A text-box frame (type 3), counted for the loading step.
  KwpFrame* newTextFrame();
  // A pen-drawing frame (type 27) over the rectangle holding the stroke of
  // the package's pen-drawing part with that id; null when there is none.
  KwpFrame* createPenDrawingFrame(int32_t strokeId, const KrRect& rect, KwpPage* page);
  void enterFrame(KwpFrame* frame, KwpPage* page);
  // A group frame at `rect` on the page with its (empty) member list; null
  // when memory runs out.
  KwpFrame* newGroupFrame(const KrRect& rect, KwpPage* page);
  // The text a story converter read, into the frame's text.
  void adoptStory(DocxStory* story, KwpFrame* frame);
  // VML: a run's w:pict or w:object, read whole by the VML reader, then
  // its shapes placed as frames.
  void beginPict(XmlCallbackFrame* frame);
  void placePict();
  // Equations: an m:oMathPara or m:oMath of a paragraph is read into an
  // equation object, which then becomes an inline equation frame.
  void beginEquation(XmlCallbackFrame* frame);
  void placeEquation();

  // Paragraph frames: the frame properties the open paragraph stands in
  // (null: it flows with the body); a run of paragraphs with equal ones
  // fills one text frame, sized and placed when the run ends, and anchored
  // in the paragraph after it.
  // The page placed objects go on: the current one, or the new page of a
  // section whose first line is still to come.
  KwpPage* placementPage();
  const DocxFramePr* paragraphFramePr() const;
  void openParagraphFrame(const DocxFramePr& fp);
  void closeParagraphFrame();
  // Before a table or at the body's end: the open frame ends, and anchors
  // waiting for the next paragraph go to the end of the last one.
  void anchorPendingFrames();

  // The numbering of the section's pages starts again where it says.
  void startSectionNumbering(const DocxSection& section, bool first);
  void estimate(int32_t cells);
  void checkSuspend();
  void startSection();
  // A blank page after the last one, set up as it is.
  void addBlankPage(KwpPageArray* set);
  void readHeadersFooters(const DocxSection& docx, KwpSection* section, int32_t index);
  // No frame, or one whose lines hold nothing but paragraph ends.
  static bool headerFooterEmpty(const KwpFrame* frame);
  // The section's page background (a page-size frame behind the text) and
  // page borders (line frames) anchored in the headers of the pages that
  // show them (an empty header is made where none is).
  void placePageFrames(const DocxSection& docx, KwpSection* section, int32_t index);
  // The shape of the page background's VML fill over `width` x `height`.
  KrShape* vmlBackgroundShape(const DocxShape& v, int32_t width, int32_t height);
  void fitHeaderFooter(KwpFrame* frame, const KwpSection* section, bool footer);
  void layoutPending();
  bool failed() const { return m_bFailed; }
  void fail(int32_t code);

  DocxReader* m_reader;               // borrowed
  KwpDoc* m_doc;                      // borrowed
  KwpLinkedText* m_target = nullptr;  // borrowed: where lines go
  bool m_headerMode = false;

  // Paragraph state.
  bool m_inPara = false;
  std::unique_ptr<DocxParaProps> m_paraProps;
  std::unique_ptr<DocxRunProps> m_runProps;
  KwpParaProps m_paraRecord;
  KwpParaProps m_paraUngridded;  // the record before the line grid
  // The single-line height of the paragraph's face, in percent of its size.
  double m_lineFactor = kDocxLineFactor;
  // lineFactorOf by the face's index in the font table (0 not yet known):
  // the face's class is found by its name, twice a paragraph.
  mutable std::vector<double> m_lineFactors;
  int32_t m_paraIndex = 0;
  KwpCharProps m_paraBase;  // the run properties paragraph text starts from
  std::string m_paraStyleName;  // the paragraph's style (its own or the default), DOCX id
  bool m_paraResolved = false;
  uint16_t m_runIndex = 0;
  bool m_runResolved = false;
  // An endnote reference of the run asks for the mark its next text gives.
  bool m_customMarkFollows = false;
  // The same for complex-script text (Arabic, Hebrew, Thai...), which takes
  // the complex-script sizes, weights and face of the same chain.
  KwpCharProps m_paraBaseComplex;
  KwpCharProps m_runProps0;  // the run's record of m_runIndex
  uint16_t m_runComplexIndex = 0;
  bool m_runComplexResolved = false;
  bool m_complexContext = false;
  uint16_t m_runComplexSize = 0;
  uint16_t m_runComplexFont = 0;  // the paragraph's last letter was complex script
  std::vector<KwpChar> m_cells;
  bool m_paraStarted = false;  // a piece of this paragraph went in already
  bool m_paraHasRuns = false;  // a w:r of this paragraph was met
  bool m_paraSawDeleted = false;  // a w:del of this paragraph was dropped
  int32_t m_maxSize = 200;
  uint16_t m_maxFont = 0;  // the latin face of the run of m_maxSize
  int32_t m_numberingId = 0;  // the paragraph's lines' list (0: none)
  int32_t m_numberingLevel = 0;  // and its level (0..8)
  int32_t m_paraStyleId = 0;  // the paragraph's style in the document (0: none)
  // The document's style ids of the paragraph styles, by style id.
  std::map<std::string, int32_t> m_styleIds;

  // Sections.
  int32_t m_sectionIndex = 0;    // the section in force
  bool m_sectionPending = true;  // the next block starts a section
  // The section record waiting for its first line, which then owns it.
  KwpSection* m_newSection = nullptr;
  bool m_pageBreakPending = false;
  // Text frames made since the loading step began: many of them end the
  // step early, as many pages do.
  int32_t m_textFramesInStep = 0;
  // The paragraph's last cell so far is a page break that ended a line.
  bool m_pageBreakEndsPiece = false;

  // Tables being read, innermost last; the line list paragraphs go to
  // (a cell's, borrowed; null: the body or story).
  std::vector<std::unique_ptr<DocxTable>> m_tables;
  std::vector<KwpLine*>* m_cellLines = nullptr;
  int32_t m_flatDepth = 0;            // tables flowing as paragraphs, innermost open
  int32_t m_tableItems = 0;           // rows and cells of the tables being read
  bool m_lastAutoSpaceAfter = false;  // the last paragraph asked for automatic space after

  struct PendingMark {
    uint16_t code;
    uint8_t kind, flags;
  };
  std::vector<PendingMark> m_pendingMarks;  // markers met between paragraphs

  KwpFrame* m_paraFrame = nullptr;  // the open paragraph frame (the document's)
  DocxFramePr m_paraFrameProps;
  int64_t m_paraFrameFilled = 0;  // the text height before its first paragraph
  bool m_inParaFrame = false;     // the open paragraph's lines go to the frame

  // Open bookmarks: the file's id and the link record's id.
  std::vector<std::pair<int32_t, int32_t>> m_bookmarks;

  bool m_linkOpen = false;
  KrString m_linkTarget;
  std::u16string m_linkText;
  // The story's part (header or footer by relationship id; notes by kind)
  // whose hyperlinks a story converter looks up.
  std::string m_storyType, m_storyId;
  // The part's hyperlink relationships (owned list), read on first use.
  std::vector<OoxmlRelationship*>* m_partLinks = nullptr;
  bool m_partLinksRead = false;

  bool m_choiceTaken = false;  // the open mc:AlternateContent took a choice
  std::vector<Field> m_fields;
  int32_t m_fieldOverflow = 0;
  int32_t m_contentsFields = 0;  // open contents fields: runs lose their direct looks
  bool m_tocLinkPara = false;    // a link to a contents anchor (_Toc...) met in the paragraph

  DocxDrawingCapture m_drawingCapture;  // field starts past the stack's depth
  std::unique_ptr<DocxPictReader> m_pict;  // the w:pict being read
  // Linked text boxes: per chain id, the frame ids of its boxes by their
  // place in the chain (0 the box holding the text).
  std::map<int64_t, std::map<int64_t, int32_t>> m_textChains;
  // Moves the text a box of a chain has no room for into the chain's next
  // box `frame` (its `seq`).
  void continueTextChain(int64_t chain, int64_t seq, KwpFrame* frame);
  // A text box that fits its shape to its text: its height becomes what
  // its laid-out lines need (growing or shrinking it).
  void fitShapeToText(KwpFrame* f);
  // An anchored object placed across against its column (relation 2) is
  // placed by the layout in the column its paragraph stands in, by its
  // alignment (DocxAnchor codes) or at its offset.
  void placeInColumn(KwpFrame* f, int32_t hRelative, int32_t hAlign, int32_t x);
  // Which part's relationships name pictures: empty the main part, else a
  // header, footer or notes part by type (and id).
  std::string m_picturePartType, m_picturePartId;
  int32_t m_storyDepth = 0;     // text boxes around this converter's text
  bool m_floatStory = false;    // a body text box's converter: frames float with the body
  std::unique_ptr<OmmlEquation> m_equation;  // the equation being read

  // Notes: in a notes converter, the kind and where notes go; in the body
  // converter the notes read ahead, the footnotes of the open paragraph
  // (number, id), those of the open table's cells, and the endnotes
  // referenced so far (ids, in order).
  int32_t m_noteKind = 0;
  NoteStore* m_noteStore = nullptr;  // borrowed
  NoteStore m_footnotes, m_endnotes;
  std::vector<std::pair<int32_t, int32_t>> m_paraFootnotes;
  std::vector<std::pair<int32_t, int32_t>> m_cellFootnotes;  // of the open body table, or of headers and footers
  std::vector<int32_t> m_endnoteIds;
  DocxConv* m_noteOwner = nullptr;  // a header's or footer's: the body's converter, which numbers its notes
  int32_t m_footnoteCount = 0;
  int32_t m_suppress = 0;  // open fields whose result is not shown

  // Estimate and suspension.
  int32_t m_pageLimit = kNoLimit;
  int64_t m_filled = 0;  // twips of the current page
  int32_t m_estimatedPages = 1;
  int64_t m_cellCount = 0;
  bool m_started = false;
  bool m_suspended = false;
  bool m_bodyDone = false;
  bool m_bFailed = false;
};
