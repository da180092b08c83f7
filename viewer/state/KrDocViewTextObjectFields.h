// Fields of the view record used by the text-object painter, the view copy
// and teardown services and the zoom rules.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"

struct ViewerSlideNote;  // viewer/screen/records/ViewerViewServices.h
class KrRecordView;

struct KrDocViewTextObjectFields {
  // Decoration continuation: a run that starts where the previous one ended
  // (same y) continues its underline and strike-through from the stored end
  // point, so lines of consecutive runs join without gaps.
  uint8_t m_bDecorContinue = 0;
  int32_t m_nUnderlineByte = 0;
  int32_t m_nUnderlineEndX = 0;
  int32_t m_nUnderlineEndY = 0;
  int32_t m_nStrikeByte = 0;
  int32_t m_nStrikeEndX = 0;
  int32_t m_nStrikeEndY = 0;
  // Page height in pixels at 100 % used by the fit zooms (never below 1);
  // the width is m_nFitPageW.
  int32_t m_nFitPageH = 0;
  // Bounds of the characters marked as the current hit by the last text
  // marking of a record page (page pixels); empty when none.
  KrRect m_rcTextMark;
  // A zoom remembered for the next page change (0 none).
  int32_t m_nPendingZoom = 0;
  // Slide notes: m_nSlideNoteCount entries (owned; ViewerSetSlideNotes).
  ViewerSlideNote* m_pSlideNotes = nullptr;
  int32_t m_nSlideNoteCount = 0;
  // The tables (fonts, styles, pictures) of the page record when they are
  // not the document model's: the text loader's for text pages. Borrowed.
  const KrRecordView* m_pPageDocument = nullptr;
};
