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
// Raises the engine exception when the engine thread runs under an armed time
// budget that has run out. The foundation keeps no time-budget record yet, so
// this answers without raising.
void PdfCheckTimeBudget();
// Raises the engine's page-missing flag (a page number the catalog does not
// have was asked for). The foundation keeps no such flag yet: nothing happens.
void PdfSetPageMissing();
