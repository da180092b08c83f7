// Operations of other viewer areas that the view record, the page extents,
// the view lifecycle and the mode switch call. Each has a weak stand-in body
// in RecordNeeds.cpp with the answer of a viewer that has nothing to do; the
// area that provides the operation replaces it with its strong definition.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"

class ContinuousLayout;
class KrObjectList;
struct KrDocView;
struct KrEngineContext;

// ---- Continuous layout.
// A new layout for the view (engine heap); null when it cannot be made.
ContinuousLayout* ViewerNewContinuousLayout(KrDocView* view, KrEngineContext* ctx);
// Destroys the layout with its page entries and their page records.
void ViewerDeleteContinuousLayout(ContinuousLayout* layout);
// The layout's current mode (1 continuous; 0 none).
int32_t ViewerLayoutMode(KrDocView* view);
// How far the layout could move by (dx, dy): the part of the move it allows.
KrPoint ViewerLayoutMoveTest(KrDocView* view, int32_t dx, int32_t dy);
// The first page entry whose page rectangle, widened by `widen` pixels on
// every side, holds (x, y) (left and top inclusive, right and bottom
// exclusive): its page number (0 none), rect and record.
int32_t ViewerLayoutPageAt(KrDocView* view, int32_t x, int32_t y, KrRect* rect, void** record, int32_t widen = 0);
// How far a page box is widened for points taken outside the pages: the gap
// between pages at the view's zoom, in pixels (0 without a layout).
int32_t ViewerGetPageBoxExtent(KrDocView* view);
// The record of the layout's page entry for `page`, or null.
void* ViewerLayoutPageRecord(KrDocView* view, int32_t page);
// Clears the marks of the record of every page entry.
void ViewerLayoutClearMarks(KrDocView* view);
// In continuous mode, gives the page entry that holds `pageList` the size
// (width, height) in pixels, its top-left corner kept; nothing otherwise.
void ViewerSetPageEntrySize(KrDocView* view, const void* pageList, int32_t width, int32_t height);

// ---- View copy, teardown and services.
// Creates the view's font list when absent and fills it while empty.
void ViewerBuildFontList(KrDocView* view);
// Frees the font list with its names.
void ViewerFreeFontList(KrDocView* view);
// Writes the persistent settings back and frees what the view owns.
void ViewerTeardownView(KrDocView* view);

// ---- Find, marks and focus mode.
// Clears the mark bytes of a page record.
void ViewerResetRecordMarks(KrDocView* view, void* record);
// The word processor's find and replace driver (flags 16: find reset).
int32_t ViewerKwpFindReplace(KrDocView* view, const char* text, int32_t flags);
// The focus text-to-speech mode: state 100, item 0, item lists emptied.
void FocusResetState(KrDocView* view);
void FocusDrawMarker(KrDocView* view);
// Frees the mode's state without touching the view (the view goes away);
// ViewerFocusSpeech.cpp, no stand-in.
void FocusFree(KrDocView* view);

// ---- Word-processor reading view.
void ReadingViewCommand_KWP(KrDocView* view, int32_t pageWidth, int32_t screenWidth);

// The focus band of the focus text-to-speech mode: its image (borrowed) and
// the two marker words; false without a focus state.
bool FocusGetBand(KrDocView* view, class KrDib** band, int32_t* marker0, int32_t* marker1);
// Releases the sheet frame held by the engine context.
void ViewerReleaseSheetFrame();

// ---- Native (record) documents.
// Builds the document model from the data entry of a native document: 1 on
// success.
int32_t ViewerBuildRecordView(void* model, const uint8_t* data, int32_t length);
// The object lists of the native document's container (up to `capacity`),
// owned by the model; the count.
int32_t ViewerModelObjectLists(KrDocView* view, KrObjectList** lists, int32_t capacity);
// The word-processor view's screen-mode word (1 single page, 2 continuous,
// 4 and 8 other modes).
int32_t ViewerKwpScreenMode();
void ViewerKwpSetScreenMode(int32_t mode);
// Whether the engine keeps the zoom when the view leaves the continuous view.
int8_t ViewerGetKeepZoomFlag();
