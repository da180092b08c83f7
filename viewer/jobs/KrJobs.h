// The jobs room as the dispatcher and the engine API see it: starting a job
// or a worker, the page image a job keeps, whether a job may start now, the
// standard ways a command goes on (answer the host, queue to the viewer), and
// the hooks through which a running job reaches the job bodies that live
// above this room. The job processors and the worker-thread classes stay
// behind KrJobProcessor.h and KrWorkerThreads.h, for this room and its tests.
#pragma once

#include <cstdint>

#include "viewer/host/KrHostMessage.h"

struct KrDocView;
struct KrEngineCommand;
struct KrEngineContext;
struct KrThreadHolder;
struct KrThreadState;

// ---- Starting work.
// Starts a job thread for `command` in slot 2 (stopping the previous job with
// code 2): 1, or 0 with nothing started while other work is in progress.
int32_t KrStartJobThread(const KrEngineCommand* command);
// Replace the holder of thread slot 1 of `context` with a fresh record of the
// class, not yet started (the previous one is stopped with code 0 when it
// still runs, then deleted). The new holder, or null when the pools are full.
KrThreadHolder* KrNewLoadDataThread(KrEngineContext* context, int32_t slotIndex, int32_t page,
                                    KrEventProcessFn callback);
KrThreadHolder* KrNewPageThread(KrEngineContext* context, int32_t slotIndex, int32_t page,
                                KrEventProcessFn callback);
// 1 when a job may start now, 0 while the document loads or a page, save or
// document request is in progress.
int32_t KrCanStartJob();

// ---- The page image.
// Releases the document's cached page image and clears the cached-image flag.
void KrDropPageImage(KrDocView* document);
// The document's page image (an opaque viewer object, borrowed) after
// rendering or re-laying it out when needed.
void* KrGetPageImage(KrDocView* document, int32_t page, const KrEngineCommand* command);
// Shows the old page image scaled while the new zoom renders: 1 when the
// placeholder has the page's exact size (no repaint needed), else 0.
int32_t KrShowZoomPlaceholder(KrDocView* document, KrEngineContext* context,
                              const KrEngineCommand* command);

namespace kr_commands {

// Starts a job for the command on the job thread: 1 when started.
int32_t StartJob(const KrEngineCommand* command);
// The standard answer (message 8).
void AnswerHost(const KrEngineCommand* command);
// Hands the command to the viewer's own job queue; starts a job when the
// viewer says there is work, else answers the host.
void QueueToViewer(KrDocView* document, KrEngineCommand* command);
// Run state 1 and the open-pending byte cleared.
void BeginRun();
// Stops the slot-1 thread with code 2 unless a document is loading.
void StopSlot1UnlessLoading();
// Time slicing off for the calling record unless the context's flag 0x4000
// is set; restored by the destructor.
class UnslicedScope {
 public:
  UnslicedScope();
  ~UnslicedScope();
  UnslicedScope(const UnslicedScope&) = delete;
  UnslicedScope& operator=(const UnslicedScope&) = delete;

 private:
  KrThreadState* m_pRecord = nullptr;
  uint8_t m_bWasSliced = 0;
};

}  // namespace kr_commands

// ---- What a job runs that lives above this room. The dispatcher installs
// its job bodies and the engine API its view and output operations, both at
// start-up; a hook not installed answers as nothing was done (0, no effect).
struct KrDispatcherJobHooks {
  int32_t (*saveJob)(KrEngineCommand* command) = nullptr;
  int32_t (*findText)(KrEngineCommand* command) = nullptr;
  int32_t (*sheetFileOperation)(KrEngineCommand* command) = nullptr;
  int32_t (*sheetSaveStep)(KrEngineCommand* command, int32_t result[4]) = nullptr;
  int32_t (*pdfAnnotationCount)(KrEngineCommand* command) = nullptr;
  int32_t (*resumePage)() = nullptr;
  int32_t (*closeDocument)() = nullptr;
};
struct KrEngineJobHooks {
  void (*clearRunState)() = nullptr;
  int32_t (*exportPdfJob)(KrEngineCommand* command) = nullptr;
  int32_t (*printJob)(KrEngineCommand* command) = nullptr;
  void (*requestPrintOutput)(int32_t a, int32_t b, int32_t flag) = nullptr;
  int32_t (*makePageThumbnail)(KrEngineCommand* command) = nullptr;
  int32_t (*runMatchList)(KrEngineCommand* command, void* block1040) = nullptr;
  int32_t (*setZoom)(int32_t mode, int32_t value, int32_t zoom, int32_t x, int32_t y) = nullptr;
  // Prepares one page; its 8-bit answer is kept in the document.
  int32_t (*preparePage)(int32_t page, KrEventProcessFn callback) = nullptr;
};
void KrInstallDispatcherJobHooks(const KrDispatcherJobHooks& hooks);
void KrInstallEngineJobHooks(const KrEngineJobHooks& hooks);
