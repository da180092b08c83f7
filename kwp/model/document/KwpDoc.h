// KwpDoc: the one in-memory word-processor document of an engine context.
// Every word importer fills it, layout and the view typeset and edit it, and
// the painters draw it. It is a large record that embeds its containers and
// sub-objects by value (page sets, frame lists, property pools, styles, font
// table, numbering, caret, view, undo) and holds the importer objects of the
// current load by pointer (owned).
//
// Three page sets; exactly one is current, chosen on every access: the
// continuous-layout flag (flag byte 3 bit 6) selects m_flowPages, else the
// master-page flag (flag byte 0 bit 1) selects m_printPages, else m_pages.
// Pages are numbered from 1.
//
// The document is created once per engine context and reused after clear();
// clear() releases everything the document holds except the memos, the
// copied slide and the extra object.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"
#include "common/arrays/KrTypedArray.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/document/KwpDocExtras.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/model/frames/KwpDrawDefaults.h"
#include "kwp/model/text/KwpFieldList.h"
#include "kwp/base/KwpFontTable.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/base/KwpHeapNew.h"
#include "kwp/base/KwpHtmlHelper.h"
#include "kwp/base/KwpLinkStore.h"
#include "kwp/base/KwpMemoList.h"
#include "kwp/model/styles/KwpNumberingList.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/text/KwpParaPropsPool.h"
#include "kwp/model/document/KwpRangeList.h"
#include "kwp/base/KwpSectionLineVector.h"
#include "kwp/model/styles/KwpStyleSheet.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/base/KwpOptionWord.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/records/KwpViewport.h"
#include "kwp/base/PictureCache.h"

class KrPainter;
class KwpFrame;
class KwpLinkedText;
class KwpFrameVector;
class KwpLine;
class KwpObject;
class KwpPage;

// Document type codes.
enum KwpDocType : int32_t {
  kKwpDocNative = 0,
  kKwpDocHtml = 1,
  kKwpDocHwp = 2,
  kKwpDocDoc = 3,
  kKwpDocText = 4,
  kKwpDocRtf = 7,
  kKwpDocPpt = 11,
  kKwpDocMht = 14,
  kKwpDocDocx = 15,
  kKwpDocHtmlFamily = 17,
  kKwpDocPptx = 20,
};

class KwpDoc {
 public:
  KWP_ENGINE_HEAP_NEW

  // Stores itself in the engine context's document slot.
  KwpDoc();
  ~KwpDoc();
  KwpDoc(const KwpDoc&) = delete;
  KwpDoc& operator=(const KwpDoc&) = delete;

  // The document of the current engine context, or null.
  static KwpDoc* current();

  // Lifecycle.
  void clear(bool full);
  // wantPackage asks for an empty OOXML package object (m_pPackage) when the
  // document has none; the DOCX road of the open switch replaces it by the
  // package of the file it opens.
  void init(int32_t type, int32_t pageSizeCode, int32_t newDocument, int32_t viewOption,
            int32_t wantPackage);
  void setUpDefaultPages(bool presentation, int32_t newDocument, int32_t viewOption);
  // Closes the compound file the Word 97 importer keeps open (what is
  // loaded stays); nothing without that importer.
  void closeSourceStorage();

  // Page sets and lines.
  KwpPageArray* getPageSet();
  const KwpPageArray* getPageSet() const;
  KwpPage* getPageAt(int32_t index) const;
  int32_t getPageCount() const;
  KwpLine* getFirstBodyLine() const;
  KwpLine* getLastBodyLine() const;
  // The body text that takes the next imported line: the frame of the last
  // body line, else the first body frame of the first page; null without one.
  KwpLinkedText* insertionText();
  KwpLine* getFirstNormalLine() const;
  bool isEmpty() const;
  int32_t getSectionPageNumber(int32_t page) const;
  int32_t formatPageNumber(int32_t page, uint16_t* buffer, int32_t capacity, int32_t kind,
                           bool withDashes) const;
  void releaseCaches(int32_t a, int32_t b);
  bool isPresentation() const { return (m_flags[2] & 0x08) != 0; }

  // Frame ids: the last id issued, and the next one (the counter advances).
  int32_t lastFrameId() const { return m_nLastFrameId; }
  int32_t issueFrameId() { return ++m_nLastFrameId; }
  // Never lowers the counter: ids in use stay unique.
  void raiseFrameIdCounter(int32_t id) {
    if (id > m_nLastFrameId) m_nLastFrameId = id;
  }
  // The frame an object cell names: floating frames first, then the extra
  // frames.
  // A table frame holding its table; null (nothing left) when memory runs
  // out or the table cannot be made.
  KwpFrame* createTableFrame();
  KwpFrame* findFrameById(int32_t id) const;
  // The frame (type 15) of the table with the id, searched through the
  // pages' frames and text (KwpTableFind.cpp; flags: 0x02 body rings,
  // 0x38 the second rings, 0x04 a presentation's floating list, 0x200 the
  // current page set, 0x400 the master pages' floating list first, 0x800
  // only the current page set). *pos receives the anchor when the table was
  // found through it. Null for a negative id or none found.
  KwpFrame* findTableFrame(int32_t id, KwpTextPos* pos, int32_t flags);
  // The same with a scratch position; a table not on a page yet is taken
  // from the document's frame lists (its first part).
  KwpFrame* findTableFrameById(int32_t id, int32_t flags);
  // The registry of the lines that carry a section record, in document
  // order (KwpDocSections.cpp). The line carrying the section in force for
  // a line: the line itself or the nearest one before it that carries one.
  KwpLine* findSectionLine(KwpLine* line) const;
  KwpLine* findNextSectionLine(KwpLine* line) const;
  bool addSectionLine(KwpLine* line);
  void removeSectionLine(KwpLine* line);
  int32_t countSectionLinesOnPage(KwpLine* line, KwpPage* page) const;
  bool moveSection(KwpLine* from, KwpLine* to);
  int32_t getSectionLineCount() const;
  int32_t indexOfSectionLine(KwpLine* line) const;
  KwpLine* getSectionLineAt(int32_t i) const;
  // New vectors (the caller deletes them) of borrowed frames.
  KwpFrameVector* getSectionFrames(KwpLine* line) const;
  KwpFrameVector* getAllSectionFrames() const;
  KwpFrameVector* getExtraFrames() const;
  // A new frame of the type with the next document-wide id.
  KwpFrame* createFrame(uint8_t type);
  // Relayout bookkeeping.
  // A picture frame (type 26, flags1 bit 7) with a new rectangle shape
  // format whose fill is the picture (fill mode 4).
  KwpFrame* createPictureFrame();
  // Floating or extra frames, fields beyond the placeholder, or numbering
  // definitions.
  bool hasObjects() const;
  // Selection marks of the floating frames: flags5 bit 2 (new) and
  // viewState bit 0 (marked). anyNewMark and anyFrameMarked look at the
  // frame with that id only when id is non-zero; the removers delete the
  // frames they take out.
  void clearNewMarks();
  bool anyNewMark(int32_t id) const;
  void removeNewMarked();
  void refreshNewMarked();
  void clearFrameMarks();
  bool anyFrameMarked() const;
  void removeMarkedFrames();
  void setRelayoutMarks(bool on);
  void clearPageMarks();
  void moveLinesToFlowPage();
  void markParagraphEdges(KwpLine* line);
  void finishLayout();
  // The loading session's layout of pages from..to: the next page to lay
  // out (m_nLayoutCursor) becomes to + 1, or 0 with load bit 1 set once the
  // layout reached the end; nothing more once whole-document layout ended.
  void relayoutRange(int32_t from, int32_t to);
  void relayoutStep(int32_t page);
  // Frame relayout passes on the current page set (KwpDocRelayout.cpp). A
  // frame is relayouted once per pass: flags1 bit 6 marks it done.
  void relayoutFrame(KwpPage* page, KwpFrame* frame);
  void relayoutFloatingFrames();
  void relayoutPageFrames(KwpPage* page);
  void relayoutFloatingOnPage(KwpPage* page);
  void relayoutPagesAfter(int32_t n);
  void relayoutAll();
  void relayoutHeaderFooter(KwpPage* page);
  void reattachFrames(KwpPage* page);
  // Relative heights of the objects anchored in a text-bearing frame.
  void applyRelativeSizes(KwpFrame* frame);
  // The continuous text view: relayout after a size change, one step of
  // 40,000 twips, and the nested-import limit of the HTML importer.
  void relayoutTextView();
  int32_t relayoutTextViewStep();
  int32_t isTextViewPastEnd();
  // Floating frames anchored to the paragraph or page take positions
  // relative to their anchor line and back (around export).
  void toAbsolutePositions();
  void fromAbsolutePositions();
  // Relative heights: an inline frame with relHeight -100..-1 takes that
  // share of its container's height (types 2: 320 screen pixels).
  void fitRelativeHeight(KwpFrame* frame, KwpFrame* container);
  // Lines below the last paragraph down to the lowest floating frame.
  void extendBelowFrames();
  // Slides.
  int32_t insertSlidePage(int32_t index);
  void initSlideOrder(int32_t count);
  int32_t getSlidePosition(int32_t page) const;
  // Slide commands on the current page set (KwpSlideCommands.cpp); they do
  // not record undo steps and leave m_slideOrder to the caller.
  bool duplicateSlide(int32_t n);
  // The copy slot (m_pCopiedSlide) takes a copy of slide n; paste inserts a
  // copy of it after slide n, and the slot keeps its slide.
  bool copySlide(int32_t n);
  bool pasteSlide(int32_t n);
  // Frees the copy slot and the copy's floating frames.
  void dropCopiedSlide();
  // Adds delta to the entries of m_slideOrder at least `from` (unsigned).
  void shiftSlideOrder(uint32_t from, int32_t delta);
  void setSlideOrderAt(int32_t position, int32_t value);
  // The 1-based position of the first entry at least n (unsigned), else 0.
  int32_t findSlideOrderPosition(uint32_t n) const;
  // A text box 7200 twips wide, centred on the view's current page.
  bool insertPageTextBox();
  // The caret's frame fits its text and is centred vertically on its page.
  void centreCaretFrame();

  // Paths and background.
  void setBasePath(const char* path);
  KrString getBasePath() const { return m_basePath; }
  KrString getSecondPath() const { return m_secondPath; }
  int32_t setBackground(const char* url, uint32_t colour, int32_t pictureId);

  // Modification and redraw.
  void setModified(bool on);
  bool isModified() const { return (m_state[2] & 0x04) != 0; }
  KrRect getVisibleRect() const;
  void requestRedraw(const KrRect* rect, bool clipToVisible);
  // The screen rectangles of the marked (selected) table cells on visible
  // pages, as int16 quadruples, at most capacity / 4 of them: the number.
  int32_t getCellMarkRects(int16_t* rects, int32_t capacity) {
    return m_tableSel.selectedCellRects(rects, capacity);
  }
  void redrawFrame(KwpFrame* frame);
  void redrawPageRect(KwpPage* page, const KrRect* rect);
  bool isInRedraw(const KrRect& rect, bool* outBelow, bool useVisible) const;
  bool isPartialRedraw() const;
  bool isDirtyValid() const { return (m_state[2] & 0x02) != 0; }
  void getViewScale(int32_t* outA, int32_t* outB) const;
  void setExtra(KwpObject* object);

  // Opening (KwpDocOpen.cpp). The type code of a path by its extension;
  // may set or clear the SMS flag.
  int32_t getTypeFromExtension(const char* path);
  // Opens a file into the document: 1, or 0 (m_nPageSizeCode -1). `job` is
  // the open job record of the loading session (may be null).
  int32_t openFile(void* job, const char* path, int32_t pageSizeCode, int32_t page);
  // The open with the page-size code 7 (none) and page 1: true when opened.
  bool openFile(const char* path, uint16_t* outValue, int32_t option);
  int32_t openByType(const char* path, int32_t type, int32_t page);
  int32_t continueLoading(int32_t page);
  int32_t openHtml(const char* path);
  // Presentations through the presentation loader, slides up to the page.
  int32_t openPresentation(const char* path, int32_t page);
  int32_t continueHtml();
  int32_t newDocument(void* job, int32_t type, int32_t pageSizeCode);
  int32_t newDocument(int32_t type, int32_t pageSizeCode) {
    return newDocument(nullptr, type, pageSizeCode);
  }
  void applyPageSizeCode(int32_t code);
  bool isLoaded() const { return (m_state[1] & 0x01) != 0; }
  // Names the loading session uses.
  int32_t loadUpToPage(int32_t page) { return continueLoading(page); }

  // Painting the visible pages (KwpDocPaint.cpp). contextState is the
  // painter state byte of the viewer; it becomes 2 when the paint is
  // incomplete. Rectangles in screen pixels.
  void paintVisiblePages(uint8_t* contextState, KrPainter* painter);
  void fillPageBackground(KrPainter* painter, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, uint32_t colour);
  bool isPenActive() const;
  bool isEraserMode() const;

  // Memo lookups (KwpHyperlinks.cpp). The open memos at a text position
  // (m_nOpenMemos, counted through the body text and the frames holding
  // the position) and whether it lies in memo m_nMemoId (m_bInMemo);
  // without a position m_nOpenMemos becomes count (at least 0).
  void computeMemoDepth(int32_t count, const KwpTextPos* position);
  // The text range of memo `id`, searched from the caret (forward, then
  // back) or from the start of the body text: 1 found, 0 not, -1 for id -1.
  int32_t findMemoRange(int32_t id, KwpTextPos* outStart, KwpTextPos* outEnd);

  // Memo anchors in tables (KwpMemoAnchors.cpp): with a table frame its
  // cells from the first (last), else the rest of the position's cell and
  // table; the id of the memo start found (the position moves there), -1.
  int32_t nextMemoStartInTable(KwpFrame* tableFrame, KwpTextPos* pos);
  int32_t prevMemoStartInTable(KwpFrame* tableFrame, KwpTextPos* pos);
  // Counts the memo anchors of a table or cell frame up to the stop
  // position (count up for starts, down for ends; inMemo follows m_nMemoId);
  // 1 when the stop position was reached.
  int32_t countOpenMemosOfFrame(KwpFrame* frame, const KwpTextPos& stop, int32_t* count,
                                int32_t* inMemo);

  // Memo editing helpers (KwpMemoEditing.cpp). The memos carried by pasted
  // lines get copies under new ids, their anchors renumbered; a start
  // anchor whose end is not in the same flow is dropped. The host hears
  // (1, id) for each memo that is present again.
  void adoptPastedMemos(KwpLinkedText* lines);
  // (1, id) to the host for every end anchor from the selection's anchor up
  // to the caret (selection mode only).
  void notifyMemosInSelection(const KwpCaret* caret);
  // (2, id) for every end anchor between the two positions.
  void notifyMemosRemoved(KwpLine* startLine, KwpLine* endLine, int32_t startOffset, int32_t endOffset);

  // Summary, word count and the writers (KwpDocSave.cpp).
  // Without `recount` the count of the last counting, else counted again.
  int32_t countWords(bool recount);
  // Title, author and last modifier as UTF-8 into three cleared 1,024-byte
  // buffers (at most 1,023 bytes each), the engine's page count and the
  // word count counted again. Always 1.
  int32_t getSummary(char* title, char* author, char* modifier, int32_t* page, int32_t* words);
  // Mask bit 0 title, 1 author, 2 last modifier (UTF-8 texts; an empty one
  // is not stored). Always 1.
  int32_t setSummary(int32_t mask, const char* title, const char* author, const char* modifier);
  // The plain-text file at `path` (through "<path>.qbk"): 1 written, 0 not
  // (the target then is as it was).
  int32_t saveAsText(const char* path);
  // The text of the flow from `firstLine` into the open file (a KrFile): 1
  // when every write succeeded.
  int32_t writeLinesAsText(void* file, KwpLine* firstLine);
  // The web archive at `path` through the HTML writer: its result, 0
  // without one.
  int32_t saveMht(const char* path);
  // The same with the floating frames at absolute positions around the
  // export (page layout).
  int32_t saveAsHtml(const char* path);

  // Note settings.
  KwpNoteSettings* getFootnoteSettings() { return &m_extras.footnotes; }
  KwpNoteSettings* getEndnoteSettings() { return &m_extras.endnotes; }

  // Record helpers.
  static void freeRecordArray(KrVector* array);
  static void freeRecordArrays(KrVector* array);

  // ---- members, in the order of the record ----
  KwpSectionLineVector m_sectionLines;  // lines carrying a section, page order
  KwpDocExtras m_extras;                // note settings and link ids
  // Layout's own state of the document (mutable: layout keeps it while it
  // reads the document).
  mutable KwpLayoutDocState m_layoutState;
  KrString m_basePath;                  // folder of the opened file
  KrString m_secondPath;
  KwpObject* m_pPackage;  // the OOXML package of the current load, owned
  KwpRangeList m_sections;
  KwpLinkStore m_linkStore;
  KwpFontTable m_fonts;
  KwpParaPropsPool m_paraProps;
  KwpCharPropsPool m_charProps;
  KwpStyleSheet m_styles;
  KwpFieldList m_fields;
  KwpDrawDefaults m_drawDefaults;
  // The two stored header and footer texts the standard presets compare
  // with (set by the importers and the view).
  KrString m_headerFooterPresets[2];
  KwpFrameList m_masterFrames;  // floating frames of m_printPages
  KwpFrameList m_floatFrames;   // anchored frames of the body pages
  KwpFrameList m_extraFrames;   // frames not anchored in body text
  KwpPageArray m_printPages;    // master pages (layout slides)
  KwpPageArray m_pages;         // pages or slides
  KwpMemoList m_memos;
  KwpPageArray m_flowPages;      // continuous layout
  KwpNumberingList m_numbering;  // list definitions of numbering ids
  PictureCache m_pictures;
  KwpView m_view;
  KwpOptionWord m_options;  // the document's own option word (GetPropFlag)
  KwpTableSelection m_tableSel;
  KwpCaret m_caret;
  // Where the next field cell goes: past the last field mark written.
  int32_t m_nFieldCursor = 0;
  KwpObjRing m_selFrames;  // selected frames, not owned
  KwpUndoManager m_undo;
  uint8_t m_flags[4];
  int32_t m_nBackgroundPicture;
  int32_t m_nZoom;
  uint32_t m_nBackgroundColour;
  KrRect m_frameMargins;
  int32_t m_nLayoutCursor;
  int32_t m_nLastFrameId;
  uint8_t m_bShowMemos;
  // The marker-icon switch: commented text of a text document shows the
  // icon of the environment's icon path beside its line (off until set).
  uint8_t m_bMarkerIcons = 0;
  // Two one-shot bytes, cleared by every refresh of the editing view.
  uint8_t m_oneShot[2] = {0, 0};
  KrRect m_memoRect;
  int32_t m_nMemoId;
  int32_t m_nOpenMemos;
  uint8_t m_bInMemo;
  int32_t m_nSerial;
  int32_t m_nDocType;
  int32_t m_nLoadedPages;
  KwpObject* m_pHwpImporter;  // owned
  KwpObject* m_pDocImporter;  // owned
  KwpObject* m_pTextLoader;   // owned
  KwpObject* m_pRtfImporter;  // owned
  KwpObject* m_pDocxLoader;   // owned
  KwpObject* m_pPresentationLoader = nullptr;  // owned
  KwpObject* m_pHtmlLoader;   // owned by m_pHtmlSource
  KwpObject* m_pHtmlSource;   // owned
  KrString m_path;
  uint8_t m_nViewKind;  // 1 documents, 3 presentations
  uint8_t m_state[4];
  // Bit 0 memos, bit 3 very large tables (kOptionLargeTables), bit 4 text
  // box guide lines drawn.
  uint8_t m_docOptions;
  static constexpr uint8_t kOptionLargeTables = 0x08;
  int16_t m_nPageSizeCode;
  // How the pages are bound: 0 on one side, 1 facing pages, 2 flipped at
  // the top.
  uint8_t m_nBinding = 0;
  // With binding: 1 when the odd pages are on its first side, else the
  // even ones (a spread's left page).
  uint8_t m_nBindingFirstSide = 0;
  int32_t m_nLoadStatus;
  // Protection: read-only (a Word 97 file is then read in place, without
  // a private copy), password-protected, write-reserved, read-only
  // recommended. The readers set them from the file.
  uint8_t m_bReadOnly = 0;
  // The editing lock as the file left it when the document opened (1: the
  // file locked it; the viewer's own lock, which editing clears, is 0).
  uint8_t m_bReadOnlyCopy = 0;
  uint8_t m_bPasswordProtected = 0;
  uint8_t m_bWriteReserved = 0;
  uint8_t m_bReadOnlyRecommended = 0;
  KwpViewport m_viewport;
  KrString m_urlBuffer;
  int32_t m_nSlideW;
  int32_t m_nSlideH;
  KrTypedArray<int32_t> m_slideOrder;
  KwpPage* m_pCopiedSlide;  // owned
  uint8_t m_bAutoAdvance;
  // The slide show follows the slides' timings (a presentation may switch
  // them off).
  uint8_t m_bUseTimings = 1;
  uint8_t m_bPenEdit;
  uint8_t m_viewerPaintBytes[2];
  KwpObject* m_pExtra;  // owned
  KwpHtmlHelper m_htmlHelper;
  int32_t m_nTextViewWidth;
  int32_t m_nTextViewHeight;
  int32_t m_nTextViewBaseWidth;
  KwpFrame* m_pImportFrame;  // borrowed
  int32_t m_nImportLimit;
  KwpChar m_scratchChar;
  int32_t m_nTextViewStep;
  uint8_t m_bRedrawOff;
  void* m_hSaveFile;
  KrRect m_dirty;  // accumulated redraw region, screen pixels
  // Counts every redraw request (also those refused while busy or with
  // redraws off): a screen painted before the last one may be out of date.
  uint32_t m_nRedrawRequests = 0;
  int32_t m_nFlowViewWord;
  KrRect m_clip1;
  KrRect m_clip2;
  int32_t m_nWordCount;
  void* m_pClipRegion;
  uint8_t m_bInkVisible;
  int32_t m_nPenDrawMode;
  struct PenSettings {
    int32_t mode;
    uint32_t colour;
    int32_t width;
    int32_t alpha;
    int32_t kind;
    int32_t words[2];
    uint8_t bytes[3];
  } m_pen;
  // Pen input: bit 6 (kPenStateDraw) pen drawing on pages, bit 3
  // (kPenStateMark) pen marking; the pen commands do nothing while both
  // are clear.
  static constexpr uint8_t kPenStateDraw = 0x40;
  static constexpr uint8_t kPenStateMark = 0x08;
  uint8_t m_nPenState = 0;
  // Bit 3 (kPenMarksHidden): the pen's marks are hidden.
  static constexpr uint8_t kPenMarksHidden = 0x08;
  uint8_t m_nPenDisplay = 0;
  // The pen-stroke state: the free drawing the pen tool finishes (0 none;
  // 1 a path clicked point by point, where two points make a line; 2 a path
  // of several strokes; 3 a single stroke) and the pen preset (1 to 66, 0
  // none) whose colour it takes.
  int32_t m_nFreeDrawKind = 0;
  int32_t m_nPenPresetIndex = 0;
  int32_t m_nFreeDrawWord = 0;
  // A pen path is being drawn: the view keeps the screen from before its
  // first point, and presses add to the path instead of starting anew.
  uint8_t m_bStrokeInProgress = 0;
  KwpObject* m_pDrawingFormats;  // owned
  int32_t m_nCompatLevel;
  class KrDocProperties* m_pProps;  // the summary record, owned; made on first use
  // The summary record, made when the document has none (null when memory
  // runs out).
  class KrDocProperties* summaryProperties();
  KrPoint m_origin;

 private:
  void resetPageSet(KwpPageArray* pages);
};
