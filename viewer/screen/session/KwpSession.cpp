/*
 * Creates, drives and frees the one loading session that the engine context holds, looking it up
 * afresh on each call. The first open builds and registers the session, readies it and loads up to
 * the wanted page; later open, refresh and page-loader calls find it there and load further. Those
 * loads run through runStep, which turns an engine throw into a result. Only open then writes the
 * outcome to the engine status.
 */
#include "viewer/screen/session/KwpSession.h"

#include <new>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpEngineLinks.h"
#include "kwp/base/KwpTimeSlice.h"
#include "viewer/screen/session/DocLoadSession.h"
#include "viewer/screen/session/PaintKwp.h"

namespace {

// Overwrites the slot without freeing what it held, so callers first make sure it is empty or keep
// the old pointer to delete.
void registerSession(DocLoadSession* session) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr) ctx->m_pDocSession = session;
}

// A new session, or null when the heap refuses it.
DocLoadSession* newSession() {
  try {
    return new DocLoadSession();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// True when the request carried a text-view size, which is then the
// document's.
bool applyRequest(DocLoadSession* session, const KwpOpenRequest* request) {
  // Width alone decides: a request of 0 x 500 changes nothing, height included.
  if (request == nullptr || request->textViewWidth == 0) return false;
  session->setViewExtent(request->textViewWidth, request->textViewHeight);
  return true;
}

int32_t engineStatus() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? ctx->m_status.nStatus : 0;
}

void setEngineStatus(int32_t status) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr) ctx->m_status.nStatus = status;
}

// Runs a loading step; a step stopped by the time budget counts as done.
template <typename Step>
int32_t runStep(Step step) {
  // Stays 0 only when the step itself answers 0; a caught throw of either kind gives 1.
  int32_t result = 0;
  KIB_TRY(KrGetContext()) { result = step(); }
  KIB_CATCH(failure) {
    if (failure.code() != kKwpTimeSliceCode) failure.release();
    result = 1;
  }
  return result;
}

// Always answers 0, so callers can return it directly. With engine status 0 and document status -3
// the engine gets -3; an engine status of -5 would stay.
int32_t fail(DocLoadSession* session) {
  // The document's own reason, unless the engine has one already.
  if (engineStatus() >= 0 && session != nullptr && session->document() != nullptr &&
      session->document()->m_nLoadStatus < 0) {
    setEngineStatus(session->document()->m_nLoadStatus);
  }
  return 0;
}

// Statuses 32 and 1 survive; anything else, a negative one included, becomes 16.
int32_t succeed() {
  int32_t s = engineStatus();
  if (s != 32 && s != 1) setEngineStatus(16);
  return 1;
}

}  // namespace

DocLoadSession* KwpSession::current() { return DocLoadSession::current(); }

int32_t KwpSession::createNew(void* job, const KwpOpenRequest* request, bool presentation,
                              int32_t pageSizeCode) {
  // An existing session must be released before a new document can be made.
  if (current() != nullptr || KrGetContext() == nullptr) return 0;
  DocLoadSession* session = newSession();
  if (session == nullptr) return 0;
  registerSession(session);
  // On failure the session stays registered, so release() can still free it.
  if (!session->reset()) return 0;
  int32_t requested = KwpRequestedDocType();
  // An explicit request wins over the presentation flag; without one the type is 11 or 3.
  int32_t type = requested != 0 ? requested : (presentation ? 11 : 3);
  session->prepare(job, type, pageSizeCode);
  session->loadPages(nullptr, 1, nullptr);
  setLoaded(true);
  return 1;
}

int32_t KwpSession::open(void* job, const char* path, int32_t page, const KwpOpenRequest* request) {
  DocLoadSession* session = current();
  // With a session present, job and path are not read: the call continues the document already
  // held.
  if (session != nullptr) {
    const bool resized = applyRequest(session, request);
    int32_t r = runStep([&]() {
      // The loaded text follows the new width before more of it is read.
      if (resized && session->document() != nullptr) session->document()->relayoutTextView();
      return session->loadPages(nullptr, page, nullptr);
    });
    return r == 1 ? succeed() : fail(session);
  }
  if (KrGetContext() == nullptr) return 0;
  KwpSetProgress(0);
  session = newSession();
  if (session == nullptr) return 0;
  registerSession(session);
  // reset() comes first because it clears the paths and creates the document; path and view size
  // must then be set before open() reads.
  if (!session->reset()) return fail(session);
  if (!session->setPath(path)) return fail(session);
  applyRequest(session, request);
  int32_t r = runStep([&]() {
    if (session->open(job, 0) != 1) return 0;
    // A document opens for viewing; the view's edit mode opens it for
    // editing.
    OpenForViewing_KWP(session->document());
    return session->loadPages(nullptr, page, nullptr);
  });
  return r == 1 ? succeed() : fail(session);
}

bool KwpSession::isIdle() {
  DocLoadSession* session = current();
  return session == nullptr || session->isLoadComplete();
}

bool KwpSession::isLoaded() {
  DocLoadSession* session = current();
  return session == nullptr || session->document() == nullptr || session->document()->isLoaded();
}

// Sets the session's whole-document switch, not the document state that isLoaded() asks for.
void KwpSession::setLoaded(bool on) {
  DocLoadSession* session = current();
  if (session != nullptr) session->setWholeDocument(on);
}

int32_t KwpSession::refresh(const KwpOpenRequest* request, int32_t page) {
  DocLoadSession* session = current();
  if (session == nullptr) return 0;
  applyRequest(session, request);
  // Unlike open, this returns the raw result and leaves the engine status alone.
  return runStep([&]() { return session->loadPages(nullptr, page, nullptr); });
}

TextSource* KwpSession::getPageRecordSource() {
  DocLoadSession* session = current();
  return session != nullptr ? session->textSource() : nullptr;
}

void KwpSession::release() {
  DocLoadSession* session = current();
  if (session == nullptr) return;
  // Unregistered before deletion, so a lookup made during destruction cannot find a half-destroyed
  // session.
  registerSession(nullptr);
  delete session;
}

int32_t KwpSessionCanFree() {
  DocLoadSession* session = KwpSession::current();
  return session == nullptr || session->isLoadComplete() ? 1 : 0;
}

void KwpSessionStop(int32_t stop) {
  DocLoadSession* session = KwpSession::current();
  if (session == nullptr || stop == 0 || session->document() == nullptr) return;
  // What is loaded stays; the rest of the source is given up.
  KwpDoc* doc = session->document();
  doc->closeSourceStorage();
  // Bit 0 marks all content as read, so loading does not go back to the closed source; bits 1 and
  // 2 are set with it.
  doc->m_state[1] |= 0x07;
  doc->m_nLayoutCursor = 0;
}

int32_t KwpSessionLoadPages(void* loaded, int32_t page) {
  DocLoadSession* session = KwpSession::current();
  if (session == nullptr || session->document() == nullptr) return 0;
  if (runStep([&]() { return session->loadPages(loaded, page, nullptr); }) == 0) return 0;
  // The rest is read and laid out one step per call, towards the end.
  if (!session->isLoadComplete()) {
    // A failure here makes the call answer 0 even though the requested page was loaded.
    if (runStep([&]() { return session->step(nullptr, kDocLastPage); }) == 0) return 0;
  }
  return 1;
}
