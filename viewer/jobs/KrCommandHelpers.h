// Small pieces that the command dispatcher, the job processor and the
// GUI-event dispatcher share: the screen change, the job-readiness test,
// the periodic-notice test, the page-image drop and the thread-end commands.
#pragma once

#include <cstdint>

struct KrEngineCommand;
struct KrEngineContext;
struct KrThreadEndCommand;
struct KrDocView;

// Applies a code-8 screen change record (width, height, third argument,
// 16-bit mode, last argument) to the engine state.
void ApplyScreenChange(KrEngineContext* context, void* viewerContext, KrEngineCommand* record,
                       KrDocView* document);
// 1 when a job may start now, 0 while the document loads or a page, save or
// document request is in progress.
int32_t KrCanStartJob();
// Whether the timer should send its periodic position notice.
int32_t KrWantsPeriodicNotify(KrDocView* document);
// Releases the document's cached page image and clears the cached-image flag.
void KrDropPageImage(KrDocView* document);

// Leaves `command` (owned from here on) on the calling thread record, to be
// run when the thread ends; a command already there is released first.
void KrSetThreadEndCommand(KrThreadEndCommand* command);
// Deletes the calling thread record's end command without running it.
void KrReleaseThreadEndCommand();
// Runs the calling thread record's end command, then deletes it.
void KrRunThreadEndCommand();
