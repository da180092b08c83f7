// The host's view switches: master pages shown or hidden, animated pictures
// playing, and the slide show placed at the screen's left-top offset.
#pragma once

#include <cstdint>

#include "common/context/KrEngineContext.h"
#include "common/geometry/KrExport.h"

KR_BEGIN_C
// Shows master pages when `flag` is 1 (any other value hides them). With an
// open, loaded document the view is redrawn on a job thread and the host is
// told the engine is busy: 1. Without one, or when the redraw cannot start
// (other work runs): 0; the switch is kept either way.
KR_EXPORT_ATTR int32_t KrShowMasterPage(int32_t flag, KrEventProcessFn callback);
// Lets the open document's animated pictures play (`flag` non-zero) or stop,
// when animated pictures are enabled for the engine; playing also tells the
// host the engine is busy. Otherwise nothing.
KR_EXPORT_ATTR void KrPlayAniGif(int32_t flag, KrEventProcessFn callback);
// Keeps the flag in the open document's slide-show renderer; nothing
// without one.
KR_EXPORT_ATTR void KrSetUseLeftTopScrOffset(int32_t flag);
KR_END_C

// Whether master pages are shown (the current context's switch).
bool ViewerShowsMasterPages();
// Enables or disables animated pictures for the current context (off at
// start-up).
void ViewerEnableAnimatedPictures(bool on);
