/*
 * Answers the host's selected-text and link questions by choosing a viewer for the open document.
 * The PDF test runs first, then the two text document classes, and other documents get 0.
 */
#include "viewer/kwp/KrEditorTextQueries.h"

#include "common/context/KrEngineContext.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"

#define KR_SEAM __attribute__((weak))

// Weak fallbacks: a strong definition elsewhere in the link replaces them without a
// duplicate-symbol error.
KR_SEAM int32_t PdfViewerGetMarkString(char*, int32_t) { return 0; }
KR_SEAM int32_t PdfViewerGetHyperLinkInfo(int32_t*, char*, char*, uint8_t*, int32_t*) { return 0; }

namespace {

bool IsPdfDocument() { return KrGetFileFormat() == 12 || KrGetHostFormatCode() == 6; }

bool IsTextDocument() {
  const int32_t kind = KrGetDocumentClass(KrGetDocument());
  return kind == 1 || kind == 3;
}

}  // namespace

KR_EXPORT int32_t KrGetMarkString_Editor(char* buffer, int32_t size) {
  if (buffer == nullptr || size < 1 || !KrIsDocumentOpen()) return 0;
  if (IsPdfDocument()) return PdfViewerGetMarkString(buffer, size);
  if (IsTextDocument()) return ViewerGetMarkString(buffer, size);
  return 0;
}

KR_EXPORT int32_t KrGetHyperLinkInfo_Editor(int32_t* use, char* text, char* target,
                                            uint8_t* redraw, int32_t* autoLink, int32_t* kind,
                                            int32_t* value) {
  if (text == nullptr || target == nullptr || !KrIsDocumentOpen()) return 0;
  // The PDF side takes no `kind` or `value`, so both keep what the caller put there.
  if (IsPdfDocument()) return PdfViewerGetHyperLinkInfo(use, text, target, redraw, autoLink);
  if (IsTextDocument()) return ViewerGetHyperLinkInfo(use, text, target, redraw, autoLink, kind, value);
  return 0;
}
