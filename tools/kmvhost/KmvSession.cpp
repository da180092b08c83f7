#include "tools/kmvhost/KmvSession.h"

#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "interface/KrGUIEventRecords.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvLocale.h"
#include "viewer/host/KrHostScreen.h"

namespace {

KmvSession* g_session = nullptr;  // the engine has one host callback

// Open flags the host passes with IOpen: none; the engine picks the layout.
constexpr uint16_t kOpenFlags = 0;
constexpr int kOpenTicks = 2000;     // timer steps an open may take to start answering
constexpr int kLoadTicks = 2000000;  // and to load (a step loads a slice of pages)
constexpr int kPageTicks = 2000;     // timer steps to finish painting one page

template <typename Record>
void clear(Record& record, uint16_t type) {
  std::memset(&record, 0, sizeof record);
  record.type = type;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

}  // namespace

KmvSession::KmvSession(KmvEngine& engine) : m_engine(engine) {
  g_session = this;
  const char* trace = std::getenv("KMV_TRACE");
  m_trace = trace != nullptr && *trace != '\0' && *trace != '0';
}

KmvSession::~KmvSession() {
  finish();
  if (!m_tempFolder.empty()) nftw(m_tempFolder.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
  g_session = nullptr;
}

int32_t KmvSession::callback(void* message, intptr_t, void*) {
  return g_session ? g_session->onMessage(message) : 0;
}

int32_t KmvSession::onMessage(void* message) {
  if (message == nullptr) return 0;
  KrHostMessageView m;
  std::memcpy(&m, message, sizeof m);
  if (m_messageListener) m_messageListener(m);
  m_messages.emplace_back(m.nCode, m.nValue);
  if (m_printOut != nullptr) {
    std::fprintf(m_printOut, "host message: event %d code %d value %d", m.nEvent, m.nCode, m.nValue);
    if ((m.nCode == 2 || m.nCode == 3) && m.pPayload != nullptr) {
      const int32_t* w = static_cast<const int32_t*>(m.pPayload);
      std::fprintf(m_printOut, " {%d, %d, %d, %d}", w[0], w[1], w[2], w[3]);
    }
    std::fputc('\n', m_printOut);
  }
  if (m_trace) {
    std::fprintf(stderr, "[host message] event %d code %d value %d", m.nEvent, m.nCode, m.nValue);
    if (m.pPayload != nullptr && m.nCode != kKrScreenNoticeCode) {
      const int32_t* w = static_cast<const int32_t*>(m.pPayload);
      std::fprintf(stderr, " {%d, %d, %d}", w[0], w[1], w[2]);
    }
    std::fputc('\n', stderr);
  }
  if (m_messages.size() > 4096) m_messages.erase(m_messages.begin(), m_messages.begin() + 2048);
  const int32_t* words = static_cast<const int32_t*>(m.pPayload);
  // An editing command's answer comes as a message of its own code.
  if (m.nEvent == m.nCode && m.nCode >= 256 && words != nullptr) {
    m_editCode = m.nCode;
    m_editAnswer = words[0];
  }
  switch (m.nCode) {
    case kKrScreenNoticeCode: {
      if (m.pPayload == nullptr) break;
      KrScreenNotice notice;
      std::memcpy(&notice, m.pPayload, sizeof notice);
      m_busy = notice.nBusy;
      if (notice.pPixels != nullptr && notice.nWidth > 0 && notice.nHeight > 0 &&
          notice.nWidth <= 16384 && notice.nHeight <= 16384) {
        // The image stays the engine's screen until it draws again; a page
        // sends several notices and goes on painting between them, so only
        // the last one is copied, once the engine is idle (takeScreen).
        m_pendingPixels = notice.pPixels;
        m_pendingWidth = notice.nWidth;
        m_pendingHeight = notice.nHeight;
        m_gotScreen = true;
        ++m_screenCount;
      }
      break;
    }
    case 7:  // the open's or a page move's answer: {result, current page, page count}
      if (words == nullptr) break;
      if (m.nEvent == kKrEvOpen || m.nEvent == kKrEvOpenEx) {
        m_openDone = true;
        m_openCode = words[0];
      } else if (words[0] == 1 && words[1] > 0) {
        m_shownPage = words[1];
      }
      break;
    case 512:  // the new-document job's notice: {1, current page, page count}
      if (m.nEvent == kKrEvNewDocument) {
        m_newDocumentDone = true;
        m_newDocumentCode = words != nullptr ? words[0] : 0;
      }
      break;
    case 10:  // the timer found nothing left to do
      m_idle = true;
      break;
    default:
      break;
  }
  return 1;
}

int32_t KmvSession::send(void* record) { return m_engine.KrSetGUIEvent(record, &callback); }

int32_t KmvSession::tick() {
  m_idle = false;
  KrValueEvent record;
  clear(record, kKrEvTimer);
  return send(&record);
}

bool KmvSession::pumpUntil(const std::function<bool()>& done, int maxTicks) {
  for (int i = 0; i < maxTicks; ++i) {
    if (done()) return true;
    const int32_t status = tick();
    if (m_tickListener) m_tickListener();
    if (status == -256) return false;  // the engine stopped
  }
  return done();
}

bool KmvSession::start(const std::string& tempRoot, int screenWidth, int screenHeight, int dpi,
                       std::string& error) {
  std::string pattern = tempRoot + "/kmvhost-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    error = "cannot make a temporary folder in " + tempRoot;
    return false;
  }
  m_tempFolder = buffer.data();
  m_engine.SetJNIEnv(&callback, nullptr, nullptr, nullptr);
  m_engine.impNativeSetTempPathUtf8((m_tempFolder + "/").c_str());
  m_engine.impNativeSetBookMarkPathUtf8((m_tempFolder + "/").c_str());
  m_engine.impNativeSetHeapSize(static_cast<uint32_t>(m_heapMebibytes));
  // The locale of the host's environment, as a host hands its own: default
  // texts (chart titles, series names) and date orders follow it.
  m_engine.impNativeSetLocale(KmvEnvironmentLocale());
  // One engine instance, made current for this host's callback.
  m_handle = m_engine.KrCreateKMVHandle();
  if (m_handle == 0 || m_engine.KrSetInterfaceHandle(m_handle, &callback) != 1) {
    error = "the engine could not make an instance";
    return false;
  }
  KrInitializeEvent init;
  clear(init, kKrEvInitialize);
  init.nScreenWidth = screenWidth;
  init.nScreenHeight = screenHeight;
  init.nResolution = dpi;
  // The engine keeps the place of each document it closes in its info file
  // (in the private folder) and gives it back at the next open.
  init.nUseBookmark = 1;
  const int32_t status = send(&init);
  m_screenWidth = screenWidth;
  m_screenHeight = screenHeight;
  m_resolution = dpi > 0 ? dpi : 200;  // the engine takes 0 as 200
  if (status != 1) {
    error = "the engine did not start (status " + std::to_string(status) + ")";
    return false;
  }
  m_started = true;
  return true;
}

bool KmvSession::open(const std::string& path, const std::function<void(int)>& progress,
                      std::string& error) {
  m_openCode = 0;
  m_reflowView = false;
  if (access(path.c_str(), R_OK) != 0) {
    error = path + ": cannot read the file";
    return false;
  }
  m_openDone = false;
  m_openCode = 0;
  m_open = false;
  int32_t status = 0;
  if (!m_password.empty()) {
    // The open with a password: the record is wiped once sent.
    KrOpenExEvent record;
    clear(record, kKrEvOpenEx);
    if (path.size() >= sizeof record.szPath || m_password.size() >= sizeof record.szPassword) {
      error = path + ": the path or the password is too long";
      return false;
    }
    std::memcpy(record.szPath, path.c_str(), path.size());
    std::memcpy(record.szPassword, m_password.data(), m_password.size());
    explicit_bzero(&m_password[0], m_password.size());
    m_password.clear();
    status = send(&record);
    explicit_bzero(&record, sizeof record);
  } else {
    KrOpenEvent record;
    clear(record, kKrEvOpen);
    if (path.size() >= sizeof record.szPath) {
      error = path + ": the path is too long";
      return false;
    }
    std::memcpy(record.szPath, path.c_str(), path.size());
    record.nOpenFlags = kOpenFlags;
    record.nBackColor = 0xFFFFFF;
    record.nTextColor = 0;
    status = send(&record);
  }
  if (status != 1) {
    error = path + ": the engine refused the open (status " + std::to_string(status) + ")";
    return false;
  }
  if (!pumpUntil([this] { return m_openDone; }, kOpenTicks)) {
    m_openCode = 0;
    error = path + ": the engine did not answer the open";
    return false;
  }
  if (m_openCode != 1) {
    error = path + ": the engine could not open the document (status " +
            std::to_string(m_openCode) + ")";
    return false;
  }
  m_open = true;
  m_shownPage = 1;
  int last = -1;
  const bool loaded = pumpUntil(
      [&] {
        const int pages = pageCount();
        if (pages != last && pages != kKrUnknownPageCount) {
          last = pages;
          if (progress) progress(pages);
        }
        return m_idle;
      },
      kLoadTicks);
  if (!loaded) {
    error = path + ": the document did not finish loading";
    return false;
  }
  if (progress) progress(pageCount());
  if (m_engine.KrSetTextGuideLineFlag != nullptr) m_engine.KrSetTextGuideLineFlag(m_guides ? 1 : 0);
  fitPage();
  return true;
}

bool KmvSession::newDocument(const std::string& path, std::string& error) {
  if (access(path.c_str(), R_OK) != 0) {
    error = path + ": cannot read the file";
    return false;
  }
  KrNewDocumentEvent record;
  clear(record, kKrEvNewDocument);
  if (path.size() >= sizeof record.szPath) {
    error = path + ": the path is too long";
    return false;
  }
  std::memcpy(record.szPath, path.c_str(), path.size());
  m_newDocumentDone = false;
  m_newDocumentCode = 0;
  m_reflowView = false;
  const int32_t status = sendAndSettle(&record);
  m_openDone = false;
  if (status != 1) {
    // The engine closes the open document before it looks at the file's
    // kind: whether one is still open is the engine's to say.
    m_open = m_open && pageCount() > 0;
    error = path + ": the engine refused the new document (status " + std::to_string(status) + ")";
    return false;
  }
  // The job closed what was open, whatever became of the new file.
  m_open = false;
  if (!m_newDocumentDone || m_newDocumentCode != 1) {
    error = path + ": the engine did not open the new document";
    return false;
  }
  m_open = true;
  m_shownPage = 1;
  if (!pumpUntil([this] { return m_idle; }, kLoadTicks)) {
    error = path + ": the document did not finish loading";
    return false;
  }
  if (m_engine.KrSetTextGuideLineFlag != nullptr) m_engine.KrSetTextGuideLineFlag(m_guides ? 1 : 0);
  fitPage();
  return true;
}

int32_t KmvSession::fitPage() {
  if (m_reflowView) return 1;
  m_zoomSet = 0;
  KrZoomEvent fit;
  clear(fit, kKrEvViewModeFirst);
  return sendAndSettle(&fit);
}

int32_t KmvSession::setZoom(int zoom, int x, int y) {
  KrZoomEvent r;
  clear(r, kKrEvSetZoom);
  r.nArg2 = zoom;
  if (x >= 0 && y >= 0) {
    r.nArg3 = x;  // the focus point and its flag
    r.nArg4 = y;
    r.nArg5 = 1;
  }
  const int32_t status = sendAndSettle(&r);
  m_zoomSet = status == 1 ? zoom : 0;
  return status;
}

int32_t KmvSession::scrollBy(int dx, int dy) {
  KrScrollEvent r;
  clear(r, kKrEvScrollBy);
  r.nX = dx;
  r.nY = dy;
  return sendAndSettle(&r);
}

int32_t KmvSession::scrollTo(int x, int y) {
  KrScrollEvent r;
  clear(r, kKrEvScrollTo);
  r.nX = x;
  r.nY = y;
  return sendAndSettle(&r);
}

bool KmvSession::pagePlace(int page, int& x, int& y) const {
  if (m_engine.KrGetPageInfo == nullptr || !m_open) return false;
  int32_t record[6] = {};
  if (m_engine.KrGetPageInfo(page, record) != 1) return false;
  x = record[0];
  y = record[1];
  return true;
}

bool KmvSession::pageOnScreen(int page, int& x, int& y, int& width, int& height) const {
  if (m_engine.KrGetPageDisplayCount == nullptr || m_engine.KrGetPageDisplayInfo == nullptr)
    return false;
  const int32_t count = m_engine.KrGetPageDisplayCount();
  if (count < 1 || count > 64) return false;
  std::vector<int32_t> records(size_t(count) * 11);
  if (m_engine.KrGetPageDisplayInfo(records.data(), count) != 1) return false;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t* r = records.data() + size_t(i) * 11;
    if (r[0] != page) continue;
    x = r[3];
    y = r[4];
    width = r[1];
    height = r[2];
    return width > 0 && height > 0;
  }
  return false;
}

int32_t KmvSession::sendAndSettle(void* record) {
  const int32_t status = send(record);
  settle();
  return status;
}

bool KmvSession::settle() {
  m_idle = false;
  return pumpUntil([this] { return m_idle; }, kPageTicks);
}

int KmvSession::currentPage() const {
  int32_t block[64] = {};
  if (m_engine.KrGetConfig(block) != 1) return 0;
  return block[0];
}

int KmvSession::zoom() const {
  int32_t block[64] = {};
  if (m_engine.KrGetConfig(block) != 1) return 0;
  return block[3];
}

bool KmvSession::pageSize(int page, int dpi, int& width, int& height) const {
  if (m_engine.KrGetPageInfo == nullptr || !m_open) return false;
  // Words 4 and 5 ask for the page at 100 % and at the host's resolution.
  int32_t record[6] = {0, 0, 0, 0, 10000, dpi};
  if (m_engine.KrGetPageInfo(page, record) != 1 || record[2] <= 0 || record[3] <= 0) return false;
  width = record[2];
  height = record[3];
  return true;
}

bool KmvSession::resizeScreen(int width, int height, std::string& error) {
  if (width == m_screenWidth && height == m_screenHeight) return true;
  KrChangeScreenEvent change;
  clear(change, kKrEvChangeScreen);
  change.nArg2 = width;
  change.nArg3 = height;
  const int32_t status = sendAndSettle(&change);
  if (status != 1) {
    error = "the engine refused a screen of " + std::to_string(width) + " x " +
            std::to_string(height) + " (status " + std::to_string(status) + ")";
    return false;
  }
  m_screenWidth = width;
  m_screenHeight = height;
  return true;
}

const KmvScreen* KmvSession::lastScreen() {
  if (m_pendingPixels != nullptr) {
    // The size comes with the pixels, so the image kept is always whole.
    m_last.width = m_pendingWidth;
    m_last.height = m_pendingHeight;
    const size_t bytes = size_t(m_last.width) * size_t(m_last.height) * 2;
    const auto* src = static_cast<const uint8_t*>(m_pendingPixels);
    m_last.pixels.assign(src, src + bytes);
    m_pendingPixels = nullptr;
  }
  return m_last.pixels.empty() ? nullptr : &m_last;
}

bool KmvSession::takeScreen(KmvScreen& screen) {
  const KmvScreen* last = lastScreen();
  if (last == nullptr) return false;
  screen = *last;
  return true;
}

bool KmvSession::adoptEngineDocument() {
  m_open = pageCount() > 0;
  if (!m_open) return false;
  m_shownPage = 1;
  m_reflowView = false;
  fitPage();
  return true;
}

int KmvSession::pageCount() const {
  int32_t block[64] = {};
  if (m_engine.KrGetConfig(block) != 1) return 0;
  return block[1];
}

bool KmvSession::showPage(int page, KmvScreen& screen, std::string& error) {
  if (!showPage(page, error)) return false;
  takeScreen(screen);
  return true;
}

bool KmvSession::showPage(int page, std::string& error) {
  KrMovePageEvent move;
  clear(move, kKrEvMovePageTo);
  move.nPage = page;
  m_gotScreen = false;
  int32_t status = send(&move);
  if (status == -257) {
    // Already on that page: ask for the screen again instead.
    KrValueEvent redraw;
    clear(redraw, kKrEvReDraw);
    status = send(&redraw);
  }
  if (status != 1) {
    error = "page " + std::to_string(page) + ": the engine refused the move (status " +
            std::to_string(status) + ")";
    return false;
  }
  // The page paints under time slices: step the timer until a screen came
  // with nothing left to do.
  m_idle = false;
  if (!pumpUntil([this] { return m_gotScreen && m_idle; }, kPageTicks) && !m_gotScreen) {
    error = "page " + std::to_string(page) + ": the engine sent no screen image";
    return false;
  }
  m_shownPage = page;
  return true;
}

int32_t KmvSession::close() {
  if (!m_open) return 0;
  KrValueEvent record;
  clear(record, kKrEvClose);
  const int32_t status = sendAndSettle(&record);
  m_open = false;
  m_openDone = false;
  return status;
}

void KmvSession::finish() {
  if (!m_started) {
    if (m_handle != 0) m_engine.KrDeleteKMVHandle(m_handle, &callback);
    m_handle = 0;
    return;
  }
  if (m_open) {
    KrValueEvent close;
    clear(close, kKrEvClose);
    send(&close);
    m_open = false;
  }
  KrFinalizeEvent fin;
  clear(fin, kKrEvFinalize);
  fin.bCloseFirst = 1;
  send(&fin);
  m_started = false;
  m_engine.KrDeleteKMVHandle(m_handle, &callback);
  m_handle = 0;
}
