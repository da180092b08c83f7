// One run of the command-line host: starts the engine, opens a document,
// drives the timer until it has loaded, pages through it and keeps the
// screen image of each page.
#pragma once

#include <cstdio>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "viewer/host/KrHostScreen.h"

class KmvEngine;

struct KmvScreen {
  std::vector<uint8_t> pixels;  // RGB565 little-endian, rows top-down
  int width = 0;
  int height = 0;
};

class KmvSession {
 public:
  explicit KmvSession(KmvEngine& engine);
  ~KmvSession();
  KmvSession(const KmvSession&) = delete;
  KmvSession& operator=(const KmvSession&) = delete;

  // Hands the engine its callback, a private temporary folder (made inside
  // `tempRoot`), the heap budget and the screen size, and starts it.
  bool start(const std::string& tempRoot, int screenWidth, int screenHeight, int dpi,
             std::string& error);
  // Opens `path` and drives the timer until the document has loaded;
  // `progress` is told the pages loaded so far after every step.
  bool open(const std::string& path, const std::function<void(int pages)>& progress,
            std::string& error);
  // INewDocument: the engine closes the open document and opens `path` in
  // its place on the screen there is (its job's message 512 says when); then
  // as open. The path's extension must be one the host's new-document
  // request names (.doc, .docx, .txt, .ppt, .pptx, .xls, .xlsx, .note); a
  // refused one leaves no document open.
  bool newDocument(const std::string& path, std::string& error);
  // Whether documents show the viewer's text guide lines (off unless set);
  // applied to every document opened from now on.
  void setGuides(bool on) { m_guides = on; }
  // The engine's heap budget in MiB, handed over at the start (256 unless
  // set before it).
  void setHeapMebibytes(int mebibytes) { m_heapMebibytes = mebibytes; }
  // The password the next open hands over (empty: none). Wiped after the open.
  void setPassword(const std::string& password) { m_password = password; }
  // The engine's answer to the last open: 1 opened, else its open result
  // (-3 not a kind it opens, -4 unreadable or damaged, -5 a password is
  // needed, -22 the password is wrong, ...); 0 when it never answered.
  int openResult() const { return m_openCode; }
  // The page count the engine reports (0 before a document is open).
  int pageCount() const;
  // The current page and the zoom (1/100 percent) the engine reports.
  int currentPage() const;
  int zoom() const;
  // Shows the page whole on the screen and copies the screen image.
  bool showPage(int page, KmvScreen& screen, std::string& error);
  // The same without the copy: the screen stays the session's (lastScreen).
  bool showPage(int page, std::string& error);
  // The page the engine last said it shows (1 after an open).
  int currentPageShown() const { return m_shownPage; }
  // Copies the engine's last screen image (after a command that drew one).
  bool takeScreen(KmvScreen& screen);
  // The engine's last screen image, read once from the engine; null when
  // none came yet. Valid until the next call into the session.
  const KmvScreen* lastScreen();

  // The size in pixels of page `page` at `dpi` dots per inch, from the
  // engine's page query; false when the engine has no answer for it.
  bool pageSize(int page, int dpi, int& width, int& height) const;
  // Makes the engine's screen `width` x `height` and waits until it has
  // drawn it; false with `error` set when the engine refused.
  bool resizeScreen(int width, int height, std::string& error);
  int screenWidth() const { return m_screenWidth; }
  KmvEngine& engine() { return m_engine; }
  int screenHeight() const { return m_screenHeight; }
  // The page's turn the host asked for last (0, 90, 180 or 270): the
  // engine's screen image is laid out for the screen turned by it.
  void setTurn(int degrees) { m_turn = ((degrees % 360) + 360) % 360; }
  bool quarterTurned() const { return m_turn == 90 || m_turn == 270; }
  // Hands one GUI-event record to the engine, then steps the timer until
  // it is idle; the engine's status for the record (1 done or queued).
  int32_t sendAndSettle(void* record);
  // Steps the timer until the engine is idle; false when it never was.
  bool settle();
  // Whole pages on the screen (the fit-page view mode); the engine's status.
  // In the reflow view nothing is sent: there the fit request would switch
  // the view back to the laid-out pages, and reflowed pages are as wide as
  // the screen already.
  int32_t fitPage();
  // Whether the open document shows the reflow view (a document opens laid out).
  bool reflowView() const { return m_reflowView; }
  void setReflowView(bool on) { m_reflowView = on; }
  // Sets the zoom (1/100 percent), about the screen point (x, y) when one
  // is given (the point keeps its place); the engine's status.
  int32_t setZoom(int zoom, int x = -1, int y = -1);
  // The zoom last set through setZoom (0 before, and after a fit).
  int zoomSet() const { return m_zoomSet; }
  // Scrolls the view by (dx, dy) pixels, or to (x, y); the engine's status.
  int32_t scrollBy(int dx, int dy);
  int32_t scrollTo(int x, int y);
  // Where page `page` lies in the document at the current zoom (pixels),
  // from the engine's page query.
  bool pagePlace(int page, int& x, int& y) const;
  // Where page `page` lies on the screen (left, top, width, height in
  // pixels), from the engine's page display query; false when it is not on
  // the screen or the engine does not say.
  bool pageOnScreen(int page, int& x, int& y, int& width, int& height) const;
  // The resolution the engine was started with (dots per inch).
  int resolution() const { return m_resolution; }
  // Closes the document (the engine keeps running); the engine's status.
  int32_t close();
  // Whether a document is open.
  bool isOpen() const { return m_open; }
  // Takes the document the engine has open now as the session's (after a
  // request that opens one of its own, as a print from a file does): true
  // when one is open; it then shows its first page, whole.
  bool adoptEngineDocument();
  // The host's private folder: the engine's temporary and bookmark folder.
  const std::string& tempFolder() const { return m_tempFolder; }
  // Closes the document and stops the engine; safe to call twice.
  void finish();

  // Called after every timer step the session makes (benchmarks time with it).
  void setTickListener(std::function<void()> listener) { m_tickListener = std::move(listener); }
  // How many screen images have arrived so far.
  int screenCount() const { return m_screenCount; }

  // Raw access for hosts that drive the engine record by record (the fuzz
  // host): hands one GUI-event record to the engine, makes one timer step,
  // and shows every host message to `listener` before the session reads it.
  int32_t sendRecord(void* record) { return send(record); }
  // The host callback the session hands the engine, for entry points that
  // take one directly.
  using HostCallbackFn = int32_t (*)(void* message, intptr_t value, void* data);
  static HostCallbackFn hostCallback() { return &callback; }
  int32_t step() { return tick(); }
  void setMessageListener(std::function<void(const KrHostMessageView&)> listener) {
    m_messageListener = std::move(listener);
  }
  // Prints every host message that follows to `out` (null: stops): event,
  // code and value, and the block of the timer's deferred calls (codes 2
  // and 3).
  void printMessages(std::FILE* out) { m_printOut = out; }

  // Every host message seen, as (code, value) pairs, oldest first (for the
  // verbose trace).
  const std::vector<std::pair<int, int>>& messages() const { return m_messages; }
  // The answer the engine posted last for an editing command (the first
  // word of its result record, message code = the command's result code),
  // or `none` when it posted none since the last forgetEditAnswer.
  int32_t editAnswer(int code, int32_t none) const {
    return m_editCode == code ? m_editAnswer : none;
  }
  void forgetEditAnswer() { m_editCode = -1; }

 private:
  static int32_t callback(void* message, intptr_t value, void* data);
  int32_t onMessage(void* message);
  int32_t send(void* record);
  int32_t tick();
  bool pumpUntil(const std::function<bool()>& done, int maxTicks);

  KmvEngine& m_engine;
  std::string m_tempFolder;
  int64_t m_handle = 0;
  bool m_trace = false;  // KMV_TRACE=1 prints every host message
  std::FILE* m_printOut = nullptr;  // the host-messages action's output
  bool m_started = false;
  bool m_guides = false;
  int m_heapMebibytes = 256;
  bool m_reflowView = false;
  std::string m_password;
  bool m_open = false;
  bool m_openDone = false;
  bool m_newDocumentDone = false;  // the new-document job's notice (event 261, message 512)
  int m_newDocumentCode = 0;
  bool m_idle = false;  // the last timer step found nothing to do
  int m_openCode = 0;
  int m_busy = 0;
  int m_resolution = 96;
  int m_zoomSet = 0;
  int m_shownPage = 0;
  int m_screenWidth = 0;
  int m_screenHeight = 0;
  int m_turn = 0;
  bool m_gotScreen = false;
  int m_screenCount = 0;
  std::function<void()> m_tickListener;
  std::function<void(const KrHostMessageView&)> m_messageListener;
  KmvScreen m_last;
  const void* m_pendingPixels = nullptr;  // the last screen notice's image, not yet copied
  int m_pendingWidth = 0, m_pendingHeight = 0;  // and its size
  std::vector<std::pair<int, int>> m_messages;
  int m_editCode = -1;
  int32_t m_editAnswer = 0;
};
