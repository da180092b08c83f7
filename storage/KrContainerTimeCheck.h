// The time-slice check of the container readers' long loops (FAT sectors,
// package entry tables). The readers lie below the scheduler, so the check is
// a hook the scheduler installs (its KrCheckTimeSlice, which yields the
// engine when the running slice is spent); without one the check does nothing.
// A job cancelled during the yield unwinds through the caller, which frees
// what it built before passing the unwind on.
#pragma once

using KrContainerTimeCheckFn = void (*)();
// Whether a check now would yield (the running slice is spent).
using KrContainerTimeSpentFn = bool (*)();

void KrSetContainerTimeCheck(KrContainerTimeCheckFn check);
// The installed check, or null.
KrContainerTimeCheckFn KrGetContainerTimeCheck();
void KrContainerTimeCheck();
// A caller that must save its place before a yield asks this first, and
// saves only when the check would give the turn on; false without a hook.
void KrSetContainerTimeSpent(KrContainerTimeSpentFn spent);
bool KrContainerTimeSpent();
