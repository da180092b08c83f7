// KwpLine: one laid-out line of a paragraph: an owned array of 4-byte cells,
// the index of its paragraph record in the document pool, its position and
// extents, and four flag bytes. A paragraph is the run of lines from one
// flagged first-of-paragraph to the next flagged last-of-paragraph; the walks
// below follow the text flow across frames (KwpLinkedText::next / prev).
#pragma once

#include <cstdint>

#include "common/arrays/KrTypedArray.h"
#include "kwp/base/KwpObject.h"
#include "kwp/model/text/KwpCellPositions.h"
#include "kwp/model/text/KwpChar.h"

struct KrRect;

class KwpDoc;
class KwpFrame;
class KwpItemList;
class KwpLinkedText;
class KwpPage;
class KwpPageProps;
class KwpSection;

// Flag selectors of getFlag / setFlag.
enum KwpLineFlag : int32_t {
  kKwpLineHasObjects = 1,
  kKwpLineHasLinks = 2,
  kKwpLineHasNoteRefs = 3,
  kKwpLineHasMarks4 = 4,
  kKwpLineFieldMarks = 5,
  kKwpLineParaPos = 6,  // 1 first of paragraph, 2 last, 3 both
  kKwpLineTables = 7,
  kKwpLineNeedsLayout = 8,
  kKwpLineFlag9 = 9,
  kKwpLinePositionsValid = 10,
  kKwpLineFlag11 = 11,
  kKwpLineHasMarks2 = 12,
  kKwpLineHasMarks8 = 13,
  kKwpLineMemoStarts = 14,
  kKwpLineMemoEnds = 15,
};

constexpr int32_t kKwpLineUnplaced = -9999;

class KwpLine : public KwpObject {
 public:
  KwpLine();
  // The copy: unlinked, without cells (see the .cpp for what it keeps).
  explicit KwpLine(const KwpLine& source);
  ~KwpLine() override;
  KwpLine& operator=(const KwpLine&) = delete;

  // Flags.
  int32_t getFlag(int32_t selector) const;
  void setFlag(int32_t selector, int32_t value);
  bool isParaStart() const { return (m_nFlags0 & 0x40) != 0; }
  bool isParaEnd() const { return (m_nFlags0 & 0x80) != 0; }
  bool needsLayout() const { return (m_nFlags2 & 0x01) != 0; }
  bool isSectionBreak() const { return (m_nFlags3 & 0x80) != 0; }
  void setSectionBreak(bool on);
  bool getState0() const { return (m_nState & 0x01) != 0; }
  void setState0(bool on) { setState(0, on); }
  bool getState1() const { return (m_nState & 0x02) != 0; }
  bool getState2() const { return (m_nState & 0x04) != 0; }
  void setState2(bool on) { setState(2, on); }
  bool getState3() const { return (m_nState & 0x08) != 0; }
  void setState3(bool on) { setState(3, on); }
  bool getState4() const { return (m_nState & 0x10) != 0; }
  void setState4(bool on) { setState(4, on); }
  bool getState5() const { return (m_nState & 0x20) != 0; }
  void setState5(bool on) { setState(5, on); }

  // Cells.
  KwpItemList* cells() const { return m_pCells; }
  // Gives the line an owned cell array (the previous one is deleted).
  void setCells(KwpItemList* cells);
  int32_t getCount() const;
  // An estimate of the line's height before layout: the first character's
  // height (200 without a record) plus the paragraph's line spacing
  // (written to outExtra) and its space before and after; an inline object
  // taller than the spacing decides instead.
  int32_t estimateHeight(int32_t paraIndex, const KwpChar* first, double* outExtra) const;

  // ---- objects anchored in the line (object cells: kind 3, code = frame id) ----
  // A frame is inline when flags1 bits 0-1 are set, floating otherwise; it
  // wraps when its floating-object value (flags0 bits 4-5) is 1 or 2. A cell
  // whose frame is not found counts as floating and not wrapping.
  KwpChar* firstObjectCell() const;
  KwpChar* lastObjectCell() const;
  // The cell indexes of table anchors; unless force, 0 when the line may
  // hold no objects.
  int32_t collectTableAnchors(KwpDoc* doc, KrTypedArray<uint16_t>* outIndexes, bool force) const;
  // The first table anchored here (its anchor line and index corrected);
  // object cells of frames that no longer exist are removed on the way.
  KwpFrame* findTableAnchor(KwpDoc* doc, bool force);
  bool hasInlineTable() const;
  bool hasInlinePicture() const;
  // Exactly one inline object (of the frame type, any type for 0) and no
  // text before the first paragraph mark; outIndex receives its index.
  bool findSingleInlineObject(int32_t* outIndex, uint8_t type) const;
  bool isObjectOnlyLine(KwpDoc* doc) const;
  bool isObjectsThenParaMark(KwpDoc* doc) const;
  // Cached in the state word (0x1000 computed, 0x2000 the answer).
  bool hasWrappingObjects();
  // Walking backwards, frame is met before any floating frame that wraps.
  bool isLastWrappingObject(const KwpFrame* frame) const;
  // Widths (with left and right outer margins) of the left-flowing objects
  // among the first n cells.
  int32_t leftFlowingWidth(int32_t n) const;
  // How far line-relative floating objects of this and up to 21 earlier lines
  // reach below this line; how far those of this line reach above it.
  int32_t spaceBelowForObjects(KwpDoc* doc);
  int32_t spaceAboveForObjects(KwpDoc* doc) const;
  // Moves rect below the page-relative wrapping objects it overlaps.
  void pushBelowWrappedObjects(KrRect* rect) const;
  // The line of body text this line's frame is anchored in (through text
  // boxes and table cells, at most 16 steps); null when the chain breaks.
  KwpLine* getBodyAnchorLine();
  // The rectangle of a floating object anchored in this line, from its
  // anchor relations and offsets (KwpLineObjectRect.cpp); grown by its
  // outer margins and shape extents when asked. Empty without a frame.
  void computeObjectRect(KrRect* outRect, KwpFrame* frame, bool withDistances, bool withExtents);
  // Reading order and table anchors (KwpLineReading.cpp).
  // Moves the line's first table anchor to index 0 when it anchors the table
  // with the id (the cells before it move up by one).
  void moveTableAnchorToFront(KwpDoc* doc, int32_t tableId);
  // The first cell anchors a table whose earlier part ends the previous line
  // of the flow, laid out in another frame; outX takes that line's last
  // cell position.
  bool continuesTable(KwpDoc* doc, int32_t* outX);
  // The next line to read: into a table anchored in the next body line, from
  // the end of a cell to the cell below, else on after the table; null at
  // the end (chains of nested tables end after 64 steps).
  KwpLine* nextInReadingOrder(KwpDoc* doc);
  KwpChar* getAt(int32_t i) const;
  KwpChar* getFirst() const;
  KwpChar* getLast() const;
  KwpChar* firstVisibleCell(bool skipLabels) const;
  bool mayHoldObjects() const;
  bool isBlank() const;
  bool endsWithCode11() const;
  bool endsWithLineBreak() const;
  bool containsParaMark() const;
  bool isEmptyParaLine() const;
  int32_t getHeight() const;

  // Paragraphs and flow.
  KwpLine* getParaStart();
  KwpLine* getParaEnd();
  KwpLine* firstInFlow();
  KwpLine* lastInFlow();
  KwpLine* lastInList();
  KwpLine* nextInFlow() const;
  KwpLine* prevInFlow() const;
  void setLevel(int32_t level);
  int32_t getLevel(KwpDoc* doc);
  bool isIndentWide(KwpDoc* doc);
  bool isRightToLeft() const;
  KwpLine* getLayoutStart();
  KwpLine* firstPendingBefore();
  KwpLine* earliestPendingBefore();
  KwpLine* nextPending();
  KwpLine* lineBeforeNextPending();
  void markFollowingPending();
  void markPrevParaPending(KwpDoc* doc);
  int32_t countOverflowBefore(KwpDoc* doc);

  // Numbering labels.
  bool paraStartsWithLabel();
  KwpChar* firstLabelCell();
  int32_t getLabelLength();
  void markLabelCells(int32_t n);

  // Lifetime and links.
  // Unlinks the line from its ring (when it has one) and deletes it.
  void destroy();
  KwpSection* getSection() const { return m_pExtras != nullptr ? m_pExtras->section : nullptr; }
  // Owned; the previous record is not touched (sections manage themselves).
  void setSectionRecord(KwpSection* section);
  KwpSection* takeSectionRecord();
  KwpPage* getPage() const;
  // Sections and section breaks (KwpLineSection.cpp).
  // Stores the record and registers (non-null) or unregisters (null) the
  // line with the document; the previous record is not deleted.
  void setSection(KwpSection* section);
  int32_t getSectionOption() const;
  bool endsWithPageBreak() const;
  bool endsWithColumnBreak() const;
  bool endsWithPageOrColumnBreak() const;
  bool endsWithNewPageSection() const;
  bool endsWithContinuousSection() const;
  bool endsFrameWithBreak() const;
  void applySectionBreak(KwpDoc* doc, KwpSection* section);
  void applyFirstSection(KwpDoc* doc, KwpSection* section);
  void applyNewPageSection(KwpDoc* doc, KwpSection* section);
  void applyContinuousSection(KwpDoc* doc, KwpSection* section);
  KwpFrame* makeContinuousColumns(KwpDoc* doc, KwpPageProps* props, KwpSection* section);
  void refreshPageSetup(KwpDoc* doc, KwpPage* page);
  KwpDoc* getDoc() const;
  KwpFrame* ownerFrame() const;
  void applyContextSpacing(KwpDoc* doc);

  // The two further arrays layout fills: the starts of the wrap segments (0)
  // when the line has more than one, and the shaped codes (1) of a shaped
  // line. Most lines have neither, so the pair is made only when one of
  // them is. runArray answers null while array k is empty; makeRunArray
  // answers it, empty or not (null only for k other than 0 and 1).
  const KrTypedArray<int32_t>* runArray(int32_t k) const;
  KrTypedArray<int32_t>* makeRunArray(int32_t k);
  void clearRunArrays();
  // A word stored and copied with the line for layout (0 unless set).
  int32_t layoutWord() const { return m_pExtras != nullptr ? m_pExtras->layoutWord : 0; }
  void setLayoutWord(int32_t word);
  // The id of the tagged item (a note or a comment) the line belongs to; 0
  // for none.
  int32_t tagWord() const { return m_pExtras != nullptr ? m_pExtras->tag : 0; }
  void setTagWord(int32_t tag);

  // ---- fields (packed: a long document holds one line record a line) ----
  KwpLinkedText* m_pOwner;  // the ring holding the line; null while unlinked
  KwpLine* m_pNext;
  KwpLine* m_pPrev;

 private:
  KwpItemList* m_pCells;  // owned; null in a sentinel

 public:
  int32_t m_nParaIndex;
  int32_t m_nParaStyleId;
  int32_t m_nTop;
  int32_t m_nExtentA;
  int32_t m_nExtentB;
  int32_t m_nIndentWidth;
  uint8_t m_nFlags0;
  uint8_t m_nFlags1;
  uint8_t m_nFlags2;
  uint8_t m_nFlags3;
  int32_t m_nGroupRef;
  int32_t m_nNumberingId;
  int32_t m_nStartX;
  // One position per cell plus the line's end, filled by layout.
  KwpCellPositions m_cellX;

 private:
  // What few lines have: the section record of a line that ends a section
  // (owned), the two arrays of runArray and the layout word.
  struct Extras {
    KWP_ENGINE_HEAP_NEW
    KwpSection* section = nullptr;
    KrTypedArray<int32_t> arrays[2];
    int32_t layoutWord = 0;
    int32_t tag = 0;
  };
  Extras* m_pExtras = nullptr;  // owned, null while the line has none of them
  Extras* extras();

 public:
  uint16_t m_nState;
  uint8_t m_nAuxByte;
  // Lists: the mark of a paragraph where its list starts again (renumbering
  // stops there) and the paragraph's computed number.
  uint8_t m_bListRestart = 0;
  uint16_t m_nListNumber = 0;

 private:
  void setState(int bit, bool on);
  KwpChar* paraFirstLineCell();
};
