// The action table of the host's scripts. One entry an action: its name,
// its arguments and its body; the README's script table lists every entry.
// An action builds the GUI-event records the host's I* functions would
// build and hands them to the engine (KmvScriptContext::send steps the
// timer until the engine is idle), or reads an exported query.
#include <climits>
#include <cstring>

#include "interface/KrGUIEventRecords.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvPages.h"
#include "tools/kmvhost/KmvScriptDocQueries.h"
#include "tools/kmvhost/KmvScriptRun.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

using A = KmvArg;

template <typename Record>
Record cleared(uint16_t type) {
  Record r;
  std::memset(&r, 0, sizeof r);
  r.type = type;
  return r;
}

// A record of `size` bytes in the engine's little-endian layout.
struct RawRecord {
  uint8_t bytes[64] = {};
  explicit RawRecord(uint16_t type) { put16(0, type); }
  void put16(int at, uint16_t v) {
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void put32(int at, int32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  }
};

// Record types of the text-input and caret events (16-byte records: +2 the
// key or character, +8 1 to extend the selection, +12 1 with control).
constexpr uint16_t kInputChar = 272;
constexpr uint16_t kCharInsert = 273;
constexpr uint16_t kCaretMoveFirst = 276;  // up, down, left, right, home, end, page up, page down

// The keys a script names (Windows virtual-key names), in the order of
// the key choice below: the caret moves go as caret events, the others as
// key codes.
struct KeyRow {
  uint16_t caretMove;  // 0: sent as a key code
  uint16_t virtualKey;
};
constexpr const char* kKeyNames =
    "Up|Down|Left|Right|Home|End|PageUp|PageDown|Return|Back|Delete|Tab|Escape";
constexpr KeyRow kKeys[] = {
    {kCaretMoveFirst + 0, 0x26},
    {kCaretMoveFirst + 1, 0x28},
    {kCaretMoveFirst + 2, 0x25},
    {kCaretMoveFirst + 3, 0x27},
    {kCaretMoveFirst + 4, 0x24},
    {kCaretMoveFirst + 5, 0x23},
    {kCaretMoveFirst + 6, 0x21},
    {kCaretMoveFirst + 7, 0x22},
    {0, 0x0D},
    {0, 0x08},
    {0, 0x2E},
    {0, 0x09},
    {0, 0x1B},
};

KmvActionResult sendKey(KmvScriptContext& run, const KeyRow& key, bool shift, bool ctrl) {
  RawRecord r(key.caretMove != 0 ? key.caretMove : kCharInsert);
  if (key.caretMove == 0) r.put16(2, key.virtualKey);
  // The selection and control flags go with caret moves and with the tab
  // key, as the host's key functions send them.
  if (key.caretMove != 0 || key.virtualKey == 0x09) {
    r.put32(8, shift ? 1 : 0);
    r.put32(12, ctrl ? 1 : 0);
  }
  return run.send(r.bytes);
}

// One pointer action (IHIDAction): 0 press, 1 move, 2 release.
KmvActionResult pointer(KmvScriptContext& run, int action, long x, long y) {
  auto r = cleared<KrHIDActionEvent>(kKrEvHIDAction);
  r.nArg1 = action;
  r.nArg2 = static_cast<int32_t>(x);
  r.nArg3 = static_cast<int32_t>(y);
  return run.send(&r);
}

// The UTF-16 units of UTF-8 text (a byte that does not start a well-formed
// sequence becomes U+FFFD).
std::u16string utf16(const std::string& text) {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    int extra = -1;
    uint32_t cp = 0;
    if (c < 0x80) {
      extra = 0, cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07;
    }
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const unsigned char n = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      ok = (n & 0xC0) == 0x80;
      cp = (cp << 6) | (n & 0x3F);
    }
    if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(u'\xFFFD');
      ++i;
      continue;
    }
    i += static_cast<size_t>(extra) + 1;
    if (cp >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

const char* formatName(int code) {
  switch (code) {
    case 1:
      return "html";
    case 2:
      return "hwp";
    case 3:
      return "doc";
    case 4:
      return "txt";
    case 7:
      return "rtf";
    case 10:
      return "xls";
    case 11:
      return "ppt";
    case 12:
      return "pdf";
    case 14:
      return "mht";
    case 15:
      return "docx";
    case 19:
      return "xlsx";
    case 20:
      return "pptx";
    default:
      return code == 0 ? "none" : "other";
  }
}

constexpr const char* kQueries =
    "pages|page|zoom|kind|modified|sheets|cell|selection|comment|filter-items|chart-data|pdf-annotations";

}  // namespace

const std::vector<KmvScriptAction>& KmvScriptActions() {
  static const std::vector<KmvScriptAction> table = {
      {"open",
       {{A::kText, "PATH"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return run.open(a[0].text); }},

      {"render",
       {{A::kWord, "DIR"}, {A::kPages, "FIRST[-LAST]", true}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         int written = 0;
         std::string error;
         if (!KmvWritePages(run.session(), a[0].text, a[1].first, a[1].last, run.pages(), nullptr,
                            written, error)) {
           return KmvActionResult::failed(error);
         }
         std::fprintf(run.out(), "render: %d pages written to %s\n", written, a[0].text.c_str());
         return KmvActionResult::done();
       }},

      {"goto",
       {{A::kInteger, "PAGE", false, 1, INT_MAX}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         auto r = cleared<KrMovePageEvent>(kKrEvMovePageTo);
         r.nPage = static_cast<int32_t>(a[0].number);
         return run.send(&r);
       }},

      {"zoom",
       {{A::kInteger, "PERCENT", false, 1, 4000}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         auto r = cleared<KrZoomEvent>(kKrEvSetZoom);
         r.nArg2 = static_cast<int32_t>(a[0].number * 100);  // 1/100 percent
         return run.send(&r);
       }},

      {"scroll",
       {{A::kInteger, "DX", false, -100000, 100000}, {A::kInteger, "DY", false, -100000, 100000}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         auto r = cleared<KrScrollEvent>(kKrEvScrollBy);
         r.nX = static_cast<int32_t>(a[0].number);
         r.nY = static_cast<int32_t>(a[1].number);
         return run.send(&r);
       }},

      {"reflow",
       {{A::kChoice, "on|off", false, 0, 0, "on|off"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // The view-mode request of the reflow view (ISetViewMode 5) switches
         // it on and off in turn, for every kind of document: record pages
         // reflow, a PDF fits its text to the screen.
         const bool on = a[0].number == 0;
         if (on == run.reflowOn()) return KmvActionResult::done();
         auto r = cleared<KrZoomEvent>(static_cast<uint16_t>(kKrEvViewModeFirst + 4));
         KmvActionResult result = run.send(&r);
         if (result.status == KmvActionResult::kDone) run.setReflowOn(on);
         return result;
       }},

      {"tap",
       {{A::kInteger, "X", false, 0, 65535}, {A::kInteger, "Y", false, 0, 65535}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         KmvActionResult down = pointer(run, 0, a[0].number, a[1].number);
         if (down.status != KmvActionResult::kDone) return down;
         return pointer(run, 2, a[0].number, a[1].number);
       }},

      {"drag",
       {{A::kInteger, "X1", false, 0, 65535},
        {A::kInteger, "Y1", false, 0, 65535},
        {A::kInteger, "X2", false, 0, 65535},
        {A::kInteger, "Y2", false, 0, 65535}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // Press, eight moves along the line, release.
         const long x1 = a[0].number, y1 = a[1].number, x2 = a[2].number, y2 = a[3].number;
         KmvActionResult r = pointer(run, 0, x1, y1);
         for (int i = 1; i <= 8 && r.status == KmvActionResult::kDone; ++i) {
           r = pointer(run, 1, x1 + (x2 - x1) * i / 8, y1 + (y2 - y1) * i / 8);
         }
         return r.status == KmvActionResult::kDone ? pointer(run, 2, x2, y2) : r;
       }},

      {"key",
       {{A::kChoice, "NAME", false, 0, 0, kKeyNames}, {A::kFlag, "shift"}, {A::kFlag, "ctrl"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         return sendKey(run, kKeys[a[0].number], a[1].present, a[2].present);
       }},

      {"type",
       {{A::kText, "TEXT"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         for (char16_t unit : utf16(a[0].text)) {
           KmvActionResult r = KmvActionResult::done();
           if (unit == u'\n') {
             r = sendKey(run, kKeys[8], false, false);  // Return
           } else {
             RawRecord rec(kInputChar);
             rec.put16(2, static_cast<uint16_t>(unit));
             r = run.send(rec.bytes);
           }
           if (r.status != KmvActionResult::kDone) return r;
         }
         return KmvActionResult::done();
       }},

      {"wait",
       {},
       [](KmvScriptContext& run, const KmvArgs&) {
         return run.session().settle() ? KmvActionResult::done()
                                       : KmvActionResult::notDone("the engine is still busy");
       }},

      {"query",
       {{A::kChoice, "NAME", false, 0, 0, kQueries}, {A::kWord, "COL", true}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         KmvSession& s = run.session();
         KmvEngine& e = run.engine();
         switch (a[0].number) {
           case 0:
             std::fprintf(run.out(), "pages %d\n", s.pageCount());
             break;
           case 1:
             std::fprintf(run.out(), "page %d\n", s.currentPage());
             break;
           case 2:
             std::fprintf(run.out(), "zoom %d\n", s.zoom() / 100);
             break;
           case 3: {
             if (e.KrGetDocType == nullptr)
               return KmvActionResult::notDone("the library has no KrGetDocType");
             const int code = e.KrGetDocType();
             std::fprintf(run.out(), "kind %s (%d)\n", formatName(code), code);
             break;
           }
           case 4:
             if (e.KrDocumentModified_Editor == nullptr) {
               return KmvActionResult::notDone("the library has no KrDocumentModified_Editor");
             }
             std::fprintf(run.out(), "modified %d\n", e.KrDocumentModified_Editor() == 1 ? 1 : 0);
             break;
           case 5:
             return KmvQuerySheets(run);
           case 6:
             return KmvQueryCell(run);
           case 7:
             return KmvQuerySelection(run);
           case 8:
             return KmvQueryComment(run, a[1].present && a[1].text == "all");
           case 9:
             if (!a[1].present) return KmvActionResult::failed("filter-items needs a column", 2);
             return KmvQueryFilterItems(run, a[1].text);
           case 10:
             return KmvQueryChartData(run);
           default:
             return KmvQueryPdfAnnotations(run);
         }
         return KmvActionResult::done();
       }},

      {"sheet",
       {{A::kInteger, "N", false, 1, 65535}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // A workbook's pages are its visible sheets.
         auto r = cleared<KrMovePageEvent>(kKrEvMovePageTo);
         r.nPage = static_cast<int32_t>(a[0].number);
         return run.send(&r);
       }},

      {"cell",
       {{A::kWord, "REF[:REF]"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return KmvSelectCells(run, a[0].text); }},

      {"pdf-outline", {}, [](KmvScriptContext& run, const KmvArgs&) { return KmvPdfOutline(run); }},

      {"outline-goto",
       {{A::kInteger, "K", false, 1, INT_MAX}},
       [](KmvScriptContext& run, const KmvArgs& a) { return KmvOutlineGoto(run, a[0].number); }},

      {"find",
       {{A::kWord, "TEXT"}, {A::kFlag, "back"}, {A::kFlag, "case"}, {A::kFlag, "word"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         return KmvFind(run, a[0].text, a[1].present, a[2].present, a[3].present);
       }},

      {"select",
       {{A::kInteger, "X1", false, 0, 65535},
        {A::kInteger, "Y1", false, 0, 65535},
        {A::kInteger, "X2", false, 0, 65535},
        {A::kInteger, "Y2", false, 0, 65535}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         return KmvPdfSelect(run, a[0].number, a[1].number, a[2].number, a[3].number);
       }},

      {"long-press",
       {{A::kInteger, "X", false, 0, 65535}, {A::kInteger, "Y", false, 0, 65535}},
       [](KmvScriptContext& run, const KmvArgs& a) { return KmvLongPress(run, a[0].number, a[1].number); }},

      {"fling",
       {{A::kInteger, "VX", false, -100000, 100000}, {A::kInteger, "VY", false, -100000, 100000}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         auto r = cleared<KrFlickEvent>(kKrEvFlick);
         r.nArg1 = static_cast<int32_t>(a[0].number);
         r.nArg2 = static_cast<int32_t>(a[1].number);
         return run.send(&r);
       }},

      {"flip",
       {{A::kChoice, "next|prev", false, 0, 0, "next|prev"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // The host's page turn: IMovePage to the next (8) or previous (6) page.
         auto r = cleared<KrMovePageEvent>(static_cast<uint16_t>(a[0].number == 0 ? 8 : 6));
         return run.send(&r);
       }},

      {"echo",
       {{A::kText, "TEXT", true}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         std::fprintf(run.out(), "%s\n", a[0].text.c_str());
         return KmvActionResult::done();
       }},
  };
  return table;
}
