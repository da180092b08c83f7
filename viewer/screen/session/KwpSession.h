// KwpSession: the thin holders through which the engine drives the loading
// of word-processor documents. The engine context holds one loading session
// (DocLoadSession, m_pDocSession); these functions create, query and release
// it and keep no state of their own.
//
// Loading steps stop at the time-slice checks (KwpTimeSlice.h): a stopped
// step is not a failure, the document keeps what is loaded and the next
// open or refresh call goes on from there.
#pragma once

#include <cstdint>

class DocLoadSession;
class TextSource;

// The host's open or refresh request, as far as loading reads it.
struct KwpOpenRequest {
  int32_t textViewWidth = 0;  // 0: unchanged
  int32_t textViewHeight = 0;
};

class KwpSession {
 public:
  static int32_t createNew(void* job, const KwpOpenRequest* request, bool presentation,
                           int32_t pageSizeCode);
  static int32_t open(void* job, const char* path, int32_t page, const KwpOpenRequest* request);
  static bool isIdle();
  static bool isLoaded();
  static void setLoaded(bool on);
  static int32_t refresh(const KwpOpenRequest* request, int32_t page);
  static TextSource* getPageRecordSource();
  static void release();
  // The session of the current engine context, or null.
  static DocLoadSession* current();
};

// Holders the engine's page loader calls.
// 1 without a session, else whether the session can give memory back (0
// while it is still loading).
int32_t KwpSessionCanFree();
// Tells the session to stop loading and keep what it has (1); nothing
// without a session.
void KwpSessionStop(int32_t stop);
// Loads the document up to `page` and advances the background load by one
// step; 0 without a session or on failure.
int32_t KwpSessionLoadPages(void* loaded, int32_t page);
