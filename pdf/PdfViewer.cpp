/*
 * Forwards the engine's PDF calls to a table of function pointers held in one atomic pointer. Each
 * forwarder loads the pointer once into a local, so its null checks and its call see the same
 * table even if another thread swaps it in between. A missing table and a missing single hook are
 * treated alike, so a table may be partly filled.
 */
#include "pdf/PdfViewer.h"

#include <atomic>

namespace {

std::atomic<const PdfViewerHooks*> g_hooks{nullptr};

}  // namespace

void PdfViewerSetHooks(const PdfViewerHooks* hooks) {
  // The release store pairs with the acquire loads below: a thread that sees the pointer also sees
  // the table contents written before it.
  g_hooks.store(hooks, std::memory_order_release);
}

int32_t PdfViewerHandleEvent(const void* record, KrEventProcessFn callback) {
  const PdfViewerHooks* h = g_hooks.load(std::memory_order_acquire);
  return h != nullptr && h->handleEvent != nullptr ? h->handleEvent(record, callback) : 0;
}

int32_t PdfViewerQuery(int32_t request, int32_t a, int32_t b, int32_t c, void* out) {
  const PdfViewerHooks* h = g_hooks.load(std::memory_order_acquire);
  return h != nullptr && h->query != nullptr ? h->query(request, a, b, c, out) : 0;
}

void* PdfViewerLoad(const char* path, const char* password, KrEventProcessFn callback,
                    int32_t* pageCount) {
  // Zeroed before the hook is looked up, so the caller reads 0 pages when nothing is installed.
  if (pageCount != nullptr) *pageCount = 0;
  const PdfViewerHooks* h = g_hooks.load(std::memory_order_acquire);
  return h != nullptr && h->load != nullptr ? h->load(path, password, callback, pageCount)
                                            : nullptr;
}

void* PdfViewerCurrent() {
  const PdfViewerHooks* h = g_hooks.load(std::memory_order_acquire);
  return h != nullptr && h->current != nullptr ? h->current() : nullptr;
}

void PdfViewerClose() {
  const PdfViewerHooks* h = g_hooks.load(std::memory_order_acquire);
  if (h != nullptr && h->close != nullptr) h->close();
}

int32_t PdfViewerRunCommand(KrEngineCommand* command) {
  const PdfViewerHooks* h = g_hooks.load(std::memory_order_acquire);
  return h != nullptr && h->runCommand != nullptr ? h->runCommand(command) : 0;
}

int32_t PdfViewerMoveCaret(int32_t code, int32_t half, int32_t value, int32_t a, int32_t b) {
  const PdfViewerHooks* h = g_hooks.load(std::memory_order_acquire);
  return h != nullptr && h->moveCaret != nullptr ? h->moveCaret(code, half, value, a, b) : 0;
}

int32_t PdfViewerSave(const char* path, const int32_t* pages, int32_t count) {
  const PdfViewerHooks* h = g_hooks.load(std::memory_order_acquire);
  return h != nullptr && h->save != nullptr ? h->save(path, pages, count) : 0;
}

int32_t KrPdfQuery(int32_t query, int32_t page, int32_t height) {
  // Other query numbers stop here; the pageSize hook has no parameter to tell them apart.
  if (query != 5) return 0;
  const PdfViewerHooks* h = g_hooks.load(std::memory_order_acquire);
  return h != nullptr && h->pageSize != nullptr ? h->pageSize(page, height) : 0;
}

int32_t PdfViewerRenderPage(int32_t page) {
  const PdfViewerHooks* h = g_hooks.load(std::memory_order_acquire);
  return h != nullptr && h->gotoPage != nullptr ? h->gotoPage(page) : 0;
}
