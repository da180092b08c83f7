/*
 * Holds the state that outlives one call but belongs to no document record, and reaches it through
 * the engine context: current() reads the context's environment slot, so it gives null without a
 * context. The pictures are built on request and cached in slots that the destructor empties. A
 * pending search is owned from setPendingInput until another replaces it, dropPendingInput removes
 * it or the environment dies. Setting the resolution writes through to the current document's view
 * as well.
 */
#include "kwp/model/document/KwpEnvState.h"

#include <new>

#include "common/context/KrEngineContext.h"
#include "common/geometry/KrMath.h"
#include "image/KrDib.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpEngineLinks.h"
#include "kwp/model/frames/KwpLineShape.h"
#include "kwp/base/KwpObject.h"
#include "kwp/base/KwpPlaceholderPictures.h"

namespace {

// Windows-1252 bytes 0x80-0x9F; 0 for the five undefined codes.
const uint16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// "Gulim" in EUC-KR.
const char kGulim[] = "\xB1\xBC\xB8\xB2";

}  // namespace

KwpEnvState::KwpEnvState() {
  for (KrPoint& p : m_points) p = KrPoint(0, 0);
  KrEngineContext* ctx = KrGetContext();
  int32_t dpi = ctx != nullptr ? ctx->m_nResolution : 0;
  m_nResolutionX = dpi;
  m_nResolutionY = dpi;
  // One millimetre in twips, 1440 / 25.4 or about 56.7; both terms are scaled by ten to stay in
  // integers.
  m_nOneMm = KrMulDiv(1, 14400, 254);
  m_defaultFontName = kGulim;
  for (int32_t i = 0; i < 32; ++i) m_cp1252High[i] = kCp1252High[i];
  m_pLineShape = new (std::nothrow) KwpLineShape();
}

KwpEnvState::~KwpEnvState() {
  delete m_pFindAll;
  delete m_pFindEngine;
  delete m_pListPresets;
  delete m_pSpeechState;
  delete m_pLineShape;
  m_pLineShape = nullptr;
  for (KrDib*& picture : m_pPlaceholderPictures) {
    delete picture;
    picture = nullptr;
  }
  for (KrDib*& picture : m_pMarkerPictures) {
    delete picture;
    picture = nullptr;
  }
}

KrDib* KwpEnvState::placeholderPicture(int32_t index) {
  if (index < 0 || index >= kKwpPlaceholderPictureCount) return nullptr;
  // The reference is to the cache slot itself, so a picture made here is kept. A failed attempt
  // leaves the slot null and the next call tries again.
  KrDib*& picture = m_pPlaceholderPictures[index];
  if (picture == nullptr) picture = KwpMakePlaceholderPicture(index);
  return picture;
}

KrDib* KwpEnvState::markerPicture(int32_t which) {
  if (which < 0 || which >= kKwpMarkerPictureCount) return nullptr;
  KrDib*& picture = m_pMarkerPictures[which];
  if (picture == nullptr) picture = KwpMakeMarkerPicture(which);
  return picture;
}

KwpEnvState* KwpEnvState::current() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? ctx->m_pEnvState : nullptr;
}

void KwpEnvState::setResolution(int32_t value) {
  KwpDoc* doc = KwpDoc::current();
  // Without a document nothing changes, so the environment and the view do not drift apart.
  if (doc == nullptr) return;
  m_nResolutionX = value;
  m_nResolutionY = value;
  doc->m_view.setResolution(value, value);
}

void KwpEnvState::setPendingInput(KwpObject* search) {
  // Handing in the search already held must do nothing: the delete below would otherwise leave the
  // member pointing at freed memory.
  if (search == m_pFindAll) return;
  delete m_pFindAll;
  m_pFindAll = search;
}

void KwpEnvState::dropPendingInput() {
  if (m_pFindAll == nullptr) return;
  delete m_pFindAll;
  // Cleared before the redraw request, so that code asking pendingInput() from there on finds no
  // search. The notification goes out even without a document.
  m_pFindAll = nullptr;
  KwpDoc* doc = KwpDoc::current();
  if (doc != nullptr) doc->requestRedraw(nullptr, true);
  KwpPostCoreNotify(15);
}
