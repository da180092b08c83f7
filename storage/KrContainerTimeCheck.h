// The time-slice check of the container readers' long loops (FAT sectors,
// package entry tables). The readers lie below the scheduler, so the check is
// a hook the scheduler installs (its KrCheckTimeSlice, which yields the
// engine when the running slice is spent); without one the check does nothing.
// A job cancelled during the yield unwinds through the caller, which frees
// what it built before passing the unwind on.
#pragma once

using KrContainerTimeCheckFn = void (*)();

void KrSetContainerTimeCheck(KrContainerTimeCheckFn check);
// The installed check, or null.
KrContainerTimeCheckFn KrGetContainerTimeCheck();
void KrContainerTimeCheck();
