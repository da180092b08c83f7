// The engine's own temporary folder: one folder per engine context, made
// inside the host's temporary folder when the engine first needs it. Close
// and finalise remove it with everything in it; the engine never deletes
// anything else in the host's folder.
#pragma once

// The folder's path with a trailing slash, made on first use (owner-only
// access); null without a context or when it cannot be made.
const char* KrEngineTempFolder();
// Removes the folder and its contents when this context made it; nothing
// otherwise. Symbolic links inside are removed, never followed.
void KrCleanEngineTempFolder();
