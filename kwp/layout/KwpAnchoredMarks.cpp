/*
 * Reads text in document order and sorts its special characters into lists of links, notes and
 * object anchors, entering each anchored frame as its anchor is met. One collector carries the
 * lists and a found flag through the recursion, started either from a text or from the frames of a
 * selection. The anchors gathered this way can then be given to the move function, which takes
 * their frames out of the document's floating list.
 */
#include "kwp/layout/KwpAnchoredMarks.h"

#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/layout/KwpFrameRings_p.h"
#include "kwp/layout/KwpTableCode.h"

namespace KwpLayout {

namespace {

using KwpFrameRings::kMaxNesting;

struct Collector {
  KwpDoc* doc;
  KwpMarkList* links;
  KwpMarkList* notes;
  KwpMarkList* anchors;
  bool found = false;

  // The flag is set even when the list is null, so a caller that passes no lists can still ask
  // whether there are marks.
  void add(KwpMarkList* list, const KwpChar& c) {
    found = true;
    if (list != nullptr) list->append(c);
  }

  void inLines(KwpLinkedText* lines, int32_t depth) {
    if (lines == nullptr || depth > kMaxNesting) return;
    for (KwpLine* l = lines->first(); l != nullptr; l = lines->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        const KwpCharProps& r = KwpChar::recordIn(&doc->m_charProps, c->propIndex);
        if (r.kind == kKwpCharObject) {
          // The anchor is recorded even if its frame cannot be found, and before the frame is
          // entered, so nested marks follow the anchor that holds them.
          add(anchors, *c);
          KwpFrame* f = doc->findFrameById(c->code);
          // Comparing the texts keeps a frame anchored in its own text from being read again.
          if (f != nullptr && f->linkedText() != lines) inFrame(f, depth + 1);
        } else if (r.kind == kKwpCharHyperlink && r.kindFlags != 0) {
          add(links, *c);
        } else if (r.kind == kKwpCharMark && (r.kindFlags == 1 || r.kindFlags == 4)) {
          add(notes, *c);
        }
      }
    }
  }

  // Group members and cells add no entry of their own, since no anchor character stands for them;
  // only marks in their text are collected.
  void inFrame(KwpFrame* f, int32_t depth) {
    if (f == nullptr || depth > kMaxNesting) return;
    if (f->isGroup()) {
      KwpFrameList* members = f->memberList();
      for (KwpFrame* m = members != nullptr ? members->first() : nullptr; m != nullptr;
           m = members->next(m)) {
        inFrame(m, depth + 1);
      }
    } else if (f->m_nType == kKwpFrameTable) {
      KwpTableCode& tables = KwpTableCode::current();
      int32_t guard = 0;
      for (KwpFrame* cell = tables.firstCellFrame(f); cell != nullptr && guard < (1 << 20);
           cell = tables.nextCellFrame(cell), ++guard) {
        inLines(cell->linkedText(), depth + 1);
      }
    } else if (f->isTextBearing()) {
      inLines(f->linkedText(), depth + 1);
    }
  }
};

}  // namespace

int32_t collectMarks(KwpDoc* doc, KwpLinkedText* lines, KwpMarkList* links, KwpMarkList* notes,
                     KwpMarkList* anchors) {
  if (doc == nullptr || lines == nullptr) return 0;
  Collector c{doc, links, notes, anchors};
  c.inLines(lines, 0);
  return c.found ? 1 : 0;
}

int32_t collectAnchoredItems(KwpDoc* doc, const KwpObjRing* ring, KwpMarkList* links,
                             KwpMarkList* notes, KwpMarkList* anchors) {
  if (doc == nullptr || ring == nullptr) return 0;
  Collector c{doc, links, notes, anchors};
  for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
    KwpFrame* f = n->item;
    if (f == nullptr) continue;
    // A group directly in the ring is passed over, although a group met through an anchor is
    // entered.
    if (f->isTextBearing() || f->m_nType == kKwpFrameTable) c.inFrame(f, 0);
  }
  return c.found ? 1 : 0;
}

int32_t moveAnchoredFrames(KwpDoc* doc, const KwpMarkList* chars, KwpFrameList* target,
                           int32_t frameType) {
  if (doc == nullptr || chars == nullptr || target == nullptr) return 0;
  int32_t moved = 0;
  for (uint32_t i = 0; i < chars->count(); ++i) {
    const KwpChar* c = chars->elementAt(i);
    if (KwpChar::recordIn(&doc->m_charProps, c->propIndex).kind != kKwpCharObject) continue;
    KwpFrame* f = doc->m_floatFrames.findById(c->code);
    // findById also enters groups: only frames of the list itself move.
    if (f == nullptr || f->m_pOwner != &doc->m_floatFrames) continue;
    if (frameType != 0 && f->m_nType != frameType) continue;
    // The frame leaves its list before it joins the other. A character that occurs twice moves its
    // frame once, because the second lookup no longer finds it in the floating list.
    doc->m_floatFrames.unlink(f);
    target->insertByOrder(f, kKwpOrderAppend);
    ++moved;
  }
  return moved;
}

}  // namespace KwpLayout
