// The document load commands: the engine-side bodies that load a document
// once its job has been queued and the command dispatcher runs it, the page
// loaders that bring more pages in, and the page counter. They drive the
// open-state word (4096 idle, 4097 opening, 4098 loading, 4100 finished) and
// run inside the calling thread's own recovery point: a failure anywhere
// below ends in the failure exit with nothing left half-open.
#pragma once

#include <cstdint>

#include "viewer/host/KrHostMessage.h"

// Paths longer than this (the 1,024-byte fields less the terminator) are
// refused: a path cut to its field must never open another file.
constexpr int32_t kKrMaxPathLength = 1023;

// KrNormalizePath (common/context/KrFileSystem.h) turns backslashes into slashes.
// Whether `field` (capacity bytes) holds a terminated path that did not fill
// it, so it cannot have been cut.
bool KrPathFitsField(const char* field, int32_t capacity);

// The open job's body (command 0): 1 loaded, 0 failed, -1 refused.
int32_t KrOpenDocument(const char* path, uint16_t openFlags, int32_t value1, int32_t value2,
                       const int32_t params[5], int32_t width, int32_t height, uint32_t background,
                       uint32_t text, int32_t lastWord, KrEventProcessFn callback);
// Loads `path` (password may be null): 1 loaded, 0 failed, -1 refused.
int32_t KrLoadDocument(const char* path, const char* password, KrEventProcessFn callback);
// The viewer's own load: non-zero loaded (bit 1 when the view was resized),
// 0 failed, -1 refused.
int32_t KrLoadDocumentForView(const char* path, uint16_t openFlags, int32_t width, int32_t height,
                              int32_t presentationMode, uint32_t background, uint32_t text,
                              int32_t loaderArg, int32_t a, int32_t b);
// Loads the current document up to `page`: the laid-out page count (or the
// page while the layout has no count yet), 0 on failure.
int32_t KrLoadPages(int32_t page);
// Loads the target page for a page move (mode 64, 8, 32) or a reload (2).
int32_t KrLoadTargetPage(int32_t page, int32_t mode, int32_t a, int32_t b);
// Reads and lays out the rest of the current document, so that its page
// count is its whole count.
void KrLoadRemainingPages();
// Whether the engine takes `path` as a host path at all.
bool KrHostPathFits(const char* path);
// The page count of a file with the engine running (KrGetTotalPages starts
// it when it is not); a negative error code or 0 on failure.
int32_t KrCountTotalPages(const char* path, const char* password);

// The open job's payload, as the job processor reads it (offsets from the
// start of the payload).
constexpr size_t kKrOpenJobPath = 0;
constexpr size_t kKrOpenJobFlags = 1024;
constexpr size_t kKrOpenJobValues = 1028;  // thirteen 32-bit values

// Told every change of the open-state word (diagnostics and tests); null
// for none.
using KrOpenStateObserver = void (*)(int32_t state);
void KrSetOpenStateObserver(KrOpenStateObserver observer);

struct KrEngineCommand;
// Runs a queued open job (command 0) or two-path open job (command 1):
// KrOpenDocument or KrLoadDocument with the job's fields.
int32_t KrRunOpenJob(const KrEngineCommand* command);
int32_t KrRunOpenExJob(const KrEngineCommand* command);
