// Undo and redo of the word-processor document: bounded stacks of entries,
// each entry owning the record of one edit, grouped into user-visible
// steps; saved edit positions that survive relayout; the text-span,
// marker-pair and replaced-string records with their capture functions and
// undo and redo routines.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrRect.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpMemo.h"
#include "kwp/base/KwpObject.h"

class KwpDoc;
class KwpFrame;
class KwpItemList;
class KwpLine;
class KwpSection;
class KwpLinkedText;
class KwpFrameList;
class KwpObjRing;
class KwpUndoStackingOrder;
class KwpView;
struct KwpTextPos;

// A stack of owned polymorphic objects with a limit: pushing onto a full
// stack deletes the oldest (bottom) element first. Index 0 is the bottom.
class BoundedStack {
 public:
  BoundedStack() = default;
  ~BoundedStack() { deleteAll(); }
  BoundedStack(const BoundedStack&) = delete;
  BoundedStack& operator=(const BoundedStack&) = delete;

  void setLimit(int32_t n) { m_nLimit = n > 0 ? n : 1; }
  int32_t limit() const { return m_nLimit; }
  int32_t count() const { return static_cast<int32_t>(m_items.size()); }
  bool isEmpty() const { return m_items.empty(); }
  KwpObject* at(int32_t i) const {
    return i >= 0 && i < count() ? m_items[static_cast<size_t>(i)] : nullptr;
  }
  KwpObject* top() const { return m_items.empty() ? nullptr : m_items.back(); }
  // Null is ignored; the element is answered (null when it could not be
  // stored, in which case it was deleted).
  KwpObject* push(KwpObject* element);
  // Removes the top; with deleteIt it is deleted and the answer must not be
  // used. Null when empty.
  KwpObject* pop(bool deleteIt);
  // Removes slots without deleting them.
  void removeRange(int32_t index, int32_t count);
  void deleteAll();

 private:
  std::vector<KwpObject*> m_items;  // owned
  int32_t m_nLimit = 100;
};

// The saved position of an edit, free of object addresses: the frame by
// type, page and id, the line by its paragraph within the frame's text and
// the offset from that paragraph's start.
struct KwpUndoItem {
  uint8_t frameType = 0;
  int32_t pageNumber = 0;
  int32_t frameId = 0;
  int32_t lineKey = 0;    // the line's group reference
  int32_t lineIndex = 0;  // paragraph within the frame's text
  int32_t charOffset = 0; // offset from the paragraph's start

  KwpUndoItem() = default;
  void clear() { *this = KwpUndoItem(); }
  void copy(const KwpUndoItem& other) { *this = other; }
  bool isSet() const { return frameType != 0 && pageNumber >= 1; }
  // 1, or 0 for a missing document, frame or line or a line outside the
  // frame's text.
  int32_t init(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int32_t index);
  // Finds the line and offset again; 1, or 0 when any step finds nothing.
  int32_t resolve(KwpDoc* doc, KwpTextPos* out, int32_t flags) const;
  bool equals(const KwpUndoItem& other) const;
  // 0 for length above 29999 or another line; otherwise by this offset o
  // against other's p: 1 o = p, 2 o = p + length, 3 inside, 4 o = p - length.
  int32_t compareSpan(const KwpUndoItem& other, int32_t length) const;
};

// Saved positions of places met in text order, as KwpUndoItem::init gives
// them: in the body text each is counted on from the one before (one walk
// over the text in all, where init walks from the text's start every
// time). Places elsewhere, or before the last one, take init. forget()
// whenever lines may have been rebuilt or removed since the last place.
class KwpUndoPlaceTracker {
 public:
  // 1, or 0 as init answers.
  int32_t place(KwpDoc* doc, KwpLine* line, int32_t index, KwpUndoItem* out);
  void forget() { m_line = nullptr; }

 private:
  KwpLine* m_line = nullptr;  // the last place's line, in the body text
  int32_t m_para = 0;         // its paragraph
  int32_t m_base = 0;         // the offset of its first cell in the paragraph
};

// One recorded edit: its kind, whether it continues the step below it, and
// its record (owned).
class KwpUndoEntry : public KwpObject {
 public:
  KwpUndoEntry(int32_t k, KwpObject* r) : kind(k), record(r) {}
  ~KwpUndoEntry() override { delete record; }
  KwpUndoEntry(const KwpUndoEntry&) = delete;
  KwpUndoEntry& operator=(const KwpUndoEntry&) = delete;

  int32_t kind;
  int8_t continues = 0;
  KwpObject* record;
};

// Typed, inserted or deleted characters (kinds 2000 and 2003): the
// position, the count and, while the characters are out of the text, their
// copy.
class KwpUndoTextSpan : public KwpObject {
 public:
  KwpUndoTextSpan() = default;
  ~KwpUndoTextSpan() override;
  KwpUndoTextSpan(const KwpUndoTextSpan&) = delete;
  KwpUndoTextSpan& operator=(const KwpUndoTextSpan&) = delete;

  KwpUndoItem position;
  int32_t count = 0;
  uint8_t mergeable = 1;  // for deletions: 1 forward, 0 backward
  KwpItemList* text = nullptr;  // owned
};

// A marker pair inserted or removed (kinds 2048, 2049): both positions,
// copies of both marker cells, and the index of the start marker's item in
// the document's link list (-1 when it has none).
class KwpUndoCharPair : public KwpObject {
 public:
  KwpUndoCharPair() = default;
  KwpUndoItem start;
  KwpUndoItem end;
  KwpChar startChar{0, 0};
  KwpChar endChar{0, 0};
  int32_t namedIndex = -1;
  uint8_t single = 0;  // one cell marks both ends
};

// Characters typed over in overwrite mode (kind 2059): the characters the
// typing replaced and how many stand in their place now; undo and redo
// exchange the saved characters with those at the position, so the record
// then holds the ones it took out.
class KwpUndoOverwrite : public KwpObject {
 public:
  KwpUndoOverwrite() = default;
  ~KwpUndoOverwrite() override;
  KwpUndoOverwrite(const KwpUndoOverwrite&) = delete;
  KwpUndoOverwrite& operator=(const KwpUndoOverwrite&) = delete;

  KwpUndoItem position;
  int32_t savedCount = 0;    // characters in `saved`
  int32_t presentCount = 0;  // characters at the position now
  KwpItemList* saved = nullptr;  // owned
};

// A string replaced at a position (kind 2069): the string now in the text
// and the one it replaced, each at most 260 units.
class KwpUndoReplaceString : public KwpObject {
 public:
  static constexpr int32_t kMaxUnits = 260;
  KwpUndoReplaceString() = default;
  KwpUndoItem position;
  uint16_t oldText[kMaxUnits + 1] = {};
  uint16_t newText[kMaxUnits + 1] = {};
  int32_t oldLength = 0;
  int32_t newLength = 0;
};

// Where a floating frame stood, to put it back there: its id, whether it
// has an anchor cell and that cell's position, for a frame that wraps text
// the anchor line and offset it named, the page number, the offset below
// its paragraph, its anchor offsets, rectangle and the two wrap bits of
// flags0.
class KwpUndoFrameState : public KwpObject {
 public:
  KwpUndoFrameState() = default;
  int32_t frameId = 0;
  uint8_t anchored = 0;
  KwpUndoItem anchor;  // the anchor cell
  KwpUndoItem second;  // the anchor line and offset of a wrapping frame
  int32_t pageNumber = 0;
  int32_t paragraphOffsetY = 0;
  int32_t anchorOffsetX = 0;
  int32_t anchorOffsetY = 0;
  KrRect rect;
  uint8_t wrap = 0;  // flags0 bits 4-5
};

// A range of text taken out of the document (kind 2004): both ends and,
// while the text is out, its lines (link, note, field and memo marks among
// their cells; later note numbers close the gap and open it again) and the
// frames anchored in it (tables and pictures too), each with the state it
// is put back in.
class KwpUndoRange : public KwpObject {
 public:
  KwpUndoRange() = default;
  ~KwpUndoRange() override;
  KwpUndoRange(const KwpUndoRange&) = delete;
  KwpUndoRange& operator=(const KwpUndoRange&) = delete;

  KwpUndoItem start;
  KwpUndoItem end;
  KwpLinkedText* removed = nullptr;  // owned
  // The floating frames anchored in the range while it is out of the
  // document (their anchor lines and pages forgotten; put back as their
  // states say).
  KwpFrameList* frames = nullptr;  // owned
  std::vector<KwpUndoFrameState*> frameStates;  // owned: one per frame held
  // The text of the footnotes and endnotes the range's references name,
  // out with them (numbered 1.. in the order of the references); owned.
  KwpLinkedText* footnotes = nullptr;
  KwpLinkedText* endnotes = nullptr;
  // A section whose first line is in `removed` stays in the document with
  // the text after the range while the range is out; it goes back to that
  // line (borrowed, owned by `removed`) when the range comes back.
  KwpSection* keptSection = nullptr;
  KwpLine* sectionHome = nullptr;
};

// A memo's content before an edit (kind 2105), exchanged with the memo's
// present content by undo and redo.
class KwpUndoMemo : public KwpObject {
 public:
  KwpUndoMemo() = default;
  KwpMemo memo;
};

// A record without data of its own (markers, step records).
class KwpUndoMark : public KwpObject {};

// The entries of one command that makes more records than a step may hold
// (a replace-all, a list over many paragraphs): undone from the last to the
// first, redone in order.
class KwpUndoBatch : public KwpObject {
 public:
  KwpUndoBatch() = default;
  ~KwpUndoBatch() override;
  KwpUndoBatch(const KwpUndoBatch&) = delete;
  KwpUndoBatch& operator=(const KwpUndoBatch&) = delete;

  std::vector<KwpUndoEntry*> entries;  // owned
};

enum : int32_t {
  kKwpUndoTyping = 2000,
  kKwpUndoPaste = 2001,
  kKwpUndoDeleteChars = 2003,
  kKwpUndoDeleteRange = 2004,
  kKwpUndoInsertRange = 2007,
  kKwpUndoObjectMove = 2008,
  kKwpUndoMarkerPairInserted = 2048,
  kKwpUndoMarkerPairRemoved = 2049,
  kKwpUndoOverwrite = 2059,
  kKwpUndoReplaceString = 2069,
  kKwpUndoMemo = 2105,
  kKwpUndoStepMarker = 2115,
  kKwpUndoBatch = 2121,
};

class KwpUndoManager {
 public:
  static constexpr int32_t kCap = 300;
  static constexpr int32_t kMaxSteps = 10;

  explicit KwpUndoManager(int32_t limit = kCap);
  ~KwpUndoManager();
  KwpUndoManager(const KwpUndoManager&) = delete;
  KwpUndoManager& operator=(const KwpUndoManager&) = delete;

  // Forgets every undo and redo step; while an undo or redo runs only asks
  // for the reset, which makes that undo or redo fail.
  void resetUndoData();
  // Stores a record as a new entry (the manager owns it from now on, also
  // when it answers false). False for a null record.
  bool record(int32_t kind, KwpObject* record);
  // The provisional push of drags: replaces the previous provisional entry.
  bool push(int32_t kind, KwpObject* record);
  // Whether the newest entry is still the provisional one of a push (no
  // record, undo or redo came after it).
  bool provisionalTop() const { return m_bProvisionalTop != 0; }
  // Keeps the provisional entry as a step of its own: the next push starts
  // a new one instead of replacing it.
  void settleProvisionalTop() { m_bProvisionalTop = 0; }
  // Answers the previous value.
  bool setGrouping(bool on);
  bool grouping() const { return m_bGrouping != 0; }
  void setDiscardMode(bool on) { m_bDiscard = on ? 1 : 0; }
  bool canUndo() const { return !m_undo.isEmpty() && isIdle(); }
  bool canRedo() const { return !m_redo.isEmpty() && isIdle(); }
  bool canCancel() const;
  // 1 on success, 0 otherwise (nothing to undo, busy, no routine for the
  // kind, or a routine that failed); doc is the document whose edits these
  // are, view may be null.
  int32_t undo(KwpDoc* doc, KwpView* view);
  int32_t redo(KwpDoc* doc, KwpView* view);

  // ---- capture functions ----
  // Typing: merges into the top typing record when the new characters
  // follow it directly; a count dropping to 0 removes the entry.
  bool recordTyping(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int32_t index, int32_t count,
                    bool mayMerge);
  bool recordInsert(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int32_t index, int32_t count);
  // Removes count characters at the index (into the following lines too)
  // and records them, merging with the top deletion record when the delete
  // continues it in the same direction. False with nothing removed.
  bool recordDeleteChars(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int32_t index, int32_t count,
                         bool forward);
  // The string now at the position and the one it replaced (each cut to
  // 260 units).
  bool recordReplaceString(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int32_t index,
                           const uint16_t* oldText, int32_t oldLength, const uint16_t* newText,
                           int32_t newLength);
  // The same at a position already saved.
  bool recordReplaceString(const KwpUndoItem& where, const uint16_t* oldText, int32_t oldLength,
                           const uint16_t* newText, int32_t newLength);
  // Cuts the range from (startLine, startIndex) to (endLine, endIndex) into
  // the record (its text taken out of the document). False with nothing
  // changed: a bad range, or one holding an object that cannot leave with it.
  // The order of the floating-frame list that holds the ring's first
  // frame, with each frame's placement bits (KwpUndoObjects.cpp); null for
  // an empty ring, a frame in no list or too long a list.
  static KwpUndoStackingOrder* captureStackingOrder(const KwpObjRing* ring);
  static bool captureRange(KwpDoc* doc, KwpLine* startLine, KwpLine* endLine, int32_t startIndex,
                           int32_t endIndex, KwpUndoRange* record);
  // Deletes the range recording it (kind 2004); without a record made the
  // range is deleted all the same and the history dropped. 1 when deleted;
  // 0, nothing changed, for a range whose object cell names a frame that
  // cannot leave with it (the cell would dangle).
  int32_t deleteRangeRecorded(KwpDoc* doc, KwpLine* startLine, KwpLine* endLine,
                              int32_t startIndex, int32_t endIndex);
  // Lines inserted from start (saved before the insertion) to (endLine,
  // endIndex): kind 2007, taken out on undo and put back on redo.
  // `kind` names the step (a table inserted at the caret is 2056).
  bool recordInsertedRange(KwpDoc* doc, const KwpUndoItem& start, KwpLine* endLine,
                           int32_t endIndex, int32_t kind = kKwpUndoInsertRange);
  // Overwrite mode: the two newest steps, made since the undo stack held
  // `countBefore` entries, a forward deletion and the typing at its place,
  // become one overwrite step (kind 2059). False, nothing changed, when the
  // steps are not those (the deletion joined an earlier one, nothing was
  // deleted, a batch is open).
  bool foldOverwrite(int32_t countBefore);
  int32_t undoCount() const { return m_undo.count(); }
  // The memo with the id as it is before an edit; a change right after
  // another change of the same memo joins its step.
  bool recordMemo(KwpDoc* doc, int32_t memoId);
  // A marker pair: the start marker at (startLine, startIndex), the end
  // marker at (endLine, endIndex) (the same cell for a one-cell pair).
  static KwpUndoCharPair* captureCharPair(KwpDoc* doc, KwpLine* startLine, int32_t startIndex,
                                          KwpLine* endLine, int32_t endIndex);

  // ---- batches ----
  // Between beginBatch and the matching endBatch (they nest) every record
  // goes into one batch, which endBatch records as a single entry (kind
  // 2121); a reset meanwhile drops the batch too.
  void beginBatch();
  void endBatch();
  bool inBatch() const { return m_pBatch != nullptr; }

  // While set (KwpUndoPlaceScope), inserted and deleted characters take
  // their saved places from the tracker: an edit that goes forward through
  // the text, its lines staying, counts each place on from the last one.
  KwpUndoPlaceTracker* placeTracker() const { return m_pPlaces; }
  KwpUndoPlaceTracker* setPlaceTracker(KwpUndoPlaceTracker* tracker) {
    KwpUndoPlaceTracker* old = m_pPlaces;
    m_pPlaces = tracker;
    return old;
  }

  // ---- inspection ----
  const BoundedStack& undoStack() const { return m_undo; }
  const BoundedStack& redoStack() const { return m_redo; }
  // The newest entry (the batch's while one is open).
  KwpUndoEntry* topUndo() const {
    if (m_pBatch != nullptr) return m_pBatch->entries.empty() ? nullptr : m_pBatch->entries.back();
    return static_cast<KwpUndoEntry*>(m_undo.top());
  }
  KwpUndoEntry* topRedo() const { return static_cast<KwpUndoEntry*>(m_redo.top()); }
  bool isIdle() const { return m_bBusy == 0 && m_bResetRequested == 0; }

 private:
  BoundedStack m_undo;
  BoundedStack m_redo;
  uint8_t m_bBusy = 0;
  uint8_t m_bResetRequested = 0;
  uint8_t m_bProvisionalTop = 0;
  uint8_t m_bGrouping = 0;
  uint8_t m_bGroupStartPending = 0;
  uint8_t m_bDiscard = 0;
  uint8_t m_bRedoMark = 0;
  KwpUndoBatch* m_pBatch = nullptr;  // owned while open
  int32_t m_nBatchDepth = 0;
  uint8_t m_bBatchBroken = 0;
  KwpUndoPlaceTracker* m_pPlaces = nullptr;  // borrowed, see setPlaceTracker
  // The saved place of (line, index): from the tracker while one is set.
  int32_t savePlace(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int32_t index, KwpUndoItem* out);

  void trimHistory();
  // Removes the newest entry (of the open batch, else of the undo stack).
  void popTop(bool deleteIt);
  int32_t apply(KwpDoc* doc, KwpView* view, KwpUndoEntry* entry, bool redo);
  void markChanged(KwpDoc* doc);
  void finishView(KwpDoc* doc, KwpView* view);
};

// For its life the history counts the places of inserted and deleted
// characters on from each other (see setPlaceTracker); the caller's edits
// go forward through the text and leave its lines in place.
class KwpUndoPlaceScope {
 public:
  explicit KwpUndoPlaceScope(KwpUndoManager* history)
      : m_pHistory(history), m_pPrevious(history != nullptr ? history->setPlaceTracker(&m_places) : nullptr) {}
  ~KwpUndoPlaceScope() {
    if (m_pHistory != nullptr) m_pHistory->setPlaceTracker(m_pPrevious);
  }
  KwpUndoPlaceScope(const KwpUndoPlaceScope&) = delete;
  KwpUndoPlaceScope& operator=(const KwpUndoPlaceScope&) = delete;

 private:
  KwpUndoPlaceTracker m_places;
  KwpUndoManager* m_pHistory;
  KwpUndoPlaceTracker* m_pPrevious;
};

// The records made while it lives go into one undo step; the grouping is
// put back as it was when it goes. A null manager groups nothing.
class KwpUndoGroup {
 public:
  explicit KwpUndoGroup(KwpUndoManager* history)
      : m_pHistory(history), m_bPrevious(history != nullptr && history->setGrouping(true)) {}
  ~KwpUndoGroup() {
    if (m_pHistory != nullptr) m_pHistory->setGrouping(m_bPrevious);
  }
  KwpUndoGroup(const KwpUndoGroup&) = delete;
  KwpUndoGroup& operator=(const KwpUndoGroup&) = delete;

 private:
  KwpUndoManager* m_pHistory;
  bool m_bPrevious;
};
