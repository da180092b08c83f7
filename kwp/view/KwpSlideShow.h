// The slide show of a presentation held in the document model: starting
// and ending it, stepping through slides and through the build steps
// (click groups) of the shown slide, skipping hidden slides, and the
// show's queries. Slides are 1-based. A transition or build step that
// starts is marked running until the next timer tick completes it (the
// renderer that animates it takes that tick over when it lands).
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "kwp/model/caret/KwpSlideShowState.h"

class KwpDoc;

// Play actions.
enum : int32_t {
  kKwpShowPrevious = 1,
  kKwpShowNext = 2,
  kKwpShowFirst = 3,
  kKwpShowLast = 4,
  kKwpShowGoTo = 5,
  kKwpShowStopEffect = 6,
};

// What a play step did.
enum : int32_t {
  kKwpShowRefused = 0,
  kKwpShowBuild = 1,   // a build step of the same slide
  kKwpShowChange = 2,  // another slide, with its transition
  kKwpShowAtEnd = 3,   // next on the last slide: the show's end is reported
};

namespace KwpSlideShow {

KwpSlideShowState* state(KwpDoc* doc);
bool running(KwpDoc* doc);

// Starts at `slide`: below 1 starts at the first slide that is not hidden
// (slide 1 when all are), above the count at the last. 1 when started; 0
// without slides, when the show runs already or the slide cannot be had.
// With skipHidden a hidden slide asked for gives the next one that is not
// (slide 1 when every slide from there to the end is hidden).
int32_t start(KwpDoc* doc, int32_t slide, bool skipHidden = false);
// Shows the running show's slide alone at `zoom` (the zoom that fits it to
// the screen), centred on the view's client area: the view's zoom, a
// one-slide layout where the view laid the slides out itself, scroll and
// origin switched for the show, which end gives back. `corner` receives
// where the slide's top left corner lies on the screen. False without a
// running show or a zoom.
bool enterStation(KwpDoc* doc, int32_t zoom, KrPoint* corner);
// Ends the show and gives the view back its zoom, scroll and pages.
int32_t end(KwpDoc* doc);

// The next slide from `slide` in the action's direction (previous and last
// backward, next and first forward) that is not hidden; 0 when none.
int32_t findVisible(KwpDoc* doc, int32_t slide, int32_t action);

// One step; `slide` is the target of kKwpShowGoTo. Answers one of the
// outcomes above; a refusal leaves slide and build step as they were.
int32_t play(KwpDoc* doc, int32_t action, int32_t slide);

// Completes a running transition or build step: true when one ran.
bool tick(KwpDoc* doc);

// 1 when the show is at its end: no show, the shown slide has no further
// build step and (unless ignoreFollowing) no visible slide follows.
int32_t isLast(KwpDoc* doc, bool ignoreFollowing);

}  // namespace KwpSlideShow
