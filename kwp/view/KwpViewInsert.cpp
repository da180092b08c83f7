// Inserting text at the caret: typed, pasted and imported text is cut into
// line records, takes the caret's character properties and is spliced into
// the caret's line list, followed by a relayout of the changed range.
#include <cstdint>
#include <vector>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/layout/KwpText.h"
#include "kwp/layout/KwpWrap.h"
#include "kwp/view/KwpCharArray.h"
#include "kwp/view/KwpTextCutter.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"

namespace {

// Lines up to this many characters take a one-line set straight in.
constexpr int32_t kDirectInsertLimit = 200;
// The fast paths apply to short caret lines and texts only.
constexpr int32_t kFastLineLimit = 100;
constexpr int32_t kPlainFastLineLimit = 500;
constexpr int32_t kPlainFastTextLimit = 1000;

bool isThaiCombining(uint16_t c) {
  return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
}

bool isRtlLetter(uint16_t c) {
  return (c >= 0x0590 && c <= 0x05FF) || (c >= 0x0600 && c <= 0x06FF) ||
         (c >= 0x0750 && c <= 0x077F) || (c >= 0xFB00 && c <= 0xFB4F) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// Characters that keep a right-to-left run's properties.
bool isDirectionNeutral(uint16_t c) {
  return (c >= '0' && c <= '9') || (c >= 9 && c <= 13) || c == 32 || KwpText::isPunctuation(c) != 0;
}

bool undoSuppressed() {
  KwpEnvState* env = KwpEnvState::current();
  return env != nullptr && env->m_bUndoOff != 0;
}

bool engineBusy() { return KwpLayoutEnv::current().busy != 0; }

bool endsWithParagraph(const KwpLine* line) {
  const KwpChar* c = line != nullptr ? line->getLast() : nullptr;
  return c != nullptr && c->code == 10 && c->isText();
}

// Paragraph start and end bits of a line from its own cells and the line before.
void refreshParaPos(KwpLine* line) {
  if (line == nullptr) return;
  KwpLine* prev = line->prevInFlow();
  int32_t pos = (prev == nullptr || endsWithParagraph(prev)) ? 1 : 0;
  if (endsWithParagraph(line)) pos |= 2;
  line->setFlag(kKwpLineParaPos, pos);
}

// Line records end at a paragraph end: the line is split behind each one
// among its cells [from, to). Answers the line that holds index `to` then,
// and that index in it.
KwpLine* splitAtParagraphEnds(KwpLine* line, int32_t from, int32_t to, int32_t* outIndex) {
  for (int32_t i = from; i < to && i + 1 < line->getCount(); ++i) {
    const KwpChar* c = line->getAt(i);
    if (c->code != 10 || !c->isText()) continue;
    KwpLine* rest = KwpLayout::splitLine(line, i + 1, nullptr, nullptr);
    if (rest == nullptr) break;
    refreshParaPos(line);
    refreshParaPos(rest);
    KwpLineState::setPending(rest, true);
    to -= i + 1;
    i = -1;
    line = rest;
  }
  *outIndex = to;
  return line;
}

// An edit the history cannot take back: the history would no longer match
// the text, so it is dropped (the command still runs).
void dropUndoHistory(KwpDoc* doc, bool undo) {
  if (doc != nullptr && undo && !undoSuppressed()) doc->m_undo.resetUndoData();
}

// Only text cells (no objects, marks or notes, which need records of
// their own).
bool isNoteReference(const KwpChar* c) {
  return c->getKind() == kKwpCharMark && (c->getFlags() == 1 || c->getFlags() == 4);
}

// Text and note references only (an inserted range's record takes the
// notes out and back with their references).
bool holdsOnlyText(KwpLinkedText* lines) {
  for (KwpLine* l = lines->first(); l != nullptr; l = lines->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      // An object's character is recorded with its frame (undo takes both out).
      const KwpChar* c = l->getAt(i);
      if (c->getKind() != kKwpCharText && c->getKind() != kKwpCharObject && !isNoteReference(c)) return false;
    }
  }
  return true;
}

bool holdsObjects(KwpLinkedText* lines) {
  for (KwpLine* l = lines->first(); l != nullptr; l = lines->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      if (l->getAt(i)->getKind() == kKwpCharObject) return true;
    }
  }
  return false;
}

bool holdsNoteReferences(KwpLinkedText* lines) {
  for (KwpLine* l = lines->first(); l != nullptr; l = lines->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      if (isNoteReference(l->getAt(i))) return true;
    }
  }
  return false;
}

// Cells inserted into one line (no paragraph end among them) are recorded
// as typed text, merging with the typing just before; anything else drops
// the history.
void recordLineInsert(KwpDoc* doc, bool undo, KwpLine* line, KwpLine* end, int32_t pos,
                      int32_t count, bool typing) {
  if (doc == nullptr || !undo || undoSuppressed()) return;
  const bool ok = end == line && count > 0 &&
                  (typing ? doc->m_undo.recordTyping(doc, line->ownerFrame(), line, pos, count, true)
                          : doc->m_undo.recordInsert(doc, line->ownerFrame(), line, pos, count));
  if (!ok) doc->m_undo.resetUndoData();
}

}  // namespace

bool KwpView::ensurePlainCaret() {
  if (m_pDoc == nullptr) return false;
  KwpCaret* c = &m_pDoc->m_caret;
  if (c->mode == kKwpCaretInsert || c->mode == kKwpCaretText) return true;
  pointerMode = 1;
  m_pDoc->m_selFrames.clear(false);
  prevPointerState = pointerState;
  pointerState = 0;
  c->clearMark();
  if (c->mode != kKwpCaretInsert) {
    KwpLine* last = m_pDoc->getLastBodyLine();
    if (last == nullptr) return false;
    int32_t n = last->getCount();
    // Before the closing paragraph end, where typing continues the text.
    int32_t offset = endsWithParagraph(last) ? n - 1 : n;
    c->setLine(last, offset < 0 ? 0 : offset, kKwpCaretInsert, false, false);
  }
  return c->mode == kKwpCaretInsert && c->caretLine != nullptr;
}

KwpLinkedText* KwpView::buildLineSet(const std::vector<std::vector<uint16_t>>& pieces,
                                     uint16_t propIndex, bool plain) {
  KwpLinkedText* set = new KwpLinkedText();
  for (const std::vector<uint16_t>& piece : pieces) {
    int32_t n = static_cast<int32_t>(piece.size());
    KwpItemList* cells = new KwpItemList(n);
    for (int32_t i = 0; i < n; ++i) {
      KwpChar* c = cells->cellAt(i);
      c->propIndex = propIndex;
      c->code = plain && piece[i] == 160 ? 32 : piece[i];
    }
    KwpLine* line = new KwpLine();
    line->setCells(cells);
    KwpLineState::setPending(line, true);
    set->append(line);
  }
  return set;
}

void KwpView::finishInsertion(KwpLine* first, KwpLine* last, bool relayout, int32_t kind,
                              bool full) {
  KwpCaret* c = &m_pDoc->m_caret;
  if (!relayout) {
    c->caretShown = 1;
  } else {
    KwpLayout::relayoutEdit(m_pDoc, first, last, kind, full ? KwpLayout::kRedrawBelow : 0, 0);
    c->syncToView();
  }
  if (!engineBusy()) m_pDoc->setModified(true);
}

int32_t KwpView::insertLineSet(KwpLinkedText* lines, bool relayout, bool undo, int32_t relayoutKind,
                               bool keepParaProps, bool cellFlag) {
  if (m_pDoc == nullptr || lines == nullptr || lines->first() == nullptr) return 0;
  KwpCaret* c = &m_pDoc->m_caret;
  KwpLine* line = c->caretLine;
  if (c->mode != kKwpCaretInsert || line == nullptr || line->m_pOwner == nullptr) return 0;
  KwpLinkedText* list = line->m_pOwner;
  int32_t count = line->getCount();
  int32_t pos = c->caretOffset < 0 ? 0 : c->caretOffset > count ? count : c->caretOffset;
  // A Thai combining mark stays with the character it sits on.
  if (pos < count && isThaiCombining(line->getAt(pos)->code)) ++pos;

  KwpFrame* frame = line->ownerFrame();
  bool full = !(cellFlag && frame != nullptr && frame->m_nType == kKwpFrameCell);
  // Plain text spanning lines is recorded as an inserted range from here.
  KwpUndoItem rangeStart;
  const bool rangeUndo = undo && !undoSuppressed() && holdsOnlyText(lines) &&
                         rangeStart.init(m_pDoc, frame, line, pos) != 0;
  auto recordRange = [&](KwpLine* endLine, int32_t endIndex) {
    if (!undo || undoSuppressed()) return;
    if (!rangeUndo || !m_pDoc->m_undo.recordInsertedRange(m_pDoc, rangeStart, endLine, endIndex))
      m_pDoc->m_undo.resetUndoData();
  };
  if (lines->getCount() == 1 && count < kDirectInsertLimit) {
    KwpLine* src = lines->first();
    int32_t n = src->getCount();
    // Note references and objects are an inserted range, so that undo
    // takes their notes and frames with them.
    const bool notes = holdsNoteReferences(lines) || holdsObjects(lines);
    if (line->cells() == nullptr) line->setCells(new KwpItemList(0));
    if (!KwpCharArray::insertRange(line->cells(), pos, src->cells())) return 0;
    KwpLineState::setPending(line, true);
    refreshParaPos(line);
    int32_t at = 0;
    KwpLine* end = splitAtParagraphEnds(line, pos, pos + n, &at);
    if (end == line && !notes) {
      recordLineInsert(m_pDoc, undo, line, end, pos, n, relayoutKind == 6);
    } else {
      recordRange(end, at);
    }
    c->setLine(end, at, kKwpCaretInsert, false, false);
    finishInsertion(line, end, relayout, relayoutKind, full);
    return 1;
  }

  KwpLine* firstNew = lines->first();
  KwpLine* lastNew = lines->last();
  for (KwpLine* l = firstNew; l != nullptr; l = lines->nextInList(l)) {
    if (!keepParaProps) {
      l->m_nParaIndex = line->m_nParaIndex;
      l->m_nParaStyleId = line->m_nParaStyleId;
      l->m_nNumberingId = line->m_nNumberingId;
    }
    KwpLineState::setPending(l, true);
  }
  KwpLine* start = pos == 0 ? firstNew : line;
  list->insertLinesAt(line, pos, lines);
  KwpLine* after = lastNew->nextInFlow();
  for (KwpLine* l = start; l != nullptr; l = l->nextInFlow()) {
    refreshParaPos(l);
    KwpLineState::setPending(l, true);
    if (l == after) break;
  }
  // Behind a closing paragraph end the caret starts the line that follows.
  if (endsWithParagraph(lastNew) && after != nullptr) {
    c->setLine(after, 0, kKwpCaretInsert, false, false);
  } else {
    c->setLine(lastNew, lastNew->getCount(), kKwpCaretInsert, false, false);
  }
  recordRange(c->caretLine, c->caretOffset);
  finishInsertion(start, after != nullptr ? after : lastNew, relayout, relayoutKind, full);
  return 1;
}

int32_t KwpView::insertText(const uint16_t* text, int32_t length, bool undo, bool relayout,
                            int32_t /*flag*/) {
  if (m_pDoc == nullptr || text == nullptr || length <= 0 || text[0] == 0) return 0;
  if (!ensurePlainCaret()) return 0;
  KwpCaret* c = &m_pDoc->m_caret;
  if (undoSuppressed()) undo = false;

  KwpCharProps current = c->props;
  bool rtl = (current.extFlags & kKwpExtRightToLeft) != 0;
  uint16_t currentIndex = m_pDoc->m_charProps.findOrAdd(current);
  int32_t twinIndex = -1;  // made when first needed
  auto twin = [&]() -> uint16_t {
    if (twinIndex < 0) {
      KwpCharProps t = current;
      t.extFlags = rtl ? static_cast<uint8_t>(t.extFlags & ~kKwpExtRightToLeft)
                       : static_cast<uint8_t>(t.extFlags | kKwpExtRightToLeft);
      twinIndex = m_pDoc->m_charProps.findOrAdd(t);
    }
    return static_cast<uint16_t>(twinIndex);
  };

  std::vector<std::vector<uint16_t>> pieces = KwpTextCutter::cutWide(text, length);
  if (pieces.empty()) return 0;
  // A range is replaced by the text; the deletion and the typing undo as
  // one step.
  KwpUndoManager& history = m_pDoc->m_undo;
  const bool grouped = undo && c->mode == kKwpCaretText && c->anchorLine != nullptr;
  const bool wasGrouping = grouped ? history.setGrouping(true) : history.grouping();
  if (c->mode == kKwpCaretText && c->anchorLine != nullptr) {
    c->orderSelection();
    KwpLine* a = c->anchorLine;
    int32_t ao = c->anchorOffset;
    const int32_t deleted =
        undo ? history.deleteRangeRecorded(m_pDoc, a, c->caretLine, ao, c->caretOffset)
             : KwpLayout::deleteRange(m_pDoc, a, c->caretLine, ao, c->caretOffset, false);
    if (deleted != 0) {
      // Unrecorded, the steps before the deletion no longer fit.
      if (!undo) dropUndoHistory(m_pDoc, true);
      c->setLine(a, ao, kKwpCaretInsert, false, false);
    } else {
      c->setLine(c->caretLine, c->caretOffset, kKwpCaretInsert, false, false);
    }
  }
  struct GroupingRestore {
    KwpUndoManager& history;
    bool grouped, previous;
    ~GroupingRestore() {
      if (grouped) history.setGrouping(previous);
    }
  } restore{history, grouped, wasGrouping};
  if (c->mode != kKwpCaretInsert || c->caretLine == nullptr) return 0;
  c->clearMark();

  // Property choice per character: the run is right-to-left from a Hebrew
  // or Arabic letter on, and back to left-to-right at the next strong
  // character that is not one.
  KwpLinkedText* set = buildLineSet(pieces, currentIndex, false);
  bool runRtl = rtl;
  uint16_t lastIndex = currentIndex;
  for (KwpLine* l = set->first(); l != nullptr; l = set->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      KwpChar* cell = l->getAt(i);
      uint16_t code = cell->code;
      if (isRtlLetter(code)) {
        runRtl = true;
      } else if (runRtl && !isDirectionNeutral(code)) {
        runRtl = false;
      }
      uint16_t idx = runRtl == rtl ? currentIndex : twin();
      cell->propIndex = idx;
      lastIndex = idx;
    }
  }
  int32_t result = insertLineSet(set, relayout, undo, 6, false, false);
  delete set;
  if (result != 0) {
    c->props = m_pDoc->m_charProps.recordAt(lastIndex);
    // The frame typed into shows as edited, with or without a relayout.
    if (KwpFrame* f = c->currentFrame()) f->setViewBit4(true, false);
  }
  return result;
}

int32_t KwpView::insertTextFast(const uint16_t* text, int32_t length, bool undo, bool relayout) {
  if (m_pDoc == nullptr || text == nullptr || length <= 0) return 0;
  KwpCaret* c = &m_pDoc->m_caret;
  KwpLine* line = c->caretLine;
  if (c->mode != kKwpCaretInsert || line == nullptr || line->m_pOwner == nullptr ||
      line->getCount() > kFastLineLimit) {
    return 0;
  }
  if (undoSuppressed()) undo = false;
  std::vector<std::vector<uint16_t>> pieces = KwpTextCutter::cutWide(text, length);
  std::vector<uint16_t> codes;
  for (const std::vector<uint16_t>& p : pieces) codes.insert(codes.end(), p.begin(), p.end());
  if (codes.empty()) return 0;
  uint16_t prop = c->currentPropsIndex();
  KwpItemList src(static_cast<int32_t>(codes.size()));
  for (size_t i = 0; i < codes.size(); ++i) {
    KwpChar* cell = src.cellAt(static_cast<int32_t>(i));
    cell->propIndex = prop;
    cell->code = codes[i] == 160 ? 32 : codes[i];
  }
  int32_t count = line->getCount();
  int32_t pos = c->caretOffset < 0 ? 0 : c->caretOffset > count ? count : c->caretOffset;
  if (line->cells() == nullptr) line->setCells(new KwpItemList(0));
  if (!KwpCharArray::insertRange(line->cells(), pos, &src)) return 0;
  KwpLineState::setPending(line, true);
  refreshParaPos(line);
  int32_t at = 0;
  KwpLine* end = splitAtParagraphEnds(line, pos, pos + static_cast<int32_t>(codes.size()), &at);
  // Unrecorded, the insertion still leaves a history that no longer fits.
  recordLineInsert(m_pDoc, true, line, end, pos, undo ? static_cast<int32_t>(codes.size()) : 0,
                   true);
  c->setLine(end, at, kKwpCaretInsert, false, false);
  if (relayout) {
    KwpLayout::relayoutEdit(m_pDoc, line, end, 6, 0, 0);
    c->syncToView();
  }
  if (!engineBusy()) m_pDoc->setModified(true);
  return 1;
}

int32_t KwpView::insertPlainText(const uint16_t* text, int32_t length, bool undo, bool relayout) {
  if (m_pDoc == nullptr || text == nullptr || length <= 0) return 0;
  KwpCaret* c = &m_pDoc->m_caret;
  if (c->caretLine != nullptr && c->caretLine->getCount() < kPlainFastLineLimit &&
      length < kPlainFastTextLimit && insertTextFast(text, length, undo, relayout) != 0) {
    return 1;
  }
  if (c->mode != kKwpCaretInsert) return 0;
  std::vector<std::vector<uint16_t>> pieces = KwpTextCutter::cutWide(text, length);
  if (pieces.empty()) return 0;
  KwpLinkedText* set = buildLineSet(pieces, c->currentPropsIndex(), true);
  int32_t result = insertLineSet(set, relayout, undo, 4, false, false);
  delete set;
  return result;
}

int32_t KwpView::insertMbTextFast(const uint8_t* text, int32_t length) {
  if (m_pDoc == nullptr || text == nullptr || length <= 0) return 0;
  KwpCaret* c = &m_pDoc->m_caret;
  KwpLine* line = c->caretLine;
  if (c->mode != kKwpCaretInsert || line == nullptr || line->m_pOwner == nullptr) return 0;
  // The pair rule; a carriage return before a line feed goes.
  std::vector<uint16_t> codes;
  for (int32_t i = 0; i < length; ++i) {
    uint8_t b = text[i];
    if (b > 128 && i + 1 < length && text[i + 1] != 0) {
      codes.push_back(static_cast<uint16_t>(b * 256 + text[i + 1]));
      ++i;
    } else if (b == 13 && i + 1 < length && text[i + 1] == 10) {
      continue;
    } else if (b != 0) {
      codes.push_back(b == 160 ? 32 : b);
    }
  }
  if (codes.empty()) return 0;
  if (codes.size() == 1 && codes[0] == 10) {
    // A new paragraph: the caret line is split behind a paragraph end.
    int32_t count = line->getCount();
    int32_t pos = c->caretOffset < 0 ? 0 : c->caretOffset > count ? count : c->caretOffset;
    KwpItemList mark(1);
    mark.cellAt(0)->propIndex = c->currentPropsIndex();
    mark.cellAt(0)->code = 10;
    if (line->cells() == nullptr) line->setCells(new KwpItemList(0));
    if (!KwpCharArray::insertRange(line->cells(), pos, &mark)) return 0;
    KwpLine* rest = pos + 1 < line->getCount()
                        ? KwpLayout::splitLine(line, pos + 1, nullptr, nullptr)
                        : nullptr;
    KwpLineState::setPending(line, true);
    refreshParaPos(line);
    if (rest != nullptr) {
      KwpLineState::setPending(rest, true);
      refreshParaPos(rest);
      c->setLine(rest, 0, kKwpCaretInsert, false, false);
    } else {
      c->setLine(line, line->getCount(), kKwpCaretInsert, false, false);
    }
    if (!engineBusy()) m_pDoc->setModified(true);
    return 1;
  }
  return insertTextFast(codes.data(), static_cast<int32_t>(codes.size()), false, false);
}

int32_t KwpView::insertMbText(const uint8_t* text, int32_t length, bool undo, bool relayout) {
  if (m_pDoc == nullptr || text == nullptr || length <= 0) return 0;
  KwpCaret* c = &m_pDoc->m_caret;
  if (c->mode != kKwpCaretInsert || c->caretLine == nullptr) return 0;
  std::vector<std::vector<uint16_t>> pieces = KwpTextCutter::cutBytes(text, length);
  if (pieces.empty()) return 0;
  if (c->caretLine->getCount() < kPlainFastLineLimit && length < kPlainFastTextLimit) {
    std::vector<uint16_t> codes;
    for (const std::vector<uint16_t>& p : pieces) codes.insert(codes.end(), p.begin(), p.end());
    if (insertTextFast(codes.data(), static_cast<int32_t>(codes.size()), undo, relayout) != 0) {
      return 1;
    }
  }
  KwpLinkedText* set = buildLineSet(pieces, c->currentPropsIndex(), true);
  int32_t result = insertLineSet(set, relayout, undo, 4, false, false);
  delete set;
  return result;
}

int32_t KwpView::ensureFinalParagraph() {
  if (m_pDoc == nullptr) return 0;
  KwpLine* last = m_pDoc->getLastBodyLine();
  if (last == nullptr) return 0;
  KwpLayout::layoutText(m_pDoc, last->firstInFlow(), nullptr, false, 0, false, false);
  last = m_pDoc->getLastBodyLine();
  if (last == nullptr) return 0;
  // Behind marks (links, bookmarks, notes), text, a paragraph-end mark or an
  // inline object ends the text properly; a floating object's character is
  // passed over like a mark.
  for (int32_t i = last->getCount() - 1; i >= 0; --i) {
    const KwpChar* cell = last->getAt(i);
    if (cell->isText()) return 0;
    if (cell->getKind() == kKwpCharObject) {
      const KwpFrame* f = m_pDoc->findFrameById(cell->code);
      if (f == nullptr || f->isInline()) return 0;
    }
  }
  const KwpChar* first = last->getFirst();
  KwpItemList mark(1);
  mark.cellAt(0)->propIndex = first != nullptr ? first->propIndex : 0;
  mark.cellAt(0)->code = 10;
  if (last->cells() == nullptr) last->setCells(new KwpItemList(0));
  if (!KwpCharArray::insertRange(last->cells(), last->getCount(), &mark)) return 0;
  refreshParaPos(last);
  KwpLineState::setPending(last, true);
  // A line break that closed the line before now ends its paragraph.
  KwpLine* prev = last->prevInFlow();
  KwpChar* tail = prev != nullptr ? prev->getLast() : nullptr;
  if (tail != nullptr && tail->code == 11 && tail->isText()) {
    tail->code = 10;
    refreshParaPos(prev);
    refreshParaPos(last);
    KwpLineState::setPending(prev, true);
  }
  return 1;
}

int32_t KwpView::insertCharsAtLineStart(KwpLine* line, const uint16_t* codes, int32_t count) {
  if (m_pDoc == nullptr || line == nullptr || codes == nullptr || count <= 0) return 0;
  const KwpChar* first = line->getFirst();
  uint16_t prop = first != nullptr ? first->propIndex : 0;
  KwpItemList src(count);
  for (int32_t i = 0; i < count; ++i) {
    src.cellAt(i)->propIndex = prop;
    src.cellAt(i)->code = codes[i];
  }
  if (line->cells() == nullptr) line->setCells(new KwpItemList(0));
  if (!KwpCharArray::insertRange(line->cells(), 0, &src)) return 0;
  KwpLineState::setPending(line, true);
  if (line->m_pOwner != nullptr) KwpLayout::relayoutFrom(m_pDoc, line);
  return 1;
}

KwpViewEnv& KwpViewEnv::current() {
  static KwpViewEnv env;
  return env;
}

namespace {

// Registers the frame in the document's anchored frames and, for an inline
// frame, puts its object character at the position (at most the length).
int32_t anchorFrame(KwpDoc* doc, KwpLine* line, int32_t position, KwpFrame* frame, int32_t order,
                    bool baseOnPrevious, bool headerFooter) {
  if (doc == nullptr || line == nullptr || frame == nullptr || line->m_pOwner == nullptr) {
    return 0;
  }
  // A frame already registered (an anchor loop of a hostile file) is refused.
  if (frame->m_pOwner != nullptr) return 0;
  bool floats = KwpViewEnv::current().floatInsertedObjects != 0;
  frame->m_nFlags1 = static_cast<uint8_t>((frame->m_nFlags1 & ~0x03) | (floats ? 0 : 1));
  // Objects of headers and footers have a list of their own.
  (headerFooter ? doc->m_extraFrames : doc->m_floatFrames).insertByOrder(frame, order);
  int32_t count = line->getCount();
  int32_t at = position < 0 ? 0 : position > count ? count : position;
  frame->m_pAnchorLine = line;
  frame->m_nAnchorIndex = static_cast<uint16_t>(at);
  KwpLineState::setPending(line, true);
  if (floats) return 1;
  uint16_t base = 0;
  if (baseOnPrevious && at > 0) base = line->getAt(at - 1)->propIndex;
  KwpItemList mark(1);
  // The cell's record says it is an object anchor; its code names the frame.
  mark.cellAt(0)->set(static_cast<uint16_t>(frame->m_nId), base, kKwpCharObject, 0);
  if (line->cells() == nullptr) line->setCells(new KwpItemList(0));
  KwpCharArray::insertRange(line->cells(), at, &mark);
  line->setFlag(kKwpLineHasObjects, 1);
  return 1;
}

}  // namespace

int32_t KwpView::anchorFrameAt(KwpLine* line, int32_t position, KwpFrame* frame, int32_t /*flag*/,
                               int32_t order) {
  if (m_pDoc == nullptr || frame == nullptr) return 0;
  bool floating = (frame->m_nFlags0 & 0x30) != 0;
  int32_t region = 0;
  const bool headerFooter = getEditFrameKind(&region) != 0 && (region == 1 || region == 2);
  int32_t result = anchorFrame(m_pDoc, line, position, frame, order, true, headerFooter);
  // Text wraps around a floating frame: its page's wrap list changes.
  if (result != 0 && floating && frame->storedPage() != nullptr) {
    KwpLayout::rebuildWrapList(frame->storedPage());
  }
  return result;
}

int32_t KwpView::anchorFrameInline(KwpDoc* doc, KwpLine* line, int32_t position, KwpFrame* frame) {
  return anchorFrame(doc, line, position, frame, kKwpOrderAppend, false, false);
}
