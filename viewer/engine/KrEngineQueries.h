// Engine queries and setters the host interface calls directly (without the
// event queue) for its view, lifecycle and document-state functions. Their
// document-side bodies belong to the status and editor query code; until that
// code is in the build, KrEngineQueriesPending.cpp answers each one's
// not-ready value.
#pragma once

#include <cstdint>

#include "common/geometry/KrExport.h"

// The configuration block: twenty 32-bit words, cleared by the caller.
// Word 0 the current page, word 6 the page's rotation in degrees.
constexpr int kKrConfigWords = 20;

KR_BEGIN_C
// Fills the block; 1, or -256 without an engine context.
KR_EXPORT_ATTR int32_t KrGetConfig(int32_t* block);
// The open document's scroll-capability bits (bit 0 left, 1 up, 2 right,
// 3 down, 4 a previous page, 5 a next page); 0 when the engine is not ready.
int32_t KrGetScrollCaps(void);
// The open document's file-type code.
KR_EXPORT_ATTR int32_t KrGetDocType(void);
// Whether the document was changed (1); 0 when the engine is not ready.
KR_EXPORT_ATTR int32_t KrDocumentModified_Editor(void);
// Non-zero marks the document modified, zero clears the mark.
KR_EXPORT_ATTR void KrSetModifiedFlag(int32_t flag);
// Whether the page was changed (1); -1 when the engine is not ready.
KR_EXPORT_ATTR int32_t KrIsPageModified(int32_t page);
// Switches the viewer's text guide lines on (1) or off (0) for the open
// document.
KR_EXPORT_ATTR void KrSetTextGuideLineFlag(int32_t flag);
KR_END_C
