// Weak bodies of two operations in KrViewEntryNeeds.h for the tests that link
// the view entries without the viewer's own definitions (the page services'
// text areas, the PDF viewer's thumbnail): each answers as nothing could be
// done.
#include "viewer/state/KrViewEntryNeeds.h"

#include "viewer/host/KrHostMessagePosters.h"

#define KR_NEED __attribute__((weak))


// No page objects are known: the host still gets its answer, an empty list.
KR_NEED int32_t ViewerReportTextAreas(KrDocView*, KrEventProcessFn callback) {
  void* block[2] = {nullptr, nullptr};
  PostEngineCall(59, 29, 0, callback, block);
  return 1;
}

KR_NEED int32_t ViewerPdfThumbnail(KrDocView*, const KrEngineCommand*) { return 0; }

