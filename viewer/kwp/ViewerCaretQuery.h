// The caret query for the host and the word-processor view-mode service of
// the viewer.
#pragma once

#include <cstdint>

#include "common/geometry/KrExport.h"

struct KrDocView;

// The caret record (32 bytes; the host interface clears it and copies it to
// the host's caret object).
struct KrCaretInfo {
  int32_t nType;  // left as the caller set it
  int32_t nX;
  int32_t nY;
  int32_t nWidth;
  int32_t nHeight;
  uint8_t bCaret;  // the caret kind; 0 when there is none
  uint8_t bOnlyCaretMove;
  uint16_t reserved;
  int32_t nFrameType;  // the caret's frame kind; -1 when not reported
  int32_t nDirection;
};
static_assert(sizeof(KrCaretInfo) == 32, "caret record layout");

// Fills the caret record from the word-processor view (view kinds 1, 3 and
// 5); other views report no caret.
void ViewerGetCaretInfo(KrDocView* view, KrCaretInfo* info);
// In word-processor and presentation views: the view-mode change with the
// screen refresh, 1 when it applied; 0 elsewhere.
int32_t ViewerKwpSetViewMode(KrDocView* view, int32_t mode);

KR_BEGIN_C
// The caret of the open word-processor or presentation document into the
// caret record; nothing when the engine is not ready.
KR_EXPORT_ATTR void KrGetCaretInfo_Editor(void* record);
KR_END_C
