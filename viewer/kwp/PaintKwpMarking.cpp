// Pen editing and marking of word-processor text. Every edit goes through
// the caret, so each keeps its undo step; gestures that make several edits
// (opening an empty paragraph, removing empty paragraphs) group them into
// one step.
#include "viewer/kwp/PaintKwpMarking.h"

#include <algorithm>
#include <vector>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/styles/KwpParaChange.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwpQueries.h"
#include "viewer/kwp/PaintKwp_p.h"

using namespace paintkwp;

namespace {

// Lines walked when two positions are put in order.
constexpr int32_t kMaxOrderWalk = 100000;
constexpr uint32_t kMarkingMask = 0xC0000;  // the highlight flag and colour

bool PenOn(const KwpDoc* doc) {
  return doc != nullptr && (doc->m_nPenState & (KwpDoc::kPenStateDraw | KwpDoc::kPenStateMark)) != 0;
}

}  // namespace

// A space: a plain one, or a field character shown as text (flag bit 2)
// that is a space. Other field text is part of its word.
int32_t IsWordGap_KWP(const KwpChar* c) {
  if (c == nullptr || c->code != 32) return 0;
  const uint8_t kind = c->getKind();
  return kind == 0 || (kind == 4 && (c->getFlags() & 0x04) != 0) ? 1 : 0;
}

namespace {

bool GapAt(KwpLine* line, int32_t offset) {
  return line != nullptr && offset >= 0 && offset < line->getCount() &&
         IsWordGap_KWP(line->getAt(offset)) != 0;
}

// The text frame under the screen point and the text position in it.
KwpFrame* FrameAt(KwpDoc* doc, int32_t x, int32_t y) {
  return doc->m_view.frameAtScreenPoint(KrPoint(x, y), false, 0);
}

bool PositionIn(KwpDoc* doc, KwpFrame* frame, int32_t x, int32_t y, KwpTextPos* out) {
  if (frame == nullptr) return false;
  KrPoint p(x, y);
  doc->m_view.screenToDocPoint(frame->getPage(), &p);
  return doc->m_view.hitTestFrameText(frame, p.x, p.y, out) == 1 && out->line != nullptr;
}

// Whether b lies after a in the text.
bool After(const KwpTextPos& a, const KwpTextPos& b) {
  if (a.line == b.line) return b.offset > a.offset;
  KwpLine* l = a.line;
  for (int32_t i = 0; l != nullptr && i < kMaxOrderWalk; ++i) {
    l = l->nextInFlow();
    if (l == b.line) return true;
  }
  return false;
}

// Puts the two in text order: true when they were swapped.
bool OrderPair(KwpTextPos* a, KwpTextPos* b) {
  if (!After(*b, *a)) return false;
  std::swap(*a, *b);
  return true;
}

// The caret at `to` holding the range from `from`.
void SelectRange(KwpCaret& caret, const KwpTextPos& from, const KwpTextPos& to) {
  caret.setLine(to.line, to.offset, kKwpCaretText, true, false);
  caret.setSelection(from.line, from.offset, -1);
  caret.mode = kKwpCaretText;
}

// Deletes the text from `from` to `to` (one undo step): 1 when deleted.
int32_t DeleteRange(KwpCaret& caret, const KwpTextPos& from, const KwpTextPos& to) {
  SelectRange(caret, from, to);
  return caret.deleteSelection(true);
}

void Refresh(KrDocView* view, KwpDoc* doc) {
  UpdateObjectInfo_KWP();
  SetRedrawAll(doc, false);
  UpdateScreen_KWP(view, 1, 1, 0, 0, 0, 0);
}

// The marking of the selection: colour kNoMarking takes it off.
int32_t MarkSelection(KwpDoc* doc, uint32_t colour) {
  KwpCharProps change;
  change.hasBackColour = colour == kNoMarking ? 0 : 1;
  change.backColour = colour;
  return doc->m_view.submitCharProps(change, kMarkingMask, 0);
}

bool Marked(const KwpCharProps& props) {
  return props.hasBackColour != 0 && props.backColour != kNoMarking;
}

// Kind 15: marks the run of the line under y from the word at x to the
// word at x3; x2 must lie after x on the same line.
int32_t HighlightGesture(KwpDoc* doc, KwpFrame* frame, KwpTextPos p, int32_t x2, int32_t y, int32_t x3) {
  KwpLine* line = p.line;
  int32_t o = p.offset;
  bool pGap = false;
  if (GapAt(line, o)) {
    ++o;
    pGap = true;
  } else if (GapAt(line, o - 1)) {
    pGap = true;
  }
  KwpTextPos r;
  if (!PositionIn(doc, frame, x2, y, &r) || r.line != line) return 0;
  int32_t e = r.offset;
  bool rGap = false;
  if (GapAt(line, e)) {
    ++e;
    rGap = true;
  } else if (GapAt(line, e - 1)) {
    rGap = true;
  }
  if (e <= o) return 0;
  KwpTextPos s;
  if (!PositionIn(doc, frame, x3, y, &s) || s.line != line) return 0;
  int32_t f = s.offset;
  bool sGap = false;
  if (GapAt(line, f - 1)) {
    --f;
    sGap = true;
  } else if (GapAt(line, f)) {
    sGap = true;
  }
  int32_t from = o, end = f;
  if (pGap && rGap) {
    from = o - 1;
  } else if (rGap && sGap) {
    end = f + 1;
  }
  const int32_t count = line->getCount();
  from = std::clamp(from, 0, count);
  end = std::clamp(std::max(end, e), 0, count);
  if (end <= from) return 0;
  KwpTextPos a, b;
  a.set(line, from);
  b.set(line, end);
  SelectRange(doc->m_caret, a, b);
  return MarkSelection(doc, doc->m_pen.colour & 0x00FFFFFFu) != 0 ? 1 : 0;
}

// Kind 13: an empty paragraph after the line under the point (the line
// before it when the point is in the upper half).
int32_t OpenParagraph(KwpDoc* doc, KwpFrame* frame, KwpTextPos p, int32_t x, int32_t y) {
  KrPoint at(x, y);
  doc->m_view.screenToDocPoint(frame->getPage(), &at);
  KwpLine* line = p.line;
  const int64_t top = static_cast<int64_t>(frame->m_rect.top) + line->m_nTop - line->m_nExtentA;
  const int64_t bottom = static_cast<int64_t>(frame->m_rect.top) + KwpLayout::getLineBottom(frame, line);
  if (at.y < top + (bottom - top) / 2) {
    KwpLinkedText* text = line->m_pOwner;
    line = text != nullptr ? text->prevInList(line) : nullptr;
    if (line == nullptr) return 0;
  }
  KwpCaret& caret = doc->m_caret;
  // At the line's end: before its paragraph mark when it ends a paragraph.
  int32_t end = line->getCount();
  if (line->isParaEnd() && end > 0) --end;
  caret.setLine(line, end, kKwpCaretInsert, true, false);
  const bool before = doc->m_undo.setGrouping(true);
  const int32_t breaks = line->isParaEnd() ? 1 : 2;
  int32_t made = 0;
  for (int32_t i = 0; i < breaks; ++i) made += caret.keyChar(10, true) != 0 ? 1 : 0;
  doc->m_undo.setGrouping(before);
  return made > 0 ? 1 : 0;
}

// Kind 14: the empty paragraphs from the line at the first point to the
// line at the second lose their paragraph marks.
int32_t RemoveEmptyParagraphs(KwpDoc* doc, KwpFrame* frame, KwpTextPos p, int32_t x2, int32_t y2) {
  KwpTextPos q;
  if (!PositionIn(doc, frame, x2, y2, &q)) return 0;
  KwpLinkedText* text = p.line->m_pOwner;
  if (text == nullptr) return 0;
  // The lines first: deleting changes the list.
  std::vector<KwpLine*> empty;
  KwpLine* l = p.line;
  for (int32_t i = 0; l != nullptr && i < kMaxOrderWalk; ++i) {
    if (l->isParaStart() && l->isParaEnd() && l->getCount() == 1) empty.push_back(l);
    if (l == q.line) break;
    l = text->nextInList(l);
  }
  if (empty.empty()) return 0;
  KwpCaret& caret = doc->m_caret;
  const bool before = doc->m_undo.setGrouping(true);
  int32_t removed = 0;
  // From the last, so that the lines before stay where they were.
  for (auto it = empty.rbegin(); it != empty.rend(); ++it) {
    KwpTextPos a, b;
    a.set(*it, 0);
    b.set(*it, 1);
    removed += DeleteRange(caret, a, b) != 0 ? 1 : 0;
  }
  doc->m_undo.setGrouping(before);
  return removed > 0 ? 1 : 0;
}

}  // namespace

int32_t PenEditGesture_KWP(KrDocView* view, int32_t kind, int32_t x, int32_t y, int32_t x2, int32_t y2,
                           int32_t x3) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  KwpFrame* frame = FrameAt(doc, x, y);
  KwpTextPos p;
  if (!PositionIn(doc, frame, x, y, &p)) return 0;
  EnsureEditing_KWP(view, doc);
  KwpView& kv = doc->m_view;
  kv.clearSelection();
  KwpCaret& caret = doc->m_caret;
  KwpLine* line = p.line;
  const int32_t o = p.offset;
  int32_t done = 0;
  switch (kind) {
    case 0: case 1: case 10: case 11:
      caret.setLine(line, o, kKwpCaretInsert, true, false);
      done = caret.insertChar(32, 0, 0, true, false);
      break;
    case 4: case 5:
      caret.setLine(line, o, kKwpCaretInsert, true, false);
      done = caret.keyChar(10, true);
      break;
    case 2: case 3: {
      KwpTextPos q;
      // The end point only bounds the scan of the first point's line: a
      // stroke whose end slipped onto the next line still takes the space.
      if (!PositionIn(doc, frame, x2, y2, &q) || o >= q.offset) return 0;
      int32_t g = o;
      while (g < q.offset && !GapAt(line, g)) ++g;
      if (g >= q.offset) return 0;
      KwpTextPos a, b;
      a.set(line, g);
      b.set(line, g + 1);
      done = DeleteRange(caret, a, b);
      break;
    }
    case 8: case 9: {
      int32_t g = o - 1;
      while (g >= 0 && !GapAt(line, g)) --g;
      if (g < 0) return 0;
      KwpTextPos a, b;
      a.set(line, g);
      b.set(line, g + 1);
      done = DeleteRange(caret, a, b);
      break;
    }
    case 6: case 7: {
      KwpTextPos q;
      if (!PositionIn(doc, frame, x2, y, &q)) return 0;
      KwpTextPos a = p;
      KwpViewEnv::current().reversedStroke = OrderPair(&a, &q) ? 1 : 0;
      if (a.line == q.line && a.offset == q.offset) return 0;
      done = DeleteRange(caret, a, q);
      break;
    }
    case 12: {
      KwpLinkedText* text = line->m_pOwner;
      if (!line->isParaStart() || text == nullptr || text->prevInList(line) == nullptr) return 0;
      caret.setLine(line, 0, kKwpCaretInsert, true, false);
      done = caret.deleteChar(false, true);
      break;
    }
    case 13:
      done = OpenParagraph(doc, frame, p, x, y);
      break;
    case 14:
      done = RemoveEmptyParagraphs(doc, frame, p, x2, y2);
      break;
    case 15:
      done = HighlightGesture(doc, frame, p, x2, y, x3);
      break;
    default:
      // Kinds the engine has no edit for.
      done = 1;
      break;
  }
  if (done == 0) return 0;
  caret.setMode(kKwpCaretNone);
  Refresh(view, doc);
  return 1;
}

int32_t MarkingByPen_KWP(KrDocView* view, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return 0;
  KwpFrame* frame = FrameAt(doc, x1, y1);
  KwpTextPos a, b;
  if (!PositionIn(doc, frame, x1, y1, &a) || !PositionIn(doc, frame, x2, y2, &b)) return 0;
  if (a.line != b.line) return 0;
  KwpView& kv = doc->m_view;
  kv.clearSelection();
  KwpViewEnv::current().reversedStroke = OrderPair(&a, &b) ? 1 : 0;
  SelectRange(doc->m_caret, a, b);
  Refresh(view, doc);
  return 1;
}

int32_t SelectMarking_KWP(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || !PenOn(doc)) return 0;
  KwpCaret& caret = doc->m_caret;
  if (caret.mode != kKwpCaretInsert || !Marked(caret.props) || !caret.selectAttributeRun(false)) return 0;
  Refresh(view, doc);
  return 1;
}

void EraseMarking_KWP(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || !PenOn(doc)) return;
  KwpCaret& caret = doc->m_caret;
  if (caret.mode != kKwpCaretText && !(Marked(caret.props) && caret.selectAttributeRun(true))) return;
  MarkSelection(doc, kNoMarking);
  caret.setMode(kKwpCaretNone);
  Refresh(view, doc);
}

void ChangeMarking_KWP(KrDocView* view, int32_t colour) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || !PenOn(doc)) return;
  KwpCaret& caret = doc->m_caret;
  // A selected run (the one the select command took) or the run at the
  // caret.
  if (caret.mode != kKwpCaretText && !(Marked(caret.props) && caret.selectAttributeRun(true))) return;
  MarkSelection(doc, static_cast<uint32_t>(colour) & 0x00FFFFFFu);
  caret.setMode(kKwpCaretNone);
  Refresh(view, doc);
}

void ToggleMarkingShow_KWP(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr || !PenOn(doc)) return;
  doc->m_nPenDisplay ^= KwpDoc::kPenMarksHidden;
  doc->requestRedraw(nullptr, false);
  Refresh(view, doc);
}

int32_t IsHighlightArea_KWP(int32_t x, int32_t y) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || !PenOn(doc)) return 0;
  KwpFrame* frame = FrameAt(doc, x, y);
  KwpTextPos at;
  if (!PositionIn(doc, frame, x, y, &at)) return 0;
  // The caret goes to the point: its properties are the text's there.
  doc->m_caret.setLine(at.line, at.offset, kKwpCaretInsert, true, false);
  return Marked(doc->m_caret.props) ? 1 : 0;
}

int32_t CheckHighlightArea_KWP() {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || !PenOn(doc)) return 0;
  KwpCaret& caret = doc->m_caret;
  if (caret.mode == kKwpCaretInsert) return Marked(caret.props) ? 2 : 1;
  if (caret.mode != kKwpCaretText) return 0;
  KwpCharPropsQuery q;
  doc->m_view.getSelectionCharProps(&q, true);
  if ((q.mask & kMarkingMask) != kMarkingMask) return 3;
  return Marked(q.props) ? 2 : 1;
}
