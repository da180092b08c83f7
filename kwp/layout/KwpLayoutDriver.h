// The layout driver: the entry to text layout. It walks the lines of a
// frame's line list in order (following linked frames and pages), lays out
// each line through the per-line step (formatLine, which runs a
// KwpTypesetter), and decides where a pass stops; the smaller drivers built
// on the per-line step live here too. All operations take the document
// first, return a line, 0/1 or a small code, and never throw: the only
// exception that crosses them is the engine's time-slice unwind.
//
// Time budget. The driver checks the slice before every line once the pass
// has formatted a line (so every pass makes progress), and the per-line step checks it
// at every 50th and 1000th attempt. A spent slice unwinds (kKwpTimeSliceCode
// to the innermost kib_try frame): lines formatted so far keep their layout,
// the others stay pending, nothing half-done is left (the typesetting
// context is a stack object). The job restarts later with layoutText's
// resume flag from the first line of the text: laid-out lines are skipped
// and layout continues at the first pending line, giving the same result as
// one uninterrupted pass.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "kwp/model/document/KwpLayoutNeeds.h"

class KwpDoc;
class KwpFrame;
class KwpLine;
class KwpPage;

// Line-step results of formatLine.
enum KwpLineStepResult : int32_t {
  kKwpStepNothing = 0,
  kKwpStepLaidOut = 1,
  kKwpStepShift = 3,
  kKwpStepBreak = 4,
  kKwpStepValid = 7,
  kKwpStepStop = 8,
};

class KwpSection;

namespace KwpLayout {

int32_t formatLine(KwpDoc* doc, KwpLine* line, bool modeA, bool modeB, bool noPageBreakStep);
void formatFrameInPlace(KwpDoc* doc, KwpFrame* frame, bool toPageHeight);
// Sizes an imported header or footer frame to its text: formatted on the
// document's last page, first in half the section's page, then as tall as
// its text (at least 260 twips); a header grows down from its distance to
// the top, a footer up from its distance to the bottom.
void fitHeaderFooterFrame(KwpDoc* doc, KwpFrame* frame, const KwpSection* section, bool footer);
// Formats `line` and the lines after it (shifting those a step leaves as
// they were) until a step stops or the text ends; a run that reaches a page
// past `pageLimit` (0: none) leaves that line and the lines after it
// pending. Answers where it stopped (null at the end).
KwpLine* formatLinesFrom(KwpDoc* doc, KwpLine* line, int32_t pageLimit);
int32_t ensureFrameLaidOut(KwpDoc* doc, KwpFrame* frame);
void resizeFrame(KwpDoc* doc, KwpPage* page, KwpFrame* frame, const KrRect& newRect);
KwpLine* closeTopGap(KwpDoc* doc, KwpFrame* frame);
int32_t getCharOffset(KwpDoc* doc, KwpLine* line, int32_t index);
int32_t getRangeRect(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int32_t from, int32_t to,
                     KrRect* outRect);

// The page number of a line (its frame's page in the current page array), 0 when none.
int32_t linePageNumber(KwpDoc* doc, const KwpLine* line);

// Time-slice checks. site: 0 the driver before a line, 1 the per-line step counter.
typedef void (*TimeCheckHook)(void* user, int32_t site);
// Installs a hook that replaces the engine's slice check (tests; null restores it).
void setTimeCheckHook(TimeCheckHook hook, void* user);
// One check: the hook when installed, else the engine slice while checks are on.
void checkTimeSlice(int32_t site);
// Whether layout may check the slice now (engine flag 0x4000, or a hook).
bool timeChecksOn();
void setTimeChecksOn(bool on);

// A counter of per-line step attempts in this process (for work-bound tests).
int64_t formatAttempts();

// Whether a layoutText pass runs on this thread now (it lays out every frame
// it reaches, so a frame moved or resized inside it needs no pass of its own).
bool isLayingOut();

}  // namespace KwpLayout
