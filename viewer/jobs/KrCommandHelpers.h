// Small pieces of the job thread: the periodic-notice test and the thread-end
// commands (the job-readiness test and the page-image drop: KrJobs.h).
#pragma once

#include <cstdint>

#include "viewer/jobs/KrJobs.h"

struct KrEngineCommand;
struct KrEngineContext;
struct KrThreadEndCommand;
struct KrDocView;

// Whether the timer should send its periodic position notice.
int32_t KrWantsPeriodicNotify(KrDocView* document);

// Leaves `command` (owned from here on) on the calling thread record, to be
// run when the thread ends; a command already there is released first.
void KrSetThreadEndCommand(KrThreadEndCommand* command);
// Deletes the calling thread record's end command without running it.
void KrReleaseThreadEndCommand();
// Runs the calling thread record's end command, then deletes it.
void KrRunThreadEndCommand();
