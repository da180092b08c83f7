// The steps of pinch zooms (command 23), drags (24) and flicks (30). While a
// gesture runs each step moves or scales the view from the page image that
// is already there; the end step starts the job that renders properly.
#pragma once

#include <cstdint>

struct KrEngineCommand;
struct KrFlickMotion;
struct KrGestureRequest;
struct KrDocView;

void ZoomGestureStep(KrDocView* document, KrEngineCommand* command);
void PdfZoomGestureStep(KrDocView* document, KrEngineCommand* command);
void ScrollGestureStep(KrDocView* document, KrEngineCommand* command);
void PdfScrollGestureStep(KrEngineCommand* command);
void FlickGestureStep(KrDocView* document, KrFlickMotion* motion, KrEngineCommand* command);

// The eased zoom: current + (target - start) x elapsed / duration, not
// passing the target. `start`/`duration` come with the gesture.
int32_t KrEaseToward(const KrGestureRequest* gesture, int32_t startValue, int32_t duration,
                     int32_t current, int32_t elapsedMs);

// Clears the gesture request's type word, the four words after it and the
// three pairs.
void KrClearGestureRequest();
