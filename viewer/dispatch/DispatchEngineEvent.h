// The command dispatcher: runs one queued command record, on the host side
// (the GUI-event dispatcher's drain) or on the engine loop. Every command
// passes the view stage (a switch over the command code that prepares the
// view and hands long work to a job thread or the viewer's job queue), then
// the edit stage, which routes it by document class to the edit or sheet
// command processor. Results reach the host as host messages only.
#pragma once

#include <cstdint>

struct KrEngineCommand;
struct KrEngineContext;
struct KrThreadState;
struct KrDocView;

// Runs `command` for `context` on the thread of `record` (the engine loop's
// record, or the host record when the host side drains the queue). The
// caller keeps and frees the command.
void DispatchEngineEvent(KrEngineContext* context, KrEngineCommand* command, KrThreadState* record);
// The edit stage alone.
void DispatchEditCommand(KrDocView* document, KrEngineCommand* command);
// After a command: a view in the continuous layout renders what the command
// changed and answers the host with the screen (the layout's per-event
// rendering). Views outside the continuous layout answer in their handlers.
void KrRenderAfterCommand(KrEngineContext* context, KrEngineCommand* command);
// Hands the job thread the dispatcher's job bodies (save, find, the
// workbook's file steps, the PDF annotation count, the resume page, close).
void KrDispatchInstallJobHooks();
