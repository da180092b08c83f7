/*
 * Searches linearly by frame id and builds on that to insert or replace, so a list filled through
 * addOrUpdate keeps one record per frame.
 */
#include "kwp/model/document/KwpWrapRectList.h"

#include "kwp/model/frames/KwpFrame.h"

int32_t KwpWrapRectList::findObject(int32_t id) const {
  for (uint32_t i = 0; i < count(); ++i) {
    if (elementAt(i)->frameId == id) return static_cast<int32_t>(i);
  }
  return -1;
}

bool KwpWrapRectList::addOrUpdate(const KwpFrame* frame) {
  if (frame == nullptr) return false;
  KwpWrapRecord r;
  r.frameId = frame->m_nId;
  r.rect = KrRect(frame->m_rect.left - frame->m_outerMargins[0],
                  frame->m_rect.top - frame->m_outerMargins[1],
                  frame->m_rect.right + frame->m_outerMargins[2],
                  frame->m_rect.bottom + frame->m_outerMargins[3]);
  // Bits 4-5 of the flags are the wrap mode, bits 6-7 the side: 0x60 gives mode 2 and side 1.
  r.mode = static_cast<uint8_t>((frame->m_nFlags0 >> 4) & 0x03);
  r.side = static_cast<uint8_t>((frame->m_nFlags0 >> 6) & 0x03);
  r.inlineFlag = frame->isInline() ? 1 : 0;
  const int32_t at = findObject(r.frameId);
  if (at >= 0) {
    *elementAt(static_cast<uint32_t>(at)) = r;
    return true;
  }
  return append(r);
}
