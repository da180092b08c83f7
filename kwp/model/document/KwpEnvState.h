// KwpEnvState: the environment beside the document: editing defaults and
// switches, the surface size of page rendering, the device resolution, the
// document serial counter, the pending find-all search and the line shape
// every table border segment is drawn through. One per engine context, in
// the context's environment slot.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"
#include "kwp/base/KwpHeapNew.h"

class KrDib;
class KwpLineShape;
class KwpObject;

class KwpEnvState {
 public:
  KWP_ENGINE_HEAP_NEW

  KwpEnvState();
  virtual ~KwpEnvState();
  KwpEnvState(const KwpEnvState&) = delete;
  KwpEnvState& operator=(const KwpEnvState&) = delete;

  // The environment of the current engine context, or null.
  static KwpEnvState* current();

  // Only while the engine context holds a document.
  void setResolution(int32_t value);
  // Drops the pending find-all search: redraws the document's whole surface
  // and posts core notification 15. Nothing without a search.
  void dropPendingInput();
  static void dropPendingInputOf(KwpEnvState* env) {
    if (env != nullptr) env->dropPendingInput();
  }
  // Takes ownership of a pending search (the previous one is deleted).
  void setPendingInput(KwpObject* search);
  KwpObject* pendingInput() const { return m_pFindAll; }
  // The content placeholders' pictures (KwpPlaceholderPictures.h), made on
  // first use and kept for the life of the environment; null for another
  // index or when memory ran out.
  KrDib* placeholderPicture(int32_t index);
  // The page markers (memo 0, anchor 1; KwpPlaceholderPictures.h), made and
  // kept the same way.
  KrDib* markerPicture(int32_t which);

  uint8_t m_bLayoutInProgress = 0;
  uint8_t m_flag1 = 0;
  uint8_t m_bUndoOff = 0;
  // Two words of the editing state that a refresh clears while a search
  // is shown.
  int32_t m_nFindEditWords[2] = {0, 0};
  uint8_t m_bBusy = 0;  // redraw requests are ignored while set
  uint8_t m_flags2[2] = {0, 0};
  uint8_t m_options[10] = {};  // bit 0 of [8] becomes document flag byte 2 bit 7
  KrPoint m_points[7];
  int32_t m_viewWords[3] = {0, 0, 0};
  KrRect m_scratch[50];
  uint8_t m_bSelReversed = 0;
  uint8_t m_flags3[2] = {0, 0};
  uint8_t m_bHasSurfaceSize = 0;
  int32_t m_nSurfaceW = -1;
  int32_t m_nSurfaceH = -1;
  int32_t m_nPaintPage = 0;
  uint8_t m_bPaintingMasters = 0;
  // The output-mode byte: 1 while a page is painted for output (printed,
  // exported, made into a picture) rather than for the screen; the
  // editing view's guides and prompts are then left out.
  uint8_t m_nOutputMode = 0;
  int32_t m_nResolutionX;
  int32_t m_nResolutionY;
  int32_t m_nDocSerial = 0;
  int32_t m_nPenLineType = 0x0101;
  int32_t m_nPenWidth = 5;
  int32_t m_nPenColour = 0;
  int32_t m_nOneMm;
  uint8_t m_bEditMarks = 0;
  KrString m_str1;
  int16_t m_nHtmlFontSize = 12;
  KrString m_str2;
  KrString m_defaultFontName;  // Gulim in EUC-KR
  uint16_t m_cp1252High[32];
  // Made with the environment and deleted with it (null when memory ran
  // out); table borders set its points and line format before each segment
  // and draw it plain.
  KwpLineShape* m_pLineShape = nullptr;  // owned
  // The find engine of the word-processor view, made on first use (the
  // viewer's), kept for the life of the environment.
  KwpObject* m_pFindEngine = nullptr;  // owned
  // The built-in bullet (1-6) and numbering (11-17) definitions the list
  // commands apply, made on first use, and the current bullet preset (0-5).
  KwpObject* m_pListPresets = nullptr;  // owned
  // The reading-aloud place of the word-processor view (the viewer's), made
  // when reading first starts.
  KwpObject* m_pSpeechState = nullptr;  // owned
  int32_t m_nBulletPreset = 0;

 private:
  KwpObject* m_pFindAll = nullptr;  // owned
  KrDib* m_pPlaceholderPictures[4] = {nullptr, nullptr, nullptr, nullptr};  // owned
  KrDib* m_pMarkerPictures[2] = {nullptr, nullptr};                          // owned
};
