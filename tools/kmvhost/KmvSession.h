// One run of the command-line host: starts the engine, opens a document,
// drives the timer until it has loaded, pages through it and keeps the
// screen image of each page.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "viewer/KrHostScreen.h"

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
  // The password the next open hands over (empty: none). Wiped after the open.
  void setPassword(const std::string& password) { m_password = password; }
  // The page count the engine reports (0 before a document is open).
  int pageCount() const;
  // Shows the page whole on the screen and copies the screen image.
  bool showPage(int page, KmvScreen& screen, std::string& error);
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
  int32_t step() { return tick(); }
  void setMessageListener(std::function<void(const KrHostMessageView&)> listener) {
    m_messageListener = std::move(listener);
  }

  // Every host message seen, as (code, value) pairs, oldest first (for the
  // verbose trace).
  const std::vector<std::pair<int, int>>& messages() const { return m_messages; }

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
  bool m_started = false;
  std::string m_password;
  bool m_open = false;
  bool m_openDone = false;
  bool m_idle = false;  // the last timer step found nothing to do
  int m_openCode = 0;
  int m_busy = 0;
  bool m_gotScreen = false;
  int m_screenCount = 0;
  std::function<void()> m_tickListener;
  std::function<void(const KrHostMessageView&)> m_messageListener;
  KmvScreen m_last;
  const void* m_pendingPixels = nullptr;  // the last screen notice's image, not yet copied
  std::vector<std::pair<int, int>> m_messages;
};
