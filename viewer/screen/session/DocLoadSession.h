// DocLoadSession: owns the word-processor document of the engine context and
// the objects that live beside it (view state, record table, text-layout
// state, text source), registers them in the context so that every
// subsystem can reach them, and drives the progressive loading: the document
// is read and laid out only a few pages ahead of the page the viewer needs,
// and the rest a step at a time from the host's timer.
//
// At most one session per engine context (m_pDocSession). Objects the
// context already held when the session was reset (a document or view state
// made by someone else) are used but not owned: release leaves them alone.
#pragma once

#include <cstdint>

#include "common/text/KrString.h"
#include "kwp/base/KwpHeapNew.h"

class KwpDoc;
class KwpEnvState;
class KwpTextLayoutDefaults;
class TextSource;
struct KwpRecordTable;
struct TextPageRecord;

// The last page, for the page arguments below.
constexpr int32_t kDocLastPage = 0x7fffffff;
// Pages read and laid out ahead of the page on view.
constexpr int32_t kDocLookAhead = 6;

class DocLoadSession {
 public:
  KWP_ENGINE_HEAP_NEW

  DocLoadSession() = default;
  ~DocLoadSession();
  DocLoadSession(const DocLoadSession&) = delete;
  DocLoadSession& operator=(const DocLoadSession&) = delete;

  // The session of the current engine context, or null.
  static DocLoadSession* current();

  // Destroys every owned object and clears its registration, then both paths.
  void release();
  // Clears status and paths, creates what is missing (record table, view
  // state, layout state, document, text source) and registers it; an
  // existing document is cleared and re-initialised. 1, or 0 when an
  // allocation failed.
  int32_t reset();
  // Readies the document for a format without a file: 1 or 0.
  int32_t prepare(void* context, int32_t format, int32_t option);
  // Sets the path and the companion path (path + ".kmv"); a different path
  // resets the session first. 1, or 0 for a null path or a failed reset.
  int32_t setPath(const char* path);
  // Opens the path into the document; the result is also kept in status.
  int32_t open(void* context, int32_t option);
  int32_t openAndLayout(void* context, int32_t page);
  int32_t relayout();
  // Brings `page` (kDocLastPage for the end) in for the viewer and positions
  // the text source on it; `position` may be null. 0 without a document.
  int32_t loadPages(void* viewer, int32_t page, TextPageRecord* position);
  // One timer step while the viewer shows `page`; the page count goes to
  // *status when given. 1, or 0 without a document.
  int32_t step(int32_t* status, int32_t page);

  // The document's content is all read, laid out to its end and finished.
  bool isLoadComplete() const;
  // Whole-document mode: the session's own switch, kept apart from the
  // document's "all content read" bit (its state byte 1 bit 0) that the
  // loaders keep.
  bool isWholeDocument() const;
  // On: the rest of the source is read and everything left is laid out now;
  // later steps read and lay out without a look-ahead limit.
  void setWholeDocument(bool on);
  bool isMarked() const;
  void setViewExtent(int32_t width, int32_t height);
  int32_t getPageCount() const;

  int32_t status() const { return m_nStatus; }
  KwpDoc* document() const { return m_pDocument; }
  TextSource* textSource() const { return m_pTextSource; }
  const KrString& path() const { return m_path; }
  const KrString& companionPath() const { return m_companionPath; }

 private:
  uint8_t loadBits() const;
  bool contentLoaded() const;
  void setLoadBits(uint8_t bits, bool on);
  void layoutOnePage();

  int32_t m_nStatus = 0;
  KwpEnvState* m_pEnvState = nullptr;
  KwpRecordTable* m_pRecordTable = nullptr;
  KwpTextLayoutDefaults* m_pLayoutState = nullptr;
  TextSource* m_pTextSource = nullptr;
  KrString m_path;
  KrString m_companionPath;
  KwpDoc* m_pDocument = nullptr;
  // Which of the objects above the session made (and so destroys).
  uint8_t m_bOwnsEnvState = 0;
  uint8_t m_bOwnsLayoutState = 0;
  uint8_t m_bOwnsDocument = 0;
  uint8_t m_bWholeDocument = 0;
};
