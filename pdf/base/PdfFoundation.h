// What the PDF engine takes from the engine foundation beyond memory and
// files: the engine error word, the progress counter and the time budget.
#pragma once

#include <cstdint>

// Stores `code` into the engine error word of the current context
// (overwriting; the viewer reads it after an open). Nothing without a context.
void PdfSetError(int32_t code);
// The engine error word, 1 while nothing is recorded (1 without a context).
int32_t PdfGetError();
// Raises the progress counter by one, never beyond its maximum.
void PdfProgressStep();
// The time budget of long reads and draws: the engine turn is handed on
// (through the container readers' time check, which the scheduler installs)
// when the calling thread runs time-sliced and its slice is spent, and the
// work goes on where it stopped at the next turn. Not while the thread holds
// the PDF viewer's lock: the host's queries wait for it, and the viewer's
// own checks let go of it at points where nothing of its cache is borrowed.
// Cheap enough for the loops it is called from (a thread-local test and,
// outside the viewer, the scheduler's clock test).
void PdfCheckTimeBudget();
// The PDF viewer's holds of its lock on the calling thread, counted by the
// lock itself (pdf/viewer/PdfViewerLock.h).
void PdfNoteViewerHold(int delta);
int PdfViewerHolds();
// Raises the engine's page-missing flag (a page number the catalog does not
// have was asked for); the viewer reads and clears it with PdfTakePageMissing.
void PdfSetPageMissing();
// The page-missing flag, cleared: true when it was set.
bool PdfTakePageMissing();
