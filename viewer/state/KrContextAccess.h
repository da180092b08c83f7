// Accessors of the current engine context that the engine API and the
// handlers use everywhere, and a few thin engine functions that forward to
// the sheet and picture code. Without a context they answer 0 (or null) and
// change nothing.
#pragma once

#include <cstdint>

#include "common/geometry/KrExport.h"

struct KrDocView;
class xlsFrame;

// The current document (borrowed), or null.
KrDocView* KrGetDocument();
// The current screen size (for the present orientation).
int32_t KrGetScreenWidth();
int32_t KrGetScreenHeight();
// The sheet frame of the current document (borrowed), or null.
xlsFrame* KrGetEditDocument();
// The engine is ready for document work: a context exists, it is not
// suspended, and its current document exists and has finished loading.
bool KrIsDocumentOpen();

// The word-processor view's width or height (its document extent, twips),
// stored as both its current value and its limit (the largest extent seen);
// nothing without a word-processor document. The view's next layout sets
// its extent from the pages again.
void KrSetViewWidth(int32_t width);
void KrSetViewHeight(int32_t height);
// Clears the current document's transient hint flag when its hint is shown
// and at least 3,000 ms have passed since it was raised.
void KrExpireDocumentHint();

KR_BEGIN_C
// Toggles the current sheet's autofilter; the byte the sheet reports, 0
// without a sheet.
KR_EXPORT_ATTR int8_t KrToggleAutoFilterMode(void);
// Forwards to the current sheet's autofilter command; nothing without a sheet.
KR_EXPORT_ATTR void KrSendAutoFilterCommand(int32_t command, uint8_t flag, const char* text);
// The current document's picture information (kind, width and height, as
// its picture file gives them); the outputs are left as they are when the
// document is no picture.
KR_EXPORT_ATTR void KrGetImageInfo(int32_t* value1, int32_t* value2, int32_t* value3);
KR_EXPORT_ATTR void KrLibraryDiagnosis(void);
KR_END_C
