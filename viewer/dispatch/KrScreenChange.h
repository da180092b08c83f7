// The screen-change step of the command dispatcher (code 8 and the rotation's
// screen change): the new screen size and mode reach the engine state and the
// view, and the view lays out again at its zoom.
#pragma once

struct KrDocView;
struct KrEngineCommand;
struct KrEngineContext;

// Applies a code-8 screen change record (width, height, third argument,
// 16-bit mode, last argument) to the engine state.
void ApplyScreenChange(KrEngineContext* context, void* viewerContext, KrEngineCommand* record,
                       KrDocView* document);
