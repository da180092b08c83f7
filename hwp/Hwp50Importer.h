// Hwp50Importer: an HWP 5.0 document (an OLE compound file) into the
// current word-processor document. The first call opens the container,
// checks the FileHeader, reads DocInfo and then the body; each section
// stream is read whole and its paragraphs become lines of the body, with
// their character and paragraph properties, the section's page set-up and
// its headers and footers. A paragraph that its writer began on a new page
// or column (a break, or line segments going back to the top) opens that
// page or column here, and so does a line inside a paragraph that the
// writer flagged as the first of a page or column; layout pages the rest.
//
// A call reads until the document holds more than pageLimit + 2 pages (the
// pages are counted every hundred paragraphs and between sections) or the
// body ends; the next call goes on where it stopped.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "hwp/Hwp50DocInfo.h"
#include "hwp/Hwp50FileHeader.h"
#include "hwp/Hwp50RecordReader.h"
#include "hwp/HwpImporter.h"
#include "kwp/model/text/KwpLinkedText.h"

class Hwp50Heads;
class KrStorage;
class KwpDoc;
class KwpCell;
class KwpFrame;
struct KwpBorder;
class KwpLine;
class KwpSection;
struct Hwp50Cell;
struct Hwp50Control;
struct Hwp50Paragraph;
struct Hwp50Table;

class Hwp50Importer : public HwpImporter {
 public:
  explicit Hwp50Importer(const char* path);
  ~Hwp50Importer() override;
  Hwp50Importer(const Hwp50Importer&) = delete;
  Hwp50Importer& operator=(const Hwp50Importer&) = delete;

  bool loadUpToPage(int32_t pageLimit) override;
  bool isLoading() const override { return !m_complete || isKeepAlive(); }

  // The native data of the embedded item stored under stream `name` (a
  // length, then the object's compound file) into `object`, which writes it
  // out as a file it deletes again; false when the item is missing or no
  // OLE item, shows a presentation of its own or holds no native data.
  bool loadHwpOleObject(const std::string& name, class KrOleObject* object);
  // The view's request for the native data of an object frame's record:
  // the importer of the current document that made the record answers it;
  // 1 when the object's file was written.
  static int32_t ExtractObject(const class HwpObjectRecord& record);
  // The paper code of a page of width x height twips as the page definition
  // gives them (before turning it for landscape): 0 to 6 for the known
  // sizes, 11 for any other.
  static int32_t paperKind(int32_t width, int32_t height);
  // Twips to HWPUNITs (x 5, in 32 bits), and HWPUNITs to twips kept in 16
  // bits as the 16-bit fields of the page set-up hold them.
  static int32_t twipsToHwpUnit(int32_t v) {
    return static_cast<int32_t>(static_cast<int64_t>(v) * 7200 / 1440);
  }
  static int32_t hwpUnitToTwips16(int32_t v) {
    return static_cast<uint16_t>(HwpUnitToTwips(v));
  }
  // How a section begins, from the break kind of the paragraph header that
  // starts it: 3, 6 and 7 (a new section or columns with a page) a new page,
  // 0 inside a table; 2 and 10 (columns going on) 2; -1 for the others.
  static int8_t sectionBreakKind(uint8_t paragraphBreakKind, bool inTable);

  // What was read, for the checks of the tests.
  const Hwp50DocInfo& docInfo() const { return m_info; }
  const Hwp50FileHeader& fileHeader() const { return m_header; }

  // Stretches a table's cells into its frame: each edge keeps its place in
  // proportion from the cells' extent to the frame; the table's own
  // rectangle becomes the frame's.
  static void scaleTableCells(class KwpFrame* tableFrame, const struct KrRect& extent);

 protected:
  // The HWP 3.0 importer reads its own file and hands the paragraphs it
  // builds to the placement below.
  // Lays out the body lines not placed yet.
  static void layoutPending(KwpDoc* doc);
  static bool hasBodyLine(KwpDoc* doc);
  static class KwpLine* lastBodyLine(KwpDoc* doc);
  // The end of the body: an empty body gets its one paragraph, the endnotes
  // follow the text, the document is marked complete. False on failure.
  bool finishBody(KwpDoc* doc);

  bool openDocument(KwpDoc* doc);
  // Reads and places section `index`, or goes on with the one paused.
  enum : int32_t { kSectionFailed = 0, kSectionDone = 1, kSectionPaused = 2 };
  int32_t readSection(KwpDoc* doc, uint32_t index, int32_t pageLimit);
  void closeSection();
  // Where lines go: a frame's text, a list (a cell's lines), or with
  // neither the body.
  struct Into {
    KwpLinkedText* text;
    std::vector<KwpLine*>* lines;
  };
  bool placeParagraph(KwpDoc* doc, const Hwp50Paragraph& p, bool firstOfSection);
  void startSection(KwpDoc* doc, const Hwp50Control* secd, const Hwp50Control* cold);
  // A page of `section` after the last page, its body frames made: the
  // next body line goes there. False when it cannot be made.
  bool newPage(KwpDoc* doc, KwpSection* section);
  // Gives a page the section's size, properties, look and body frames and
  // makes its first body text the target of the next lines.
  void setUpPage(KwpDoc* doc, KwpSection* section, class KwpPage* page);
  // The section's paper code and column separator onto a page it set up.
  void applyPageLook(class KwpPage* page) const;
  // The column separator of pages set up from now on: that of `columns`
  // (null: none).
  void setSeparator(const struct Hwp50ColumnDef* columns);
  // A section going on from the current one with the columns of `def`;
  // null when they are the columns it has or it cannot be made.
  KwpSection* columnSection(const struct Hwp50ColumnDef& def) const;
  // A band of the section's columns on the page of `last`, below the
  // columns it ends, takes the next body line; false (nothing made) when
  // the page has no room or band for it.
  bool addColumnBand(KwpDoc* doc, KwpLine* last, const KwpSection* section);
  // Shares the lines of a band that all stand in its first column over its
  // columns; gives the band's new height, 0 when it is left as it is.
  int32_t balanceColumns(KwpDoc* doc, KwpFrame* groupStart, int32_t columns);
  // The writer's lines of a body paragraph counted into the band of
  // columns they stand in (their heights, spacing and count).
  void countBandLines(KwpDoc* doc, const Hwp50Paragraph& p);
  // The band's running totals start again on `page`.
  void startBandLines(class KwpPage* page);
  // Of a band of `columns` columns ending where a band of `nextColumns`
  // begins, the height its writer's lines fill: their total shared out over
  // its columns, an odd count's last line taken once more when the next
  // band has columns; 0 without lines.
  static int32_t bandHeightOfLines(int64_t total, int32_t count, int32_t lastHeight, int32_t columns,
                                   int32_t nextColumns);
  // Bands of columns on one page; a further column change begins a page.
  static constexpr int32_t kMaxBands = 6;
  // The next column of the page for the next body line (after the last
  // one a new page); false when neither can be had.
  bool nextColumn(KwpDoc* doc);
  // The writer began a page (kind 1) or column (kind 2) inside the body
  // paragraph being placed, after the last body line: that line ends with
  // the break (a cell of the text properties `props`) and the rest of the
  // paragraph goes to the new page or column. Nothing changes when the text
  // before already ran on to a further page or column here: that one
  // stands for the writer's.
  void breakInParagraph(KwpDoc* doc, uint8_t kind, uint16_t props);
  // `pageNumber`: the band holds the section's page number; `firstPage`:
  // the band goes to the section's first-page slot.
  void placeHeaderFooter(KwpDoc* doc, const Hwp50Control& c, bool pageNumber = false,
                         bool firstPage = false);
  // Deletes the floating objects a band's text anchors (the band is about
  // to be replaced).
  void dropBandObjects(KwpDoc* doc, KwpFrame* band);
  // The section's master pages, one for odd and one for even pages
  // (either may be the one for both).
  void placeMasterPages(KwpDoc* doc, const std::vector<std::vector<Hwp50Paragraph>>& masters,
                        uint32_t property, KwpSection* section);
  // One master page of the text; the index of its page in the master set,
  // 0 when there is none.
  int32_t makeMasterPage(KwpDoc* doc, const std::vector<Hwp50Paragraph>& text, KwpSection* section);
  // The master page kept after the section's last paragraph, for all of
  // the section's pages where its definition named none.
  void placeTrailingMaster(KwpDoc* doc);
  // The indents (left, right, twips) that put a top or bottom caption's
  // paragraphs in its box over the table flowing in paragraph `p`; false
  // where the box is unknown or the table stands elsewhere.
  bool captionBox(KwpDoc* doc, const struct Hwp50Control& c, const Hwp50Paragraph& p, int32_t indent[2]);
  // The page number where the control puts it: a header or footer band of
  // its own, or a paragraph after the text of the section's own band there.
  void placePageNumber(KwpDoc* doc, const Hwp50Control& c);
  // The page range in force takes the number's look from a page-number
  // control: format, the "Page Number" style's face, size and colours, the
  // dash, its side and edge. Answers the range's number format (-1: no
  // range).
  int32_t describePageNumbers(KwpDoc* doc, const Hwp50Control& c);
  // The paragraph of a page number of position property `property`
  // between dashes `dash` (0 none), aligned as its position says.
  // The number's paragraph, aligned for odd or even pages.
  static Hwp50Paragraph pageNumberParagraph(uint32_t property, uint16_t dash, bool binding,
                                            bool evenPages);
  // The side a page-number position puts the number on: 0 left, 1 centre,
  // 2 right, 3 the outer edge, 4 the inner edge; -1 none.
  static int32_t pageNumberSide(uint32_t position, bool binding);
  // Whether the section's page number stands in its footer (else its
  // header); false without a page number.
  bool pageNumberAtFoot(bool* footer) const;
  // The section's page number after the text of a band of the section's own
  // on its side (its slot `slot`), the band fitted again unless `fit` is
  // false; the paragraph is kept in m_numberParagraphs.
  void appendPageNumber(KwpDoc* doc, KwpFrame* band, KwpSection* section, int32_t slot, bool footer,
                        bool fit = true);
  // Takes the page-number paragraphs placed so far out of the section's
  // bands (a later page-number control replaces them); the bands they
  // leave, which may now be empty.
  std::vector<KwpFrame*> removePageNumbers(KwpSection* section);
  // The paragraph's lines, then its tables.
  bool placeContent(KwpDoc* doc, const Hwp50Paragraph& p, const Into& into);
  // `lead` (may be null) goes in front of the paragraph's first cell. With
  // `inText`, the tables set as characters stand in the text where their
  // controls are, and their controls are listed there. With `marksOnly`,
  // no line is made: the paragraph's objects are placed and the cells that
  // anchor them (and its other marks) go to `marksOnly`, for a line that
  // holds them instead.
  bool appendParagraph(KwpDoc* doc, const Hwp50Paragraph& p, const Into& into, uint8_t breakFlags,
                       const struct KwpChar* lead,
                       std::vector<const Hwp50Control*>* inText = nullptr,
                       std::vector<struct KwpChar>* marksOnly = nullptr);
  // A note's text, its number mark first, appended to `out`.
  void placeNote(KwpDoc* doc, const Hwp50Control& c, int32_t number, uint8_t markFlags,
                 KwpLinkedText* out);
  // Makes the frame a hyperlink to the target of a link command (web and
  // mail addresses only).
  void linkFrame(KwpDoc* doc, class KwpFrame* f, const std::u16string& command);
  // A hyperlink field of the document; its id, 0 when it cannot be made.
  int32_t addLink(KwpDoc* doc, int32_t kind, const std::u16string& target,
                  const std::u16string& text);
  // A picture control's frame, with the object cell that anchors it in
  // `*anchor`; false (nothing made) without a picture or a place for it.
  bool placePicture(KwpDoc* doc, const Hwp50Control& c, const Into& into, uint16_t props,
                    struct KwpChar* anchor, bool* anchored);
  // An equation's frame: a text frame of the object's size holding its
  // script in the equation's size and colour, with the cell that anchors
  // it in `*anchor`; false (nothing made) without a size or a place.
  bool placeEquation(KwpDoc* doc, const Hwp50Control& c, const Into& into, uint16_t props,
                     struct KwpChar* anchor, bool* anchored);
  // A drawn shape's frame (its text-box text inside), or the members of a
  // group placed against the paper or the page, each anchored by a cell
  // added to `anchors`; false (nothing made) otherwise.
  bool placeShape(KwpDoc* doc, const Hwp50Control& c, const Into& into, uint16_t props,
                  std::vector<struct KwpChar>* anchors);
  void placeGroupMembers(KwpDoc* doc, const struct Hwp50Shape& group, int32_t originX,
                         int32_t originY, class KwpPage* page, uint16_t props,
                         std::vector<struct KwpChar>* anchors);
  // The members of `group` as frames of group frame `g` (nested groups as
  // group frames), moved by the origin; false when none was made.
  bool fillGroupFrame(KwpDoc* doc, const struct Hwp50Shape& group, class KwpFrame* g,
                      int32_t originX, int32_t originY, class KwpPage* page, int32_t depth);
  // The shape format of a drawn shape on a frame of that size.
  static class KrShape* drawnShapeFormat(const struct Hwp50Shape& s, int32_t width,
                                         int32_t height);
  // Shape format, flips and text-box text of a drawn shape's frame.
  void finishDrawnFrame(KwpDoc* doc, const struct Hwp50Shape& s, class KwpFrame* f);
  // Border, margins and image of a picture or OLE frame.
  // `member`: the group member holding the picture (null for an object of
  // its own, whose component's fields the picture carries).
  void dressPictureFrame(KwpDoc* doc, const struct Hwp50Picture& pic, class KwpFrame* f,
                         const struct Hwp50Shape* member = nullptr);
  // A frame of the object's size, placed as its control says (floating
  // against the paper or the page in the body, else standing in its line);
  // null when it cannot be made.
  class KwpFrame* newObjectFrame(KwpDoc* doc, const struct Hwp50ObjectPlacement& o,
                                 const Into& into, uint8_t type);
  // Whether the table floats at its offset on the page, against the paper
  // or the page (in the body, its anchor standing in its paragraph's line,
  // or on a master page). A body table flows in its line instead when it
  // is higher than the page's body, has no height, carries bit 2 of its
  // table property, or once a table inside a table has been met.
  bool tableFloatsOnPage(const struct Hwp50Control& c, const Into& into) const;
  // Moves the table frame, its cells with it, to where its placement puts
  // it on its page, and lets the text go round it as the placement says;
  // false when it needs no anchor (it stands on a master page).
  bool floatTable(KwpDoc* doc, class KwpFrame* tf, const struct Hwp50ObjectPlacement& o,
                  const Into& into);
  // Lists the frame with the document and sets the cell that anchors it;
  // false when the frame needs no anchor (it stands on a master page).
  bool listObjectFrame(KwpDoc* doc, class KwpFrame* f, uint16_t props, struct KwpChar* anchor);
  // Whether lines go into a header or footer band's text, a master page's
  // text, or either of them or the body: where floating objects stand at
  // their offsets on the page (within cells they stand in their lines).
  bool inBand(const Into& into) const;
  bool inMaster(const Into& into) const;
  bool floatsOnPage(const Into& into) const;
  // Whether lines go into a table cell's text.
  bool inCell(const Into& into) const;
  // The largest character size of a paragraph's runs (twips; 0 without runs).
  int32_t largestSize(KwpDoc* doc, const Hwp50Paragraph& p);
  // Gives the frames waiting for the named picture its bytes (engine heap,
  // owned from here on); whether a frame took them.
  bool attachWaitingPicture(KwpDoc* doc, const std::string& name, uint8_t* bytes, uint32_t size);
  // The picture cache's id of binary-data item `binId`; 0 when it is a
  // link, missing, or no picture the engine reads.
  uint32_t cacheBinDataPicture(KwpDoc* doc, uint32_t binId);
  // The bytes of BinData item `binId` (engine heap, the caller frees them);
  // false for linked, missing or unreadable items (a missing picture traced).
  bool loadBinData(uint32_t binId, uint8_t** bytes, uint32_t* size, bool tracePicture);
  // The picture cache's id of the picture an embedded OLE item (a length,
  // then a compound file) holds; 0 when it holds none the engine reads.
  uint32_t cacheOlePreview(KwpDoc* doc, uint32_t binId);
  // Whether the BinData item of stream `name` is an embedded chart: the
  // item read whole (inflated in a compressed document), an "OLE" item
  // whose storage's contents name a chart.
  bool loadOleBinData(const std::string& name);
  // The bytes of the BinData item stored under stream `name`, read as
  // loadBinData reads the item that names it (an unlisted stream as the
  // document's streams are stored).
  bool loadBinDataNamed(const std::string& name, uint8_t** bytes, uint32_t* size);
  // The footnotes of the paragraph just placed go to their references.
  void placeFootnotes(KwpDoc* doc);
  void emitLine(KwpDoc* doc, KwpLine* line, const Into& into);
  // The section record made for the lines to come gets what the file says
  // of how it begins (from the paragraph being placed) and the section's
  // marks, then hangs on `line` and is the current one.
  void addSectionProps(KwpLine* line);
  // A table frame with its rows and cells, anchored by a line of its own
  // that stands as the table's own paragraph and placement say, `marks`
  // (may be null) before its end; false (nothing made) when it cannot be
  // built.
  bool buildTable(KwpDoc* doc, const Hwp50Table& table, const Hwp50Paragraph& owner,
                  const Hwp50ObjectPlacement& placement, const Into& into,
                  const std::vector<struct KwpChar>* marks = nullptr);
  // The table frame with its rows and cells, listed with the document; null
  // (nothing made) when it cannot be built.
  class KwpFrame* makeTableFrame(KwpDoc* doc, const Hwp50Table& table, const Into& into);

  // The paragraph properties of a table's anchor line: the paragraph's
  // alignment and line spacing for a table set as a character, else the
  // table's own horizontal place and no spacing.
  int32_t tableAnchorProps(KwpDoc* doc, const Hwp50Paragraph& owner, const Hwp50ObjectPlacement& placement,
                           int32_t tableWidth, const class KwpPage* page);
  // The room a table frame keeps around its cells: the control's outer
  // margins with its caption's room on the caption's side, less what the
  // caption's own lines fill above or below it (they are kept as text).
  static void setTableRoom(class KwpFrame* frame, const Hwp50Table& table);
  // The text boxes' text of a shape and its members, as paragraphs.
  bool placeShapeText(KwpDoc* doc, const struct Hwp50Shape& shape, const Into& into);
  // The cells' text as paragraphs, row by row.
  bool flowTable(KwpDoc* doc, const Hwp50Table& table, const Into& into);
  // The file's styles as document styles (one of the same name, or a new
  // one), remembered by their ids.
  void mapStyles(KwpDoc* doc);
  uint16_t charProps(KwpDoc* doc, uint32_t charShapeId);
  // The character properties of the text at an HWP position under the
  // paragraph's range tags: the run's own, or a copy shaded as a tag says.
  uint16_t rangeTagged(KwpDoc* doc, const struct Hwp50Paragraph& p, uint32_t pos, uint16_t props);
  int32_t paraProps(KwpDoc* doc, uint32_t paraShapeId);
  // The list definition of a paragraph's outline number (its label's
  // character properties and faces, one level): its 1-based id in the
  // document's list, or 0 when it cannot be kept.
  int32_t outlineNumbering(KwpDoc* doc, const struct Hwp50Paragraph& p, int32_t labelProps);
  void fail(KwpDoc* doc, int32_t code);
  // The document memo (its id) of HWP memo `hwpId`, made on first use with
  // its author and any text already read; -1 when it cannot be made.
  int32_t memoFor(KwpDoc* doc, uint32_t hwpId, const std::u16string& author);
  // The memo texts the section reader met go to their memos.
  void takeMemos(KwpDoc* doc);
  // The version the importer's object records carry (5 or 3).
  virtual int32_t sourceVersion() const { return 5; }
  // Loads a record's native data for ExtractObject.
  virtual bool loadOleNative(const class HwpObjectRecord& record, class KrOleObject* object);
  // Gives an object frame the record the view opens it by: `name` the
  // object's name, `binId` its item (0 for HWP 3.0 objects).
  class HwpObjectRecord* attachObjectRecord(class KwpFrame* f, const std::string& name, uint32_t binId);

  std::string m_path;
  // Tells this importer's object records from another document's.
  const uint32_t m_serial;
  // Objects whose native data the view asked for, by record name (owned:
  // deleting one removes its file).
  std::vector<std::pair<std::string, class KrOleObject*>> m_nativeObjects;
  int32_t m_objectRecords = 0;  // object frames given a record
  // Memos: the document memo of each HWP memo id, and the texts of memos
  // whose fields are still to come.
  std::vector<std::pair<uint32_t, int32_t>> m_memoIds;
  std::vector<std::pair<uint32_t, std::u16string>> m_memoTexts;
  // Hyperlink fields whose targets come after the body (HWP 3.0), in
  // body order.
  std::vector<int32_t> m_laterLinks;
  KrStorage* m_storage = nullptr;  // owned
  Hwp50Heads* m_heads = nullptr;   // owned
  Hwp50FileHeader m_header;
  Hwp50DocInfo m_info;
  std::vector<int32_t> m_charCache;        // pool index per character shape, -1 unset
  std::vector<int32_t> m_paraCache;        // pool index per paragraph shape, -1 unset
  std::vector<int32_t> m_styleIds;         // document style id per file style
  KwpSection* m_section = nullptr;         // the section being placed (owned by its line)
  KwpSection* m_pendingSection = nullptr;  // made, not yet on a line (owned)
  // The records the current section's lines carry (its column changes
  // each have one), owned by those lines.
  std::vector<KwpSection*> m_sectionParts;
  // While a caption's paragraphs are placed: the indents of its box.
  bool m_captionIndentOn = false;
  int32_t m_captionIndent[2] = {0, 0};
  // What the first section's first page hides ("pghd"): 1 its header, 2 its
  // footer, 32 its page number.
  uint32_t m_firstPageHides = 0;
  // The section's bands made for its page number: 1 a header, 2 a footer.
  uint32_t m_numberBands = 0;
  // The page-number control ("pgnp") in force: its property (0 none) and
  // dash character.
  uint32_t m_numberProperty = 0;
  uint16_t m_numberDash = 0;
  // Set while the page range prints the numbers (formats no page cell
  // shows: letters, circled, Hangul): bands then take no number.
  bool m_numberByRange = false;
  // The page-number paragraphs in the bands: the section, the band's slot,
  // the band and the paragraph's first line (its lines run to the band's
  // end).
  struct NumberParagraph {
    KwpSection* section;
    int32_t slot;
    KwpFrame* band;
    KwpLine* first;
  };
  std::vector<NumberParagraph> m_numberParagraphs;
  // While a band's text is placed: its depth (its floating objects go with
  // it to every page), and its objects floating against its paragraph
  // (frame id, offset below the band's top).
  int32_t m_bandDepth = 0;
  // The width of the table cell whose lines are being made (0 elsewhere):
  // an equation there widens no further.
  int32_t m_listRoom = 0;
  // While a table cell's text is placed: the list its lines go to, the
  // width between its margins and how deep the cell is nested (1: a cell of
  // a table that is in no cell).
  const std::vector<KwpLine*>* m_cellLines = nullptr;
  int32_t m_cellRoom = 0;
  int32_t m_cellWidth = 0;  // the cell's whole width
  int32_t m_cellDepth = 0;
  std::vector<std::pair<int32_t, int32_t>> m_bandObjects;
  // While a master page's text is placed: the page and the list its lines
  // go to (its floating objects stand on the page itself).
  class KwpPage* m_masterPage = nullptr;
  const std::vector<KwpLine*>* m_masterLines = nullptr;
  // The same of the sections before, whose bands this one goes on with.
  uint32_t m_linkedNumberBands = 0;
  // The section's paper code and its column separator (pen style, width in
  // twips, colour; 0xFFFFFFFF none).
  int32_t m_paperKind = 4;
  // The section definition's property, and the break kind of the paragraph
  // being placed.
  uint32_t m_sectionProperty = 0;
  uint8_t m_paraBreakKind = 0;
  uint32_t m_separatorStyle = 1;
  int32_t m_separatorWidth = 0;
  uint32_t m_separatorColour = 0xFFFFFFFFu;
  // The writer's last body line so far in the section (its top and column
  // start): a paragraph starting above it began a page.
  bool m_lastLineSet = false;
  int32_t m_lastLineTop = 0;
  int32_t m_lastLineColumn = 0;
  // The document's pages when the writer's current page began, and the
  // body frame (its id) its current column began in.
  int32_t m_writerPageCount = 0;
  // Tables floating at their offsets, placed with their paragraph's line
  // (the controls of the paragraphs being placed), and whether a table
  // inside a table has been met in the document yet.
  std::vector<const struct Hwp50Control*> m_floatedTables;
  bool m_nestedTableSeen = false;
  // The writer's pages begun so far, and the one each kind of band of the
  // section was met on (headers of every, even and odd pages, then
  // footers; 0 none yet).
  int32_t m_writerPages = 0;
  int32_t m_bandPages[6] = {0, 0, 0, 0, 0, 0};
  // Bands of columns the importer added to the current page (the page's
  // first is 0): a column change inside a section adds one.
  int32_t m_columnSet = 0;
  // The writer's lines of the current band: their total height (with line
  // spacing), count and the last one's height; the page they are counted
  // on and the height of that page's body frames.
  int64_t m_bandLineTotal = 0;
  int32_t m_bandLineCount = 0;
  int32_t m_bandLastLine = 0;
  class KwpPage* m_bandPage = nullptr;
  int64_t m_columnHeight = 0;
  int32_t m_writerColumn = -1;
  KwpLinkedText* m_target = nullptr;       // where the next body line goes
  uint8_t* m_sectionBytes = nullptr;       // the section being read (KrFree)
  class Hwp50SectionReader* m_sectionReader = nullptr;  // owned
  bool m_sectionFirst = true;                           // no paragraph of the section placed yet
  uint32_t m_sectionIndex = 0;
  uint32_t m_sectionCount = 0;
  // Frames (ids) of pictures whose data comes later, by picture name.
  std::vector<std::pair<std::string, int32_t>> m_waitingPictures;
  int8_t m_binDataState = 0;  // "BinData" listed: 0 not yet, 1 yes, -1 absent
  std::map<std::string, uint32_t> m_binIdsByName;  // filled on first use
  // The extent of the last object placed from its common properties.
  int32_t m_lastObjectWidth = 0;
  int32_t m_lastObjectHeight = 0;
  bool m_started = false;
  bool m_complete = false;
  bool m_failed = false;
  int64_t m_cellCount = 0;
  int32_t m_footnoteCount = 0;  // references numbered
  int32_t m_footnotesPlaced = 0;
  int32_t m_endnoteCount = 0;
  std::vector<const Hwp50Control*> m_pendingFootnotes;  // of the paragraph being placed
  KwpLinkedText m_endnotes;  // read endnotes, placed after the body at its end
};

// Where a floating object placed against the paper or the page starts, in
// page twips: its reference, alignment and offset (inside and outside
// alignments follow the page's parity). Anything but the page counts as
// the paper vertically.
int32_t Hwp50PictureLeft(const struct Hwp50ObjectPlacement& o, int32_t pageWidth,
                         int32_t leftMargin, int32_t rightMargin, int32_t width, bool oddPage);
int32_t Hwp50PictureTop(const struct Hwp50ObjectPlacement& o, int32_t pageHeight,
                        int32_t topMargin, int32_t bottomMargin, int32_t height);
// How far below its paragraph an object placed against the paragraph
// stands: its offset, but not above the paragraph when it keeps inside the
// body or is a table.
int32_t Hwp50ParagraphOffset(const struct Hwp50ObjectPlacement& o, bool table);

// Whether a cell of the table holds a table.
bool Hwp50HoldsTable(const struct Hwp50Table& t);

// The picture an OLE object's compound file shows: its native data, its
// presentation or its contents, whichever is a picture the engine reads,
// from the sub-storage entered (`sub`) or the top. Engine heap bytes the
// caller owns, or null.
uint8_t* HwpOlePicture(KrStorage* storage, bool sub, uint32_t* size);

// The bytes of a linked picture (engine heap, the caller frees them). The
// path is tried as given ('\\' read as a separator; a relative one against
// the document's folder), then as the document's folder plus the path's
// last component, so that a document written on another system finds the
// pictures beside it. Only a regular file of at most 64 MiB is read; false
// otherwise. `documentPath` may be empty (no folder to look in).
bool Hwp50ReadLinkedPicture(const std::u16string& path, const std::string& documentPath,
                            uint8_t** bytes, uint32_t* size);

// Whether an embedded OLE item (a 4-byte length, then a compound file) is
// a chart: its "Contents" stream names "VtChart" at byte 46.
bool Hwp50IsChartStorage(const uint8_t* bytes, uint32_t length);
