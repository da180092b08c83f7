#include "tools/kmvhost/KmvPages.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "interface/KrGUIEventRecords.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

// A4 in tenths of a millimetre, for pages the engine gives no size for.
constexpr long kA4Width = 2100;
constexpr long kA4Height = 2970;
constexpr int kMaxSide = 16384;  // the largest image side the engine's screen takes

long clampSide(long v) { return std::min<long>(std::max<long>(v, 1), kMaxSide); }

}  // namespace

void KmvPageImageSize(const KmvSession& session, int page, const KmvPageSettings& settings,
                      int& width, int& height) {
  int w = 0, h = 0;
  if (!session.pageSize(page, settings.dpi, w, h)) {
    w = static_cast<int>((kA4Width * settings.dpi + 127) / 254);
    h = static_cast<int>((kA4Height * settings.dpi + 127) / 254);
  }
  if (settings.width > 0) {
    h = static_cast<int>((static_cast<long long>(h) * settings.width + w / 2) / w);
    w = settings.width;
  }
  width = static_cast<int>(clampSide(w));
  height = static_cast<int>(clampSide(h));
}

namespace {

// The part of the screen that shows the page, copied into an image of the
// page's size (white where the screen does not reach).
void cropPage(const KmvScreen& screen, int x, int y, int width, int height, KmvScreen& out) {
  out.width = width;
  out.height = height;
  out.pixels.assign(size_t(width) * size_t(height) * 2, 0xFF);
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = std::min(x + width, screen.width), bottom = std::min(y + height, screen.height);
  if (right <= left || bottom <= top) return;
  for (int row = top; row < bottom; ++row) {
    const uint8_t* src = screen.pixels.data() + (size_t(row) * screen.width + left) * 2;
    uint8_t* dst = out.pixels.data() + (size_t(row - y) * width + (left - x)) * 2;
    std::memcpy(dst, src, size_t(right - left) * 2);
  }
}

bool isPdfOrSheet(KmvSession& session) {
  const KmvEngine& e = session.engine();
  const int kind = e.KrGetDocType != nullptr ? e.KrGetDocType() : 0;
  return kind == 12 || kind == 10 || kind == 19;
}

// The screen a page of w x h is shown on: the PDF viewer and the sheet
// pages show one page whole on a screen of its shape; the word-processor
// and slide views lay their pages out one below the other with a margin of
// 120 twips on each side, and at the fit zoom of a screen that much wider
// the page has its image's size (the screen is a bit higher, so that the
// page is whole on it).
void viewScreenSize(KmvSession& session, int w, int h, int& sw, int& sh) {
  if (isPdfOrSheet(session)) {
    sw = w;
    sh = h;
    return;
  }
  const int res = session.resolution();
  sw = w + (240 * res + 720) / 1440;
  sh = h + (480 * res + 720) / 1440;
}

// Brings the view to a known state before the first page of a run: the
// screen of that page, the fit-page view, and (in the word-processor and
// slide views, where a move places the page) another page current, so
// that every run from any view draws the same pages.
bool prepareRun(KmvSession& session, int first, const KmvPageSettings& settings,
                std::string& error) {
  int w = 0, h = 0, sw = 0, sh = 0;
  KmvPageImageSize(session, first, settings, w, h);
  viewScreenSize(session, w, h, sw, sh);
  if ((sw != session.screenWidth() || sh != session.screenHeight()) &&
      !session.resizeScreen(sw, sh, error)) {
    return false;
  }
  session.fitPage();
  if (isPdfOrSheet(session) || session.pageCount() < 2) return true;
  KmvScreen away;
  return session.showPage(first < session.pageCount() ? first + 1 : first - 1, away, error);
}

}  // namespace

bool KmvRenderPage(KmvSession& session, int page, const KmvPageSettings& settings,
                   KmvScreen& screen, std::string& error, bool* notDrawn) {
  if (notDrawn != nullptr) *notDrawn = false;
  int w = 0, h = 0;
  if (!session.pageSize(page, settings.dpi, w, h)) {
    // A workbook knows a sheet page's size once it shows the page.
    if (!session.showPage(page, screen, error)) return false;
  }
  KmvPageImageSize(session, page, settings, w, h);
  if (isPdfOrSheet(session)) {
    const bool resized = w != session.screenWidth() || h != session.screenHeight();
    if (resized && !session.resizeScreen(w, h, error)) return false;
    if (resized) session.fitPage();
    if (!session.showPage(page, screen, error)) return false;
  } else {
    // The page's part of the screen is kept.
    const int res = session.resolution();
    int sw = 0, sh = 0;
    viewScreenSize(session, w, h, sw, sh);
    if ((sw != session.screenWidth() || sh != session.screenHeight()) &&
        !session.resizeScreen(sw, sh, error)) {
      return false;
    }
    // A move places the page at the top of the screen: the page shown now
    // takes a move away and back.
    if (session.currentPageShown() == page && session.pageCount() > 1) {
      const int other = page < session.pageCount() ? page + 1 : page - 1;
      if (!session.showPage(other, error)) return false;
    }
    // The page is cut from the session's own screen image, not a copy of it.
    if (!session.showPage(page, error)) return false;
    const KmvScreen* shown = session.lastScreen();
    int x = 0, y = 0, pw = 0, ph = 0, atEngine = 0, unused = 0;
    const bool known = session.pageOnScreen(page, x, y, pw, ph);
    if (known && (pw != w || ph != h) && session.pageSize(page, res, atEngine, unused) &&
        atEngine > 0) {
      // Not at the size yet (an image width asked for, a rounding): the
      // zoom that gives it, about a point at the screen's left edge level
      // with the page's top, so that the page stays where it is and across
      // where a page shown at that zoom lies.
      const int zoom = static_cast<int>((10000LL * w + atEngine / 2) / atEngine);
      session.setZoom(zoom, 0, std::max(y, 0) + 1);
      shown = session.lastScreen();
      if (!session.pageOnScreen(page, x, y, pw, ph)) x = y = 0;
    }
    static const KmvScreen kNone;
    KmvScreen part;
    cropPage(shown != nullptr ? *shown : kNone, x, y, w, h, part);
    screen = std::move(part);
  }
  if (screen.width != w || screen.height != h) {
    error = "page " + std::to_string(page) + ": the engine drew " + std::to_string(screen.width) +
            " x " + std::to_string(screen.height) + " for a page of " + std::to_string(w) + " x " +
            std::to_string(h);
    if (notDrawn != nullptr) *notDrawn = true;
    return false;
  }
  return true;
}

std::string KmvPageFileName(int page) {
  char name[32];
  std::snprintf(name, sizeof name, "page-%04d.png", page);
  return name;
}

bool KmvMakeFolders(const std::string& dir, std::string& error) {
  if (dir.empty()) {
    error = "no output folder";
    return false;
  }
  size_t pos = 0;
  do {
    pos = dir.find('/', pos + 1);
    const std::string part = dir.substr(0, pos);
    if (part.empty()) continue;
    struct stat st;
    if (stat(part.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) {
        error = part + " is not a folder";
        return false;
      }
      continue;
    }
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      error = "cannot make the folder " + part + ": " + std::strerror(errno);
      return false;
    }
  } while (pos != std::string::npos);
  return true;
}

namespace {

bool isSheet(KmvSession& session) {
  const KmvEngine& e = session.engine();
  const int kind = e.KrGetDocType != nullptr ? e.KrGetDocType() : 0;
  return kind == 10 || kind == 19;
}

// A workbook's pages are the print pages of its visible sheets: the print
// job writes them (each at its paper size, at the engine's resolution) into
// a folder of their own, from where they take their page names.
bool writeSheetPages(KmvSession& session, const std::string& dir, int first, int last, int pngLevel,
                     const std::function<void(int, int)>& progress, int& written, std::string& error) {
  const int total = KmvSheetPrintPageCount(session);
  if (total < 0) {
    error = "the workbook has too many print pages";
    return false;
  }
  last = std::min(last, total);
  if (first > last) return true;
  const std::string scratch = dir + "/.kmvprint";
  if (!KmvMakeFolders(scratch, error)) return false;
  KrPrintEvent r;
  std::memset(&r, 0, sizeof r);
  r.type = kKrEvPrint;
  r.nPrintOption = 2;  // PNG files
  r.nFirstPage = first;
  r.nLastPage = last;
  r.nThumbnailFlag = 2;  // every visible sheet
  r.nPngLevel = pngLevel + 1;
  std::snprintf(r.szOutputPath, sizeof r.szOutputPath, "%s", scratch.c_str());
  session.sendAndSettle(&r);
  for (int page = first; page <= last; ++page) {
    char name[64];
    std::snprintf(name, sizeof name, "/printimg_%04d.png", page - first + 1);
    const std::string from = scratch + name;
    if (std::rename(from.c_str(), (dir + "/" + KmvPageFileName(page)).c_str()) != 0) {
      error = "page " + std::to_string(page) + " was not printed";
      rmdir(scratch.c_str());
      return false;
    }
    ++written;
    if (progress) progress(written, last - first + 1);
  }
  rmdir(scratch.c_str());
  return true;
}

}  // namespace

int KmvSheetPrintPageCount(KmvSession& session, int sheets) {
  using Count = int32_t (*)(void*);
  auto count = reinterpret_cast<Count>(session.engine().symbol("KrGetSheetPrintTotalPages"));
  if (count == nullptr) return 0;
  // The count reads the workbook: the engine must be idle.
  session.settle();
  std::vector<uint8_t> record(sizeof(KrPrintEvent), 0);
  const int32_t options = sheets;
  std::memcpy(record.data() + 1044, &options, 4);
  return count(record.data());
}

bool KmvWritePages(KmvSession& session, const std::string& dir, int first, int last,
                   const KmvPageSettings& settings, const std::function<void(int, int)>& progress,
                   int& written, std::string& error, bool* notDrawn) {
  written = 0;
  if (notDrawn != nullptr) *notDrawn = false;
  if (!KmvMakeFolders(dir, error)) return false;
  if (isSheet(session)) return writeSheetPages(session, dir, first, last, settings.pngLevel, progress, written, error);
  const int pages = session.pageCount();
  last = std::min(last, pages);
  const int screenW = session.screenWidth(), screenH = session.screenHeight();
  bool ok = true;
  // Whatever the view was doing (a script may have zoomed or scrolled), the
  // pages start from the same view.
  if (first <= last && !prepareRun(session, first, settings, error)) return false;
  {
    KmvPngQueue queue(settings.workers, settings.pngLevel);
    for (int page = first; page <= last && ok; ++page) {
      KmvScreen screen;
      ok = KmvRenderPage(session, page, settings, screen, error, notDrawn) &&
           queue.add(dir + "/" + KmvPageFileName(page), std::move(screen.pixels), screen.width,
                     screen.height, error);
      if (progress) progress(queue.written(), last - first + 1);
    }
    std::string late;
    if (!queue.finish(late) && ok) {
      error = late;
      ok = false;
    }
    written = queue.written();
  }
  if (progress) progress(written, last - first + 1);
  // The engine goes back to the screen it had (a script goes on with it).
  std::string ignored;
  if (session.resizeScreen(screenW, screenH, ignored)) session.fitPage();
  return ok;
}
