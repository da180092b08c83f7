// Engine-context state that the command dispatcher, the job processor and
// the gesture steps share and that the context record does not carry: the
// run state, the print and screen settings of the last commands, the flick
// motion and a few flags. One record per engine context.
//
// Like KrDocumentViewState the records live in a small table keyed by the
// context's address; KrForgetCommandState drops a context's record.
#pragma once

#include <cstdint>

#include "viewer/events/KrFlickMotion.h"
#include "viewer/screen/commands/KrPrintRequest.h"

struct KrEngineContext;

struct KrCommandState {
  int32_t nRunState = 0;     // 1 while a run begun by a command lasts
  uint8_t bOpenPending = 0;  // cleared by the begin of a run
  uint8_t bOpenFailed = 0;   // the open job failed; the timer repeats it
  uint8_t bCachedImage = 0;  // a cached screen image exists
  uint8_t bZoomInProgress = 0;
  uint8_t bPageTurn = 0;
  uint8_t bFixedZoomStep = 0;  // zoom by the document's step instead of a percentage
  uint8_t nTimerOption[2] = {0, 0};
  uint8_t bNotify = 1;  // periodic notices switched on
  int32_t nLayoutWait = 0;
  uint16_t nPrintMode = 0;
  int32_t nViewModeWord = 0;  // bit 14: PDF-view flag
  int32_t nPrintWords[2] = {0, 0};
  uint16_t nScreenMode = 0;     // 16-bit mode of the last screen change
  uint8_t nScreenModeByte = 0;  // last argument of the last screen change
  int32_t nActiveValue = 0;
  int32_t nPageRequestResult = 0;
  // The request records of the engine state operations: the open request
  // word (255 while a request is prepared), the page request (8192 idle,
  // 8193 requested) and its page, and the loader state (4097) with its
  // result. The save request is the context's (m_saveRequest).
  int32_t nOpenRequest = 0;
  int32_t nPageRequestState = 8192;
  int32_t nPageRequestPage = 0;
  int32_t nLoaderState = 4097;
  int32_t nLoaderResult = 255;
  int32_t nLastZoom = 0;  // the view-result word: the zoom a step reached, 1 after a scroll, 0 after a failure
  int32_t nViewBusy = 0;  // the view-state busy word: 1 while a view operation or a page load runs
  int32_t nPrintSize[2][2] = {{0, 0}, {0, 0}};
  int32_t nPrintResult = 0;
  int32_t nPrintPages[2] = {0, 0};  // first and last page words
  int32_t nPrintCounter = 0;
  int32_t nReportPage = 0;  // the save and export jobs' page: the page count plus one
  int32_t nSearchPage = 0;  // the page a running search is on
  int32_t nReflowState = 0;  // 2 once the configuration query saw a reflowed view
  uint8_t nPageTurnOptions = 0;  // bit 4 previous page, bit 5 next page by flick
  int32_t nEaseStartTick = 0;    // eased zoom: start tick, start value, duration
  int32_t nEaseStartValue = 0;
  int32_t nEaseDuration = 0;
  KrFlickMotion flick;
  KrPrintRequest print;
};

// The record of `context` (made on first use); null for a null context or a
// full table.
KrCommandState* KrCommandStateOf(const KrEngineContext* context);
// The record of the current context, or null.
KrCommandState* KrCurrentCommandState();
void KrForgetCommandState(const KrEngineContext* context);

// The page a running search is on (the searches keep it as they go; the
// configuration query reports it while the search state is 8194).
inline void KrSetSearchPage(int32_t page) {
  if (KrCommandState* state = KrCurrentCommandState()) state->nSearchPage = page;
}
inline int32_t KrGetSearchPage() {
  const KrCommandState* state = KrCurrentCommandState();
  return state ? state->nSearchPage : 0;
}
