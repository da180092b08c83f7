// Host messages that answer the commands of the command dispatcher, the job
// processor and the gesture steps (the standard answer, message 8, and the
// messages named after their codes). Each delivers on the host side
// (viewer/host/KrHostCall.h); null commands send nothing.
#pragma once

#include <cstdint>

#include "viewer/host/KrHostMessage.h"
#include "viewer/host/KrHostScreen.h"

struct KrEngineCommand;

// Message 8's block is the host's screen notice (viewer/host/KrHostScreen.h):
// the screen image's pixels and size, the busy value and the document flag.
using KrEngineCallBlock = KrScreenNotice;

// The standard answer {event, 8, value, block}; the value is 1 to 7 for
// zoom commands (code 5) by their view-mode type, else 0.
int32_t PostEngineCall5(const KrEngineCommand* command, int32_t a, int32_t b);
// The viewer's position for the deferred host calls: the current page and
// the page count; 0 without a document.
int32_t KrViewerGetPosition(int32_t* first, int32_t* second);
// {event, code, 0, {a, 0, page, page count}}; a limit other than -1 first
// becomes both progress words. Nothing without a document.
int32_t PostDeferredEngineCall(const KrEngineCommand* command, int32_t a, int32_t code,
                               int32_t limit);
// The timer's periodic notice {event, 8, 0, screen notice with busy 1},
// sent while notices are on and a screen image exists.
int32_t PostTimerNotify(const KrEngineCommand* command);
// {event, code, 0, {busy, page, page count, display byte}}.
int32_t PostEngineNotify(const KrEngineCommand* command, int32_t code);
// {event, 8, 1, screen notice with busy 1}, sent while notices are on; a
// time-sliced caller then hands the turn back to the host. The zoom and
// offset arguments name what changed; the block shows its result.
int32_t PostViewMessage(const KrEngineCommand* command, int32_t zoom, int32_t a, int32_t b,
                        int32_t c);
// Screen-change answers: events 107 and 44 get message 11 {a, width,
// height, 0, 0, page, mode}; others message 12 {word 1, word 2, a, 0, 0}.
int32_t PostCommandMessage(const KrEngineCommand* command, int32_t a);
// {40, 16, save state, 40-byte block} (the print answer).
int32_t PostMessage16Ex(const KrEngineCommand* command, int32_t kind, int32_t low, int32_t high,
                        int32_t flag, const int32_t values[5]);
int32_t PostMessage20(const KrEngineCommand* command);             // {52, 20, 0, block}
int32_t PostMessage21(const KrEngineCommand* command, int32_t a);  // {53, 21, 0, {a', 0}}
int32_t PostMessage22(const KrEngineCommand* command);             // {39, 22, 0, {0}}
// {event, 13, sub-code, {page, resume page, ...}}.
int32_t PostSheetEngineEvent(const KrEngineCommand* command, int32_t subCode);
// Moves the view from page `from` to page `to` in easing steps, one band
// message {541, 541, offset, band} per step; nothing while a job runs.
int32_t PostAnimatedScroll(const KrEngineCommand* command, int32_t from, int32_t to);

// When the calling thread record is time-sliced: sets return-to-host and
// yields to the host record, so the host runs before the work goes on.
void KrHandBack();
