// Typing and deleting at the caret: characters typed with the caret's
// properties (switching the run direction for right-to-left letters),
// paragraph marks that split their line, overtyping and the input method's
// composition, forward and backward deletion (skipping or selecting special
// characters, joining paragraphs), and selections deleted whole. Every
// change records its undo step first; when no record can be made the
// history is dropped and the edit still runs.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "kwp/base/KwpEngineLinks.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/base/KwpLayoutCalls_p.h"
#include "kwp/base/KwpLineWatch.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/layout/KwpText.h"
#include "kwp/layout/KwpTextPositions.h"
#include "kwp/model/undo/KwpUndoFormat.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/styles/KwpNumberLevel.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/model/styles/KwpNumberingList.h"

namespace {

constexpr int32_t kMaxWalk = 1 << 22;

bool undoOff() {
  const KwpEnvState* env = KwpEnvState::current();
  return env != nullptr && env->m_bUndoOff != 0;
}

bool isTextKind(const KwpChar* c) {
  if (c == nullptr) return false;
  const uint8_t kind = c->getKind();
  return kind == kKwpCharText || (kind == kKwpCharField && (c->getFlags() & 0x04) != 0);
}

bool isParaMark(const KwpChar* c) { return c != nullptr && c->code == 10 && isTextKind(c); }

bool isSeparator(const KwpChar* c) {
  if (c == nullptr || c->getKind() != kKwpCharText) return true;
  return c->code == 32 || c->code == 9 || c->code == 10 || c->code == 11;
}

bool isRtlLetter(uint16_t c) {
  return (c >= 0x0590 && c <= 0x05FF) || (c >= 0x0600 && c <= 0x06FF) ||
         (c >= 0x0750 && c <= 0x077F) || (c >= 0xFB00 && c <= 0xFB4F) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// The characters a line may break after: space, tab to page break, and
// the four break codes 128 to 131.
bool isBreakCode(uint16_t c) { return c == 32 || (c >= 9 && c <= 12) || (c >= 128 && c <= 131); }

// Whether an edit at `offset` of the line may let the line's first word go
// back onto the line before: the paragraph or the document breaks words
// (either top bit of the paragraph's alignment byte, or bit 7 of the
// document's flag byte 2) and no separator stands before the offset.
bool mayPullWordBack(const KwpDoc* doc, const KwpLine* line, int32_t offset) {
  if (doc == nullptr || line == nullptr) return false;
  const KwpLine* prev = line->prevInFlow();
  if (prev == nullptr || prev->isParaEnd() || prev->m_pOwner != line->m_pOwner) return false;
  const uint8_t align = doc->m_paraProps.getAt(line->m_nParaIndex).align;
  if ((align & 0xC0) == 0 && (doc->m_flags[2] & 0x80) == 0) return false;
  for (int32_t i = 0; i < offset && i < line->getCount(); ++i) {
    if (isSeparator(line->getAt(i))) return false;
  }
  return true;
}

bool isThaiCombining(uint16_t c) {
  return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
}

// Characters that never switch the direction of a run.
bool isNeutral(uint16_t c) {
  return (c >= '0' && c <= '9') || (c >= 9 && c <= 13) || c == 32 || KwpText::isPunctuation(c) != 0;
}

// A numbering label cell.
bool isLabelCell(const KwpChar* c) {
  return c != nullptr && c->getKind() == kKwpCharText && c->getFlags() == 8;
}

// Every cell of the line before `offset` belongs to its numbering label.
bool onlyLabelBefore(const KwpLine* line, int32_t offset) {
  for (int32_t i = 0; i < offset; ++i) {
    if (!isLabelCell(line->getAt(i))) return false;
  }
  return true;
}

// The list of the paragraph is taken off it, label and all: its bullet
// when the list shows bullets, else its numbering.
void removeParagraphLabel(KwpDoc* doc, KwpView* view, KwpLine* line) {
  if (doc == nullptr || view == nullptr || line == nullptr) return;
  const KwpLine* start = line->getParaStart();
  const KwpNumbering* list = doc->m_numbering.getAt(start->m_nNumberingId - 1);
  const KwpNumberLevel* level = list != nullptr ? list->getLevel(0) : nullptr;
  const bool bullets = level != nullptr && (level->format == kKwpNumberFormatNone ||
                                            level->format == kKwpNumberFormatBullet);
  if (bullets) {
    view->removeBullets();
  } else {
    view->removeNumbering();
  }
  doc->setModified(true);
}

// Paragraph start and end bits of a line from its own cells and the line
// before it.
void refreshParaPos(KwpLine* line) {
  if (line == nullptr) return;
  KwpLine* prev = line->prevInFlow();
  int32_t pos = prev == nullptr || isParaMark(prev->getLast()) ? 1 : 0;
  if (isParaMark(line->getLast())) pos |= 2;
  line->setFlag(kKwpLineParaPos, pos);
}

// Restores the previous grouping of the history on every exit.
class GroupingScope {
 public:
  GroupingScope(KwpUndoManager& history, bool on) : m_history(history), m_previous(history.setGrouping(on)) {}
  ~GroupingScope() { m_history.setGrouping(m_previous); }
  GroupingScope(const GroupingScope&) = delete;
  GroupingScope& operator=(const GroupingScope&) = delete;

 private:
  KwpUndoManager& m_history;
  bool m_previous;
};

}  // namespace

void KwpCaret::relayoutAfterEdit(KwpLine* first, KwpLine* last, int32_t mode) {
  if (m_pDoc == nullptr || first == nullptr || first->m_pOwner == nullptr) return;
  if (KwpLineState::unplaced(first)) {
    KwpFrame* f = first->ownerFrame();
    KwpLine* top = f != nullptr ? KwpFrame::firstLine(f) : first;
    KwpLayout::layoutText(m_pDoc, top != nullptr ? top : first, nullptr, false, 0, false, false);
    return;
  }
  KwpLayout::relayoutEdit(m_pDoc, first, last != nullptr ? last : first, mode,
                          mode == 0 ? KwpLayout::kRedrawBelow : 0, 0);
}

bool KwpCaret::canInsertAtCaret() const {
  // Inline objects take one anchor cell each here, so no place lies
  // between the two anchors of a pair.
  return mode != kKwpCaretNone && mode != kKwpCaretObjects && view != nullptr && caretLine != nullptr;
}

// ---- typing ----

int32_t KwpCaret::insertChar(uint16_t code, uint8_t kind, uint8_t flags, bool record, bool fromKey) {
  (void)fromKey;
  if (m_pDoc == nullptr) return 0;
  if (code == 1 && kind != kKwpCharMark) return 0;
  if (!canInsertAtCaret()) return 0;
  KwpDoc* doc = m_pDoc;
  if (KwpFrame* f = caretLine->ownerFrame()) {
    f->setViewBit4(true, false);
    f->markPresentationText(doc);
  }
  if (undoOff()) record = false;
  KwpUndoManager& history = doc->m_undo;
  // Typing over a selection undoes with its deletion in one step.
  GroupingScope group(history, mode == kKwpCaretText ? true : history.grouping());

  // Inside a field the character takes the field's text role. At the start
  // of a line the character before is the previous line's last.
  const KwpLine* prevLine = caretLine->prevInFlow();
  const bool fieldMarks = caretLine->getFlag(kKwpLineFieldMarks) != 0 ||
                          (caretOffset <= 1 && prevLine != nullptr &&
                           prevLine->getFlag(kKwpLineFieldMarks) != 0);
  if (fieldMarks) {
    const KwpChar* before = caretOffset > 0   ? caretLine->getAt(caretOffset - 1)
                            : prevLine != nullptr ? prevLine->getLast()
                                                  : nullptr;
    if (before != nullptr && before->getKind() == kKwpCharField && before->getFlags() != 0 &&
        (before->getFlags() & 0x02) == 0 && kind == kKwpCharText) {
      kind = kKwpCharField;
      flags = static_cast<uint8_t>((before->getFlags() & 0xF0) | 0x04);
    }
  }

  bool selectionDeleted = false;
  if (mode == kKwpCaretText) {
    if (!canDeleteSelection()) return 0;
    invalidateSelection();
    if (hasSelection()) {
      const int32_t r = deleteSelection(record);
      if (r == 0) return 0;
      selectionDeleted = true;
    } else {
      if (anchorLine != nullptr) {
        caretLine = anchorLine;
        caretOffset = anchorOffset;
      }
      anchorLine = nullptr;
      mode = kKwpCaretInsert;
    }
  }
  if (caretLine == nullptr) return 0;

  if (code == 10 && mode == kKwpCaretInsert) {
    const KwpChar* at = caretLine->getAt(caretOffset);
    if (at != nullptr && at->getKind() == kKwpCharField && (at->getFlags() & 0x02) != 0) {
      ++caretOffset;
      updatePosition();
    } else if ((doc->m_docOptions & 0x02) != 0 && caretOffset < caretLine->getCount()) {
      // The new paragraph mark takes the properties of the character after
      // the caret.
      ++caretOffset;
      updatePosition();
      --caretOffset;
    }
  }
  if (caretIndex != -1) {
    caretOffset = caretIndex;
    caretIndex = -1;
  }
  // At the start of a line that continues its paragraph the place is the
  // end of the line before.
  if (caretOffset == 0) {
    KwpLine* prev = caretLine->prevInFlow();
    if (prev != nullptr && !prev->isParaEnd() && prev->m_pOwner == caretLine->m_pOwner) {
      caretLine = prev;
      caretOffset = prev->getCount();
    }
  }
  caretOffset = std::clamp(caretOffset, 0, caretLine->getCount());

  // Enter on a list paragraph that holds only its label ends the list
  // there: the label goes and the new paragraph is not numbered.
  if (code == 10 && kind == kKwpCharText && caretOffset >= 1) {
    const KwpChar* at = caretLine->getAt(caretOffset);
    const KwpLine* start = caretLine->getParaStart();
    if (at != nullptr && !isLabelCell(at) && isParaMark(at) && start->m_nNumberingId != 0 &&
        start == caretLine && onlyLabelBefore(caretLine, caretOffset)) {
      deleteChar(false, record);
      if (caretLine == nullptr || mode != kKwpCaretInsert) return 1;
      caretOffset = std::clamp(caretOffset, 0, caretLine->getCount());
    }
  }

  // The run's direction follows strong letters of the other direction.
  const bool rtl = (props.extFlags & kKwpExtRightToLeft) != 0;
  const bool strongLtr = !isRtlLetter(code) && !isNeutral(code);
  if ((rtl && strongLtr) || (!rtl && isRtlLetter(code))) {
    KwpCharProps flipped = props;
    flipped.extFlags = static_cast<uint8_t>(flipped.extFlags ^ kKwpExtRightToLeft);
    props = doc->m_charProps.recordAt(doc->m_charProps.findOrAdd(flipped));
    props.kind = 0;
    props.kindFlags = 0;
    props.attrA = 0;
  }
  uint16_t propIndex = doc->m_charProps.findOrAdd(props);
  if (code == 10 && !((rtl && strongLtr) || (!rtl && isRtlLetter(code)))) {
    // A paragraph mark in a numbered paragraph looks like its label, with
    // the caret's kind, flags and fonts.
    const KwpLine* start = caretLine->getParaStart();
    const KwpChar* label = start != nullptr ? start->getAt(0) : nullptr;
    if (isLabelCell(label)) {
      KwpCharProps marked = KwpChar::recordIn(&doc->m_charProps, label->propIndex);
      marked.kind = props.kind;
      marked.kindFlags = props.kindFlags;
      marked.eastAsianFont = props.eastAsianFont;
      marked.latinFont = props.latinFont;
      propIndex = doc->m_charProps.findOrAdd(marked);
    }
  }
  KwpChar cell{0, 0};
  cell.set(code, propIndex, kind, flags);

  KwpLine* line = caretLine;
  int32_t at = caretOffset;
  const KwpChar* here = line->getAt(at);
  const bool emptyParagraph =
      (line->getCount() == 1 && isParaMark(line->getAt(0))) || (code == 10 && isParaMark(here));
  if (here != nullptr && isThaiCombining(here->code)) ++at;
  KwpFrame* frameOfLine = line->ownerFrame();

  if (code == 10 && kind == kKwpCharText) {
    // A paragraph mark ends its line record: the rest becomes a new line.
    KwpUndoItem start;
    const bool canRecord = record && start.init(doc, frameOfLine, line, at) != 0;
    if (KwpLayout::insertChar(doc, line, at, cell, false) == 0) return 0;
    KwpLine* rest = nullptr;
    if (at + 1 < line->getCount()) {
      rest = KwpLayout::splitLine(line, at + 1, nullptr, nullptr);
    } else if (line->nextInFlow() == nullptr || line->isParaEnd()) {
      // Typed at the very end: an empty paragraph follows.
      rest = KwpLayout::splitLine(line, at + 1, nullptr, nullptr);
    }
    KwpLine* after = rest != nullptr ? rest : line->nextInFlow();
    refreshParaPos(line);
    if (after != nullptr) {
      refreshParaPos(after);
      KwpLineState::setPending(after, true);
    }
    KwpLineState::setPending(line, true);
    if (record) {
      if (!canRecord || after == nullptr || !history.recordInsertedRange(doc, start, after, 0)) {
        history.resetUndoData();
      }
    }
    caretLine = after != nullptr ? after : line;
    caretOffset = after != nullptr ? 0 : line->getCount();
    setLine(caretLine, caretOffset, kKwpCaretInsert, false, true);
    relayoutAfterEdit(line, caretLine, 0);
  } else {
    if (record && !history.recordTyping(doc, frameOfLine, line, at, 1, true)) {
      history.resetUndoData();
    }
    if (KwpLayout::insertChar(doc, line, at, cell, false) == 0) {
      if (record) history.resetUndoData();
      return 0;
    }
    if (kind == kKwpCharHyperlink) line->setFlag(kKwpLineHasLinks, 1);
    caretLine = line;
    caretOffset = at + 1;
    // A break typed into the line's first word may let the part before it
    // go back onto the line before: layout starts there (and the caret
    // follows the characters it moves).
    KwpLine* from = line;
    if (isBreakCode(code) && at > 0 && mayPullWordBack(doc, line, at)) from = line->prevInFlow();
    relayoutAfterEdit(from, line, selectionDeleted || emptyParagraph ? 0 : 1);
    // What stood before the caret went back: the caret follows it to the
    // end of the line before.
    if (from != line && caretLine != nullptr && caretLine->m_pOwner != nullptr && caretOffset == 0) {
      KwpLine* back = caretLine->prevInFlow();
      if (back != nullptr && !back->isParaEnd() && back->m_pOwner == caretLine->m_pOwner) {
        caretLine = back;
        caretOffset = back->getCount();
      }
    }
  }
  if (caretLine != nullptr && caretLine->m_pOwner == nullptr) {
    // Layout moved the characters into another line record.
    return 1;
  }
  setFrame(caretLine != nullptr ? caretLine->ownerFrame() : nullptr);
  resolveBidiPosition(true);
  syncToView();
  if (doc->m_nViewKind == 1 || doc->m_nViewKind == 3) {
    if (view != nullptr && caretLine != nullptr) view->scrollToCaret(caretLine, caretOffset, 0, true);
    doc->setModified(true);
  }
  editTarget = 0;
  return 1;
}

int32_t KwpCaret::keyChar(int32_t key, bool record) {
  if (m_pDoc == nullptr || (m_pDoc->m_flags[1] & 0x08) != 0) return 0;
  if (undoOff()) record = false;
  if (mode == kKwpCaretNone || mode == kKwpCaretObjects) {
    if (key == kKwpKeyBack && view != nullptr) view->deleteSelectedObjects();
    return 0;
  }
  if (key == kKwpKeyBack) {
    const int32_t r = deleteChar(false, record);
    resetGoalColumn();
    return r;
  }
  if (key == kKwpKeyEscape) {
    resetGoalColumn();
    return 0;
  }
  const uint16_t code = key == 10 || key == 13 ? 10 : static_cast<uint16_t>(key);
  const int32_t r = insertChar(code, 0, 0, record, true);
  resetGoalColumn();
  return r;
}

int32_t KwpCaret::insertBreak() {
  if (mode != kKwpCaretInsert) return 0;
  const int32_t r = insertChar(12, 0, 2, true, true);
  if (caretLine != nullptr) setFrame(caretLine->ownerFrame());
  return r != 0 ? 1 : 0;
}

int32_t KwpCaret::overtypeOrCompose(uint16_t code, bool overtype, bool record) {
  if (m_pDoc == nullptr || (m_pDoc->m_flags[1] & 0x08) != 0 || mode == kKwpCaretNone ||
      caretLine == nullptr || caretLine->getCount() == 0) {
    return 0;
  }
  if (undoOff()) record = false;
  if (!overtype) {
    if (mode != kKwpCaretInsert || !canInsertAtCaret()) return 0;
    if (caretIndex != -1) caretOffset = caretIndex;
    // Only a character still being composed is replaced in place; a
    // committed character before the caret is never touched.
    if (composeLength <= 0) return 0;
    KwpLine* line = caretLine;
    int32_t o = caretOffset;
    if (o == 0) {
      KwpLine* prev = line->prevInFlow();
      if (prev == nullptr) return 0;
      line = prev;
      o = prev->getCount();
    }
    KwpChar* before = o > 0 ? line->getAt(o - 1) : nullptr;
    if (before == nullptr || !isTextKind(before) || before->code <= 254) return 0;
    const uint16_t old = before->code;
    if (record && !m_pDoc->m_undo.recordReplaceString(m_pDoc, line->ownerFrame(), line, o - 1, &old, 1,
                                                      &code, 1)) {
      m_pDoc->m_undo.resetUndoData();
    }
    before->code = code;
    KwpLineState::setPending(line, true);
    relayoutAfterEdit(line, line, 1);
    resolveBidiPosition(true);
    syncToView();
    m_pDoc->setModified(true);
    return 1;
  }
  if (mode == kKwpCaretText) return 1;
  if (code == 9 || code == 10) return 1;
  if (caretIndex != -1) caretOffset = caretIndex;
  if (caretOffset >= caretLine->getCount()) {
    KwpLine* next = caretLine->nextInFlow();
    if (next == nullptr) return 1;
    caretLine = next;
    caretOffset = 0;
  }
  const KwpChar* at = caretLine->getAt(caretOffset);
  if (!isTextKind(at)) {
    resolveBidiPosition(true);
    return 1;
  }
  if (at->code == 10) return 1;
  int32_t n = 1;
  const KwpChar* next = caretLine->getAt(caretOffset + 1);
  if (code >= 256 && at->code <= 254 && next != nullptr && isTextKind(next) && next->code <= 254 &&
      next->code != 10) {
    n = 2;
  }
  const int32_t saved = caretOffset;
  if (KwpLayout::deleteChars(m_pDoc, caretLine, caretOffset, n, true, record) == 0) {
    caretOffset = saved;
    return 0;
  }
  return 1;
}

// ---- deleting ----

bool KwpCaret::canDeleteSelection() {
  if (mode != kKwpCaretText || anchorLine == nullptr || caretLine == nullptr) return false;
  KwpLine* a = anchorLine;
  KwpLine* c = caretLine;
  int32_t ao = anchorOffset, co = caretOffset, ai = anchorIndex, ci = caretIndex;
  KwpLayoutCalls::orderPositions(&a, &ao, &ai, &c, &co, &ci);
  if (a == nullptr || c == nullptr) return false;
  if (a->m_nGroupRef != 0) {
    const KwpFrame* f = a->ownerFrame();
    if (selectionContains(kKwpCharMark, 8)) return false;
    if (f != nullptr && f->m_nType == kKwpFrameBody &&
        (a->m_nGroupRef != c->m_nGroupRef || selectionContains(kKwpCharMark, 2))) {
      return false;
    }
    if (f != nullptr && f->m_nType == kKwpFrameNotes && a->m_nGroupRef != c->m_nGroupRef) return false;
  }
  // A selection may not cut a field.
  int32_t open = -1;
  int32_t guard = 0;
  for (KwpLine* l = a; l != nullptr && guard < kMaxWalk; l = l->nextInFlow(), ++guard) {
    if (l->getFlag(kKwpLineFieldMarks) != 0) {
      const int32_t from = l == a ? ao : 0;
      const int32_t to = l == c ? co : l->getCount();
      for (int32_t i = from; i < to; ++i) {
        const KwpChar* ch = l->getAt(i);
        if (ch->getKind() != kKwpCharField) continue;
        const uint8_t fl = ch->getFlags();
        if ((fl & 0x01) != 0 && open == -1) {
          open = ch->code;
        } else if ((fl & 0x02) != 0) {
          if (open == -1) return false;
          if (ch->code == open) open = -1;
        }
      }
    }
    if (l == c) break;
  }
  return open == -1;
}

int32_t KwpCaret::deleteSelection(bool record) {
  if (anchorLine == nullptr || caretLine == nullptr || m_pDoc == nullptr) return 0;
  if (!hasSelection()) {
    blockSelection = 0;
    wholeLines = 0;
    if (anchorLine != nullptr && logical(anchorIndex, anchorOffset) == logical(caretIndex, caretOffset) &&
        anchorLine == caretLine) {
      // Nothing between the ends.
    }
    anchorLine = nullptr;
    mode = kKwpCaretInsert;
    return 1;
  }
  if (undoOff()) record = false;
  KwpDoc* doc = m_pDoc;
  if (KwpFrame* f = caretLine->ownerFrame()) f->markPresentationText(doc);
  KwpLine* a = anchorLine;
  KwpLine* c = caretLine;
  int32_t ao = logical(anchorIndex, anchorOffset), co = logical(caretIndex, caretOffset);
  int32_t ai = -1, ci = -1;
  KwpLayoutCalls::orderPositions(&a, &ao, &ai, &c, &co, &ci);
  if (a == nullptr || c == nullptr) return 0;
  ao = std::clamp(ao, 0, a->getCount());
  co = std::clamp(co, 0, c->getCount());
  int32_t done = 0;
  if (blockSelection != 0) {
    // Line by line, from the caret end back to the anchor end.
    GroupingScope group(doc->m_undo, true);
    for (KwpLine* l = c; l != nullptr; l = l->prevInFlow()) {
      int32_t from = 0, to = 0;
      if (blockRangeInLine(l, &from, &to) && to > from) {
        done |= KwpLayout::deleteChars(doc, l, from, to - from, true, record);
      }
      if (l == a) break;
    }
    if (!record) doc->m_undo.resetUndoData();
  } else if (record) {
    // Across paragraphs of a list, the deletion and the list's renumbering
    // undo in one step.
    const bool listed = a != c && view != nullptr &&
                        (a->getParaStart()->m_nNumberingId != 0 || c->getParaStart()->m_nNumberingId != 0);
    KwpUndoBatchScope step(listed ? &doc->m_undo : nullptr);
    done = doc->m_undo.deleteRangeRecorded(doc, a, c, ao, co);
    if (done != 0 && listed) {
      // The list's tidy-up lays the paragraph out again, which may join the
      // line of the join point into the line before it: the caret stands
      // there meanwhile, and the layout carries it along with the text.
      KwpLineWatch joined(a);
      anchorLine = nullptr;
      caretLine = a;
      caretOffset = ao;
      caretIndex = -1;
      mode = kKwpCaretInsert;
      view->tidyListAfterDelete(a, ao, true);
      if (joined.line() == nullptr) {
        if (caretLine == nullptr) {
          mode = kKwpCaretNone;
          return 1;
        }
        a = caretLine;
        ao = caretOffset;
      }
    }
  } else {
    done = KwpLayout::deleteRange(doc, a, c, ao, co, false);
    // Unrecorded, the steps before the deletion no longer fit the text.
    if (done != 0) doc->m_undo.resetUndoData();
  }
  if (done == 0) return 0;
  if (KwpFrame* f = a->ownerFrame()) f->setViewBit4(true, false);
  anchorLine = nullptr;
  caretLine = a;
  caretOffset = std::min(ao, a->getCount());
  caretIndex = -1;
  anchorIndex = -1;
  setFrame(a->ownerFrame());
  mode = kKwpCaretInsert;
  blockSelection = 0;
  wholeLines = 0;
  if (view != nullptr) view->selectionHandles = KwpSelectionHandles();
  return 1;
}

int32_t KwpCaret::prepareDeleteForward() {
  if (mode != kKwpCaretInsert || caretLine == nullptr || m_pDoc == nullptr) return 0;
  const KwpChar* c = caretLine->getAt(caretOffset);
  if (c == nullptr) return 0;
  const int32_t n = caretLine->getCount();
  auto selectRange = [this](KwpLine* fromLine, int32_t from, KwpLine* toLine, int32_t to) {
    setSelection(fromLine, from, -1);
    caretLine = toLine;
    caretOffset = to;
    caretIndex = -1;
    mode = kKwpCaretText;
    wholeLines = 0;
    caretShown = 0;
    invalidateSelection();
  };
  if (caretOffset == n - 1) {
    KwpLine* next = caretLine->nextInFlow();
    if (next == nullptr || next->m_nGroupRef != caretLine->m_nGroupRef) return 0;
    const KwpChar* first = next->getAt(0);
    if (isParaMark(c) && first != nullptr && first->getKind() == kKwpCharText && first->getFlags() == 8) {
      int32_t end = 0;
      while (end < next->getCount() && next->getAt(end)->getKind() == kKwpCharText &&
             next->getAt(end)->getFlags() == 8) {
        ++end;
      }
      selectRange(caretLine, caretOffset, next, end);
      return 0;
    }
  }
  switch (c->getKind()) {
    case kKwpCharHyperlink:
      return 0;
    case kKwpCharMark:
      selectRange(caretLine, caretOffset, caretLine, caretOffset + 1);
      return 0;
    case kKwpCharObject: {
      KwpFrame* f = m_pDoc->findFrameById(c->code);
      if (f != nullptr && !f->isInline()) {
        if (caretOffset > 0) --caretOffset;
        return 0;
      }
      selectRange(caretLine, caretOffset, caretLine, caretOffset + 1);
      return 0;
    }
    case kKwpCharField: {
      const uint8_t fl = c->getFlags();
      if (fl == 0) return 1;
      KwpTextPos start;
      start.set(caretLine, caretOffset);
      KwpTextPos end = start;
      if (fl < 128) {
        if (start.skipToFieldStart(true) == 0) start.set(caretLine, caretOffset);
        end = start;
        if (end.skipToFieldEnd(true) == 0) return 1;
        selectRange(start.line, start.offset, end.line, end.offset);
        return 0;
      }
      if ((fl & 0x01) != 0) {
        stepBackward(false);
        return 1;
      }
      if (start.skipToFieldStart(true) != 0 && end.skipToFieldEnd(true) != 0) {
        selectRange(start.line, start.offset, end.line, end.offset);
        return 0;
      }
      return 1;
    }
    default:
      return 1;
  }
}

int32_t KwpCaret::deleteChar(bool forward, bool record) {
  if (m_pDoc == nullptr || (mode != kKwpCaretInsert && mode != kKwpCaretText) || caretLine == nullptr) {
    return 0;
  }
  KwpDoc* doc = m_pDoc;
  if (!forward && mode == kKwpCaretInsert && caretOffset == 0) {
    KwpLine* prev = caretLine->prevInFlow();
    if (prev != nullptr && caretLine->m_nGroupRef != 0 && prev->m_nGroupRef != caretLine->m_nGroupRef) {
      return 0;
    }
  }
  if (KwpFrame* f = caretLine->ownerFrame()) {
    f->setViewBit4(true, false);
    f->markPresentationText(doc);
  }
  GroupingScope group(doc->m_undo, true);
  if (undoOff()) record = false;

  KwpLine* changed = nullptr;
  bool fromSelection = false;
  if (mode == kKwpCaretText) {
    if (!canDeleteSelection()) return 0;
    invalidateSelection();
    if (!hasSelection()) {
      if (anchorLine != nullptr) {
        caretLine = anchorLine;
        caretOffset = anchorOffset;
      }
      anchorLine = nullptr;
      mode = kKwpCaretInsert;
      blockSelection = 0;
      wholeLines = 0;
      syncToView();
      return 1;
    }
    if (doc->m_nViewKind == 1) adjustMemoAnchorsForDelete();
    if (deleteSelection(record) == 0) return 0;
    if (caretIndex != -1) caretOffset = caretIndex;
    caretIndex = -1;
    changed = caretLine;
    fromSelection = true;
  } else {
    if (forward) {
      if (caretIndex != -1) caretOffset = caretIndex;
      if (caretOffset >= caretLine->getCount()) {
        KwpLine* next = caretLine->nextInFlow();
        if (next == nullptr) return 0;
        caretLine = next;
        caretOffset = 0;
      }
      for (int32_t g = 0; g < 64 && caretLine->getAt(caretOffset) != nullptr &&
                          (caretLine->getAt(caretOffset)->getKind() == kKwpCharMemo ||
                           caretLine->getAt(caretOffset)->getKind() == kKwpCharHyperlink);
           ++g) {
        stepForward(false);
        if (caretOffset >= caretLine->getCount()) break;
      }
    } else {
      if (caretOffset > 0) {
        updatePosition();
      } else {
        KwpLine* prev = caretLine->prevInFlow();
        const KwpFrame* f = caretLine->ownerFrame();
        const bool cellPiece = f != nullptr && f->m_nType == kKwpFrameCell && f->m_pCell != nullptr &&
                               f->m_pCell->findPrevPiece() != nullptr;
        if (prev == nullptr && !cellPiece) return 0;
      }
      // Floating anchors and link marks before the caret are passed over.
      while (caretOffset > 0) {
        const KwpChar* c = caretLine->getAt(caretOffset - 1);
        bool skip = c->getKind() == kKwpCharHyperlink && c->getFlags() != 0;
        if (c->getKind() == kKwpCharObject) {
          const KwpFrame* f = doc->findFrameById(c->code);
          skip = f == nullptr || !f->isInline();
        }
        if (!skip) break;
        --caretOffset;
      }
      KwpLine* before = caretLine;
      const int32_t beforeOffset = caretOffset;
      stepBackward(false);
      if (caretLine == before && caretOffset == beforeOffset) return 0;
    }
    const int32_t ready = prepareDeleteForward();
    if (ready == 0) {
      if (mode == kKwpCaretText) return deleteChar(true, record);
      if (!forward) stepForward(false);
      return 0;
    }
    KwpLine* line = caretLine;
    const int32_t at = caretOffset;
    const KwpChar* c = line->getAt(at);
    if (c == nullptr) return 0;
    // Into the numbering label: the paragraph's list goes, not a character
    // of its label.
    if (isLabelCell(c) && onlyLabelBefore(line, at) && line->getParaStart()->m_nNumberingId != 0) {
      removeParagraphLabel(doc, view, line);
      return 1;
    }
    KwpLine* next = line->nextInFlow();
    if (isParaMark(c) && at == line->getCount() - 1) {
      // A paragraph join: the mark and the line break go together, so that
      // undo splits the lines again.
      if (next == nullptr) return 0;
      const int32_t paraIndex = line->m_nParaIndex;
      const bool oneLine = line->isParaStart();
      int32_t done = 0;
      if (record) {
        done = doc->m_undo.deleteRangeRecorded(doc, line, next, at, 0);
      } else {
        done = KwpLayout::deleteRange(doc, line, next, at, 0, false);
        if (done != 0) doc->m_undo.resetUndoData();
      }
      if (done == 0) return 0;
      KwpLineState::setPending(next, true);
      if (!(oneLine && at < 2)) {
        for (KwpLine* l = next; l != nullptr; l = l->nextInFlow()) {
          l->m_nParaIndex = paraIndex;
          KwpLineState::setPending(l, true);
          if (l->isParaEnd()) break;
        }
      }
      refreshParaPos(line);
      refreshParaPos(next);
      caretLine = line;
      caretOffset = at;
      mode = kKwpCaretInsert;
      anchorLine = nullptr;
    } else if (KwpLayout::deleteChars(doc, line, at, 1, forward, record) == 0) {
      return 0;
    }
    if (composeLength > 0) --composeLength;
    changed = line;
  }
  // Relayout from the changed line, or the line before it when the change
  // may pull a word back onto it.
  KwpLine* start = changed;
  KwpLine* prev = start != nullptr ? start->prevInFlow() : nullptr;
  if (prev != nullptr && !prev->isParaEnd() &&
      (fromSelection || start->getCount() == 0 || caretOffset == 0 ||
       mayPullWordBack(doc, start, start == caretLine ? caretOffset : 0))) {
    start = prev;
  }
  const bool singleMark = caretLine->getCount() == 1 && isParaMark(caretLine->getAt(0));
  relayoutAfterEdit(start, caretLine, singleMark ? 0 : 2);
  if (caretLine == nullptr || caretLine->m_pOwner == nullptr) return 1;
  setFrame(caretLine->ownerFrame());
  if (caretOffset > 0) updatePosition();
  resolveBidiPosition(false);
  syncToView();
  if (view != nullptr) view->scrollToCaret(caretLine, caretOffset, 0, false);
  doc->setModified(true);
  editTarget = 0;
  return 1;
}

int32_t KwpCaret::deleteBackwardBy(int32_t count) {
  if (mode != kKwpCaretInsert || count < 1 || caretLine == nullptr || m_pDoc == nullptr) return 0;
  if (caretIndex != -1) caretOffset = caretIndex;
  KwpLine* line = caretLine;
  int32_t offset = caretOffset;
  moveBackBy(&line, &offset, count, 0);
  if (line == nullptr || (line == caretLine && offset == caretOffset)) return 0;
  // Recorded as a deletion, so that the steps typed before still fit.
  const int32_t done = undoOff() ? KwpLayout::deleteRange(m_pDoc, line, caretLine, offset, caretOffset, false)
                                 : m_pDoc->m_undo.deleteRangeRecorded(m_pDoc, line, caretLine, offset,
                                                                      caretOffset);
  if (done == 0) return 0;
  if (undoOff()) m_pDoc->m_undo.resetUndoData();
  caretLine = line;
  caretOffset = std::min(offset, line->getCount());
  resolveBidiPosition(false);
  return 1;
}

void KwpCaret::adjustMemoAnchorsForDelete() {
  if (mode != kKwpCaretText || m_pDoc == nullptr || anchorLine == nullptr || caretLine == nullptr) return;
  KwpLine* a = anchorLine;
  KwpLine* c = caretLine;
  int32_t ao = anchorOffset, co = caretOffset, ai = anchorIndex, ci = caretIndex;
  KwpLayoutCalls::orderPositions(&a, &ao, &ai, &c, &co, &ci);
  if (a == nullptr || c == nullptr) return;
  struct Anchor {
    KwpLine* line;
    int32_t index;
    KwpChar cell;
    bool start;
  };
  std::vector<Anchor> moves;
  int32_t guard = 0;
  for (KwpLine* l = a; l != nullptr && guard < kMaxWalk && moves.size() < 4096;
       l = l->nextInFlow(), ++guard) {
    if (l->getFlag(kKwpLineMemoStarts) != 0 || l->getFlag(kKwpLineMemoEnds) != 0) {
      const int32_t from = l == a ? ao : 0;
      const int32_t to = l == c ? co : l->getCount();
      for (int32_t i = from; i < to; ++i) {
        const KwpChar* ch = l->getAt(i);
        if (ch->getKind() != kKwpCharMemo) continue;
        const uint8_t fl = ch->getFlags();
        KwpTextPos p;
        p.set(l, i);
        if ((fl & 0x01) != 0 && (fl & 0x02) == 0) {
          // A memo that goes on after the selection keeps its start.
          // (On the end anchor itself: one inside the selection ends there.)
          if (p.findMemoEnd(ch->code, 0) == 0) continue;
          if (KwpLayout::comparePositions(c, co, p.line, p.offset) == 0) continue;
          moves.push_back({l, i, *ch, true});
        } else if ((fl & 0x02) != 0 && (fl & 0x01) == 0) {
          // A memo whose start is gone or goes too (it stands at or after
          // the selection's start) leaves with the text: the host hears
          // that it is removed.
          if (p.findMemoStart(ch->code, 1) == 0 ||
              KwpLayout::comparePositions(a, ao, p.line, p.offset) == 1) {
            KwpNotifyHost(2, ch->code);
            continue;
          }
          moves.push_back({l, i, *ch, false});
        }
      }
    }
    if (l == c) break;
  }
  // Later anchors first, so that earlier indexes still hold.
  for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
    if (it->start) {
      KwpLayout::insertChar(m_pDoc, c, co, it->cell, true);
      KwpLayout::deleteChars(m_pDoc, it->line, it->index, 1, true, true);
      if (it->line == c) --co;
    } else {
      KwpLayout::deleteChars(m_pDoc, it->line, it->index, 1, true, true);
      if (it->line == c) --co;
      KwpLayout::insertChar(m_pDoc, a, ao, it->cell, true);
      ++ao;
      if (a == c) ++co;
    }
  }
  if (moves.empty()) return;
  anchorLine = a;
  anchorOffset = ao;
  anchorIndex = -1;
  caretLine = c;
  caretOffset = std::max(co, 0);
  caretIndex = -1;
}
