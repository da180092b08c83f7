// The viewer's side of the slide show: the host's slide-show events queued
// as commands, the commands run on the engine's side against the open
// presentation, and the exported slide-show queries. The show itself is
// kwp/view/KwpSlideShow.h.
#pragma once

#include <cstdint>

#include "common/geometry/KrExport.h"
#include "common/context/KrEngineContext.h"

struct KrEngineCommand;
class KrDib;

// Whether the dispatcher queues the event type here (1034, 1038, 1056).
bool KrIsSlideShowEvent(uint16_t type);
// Queues the event's command: 1, -261 when the queue refused it.
int32_t KrHandleSlideShowEvent(void* event, KrEventProcessFn callback);

// Command bodies (the job processor runs them): 1 done, 0 refused.
int32_t KrRunSlideShow(KrEngineCommand* command);
int32_t KrPlaySlideShow(KrEngineCommand* command);
int32_t KrSyncSlideShowGL(KrEngineCommand* command);

// One timer tick while the show runs: completes the running effect; true
// when the show goes on (the gesture stays the show's). `drawn` takes the
// renderer's answer for the tick while it plays an effect, else 0.
bool KrSlideShowTick(int32_t* drawn = nullptr);
// The renderer's after-transition wait is nearly over.
bool KrSlideShowFinishWait();
// While the open presentation's show runs on a second display, the image
// the host shows there (borrowed; 16 bits per pixel, rows top-down) with its
// size: the screen the host receives is that image. Null otherwise.
KrDib* ViewerDualViewScreen(int32_t* width, int32_t* height);

KR_BEGIN_C
// The viewer's current page (the shown slide while a show runs, 1-based)
// and the show's build step (-1 none, and without a show); 1, or 0 and
// nothing written without an open document.
KR_EXPORT_ATTR int32_t KrGetSlideShowPlay(int32_t* slide, int32_t* step);
// 1 when the show is on its last slide with no build step left (with
// `ignoreFollowing`, only the build steps count), when no show runs and
// without a presentation; 0 otherwise.
KR_EXPORT_ATTR int32_t KrIsLastSlideShow(int32_t ignoreFollowing);
// Whether the open document's slide show runs.
KR_EXPORT_ATTR int32_t KrIsSlideShowing(void);
// A point of the screen (pixels) where the second display of the running
// show has it; nothing without a show on a second display or without both
// pointers.
KR_EXPORT_ATTR void KrGetDualViewPosForSlideShow(int32_t* x, int32_t* y);
// 1 when the next advance of the running show starts an effect by itself
// (the slide moves on after its time, or its next step starts after or
// with the previous one); 0 otherwise and without a show.
KR_EXPORT_ATTR int32_t KrIsNextEffect(void);
// Whether a move of the show in `direction` (1 previous, 2 next, 3 first,
// 4 last, 5 to `page`, else the current slide) shows a slide without an
// effect to play: 1; 0 when a build step or a transition will play.
KR_EXPORT_ATTR int32_t KrIsNoneEffect(int32_t direction, int32_t page);
// 1 while the running show waits for the host (no transition or build step
// plays, or its after-transition wait runs); 0 while one plays and without
// a show.
KR_EXPORT_ATTR int32_t KrIsWaiting(void);
// Breaks off the running transition or build step of the show.
KR_EXPORT_ATTR void KrStopSlideEffect(void);
// Stops a flick of the presentation's view: 1 when one moved, else 0.
KR_EXPORT_ATTR int32_t KrStopFlicking(void);
// Where slide 1, at the size the show paints it, lies on the screen when
// its right and bottom edges are those of the shown slide (centred on the
// screen), in pixels: 1. 0 and nothing written without a running show or
// without any of the four pointers; 1 and nothing written while slide 1 is
// not there.
KR_EXPORT_ATTR int32_t KrGetSlideAreaForSlideShow(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
KR_END_C
