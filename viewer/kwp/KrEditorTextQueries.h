// The host's questions about the selected text and the link under it,
// answered by the PDF viewer for PDF documents and by the document viewer
// for word and presentation documents.
#pragma once

#include <cstdint>

#include "common/geometry/KrExport.h"

// Size of each of the two text buffers of the link query.
constexpr int32_t kKrHyperLinkBufferSize = 2083;

KR_BEGIN_C
// The selected text as UTF-8 into `buffer`, cut to size - 1 bytes and
// terminated; 1 when there was text, else 0 (also when the engine is not
// ready or the document has no text selection).
KR_EXPORT_ATTR int32_t KrGetMarkString_Editor(char* buffer, int32_t size);
// The link the selection touches: `use` set, its text and its address in
// the two buffers (kKrHyperLinkBufferSize bytes each), the redraw and
// automatic-link flags and the link's kind and value; 1 when there is one,
// else 0 with the outputs left for the caller to clear.
KR_EXPORT_ATTR int32_t KrGetHyperLinkInfo_Editor(int32_t* use, char* text, char* target,
                                                 uint8_t* redraw, int32_t* autoLink,
                                                 int32_t* kind, int32_t* value);
KR_END_C

// The PDF viewer's side (pdf/viewer) and the document viewer's side of the
// two questions; until a side is in the build they answer 0.
int32_t PdfViewerGetMarkString(char* buffer, int32_t size);
int32_t PdfViewerGetHyperLinkInfo(int32_t* use, char* text, char* target, uint8_t* redraw,
                                  int32_t* autoLink);
int32_t ViewerGetMarkString(char* buffer, int32_t size);
int32_t ViewerGetHyperLinkInfo(int32_t* use, char* text, char* target, uint8_t* redraw,
                               int32_t* autoLink, int32_t* kind, int32_t* value);
