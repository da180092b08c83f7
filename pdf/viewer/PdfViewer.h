// The engine API's PDF viewer object: it owns the page view of the open PDF
// document and translates the event core's GUI events, numbered commands
// and engine commands into page-view calls.
#pragma once

#include <cstdint>

#include "common/KrEngineContext.h"
#include "pdf/base/PdfMem.h"

class PdfPageView;
struct KrEngineCommand;

// Payload word n (from 1) of an engine command record; 0 past its length.
int32_t PdfCommandWord(const KrEngineCommand* command, int n);

class PdfViewer : public PdfHeapObject {
 public:
  // A page view of the engine's screen size; `callback` is the host's
  // notification function of the load.
  explicit PdfViewer(KrEventProcessFn callback);
  virtual ~PdfViewer();
  PdfViewer(const PdfViewer&) = delete;
  PdfViewer& operator=(const PdfViewer&) = delete;

  bool isOk() const { return m_pageView != nullptr; }
  PdfPageView* pageView() const { return m_pageView; }
  KrEventProcessFn callback() const { return m_callback; }

  bool open(const char* path, const char* password, int32_t initialPage);
  bool setBackground(uint32_t argb);
  // flag 1: the current page into the current document record.
  void updateSize(int32_t flags);

  // A GUI-event record (type in its first 16-bit field); 0 when not handled.
  int32_t handleEvent(const void* record, KrEventProcessFn callback);
  // The numbered commands of the event core (a3 is -1 when unused).
  int32_t command(int32_t code, int32_t a1, int32_t a2, int32_t a3, void* record);
  // Engine command records routed to the viewer (page moves, background
  // steps); answers 1 when it acted.
  int32_t runCommand(KrEngineCommand* command);

  // The pages on the screen (first and last), as the visible-page count
  // found them; its records then describe them.
  int32_t countVisiblePages();
  int32_t visiblePageRecords(int32_t* records, int32_t count) const;

 private:
  PdfPageView* m_pageView = nullptr;  // owned
  KrEventProcessFn m_callback;
  int32_t m_viewerMode = 0;
  int32_t m_selection[4] = {0, 0, 0, 0};
  uint8_t m_searchMode = 0;
  int32_t m_firstVisible = 0, m_lastVisible = 0;
};
