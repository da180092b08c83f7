// The job processor: the long part of a command, run by the job thread
// (thread slot 2) on its private copy of the command, in the host's time
// slices; and the job completion that repaints and answers the host.
#pragma once

#include <cstdint>

#include "viewer/jobs/KrJobs.h"

struct KrEngineCommand;
struct KrEngineContext;
struct KrThreadState;
struct KrDocView;

// Runs the job of `command` on the calling job thread `job`. 0: nothing to
// do (the job thread skips the completion); any other value: run
// FinishJobCommand.
int32_t ProcessJobCommand(KrThreadState* job, KrEngineContext* context, KrEngineCommand* command);
// Repaints and answers the host after a job; 1. PDF documents hand over to
// FinishPdfJobCommand.
int32_t FinishJobCommand(KrThreadState* job, KrEngineContext* context, KrEngineCommand* command);
int32_t FinishPdfJobCommand(KrThreadState* job, KrEngineContext* context, KrEngineCommand* command);

// 0 the page image is current, 1 it must be rendered, 2 re-laid out.
int32_t KrNeedsPageRender(KrDocView* document, int32_t page, const KrEngineCommand* command);
