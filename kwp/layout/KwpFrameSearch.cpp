#include "kwp/layout/KwpFrameSearch.h"

#include "kwp/KwpChar.h"
#include "kwp/KwpCharProps.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpFrameList.h"
#include "kwp/KwpLine.h"
#include "kwp/KwpLinkedText.h"
#include "kwp/layout/KwpLineState.h"
#include "kwp/layout/KwpWrap.h"

namespace KwpLayout {

namespace {

// Nesting deeper than this is taken as a cycle in a damaged document.
constexpr int32_t kMaxNesting = 64;

bool isTextFrameType(uint8_t type) {
  return type == kKwpFrameBody || type == kKwpFrameTextBox || type == kKwpFrameCell ||
         type == kKwpFrameNotes || type == kKwpFrameHeader || type == kKwpFrameFooter;
}

bool containsLine(KwpDoc* doc, const KwpFrame* frame, const KwpLine* line, int32_t depth) {
  if (frame == nullptr || depth > kMaxNesting) return false;
  if (frame->isGroup()) {
    KwpFrameList* members = frame->memberList();
    if (members == nullptr) return false;
    for (KwpFrame* f = members->first(); f != nullptr; f = members->next(f)) {
      if (containsLine(doc, f, line, depth + 1)) return true;
    }
    return false;
  }
  if (!isTextFrameType(frame->m_nType)) return false;
  KwpLinkedText* list = frame->linkedText();
  if (list == nullptr) return false;
  if (line->m_pOwner == list) return true;
  if (doc == nullptr) return false;
  for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
    if (!KwpLineState::holdsAnchor(l)) continue;
    int32_t n = l->getCount();
    for (int32_t i = 0; i < n; ++i) {
      const KwpChar* c = l->getAt(i);
      if (KwpChar::recordIn(&doc->m_charProps, c->propIndex).kind != kKwpCharObject) continue;
      KwpFrame* f = doc->findFrameById(c->code);
      if (f != nullptr && f != frame && containsLine(doc, f, line, depth + 1)) return true;
    }
  }
  return false;
}

}  // namespace

KwpFrame* prevFrameInRing(const KwpFrame* frame) {
  return frame != nullptr && frame->m_pOwner != nullptr ? frame->m_pOwner->prev(frame) : nullptr;
}

KwpFrame* nextFrameInRing(const KwpFrame* frame) {
  return frame != nullptr && frame->m_pOwner != nullptr ? frame->m_pOwner->next(frame) : nullptr;
}

void offsetFrames(KwpFrameList* list, int32_t dx, int32_t dy) {
  if (list == nullptr) return;
  for (KwpFrame* f = list->first(); f != nullptr; f = list->next(f)) {
    f->m_rect.left += dx;
    f->m_rect.right += dx;
    f->m_rect.top += dy;
    f->m_rect.bottom += dy;
  }
}

int32_t frameHasWrap(const KwpFrame* frame) {
  if (frame == nullptr) return 0;
  if (frameWrapMode(frame) != 0) return 1;
  if (!frame->isGroup()) return 0;
  KwpFrameList* members = frame->memberList();
  if (members == nullptr) return 0;
  for (KwpFrame* f = members->first(); f != nullptr; f = members->next(f)) {
    if (frameWrapMode(f) != 0) return 1;
  }
  return 0;
}

KwpFrame* nextLinkedFrame(const KwpFrame* frame) {
  if (frame == nullptr) return nullptr;
  if (frame->m_nType != kKwpFrameBody && frame->m_nType != kKwpFrameNotes) return nullptr;
  return KwpFrame::nextInFlow(frame);
}

int32_t frameContainsLine(KwpDoc* doc, const KwpFrame* frame, const KwpLine* line) {
  if (line == nullptr) return 0;
  return containsLine(doc, frame, line, 0) ? 1 : 0;
}

}  // namespace KwpLayout
