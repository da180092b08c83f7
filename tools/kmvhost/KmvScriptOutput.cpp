// The script actions of the engine's output and of the files it keeps:
// close, save, export-pdf, print, the sheet bitmaps, thumbnail, the chart
// styles, capture, summary, bookclip and label. Each builds the record the host's I* function would build (or
// calls the engine's exported function), and reports what the engine
// answered: the save and export results, the pages printed, the thumbnail
// written.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "interface/KrChartEventRecords.h"
#include "interface/KrGUIEventRecords.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvPages.h"
#include "tools/kmvhost/KmvPng.h"
#include "tools/kmvhost/KmvScriptRun.h"
#include "tools/kmvhost/KmvSession.h"
#include "viewer/host/KrHostScreen.h"
#include "viewer/engine/KrOutputJobs.h"
#include "viewer/screen/commands/KrPrintRequest.h"

namespace {

using A = KmvArg;

// Turns script actions into engine requests and reports what came back. Some actions fill a
// cleared event record and send it through the run, others look up an exported function by name
// and call it, and a few ask the session. Where the answer comes as host messages, a listener is
// set on the session before the send and removed after it, and the collected results are judged
// once the send itself has come back as done. Pixels and file names that a message lends are
// copied inside the listener, because the printing and the PNG writing happen later. The table at
// the end ties action names and argument lists to the code, which shares the helpers for text
// fields, page lists, bitmaps and ink shares.
template <typename Record>
Record cleared(uint16_t type) {
  return KmvClearedRecord<Record>(type);
}

// Copies `text` into a fixed field; false when it does not fit.
template <size_t N>
bool copyField(char (&field)[N], const std::string& text) {
  // A text as long as the field is refused too, because the terminator needs a byte: the 256-byte
  // bookmark label takes at most 255 characters. Nothing is cut short, and on false the field is
  // left as it was.
  if (text.size() >= N) return false;
  std::memcpy(field, text.data(), text.size());
  field[text.size()] = 0;
  return true;
}

// The share (in percent) of an RGB565 image's pixels, rows `stride` bytes
// apart, that are not white: a page with text or pictures has some, an
// undrawn image none.
double InkShare(const uint8_t* pixels, int32_t width, int32_t height, size_t stride) {
  size_t ink = 0;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Two bytes make a pixel and white is FFFF, so one differing byte is enough to count it as
      // ink and the byte order does not matter. The row start comes from the stride, so padding at
      // the end of a row is not counted.
      const uint8_t* px = pixels + y * stride + x * 2;
      if (px[0] != 0xFF || px[1] != 0xFF) ++ink;
    }
  }
  // The width is made a double first, so the pixel count is not multiplied as an int. An image of
  // 200 x 280 with 560 pixels of ink gives 1.0. Both sizes must be above zero; the callers see to
  // that by skipping notices without pixels.
  return 100.0 * static_cast<double>(ink) / (static_cast<double>(width) * height);
}

// Writes a sheet bitmap the engine handed back (RGB565 rows 2 x width
// bytes apart) as DIR/NAME; not done when the engine gave none.
KmvActionResult writeBitmap(KmvScriptContext& run, const uint8_t* pixels, int32_t w, int32_t h,
                            const std::string& dir, const char* name, const char* action) {
  // Tested ahead of the pixels, so that a missing document is reported as such and not as a
  // missing bitmap. The folder is made only after both tests, so a refused request leaves no empty
  // folder behind.
  if (!run.session().isOpen()) return KmvActionResult::notDone("no document is open");
  if (pixels == nullptr || w < 1 || h < 1) {
    return KmvActionResult::notDone("no bitmap (not a workbook, or a size outside 1..16384)");
  }
  std::string error;
  if (!KmvMakeFolders(dir, error)) return KmvActionResult::failed(error);
  const std::string path = dir + "/" + name;
  if (!KmvWritePng(path, pixels, w, h, w * 2, error)) return KmvActionResult::failed(error);
  std::fprintf(run.out(), "%s: %dx%d written to %s\n", action, w, h, path.c_str());
  return KmvActionResult::done();
}

// Message 23's thumbnail notice: the pixels (or a file name), the image's
// size, a word, the page and the kind.
struct KrThumbnailNoticeView {
  // The payload is copied over this struct byte for byte, so the order and width of the members
  // are the message's layout. Moving or widening one would shift those that follow it.
  void* pImage;
  int32_t nWidth;
  int32_t nHeight;
  int32_t nWord;
  int32_t nPage;
  uint16_t nField;
  uint16_t nKind;
};

// The host messages of one action, collected while it runs.
class MessageWatch {
 public:
  explicit MessageWatch(KmvSession& session) : m_session(session) {
    // The listener holds a pointer to this object, so a watch must stay in place while it is
    // registered. The actions make it a local just before the send, so messages that arrive during
    // the send are seen.
    session.setMessageListener([this](const KrHostMessageView& m) { seen(m); });
  }
  // Runs on the early returns as well, so no later message reaches a watch that is gone. It leaves
  // the session with no listener and does not bring back an earlier one, so two watches on one
  // session must not overlap.
  ~MessageWatch() { m_session.setMessageListener(nullptr); }

  int saveResult = 0;  // message 261: the save or export job's result
  // Tells silence from an answer of 0, which is also the start value of saveResult.
  bool saveAnswered = false;
  int printed = 0, printFailed = 0;  // message 16 of event 40
  std::vector<std::string> files;    // file names the messages named
  int thumbnails = 0;                // message 1285

 private:
  void seen(const KrHostMessageView& m) {
    // Matched by code alone, whatever the event. When several such messages come, the last result
    // is the one that counts.
    if (m.nCode == 261) {
      saveAnswered = true;
      saveResult = m.nValue;
    } else if (m.nEvent == 40 && m.nCode == 16 && m.pPayload != nullptr &&
               (m.nValue < 12288 || m.nValue > 12292)) {
      // A page notice (the print job's end notice carries the print state).
      KrPrintPageNotice n;
      // The test above keeps out the values 12288 to 12292, so what arrives here is read as a page
      // notice. Copying instead of casting puts no demand on the payload's alignment.
      std::memcpy(&n, m.pPayload, sizeof n);
      if (n.nDone == 1) {
        ++printed;
        // The data pointer is read as a file name in modes 0 and 2 only. In another mode the page
        // is still counted but adds no name.
        if ((n.nMode == 0 || n.nMode == 2) && n.pData != nullptr) {
          files.emplace_back(static_cast<const char*>(n.pData));
        }
      } else {
        ++printFailed;
      }
    } else if (m.nCode == kKrThumbnailDelivered && m.pPayload != nullptr) {
      // Counted before the format is looked at, so a delivery that names no file still counts as
      // an answer; the thumbnail action then prints the page number alone.
      ++thumbnails;
      KrThumbnailDelivery d;
      std::memcpy(&d, m.pPayload, sizeof d);
      // The pointer is taken as a file name only when the size is 0 and the format is one of the
      // three the thumbnail action can ask for. Other deliveries are not read as text, since their
      // pointer need not lead to a terminated string.
      if (d.nFormat >= 1 && d.nFormat <= 3 && d.nSize == 0 && d.pImage != nullptr) {
        files.emplace_back(static_cast<const char*>(d.pImage));
      }
    }
  }
  KmvSession& m_session;
};

// The save record of ISaveDocument and IExportPDF (type 262), with the
// export's page list.
KmvActionResult saveDocument(KmvScriptContext& run, const std::string& path,
                             const std::vector<int32_t>& pages, const char* what) {
  // A save and an export without a page list build the same record for the same path; `what`
  // changes nothing but the reported text.
  auto r = cleared<KrSaveDocumentEvent>(kKrEvSaveDocument);
  if (!copyField(r.szPath, path)) return KmvActionResult::failed(path + ": the path is too long");
  r.nOne1032 = 1;
  for (size_t i = 0; i < pages.size() && i < static_cast<size_t>(kKrExportPageCapacity); ++i) {
    r.nPages[i] = pages[i];
  }
  r.nPageCount = static_cast<int32_t>(pages.size());
  // Has to stand before the send, or an answer given during it would be missed. The checks below
  // count on the answer having come by the time the send returns.
  MessageWatch watch(run.session());
  KmvActionResult sent = run.send(&r);
  if (sent.status != KmvActionResult::kDone) return sent;
  // Kept apart from a failed job: here the send went through but no message 261 came, so there is
  // no status to report.
  if (!watch.saveAnswered) return KmvActionResult::notDone("the engine did not answer");
  if (watch.saveResult != 1) {
    std::string why =
        std::string(what) + " failed (engine status " + std::to_string(watch.saveResult) + ")";
    // Wrapped in a std::string so that the text is compared; two plain char pointers would be
    // compared by address. The added reason is given for the export alone, so a save that ends in
    // -1 shows just its number.
    if (watch.saveResult == -1 && std::string(what) == "export-pdf") {
      why += ": this build has no PDF writer";
    }
    return KmvActionResult::notDone(why);
  }
  std::fprintf(run.out(), "%s: %s written\n", what, path.c_str());
  return KmvActionResult::done();
}

// "2,5-7" as page numbers; false for anything else.
bool pageNumbers(const std::string& text, std::vector<int32_t>& out) {
  // Takes the list part by part between commas: "2,5-7" gives 2, 5, 6, 7. The order is kept as
  // written and repeated pages stay repeated. On false, `out` may already hold the pages of
  // earlier parts, so a caller must not use it then.
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find(',', i);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(i, end - i);
    const size_t dash = part.find('-');
    char* stop = nullptr;
    const long first = std::strtol(part.c_str(), &stop, 10);
    long last = first;
    if (dash != std::string::npos) last = std::strtol(part.c_str() + dash + 1, &stop, 10);
    // An empty part converts to 0 and fails on first < 1, so "2,,5" is refused, as is a falling
    // range such as "7-5". A range may cover at most 10001 pages, which bounds what one part can
    // add to the list.
    if (stop == nullptr || *stop != 0 || first < 1 || last < first || last - first > 10000) {
      return false;
    }
    for (long p = first; p <= last; ++p) out.push_back(static_cast<int32_t>(p));
    // Steps over the comma. After the last part this lands at or past the end of the text and ends
    // the loop, so a trailing comma as in "2," adds no empty part.
    i = end + 1;
  }
  // Empty text never enters the loop and is refused here, so a caller has to treat an absent list
  // as a case of its own.
  return !out.empty();
}

// ISetPrint's record for the pages (a list such as "1,3-5", or all) into
// `dir`; with a source file, the engine prints that file in its print-from-
// file mode (it closes what is open and the file becomes the open one).
KmvActionResult printPages(KmvScriptContext& run, const std::string& dir, const std::string& pages,
                           bool jpeg, int32_t sheets, const std::string& source) {
  std::string error;
  if (!KmvMakeFolders(dir, error)) return KmvActionResult::failed(error);
  auto r = cleared<KrPrintEvent>(kKrEvPrint);
  r.nPaperSize = 0;  // the print quality of the engine's resolution
  // Two choices share this word: 0 for JPEG or 2 for PNG, with the flag for printing another file
  // added when a source is named.
  r.nPrintOption = (jpeg ? 0 : 2) | (source.empty() ? 0 : kPrintOtherFile);
  r.nThumbnailFlag = sheets;  // a workbook's sheets: 1 active, 2 all, 4 the selection
  r.nPngLevel = run.pages().pngLevel + 1;
  if (!copyField(r.szOutputPath, dir) || !copyField(r.szPageBoundary, pages) ||
      !copyField(r.szFilePath, source)) {
    return KmvActionResult::failed("the file, the folder or the page list is too long");
  }
  MessageWatch watch(run.session());
  KmvActionResult sent = run.send(&r);
  // Done before the send's result is looked at, because the engine may have changed its open
  // document even when the send did not end as done. Returning first would leave the session
  // describing the old one.
  if (!source.empty()) run.session().adoptEngineDocument();
  if (sent.status != KmvActionResult::kDone) return sent;
  const char* what = source.empty() ? "print" : "print-file";
  std::fprintf(run.out(), "%s: %d pages written to %s", what, watch.printed, dir.c_str());
  if (watch.printFailed > 0) std::fprintf(run.out(), ", %d failed", watch.printFailed);
  std::fputc('\n', run.out());
  // Judged after the line is printed, so a run in which each page failed still shows its count,
  // such as 0 pages written and 3 failed.
  if (watch.printed == 0) return KmvActionResult::notDone("no page was printed");
  return KmvActionResult::done();
}

// Saving and applying a bookclip must name the same file, so both take the path from here.
std::string bookclipFile(KmvScriptContext& run) {
  return run.session().tempFolder() + "/kmvbookclip.dat";
}

}  // namespace

const std::vector<KmvScriptAction>& KmvOutputScriptActions() {
  // Built on the first call and then shared by reference. The indexes into `a` are the positions
  // in the argument list above each function, so inserting an argument moves the ones after it. A
  // choice arrives as its place in the word list, counted from 0, so the order of those words
  // matters as well.
  static const std::vector<KmvScriptAction> table = {
      {"close",
       {},
       [](KmvScriptContext& run, const KmvArgs&) {
         if (!run.session().isOpen()) return KmvActionResult::notDone("no document is open");
         // A status of 1 is success; another value is turned into its text and becomes the reason
         // for not done.
         const int32_t status = run.session().close();
         if (status != 1) return KmvActionResult::notDone(KmvEngineStatusText(status));
         return KmvActionResult::done();
       }},

      {"save",
       {{A::kText, "PATH"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         return saveDocument(run, a[0].text, {}, "save");
       }},

      {"export-pdf",
       {{A::kWord, "PATH"}, {A::kWord, "PAGES", true}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         std::vector<int32_t> pages;
         // Asked only when a list was given, because pageNumbers refuses empty text. Without one,
         // `pages` stays empty and the record carries a count of 0.
         if (a[1].present && !pageNumbers(a[1].text, pages)) {
           return KmvActionResult::failed("bad page list '" + a[1].text + "' (as 2,5-7)", 2);
         }
         return saveDocument(run, a[0].text, pages, "export-pdf");
       }},

      {"print",
       {{A::kWord, "DIR"},
        {A::kWord, "PAGES", true},
        {A::kChoice, "jpg|png", true, 0, 0, "jpg|png|active|all|selection"},
        {A::kChoice, "active|all|selection", true, 0, 0, "active|all|selection"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // PNG unless jpg is asked; a lone format or sheet word stands in the
         // pages' place, a sheet word in the format's.
         std::string pages = a[1].present ? a[1].text : std::string();
         // Turns the choice's number back into its word, so the order must match the word list of
         // the third argument.
         static const char* const kWords[] = {"jpg", "png", "active", "all", "selection"};
         std::string format = a[2].present ? kWords[a[2].number] : "";
         // The place in the word list becomes a bit: active 0 gives 1, all 1 gives 2, selection 2
         // gives 4. Without the argument it is 2, all sheets.
         int32_t sheets = a[3].present ? (1 << a[3].number) : 2;
         // A sheet word found here overrides the fourth argument, and one in the format's place
         // overrides one in the pages' place, being looked at last. Clearing the string keeps the
         // word from going out as a page list. With "print out selection jpg", `pages` is
         // "selection": sheets becomes 4, the list is emptied and the format stays jpg.
         for (std::string* word : {&pages, &format}) {
           if (*word == "active" || *word == "all" || *word == "selection") {
             sheets = *word == "active" ? 1 : *word == "all" ? 2 : 4;
             word->clear();
           }
         }
         bool jpeg = format == "jpg";
         // Comes after the sheet words, so both kinds can be given without pages. With "print out
         // jpg all", the loop has emptied the format and set sheets to 2; here `pages` is "jpg",
         // so jpeg becomes true and the list is emptied, which prints all pages.
         if (pages == "jpg" || pages == "png") {
           jpeg = pages == "jpg";
           pages.clear();
         }
         return printPages(run, a[0].text, pages, jpeg, sheets, std::string());
       }},

      {"print-file",
       {{A::kWord, "FILE"},
        {A::kWord, "DIR"},
        {A::kWord, "PAGES", true},
        {A::kChoice, "jpg|png", true, 0, 0, "jpg|png"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // PNG unless jpg is asked; a lone format word stands in the pages' place.
         std::string pages = a[2].present ? a[2].text : std::string();
         bool jpeg = a[3].present && a[3].number == 0;
         if (pages == "jpg" || pages == "png") {
           jpeg = pages == "jpg";
           pages.clear();
         }
         // This action has no sheet word, so a workbook is printed with all its sheets (2). Naming
         // the source is what makes printPages set the other-file flag and adopt the engine's
         // document afterwards.
         return printPages(run, a[1].text, pages, jpeg, 2, a[0].text);
       }},

      {"print-count",
       {{A::kChoice, "active|all|selection", true, 0, 0, "active|all|selection"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         if (!run.session().isOpen()) return KmvActionResult::notDone("no document is open");
         // The same mapping of word to bit as in the print action, so a count and a print with the
         // same word speak of the same sheets.
         const int32_t sheets = a[0].present ? (1 << a[0].number) : 2;
         const int count = KmvSheetPrintPageCount(run.session(), sheets);
         // Printed before it is judged, so a negative count still shows in the output next to the
         // not done result.
         std::fprintf(run.out(), "print-count %d\n", count);
         if (count < 0) return KmvActionResult::notDone("too many print pages");
         return KmvActionResult::done();
       }},

      {"header-bitmap",
       {{A::kChoice, "rows|cols", false, 0, 0, "rows|cols"}, {A::kWord, "DIR"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         using Header = uint8_t* (*)(int32_t, int32_t, int32_t*, int32_t*, uint8_t);
         auto header = reinterpret_cast<Header>(run.engine().symbol("KrGetSheetHeaderBitmap"));
         if (header == nullptr) return KmvActionResult::notDone("the library has no sheet bitmaps");
         const bool rows = a[0].number == 0;
         // The strip runs along the screen; the engine sets its other side.
         int32_t w = run.session().screenWidth(), h = run.session().screenHeight();
         // The sizes go in as the screen's and may be changed by the call, and writeBitmap takes
         // the width for the row length. The call therefore needs its own statement: inside
         // writeBitmap's argument list, w and h could be read before the engine had set them.
         const uint8_t* pixels = header(0, 0, &w, &h, rows ? 1 : 0);
         return writeBitmap(run, pixels, w, h, a[1].text, rows ? "header_rows.png" : "header_cols.png",
                            "header-bitmap");
       }},

      {"contents-bitmap",
       {{A::kInteger, "X", false, INT32_MIN, INT32_MAX},
        {A::kInteger, "Y", false, INT32_MIN, INT32_MAX},
        {A::kInteger, "W", false, INT32_MIN, INT32_MAX},
        {A::kInteger, "H", false, INT32_MIN, INT32_MAX},
        {A::kWord, "DIR"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         using Contents = uint8_t* (*)(void*, int32_t, int32_t, int32_t, int32_t);
         auto contents = reinterpret_cast<Contents>(run.engine().symbol("KrGetSheetContentsBitmap"));
         if (contents == nullptr) return KmvActionResult::notDone("the library has no sheet bitmaps");
         // The sizes go to the engine as given: it refuses the ones it cannot draw.
         const auto w = static_cast<int32_t>(a[2].number), h = static_cast<int32_t>(a[3].number);
         // Here the sizes go by value, so the requested ones are also taken as the size of the
         // image. A null result ends in writeBitmap as no bitmap.
         const uint8_t* pixels =
             contents(nullptr, static_cast<int32_t>(a[0].number), static_cast<int32_t>(a[1].number), w, h);
         return writeBitmap(run, pixels, w, h, a[4].text, "contents.png", "contents-bitmap");
       }},

      {"thumbnail",
       {{A::kInteger, "PAGE", false, 1, 1000000},
        {A::kWord, "DIR"},
        {A::kChoice, "png|jpg|bmp", true, 0, 0, "png|jpg|bmp"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         std::string error;
         if (!KmvMakeFolders(a[1].text, error)) return KmvActionResult::failed(error);
         auto r = cleared<KrPageThumbnailEvent>(kKrEvPageThumbnail);
         r.nArg1 = 0;  // mode 0: made at once
         r.nArg2 = static_cast<int32_t>(a[0].number);
         r.nArg3 = 200;  // the box: 200 x 280 pixels
         r.nArg6 = 280;
         // The choices 0, 1, 2 become the formats 1, 2, 3, with PNG when none is given. The next
         // line moves the format into the second byte, so jpg goes out as 0x200.
         const int32_t format = a[2].present ? static_cast<int32_t>(a[2].number) + 1 : 1;
         r.nArg4 = format << 8;  // the image format of the request word
         if (!copyField(r.szImagePath, a[1].text))
           return KmvActionResult::failed("the folder is too long");
         MessageWatch watch(run.session());
         KmvActionResult sent = run.send(&r);
         if (sent.status != KmvActionResult::kDone) return sent;
         // A send that came back as done does not yet show that an image was made; a delivery
         // message does.
         if (watch.thumbnails == 0)
           return KmvActionResult::notDone("no thumbnail reached the host");
         std::fprintf(run.out(), "thumbnail: page %lld", static_cast<long long>(a[0].number));
         for (const std::string& f : watch.files) std::fprintf(run.out(), " %s", f.c_str());
         std::fputc('\n', run.out());
         return KmvActionResult::done();
       }},

      {"thumbnails",
       {{A::kChoice, "current|from", false, 0, 0, "current|from"},
        {A::kInteger, "PAGE", false, 1, 1000000},
        {A::kInteger, "COUNT", false, 1, 1000},
        {A::kWord, "DIR", true}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // IThumbnail: mode 3 makes the strip around the current page, mode
         // 5 from a page; the notices (message 23) carry the pixels (RGB565
         // rows 2 x width bytes apart), copied here before the engine
         // releases them.
         auto r = cleared<KrThumbnailEvent>(kKrEvThumbnail);
         r.nArgs[0] = a[0].number == 0 ? 3 : 5;
         r.nArgs[1] = static_cast<int32_t>(a[1].number);
         r.nArgs[4] = static_cast<int32_t>(a[2].number);
         struct Notice {
           int32_t page, width, height;
           std::vector<uint8_t> pixels;
         };
         std::vector<Notice> notices;
         run.session().setMessageListener([&notices](const KrHostMessageView& m) {
           if (m.nEvent == 0 && m.nCode == 23 && m.pPayload != nullptr) {
             KrThumbnailNoticeView n;
             std::memcpy(&n, m.pPayload, sizeof n);
             // Starts with no size and no pixels. A notice whose image cannot be used is kept in
             // this state, so its page still appears in the output, marked (none).
             Notice seen{n.nPage, 0, 0, {}};
             // Checked before a byte is read, because the length of the copy is worked out from
             // these sizes. The limit of 16384 a side keeps one copy to 512 MiB at most; a 200 x
             // 280 image takes 112000 bytes.
             if (n.pImage != nullptr && n.nKind == 0 && n.nWidth > 0 && n.nHeight > 0 &&
                 n.nWidth <= 16384 && n.nHeight <= 16384) {
               seen.width = n.nWidth;
               seen.height = n.nHeight;
               const auto* bytes = static_cast<const uint8_t*>(n.pImage);
               seen.pixels.assign(bytes, bytes + static_cast<size_t>(n.nWidth) * n.nHeight * 2);
             }
             notices.push_back(std::move(seen));
           }
         });
         KmvActionResult sent = run.send(&r);
         // The listener refers to the local `notices`, so it has to go before any return can end
         // that vector's life.
         run.session().setMessageListener(nullptr);
         if (sent.status != KmvActionResult::kDone) return sent;
         if (notices.empty()) return KmvActionResult::notDone("no thumbnail reached the host");
         std::string error;
         if (a[3].present && !KmvMakeFolders(a[3].text, error)) return KmvActionResult::failed(error);
         std::fprintf(run.out(), "thumbnails:");
         for (const Notice& n : notices) {
           if (n.pixels.empty()) {
             std::fprintf(run.out(), " %d(none)", n.page);
             continue;
           }
           const double share = InkShare(n.pixels.data(), n.width, n.height, static_cast<size_t>(n.width) * 2);
           std::fprintf(run.out(), " %d[%dx%d ink %.1f%%]", n.page, n.width, n.height, share);
           if (a[3].present) {
             char name[32];
             // Page 7 becomes strip_007.png, and numbers above 999 simply take more digits. The
             // name carries its own slash because it is appended directly to the folder. Notices
             // for the same page share one name.
             std::snprintf(name, sizeof name, "/strip_%03d.png", n.page);
             if (!KmvWritePng(a[3].text + name, n.pixels.data(), n.width, n.height, n.width * 2, error))
               return KmvActionResult::failed(error);
           }
         }
         std::fputc('\n', run.out());
         return KmvActionResult::done();
       }},

      {"chart-styles",
       {{A::kInteger, "WIDTH", false, 1, 4096}, {A::kInteger, "HEIGHT", false, 1, 4096}, {A::kWord, "DIR", true}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // IGetChartThumbnail: the style previews of the selected chart,
         // each a message 0x507 of event 357 whose block lends the image
         // (16-bit pixels, rows padded to four bytes), copied here.
         auto r = cleared<KrChartThumbnailEvent>(kKrEvChartThumbnail);
         // Asks for 24 previews; the line printed later gives the number that really came, which
         // may differ.
         r.nCount = 24;
         r.nWidth = static_cast<int32_t>(a[0].number);
         r.nHeight = static_cast<int32_t>(a[1].number);
         struct Preview {
           int32_t index, width, height;
           std::vector<uint8_t> pixels;
         };
         std::vector<Preview> previews;
         run.session().setMessageListener([&previews](const KrHostMessageView& m) {
           if (m.nEvent != kKrEvChartThumbnail || m.nCode != 0x507 || m.pPayload == nullptr) return;
           struct Block {
             // Copied from the payload byte for byte. The reserved member is not read but holds
             // its place, so that `index` falls where the message has it.
             const void* pixels;
             int32_t width, height, reserved, index;
           } b;
           std::memcpy(&b, m.pPayload, sizeof b);
           Preview seen{b.index, 0, 0, {}};
           // The limit is the largest WIDTH and HEIGHT the action accepts. A block that fails the
           // test still leaves an entry, printed as (none).
           if (b.pixels != nullptr && b.width > 0 && b.height > 0 && b.width <= 4096 && b.height <= 4096) {
             seen.width = b.width, seen.height = b.height;
             const auto* bytes = static_cast<const uint8_t*>(b.pixels);
             // Rows end on a multiple of four bytes: a width of 5 needs 10 bytes and takes (10 +
             // 3) & ~3 = 12. The padding is copied along with the pixels.
             seen.pixels.assign(bytes, bytes + static_cast<size_t>((b.width * 2 + 3) & ~3) * b.height);
           }
           previews.push_back(std::move(seen));
         });
         KmvActionResult sent = run.send(&r);
         run.session().setMessageListener(nullptr);
         if (sent.status != KmvActionResult::kDone) return sent;
         if (previews.empty()) return KmvActionResult::notDone("no style preview reached the host");
         std::string error;
         if (a[2].present && !KmvMakeFolders(a[2].text, error)) return KmvActionResult::failed(error);
         std::fprintf(run.out(), "chart-styles: %zu", previews.size());
         for (const Preview& p : previews) {
           if (p.pixels.empty()) {
             std::fprintf(run.out(), " %d(none)", p.index);
             continue;
           }
           // Must round exactly as the copy in the listener did. With plain width * 2, an image of
           // odd width would slip by two bytes on each row, spoiling both the ink share and the
           // PNG.
           const size_t stride = static_cast<size_t>((p.width * 2 + 3) & ~3);
           const double share = InkShare(p.pixels.data(), p.width, p.height, stride);
           std::fprintf(run.out(), " %d[%dx%d ink %.1f%%]", p.index, p.width, p.height, share);
           if (a[2].present) {
             char name[32];
             std::snprintf(name, sizeof name, "/style_%02d.png", p.index);
             if (!KmvWritePng(a[2].text + name, p.pixels.data(), p.width, p.height, static_cast<int32_t>(stride), error))
               return KmvActionResult::failed(error);
           }
         }
         std::fputc('\n', run.out());
         return KmvActionResult::done();
       }},

      {"overview",
       {},
       [](KmvScriptContext& run, const KmvArgs&) {
         // IThumbnail mode 2: the previous and the current page stacked on
         // the screen image; message 8 of event 54 lends its pixels with a
         // kind word and the rotation.
         auto r = cleared<KrThumbnailEvent>(kKrEvThumbnail);
         r.nArgs[0] = 2;
         bool seen = false;
         uint16_t corner = 0;
         int32_t rotation = 0;
         run.session().setMessageListener([&](const KrHostMessageView& m) {
           // The screen notices share event 54's message 8: the overview's
           // value is the thumbnail mode and its kind word 1.
           if (seen || m.nEvent != 54 || m.nCode != 8 || m.nValue != 2 || m.pPayload == nullptr) return;
           struct Block {
             const void* pImage;
             int32_t nKind;
             int32_t nRotation;
           } block;
           std::memcpy(&block, m.pPayload, sizeof block);
           if (block.pImage == nullptr || block.nKind != 1) return;
           // Set only once the block has passed the tests, so a screen notice of another kind does
           // not use up the place. From then on further messages are ignored and the first
           // overview is the one reported.
           seen = true;
           // Takes just the first two bytes of the image, its corner pixel, while the pointer is
           // still lent. The printing below then needs nothing from the engine's memory.
           std::memcpy(&corner, block.pImage, sizeof corner);
           rotation = block.nRotation;
         });
         KmvActionResult sent = run.send(&r);
         run.session().setMessageListener(nullptr);
         if (sent.status != KmvActionResult::kDone) return sent;
         if (!seen) return KmvActionResult::notDone("no overview reached the host");
         std::fprintf(run.out(), "overview: corner 0x%04x rotation %d\n", corner, rotation);
         return KmvActionResult::done();
       }},

      {"capture",
       {{A::kWord, "PATH"}, {A::kChoice, "jpg|png|bmp", true, 0, 0, "jpg|png|bmp"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         using Capture = int32_t (*)(const char*, int32_t, int32_t, int32_t, int32_t, int32_t);
         auto capture = reinterpret_cast<Capture>(run.engine().symbol("KrSaveScreenCaptureEx"));
         if (capture == nullptr)
           return KmvActionResult::notDone("the library has no screen capture");
         static const int32_t kKinds[] = {1, 3, 4};  // JPEG, PNG, BMP
         // The table turns the choice into the engine's number, which does not run on evenly: jpg
         // 1, png 3, bmp 4. Without the argument the capture is a JPEG, unlike the thumbnail,
         // which falls back to PNG.
         const int32_t kind = kKinds[a[1].present ? a[1].number : 0];
         // The whole screen image, which a quarter turn lays out landscape.
         const bool turned = run.session().quarterTurned();
         // Under a quarter turn the sides trade places, so a screen of 480 x 800 is captured as
         // 800 x 480.
         const int32_t w = turned ? run.session().screenHeight() : run.session().screenWidth();
         const int32_t h = turned ? run.session().screenWidth() : run.session().screenHeight();
         const int32_t ok = capture(a[0].text.c_str(), kind, 0, 0, w, h);
         // Here 0 alone means failure and any other answer counts as written, unlike the calls in
         // this table that must answer exactly 1.
         if (ok == 0) return KmvActionResult::notDone("the screen was not written");
         std::fprintf(run.out(), "capture: %s written\n", a[0].text.c_str());
         return KmvActionResult::done();
       }},

      {"summary",
       {},
       [](KmvScriptContext& run, const KmvArgs&) {
         using Summary = int32_t (*)(char*, char*, char*, int32_t*, int32_t*);
         auto summary = reinterpret_cast<Summary>(run.engine().symbol("KrGetSummaryData"));
         if (summary == nullptr) return KmvActionResult::notDone("the library has no summary");
         // Filled with zeros, so a text the engine leaves untouched prints as an empty one after
         // its heading.
         std::vector<char> title(1024, 0), author(1024, 0), modifier(1024, 0);
         int32_t pages = 0, words = 0;
         if (summary(title.data(), author.data(), modifier.data(), &pages, &words) != 1) {
           return KmvActionResult::notDone("the document has no summary");
         }
         std::fprintf(run.out(), "title %s\nauthor %s\nmodified-by %s\npages %d\nwords %d\n",
                      title.data(), author.data(), modifier.data(), pages, words);
         return KmvActionResult::done();
       }},

      {"bookclip",
       {{A::kChoice, "save|apply", false, 0, 0, "save|apply"}, {A::kText, "NAME"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         auto r = cleared<KrBookClipEvent>(kKrEvApplyBookClip);
         if (!copyField(r.clip.szClipName, a[1].text) ||
             !copyField(r.clip.szFilePath, bookclipFile(run))) {
           return KmvActionResult::failed("the bookclip name is too long");
         }
         // Applying ends here with the result of the send. Saving goes on to the exported
         // function, which gets only the clip part of the same record, without the event around
         // it.
         if (a[0].number == 1) return run.send(&r);
         using SetClip = int32_t (*)(const void*);
         auto set = reinterpret_cast<SetClip>(run.engine().symbol("KrSetBookClip"));
         if (set == nullptr) return KmvActionResult::notDone("the library has no bookclips");
         // This function answers 0 for success. 2 and 3 have reasons of their own, and the
         // remaining values are reported as a plain refusal.
         switch (set(&r.clip)) {
           case 0:
             return KmvActionResult::done();
           case 2:
             return KmvActionResult::notDone("the name is taken for this document");
           case 3:
             return KmvActionResult::notDone("this place has a bookclip already");
           default:
             return KmvActionResult::notDone("refused");
         }
       }},

      {"label",
       {{A::kText, "TEXT"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         using SetLabel = int32_t (*)(const void*, int32_t);
         auto set = reinterpret_cast<SetLabel>(run.engine().symbol("KrSetBookmarkLabel"));
         if (set == nullptr) return KmvActionResult::notDone("the library has no bookmark labels");
         // Two character arrays leave no padding, so the path starts at byte 256. Only the label
         // is filled in; the path stays an empty string from the initialisation.
         struct {
           char label[256];
           char path[1024];
         } record = {};
         if (!copyField(record.label, a[0].text))
           return KmvActionResult::failed("the label is too long");
         const int32_t answer = set(&record, 1);
         // Anything but 1 is a refusal, and the number goes into the message because no meaning is
         // attached to it here.
         if (answer != 1) {
           return KmvActionResult::notDone("the label was not stored (engine answer " +
                                           std::to_string(answer) + ")");
         }
         return KmvActionResult::done();
       }},
  };
  return table;
}
