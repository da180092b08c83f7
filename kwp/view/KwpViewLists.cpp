// The view's bullets and numbering commands. A list label is text: the
// number (or bullet) cells at the paragraph's start, marked as numbering
// cells (kind 0, flag 8), and one separator cell after them (a tab, flag 8
// too). The paragraph's lines carry the list id, the level and the
// computed number. Each command records its undo first: the paragraph
// attributes of the paragraphs it touches, then the label cells it takes
// out and puts in, all within the caller's undo step.
#include <algorithm>
#include <new>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/styles/KwpNumberLevel.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/model/styles/KwpNumberingList.h"
#include "kwp/model/undo/KwpUndoFormat.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/layout/KwpTextPositions.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/view/KwpViewLists.h"

namespace {

// Cap on the walks over linked paragraphs and lines: 1 << 20 is 1,048,576 steps. Loops that use it
// come to an end even when the chain of lines does not lead to the paragraph they wait for.
constexpr int32_t kMaxParagraphs = 1 << 20;
// Longest label in cells, separator not counted. Callers hold the text in zero-filled buffers of
// 258 units and tell the formatters 257, so a label of 256 units still has its closing zero, which
// insertLabel stops at.
constexpr int32_t kMaxLabel = 256;
// Step of the plain indent commands, in the unit of leftIndent. Divided by 20, as increaseIndent
// does for its limit, it is 17 points.
constexpr int32_t kPlainIndentStep = 340;

// Holder that hangs on the environment state through m_pListPresets. KwpListPreset casts that
// pointer back to this type without a check, so nothing else may be stored there.
class ListPresets : public KwpObject {
 public:
  KwpNumberingList lists;  // bullets 1-6 at 0-5, numberings 11-17 at 6-12
};

// The level sits in the upper four bits of m_nFlags2: 0x35 gives 3. Values 9 to 15 fit the bits
// but are no level and read as 0, so 0xA0 gives 0. Code that must tell such a value from a real 0
// has to read the bits itself, as takeListsOff does.
int32_t levelOf(const KwpLine* line) {
  const int32_t level = (line->m_nFlags2 >> 4) & 15;
  return level > 8 ? 0 : level;
}

// Writes the level on the line passed in. Callers pass a paragraph's first line, the one levelOf
// is asked about; setParagraphListLevel later brings the paragraph's other lines to the same
// level.
void setLevelBits(KwpLine* line, int32_t level) { line->setLevel(level & 15); }

// The format of level 0 decides for the whole definition. A null definition or one without a level
// 0 is not a bullet list, so callers handle it as numbering.
bool isBulletList(const KwpNumbering* n) {
  const KwpNumberLevel* l = n != nullptr ? n->getLevel(0) : nullptr;
  return l != nullptr && (l->format == kKwpNumberFormatNone || l->format == kKwpNumberFormatBullet);
}

// The flags must equal 8 exactly; a cell with a further flag set is ordinary text here. The
// separator tab passes the test too, so a run of such cells covers the label together with its
// tab.
bool isLabelCell(const KwpChar* c) {
  return c != nullptr && c->getKind() == kKwpCharText && c->getFlags() == 8;
}

// First line of the following paragraph, or null for a null line or at the end of the flow. Any
// line of a paragraph will do as the start.
KwpLine* nextParagraph(KwpLine* line) {
  KwpLine* end = line != nullptr ? line->getParaEnd() : nullptr;
  return end != nullptr ? end->nextInFlow() : nullptr;
}

// Steps over the paragraph's start to the last line of the one before, then back to that one's
// first line. Null at the beginning of the flow.
KwpLine* prevParagraph(KwpLine* line) {
  KwpLine* start = line != nullptr ? line->getParaStart() : nullptr;
  KwpLine* before = start != nullptr ? start->prevInFlow() : nullptr;
  return before != nullptr ? before->getParaStart() : nullptr;
}

// A paragraph of its paragraph mark alone.
bool onlyParagraphMark(KwpLine* start) {
  return start->isParaEnd() && start->getCount() == 1 && start->getAt(0)->code == 10;
}

// Has to run before the first change, because it saves the attributes as they are now. If saving
// fails the undo data is reset, so the edits that follow are not stacked on a history that lacks
// this step.
void recordParagraphs(KwpDoc* doc, KwpLine* first, KwpLine* last, bool record) {
  if (!record || doc == nullptr || KwpUndoFormat::recordingOff()) return;
  if (!KwpUndoFormat::recordParaFormat(doc, first, last)) doc->m_undo.resetUndoData();
}

// The properties of the paragraph's first character, made plain for label
// text: no highlight, no underline or shadow (no super- or subscript on a
// slide).
KwpCharProps plainListProps(KwpDoc* doc, KwpLine* start) {
  // A paragraph with no visible cell takes record 0 of the document's character properties as its
  // base.
  const KwpChar* first = start->firstVisibleCell(true);
  KwpCharProps p = first != nullptr ? first->record() : doc->m_charProps.recordAt(0);
  p.kind = 0;
  p.kindFlags = 0;
  p.hasBackColour = 0;
  p.style = static_cast<uint16_t>(p.style & ~(kKwpStyleUnderline | kKwpStyleShadow));
  p.underlineStyle = 1;
  p.underlineColour = 0xFFFFFFFFu;
  if (doc->isPresentation()) p.style = static_cast<uint16_t>(p.style & ~(kKwpStyleSuperscript | kKwpStyleSubscript));
  return p;
}

}  // namespace

// The presets are built on the first request and kept by the environment state; callers get a
// pointer into that shared set and must not free it. Kind 6 gives index 5, kind 11 gives 6 and
// kind 17 gives 12. Kinds 7 to 10 and others out of range give null, as do a missing environment
// and failed memory.
const KwpNumbering* KwpListPreset(int32_t kind) {
  KwpEnvState* env = KwpEnvState::current();
  if (env == nullptr) return nullptr;
  if (env->m_pListPresets == nullptr) {
    ListPresets* made = nullptr;
    try {
      made = new ListPresets();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    const KrString face = env->m_defaultFontName;
    made->lists.addBuiltinBullets(face);
    made->lists.addBuiltinNumberings(face);
    // Stored after both groups are in, since the index arithmetic below relies on bullets first
    // and numberings after them.
    env->m_pListPresets = made;
  }
  const KwpNumberingList& lists = static_cast<ListPresets*>(env->m_pListPresets)->lists;
  if (kind >= 1 && kind <= 6) return lists.getAt(kind - 1);
  if (kind >= 11 && kind <= 17) return lists.getAt(6 + kind - 11);
  return nullptr;
}

// ---- pieces ----

void KwpView::stripNumberText(KwpLine* line) {
  if (line == nullptr || m_pDoc == nullptr) return;
  KwpLine* start = line->getParaStart();
  // The label need not begin at cell 0: numberInsertIndex gives its place, and the run of label
  // cells is counted from there. insertLabel asks the same function, so a new label goes where the
  // old one stood.
  const int32_t at = KwpLayout::numberInsertIndex(start);
  int32_t n = 0;
  while (at + n < start->getCount() && isLabelCell(start->getAt(at + n))) ++n;
  if (n == 0) return;
  KwpLayout::deleteChars(m_pDoc, start, at, n, true, !KwpUndoFormat::recordingOff());
  // The caret follows the text it stood in. With the label at 0 and 3 cells removed, offset 5
  // becomes 2, while offset 2, inside the label, is held at 0. The index went with the old offset
  // and is set to -1.
  if (caret != nullptr && caret->caretLine == start && caret->caretOffset > at) {
    caret->caretOffset = std::max(at, caret->caretOffset - n);
    caret->caretIndex = -1;
  }
  // The anchor counts in text selection mode alone, so it is moved just there, by the same rule as
  // the caret.
  if (caret != nullptr && caret->mode == kKwpCaretText && caret->anchorLine == start &&
      caret->anchorOffset > at) {
    caret->anchorOffset = std::max(at, caret->anchorOffset - n);
    caret->anchorIndex = -1;
  }
}

// Gives a paragraph its list, level and indents but leaves the label cells alone; callers strip
// the old label before and insert the new one after. Returns the level's left indent. Refused
// input gives 0, which can also be a real indent, so the result does not tell success from
// failure.
int32_t KwpView::setParagraphListLevel(KwpLine* line, const KwpNumbering* numbering, int32_t level,
                                       bool registerList, bool continueList) {
  if (line == nullptr || numbering == nullptr || level < 0 || level > 8 || line->ownerFrame() == nullptr ||
      m_pDoc == nullptr || paraPropsPool == nullptr) {
    return 0;
  }
  KwpLine* start = line->getParaStart();
  setLevelBits(start, level);
  int32_t listId = start->m_nNumberingId;
  // List ids are the index in the document's numbering table plus 1, which leaves 0 for "no list".
  // Without registration the paragraph keeps the id it has, even if the definition passed in is
  // another one.
  if (registerList) {
    const int32_t at = m_pDoc->m_numbering.findOrAdd(*numbering);
    if (m_pDoc->m_numbering.getAt(at) != nullptr) listId = at + 1;
  }
  const int32_t indent = numbering->levelLeftIndent(level);
  if (continueList) {
    KwpLine* before = prevParagraph(start);
    // Same list, same level and same paragraph properties as the paragraph before: the indents
    // already agree, so no new property record is needed.
    if (before != nullptr && before->m_nNumberingId == listId && levelOf(before) == level &&
        before->m_nParaIndex == start->m_nParaIndex) {
      // Continues the paragraph before: the indents stay, the list is taken.
      start->m_nNumberingId = listId;
      return indent;
    }
  }
  KwpParaProps p = paraPropsPool->getAt(start->m_nParaIndex);
  p.firstIndent = numbering->levelFirstIndent(level);
  // A bullet level with a left indent of 0 does not overwrite the paragraph's own left indent;
  // numberings and non-zero indents do.
  if (!(isBulletList(numbering) && indent == 0)) p.leftIndent = indent;
  const int32_t index = paraPropsPool->findOrAdd(p);
  KwpLine* end = start->getParaEnd();
  // The lines of a paragraph each carry their own copy of these attributes, so all are written up
  // to the paragraph's end. The lower four bits of m_nFlags2 hold other state and are kept: 0x35
  // at level 2 becomes 0x25. The pending mark is what relayoutPendingLines later works from.
  for (KwpLine* l = start; l != nullptr; l = l->nextInFlow()) {
    l->m_nParaIndex = index;
    l->m_nNumberingId = listId;
    l->m_nFlags2 = static_cast<uint8_t>((l->m_nFlags2 & 0x0F) | (level << 4));
    KwpLineState::setPending(l, true);
    if (l == end) break;
  }
  return indent;
}

// Counts back from the paragraph to find the number at a level, which may be its own level or one
// above it. For entries at levels 0, 1, 1 and this one at level 1, the count starts at 1, two
// entries raise it to 3, and the numbered entry at level 0 ends the walk: the result is 3.
int32_t KwpView::getListNumber(KwpLine* line, int32_t level, int32_t lineLevel) {
  if (line == nullptr) return 0;
  KwpLine* start = line->getParaStart();
  const int32_t id = start->m_nNumberingId;
  int32_t count = level == lineLevel ? 1 : 0;
  // A restarted paragraph keeps the number stored on it; nothing above it matters.
  if (level == lineLevel && start->m_bListRestart != 0 && start->m_nListNumber > 0) return start->m_nListNumber;
  const ListNumberMemo& memo = m_listMemo;
  const KwpNumbering* list = id != 0 && m_pDoc != nullptr ? m_pDoc->m_numbering.getAt(id - 1) : nullptr;
  int32_t budget = kMaxParagraphs;
  for (KwpLine* q = prevParagraph(start); q != nullptr && budget-- > 0; q = prevParagraph(q)) {
    // Plain paragraphs and those of other lists are stepped over, so a list counts on across them.
    // With id 0 nothing matches, and the result is 1.
    if (q->m_nNumberingId != id || id == 0) continue;
    const int32_t l = levelOf(q);
    if (l < level) {
      // Only a numbered entry above restarts the count; bullets and
      // entries without a number leave it running.
      const KwpNumberLevel* entry = list != nullptr ? list->getLevel(l) : nullptr;
      // A level with no definition counts as numbered and so ends the walk.
      const bool numbered = entry == nullptr ||
                            (entry->format != kKwpNumberFormatNone && entry->format != kKwpNumberFormatBullet);
      if (numbered) break;
      continue;
    }
    if (l != level) continue;
    // The walk from q on would give q's own number.
    if (memo.on && q == memo.line && memo.id == id && memo.level == level) return count + memo.number;
    // An entry with a restart closes the count with its stored number: a restart at 5, one entry
    // after it, then this paragraph give 1 + 1 + 5 = 7.
    if (q->m_bListRestart != 0 && q->m_nListNumber > 0) return count + q->m_nListNumber;
    ++count;
  }
  // A level above the paragraph's own that no paragraph before has used
  // counts from 1.
  return count > 0 ? count : 1;
}

// For its life numbering goes down the text: each paragraph numbered is
// remembered with its number (see KwpView::m_listMemo).
class KwpListNumberMemoScope {
 public:
  // Keeps the view's memo and starts an empty one; the destructor puts the old one back. Scopes
  // can therefore nest, as when applyNumbering calls renumberFollowing while its own scope is
  // still open. The view must outlive the scope.
  explicit KwpListNumberMemoScope(KwpView* view) : m_pView(view), m_saved(view->m_listMemo) {
    view->m_listMemo = KwpView::ListNumberMemo();
    view->m_listMemo.on = true;
  }
  ~KwpListNumberMemoScope() { m_pView->m_listMemo = m_saved; }
  KwpListNumberMemoScope(const KwpListNumberMemoScope&) = delete;
  KwpListNumberMemoScope& operator=(const KwpListNumberMemoScope&) = delete;
  // The paragraph is done: its number as the walk now gives it.
  void done(KwpLine* start) {
    // To be called once the paragraph's list id, level, number and restart flag are final, because
    // the count reads them all. A paragraph without a list leaves the earlier memo standing, as
    // the count steps over it too.
    const int32_t id = start->m_nNumberingId;
    if (id == 0) return;
    const int32_t level = levelOf(start);
    // Asked before the memo is overwritten, so this count can itself lean on the paragraph
    // remembered last.
    const int32_t number = m_pView->getListNumber(start, level, level);
    KwpView::ListNumberMemo& memo = m_pView->m_listMemo;
    memo.line = start;
    memo.id = id;
    memo.level = level;
    memo.number = number;
  }

 private:
  KwpView* m_pView;
  KwpView::ListNumberMemo m_saved;
};

// Works out the counter of each level the label shows, stores the paragraph's own number on its
// lines and writes the label as zero-ended text to out, which must hold 257 units. A start other
// than 0 replaces the count at the paragraph's own level. Returns 1 if there is a label, otherwise
// 0. The paragraph's list id and level must already be set.
int32_t KwpView::buildNumberText(KwpLine* line, const KwpNumbering* numbering, int32_t start, uint16_t* out,
                                 int32_t, int32_t) {
  if (line == nullptr || numbering == nullptr || out == nullptr) return 0;
  out[0] = 0;
  KwpLine* p = line->getParaStart();
  const int32_t level = levelOf(p);
  int32_t counters[KwpNumbering::kMaxLevels];
  // Levels outside the chain worked out below stay at 1, so buildLabel finds no unset counter.
  std::fill(counters, counters + KwpNumbering::kMaxLevels, 1);
  // The chain is the run of levels whose numbers appear together. With level 2 and a chain from 0,
  // three counters are worked out; for document type 3 just the paragraph's own level is.
  const int32_t first = m_pDoc != nullptr && m_pDoc->m_nDocType == 3 ? level : numbering->chainStart(level);
  if (level < first) return 0;
  for (int32_t l = first; l <= level; ++l) {
    counters[l] = l == level && start != 0 ? start : getListNumber(p, l, level);
  }
  if (counters[level] == 0) return 0;
  // The stored number has 16 bits. Without the cap 70000 would wrap round to 4464; with it 65535
  // is stored. The label itself is built from the uncapped counter.
  const uint16_t number = static_cast<uint16_t>(std::min(counters[level], 65535));
  for (KwpLine* l = p; l != nullptr; l = l->nextInFlow()) {
    l->m_nListNumber = number;
    if (l->isParaEnd()) break;
  }
  return numbering->buildLabel(m_pDoc, out, kMaxLabel + 1, level, counters, true, true) > 0 ? 1 : 0;
}

// Sets the first-line indent so that the label hangs to the left of the text. The index is the
// cell position just after the separator, so the layout's offset there is the label's width with
// its tab. Returns 1 when the indent was set, 0 when the input does not allow it.
int32_t KwpView::fitNumberingIndentAt(KwpLine* line, int32_t index) {
  if (line == nullptr || m_pDoc == nullptr || line->ownerFrame() == nullptr || paraPropsPool == nullptr) return 0;
  KwpLine* start = line->getParaStart();
  // A line waiting for layout is laid out first; when that moved the line
  // after it, the text goes on from there.
  if (start->needsLayout()) {
    const KwpLine* next = start->nextInFlow();
    // The next line's top is copied now, because formatting may free that line. Afterwards the old
    // pointer is compared but not followed.
    const int32_t nextTop = next != nullptr ? next->m_nTop : 0;
    KwpLayout::formatLine(m_pDoc, start, true, true, false);
    // Formatting may take the next line's text back onto this one and free
    // that line: the line that follows now is asked, not the one before.
    KwpLine* after = start->nextInFlow();
    if (after != nullptr && (after != next || after->m_nTop != nextTop)) KwpLayout::formatLinesFrom(m_pDoc, after, 0);
  }
  KwpLine* before = prevParagraph(start);
  KwpParaProps p = paraPropsPool->getAt(start->m_nParaIndex);
  // An entry right after one of the same list and level takes over its first-line indent, so
  // labels of different width, such as 9 and 10, still line up.
  if (before != nullptr && before->m_nNumberingId == start->m_nNumberingId && start->m_nNumberingId != 0 &&
      levelOf(before) == levelOf(start)) {
    p.firstIndent = paraPropsPool->getAt(before->m_nParaIndex).firstIndent;
  } else {
    int32_t width = 0;
    // If the line still waits for layout or the index lies past its end, there is no width to
    // measure. It stays 0 and the minimum below applies.
    if (!start->needsLayout() && index <= start->getCount()) {
      if (start->isRightToLeft() && index >= 1) {
        // Right to left: from the separator's start to the furthest
        // character position of the line.
        const int32_t separator = KwpLayout::getCharOffset(m_pDoc, start, index - 1);
        int32_t furthest = separator;
        for (int32_t i = 0; i <= start->getCount(); ++i)
          furthest = std::max(furthest, KwpLayout::getCharOffset(m_pDoc, start, i));
        width = furthest - separator;
      } else {
        width = KwpLayout::getCharOffset(m_pDoc, start, index) - KwpLayout::getCharOffset(m_pDoc, start, 0);
      }
    }
    // Negative, as the first line starts left of the others. A width of 250 gives -400, a width of
    // 620 gives -620.
    p.firstIndent = -std::max(width, 400);
  }
  setParagraphPropsIndex(paraPropsPool->findOrAdd(p), start);
  return 1;
}

// Takes the list attributes off a paragraph and stores the level passed in. The label cells are
// not touched, so stripNumberText has to be called as well.
void KwpView::clearParagraphList(KwpLine* line, int32_t level) {
  if (line == nullptr || paraPropsPool == nullptr) return;
  KwpLine* start = line->getParaStart();
  // For a paragraph without a list the index is -1, and the code counts on getAt answering null
  // for it, as the other lookups by list id do.
  const KwpNumbering* n = m_pDoc != nullptr ? m_pDoc->m_numbering.getAt(start->m_nNumberingId - 1) : nullptr;
  KwpParaProps p = paraPropsPool->getAt(start->m_nParaIndex);
  const int32_t l = levelOf(start);
  if (n != nullptr) {
    // Indents are cleared where they match the list's level, so a left indent that was set to
    // another value stays. A negative first-line indent goes in any case: fitNumberingIndentAt
    // sets it to the label's measured width, which need not equal the definition's value.
    if (p.firstIndent == n->levelFirstIndent(l) || p.firstIndent < 0) p.firstIndent = 0;
    if (p.leftIndent == n->levelLeftIndent(l)) p.leftIndent = 0;
  } else if (p.firstIndent < 0) {
    p.firstIndent = 0;
  }
  const int32_t index = paraPropsPool->findOrAdd(p);
  KwpLine* end = start->getParaEnd();
  for (KwpLine* x = start; x != nullptr; x = x->nextInFlow()) {
    x->m_nNumberingId = 0;
    x->m_nListNumber = 0;
    x->m_bListRestart = 0;
    x->m_nParaIndex = index;
    x->m_nFlags2 = static_cast<uint8_t>((x->m_nFlags2 & 0x0F) | ((level & 15) << 4));
    KwpLineState::setPending(x, true);
    if (x == end) break;
  }
}

// Finds the list that the indent commands act on: the first paragraph with a list definition
// between the two ends of the selection, or the caret's paragraph. It need not be the first
// paragraph of the range. Null and level 0 when there is none.
const KwpNumbering* KwpView::currentNumbering(int32_t* outLevel) {
  if (outLevel != nullptr) *outLevel = 0;
  if (caret == nullptr || caret->caretLine == nullptr || m_pDoc == nullptr || m_pDoc->m_numbering.getCount() == 0) {
    return nullptr;
  }
  KwpLine* from = caret->caretLine->getParaStart();
  KwpLine* to = from;
  if (caret->mode == kKwpCaretText && caret->anchorLine != nullptr) {
    KwpLine* a = caret->anchorLine;
    int32_t ai = caret->anchorOffset;
    KwpLine* b = caret->caretLine;
    int32_t bi = caret->caretOffset;
    // The caret may stand before the anchor, so the two ends are put in text order before walking
    // downwards.
    KwpLayout::orderPositions(&a, &ai, &b, &bi, nullptr, nullptr);
    from = a->getParaStart();
    to = b->getParaStart();
  }
  int32_t budget = kMaxParagraphs;
  for (KwpLine* p = from; p != nullptr && budget-- > 0; p = nextParagraph(p)) {
    if (const KwpNumbering* n = m_pDoc->m_numbering.getAt(p->m_nNumberingId - 1)) {
      if (outLevel != nullptr) *outLevel = levelOf(p);
      return n;
    }
    if (p == to) break;
  }
  return nullptr;
}

namespace {

// Puts the label text and its separator at the paragraph's number place;
// the number of cells inserted.
int32_t insertLabel(KwpDoc* doc, KwpLine* start, const uint16_t* text, const KwpCharProps& labelProps,
                    const KwpCharProps& separatorProps) {
  const int32_t at = KwpLayout::numberInsertIndex(start);
  const bool record = !KwpUndoFormat::recordingOff();
  const uint16_t labelIndex = doc->m_charProps.findOrAdd(labelProps);
  int32_t n = 0;
  while (n < kMaxLabel && text[n] != 0) {
    KwpChar c{0, 0};
    c.set(text[n], labelIndex, kKwpCharText, 8);
    // When an insertion fails, the cells already in place stay and their count is returned.
    // Callers shift the caret by that count, so it must match what really went in.
    if (KwpLayout::insertChar(doc, start, at + n, c, record) == 0) return n;
    ++n;
  }
  KwpChar sep{0, 0};
  sep.set(9, doc->m_charProps.findOrAdd(separatorProps), kKwpCharText, 8);
  if (KwpLayout::insertChar(doc, start, at + n, sep, record) == 0) return n;
  return n + 1;
}

// Counterpart of the caret correction in stripNumberText. A caret exactly at the insertion point
// moves too: with the label at 0 and 3 cells inserted, offset 0 becomes 3, so typing goes on after
// the label.
void shiftCaret(KwpCaret* caret, KwpLine* start, int32_t at, int32_t by) {
  if (caret == nullptr || by == 0) return;
  if (caret->caretLine == start && caret->caretOffset >= at) {
    caret->caretOffset += by;
    caret->caretIndex = -1;
  }
  if (caret->mode == kKwpCaretText && caret->anchorLine == start && caret->anchorOffset >= at) {
    caret->anchorOffset += by;
    caret->anchorIndex = -1;
  }
}

// The caret's paragraphs: the caret's, or from the selection's first to its
// last (a selection ending at a paragraph's start leaves it out).
bool paragraphsOf(KwpCaret* caret, KwpLine** first, KwpLine** last) {
  if (caret == nullptr || caret->caretLine == nullptr) return false;
  // With a plain caret both ends are the same paragraph, and callers use first == last to tell
  // this case from a range. Modes other than caret and text selection are refused below.
  if (caret->mode == kKwpCaretInsert) {
    *first = *last = caret->caretLine->getParaStart();
    return true;
  }
  if (caret->mode != kKwpCaretText || caret->anchorLine == nullptr) return false;
  KwpLine* a = caret->anchorLine;
  int32_t ai = caret->anchorOffset;
  KwpLine* b = caret->caretLine;
  int32_t bi = caret->caretOffset;
  KwpLayout::orderPositions(&a, &ai, &b, &bi, nullptr, nullptr);
  *first = a->getParaStart();
  KwpLine* endStart = b->getParaStart();
  if (bi == 0 && b->isParaStart() && endStart != *first) endStart = prevParagraph(endStart);
  *last = endStart != nullptr ? endStart : *first;
  return true;
}

}  // namespace

// ---- commands ----

void KwpView::applyNumbering(const KwpNumbering* numbering, int32_t start, bool continueList,
                             bool recordUndo) {
  // The order for each paragraph matters. The label's look is read first, the old label goes out,
  // list and level are set, the text is made from them and inserted, then caret and indent follow
  // its length. The restart flag and the memo come last, ready for the next paragraph's count.
  KwpDoc* doc = m_pDoc;
  KwpLine *first = nullptr, *last = nullptr;
  if (doc == nullptr || numbering == nullptr || !paragraphsOf(caret, &first, &last)) return;
  caret->clearMark();
  const bool bullets = isBulletList(numbering);
  // Bullets are recorded whatever the caller asked for; numberings just on request, since the
  // indent commands record the paragraphs themselves before they change the level.
  recordParagraphs(doc, first, last, recordUndo || bullets);
  // The labels are put in paragraph by paragraph down the text, no line
  // laid out meanwhile: their saved places and their numbers count on from
  // each other.
  KwpUndoPlaceScope places(&doc->m_undo);
  KwpListNumberMemoScope numbers(this);
  KwpLine* edited = nullptr;
  int32_t budget = kMaxParagraphs;
  bool firstParagraph = true;
  for (KwpLine* p = first; p != nullptr && budget-- > 0;) {
    KwpLine* next = nextParagraph(p);
    const bool isLast = p == last;
    // Holds for a range only. A single empty paragraph at the caret does get its label.
    if (first != last && onlyParagraphMark(p)) {
      // An empty paragraph of a range gets no label.
      if (isLast) break;
      p = next;
      continue;
    }
    // At the caret the label starts from the paragraph's own first
    // character (or the number text of the list it continues); over a
    // range from each paragraph's plain list properties, and a number
    // text there takes none of the list's own character settings.
    const bool range = caret->mode == kKwpCaretText;
    const bool rtl = p->isRightToLeft();
    auto markRtl = [rtl](KwpCharProps* c) {
      if (rtl) c->extFlags = static_cast<uint8_t>(c->extFlags | kKwpExtRightToLeft);
    };
    KwpCharProps plain = plainListProps(doc, p);
    markRtl(&plain);
    KwpCharProps separator = plain;
    separator.eastAsianFont = separator.latinFont = 0;
    KwpCharProps label = separator;
    if (!range) {
      bool fromPrevious = false;
      KwpCharProps base;
      if (continueList) {
        KwpLine* before = prevParagraph(p);
        if (before != nullptr && before->m_nNumberingId != 0 && isLabelCell(before->firstLabelCell())) {
          base = before->firstLabelCell()->record();
          fromPrevious = true;
        }
      }
      if (!fromPrevious) {
        const KwpChar* own = isLabelCell(p->firstLabelCell()) ? p->firstLabelCell() : p->firstVisibleCell(true);
        if (own == nullptr) break;  // nothing to take the label's look from
        base = own->record();
      }
      base.kind = 0;
      base.kindFlags = 0;
      markRtl(&base);
      separator = base;
      separator.eastAsianFont = separator.latinFont = 0;
      label = base;
      if (bullets) {
        numbering->makeBulletProps(&label, fromPrevious, false);
      } else {
        numbering->makeBulletProps(&label, false, true);
      }
    } else if (bullets) {
      const KwpChar* own = p->firstVisibleCell(true);
      label = own != nullptr ? own->record() : plain;
      label.kind = 0;
      label.kindFlags = 0;
      markRtl(&label);
      numbering->makeBulletProps(&label, false, false);
    }
    // Comes after the properties were read, since the paragraph's old label cells may be where the
    // look was taken from.
    stripNumberText(p);
    // The level is taken from the paragraph, not from a parameter: the indent commands set the
    // level bits first and then call this method to rebuild the label.
    const int32_t level = levelOf(p);
    const int32_t oldId = p->m_nNumberingId;
    setParagraphListLevel(p, numbering, level, true, false);
    // Changing the list at the caret carries the entries below along. Entries of other lists are
    // skipped, and a restart or another paragraph style ends the walk. This step moves just the
    // id; renumberFollowing later rewrites the labels of numbered entries.
    if (!continueList && p->m_nNumberingId != oldId && oldId != 0 && first == last) {
      // The list's other paragraphs follow the new definition.
      int32_t more = kMaxParagraphs;
      for (KwpLine* q = nextParagraph(p); q != nullptr && more-- > 0; q = nextParagraph(q)) {
        if (q->m_bListRestart != 0 || q->m_nParaStyleId != p->m_nParaStyleId) break;
        if (q->m_nNumberingId != oldId) continue;
        for (KwpLine* l = q; l != nullptr; l = l->nextInFlow()) {
          l->m_nNumberingId = p->m_nNumberingId;
          KwpLineState::setPending(l, true);
          if (l->isParaEnd()) break;
        }
      }
    }
    // A bullet is formatted from level 0 whatever the paragraph's level. For numbers the start
    // value goes to the first paragraph handled; the rest pass 0 and count on from it.
    uint16_t text[kMaxLabel + 2] = {};
    const bool made =
        bullets ? numbering->getLevel(0) != nullptr &&
                      numbering->getLevel(0)->formatLabel(text, kMaxLabel + 1, 1, true, true) > 0
                : buildNumberText(p, numbering, firstParagraph ? start : 0, text, 1, 0) != 0;
    if (made) {
      const int32_t at = KwpLayout::numberInsertIndex(p);
      const int32_t inserted = insertLabel(doc, p, text, label, separator);
      shiftCaret(caret, p, at, inserted);
      fitNumberingIndentAt(p, at + inserted);
    }
    // Set before the memo is taken, because getListNumber trusts a stored start value only with
    // this flag. With start 5 the first paragraph keeps 5 and the next one counts 1 + 5 = 6.
    for (KwpLine* l = p; l != nullptr; l = l->nextInFlow()) {
      l->m_bListRestart = firstParagraph && start >= 1 && !bullets ? 1 : 0;
      if (l->isParaEnd()) break;
    }
    numbers.done(p);
    edited = p;
    firstParagraph = false;
    if (isLast || next == nullptr) break;
    p = next;
  }
  KwpLine* lastHandled = edited;
  // Numbered entries below the range have new predecessors now and must be counted again. Bullets
  // carry no number, so nothing below depends on them.
  if (edited != nullptr && !bullets) {
    if (KwpLine* r = renumberFollowing(edited, nullptr, recordUndo)) lastHandled = r;
  }
  (void)lastHandled;
  KwpLayout::relayoutPendingLines(doc, first, 8);
  doc->setModified(true);
  caret->syncToView();
}

void KwpView::applyBullets(const KwpNumbering* numbering, bool continueList) {
  applyNumbering(numbering, 0, continueList, true);
}

// A preset of 1 or more is chosen and remembered; a lower value applies the remembered one again.
// Preset 3 is stored as index 2 and applied as kind 3. Preset 9 gives index 8, which is out of
// range and falls back to the first bullet.
void KwpView::cycleBulletPreset(int32_t preset) {
  if (caret == nullptr || (caret->mode != kKwpCaretInsert && caret->mode != kKwpCaretText)) return;
  KwpEnvState* env = KwpEnvState::current();
  if (env == nullptr) return;
  int32_t index = env->m_nBulletPreset;
  if (preset >= 1) index = preset - 1;
  if (index >= 6 || index < 0) index = 0;
  env->m_nBulletPreset = index;
  applyBullets(KwpListPreset(index + 1), false);
}

namespace {

// Takes the label and the list off every paragraph from first to last that
// the test lets through; the number taken off.
template <class Test>
int32_t takeListsOff(KwpView* view, KwpDoc* doc, KwpLine* first, KwpLine* last, int32_t badLevel,
                     Test wanted) {
  int32_t n = 0;
  int32_t budget = kMaxParagraphs;
  for (KwpLine* p = first; p != nullptr && budget-- > 0;) {
    KwpLine* next = nextParagraph(p);
    const KwpNumbering* def = doc->m_numbering.getAt(p->m_nNumberingId - 1);
    if (def != nullptr && wanted(def)) {
      view->stripNumberText(p);
      // Reads the raw bits, not levelOf, so that a value from 9 to 15 can be replaced by the
      // caller's choice instead of turning into 0.
      const int32_t level = (p->m_nFlags2 >> 4) & 15;
      view->clearParagraphList(p, level < 9 ? level : badLevel);
      ++n;
    }
    if (p == last || next == nullptr) break;
    p = next;
  }
  return n;
}

}  // namespace

void KwpView::removeBullets() {
  KwpDoc* doc = m_pDoc;
  KwpLine *first = nullptr, *last = nullptr;
  if (doc == nullptr || !paragraphsOf(caret, &first, &last)) return;
  caret->clearMark();
  recordParagraphs(doc, first, last, true);
  const bool caretOnly = first == last;
  // A level out of range becomes 0 at the caret and 1 over a range.
  takeListsOff(this, doc, first, last, caretOnly ? 0 : 1,
               [caretOnly](const KwpNumbering* n) { return caretOnly || isBulletList(n); });
  KwpLayout::relayoutPendingLines(doc, first, 8);
  if (KwpFrame* f = caret->currentFrame()) f->setViewBit4(true, false);
  doc->setModified(true);
  caret->syncToView();
}

// At the caret the paragraph's list is removed whatever its kind; over a range bullet paragraphs
// are left as they are. The result is 1 even when there was nothing to do.
int32_t KwpView::removeNumbering() {
  KwpDoc* doc = m_pDoc;
  KwpLine *first = nullptr, *last = nullptr;
  if (doc == nullptr || !paragraphsOf(caret, &first, &last)) return 1;
  caret->clearMark();
  // Grouping ties the attribute record, the removed labels and the renumbering below into one undo
  // step. The earlier setting is put back before the layout.
  const bool previous = doc->m_undo.setGrouping(true);
  recordParagraphs(doc, first, last, true);
  const bool caretOnly = first == last;
  takeListsOff(this, doc, first, last, 1,
               [caretOnly](const KwpNumbering* n) { return caretOnly || !isBulletList(n); });
  // Entries under the removed ones close the gap: in a list 1 to 4, taking the second out turns 3
  // and 4 into 2 and 3.
  renumberFollowing(last, nullptr, true);
  doc->m_undo.setGrouping(previous);
  KwpLayout::relayoutPendingLines(doc, first, 8);
  doc->setModified(true);
  caret->syncToView();
  return 1;
}

// Rebuilds the labels of the list paragraphs after the given one, which itself is not changed.
// Returns the last paragraph rebuilt, or the start of the given one if there was none;
// tidyListAfterDelete uses that to see whether anything happened.
KwpLine* KwpView::renumberFollowing(KwpLine* line, const KwpCharProps* props, bool recordUndo) {
  KwpDoc* doc = m_pDoc;
  if (doc == nullptr || line == nullptr) return line;
  KwpLine* from = line->getParaStart();
  const int32_t style = from->m_nParaStyleId;
  KwpLine* handled = from;
  // Down the text, paragraph by paragraph (see applyNumbering).
  KwpUndoPlaceScope places(&doc->m_undo);
  KwpListNumberMemoScope numbers(this);
  int32_t budget = kMaxParagraphs;
  for (KwpLine* p = nextParagraph(from); p != nullptr && budget-- > 0; p = nextParagraph(p)) {
    // Another paragraph style or a restarted entry ends the run, since numbers from a restart on
    // do not depend on what stands above. Paragraphs without a list are merely stepped over.
    if (p->m_nParaStyleId != style || p->m_bListRestart != 0) break;
    const KwpNumbering* def = doc->m_numbering.getAt(p->m_nNumberingId - 1);
    if (def == nullptr) continue;
    const bool bullets = isBulletList(def);
    // A bullet reads the same wherever it stands, so it is redone just when its line has to be
    // laid out anyway.
    if (bullets && !p->needsLayout()) continue;
    recordParagraphs(doc, p, p, recordUndo);
    KwpCharProps base = plainListProps(doc, p);
    // The label's fonts come from the caller or else from the label now in place, which is why
    // they are read before it is stripped.
    if (props != nullptr) {
      base.eastAsianFont = props->eastAsianFont;
      base.latinFont = props->latinFont;
    } else if (const KwpChar* label = p->firstLabelCell()) {
      base.eastAsianFont = label->record().eastAsianFont;
      base.latinFont = label->record().latinFont;
    }
    stripNumberText(p);
    // A numbered paragraph keeps its list id; a bullet's definition is looked up in the table
    // again and the id set from it.
    setParagraphListLevel(p, def, levelOf(p), bullets, false);
    uint16_t text[kMaxLabel + 2] = {};
    const bool made =
        bullets ? def->getLevel(0) != nullptr && def->getLevel(0)->formatLabel(text, kMaxLabel + 1, 1, true, true) > 0
                : buildNumberText(p, def, 0, text, 1, 0) != 0;
    if (made) {
      const int32_t at = KwpLayout::numberInsertIndex(p);
      const int32_t inserted = insertLabel(doc, p, text, base, base);
      shiftCaret(caret, p, at, inserted);
      fitNumberingIndentAt(p, at + inserted);
    }
    KwpLineState::setPending(p, true);
    numbers.done(p);
    handled = p;
  }
  return handled;
}

namespace {

// True if one more step fits the frame's width. With a left indent of 680 and a first indent of 0
// the frame must be wider than 1020. A hanging, negative first indent leaves more room. A line
// without a frame has none.
bool hasRoom(const KwpLine* start, const KwpParaProps& p) {
  const KwpFrame* f = start->ownerFrame();
  if (f == nullptr) return false;
  const int32_t extent = f->m_rect.right - f->m_rect.left;
  return extent > p.leftIndent + p.firstIndent + kPlainIndentStep;
}

}  // namespace

namespace {

// A numbered list over a range moves one level when every paragraph agrees
// with the first in its level, its paragraph properties or its list (one
// that differs in all three ends the command); 0 when nothing could move.
int32_t stepRangeLevels(KwpView* view, KwpDoc* doc, const KwpNumbering* n, KwpLine* first, KwpLine* last,
                        int32_t step, bool recordUndo) {
  const int32_t level = levelOf(first);
  const int32_t para = first->m_nParaIndex;
  const int32_t id = first->m_nNumberingId;
  int32_t budget = kMaxParagraphs;
  for (KwpLine* p = first; p != nullptr && budget-- > 0; p = nextParagraph(p)) {
    // Checked for the full range before anything is recorded or changed, so a refusal leaves no
    // undo step behind.
    if (levelOf(p) != level && p->m_nParaIndex != para && p->m_nNumberingId != id) return 0;
    if (p == last) break;
  }
  recordParagraphs(doc, first, last, recordUndo);
  budget = kMaxParagraphs;
  for (KwpLine* p = first; p != nullptr && budget-- > 0; p = nextParagraph(p)) {
    // Levels stop at the ends: an entry at 8 stays at 8 when the others move deeper, one at 0
    // stays when they move out.
    setLevelBits(p, std::clamp(levelOf(p) + step, 0, 8));
    if (p == last) break;
  }
  // Passes no recording, as the old attributes were saved above. Saving here would store the
  // levels already moved.
  view->applyNumbering(n, 0, false, false);
  doc->setModified(true);
  return 1;
}

}  // namespace

// Three cases: one numbered paragraph goes a level deeper, a numbered range goes through
// stepRangeLevels, and plain or bullet paragraphs move by their left indent. The relayout flag
// matters for the last case, because applyNumbering lays out by itself. Returns 1 if something
// changed, otherwise 0.
int32_t KwpView::increaseIndent(bool plainIndent, bool recordUndo, bool relayout) {
  KwpDoc* doc = m_pDoc;
  KwpLine *first = nullptr, *last = nullptr;
  if (doc == nullptr || !paragraphsOf(caret, &first, &last)) return 0;
  if (KwpFrame* f = caret->currentFrame()) f->setViewBit4(true, false);
  int32_t level = 0;
  const KwpNumbering* n = plainIndent ? nullptr : currentNumbering(&level);
  if (n != nullptr && !isBulletList(n) && first == last) {
    if (level >= 8) return 0;
    recordParagraphs(doc, first, last, recordUndo);
    setLevelBits(first, level + 1);
    applyNumbering(n, 0, false, false);
    doc->setModified(true);
    return 1;
  }
  if (n != nullptr && !isBulletList(n)) return stepRangeLevels(this, doc, n, first, last, 1, recordUndo);
  recordParagraphs(doc, first, last, recordUndo);
  bool changed = false;
  for (KwpLine* p = first; p != nullptr;) {
    KwpParaProps props = paraPropsPool->getAt(p->m_nParaIndex);
    // The indent limit (points), set on first use, bounds the steps as the
    // frame's width does.
    if (p->m_nIndentWidth == 0) p->m_nIndentWidth = props.leftIndent / 20 + 136;
    // Starting from a left indent of 0 the limit is 136 points. Steps of 17 points reach it after
    // eight, at 2720 / 20 = 136, and the ninth is refused. The frame's width may stop it sooner.
    if (p->m_nIndentWidth > props.leftIndent / 20 && hasRoom(p, props)) {
      props.leftIndent += kPlainIndentStep;
      setLevelBits(p, std::min(levelOf(p) + 1, 8));
      setParagraphPropsIndex(paraPropsPool->findOrAdd(props), p);
      changed = true;
    }
    if (p == last) break;
    p = nextParagraph(p);
  }
  if (!changed) return 0;
  if (relayout) KwpLayout::relayoutPendingLines(doc, first, 8);
  doc->setModified(true);
  return 1;
}

// Mirror of increaseIndent, with the same three cases and results. A single numbered paragraph
// already at level 0 is refused.
int32_t KwpView::decreaseIndent(bool plainIndent, bool recordUndo, bool relayout) {
  KwpDoc* doc = m_pDoc;
  KwpLine *first = nullptr, *last = nullptr;
  if (doc == nullptr || !paragraphsOf(caret, &first, &last)) return 0;
  if (KwpFrame* f = caret->currentFrame()) f->setViewBit4(true, false);
  int32_t level = 0;
  const KwpNumbering* n = plainIndent ? nullptr : currentNumbering(&level);
  if (n != nullptr && !isBulletList(n) && first == last) {
    if (level <= 0) return 0;
    recordParagraphs(doc, first, last, recordUndo);
    setLevelBits(first, level - 1);
    applyNumbering(n, 0, false, false);
    doc->setModified(true);
    return 1;
  }
  if (n != nullptr && !isBulletList(n)) return stepRangeLevels(this, doc, n, first, last, -1, recordUndo);
  // Paragraphs without an indent or level: no step to undo.
  bool any = false;
  for (KwpLine* p = first; p != nullptr && !any;) {
    any = paraPropsPool->getAt(p->m_nParaIndex).leftIndent > 0 || levelOf(p) > 0;
    if (p == last) break;
    p = nextParagraph(p);
  }
  if (!any) return 0;
  recordParagraphs(doc, first, last, recordUndo);
  bool changed = false;
  for (KwpLine* p = first; p != nullptr;) {
    KwpParaProps props = paraPropsPool->getAt(p->m_nParaIndex);
    if (props.leftIndent > 0 || levelOf(p) > 0) {
      // The last step may be a short one: an indent of 200 goes to 0. Level and indent go down
      // together, and either may reach 0 before the other.
      props.leftIndent = std::max(0, props.leftIndent - kPlainIndentStep);
      setLevelBits(p, std::max(levelOf(p) - 1, 0));
      setParagraphPropsIndex(paraPropsPool->findOrAdd(props), p);
      changed = true;
    }
    if (p == last) break;
    p = nextParagraph(p);
  }
  if (!changed) return 0;
  if (relayout) KwpLayout::relayoutPendingLines(doc, first, 8);
  doc->setModified(true);
  return 1;
}

// Cleans up after a deletion that joined two paragraphs: the second one's label cells would now
// stand as text in the middle of the first. They are taken out at the join point, then the entries
// below are renumbered. Returns 1 if anything changed.
int32_t KwpView::tidyListAfterDelete(KwpLine* line, int32_t offset, bool record) {
  KwpDoc* doc = m_pDoc;
  if (doc == nullptr || line == nullptr || offset < 0) return 0;
  KwpLine* start = line->getParaStart();
  if (start == nullptr) return 0;
  // The join point may have moved on to a later line of the paragraph.
  for (int32_t guard = 0; line != nullptr && offset >= line->getCount() && guard < kMaxParagraphs; ++guard) {
    KwpLine* next = line->nextInFlow();
    if (next == nullptr || next->isParaStart()) break;
    // Turns the offset into one within the following line: offset 12 on a line of 10 cells becomes
    // offset 2 on the next. The walk does not leave the paragraph.
    offset -= line->getCount();
    line = next;
  }
  if (line == nullptr) return 0;
  // End of the paragraph's own label, separator included. A join point before it would make the
  // loop below take the valid label for a leftover one.
  int32_t own = KwpLayout::numberInsertIndex(start);
  while (own < start->getCount() && isLabelCell(start->getAt(own))) ++own;
  int32_t n = 0;
  // Inside the paragraph's own number text: nothing to take out.
  if (line != start || offset >= own) {
    while (offset + n < line->getCount() && isLabelCell(line->getAt(offset + n))) ++n;
  }
  bool changed = false;
  if (n > 0) {
    KwpLayout::deleteChars(doc, line, offset, n, true, record && !KwpUndoFormat::recordingOff());
    changed = true;
  }
  // A paragraph without a list from which nothing was taken leaves the numbers below as they were.
  if (start->m_nNumberingId == 0 && !changed) return 0;
  KwpLine* last = renumberFollowing(start, nullptr, record);
  if (last != start) changed = true;
  if (changed) {
    KwpLayout::relayoutPendingLines(doc, start, 8);
    doc->setModified(true);
  }
  return changed ? 1 : 0;
}
