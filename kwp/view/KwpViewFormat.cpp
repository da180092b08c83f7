// The view's paragraph and character property commands. Records are pooled
// and never edited in place: a command copies the record, changes the copy,
// finds or adds it in the pool and stores the new index in the lines (or
// cells), which become pending for layout. The host's commands record their
// undo step first.
#include <algorithm>
#include <unordered_map>

#include "common/text/KrString.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharChange.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/styles/KwpParaChange.h"
#include "kwp/model/styles/KwpStyle.h"
#include "kwp/model/styles/KwpStyleSheet.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/undo/KwpUndoFormat.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/layout/KwpTextPositions.h"
#include "kwp/model/caret/KwpView.h"

namespace {

// Bounds each walk over lines, cells or paragraphs at 4,194,304 steps, so a chain that never
// reaches its expected end still lets the loop finish.
constexpr int32_t kMaxLines = 1 << 22;

// Swaps alignments 0 and 1 and passes other values through, so applying it twice gives back the
// original. mergeParaChange uses it to turn alignments round for right-to-left paragraphs.
uint8_t mirrored(uint8_t alignment) {
  return alignment == 0 ? 1 : alignment == 1 ? 0 : alignment;
}

// The selection's ends in text order.
bool orderedSelection(const KwpCaret* caret, KwpLine** a, int32_t* ai, KwpLine** b, int32_t* bi) {
  // On this early exit the outputs stay untouched. Callers start their line pointers at null, and
  // getSelectionCharProps tells "no range at all" from "empty range" by that null.
  if (caret == nullptr || caret->mode != kKwpCaretText || caret->anchorLine == nullptr ||
      caret->caretLine == nullptr) {
    return false;
  }
  *a = caret->anchorLine;
  *ai = caret->anchorIndex >= 0 ? caret->anchorIndex : caret->anchorOffset;
  *b = caret->caretLine;
  *bi = caret->caretIndex >= 0 ? caret->caretIndex : caret->caretOffset;
  // Up to here the anchor may lie after the caret. The callers walk forward from a to b, so the
  // pair has to be put in order first.
  KwpLayout::orderPositions(a, ai, b, bi, nullptr, nullptr);
  // An empty range also gives false, but by now all four outputs are filled in.
  return !(*a == *b && *ai == *bi);
}

// Only the name is folded to lower case, and only for A to Z, so the ascii argument must already
// be lower case: a name "TD" matches "td", but nothing would match an argument "TD".
bool caseEquals(const KrString& name, const char* ascii) {
  const int32_t n = name.length();
  int32_t i = 0;
  for (; ascii[i] != 0; ++i) {
    if (i >= n) return false;
    uint16_t u = name.at(i).unicode();
    if (u >= 'A' && u <= 'Z') u = static_cast<uint16_t>(u + 32);
    if (u != static_cast<uint8_t>(ascii[i])) return false;
  }
  // Rejects a name that merely begins with the text: "pre" against "p" leaves the loop with i = 1
  // while n = 3.
  return i == n;
}

// Compares the text characters (and text fields) from (first, from) up to
// (last, to) with `probe`, clearing in `mask` the attributes that differ.
// Unless `seeded`, the first such character becomes the probe. -1 as soon
// as nothing is left in common, else 1.
int32_t narrowOverText(KwpDoc* doc, KwpLine* first, int32_t from, KwpLine* last, int32_t to,
                       KwpCharProps* probe, uint32_t* mask, bool* seeded) {
  int32_t budget = kMaxLines;
  for (KwpLine* l = first; l != nullptr && budget-- > 0; l = l->nextInFlow()) {
    const int32_t begin = l == first ? std::max(from, 0) : 0;
    // A negative `to` means up to the end of the last line. A `to` beyond the line's count is
    // clamped, so a stale index cannot run past its characters.
    const int32_t end = l == last && to >= 0 ? std::min(to, l->getCount()) : l->getCount();
    for (int32_t i = begin; i < end; ++i) {
      const KwpChar* c = l->getAt(i);
      if (c == nullptr) break;
      if (!KwpLayout::isTextCell(c) && c->getKind() != kKwpCharField) continue;
      const KwpCharProps& r = doc->m_charProps.recordAt(c->propIndex);
      // The probe and the flag belong to the caller, so several calls can continue one comparison.
      // The seeding character clears nothing from the mask, since it has nothing to differ from
      // yet.
      if (!*seeded) {
        *probe = r;
        *seeded = true;
      } else if (probe->narrowCommonMask(r, mask) < 0) {
        return -1;
      }
    }
    if (l == last) break;
  }
  return 1;
}

// The same over a frame's whole text; a table's over the text of each cell.
int32_t narrowOverFrame(KwpDoc* doc, KwpFrame* frame, KwpCharProps* probe, uint32_t* mask,
                        bool* seeded) {
  // A missing frame, like a frame without lines further down, counts as having no differences and
  // leaves probe, mask and flag as they were.
  if (frame == nullptr) return 1;
  if (frame->m_nType == kKwpFrameTable) {
    KwpTable* table = frame->table();
    int32_t budget = kMaxLines;
    for (KwpCell* cell = table != nullptr ? table->firstCell() : nullptr; cell != nullptr && budget-- > 0;
         cell = cell->nextCell(true)) {
      // Recursion covers a cell whose own frame is a table. Passing the same probe and mask down
      // compares every cell with the first text found anywhere in the walk, not just within its
      // own cell.
      if (narrowOverFrame(doc, cell->m_pFrame, probe, mask, seeded) < 0) return -1;
    }
    return 1;
  }
  KwpLine* first = KwpFrame::firstLine(frame);
  if (first == nullptr) return 1;
  return narrowOverText(doc, first, 0, KwpFrame::lastLine(frame), -1, probe, mask, seeded);
}

}  // namespace

// Works on a copy of the record at `index` and returns the pool index of the result; storing it in
// lines is left to the caller. A step of 0 takes the line value from the change, 1 raises the
// current value and any other step lowers it. Without a pool the index comes back unchanged.
int32_t KwpView::mergeParaChange(const KwpParaChange& change, int32_t index, int32_t step) {
  if (paraPropsPool == nullptr) return index;
  KwpParaProps p = paraPropsPool->getAt(index);
  const KwpParaProps& c = change.props;
  const uint32_t m = change.mask;
  // Everything but alignment, direction and the stepped spacing.
  uint32_t plain = m & ~(kKwpParaChangeAlign | kKwpParaChangeDirection | 0x2u | 0x200u);
  if (step != 0) plain &= ~kKwpParaChangeLineValue;
  const uint8_t alignBefore = p.align;
  p.applyMasked(c, plain & ~0x1u);
  // The masked merge may have written the whole alignment byte. The low six bits go back to their
  // old value and only the top two keep the merged one, because the alignment proper is decided
  // below together with the direction.
  p.align = static_cast<uint8_t>((alignBefore & 0x3F) | (p.align & 0xC0));
  if (step != 0 && (m & kKwpParaChangeLineValue) != 0) {
    // The step is 10 under line rule 1 and 20 otherwise, and one step is also the lower limit.
    // Under rule 1, 595 goes up to 605 and is cut to 600; under another rule, 30 goes down to 10
    // and is raised to 20. Only rule 1 has an upper limit.
    const double by = p.lineRule == 1 ? 10.0 : 20.0;
    if (step == 1) {
      p.lineValue += by;
      if (p.lineRule == 1 && p.lineValue > 600.0) p.lineValue = 600.0;
    } else {
      p.lineValue -= by;
      if (p.lineValue < by) p.lineValue = by;
    }
  }
  const bool rtlNow = (p.paraFlags & 0x01) != 0;
  if ((m & kKwpParaChangeDirection) != 0) {
    const bool rtlWanted = (c.paraFlags & 0x01) != 0;
    if (rtlWanted != rtlNow) {
      p.paraFlags = static_cast<uint8_t>((p.paraFlags & ~0x01) | (rtlWanted ? 1 : 0));
      // A change of direction alone turns the alignment round with it: 0 becomes 1, 1 becomes 0,
      // and the rest stay. The upper four bits of the byte are kept.
      if ((m & kKwpParaChangeAlign) == 0) {
        p.align = static_cast<uint8_t>((p.align & 0xF0) | mirrored(p.align & 0x0F));
      }
      if ((m & (kKwpParaChangeLeftIndent | kKwpParaChangeRightIndent)) == 0) {
        p.leftIndent = c.rightIndent;
        p.rightIndent = c.leftIndent;
      }
    }
  } else if ((m & kKwpParaChangeAlign) != 0) {
    // With no direction in the change, the wanted alignment is mirrored when the paragraph runs
    // right to left: a wanted 1 is stored as 0 there, and as 1 in a left-to-right paragraph.
    const uint8_t wanted = c.align & 0x0F;
    p.align = static_cast<uint8_t>((p.align & 0xF0) | (rtlNow ? mirrored(wanted) : wanted));
  }
  return paraPropsPool->findOrAdd(p);
}

void KwpView::applyParaChangeToParagraph(const KwpParaChange* change, KwpLine* line) {
  if (change == nullptr || line == nullptr) return;
  KwpLine* first = line->getParaStart();
  // The first line's index stands for the whole paragraph, so lines that had other indexes are
  // brought to the same result. Index 65535 is never looked up in the pool: such a paragraph gets
  // record 0 and the change is not merged into it.
  const int32_t index = first->m_nParaIndex == 65535 ? 0 : mergeParaChange(*change, first->m_nParaIndex, 0);
  setParagraphPropsIndex(index, first);
  // Every line is pending, also those that kept their index.
  KwpLine* end = first->getParaEnd();
  int32_t budget = kMaxLines;
  for (KwpLine* l = first; l != nullptr && budget-- > 0; l = l->nextInFlow()) {
    KwpLineState::setPending(l, true);
    if (l == end) break;
  }
}

// Works only with a plain insertion caret. The style's character part goes into the typing
// properties, so existing characters keep theirs; its paragraph part goes into every line of the
// caret's paragraph. Lines are only marked pending: neither layout nor an undo step happens here.
void KwpView::applyStyleAtCaret(const KwpStyle* style) {
  if (caret == nullptr || caret->mode != kKwpCaretInsert || style == nullptr || caret->caretLine == nullptr) {
    return;
  }
  caret->props.applyMasked(style->charProps(), style->charMask, 0);
  KwpParaChange change;
  change.props = style->paraProps();
  change.mask = style->paraMask;
  KwpLine* first = caret->caretLine->getParaStart();
  KwpLine* end = first->getParaEnd();
  int32_t lastSource = -1, lastResult = 0;
  int32_t budget = kMaxLines;
  for (KwpLine* l = first; l != nullptr && budget-- > 0; l = l->nextInFlow()) {
    // One merge for each run of lines that share an index.
    if (l->m_nParaIndex != lastSource) {
      // The source index is saved before the line's own index is overwritten, since the next line
      // is compared with it. Lines with indexes 4, 4, 7, 4 take three merges, as only neighbouring
      // lines share one.
      lastSource = l->m_nParaIndex;
      lastResult = mergeParaChange(change, l->m_nParaIndex, 0);
    }
    l->m_nParaIndex = lastResult;
    KwpLineState::setPending(l, true);
    if (l == end) break;
  }
}

void KwpView::applyStyleById(int32_t id) {
  if (id < 0 || caret == nullptr || caret->mode != kKwpCaretInsert || m_pDoc == nullptr) return;
  const KwpStyle* style = m_pDoc->m_styles.findById(id);
  if (style == nullptr || caret->caretLine == nullptr) return;
  // This sets the properties but not the style id, which the loop below writes into each line of
  // the paragraph.
  applyStyleAtCaret(style);
  const int32_t base = 1;
  // Style 1 and styles named "p" or "td", in either case, are all stored as style 1; any other
  // style is stored under its own id.
  const int32_t styleId =
      id == base || caseEquals(style->name, "p") || caseEquals(style->name, "td") ? 1 : style->id;
  KwpLine* first = caret->caretLine->getParaStart();
  KwpLine* end = first->getParaEnd();
  int32_t budget = kMaxLines;
  for (KwpLine* l = first; l != nullptr && budget-- > 0; l = l->nextInFlow()) {
    l->m_nParaStyleId = styleId;
    if (l == end) break;
  }
}

void KwpView::setParagraphAlign(int32_t alignment) {
  if (caret == nullptr || caret->mode != kKwpCaretInsert || caret->caretLine == nullptr ||
      paraPropsPool == nullptr) {
    return;
  }
  KwpLine* line = caret->caretLine;
  KwpParaProps p = paraPropsPool->getAt(line->m_nParaIndex);
  // Leaving here when the alignment already matches avoids a needless pool lookup and keeps the
  // line from being laid out again.
  if ((p.align & 0x0F) == (alignment & 0x0F)) return;
  p.align = static_cast<uint8_t>((p.align & 0xF0) | (alignment & 0x0F));
  line->m_nParaIndex = paraPropsPool->findOrAdd(p);
  KwpLineState::setPending(line, true);
}

void KwpView::setLineSpacing(int32_t value, bool previousLine) {
  if (caret == nullptr || caret->mode != kKwpCaretInsert || caret->caretLine == nullptr ||
      paraPropsPool == nullptr) {
    return;
  }
  KwpLine* line = previousLine ? caret->caretLine->prevInFlow() : caret->caretLine;
  // With previousLine set and the caret on the first line of the flow there is no line to change.
  if (line == nullptr) return;
  KwpParaProps p = paraPropsPool->getAt(line->m_nParaIndex);
  if (p.lineValue == static_cast<double>(value)) return;
  // The sign of the value selects the rule and the magnitude is what gets stored: 24 gives rule 0
  // with 24, -150 gives rule 1 with 150, and 0 gives rule 1 with 0.
  p.lineRule = value < 1 ? 1 : 0;
  p.lineValue = static_cast<double>(value < 0 ? -value : value);
  line->m_nParaIndex = paraPropsPool->findOrAdd(p);
  KwpLineState::setPending(line, true);
}

void KwpView::setParagraphPropsIndex(int32_t index, KwpLine* line) {
  if (line == nullptr) return;
  KwpLine* first = line->getParaStart();
  KwpLine* end = first->getParaEnd();
  int32_t budget = kMaxLines;
  for (KwpLine* l = first; l != nullptr && budget-- > 0; l = l->nextInFlow()) {
    // Only lines whose index really changes become pending. A caller that needs the whole
    // paragraph laid out again must mark the other lines itself, as applyParaChangeToParagraph
    // does.
    if (l->m_nParaIndex != index) {
      l->m_nParaIndex = index;
      KwpLineState::setPending(l, true);
    }
    if (l == end) break;
  }
}

// Fills q->props from the character at the start of the selection, or from the first character of
// the first selected frame, with the caret's typing properties as the starting value. With
// withMask it also works out which attributes the whole selection has in common.
void KwpView::getSelectionCharProps(KwpCharPropsQuery* q, bool withMask) {
  if (q == nullptr) return;
  KwpDoc* doc = m_pDoc;
  const KwpCharProps fallback = caret != nullptr ? caret->props : KwpCharProps();
  q->props = fallback;
  // Stays null unless the caret holds a text range. The test below discards the result of
  // orderedSelection and looks at this pointer, so an empty range still takes the text branch.
  KwpLine *a = nullptr, *b = nullptr;
  int32_t ai = 0, bi = 0;
  const uint8_t mode = caret != nullptr ? caret->mode : kKwpCaretNone;
  // A range without a character at its start (an empty one included) keeps
  // the typing properties; it never reads the object selection.
  if (mode == kKwpCaretText && (orderedSelection(caret, &a, &ai, &b, &bi), a != nullptr)) {
    KwpTextPos at;
    at.set(a, ai);
    const KwpChar* c = at.charAround(2);
    if (c != nullptr) {
      const uint8_t kind = c->getKind();
      const bool text = kind == kKwpCharText || (kind == kKwpCharField && (c->getFlags() & 4) != 0);
      if (text) q->props = c->record();
    }
  } else if (mode != kKwpCaretInsert && doc != nullptr) {
    // Record 0 stands in when no frame is selected or the first one has no characters. For a
    // table, the first cell's frame is read instead.
    q->props = doc->m_charProps.recordAt(0);
    KwpFrame* f = doc->m_selFrames.firstItem();
    if (f != nullptr && f->m_nType == kKwpFrameTable && f->table() != nullptr &&
        f->table()->firstCell() != nullptr) {
      f = f->table()->firstCell()->m_pFrame;
    }
    if (KwpLine* first = f != nullptr ? KwpFrame::firstLine(f) : nullptr) {
      if (const KwpChar* c = first->getFirst()) q->props = c->record();
    }
  }
  if (!withMask) return;
  KwpCharShadowReference() = 0;
  if (mode == kKwpCaretText && a != nullptr && doc != nullptr) {
    KwpTextPos s, e;
    s.set(a, ai);
    e.set(b, bi);
    KwpCharProps common = q->props;
    uint32_t mask = kKwpCharMaskAll;
    const int32_t r = KwpLayout::commonCharPropsOfSelection(doc, s, e, &common, &mask);
    // A positive result delivers the narrowed mask and a negative one means nothing is common. On
    // 0 the mask the caller passed in is kept, so it should be set before the call.
    q->mask = r > 0 ? mask : r == 0 ? q->mask : 0;
    return;
  }
  if (mode != kKwpCaretInsert && mode != kKwpCaretText && doc != nullptr &&
      doc->m_selFrames.firstItem() != nullptr) {
    // One running comparison over all the frames: an attribute that differs
    // between two frames is not common either.
    uint32_t mask = kKwpCharMaskAll;
    KwpCharProps common;
    // Starting unseeded lets the first text character found in any frame become the probe. If no
    // frame holds text, nothing narrows the mask and it stays full.
    bool seeded = false;
    for (KwpObjNode* n = doc->m_selFrames.firstNode(); n != nullptr; n = doc->m_selFrames.nextNode(n)) {
      if (narrowOverFrame(doc, n->item, &common, &mask, &seeded) < 0) {
        mask = 0;
        break;
      }
    }
    q->mask = mask;
  }
}

// Answers 1 for an insertion caret and for an empty range, where nothing can differ, and 0 for a
// missing caret or any other mode. For a real range it is 0 only when the comparison reports that
// nothing is left in common.
int32_t KwpView::selectionSharesCharProps() {
  if (caret == nullptr) return 0;
  if (caret->mode == kKwpCaretInsert) return 1;
  if (caret->mode != kKwpCaretText) return 0;
  KwpLine *a = nullptr, *b = nullptr;
  int32_t ai = 0, bi = 0;
  if (!orderedSelection(caret, &a, &ai, &b, &bi)) return 1;
  KwpTextPos s, e;
  s.set(a, ai);
  e.set(b, bi);
  KwpCharProps probe = caret->props;
  uint32_t mask = 0x3FFFFFFCu;
  return KwpLayout::commonCharPropsOfSelection(m_pDoc, s, e, &probe, &mask) < 0 ? 0 : 1;
}

int32_t KwpView::frameSharesCharProps(KwpFrame* frame) {
  KwpLine* first = frame != nullptr ? KwpFrame::firstLine(frame) : nullptr;
  // A frame without characters counts as uniform. The check also guards the next line, which takes
  // the first character's record as the probe.
  if (first == nullptr || first->getFirst() == nullptr) return 1;
  KwpCharProps probe = first->getFirst()->record();
  uint32_t mask = 0x3FFFFFFCu;
  return KwpLayout::commonCharPropsOfFrame(m_pDoc, frame, &probe, &mask) < 0 ? 0 : 1;
}

void KwpView::requestFontSize(int32_t size, int32_t which) {
  KwpCharPropsQuery q;
  getSelectionCharProps(&q, true);
  KwpCharChange change;
  change.props = q.props;
  // A size of 0 is replaced by 200.
  const int32_t s = size == 0 ? 200 : size;
  change.props.size = change.props.altSize = static_cast<uint16_t>(s);
  // A `which` of 1 or 2 picks a single bit; any other value picks both, 4 | 8 = 12.
  change.mask = which == 1 ? 4 : which == 2 ? 8 : 12;
  // Built, not applied: the host's panel previews it.
  (void)change;
}

void KwpView::requestTextColour(int32_t colour, bool highlight) {
  KwpCharPropsQuery q;
  getSelectionCharProps(&q, true);
  // A colour of -1 means "none". That is meaningful for a highlight, where it clears
  // hasBackColour, but text has no such state, so the request ends here.
  if (!highlight && colour == -1) return;
  KwpCharChange change;
  change.props = q.props;
  if (highlight) {
    change.props.hasBackColour = colour == -1 ? 0 : 1;
    change.props.backColour = static_cast<uint32_t>(colour);
    change.mask = 0xC0000;
  } else {
    change.props.textColour = static_cast<uint32_t>(colour);
    change.mask = 0x20000;
  }
  (void)change;
}

// With an insertion caret only the typing properties change. With a range, the characters are
// given new record indexes, the touched lines are laid out again and the typing properties follow.
// Returns 0, with nothing changed, for an empty mask, an empty range or an object selection.
int32_t KwpView::submitCharProps(const KwpCharProps& props, uint32_t mask, int32_t step) {
  KwpDoc* doc = m_pDoc;
  if (doc == nullptr || caret == nullptr || charPropsPool == nullptr || mask == 0) return 0;
  KwpUndoManager& undo = doc->m_undo;
  if (caret->mode == kKwpCaretInsert) {
    // A failed recording matters only while recording is on; when it is off, the existing undo
    // data is left alone. The other two recording calls below follow the same rule.
    if (!KwpUndoFormat::recordTypingProps(doc) && !KwpUndoFormat::recordingOff()) undo.resetUndoData();
    caret->props.applyMasked(props, mask, step);
    doc->setModified(true);
    return 1;
  }
  KwpLine *a = nullptr, *b = nullptr;
  int32_t ai = 0, bi = 0;
  if (!orderedSelection(caret, &a, &ai, &b, &bi)) return 0;
  if (!KwpUndoFormat::recordCharFormat(doc, a, ai, b, bi) && !KwpUndoFormat::recordingOff()) {
    undo.resetUndoData();
  }
  // Cells that shared a record share its changed copy.
  std::unordered_map<uint16_t, uint16_t> changed;
  int32_t budget = kMaxLines;
  for (KwpLine* l = a; l != nullptr && budget-- > 0; l = l->nextInFlow()) {
    const int32_t from = l == a ? ai : 0;
    const int32_t to = l == b ? std::min(bi, l->getCount()) : l->getCount();
    for (int32_t i = from; i < to; ++i) {
      KwpChar* c = l->getAt(i);
      auto it = changed.find(c->propIndex);
      // The key is the index before the change. A thousand characters on record 7 cost one merge
      // and one pool search, and the rest only a map lookup.
      if (it == changed.end()) {
        KwpCharProps p = c->record();
        p.applyMasked(props, mask, step);
        it = changed.emplace(c->propIndex, charPropsPool->findOrAdd(p)).first;
      }
      c->propIndex = it->second;
    }
    KwpLineState::setPending(l, true);
    if (l == b) break;
  }
  // Text typed after the command takes the same change as the selected characters.
  caret->props.applyMasked(props, mask, step);
  // Must come after the loop, since it works on the lines that the loop marked pending.
  KwpLayout::relayoutPendingLines(doc, a, 8);
  doc->setModified(true);
  return 1;
}

int32_t KwpView::submitParaProps(const KwpParaChange& change, int32_t step) {
  KwpDoc* doc = m_pDoc;
  if (doc == nullptr || caret == nullptr || paraPropsPool == nullptr) return 0;
  KwpLine *first = nullptr, *last = nullptr;
  KwpLine *a = nullptr, *b = nullptr;
  int32_t ai = 0, bi = 0;
  if (caret->mode == kKwpCaretInsert && caret->caretLine != nullptr) {
    // An insertion caret stands for its whole paragraph, because the loop below starts at the
    // paragraph's start and ends at its end.
    first = last = caret->caretLine;
  } else if (orderedSelection(caret, &a, &ai, &b, &bi)) {
    first = a;
    // A selection that ends at a paragraph's start leaves that paragraph out.
    last = bi == 0 && b->isParaStart() && b != a && b->prevInFlow() != nullptr ? b->prevInFlow() : b;
  } else {
    return 0;
  }
  if (!KwpUndoFormat::recordParaFormat(doc, first, last) && !KwpUndoFormat::recordingOff()) {
    doc->m_undo.resetUndoData();
  }
  // The loop moves a paragraph at a time and compares paragraph ends, so the last line has to be
  // widened to its paragraph's end for the comparison to match.
  KwpLine* lastEnd = last->getParaEnd();
  int32_t budget = kMaxLines;
  for (KwpLine* p = first->getParaStart(); p != nullptr && budget-- > 0;) {
    KwpLine* end = p->getParaEnd();
    // The two branches differ in what becomes pending: without a step every line of the paragraph
    // does, with a step only lines whose index changes, so a value already at its limit causes no
    // new layout.
    if (step == 0) {
      applyParaChangeToParagraph(&change, p);
    } else {
      setParagraphPropsIndex(mergeParaChange(change, p->m_nParaIndex, step), p);
    }
    if (end == lastEnd || end == nullptr) break;
    p = end->nextInFlow();
  }
  KwpLayout::relayoutPendingLines(doc, first, 8);
  doc->setModified(true);
  return 1;
}
