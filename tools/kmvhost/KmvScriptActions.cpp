// The action table of the host's scripts. One entry an action: its name,
// its arguments and its body; the README's script table lists every entry.
// An action builds the GUI-event records the host's I* functions would
// build and hands them to the engine (KmvScriptContext::send steps the
// timer until the engine is idle), or reads an exported query.
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "interface/KrGUIEventRecords.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvPages.h"
#include "tools/kmvhost/KmvScriptDocQueries.h"
#include "tools/kmvhost/KmvScriptEditorState.h"
#include "tools/kmvhost/KmvScriptSheetObjects.h"
#include "tools/kmvhost/KmvScriptTables.h"
#include "tools/kmvhost/KmvScriptRun.h"
#include "tools/kmvhost/KmvScriptText.h"
#include "tools/kmvhost/KmvPng.h"
#include "tools/kmvhost/KmvSession.h"
#include "viewer/views/KrFrameImageDescription.h"

namespace {

using A = KmvArg;

// Actions whose event has a typed record in KrGUIEventRecords.h start from this helper, name the
// fields they need and pass the address to run.send. Events without such a type here are built
// byte by byte in RawRecord instead.
template <typename Record>
Record cleared(uint16_t type) {
  return KmvClearedRecord<Record>(type);
}

// A record in the engine's little-endian layout, as long as the longest
// event these actions send (the cell-format preview's request ends at byte
// 68).
struct RawRecord {
  // The zero fill matters: the actions write just the words they care about, and an offset left
  // alone reaches the engine as 0. An absent second point in pen-gesture, for instance, is sent as
  // 0 this way.
  uint8_t bytes[128] = {};
  // The type sits in the first two bytes, so type 273 (0x0111) is stored as 11 01. Offsets given
  // to put16 and put32 count from the start of the record, which makes +2 the first free place.
  explicit RawRecord(uint16_t type) { put16(0, type); }
  // Neither writer checks its offset. The caller keeps at + 2, or at + 4 for put32, within the 128
  // bytes; the text record of insertText is 528 bytes long and therefore uses its own buffer.
  void put16(int at, uint16_t v) {
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void put32(int at, int32_t v) {
    // The value is shifted as unsigned, so a negative number goes out in two's complement: -2
    // becomes FE FF FF FF. Writing single bytes also removes any alignment demand on the offset.
    for (int i = 0; i < 4; ++i)
      bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  }
};

// Record types of the text-input and caret events (16-byte records: +2 the
// key or character, +6 a repeat count, +8 1 to extend the selection (or a
// line break for Return), +12 1 with control).
constexpr uint16_t kCharInsert = 273;      // types the character at +2
// The key at +2 is a virtual-key code, as in the key table below, and sendKey puts a repeat count
// of 1 at +6.
constexpr uint16_t kCharDelete = 275;      // +2 8 deletes backward, another key forward
// The eight moves take consecutive types from here, 276 for up to 283 for page down, in the order
// the key table lists them.
constexpr uint16_t kCaretMoveFirst = 276;  // up, down, left, right, home, end, page up, page down
// The editing records (ICaretShow, IRedoUndo, ISelectAll, IInsertString).
constexpr uint16_t kCaretShow = 514;  // 32 bytes: +20 1 shows the caret, 0 hides it
constexpr uint16_t kUndo = 263;       // 8 bytes: +4 1
constexpr uint16_t kRedo = 264;       // 8 bytes: +4 0
constexpr uint16_t kSelectAll = 288;  // 8 bytes
// The 512 text bytes end at +514, and the two bytes before +516 stay zero, so a completely full
// piece is still terminated.
constexpr uint16_t kInsertString = 538;  // 528 bytes: UTF-8 from +2, +516 final, +520 kept, +524 units
constexpr size_t kInsertStringBytes = 512;

// The keys a script names (Windows virtual-key names), in the order of
// the key choice below: the caret moves go as caret events, Back and Delete
// as deletions, Return and Tab as typed characters; Escape has no record.
struct KeyRow {
  // A nonzero value is the record type itself, and then virtualKey is not sent; sendKey chooses
  // between the two forms by this field.
  uint16_t caretMove;  // 0: sent as a key code
  uint16_t virtualKey;
};
// The position of a name here is the index into kKeys, so the two lists must have the same length
// and order. The type action also relies on Return being entry 8.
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

// Turns one row of the key table into one record. The row decides the type: its own caret event, a
// deletion for Back and Delete, or a typed character for Return and Tab. Shift and control are
// written for the keys that carry them and dropped without an error for the others, such as shift
// with Delete.
KmvActionResult sendKey(KmvScriptContext& run, const KeyRow& key, bool shift, bool ctrl) {
  // Escape has to be caught before the type is chosen, since a row without a caret move that is
  // not a deletion would otherwise go out as the typed character 0x1B.
  if (key.caretMove == 0 && key.virtualKey == 0x1B) {
    return KmvActionResult::notDone("the engine takes no Escape key");
  }
  const bool deletion = key.caretMove == 0 && (key.virtualKey == 0x08 || key.virtualKey == 0x2E);
  // Three outcomes: Left keeps its own type 278, Back becomes 275 with key 8, and Tab becomes 273
  // with character 9.
  RawRecord r(key.caretMove != 0 ? key.caretMove : deletion ? kCharDelete : kCharInsert);
  if (key.caretMove == 0) r.put16(2, key.virtualKey);
  if (deletion) r.put16(6, 1);
  // The selection and control flags go with caret moves and with the tab
  // key, as the host's key functions send them; shift+Return is a line
  // break.
  if (key.caretMove != 0 || key.virtualKey == 0x09) {
    // For a caret move the word at +8 extends the selection, so shift+Right selects instead of
    // moving. Return uses the same word for a line break, which is why it has a branch of its own
    // below.
    r.put32(8, shift ? 1 : 0);
    r.put32(12, ctrl ? 1 : 0);
  } else if (key.virtualKey == 0x0D && shift) {
    r.put32(8, 1);
  }
  return run.send(r.bytes);
}

// A record of a type and size with one 32-bit word set.
KmvActionResult sendWord(KmvScriptContext& run, uint16_t type, int at, int32_t value) {
  RawRecord r(type);
  r.put32(at, value);
  return run.send(r.bytes);
}

// The table records (ICreateTable, ICellEdit, ICellMergeSeparate,
// ICellEqualWidthHeight, ISetCellProperty, ISetTableStyleInfo,
// ISetTableDrawMode) and the bookmark editor's.
constexpr uint16_t kCreateTable = 513;    // 36 bytes: +2 rows, +4 columns, +8 colour, +12 style
// The row and column actions turn their words into these codes: row insert below sends 3, column
// insert left sends 0.
constexpr uint16_t kCellInsert = 525;     // +2 0 columns left, 1 right, 2 rows above, 3 below
// The axis at +2 is numbered 0 for rows and 1 for columns here, while an insertion tells the two
// apart by its pair of codes.
constexpr uint16_t kCellDelete = 526;     // +2 0 rows, 1 columns
constexpr uint16_t kCellMerge = 527;      // 8 bytes
// The merge action picks between this and kCellMerge by asking KmvOnWorkbook at the time it runs.
constexpr uint16_t kSheetMerge = 791;     // 8 bytes, no payload (ISheetMergeCell)
constexpr uint16_t kCellSplit = 528;      // +4 rows, +6 columns
constexpr uint16_t kEqualWidths = 546;    // 8 bytes
constexpr uint16_t kEqualHeights = 547;   // 8 bytes
// The flags word says which of the fields behind it count: the border action sends 0x600 with
// mask, line, colour and width, cell-fill sends 0x100 with the fill.
constexpr uint16_t kCellProperty = 340;   // 32 bytes: +4 flags, +12 mask, +16 line, +20 colour, +24 fill, +28 width
constexpr uint16_t kTableStyle = 561;     // 32 bytes: +4 id, +8 options, +12 1 with options
constexpr uint16_t kTableDrawOn = 578;    // 4 bytes; 580 off
constexpr uint16_t kTableDrawOff = 580;

// A colour written RRGGBB (hex, an optional '#') in the engine's order.
bool engineColour(const std::string& text, int32_t* out) {
  const char* p = text.c_str();
  if (*p == '#') ++p;
  char* end = nullptr;
  const unsigned long v = std::strtoul(p, &end, 16);
  // Refuses an empty text, a lone '#', trailing characters and values above 24 bits. The number of
  // digits is not counted, so FF reads as 0000FF; the pen action, which parses its colour itself,
  // insists on six.
  if (*p == 0 || end == nullptr || *end != 0 || v > 0xFFFFFF) return false;
  *out = static_cast<int32_t>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
  return true;
}

// For events that are nothing but their type, such as the two merges, the equal-size commands and
// the table drawing switch.
KmvActionResult sendPlain(KmvScriptContext& run, uint16_t type) {
  RawRecord r(type);
  return run.send(r.bytes);
}

// The word at +8 is not set and goes out as 0. The parameters are plain integers in record order,
// so a call reads as flags, mask, line, colour, fill, width; swapping two of them compiles without
// complaint.
KmvActionResult cellProperty(KmvScriptContext& run, int32_t flags, int32_t mask, int32_t line,
                             int32_t colour, int32_t fill, int32_t width) {
  // The fields are written whatever the flags say; a caller passes 0 for those its flags do not
  // select, as cell-fill does for everything but the fill.
  RawRecord r(kCellProperty);
  r.put32(4, flags);
  r.put32(12, mask);
  r.put32(16, line);
  r.put32(20, colour);
  r.put32(24, fill);
  r.put32(28, width);
  return run.send(r.bytes);
}

// Mode 0 adds a bookmark and 1 goes to one, as the bookmark action passes them.
KmvActionResult bookmark(KmvScriptContext& run, int mode, const std::string& name) {
  auto r = cleared<KrBookmarkEditorEvent>(kKrEvBookmarkEditor);
  r.nAction = static_cast<uint16_t>(mode);
  // strncpy stops one byte short of the field, so the last byte keeps the zero of the cleared
  // record and ends the name. A longer name is cut there.
  std::strncpy(r.szName, name.c_str(), sizeof r.szName - 1);
  return run.send(&r);
}

// The UTF-8 text in records of at most kInsertStringBytes bytes, cut
// between characters; each is a finished string of its own.
KmvActionResult insertText(KmvScriptContext& run, const std::string& text);

// One pointer action (IHIDAction): 0 press, 1 move, 2 release, 3 the
// second press of a long press, 4 the zoom of a double tap, 5 cancel.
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
    // Stays -1 for a byte that cannot start a sequence, such as a stray continuation byte, and the
    // test on extra below then sends it to the replacement branch.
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
    // The last byte of the sequence has to lie inside the text. The condition is tested before the
    // loop reads ahead, so a character cut off at the end of the text is replaced and nothing
    // beyond the text is read.
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const unsigned char n = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      // Each continuation byte must have the form 10xxxxxx and adds six bits. The euro sign E2 82
      // AC builds 0x2, then 0x82, then 0x20AC.
      ok = (n & 0xC0) == 0x80;
      cp = (cp << 6) | (n & 0x3F);
    }
    // Values above the Unicode range and lone surrogates are refused although their byte pattern
    // fits, because neither has a valid form in UTF-16.
    if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(u'\xFFFD');
      ++i;
      continue;
    }
    i += static_cast<size_t>(extra) + 1;
    if (cp >= 0x10000) {
      // A character beyond the 16-bit range becomes a surrogate pair. For U+1F600 the remainder is
      // 0xF600, whose upper ten bits give D83D and whose lower ten bits give DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// Names for the engine's document kinds, printed by query kind together with the number, so an
// unlisted kind still shows its code behind the word other. Code 12 is also tested directly by the
// page-text query and by save-pages.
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

// The place of a name in this list is its number in the query action, counted from 0: pages is 0,
// caret 12, edit-status 54. The action compares against these numbers, so a name put in the middle
// shifts those behind it; a new one belongs at the end.
constexpr const char* kQueries =
    "pages|page|zoom|kind|modified|selection|sheets|cell|comment|filter-items|chart-data|pdf-annotations|"
    "caret|char|para|touch|bookmarks|links|page-text|config|slideshow|slide|table|video|dualpos|handles|shape|"
    "object|objects|marking|pen|attributes|pen-drawings|object-info|paper|fonts|guides|doc-state|cell-line|"
    "style|animations|transition|edit-state|image|shades|slidearea|screen-pos|chart-axes|chart-labels|"
    "chart-fonts|scroll-info|borders|lasso|chart-effect|edit-status";
// The queries that take numbers after their name.
int queryNumbers(long which) {
  // The touch query wants two numbers; links, page-text, style, animations and transition want
  // one. The slide, video, dualpos and marking queries check their arguments themselves and count
  // as 0 here.
  return which == 15 ? 2 : which == 17 || which == 18 || which == 39 || which == 40 || which == 41 ? 1 : 0;
}
// A query's number argument: digits only, at most 65535.
bool isNumber(const KmvArgValue& v) {
  // The length test stands before the conversion, which keeps std::stol from meeting a text too
  // long for it. A sign is refused as well: 65535 passes, while 70000, -1 and an empty word do
  // not.
  return v.present && !v.text.empty() && v.text.size() <= 5 &&
         v.text.find_first_not_of("0123456789") == std::string::npos && std::stol(v.text) <= 65535;
}
// Gives 0 for an absent or malformed argument instead of throwing, which lets the video query pass
// both coordinates even when none was given.
long number(const KmvArgValue& v) { return isNumber(v) ? std::stol(v.text) : 0; }

// The copy, cut and paste records of IEditDocument (16 bytes; a paste
// without host text inserts the engine's clipboard).
constexpr uint16_t kCopy = 285;
// Cut, like copy and paste, is sent through editDocument with nothing but its type set.
constexpr uint16_t kCut = 286;
constexpr uint16_t kPaste = 287;
// The page-text job (its page).
constexpr uint16_t kPageText = 355;

// The selected text on one line: a paragraph mark as \n, a backslash as \\.
std::string oneLine(const char* text) {
  std::string out;
  for (const char* c = text; *c != 0; ++c) {
    // In a CR LF pair the CR is dropped and the LF that follows writes the mark, so the pair
    // counts as one line end. A CR alone is a line end too.
    if (*c == '\r' && c[1] == '\n') continue;
    if (*c == '\n' || *c == '\r') {
      out += "\\n";
    } else if (*c == '\\') {
      out += "\\\\";
    } else {
      out += *c;
    }
  }
  return out;
}

// Sends the pieces in order and stops at the first one the engine does not accept; the pieces
// before it are already in the document by then. A text of 600 ASCII bytes goes as 512 and 88.
KmvActionResult insertText(KmvScriptContext& run, const std::string& text) {
  size_t at = 0;
  // The body runs at least once, so an empty text is still sent, as one record with a unit count
  // of 0.
  do {
    size_t end = std::min(text.size(), at + kInsertStringBytes);
    // Never inside a character: back to the start of one.
    while (end < text.size() && end > at && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
      --end;
    }
    const std::string piece = text.substr(at, end - at);
    // The record is built in a vector since RawRecord is too short for it. Zero filling ends the
    // text wherever the piece stops.
    std::vector<uint8_t> r(528, 0);
    r[0] = static_cast<uint8_t>(kInsertString);
    r[1] = static_cast<uint8_t>(kInsertString >> 8);
    std::memcpy(r.data() + 2, piece.data(), piece.size());
    auto put32 = [&r](size_t off, int32_t v) {
      for (int i = 0; i < 4; ++i) r[off + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    };
    put32(516, 1);
    put32(520, 0);
    // The engine gets the length in UTF-16 units, not in bytes: a piece holding just the euro sign
    // is three bytes long and counts 1, a character beyond U+FFFF counts 2.
    put32(524, static_cast<int32_t>(utf16(piece).size()));
    KmvActionResult done = run.send(r.data());
    if (done.status != KmvActionResult::kDone) return done;
    at = end;
  } while (at < text.size());
  return KmvActionResult::done();
}

// The preview samples a script asks for: the character sample (event 290,
// answered with message 283), the border sample (291, 284) and the cell
// sample (359, 320), each with a fixed request that shows its decorations.
struct PreviewKind {
  // The event that asks for the sample; the message beside it is the host code its answer arrives
  // under.
  uint16_t event;
  int32_t message;
};
// The order matches the choice char|border|cell of the preview action, whose index selects the
// row.
constexpr PreviewKind kPreviews[] = {{290, 283}, {291, 284}, {359, 320}};

// The image of the last preview answer, copied while it is delivered.
struct PreviewImage {
  // Is filled in even when the answer has no usable image. That lets preview tell an answer that
  // never came from one that came without pixels.
  int32_t message = 0;
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};
// Shared between preview and its listener, which captures nothing. It is reset before each
// request, so an image from an earlier preview cannot pass for the new one.
PreviewImage g_preview;

// Builds the request, listens while the engine settles, then writes the copied pixels as a PNG.
// The order of the checks after sending decides the message: a failed send comes first, then a
// missing answer, then an answer without an image, and last a file that could not be written.
KmvActionResult preview(KmvScriptContext& run, int kind, const std::string& path) {
  const PreviewKind& k = kPreviews[kind];
  RawRecord r(k.event);
  const int at = kKrPreviewEventRequestOffset;
  // The border request has a layout of its own; the character and cell requests share the one in
  // the other branch and differ in size, attribute bits and one extra byte.
  if (k.event == 291) {
    r.put16(at + 0, 200);
    r.put16(at + 2, 120);
    r.put32(at + 4, 0x100 | 0x400 | 0x800);  // fill, line style and edges given
    r.put32(at + 8, 0xF0E0D0);
    r.put32(at + 12, 1 | 2 | 4 | 8 | 16 | 32);
    r.put32(at + 16, 2);  // thick
    r.put32(at + 20, 4);
  } else {
    // The sample size in pixels: 320 by 80 for the character sample and 200 by 120 for the cell
    // sample, the same size the border request asks for.
    r.put16(at + 0, k.event == 290 ? 320 : 200);
    r.put16(at + 2, k.event == 290 ? 80 : 120);
    r.put32(at + 4, 18);
    r.put32(at + 8, k.event == 290 ? 0x1000 | 0x80 | 0x400 : 0x2000);  // underline, strike, bold
    r.put32(at + 12, 0x000000);
    r.put32(at + 16, 0xFFFFFF);
    r.put32(at + 20, 0x0000C0);
    // Copies the five letters without a terminator; the zero-filled record behind them supplies
    // it.
    std::memcpy(r.bytes + at + 28, "Arial", 5);
    if (k.event == 359) r.bytes[at + 63] = 1;  // "123%"
  }
  g_preview = PreviewImage();
  run.session().setMessageListener([](const KrHostMessageView& m) {
    // The listener hears every message of the settling engine, so other codes must be passed over.
    // Which of the three answers was wanted is checked after sending, against the row of the kind.
    if (m.nCode != 283 && m.nCode != 284 && m.nCode != 320) return;
    if (m.pPayload == nullptr) return;
    KrFrameImageDescription d;
    std::memcpy(&d, m.pPayload, sizeof d);
    g_preview.message = m.nCode;
    // The description is checked before its pointer is followed. Rows must hold at least two bytes
    // a pixel, and the 4096 limit on both sides keeps the copy to 32 MiB at most.
    if (d.pixels == nullptr || d.width < 1 || d.height < 1 || d.width > 4096 || d.height > 4096 ||
        d.rowBytes < d.width * 2) {
      return;
    }
    g_preview.width = d.width, g_preview.height = d.height;
    const auto* rows = reinterpret_cast<const uint8_t*>(d.pixels);
    g_preview.pixels.resize(size_t(d.width) * 2 * size_t(d.height));
    for (int y = 0; y < d.height; ++y) {
      // The source rows may be padded while the copy is packed. An image 200 wide with 416 bytes a
      // row is read at steps of 416 and stored at steps of 400, which is the row length given to
      // KmvWritePng below.
      std::memcpy(g_preview.pixels.data() + size_t(y) * d.width * 2, rows + size_t(y) * d.rowBytes,
                  size_t(d.width) * 2);
    }
  });
  KmvActionResult sent = run.send(r.bytes);
  // The listener goes before any result is looked at, so the early returns below cannot leave it
  // installed for later actions.
  run.session().setMessageListener(nullptr);
  if (sent.status != KmvActionResult::kDone) return sent;
  if (g_preview.message != k.message) return KmvActionResult::notDone("no preview answer arrived");
  if (g_preview.pixels.empty()) return KmvActionResult::notDone("the preview answer had no image");
  std::string error;
  if (!KmvWritePng(path, g_preview.pixels.data(), g_preview.width, g_preview.height,
                   g_preview.width * 2, error)) {
    return KmvActionResult::failed(error);
  }
  std::fprintf(run.out(), "preview: %dx%d written to %s\n", g_preview.width, g_preview.height,
               path.c_str());
  return KmvActionResult::done();
}

// ---- the queries of touch editing ----

// A UTF-8 text on one line (see oneLine), "-" when empty.
std::string shown(const char* text) {
  // A query prints its line even when the engine has nothing to tell; the dash keeps the field
  // present, so the fields behind it in the same line stay in place.
  const std::string line = oneLine(text);
  return line.empty() ? "-" : line;
}

// The cast takes the caller's word for the signature, so the function type written at the call
// must match the library's. The result is null when the symbol is not found, and callers test it
// before calling.
template <typename Fn>
Fn entry(KmvScriptContext& run, const char* name) {
  return reinterpret_cast<Fn>(run.engine().symbol(name));
}

// An absent export is reported as not done, the same kind of result an action gives when the
// engine declines something.
KmvActionResult missing(const char* name) {
  return KmvActionResult::notDone(std::string("the library has no ") + name);
}

// Success is reported even without a caret: the answer is then the line caret none. The kind is
// the low byte of word 5, so the bytes above it have to be masked off before the test for 0.
KmvActionResult queryCaret(KmvScriptContext& run) {
  using Fn = void (*)(int32_t*);
  auto fn = entry<Fn>(run, "KrGetCaretInfo_Editor");
  if (fn == nullptr) return missing("KrGetCaretInfo_Editor");
  // The engine fills eight words; word 0 is not printed.
  int32_t block[8] = {};
  fn(block);
  const uint8_t kind = static_cast<uint8_t>(block[5] & 0xFF);
  if (kind == 0) {
    std::fprintf(run.out(), "caret none\n");
  } else {
    std::fprintf(run.out(), "caret %d %d %d %d kind %d\n", block[1], block[2], block[3], block[4], kind);
  }
  return KmvActionResult::done();
}

// Decodes the 72-byte attribute record by offset: the face at +2, the size as 16 bits at +34, the
// attribute bits at +40 and the colour in the low 24 bits at +48.
KmvActionResult queryChar(KmvScriptContext& run) {
  using Fn = int32_t (*)(uint8_t*);
  auto fn = entry<Fn>(run, "KrGetFontAttInfo_Editor");
  if (fn == nullptr) return missing("KrGetFontAttInfo_Editor");
  uint8_t r[72] = {};
  if (fn(r) != 1) return KmvActionResult::notDone("no character attributes");
  // One byte longer than the 32 copied, so a face name that fills its field still ends in a zero.
  char face[33] = {};
  std::memcpy(face, r + 2, 32);
  auto word = [&r](int at) {
    // Each byte is widened to unsigned before the shift; the top byte shifted as a plain int could
    // run into the sign bit.
    return static_cast<uint32_t>(r[at]) | static_cast<uint32_t>(r[at + 1]) << 8 |
           static_cast<uint32_t>(r[at + 2]) << 16 | static_cast<uint32_t>(r[at + 3]) << 24;
  };
  const int size = r[34] | r[35] << 8;
  std::fprintf(run.out(), "char %s %d attributes 0x%x colour 0x%06x\n", shown(face).c_str(), size,
               word(40), word(48) & 0xFFFFFF);
  return KmvActionResult::done();
}

KmvActionResult queryPara(KmvScriptContext& run) {
  using Fn = int32_t (*)(int32_t*);
  auto fn = entry<Fn>(run, "KrGetParaAttInfo_Editor");
  if (fn == nullptr) return missing("KrGetParaAttInfo_Editor");
  int32_t r[16] = {};
  if (fn(r) != 1) return KmvActionResult::notDone("no paragraph attributes");
  // The printed order is not the order of the record: the first-line indent is word 6 and stands
  // before the spacings in words 9 and 10, while the two line-spacing words 7 and 8 come last.
  std::fprintf(run.out(), "para align %d left %d right %d first %d before %d after %d line %d %d\n", r[2],
               r[3], r[4], r[6], r[9], r[10], r[7], r[8]);
  return KmvActionResult::done();
}

// A point without text is a valid answer and prints a dash, so a script can probe any place
// without ending in an error.
KmvActionResult queryTouch(KmvScriptContext& run, long x, long y) {
  using Fn = int32_t (*)(int32_t, int32_t, char*, void*);
  auto fn = entry<Fn>(run, "KrGetTouchStringInfo");
  if (fn == nullptr) return missing("KrGetTouchStringInfo");
  std::vector<char> text(2083, 0);
  const int32_t r = fn(static_cast<int32_t>(x), static_cast<int32_t>(y), text.data(), nullptr);
  // The last byte is forced to zero so the text ends within the buffer even when it was filled to
  // the brim.
  text.back() = 0;
  std::fprintf(run.out(), "touch %s\n", r == 1 ? shown(text.data()).c_str() : "-");
  return KmvActionResult::done();
}

KmvActionResult queryBookmarks(KmvScriptContext& run) {
  using Count = int32_t (*)();
  using Info = int32_t (*)(int32_t, char*);
  auto count = entry<Count>(run, "KrGetBookmarkCount_Editor");
  auto info = entry<Info>(run, "KrGetBookmarkInfo_Editor");
  if (count == nullptr || info == nullptr) return missing("KrGetBookmarkCount_Editor");
  const int32_t n = count();
  // The count is the engine's own. A bookmark whose name cannot be read is passed over, so fewer
  // name lines than this number may follow.
  std::fprintf(run.out(), "bookmarks %d\n", n);
  for (int32_t i = 0; i < n && i < 100000; ++i) {
    // Declared inside the loop to start zeroed for each bookmark, so no tail of a longer name
    // shows through.
    char name[129] = {};
    if (info(i, name) == 1) std::fprintf(run.out(), "bookmark %s\n", shown(name).c_str());
  }
  return KmvActionResult::done();
}

// Asks for the number of links, makes room for that many records and lets the engine fill them in
// one call. The first line prints the number of records filled, not the number counted before.
KmvActionResult queryLinks(KmvScriptContext& run, long page) {
  using Count = int32_t (*)(int32_t);
  using Info = int32_t (*)(int32_t, uint8_t*, int32_t, int8_t);
  auto count = entry<Count>(run, "KrGetHyperLinkCntOfPage");
  auto info = entry<Info>(run, "KrGetHyperLinkInfoOfPage");
  if (count == nullptr || info == nullptr) return missing("KrGetHyperLinkCntOfPage");
  const int32_t n = std::min(count(static_cast<int32_t>(page)), 10000);
  // Layout as read below: four position words at +0, a further word at +16, the target text from
  // +20 and the target page at +2104, so the record ends at 2108.
  constexpr size_t kRecord = 2108;
  // At least one record is allocated, so the buffer is not empty when the page has no links; the
  // second call is then skipped.
  std::vector<uint8_t> records(kRecord * static_cast<size_t>(std::max(n, 1)), 0);
  const int32_t got = n > 0 ? info(static_cast<int32_t>(page), records.data(), n, 1) : 0;
  std::fprintf(run.out(), "links %d\n", got);
  for (int32_t i = 0; i < got; ++i) {
    const uint8_t* r = records.data() + kRecord * static_cast<size_t>(i);
    int32_t v[5];
    // The fields are copied out with memcpy because the records are plain bytes and the text
    // between the numbers gives no typed view of them.
    std::memcpy(v, r, sizeof v);
    // Holds the 2082 copied bytes and one zero more, so the target is terminated whatever the
    // field holds.
    char target[2083] = {};
    std::memcpy(target, r + 20, 2082);
    int32_t to = 0;
    std::memcpy(&to, r + 2104, 4);
    std::fprintf(run.out(), "link %d %s page %d at %d %d %d %d\n", v[4], shown(target).c_str(), to, v[0], v[1],
                 v[2], v[3]);
  }
  return KmvActionResult::done();
}

// The page's text, as the page-text job sends it (host message 1286, the
// text as its payload).
std::string g_pageText;
// Tells a page whose text is empty from an engine that sent nothing: both leave the string empty,
// but only an answer sets this flag.
bool g_pageTextSeen = false;

// Two routes to the same output line. A PDF hands its text back directly from an exported call;
// other documents run a job whose text arrives in messages, which the listener joins in the order
// they come.
KmvActionResult queryPageText(KmvScriptContext& run, long page) {
  using PdfText = char* (*)(int32_t);
  using Release = void (*)(void*, int32_t);
  KmvEngine& e = run.engine();
  const int kind = e.KrGetDocType != nullptr ? e.KrGetDocType() : 0;
  // 12 is the PDF code of formatName. When the library has no KrGetDocType the kind counts as 0
  // and the job route is taken.
  if (kind == 12) {
    auto text = entry<PdfText>(run, "KrGetPDFText");
    auto release = entry<Release>(run, "KrReleaseData");
    if (text == nullptr) return missing("KrGetPDFText");
    char* t = text(static_cast<int32_t>(page));
    std::fprintf(run.out(), "page-text %s\n", t != nullptr ? shown(t).c_str() : "-");
    // The text belongs to the engine and is handed back after it has been printed; releasing it
    // any earlier would leave the print reading freed memory.
    if (t != nullptr && release != nullptr) release(t, 0);
    return KmvActionResult::done();
  }
  g_pageText.clear();
  g_pageTextSeen = false;
  run.session().setMessageListener([](const KrHostMessageView& m) {
    // The value is 1 while more text follows; the payload is the text.
    if (m.nCode != 1286 || m.pPayload == nullptr) return;
    g_pageTextSeen = true;
    // Appends instead of assigning, because a long page comes in several messages. The string is
    // cleared before sending so that nothing of the last query is left in front.
    g_pageText += static_cast<const char*>(m.pPayload);
  });
  RawRecord r(kPageText);
  r.put32(4, static_cast<int32_t>(page));
  KmvActionResult sent = run.send(r.bytes);
  run.session().setMessageListener(nullptr);
  if (sent.status != KmvActionResult::kDone) return sent;
  if (!g_pageTextSeen) return KmvActionResult::notDone("the engine sent no page text");
  std::fprintf(run.out(), "page-text %s\n", shown(g_pageText.c_str()).c_str());
  return KmvActionResult::done();
}

// follow-link X Y: IHyperLink at the screen point; prints the engine's
// answer to the tap (message 21): `follow-link hit H length N`, H 1 when a
// link is under the point and N the byte length of its target.
KmvActionResult followLink(KmvScriptContext& run, int32_t x, int32_t y) {
  struct Answer {
    bool seen = false;
    int32_t hit = 0;
    int32_t length = 0;
  };
  // Static so that the listener, which captures nothing, can reach it. The assignment below resets
  // it on each call; without that, the answer of an earlier tap would count as seen.
  static Answer answer;
  answer = Answer{};
  run.session().setMessageListener([](const KrHostMessageView& m) {
    // Both the event and the code are compared, so a message 21 sent for another event is not
    // taken for the tap's answer.
    if (m.nEvent != 53 || m.nCode != 21 || m.pPayload == nullptr) return;
    const auto* block = static_cast<const int32_t*>(m.pPayload);
    answer = Answer{true, block[0], block[1]};
  });
  RawRecord r(53);
  r.put32(4, 2);
  r.put32(8, x);
  r.put32(12, y);
  KmvActionResult sent = run.send(r.bytes);
  run.session().setMessageListener(nullptr);
  if (sent.status != KmvActionResult::kDone) return sent;
  if (!answer.seen) return KmvActionResult::notDone("the engine did not answer the tap");
  std::fprintf(run.out(), "follow-link hit %d length %d\n", answer.hit, answer.length);
  return KmvActionResult::done();
}

// The host's direct calls that answer a value or set one: each prints what
// the engine answered.

// font-file FACE: the font file of a face name (KrGetFontFileNameFromFontFace);
// prints `font-file buffer TEXT` when the answer is the host's buffer, with
// what it holds, or `font-file none`.
KmvActionResult fontFile(KmvScriptContext& run, const std::string& face) {
  auto f = entry<char* (*)(const char*, char*)>(run, "KrGetFontFileNameFromFontFace");
  if (f == nullptr) return missing("KrGetFontFileNameFromFontFace");
  char buffer[1024] = {};
  const char* answer = f(face.c_str(), buffer);
  // The pointers are compared, not the texts: an answer that is null or points elsewhere prints
  // none, even if something was written into the buffer.
  if (answer == buffer) {
    // The precision stops the print at 1023 characters, so it stays inside the buffer if that was
    // filled without a terminator.
    std::fprintf(run.out(), "font-file buffer \"%.*s\"\n", static_cast<int>(sizeof buffer - 1), buffer);
  } else {
    std::fprintf(run.out(), "font-file none\n");
  }
  return KmvActionResult::done();
}

// touch-info X Y SCROLLX SCROLLY WIDTH HEIGHT ZOOM: a screen point mapped on
// the current page for a view the host describes (KrGetTouchInfoEX with the
// direction flag): `touch-info R X Y`, X and Y in twips when R is 1.
KmvActionResult touchInfo(KmvScriptContext& run, const KmvArgs& a) {
  auto f = entry<int32_t (*)(int32_t*, int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)>(
      run, "KrGetTouchInfoEX");
  if (f == nullptr) return missing("KrGetTouchInfoEX");
  int32_t v[7];
  for (int i = 0; i < 7; ++i) v[i] = static_cast<int32_t>(a[i].number);
  int32_t x = v[0], y = v[1];
  const int32_t r = f(&x, &y, 1, v[2], v[3], v[4], v[5], v[6]);
  std::fprintf(run.out(), "touch-info %d %d %d\n", r, x, y);
  return KmvActionResult::done();
}

// touch-map X Y PAGE [FLAGS]: a point mapped between the screen and the
// current view's pages (KrGetTouchInfo; flags 0 page to screen, 1 screen to
// page, 0x10 also points outside the pages): `touch-map R X Y PAGE`, the
// point and page as given when R is 0.
KmvActionResult touchMap(KmvScriptContext& run, const KmvArgs& a) {
  auto f = entry<int32_t (*)(int32_t*, int32_t*, int32_t*, int32_t)>(run, "KrGetTouchInfo");
  if (f == nullptr) return missing("KrGetTouchInfo");
  int32_t x = static_cast<int32_t>(a[0].number), y = static_cast<int32_t>(a[1].number);
  int32_t page = static_cast<int32_t>(a[2].number);
  // Without FLAGS the point is taken as a screen point and mapped to the page.
  const int32_t flags = a[3].present ? static_cast<int32_t>(a[3].number) : 1;
  // The page goes in and comes out as well, so the printed page can differ from the one the script
  // named.
  const int32_t r = f(&x, &y, &page, flags);
  std::fprintf(run.out(), "touch-map %d %d %d %d\n", r, x, y, page);
  return KmvActionResult::done();
}

// The view's screen position (KrGetScreenPos): `screen-pos R X Y W H MX MY
// MW MH`, the position and size, then the page map's.
KmvActionResult queryScreenPos(KmvScriptContext& run) {
  auto f = entry<int32_t (*)(int32_t*)>(run, "KrGetScreenPos");
  if (f == nullptr) return missing("KrGetScreenPos");
  int32_t block[8] = {};
  const int32_t r = f(block);
  std::fprintf(run.out(), "screen-pos %d", r);
  for (int i = 0; i < 8; ++i) std::fprintf(run.out(), " %d", block[i]);
  std::fprintf(run.out(), "\n");
  return KmvActionResult::done();
}

// The document's extent and scroll position as the host's scroll bars read
// them (KrGetScrollInfo_Editor): a workbook has no extent here (-1).
KmvActionResult queryScrollInfo(KmvScriptContext& run) {
  auto f = entry<int32_t (*)(int32_t*, int32_t*, int32_t*, int32_t*, uint8_t*)>(run, "KrGetScrollInfo_Editor");
  if (f == nullptr) return missing("KrGetScrollInfo_Editor");
  int32_t w = 0, h = 0, x = 0, y = 0;
  uint8_t wide = 0;
  const int32_t r = f(&w, &h, &x, &y, &wide);
  std::fprintf(run.out(), "scroll-info %d width %d height %d x %d y %d wide %d\n", r, w, h, x, y, wide);
  return KmvActionResult::done();
}

// The border dialog's record of the selection (KrGetBorderProerty_Editor):
// a word-processor table's cells or a workbook's selected cells.
KmvActionResult queryBorders(KmvScriptContext& run) {
  auto f = entry<int32_t (*)(uint8_t*)>(run, "KrGetBorderProerty_Editor");
  if (f == nullptr) return missing("KrGetBorderProerty_Editor");
  uint8_t b[68] = {};
  // No border record for the selection is an ordinary answer and counts as done, unlike the
  // character and paragraph queries, which report not done.
  if (f(b) != 1) {
    std::fprintf(run.out(), "borders none\n");
    return KmvActionResult::done();
  }
  // Reads a little-endian word out of the byte record, the counterpart of RawRecord::put32.
  auto le32 = [&](int at) {
    return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
  };
  std::fprintf(run.out(), "borders type %u mask %u style %d colours", b[0] | b[1] << 8, le32(4),
               static_cast<int32_t>(le32(8)));
  // Six colours from +16 to +36, one word each; the mask drops the top byte so that six
  // hexadecimal digits print.
  for (int i = 0; i < 6; ++i) std::fprintf(run.out(), " %06X", le32(16 + 4 * i) & 0xFFFFFFu);
  std::fprintf(run.out(), " fill %08X inner %u %u\n", le32(48), le32(52), le32(56));
  return KmvActionResult::done();
}

// The chart effect panel's answer and the chart's style number
// (KrGetChartEffect_Editor, KrGetChartStyle_Editor).
KmvActionResult queryChartEffect(KmvScriptContext& run) {
  auto effect = entry<int32_t (*)()>(run, "KrGetChartEffect_Editor");
  auto style = entry<int32_t (*)()>(run, "KrGetChartStyle_Editor");
  // Names the pair instead of one export, since either of the two may be the absent one.
  if (effect == nullptr || style == nullptr) return missing("the chart-effect queries");
  std::fprintf(run.out(), "chart-effect %d style %d\n", effect(), style());
  return KmvActionResult::done();
}

// Whether the pen's lasso is on (KrGetLasso_Editor).
KmvActionResult queryLasso(KmvScriptContext& run) {
  auto f = entry<int32_t (*)()>(run, "KrGetLasso_Editor");
  if (f == nullptr) return missing("KrGetLasso_Editor");
  std::fprintf(run.out(), "lasso %d\n", f());
  return KmvActionResult::done();
}

KmvActionResult queryConfig(KmvScriptContext& run) {
  // Twenty words, printed unnamed in their order. The job-queue action reads word 13 of the same
  // block.
  int32_t block[20] = {};
  if (run.engine().KrGetConfig(block) != 1) return KmvActionResult::notDone("no configuration");
  std::fprintf(run.out(), "config");
  for (int i = 0; i < 20; ++i) std::fprintf(run.out(), " %d", block[i]);
  std::fprintf(run.out(), "\n");
  return KmvActionResult::done();
}

// Sends the event with no host text attached, so the engine works with its own clipboard and
// selection.
KmvActionResult editDocument(KmvScriptContext& run, uint16_t type) {
  RawRecord r(type);
  return run.send(r.bytes);
}

// The table with the output actions (KmvScriptOutput.cpp) after "open",
// then the presentation (KmvScriptSlides.cpp) and workbook editing
// (KmvScriptSheetEdit.cpp) actions at the end.
std::vector<KmvScriptAction> WithOutputActions(std::vector<KmvScriptAction> table) {
  const std::vector<KmvScriptAction>& output = KmvOutputScriptActions();
  // Position 1 is directly behind the first entry. The table must therefore not be empty, and open
  // has to remain its first line for the output actions to follow it.
  table.insert(table.begin() + 1, output.begin(), output.end());
  const std::vector<KmvScriptAction>& slides = KmvSlideScriptActions();
  table.insert(table.end(), slides.begin(), slides.end());
  const std::vector<KmvScriptAction>& sheetEdit = KmvSheetEditScriptActions();
  table.insert(table.end(), sheetEdit.begin(), sheetEdit.end());
  const std::vector<KmvScriptAction>& filter = KmvFilterScriptActions();
  table.insert(table.end(), filter.begin(), filter.end());
  const std::vector<KmvScriptAction>& shapes = KmvShapeScriptActions();
  table.insert(table.end(), shapes.begin(), shapes.end());
  const std::vector<KmvScriptAction>& objects = KmvObjectScriptActions();
  table.insert(table.end(), objects.begin(), objects.end());
  return table;
}

// The PDF viewer's edit tools (the host's pen modes) of the annotate kinds.
constexpr const char* kAnnotateKinds =
    "highlight|underline|strikeout|square|circle|line|note|freetext|ink|move|delete";
// One tool number for each of the first nine kinds, with ink, the ninth, using 9. The last two
// kinds, move and delete, have no entry, so annotate must return for them before it indexes this
// array.
constexpr uint16_t kAnnotateTools[] = {10, 11, 12, 13, 14, 15, 16, 17, 9};
constexpr uint16_t kPenMode = 1280;

// Tool 0 puts the pen away again. The word at +4, which penTool sets for free drawing, stays 0
// here.
KmvActionResult penMode(KmvScriptContext& run, uint16_t tool) {
  RawRecord r(kPenMode);
  r.put16(2, tool);
  return run.send(r.bytes);
}

// Whole numbers of a text argument; false when a word is not one.
bool numbers(const std::string& text, std::vector<long>& out, std::string* rest) {
  std::istringstream in(text);
  std::string word;
  out.clear();
  while (in >> word) {
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 10);
    // The whole word has to be used up, so 12px is not taken as 12.
    if (end == word.c_str() || *end != 0) {
      if (rest == nullptr) return false;
      // The text after the numbers.
      std::string tail = word;
      std::string more;
      // The rest of the line is taken as it stands, blanks included, so the spacing inside a
      // note's text survives although the numbers were split at blanks.
      std::getline(in, more);
      *rest = tail + more;
      return true;
    }
    out.push_back(v);
  }
  // When the text held nothing but numbers the rest is emptied, so the caller does not see an
  // older value.
  if (rest != nullptr) rest->clear();
  return true;
}

}  // namespace

// Decided by asking the engine for its sheet count and not from the file name. It stands outside
// the unnamed namespace so that the other script files can link to it. A library without the
// export counts as not having a workbook open.
bool KmvOnWorkbook(KmvScriptContext& run) {
  auto sheets = reinterpret_cast<int32_t (*)()>(run.engine().symbol("KrGetSheetCount"));
  return sheets != nullptr && sheets() > 0;
}

namespace {

// The pen of word-processor pages and slides: the tool (ISetPenMode with
// the free-drawing flag), then its colour (ISetPenColor, 0x00BBGGRR) and
// width in twips (ISetPenSize).
// A workbook takes the pen on or off (its ink objects are black and of one
// width); "on" on other documents is the pen.
constexpr const char* kPenTools = "pen|pencil|highlighter|lasso|eraser|off|on|tool|mark";
// Runs parallel to kPenTools. The names pen, on and tool share number 1; on a page or slide, tool
// is told from the other two by the free-drawing flag alone.
constexpr uint16_t kPenToolNumbers[] = {1, 3, 4, 8, 9, 0, 1, 1, 10};
// "tool": the pen tool (strokes drawn live), picked by pen 1 without the
// free-drawing flag.
constexpr int kPenToolChoice = 7;

// Workbooks take their tool through KmvSheetObjectCommand, other documents through the pen-mode
// event. Both then send the optional settings one after another, tool first, and stop at the first
// that is not done. The opacity is sent on the workbook path alone.
KmvActionResult penTool(KmvScriptContext& run, const KmvArgs& a) {
  if (KmvOnWorkbook(run)) {
    // The lasso and the eraser keep their numbers; the other tools draw ink.
    const uint16_t tool = kPenToolNumbers[a[0].number];
    // Command 6 gets 0 for off, 8 or 9 for lasso and eraser, and 1 for the rest, so pencil,
    // highlighter and mark all draw the same ink in a workbook.
    KmvActionResult r =
        KmvSheetObjectCommand(run, 6, {tool == 0 ? 0.0 : tool == 8 || tool == 9 ? double(tool) : 1.0});
    // With the pen switched off there is nothing to colour or size, so the optional arguments are
    // passed over.
    if (r.status != KmvActionResult::kDone || tool == 0) return r;
    // The ink's colour (ISetPenColor, 0x00BBGGRR), width in twips
    // (ISetPenSize) and opacity (ISetPenTransparency), as the host sends them.
    if (a[1].present) {
      char* end = nullptr;
      const unsigned long rgb = std::strtoul(a[1].text.c_str(), &end, 16);
      if (a[1].text.size() != 6 || end == nullptr || *end != 0)
        return KmvActionResult::failed("the pen colour is six hexadecimal digits RRGGBB");
      RawRecord colour(1283);
      // Swaps red and blue as engineColour does: FF0000 is sent as 0x0000FF.
      colour.put32(4, static_cast<int32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16)));
      r = run.send(colour.bytes);
      if (r.status != KmvActionResult::kDone) return r;
    }
    if (a[2].present) {
      RawRecord width(1285);
      width.put32(4, static_cast<int32_t>(a[2].number));
      r = run.send(width.bytes);
      if (r.status != KmvActionResult::kDone) return r;
    }
    if (a[3].present) {
      // This is an event type. The message code 1286 that queryPageText listens for belongs to the
      // messages coming back and is a separate numbering.
      RawRecord opacity(1286);
      opacity.put32(4, static_cast<int32_t>(a[3].number));
      r = run.send(opacity.bytes);
    }
    return r;
  }
  RawRecord mode(kPenMode);
  mode.put16(2, kPenToolNumbers[a[0].number]);
  // The one difference between tool and pen: both send number 1, but tool leaves the free-drawing
  // flag at 0.
  mode.put16(4, a[0].number == kPenToolChoice ? 0 : 1);
  KmvActionResult r = run.send(mode.bytes);
  // Entry 5 of the tool list is off.
  if (r.status != KmvActionResult::kDone || a[0].number == 5) return r;
  if (a[1].present) {
    char* end = nullptr;
    const unsigned long rgb = std::strtoul(a[1].text.c_str(), &end, 16);
    if (a[1].text.size() != 6 || end == nullptr || *end != 0) {
      return KmvActionResult::failed("the pen colour is six hexadecimal digits RRGGBB");
    }
    RawRecord colour(1283);
    colour.put32(4, static_cast<int32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16)));
    r = run.send(colour.bytes);
    if (r.status != KmvActionResult::kDone) return r;
  }
  if (a[2].present) {
    RawRecord width(1285);
    width.put32(4, static_cast<int32_t>(a[2].number));
    r = run.send(width.bytes);
  }
  return r;
}

// A pen stroke through the points: press at the first, moves every few
// pixels (at most 64 between two points) along the lines between them 10 ms
// apart at full pressure, release at the last.
KmvActionResult penStroke(KmvScriptContext& run, const std::string& text) {
  std::vector<long> v;
  if (!numbers(text, v, nullptr) || v.size() < 2 || v.size() % 2 != 0 || v.size() > 2000) {
    return KmvActionResult::failed("stroke takes pairs of whole numbers X Y (1 to 1000 points)");
  }
  // The stroke keeps a clock of its own from 0. It advances with each event sent, so the times do
  // not depend on how long the engine took to settle in between.
  int32_t time = 0;
  auto send = [&](int action, long x, long y) {
    auto r = cleared<KrHIDActionEvent>(kKrEvHIDAction);
    r.nArg1 = action;
    // Points outside the range are pulled to its edge instead of being refused, so a stroke may
    // run off the screen.
    r.nArg2 = static_cast<int32_t>(std::clamp(x, 0L, 65535L));
    r.nArg3 = static_cast<int32_t>(std::clamp(y, 0L, 65535L));
    r.nArg5 = time;
    r.nArg6 = 255;
    time += 10;
    return run.send(&r);
  };
  KmvActionResult r = send(0, v[0], v[1]);
  for (size_t i = 2; i < v.size() && r.status == KmvActionResult::kDone; i += 2) {
    const long x0 = v[i - 2], y0 = v[i - 1], x1 = v[i], y1 = v[i + 1];
    // At most 64 moves between two points: a long line takes longer steps.
    const long steps =
        std::clamp(std::max(std::labs(x1 - x0), std::labs(y1 - y0)) / 6, 1L, 64L);
    for (long k = 1; k <= steps && r.status == KmvActionResult::kDone; ++k) {
      // The last step has k equal to steps and lands exactly on the given point, so rounding does
      // not add up from one section to the next.
      r = send(1, x0 + (x1 - x0) * k / steps, y0 + (y1 - y0) * k / steps);
    }
  }
  return r.status == KmvActionResult::kDone ? send(2, v[v.size() - 2], v.back()) : r;
}

// A pen gesture the host recognised (event 592): its kind and the words of
// its points (x, y, x2, y2, x3), absent ones 0.
KmvActionResult penGesture(KmvScriptContext& run, const std::string& text) {
  std::vector<long> v;
  if (!numbers(text, v, nullptr) || v.size() < 3 || v.size() > 6) {
    return KmvActionResult::failed("pen-gesture takes KIND X Y [X2 Y2 [X3]]", 2);
  }
  RawRecord r(592);
  for (size_t i = 0; i < v.size(); ++i) {
    // The same limit applies to the kind and to the coordinates, and it keeps each value well
    // inside the 32-bit word.
    r.put32(4 + 4 * static_cast<int>(i), static_cast<int32_t>(std::clamp(v[i], -65535L, 65535L)));
  }
  return run.send(r.bytes);
}

// The slide show's parameters (event 542): six words, a byte, the redraw
// flag and a word, at +4..+24, +28, +29 and +32 of the record.
KmvActionResult slideShowParams(KmvScriptContext& run, const std::string& text) {
  std::vector<long> v;
  // All nine numbers are required; there are no defaults for the later ones.
  if (!numbers(text, v, nullptr) || v.size() != 9) {
    return KmvActionResult::failed("slide-show-params takes W1 W2 W3 W4 W5 W6 BYTE REDRAW WORD", 2);
  }
  RawRecord r(542);
  // A long can be wider than the record's word, so the value is limited before the cast and a
  // large number becomes the largest one instead of wrapping.
  auto word = [](long n) { return static_cast<int32_t>(std::clamp(n, -2147483647L, 2147483647L)); };
  for (int i = 0; i < 6; ++i) r.put32(4 + 4 * i, word(v[static_cast<size_t>(i)]));
  // The byte is narrowed, not limited: 256 is sent as 0. The redraw flag next to it becomes 1 for
  // any nonzero number.
  r.bytes[28] = static_cast<uint8_t>(v[6]);
  r.bytes[29] = v[7] != 0 ? 1 : 0;
  r.put32(32, word(v[8]));
  return run.send(r.bytes);
}

// The marking commands: select (1292), erase (1290), toggle (1282) and
// colour RRGGBB (1289).
KmvActionResult markingCommand(KmvScriptContext& run, const KmvArgs& a) {
  // In the order of the marking action's choice select|erase|toggle|colour, whose index is used
  // directly.
  static const uint16_t kCodes[] = {1292, 1290, 1282, 1289};
  RawRecord r(kCodes[a[0].number]);
  // Only colour carries a value. It is checked before sending, so a wrong colour changes nothing
  // in the document.
  if (a[0].number == 3) {
    int32_t colour = 0;
    if (!a[1].present || !engineColour(a[1].text, &colour)) {
      return KmvActionResult::failed("marking colour takes RRGGBB", 2);
    }
    r.put32(4, colour);
  }
  return run.send(r.bytes);
}

// query marking [X Y]: whether the text at the point is marked (the caret
// goes there), then the caret's or the selection's marking (0 no caret, 1
// unmarked, 2 marked, 3 mixed).
KmvActionResult queryMarking(KmvScriptContext& run, const KmvArgValue& x, const KmvArgValue& y) {
  using At = int32_t (*)(int32_t, int32_t);
  using Check = int32_t (*)();
  auto at = reinterpret_cast<At>(run.engine().symbol("KrIsHighlightArea"));
  auto check = reinterpret_cast<Check>(run.engine().symbol("KrCheckHighlightArea"));
  if (at == nullptr || check == nullptr) return KmvActionResult::notDone("the library has no marking queries");
  if (x.present != y.present) return KmvActionResult::notDone("marking needs both X and Y or neither");
  if (x.present) {
    char* ex = nullptr;
    char* ey = nullptr;
    const long px = std::strtol(x.text.c_str(), &ex, 10), py = std::strtol(y.text.c_str(), &ey, 10);
    // The arguments arrive as words, so the conversion is checked here: a leftover character, a
    // negative number or one above 65535 is refused before the caret is moved.
    if (*ex != 0 || *ey != 0 || px < 0 || py < 0 || px > 65535 || py > 65535) {
      return KmvActionResult::notDone("marking needs X Y in pixels");
    }
    std::fprintf(run.out(), "marking at %ld %ld %d\n", px, py,
                 at(static_cast<int32_t>(px), static_cast<int32_t>(py)));
  }
  // Must follow the call for the point, because that call moves the caret this one reports on.
  std::fprintf(run.out(), "marking check %d\n", check());
  return KmvActionResult::done();
}

// query pen: the host's pen-drawing mode, whether ink exists and whether
// the pen's marks are hidden.
KmvActionResult queryPen(KmvScriptContext& run) {
  using Get = int32_t (*)();
  auto mode = reinterpret_cast<Get>(run.engine().symbol("KrGetCorvaPenDrawMode"));
  auto ink = reinterpret_cast<Get>(run.engine().symbol("KrExistCorvaPenDrawData"));
  auto hidden = reinterpret_cast<Get>(run.engine().symbol("KrIsHideModeForPenData"));
  // All three exports are looked up before any is called, so the line is either complete or not
  // printed.
  if (mode == nullptr || ink == nullptr || hidden == nullptr) {
    return KmvActionResult::notDone("the library has no pen-data entries");
  }
  std::fprintf(run.out(), "pen draw-mode %d ink %d hidden %d\n", mode(), ink(), hidden());
  return KmvActionResult::done();
}

// query pen-drawings: with the pen on, whether the document holds pen drawings
// (shapes of the pen tool) and whether one of them is new.
KmvActionResult queryPenData(KmvScriptContext& run) {
  using Get = int32_t (*)();
  auto pen = reinterpret_cast<Get>(run.engine().symbol("KrIsPenData"));
  auto fresh = reinterpret_cast<Get>(run.engine().symbol("KrIsNewPenData"));
  if (pen == nullptr || fresh == nullptr) return KmvActionResult::notDone("the library has no pen-data queries");
  std::fprintf(run.out(), "pen-drawings pen %d new %d\n", pen(), fresh());
  return KmvActionResult::done();
}

// pen-drawings commit|delete-show|delete-free|screen-change: commits the new
// pen drawings (pen mode 23), deletes the strokes of a slide show or the ink
// of free drawing, or ends the stroke in progress as a screen change does,
// printing the engine's answer; erase-all sends ICorvaPenAllErase.
KmvActionResult penDataCommand(KmvScriptContext& run, int64_t which) {
  if (which == 4) {
    // ICorvaPenAllErase: every pen drawing of the document goes.
    RawRecord erase(109);
    return run.send(erase.bytes);
  }
  if (which == 0) {
    RawRecord mode(kPenMode);
    mode.put16(2, 23);
    return run.send(mode.bytes);
  }
  if (which == 1) {
    using Del = int32_t (*)(int32_t);
    auto del = reinterpret_cast<Del>(run.engine().symbol("KrDeletePenDataForSlideShow"));
    if (del == nullptr) return KmvActionResult::notDone("the library has no KrDeletePenDataForSlideShow");
    // The call wants a page, and the session's current one is given, so the script must be on the
    // slide whose strokes are to go.
    std::fprintf(run.out(), "pen-drawings delete-show %d\n", del(run.session().currentPage()));
    return KmvActionResult::done();
  }
  using Del = int32_t (*)();
  if (which == 3) {
    auto commit = reinterpret_cast<Del>(run.engine().symbol("KrCommitPenDataForChangeScreen"));
    if (commit == nullptr) return KmvActionResult::notDone("the library has no KrCommitPenDataForChangeScreen");
    std::fprintf(run.out(), "pen-drawings screen-change %d\n", commit());
    return KmvActionResult::done();
  }
  // Reached for delete-free, the one choice left after the tests above.
  auto del = reinterpret_cast<Del>(run.engine().symbol("KrDeletePenDataForFreeDraw"));
  if (del == nullptr) return KmvActionResult::notDone("the library has no KrDeletePenDataForFreeDraw");
  std::fprintf(run.out(), "pen-drawings delete-free %d\n", del());
  return KmvActionResult::done();
}

// The annotation-edit record of KrEditPDFAnnotation (88 bytes).
struct AnnotEdit {
  // The fields are placed to give fixed offsets: text32 at +28, first at +32, third at +40 and the
  // pointer at +48. The padding at the end is computed from the pointer size, so the record is 88
  // bytes with pointers of either width.
  uint8_t reserved0[28];
  uint32_t text32;
  int32_t first;
  int32_t reserved36;
  int32_t third;
  int32_t reserved44;
  const char* text;
  uint8_t reserved[88 - 48 - sizeof(const char*)];
};
// Stops the build if a changed field or an unexpected alignment moves the layout away from the
// size the library is given.
static_assert(sizeof(AnnotEdit) == 88, "the annotation-edit record");

KmvActionResult editText(KmvScriptContext& run, const std::string& text) {
  using Edit = int32_t (*)(const void*);
  auto edit = reinterpret_cast<Edit>(run.engine().symbol("KrEditPDFAnnotation"));
  if (edit == nullptr) return KmvActionResult::notDone("the library has no KrEditPDFAnnotation");
  // The padding and the unnamed words must be zero too, which is why the whole record is cleared
  // before the three fields are filled.
  AnnotEdit record;
  std::memset(&record, 0, sizeof record);
  record.first = 0;  // the annotation just made
  record.text = text.c_str();
  // The address again in a 32-bit field. On a 64-bit build this is its lower half, and the
  // complete pointer is the one in text. Both point into the caller's string, which must stay
  // alive and unchanged during the call.
  record.text32 = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text.c_str()));
  return edit(&record) == 1 ? KmvActionResult::done()
                            : KmvActionResult::notDone("the annotation's text was not set");
}

// The host's annotation record (88 bytes): page +0, rectangle +12 (PDF
// space).
struct AnnotRecord {
  // Three words and then the rectangle at +12. In PDF space the y axis runs upward, so rect[1] is
  // the lower edge and rect[3] the upper one; annotate turns them round when it maps the
  // rectangle.
  int32_t page, index, type;
  float rect[4];
  uint8_t rest[88 - 28];
};
static_assert(sizeof(AnnotRecord) == 88, "the annotation record");

// Points of the current page's image (as render writes it) on the screen.
struct PageMap {
  int x = 0, y = 0;
  double scale = 1;
  // Scales and then rounds to the nearest pixel. With x 20 and scale 0.5, image column 101 becomes
  // 51 and lands at 71 on the screen.
  long sx(long v) const { return x + static_cast<long>(v * scale + 0.5); }
  long sy(long v) const { return y + static_cast<long>(v * scale + 0.5); }
};

// Lets a script use coordinates it measured in a rendered picture. The map is filled only on
// success, and it holds for the zoom and scroll position at the time of the call, so it is made
// right before the pointer events.
bool pageMap(KmvScriptContext& run, PageMap& map) {
  KmvSession& s = run.session();
  // The page shown last (the first one before any is shown).
  int page = s.currentPageShown() > 0 ? s.currentPageShown() : s.currentPage();
  if (page < 1) page = 1;
  int x = 0, y = 0, w = 0, h = 0, iw = 0, ih = 0;
  // A page that is not on the screen is shown first and its place asked for again; if it still has
  // none, there is no mapping and the caller reports not done.
  if (!s.pageOnScreen(page, x, y, w, h)) {
    KmvScreen screen;
    std::string error;
    if (!s.showPage(page, screen, error) || !s.pageOnScreen(page, x, y, w, h)) return false;
  }
  KmvPageImageSize(s, page, run.pages(), iw, ih);
  if (iw <= 0) return false;
  // Taken from the widths and used for both directions. A page 500 pixels wide on the screen whose
  // image is 1000 wide gives 0.5.
  map.x = x, map.y = y, map.scale = double(w) / iw;
  return true;
}

// Splits the argument text into numbers and, for note and freetext, the words behind them. Delete
// is a direct call. Move drags an existing annotation. The other kinds select a tool, draw with
// the pointer and put the tool away again, and the two text kinds then fill in their text.
KmvActionResult annotate(KmvScriptContext& run, const KmvArgs& a) {
  const long kind = a[0].number;
  const std::string& text = a[1].text;
  std::vector<long> v;
  std::string rest;
  const bool withText = kind == 6 || kind == 7;  // note, freetext
  // Only the two text kinds pass a place for the rest, so for the others a stray word is an error
  // and not a silent remainder.
  if (!numbers(text, v, withText ? &rest : nullptr)) {
    return KmvActionResult::failed("annotate " + a[0].text + ": the coordinates are whole numbers",
                                   2);
  }
  if (kind == 10) {  // delete N
    if (v.size() != 1) return KmvActionResult::failed("annotate delete N", 2);
    using Remove = int32_t (*)(int32_t);
    auto remove = reinterpret_cast<Remove>(run.engine().symbol("KrRemovePDFAnnotation"));
    if (remove == nullptr) return KmvActionResult::notDone("the library has no KrRemovePDFAnnotation");
    return remove(static_cast<int32_t>(v[0])) == 1 ? KmvActionResult::done()
                                                   : KmvActionResult::notDone("no such annotation");
  }
  if (kind == 9) {  // move N DX DY: drag it while annotations are movable
    if (v.size() != 3) return KmvActionResult::failed("annotate move N DX DY", 2);
    using Item = int32_t (*)(int32_t, void*);
    using Count = int32_t (*)();
    using ToView = int32_t (*)(int32_t, float, float, float, float, int32_t, int32_t*, int32_t*,
                               int32_t*, int32_t*);
    using Movable = void (*)(uint8_t);
    auto count = reinterpret_cast<Count>(run.engine().symbol("KrGetPDFAnnotCount"));
    auto item = reinterpret_cast<Item>(run.engine().symbol("KrGetPDFAnnotListItem"));
    auto toView = reinterpret_cast<ToView>(run.engine().symbol("KrGetPDFAnnotRectForView"));
    auto movable = reinterpret_cast<Movable>(run.engine().symbol("KrSetPDFAnnotMoveable"));
    if (count == nullptr || item == nullptr || toView == nullptr || movable == nullptr) {
      return KmvActionResult::notDone("the library lacks the PDF annotation queries");
    }
    count();
    AnnotRecord r;
    // The script counts annotations from 1 and the list from 0, so 1 reads item 0.
    if (v[0] < 1 || item(static_cast<int32_t>(v[0] - 1), &r) != 1) {
      return KmvActionResult::notDone("no such annotation");
    }
    // The rectangle in page units (300 dpi from the top left), then in view
    // pixels.
    int pw = 0, ph = 0;
    // At 72 dpi the page size is in points, the unit of the rectangle, so the two can be
    // subtracted from each other below.
    if (!run.session().pageSize(r.page, 72, pw, ph)) return KmvActionResult::notDone("no page size");
    const float k = 300.0f / 72.0f;
    int32_t l = 0, t = 0, rr = 0, b = 0;
    // The flip turns the upper edge into a distance from the top. On a page 792 points high, an
    // edge at 720 lies 72 points down, which is 300 units.
    if (toView(r.page, r.rect[0] * k, (ph - r.rect[3]) * k, r.rect[2] * k, (ph - r.rect[1]) * k, 0,
               &l, &t, &rr, &b) != 1) {
      return KmvActionResult::notDone("the annotation is not in view");
    }
    PageMap map;
    if (!pageMap(run, map)) return KmvActionResult::notDone("the current page is not on the screen");
    // The drag takes hold of the middle of the annotation as it appears in the view.
    const long cx = (l + rr) / 2, cy = (t + b) / 2;
    // The distance is given in pixels of the page's image, so it is scaled but not shifted: 100 at
    // scale 0.5 moves 50 screen pixels.
    const long dx = static_cast<long>(v[1] * map.scale), dy = static_cast<long>(v[2] * map.scale);
    // The engine lets annotations be dragged between this call and the one with 0 below. The
    // second runs after a failed step as well, so the mode does not leak into later actions.
    movable(1);
    KmvActionResult res = pointer(run, 0, cx, cy);
    for (int i = 1; i <= 8 && res.status == KmvActionResult::kDone; ++i) {
      res = pointer(run, 1, cx + dx * i / 8, cy + dy * i / 8);
    }
    if (res.status == KmvActionResult::kDone) res = pointer(run, 2, cx + dx, cy + dy);
    movable(0);
    return res;
  }
  const uint16_t tool = kAnnotateTools[kind];
  // A note is placed with one point; the shapes, the text markings and freetext take two opposite
  // points. Ink is checked on its own, as it may have any number of points from two up.
  size_t wanted = kind == 6 ? 2 : 4;
  if (kind == 8) {
    if (v.size() < 4 || v.size() % 2 != 0) {
      return KmvActionResult::failed("annotate ink X1 Y1 X2 Y2 ...", 2);
    }
  } else if (v.size() != wanted) {
    return KmvActionResult::failed("annotate " + a[0].text + ": " + std::to_string(wanted) +
                                       " coordinates",
                                   2);
  }
  // Coordinates are pixels of the current page's image, as render writes it.
  PageMap map;
  if (!pageMap(run, map)) return KmvActionResult::notDone("the current page is not on the screen");
  // Even places hold x and odd ones y, and each is replaced by its screen position before the
  // pointer uses it.
  for (size_t i = 0; i < v.size(); ++i) v[i] = i % 2 == 0 ? map.sx(v[i]) : map.sy(v[i]);
  KmvActionResult res = penMode(run, tool);
  if (res.status != KmvActionResult::kDone) return res;
  if (kind == 6) {
    res = pointer(run, 0, v[0], v[1]);
    // A note is a tap: press and release at one point with no moves between.
    if (res.status == KmvActionResult::kDone) res = pointer(run, 2, v[0], v[1]);
  } else if (kind == 8) {
    res = pointer(run, 0, v[0], v[1]);
    for (size_t i = 2; i < v.size() && res.status == KmvActionResult::kDone; i += 2) {
      // Ink moves straight from one given point to the next without points in between, so the
      // script decides how fine the line is.
      res = pointer(run, 1, v[i], v[i + 1]);
    }
    if (res.status == KmvActionResult::kDone) res = pointer(run, 2, v[v.size() - 2], v.back());
  } else {
    res = pointer(run, 0, v[0], v[1]);
    for (int i = 1; i <= 8 && res.status == KmvActionResult::kDone; ++i) {
      // Eight equal steps, the last of them on the end point. From 100 to 180 the moves go to 110,
      // 120 and so on up to 180.
      res = pointer(run, 1, v[0] + (v[2] - v[0]) * i / 8, v[1] + (v[3] - v[1]) * i / 8);
    }
    if (res.status == KmvActionResult::kDone) res = pointer(run, 2, v[2], v[3]);
  }
  // The tool is put away even when the drawing failed, and its result is looked at second, so the
  // first thing that went wrong is the one reported.
  KmvActionResult off = penMode(run, 0);
  if (res.status != KmvActionResult::kDone) return res;
  if (off.status != KmvActionResult::kDone) return off;
  // The text comes last because it is written to the annotation the pointer has just made; before
  // the release there is none to fill.
  if (withText) return editText(run, rest);
  return KmvActionResult::done();
}

bool fileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// What a file at `path` is, to tell afterwards whether a save wrote it: the
// engine writes beside the target and renames, so a saved file is a new one.
struct FileMark {
  // False means there was no file, and the other fields then have no meaning.
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  struct timespec modified = {};
  off_t size = 0;
};

// Any failure of stat counts as no file, including a directory that cannot be read.
FileMark MarkOf(const std::string& path) {
  FileMark m;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return m;
  m.exists = true;
  m.device = st.st_dev;
  m.inode = st.st_ino;
  m.modified = st.st_mtim;
  m.size = st.st_size;
  return m;
}

// The mark must be taken before the save is sent. A file that is absent afterwards was not
// written, and one that is new was; otherwise any difference in identity, size or time counts. The
// nanoseconds matter for a second save within the same second that gives the same size.
bool Rewritten(const FileMark& before, const std::string& path) {
  const FileMark after = MarkOf(path);
  if (!after.exists) return false;
  return !before.exists || after.device != before.device || after.inode != before.inode ||
         after.size != before.size || after.modified.tv_sec != before.modified.tv_sec ||
         after.modified.tv_nsec != before.modified.tv_nsec;
}

}  // namespace

// The table is built on the first call and kept for the life of the program, so references to it
// and its entries stay valid. In an entry a choice arrives as the index of its word, and the
// bodies use that index directly in arrays and sums; changing the order of the words changes what
// is sent.
const std::vector<KmvScriptAction>& KmvScriptActions() {
  static const std::vector<KmvScriptAction> table = WithOutputActions({
      {"open",
       {{A::kText, "PATH"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return run.open(a[0].text); }},

      {"new-document",
       {{A::kText, "PATH"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         std::string error;
         // The session creates and opens the document itself, so its error text is passed on as
         // the engine's answer.
         if (!run.session().newDocument(a[0].text, error)) return KmvActionResult::notDone(error);
         std::fprintf(run.out(), "new-document: %d pages\n", run.session().pageCount());
         return KmvActionResult::done();
       }},

      {"render",
       {{A::kWord, "DIR"}, {A::kPages, "FIRST[-LAST]", true}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         int written = 0;
         std::string error;
         bool notDrawn = false;
         // notDrawn separates two kinds of failure: the engine declining a page, which is a result
         // of the script, and anything else, such as a picture that could not be written.
         if (!KmvWritePages(run.session(), a[0].text, a[1].first, a[1].last, run.pages(), nullptr,
                            written, error, &notDrawn)) {
           // A page the engine does not draw at its size is its answer.
           if (notDrawn) return KmvActionResult::notDone(error);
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
         // The same unit the session reports: 150 percent is sent as 15000, and query zoom divides
         // by 100 to print 150.
         r.nArg2 = static_cast<int32_t>(a[0].number * 100);  // 1/100 percent
         return run.send(&r);
       }},

      {"follow-link",
       {{A::kInteger, "X", false, -32768, 32767}, {A::kInteger, "Y", false, -32768, 32767}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         return followLink(run, static_cast<int32_t>(a[0].number), static_cast<int32_t>(a[1].number));
       }},

      {"font-file",
       {{A::kText, "FACE", false}},
       [](KmvScriptContext& run, const KmvArgs& a) { return fontFile(run, a[0].text); }},

      {"export-resolution",
       {{A::kInteger, "DPI", false, 1, 32767}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // The upper limit of 32767 in the argument list is what makes the cast to a 16-bit number
         // lossless.
         auto f = entry<int32_t (*)(int16_t)>(run, "KrSetExportPdfResolution_Editor");
         if (f == nullptr) return missing("KrSetExportPdfResolution_Editor");
         std::fprintf(run.out(), "export-resolution %d\n", f(static_cast<int16_t>(a[0].number)));
         return KmvActionResult::done();
       }},

      {"marking-margins",
       {{A::kInteger, "FIRST", false, INT32_MIN, INT32_MAX}, {A::kInteger, "SECOND", false, INT32_MIN, INT32_MAX}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         auto f = entry<void (*)(int32_t, int32_t)>(run, "KrSetMarginForMarkingIndicator");
         if (f == nullptr) return missing("KrSetMarginForMarkingIndicator");
         // The call returns nothing, so the action prints nothing and is done once it has been
         // made.
         f(static_cast<int32_t>(a[0].number), static_cast<int32_t>(a[1].number));
         return KmvActionResult::done();
       }},

      {"touch-info",
       {{A::kInteger, "X", false, INT32_MIN, INT32_MAX}, {A::kInteger, "Y", false, INT32_MIN, INT32_MAX},
        {A::kInteger, "SCROLLX", false, INT32_MIN, INT32_MAX}, {A::kInteger, "SCROLLY", false, INT32_MIN, INT32_MAX},
        {A::kInteger, "WIDTH", false, INT32_MIN, INT32_MAX}, {A::kInteger, "HEIGHT", false, INT32_MIN, INT32_MAX},
        {A::kInteger, "ZOOM", false, INT32_MIN, INT32_MAX}},
       [](KmvScriptContext& run, const KmvArgs& a) { return touchInfo(run, a); }},

      {"touch-map",
       {{A::kInteger, "X", false, INT32_MIN, INT32_MAX}, {A::kInteger, "Y", false, INT32_MIN, INT32_MAX},
        {A::kInteger, "PAGE", false, INT32_MIN, INT32_MAX}, {A::kInteger, "FLAGS", true, INT32_MIN, INT32_MAX}},
       [](KmvScriptContext& run, const KmvArgs& a) { return touchMap(run, a); }},

      {"slideshow-timer",
       {{A::kChoice, "SWITCH", false, 0, 0, "off|on"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // KrSetSlideShowTimer, then whether the show's timer runs (KrIsSlideShow).
         auto set = entry<void (*)(int32_t)>(run, "KrSetSlideShowTimer");
         auto runs = entry<int32_t (*)(int32_t)>(run, "KrIsSlideShow");
         if (set == nullptr || runs == nullptr) return missing("KrSetSlideShowTimer");
         set(static_cast<int32_t>(a[0].number));
         // Asked after the switch was set, so the line shows its effect and not the state before.
         std::fprintf(run.out(), "slideshow-timer %d\n", runs(1));
         return KmvActionResult::done();
       }},

      {"stop-slide-effect",
       {},
       [](KmvScriptContext& run, const KmvArgs&) {
         // KrStopSlideEffect, then whether the show waits for the host (KrIsWaiting).
         auto stop = entry<void (*)()>(run, "KrStopSlideEffect");
         auto waiting = entry<int32_t (*)()>(run, "KrIsWaiting");
         if (stop == nullptr || waiting == nullptr) return missing("KrStopSlideEffect");
         // The order matters for the same reason as with the timer: the waiting state is read once
         // the effect has been stopped.
         stop();
         std::fprintf(run.out(), "stop-slide-effect waiting %d\n", waiting());
         return KmvActionResult::done();
       }},

      {"no-margin-view",
       {},
       [](KmvScriptContext& run, const KmvArgs&) {
         // INoMarginView: the word processor's reading view on or off.
         RawRecord r(553);
         // The event carries no on or off, so a script that needs a certain state must know the
         // present one.
         return run.send(r.bytes);
       }},

      {"page-layout",
       {{A::kChoice, "web|print", false, 0, 0, "web|print"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // ISetWebMode (258) and ISetPrintMode (259): the word processor's
         // continuous web view or the print layout of its pages.
         auto r = cleared<KrChangeViewModeEvent>(static_cast<uint16_t>(a[0].number == 0 ? 258 : 259));
         return run.send(&r);
       }},

      {"display-scale",
       {{A::kChoice, "SCALE", false, 0, 0, "off|on"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // Event 107: +4 1 halves the screen and the resolution for the viewer.
         RawRecord r(107);
         // Only the byte at +4 is set, 0 for off and 1 for on, matching the order off|on of the
         // choice.
         r.bytes[4] = static_cast<uint8_t>(a[0].number);
         return run.send(r.bytes);
       }},

      {"scroll",
       {{A::kInteger, "DX", false, -100000, 100000}, {A::kInteger, "DY", false, -100000, 100000}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         auto r = cleared<KrScrollEvent>(kKrEvScrollBy);
         r.nX = static_cast<int32_t>(a[0].number);
         r.nY = static_cast<int32_t>(a[1].number);
         return run.send(&r);
       }},

      {"scroll-step",
       {{A::kChoice, "DIRECTION", false, 0, 0, "up|down|left|right"}, {A::kFlag, "page"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // IScroll: one step up (type 21), down, left or right (24), a line
         // (+4 0, the engine's step) or with `page` a screen (+4 -2).
         auto r = cleared<KrScrollEvent>(static_cast<uint16_t>(21 + a[0].number));
         // The direction is in the type: up 21, down 22, left 23, right 24. The flag changes the
         // amount alone.
         r.nArg2 = a[1].present ? -2 : 0;
         return run.send(&r);
       }},

      {"zoom-step",
       {{A::kChoice, "DIRECTION", false, 0, 0, "in|out"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // IZoomInOut: one zoom step in (type 12) or out (13), a whole step (+28 0).
         auto r = cleared<KrZoomEvent>(static_cast<uint16_t>(12 + a[0].number));
         return run.send(&r);
       }},

      {"rotate",
       {{A::kInteger, "DEGREES", false, -360, 360}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // IRotatePage: the page turns to an angle (type 30, +4 the angle).
         RawRecord r(kKrEvRotatePage);
         r.put32(4, static_cast<int32_t>(a[0].number));
         KmvActionResult sent = run.send(r.bytes);
         // The session is told of the turn only after the engine accepted it, so the two do not
         // disagree after a refused rotation.
         if (sent.status == KmvActionResult::kDone) run.session().setTurn(static_cast<int>(a[0].number));
         return sent;
       }},

      {"zoom-rect",
       {{A::kInteger, "LEFT", false, -100000, 100000},
        {A::kInteger, "TOP", false, -100000, 100000},
        {A::kInteger, "RIGHT", false, -100000, 100000},
        {A::kInteger, "BOTTOM", false, -100000, 100000}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // ISetZoom with a rectangle (type 15): the screen rectangle fills the screen.
         auto r = cleared<KrZoomEvent>(15);
         // The corners are passed in the order given, left, top, right, bottom; the action does
         // not swap them.
         r.nArg3 = static_cast<int32_t>(a[0].number);
         r.nArg4 = static_cast<int32_t>(a[1].number);
         r.nArg5 = static_cast<int32_t>(a[2].number);
         r.nArg6 = static_cast<int32_t>(a[3].number);
         return run.send(&r);
       }},

      {"job-queue",
       {{A::kInteger, "MODE", false, -100, 100}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // Event 56: the viewer's job-queue mode switch; message 30 gives
         // its answer {answer, mode}.
         RawRecord r(56);
         r.put32(4, static_cast<int32_t>(a[0].number));
         bool answered = false;
         int32_t answer = 0;
         // This listener writes to locals of the action by reference. It has to be removed before
         // the action returns by any path, which is why it is taken off right after sending.
         run.session().setMessageListener([&](const KrHostMessageView& m) {
           if (m.nCode == 30 && m.pPayload != nullptr) {
             std::memcpy(&answer, m.pPayload, sizeof answer);
             answered = true;
           }
         });
         KmvActionResult sent = run.send(r.bytes);
         run.session().setMessageListener(nullptr);
         if (sent.status != KmvActionResult::kDone) return sent;
         if (!answered) return KmvActionResult::notDone("the switch sent no answer");
         // Word 13 of the configuration: 1 while the viewer draws the pages
         // through its own queue.
         int32_t block[20] = {};
         // A configuration that cannot be read prints -1, which cannot be mistaken for the 0 or 1
         // of the real word.
         const int32_t own = run.engine().KrGetConfig(block) == 1 ? block[13] : -1;
         std::fprintf(run.out(), "job-queue mode %lld answer %d own-queue %d\n", static_cast<long long>(a[0].number),
                      answer, own);
         return KmvActionResult::done();
       }},

      {"reflow",
       {{A::kChoice, "on|off", false, 0, 0, "on|off"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // The view-mode request of the reflow view (ISetViewMode 5) switches
         // it on and off in turn, for every kind of document: record pages
         // reflow, a PDF fits its text to the screen.
         const bool on = a[0].number == 0;
         // The request flips the mode and does not set it, so asking for the state already reached
         // must send nothing; it would switch the other way.
         if (on == run.reflowOn()) return KmvActionResult::done();
         auto r = cleared<KrZoomEvent>(static_cast<uint16_t>(kKrEvViewModeFirst + 4));
         KmvActionResult result = run.send(&r);
         // The remembered state changes only when the engine took the request, since the next call
         // decides by it whether to flip.
         if (result.status == KmvActionResult::kDone) run.setReflowOn(on);
         return result;
       }},

      {"tap",
       {{A::kInteger, "X", false, 0, 65535}, {A::kInteger, "Y", false, 0, 65535}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // The release is held back when the press was not accepted.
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
         // Press and hold (the long press), eight moves along the line,
         // release: text is selected from the start to the end.
         const long x1 = a[0].number, y1 = a[1].number, x2 = a[2].number, y2 = a[3].number;
         KmvActionResult r = pointer(run, 0, x1, y1);
         // This second press at the same point is what separates drag from press-drag: it starts a
         // text selection, while the plain press moves or draws with whatever is under the point.
         if (r.status == KmvActionResult::kDone) r = pointer(run, 3, x1, y1);
         for (int i = 1; i <= 8 && r.status == KmvActionResult::kDone; ++i) {
           // Multiplying before dividing keeps the steps even: from 0 to 20 they go 2, 5, 7, 10
           // and end at 20. Stepping by 20 / 8 would stop at 16.
           r = pointer(run, 1, x1 + (x2 - x1) * i / 8, y1 + (y2 - y1) * i / 8);
         }
         return r.status == KmvActionResult::kDone ? pointer(run, 2, x2, y2) : r;
       }},

      {"press-drag",
       {{A::kInteger, "X1", false, 0, 65535},
        {A::kInteger, "Y1", false, 0, 65535},
        {A::kInteger, "X2", false, 0, 65535},
        {A::kInteger, "Y2", false, 0, 65535}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // A press, eight moves along the line and the release, without
         // holding the press first.
         const long x1 = a[0].number, y1 = a[1].number, x2 = a[2].number, y2 = a[3].number;
         KmvActionResult r = pointer(run, 0, x1, y1);
         // The same eight positions as in drag, directly after the press.
         for (int i = 1; i <= 8 && r.status == KmvActionResult::kDone; ++i) {
           r = pointer(run, 1, x1 + (x2 - x1) * i / 8, y1 + (y2 - y1) * i / 8);
         }
         return r.status == KmvActionResult::kDone ? pointer(run, 2, x2, y2) : r;
       }},

      {"double-tap",
       {{A::kInteger, "X", false, 0, 65535}, {A::kInteger, "Y", false, 0, 65535}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         const long x = a[0].number, y = a[1].number;
         KmvActionResult r = pointer(run, 0, x, y);
         if (r.status == KmvActionResult::kDone) r = pointer(run, 2, x, y);
         if (r.status == KmvActionResult::kDone) r = pointer(run, 0, x, y);
         // The zoom action takes the place of the second tap's plain movement: a full tap, a
         // press, the zoom, then the release.
         if (r.status == KmvActionResult::kDone) r = pointer(run, 4, x, y);
         return r.status == KmvActionResult::kDone ? pointer(run, 2, x, y) : r;
       }},

      {"pinch",
       {{A::kInteger, "X", false, 0, 65535},
        {A::kInteger, "Y", false, 0, 65535},
        {A::kInteger, "PERCENT", false, 1, 10000}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         const int current = run.session().zoom();
         if (current <= 0) return KmvActionResult::notDone("the engine reports no zoom");
         // The percentage applies to the present zoom in its unit of 1/100 percent: 10000 pinched
         // by 150 gives 15000. The result is held between 1 and 4000 percent, the range of the
         // zoom action.
         const long zoom = std::min<long>(std::max<long>(current * a[2].number / 100, 100), 400000);
         // Goes through the session and not through a zoom record, because the point that stays in
         // place under the fingers is passed along.
         const int32_t status =
             run.session().setZoom(static_cast<int>(zoom), static_cast<int>(a[0].number), static_cast<int>(a[1].number));
         return status == 1 ? KmvActionResult::done() : KmvActionResult::notDone(KmvEngineStatusText(status));
       }},

      {"copy", {}, [](KmvScriptContext& run, const KmvArgs&) { return editDocument(run, kCopy); }},

      {"cut", {}, [](KmvScriptContext& run, const KmvArgs&) { return editDocument(run, kCut); }},

      {"paste", {}, [](KmvScriptContext& run, const KmvArgs&) { return editDocument(run, kPaste); }},

      {"key",
       {{A::kChoice, "NAME", false, 0, 0, kKeyNames}, {A::kFlag, "shift"}, {A::kFlag, "ctrl"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // Shift and ctrl count by being present; which of them the key makes use of is settled in
         // sendKey.
         return sendKey(run, kKeys[a[0].number], a[1].present, a[2].present);
       }},

      {"type",
       {{A::kText, "TEXT"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // One record for each UTF-16 unit, with the engine idle in between, as if typed key by
         // key. A character beyond U+FFFF goes as two records, first the high and then the low
         // surrogate. The insert action sends whole pieces instead.
         for (char16_t unit : utf16(a[0].text)) {
           KmvActionResult r = KmvActionResult::done();
           if (unit == u'\n') {
             // A line feed is sent as the Return key, character 0x0D, and not as the unit itself.
             r = sendKey(run, kKeys[8], false, false);  // Return
           } else {
             RawRecord rec(kCharInsert);
             rec.put16(2, static_cast<uint16_t>(unit));
             r = run.send(rec.bytes);
           }
           if (r.status != KmvActionResult::kDone) return r;
         }
         return KmvActionResult::done();
       }},

      {"insert",
       {{A::kText, "TEXT"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return insertText(run, a[0].text); }},

      {"select-all",
       {},
       [](KmvScriptContext& run, const KmvArgs&) { return sendWord(run, kSelectAll, 4, 0); }},

      {"undo",
       {},
       [](KmvScriptContext& run, const KmvArgs&) { return sendWord(run, kUndo, 4, 1); }},

      {"redo",
       {},
       [](KmvScriptContext& run, const KmvArgs&) { return sendWord(run, kRedo, 4, 0); }},

      {"set-modified",
       {{A::kInteger, "0|1", false, 0, 1}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // KrSetModifiedFlag (the host's ISetForceDocumentModified).
         auto f = entry<void (*)(int32_t)>(run, "KrSetModifiedFlag");
         if (f == nullptr) return missing("KrSetModifiedFlag");
         f(static_cast<int32_t>(a[0].number));
         return KmvActionResult::done();
       }},

      {"undo-reset",
       {},
       [](KmvScriptContext& run, const KmvArgs&) {
         // KrSetResetUndoData_Editor: the undo history goes.
         auto f = entry<int32_t (*)(int32_t, int32_t, int32_t)>(run, "KrSetResetUndoData_Editor");
         if (f == nullptr) return missing("KrSetResetUndoData_Editor");
         const int32_t r = f(0, 0, 0);
         std::fprintf(run.out(), "undo-reset %d\n", r);
         // The engine's number is printed in either case, so a refusal can still be told apart by
         // its value.
         return r == 1 ? KmvActionResult::done() : KmvActionResult::notDone("no undo history to reset");
       }},

      {"caret-show",
       {{A::kInteger, "0|1", false, 0, 1}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         RawRecord r(kCaretShow);
         r.bytes[20] = static_cast<uint8_t>(a[0].number);
         return run.send(r.bytes);
       }},

      {"wait",
       {},
       [](KmvScriptContext& run, const KmvArgs&) {
         // For scripts that need the engine idle after something that did not go through send,
         // such as play-gif, which returns without waiting.
         return run.session().settle() ? KmvActionResult::done()
                                       : KmvActionResult::notDone("the engine is still busy");
       }},

      {"table",
       {{A::kInteger, "ROWS", false, 1, 4096}, {A::kInteger, "COLS", false, 1, 63}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         RawRecord r(kCreateTable);
         // The limits of 4096 rows and 63 columns fit the 16-bit fields. Colour and style, at +8
         // and +12, are left 0.
         r.put16(2, static_cast<uint16_t>(a[0].number));
         r.put16(4, static_cast<uint16_t>(a[1].number));
         return run.send(r.bytes);
       }},

      {"table-draw",
       {{A::kChoice, "on|off", false, 0, 0, "on|off"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         return sendPlain(run, a[0].number == 0 ? kTableDrawOn : kTableDrawOff);
       }},

      {"row",
       {{A::kChoice, "insert|delete", false, 0, 0, "insert|delete"},
        {A::kChoice, "above|below", true, 0, 0, "above|below"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // Deleting needs no side, so a second word is accepted and ignored; inserting cannot do
         // without one, and this is checked before anything is sent.
         if (a[0].number == 1) return sendWord(run, kCellDelete, 2, 0);
         if (!a[1].present) return KmvActionResult::failed("row insert needs above or below", 2);
         // Above is 2 and below is 3. The column action uses 0 and 1 of the same event.
         return sendWord(run, kCellInsert, 2, a[1].number == 0 ? 2 : 3);
       }},

      {"column",
       {{A::kChoice, "insert|delete", false, 0, 0, "insert|delete"},
        {A::kChoice, "left|right", true, 0, 0, "left|right"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // The same event as for a row, with 1 for the column axis.
         if (a[0].number == 1) return sendWord(run, kCellDelete, 2, 1);
         if (!a[1].present) return KmvActionResult::failed("column insert needs left or right", 2);
         return sendWord(run, kCellInsert, 2, a[1].number == 0 ? 0 : 1);
       }},

      {"merge",
       {},
       [](KmvScriptContext& run, const KmvArgs&) {
         // A workbook merges its selected cells (ISheetMergeCell); other
         // documents the selected cells of their table.
         if (KmvOnWorkbook(run)) return sendPlain(run, kSheetMerge);
         return sendPlain(run, kCellMerge);
       }},

      {"split",
       {{A::kInteger, "ROWS", false, 1, 50}, {A::kInteger, "COLS", false, 1, 50}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         RawRecord r(kCellSplit);
         // The counts start at +4 here, not at +2 as in the record that creates a table.
         r.put16(4, static_cast<uint16_t>(a[0].number));
         r.put16(6, static_cast<uint16_t>(a[1].number));
         return run.send(r.bytes);
       }},

      {"equal",
       {{A::kChoice, "rows|columns", false, 0, 0, "rows|columns"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // Equal rows means equal heights and equal columns means equal widths.
         return sendPlain(run, a[0].number == 0 ? kEqualHeights : kEqualWidths);
       }},

      {"border",
       {{A::kWord, "MASK|outline|inner|none"},
        {A::kInteger, "STYLE", true, 0, 21},
        {A::kWord, "COLOUR", true}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // A workbook's lines by name: the outline or the inner lines of
         // the selection, thin and black, or none at all.
         static const char* const kNamed[] = {"outline", "inner", "none"};
         // In the order of kNamed: the four low bits are the outer edges, the next two the inner
         // lines, and none is an empty mask with line type 0.
         static const int32_t kMasks[] = {0x0F, 0x30, 0};
         for (int i = 0; i < 3; ++i) {
           if (a[0].text != kNamed[i]) continue;
           if (a[1].present || a[2].present) return KmvActionResult::failed("border " + a[0].text + " takes nothing more", 2);
           // Flags 0x600, black and a width of 20 are the same for the three names; only mask and
           // line type change.
           return cellProperty(run, 0x600, kMasks[i], i == 2 ? 0 : 1, 0, 0, 20);
         }
         char* end = nullptr;
         const long mask = std::strtol(a[0].text.c_str(), &end, 10);
         // The number is decimal and must fill the word. The mask is the same one the names stand
         // for, so "15 1 000000" sends what outline sends.
         if (a[0].text.empty() || end == nullptr || *end != 0 || mask < 0 || mask > 255)
           return KmvActionResult::failed("MASK is 0-255, or outline, inner or none", 2);
         if (!a[1].present || !a[2].present) return KmvActionResult::failed("border MASK takes STYLE and COLOUR", 2);
         int32_t colour = 0;
         if (!engineColour(a[2].text, &colour)) return KmvActionResult::failed("COLOUR is RRGGBB", 2);
         // Line type and width (one point) and colour.
         return cellProperty(run, 0x600, static_cast<int32_t>(mask), static_cast<int32_t>(a[1].number), colour, 0, 20);
       }},

      {"border-drag",
       {{A::kChoice, "bottom|right", false, 0, 0, "bottom|right"}, {A::kInteger, "PIXELS", false, -4000, 4000}},
       [](KmvScriptContext& run, const KmvArgs& a) { return KmvBorderDrag(run, a[0].number == 0, a[1].number); }},

      {"cell-fill",
       {{A::kWord, "COLOUR"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         int32_t colour = 0;
         if (!engineColour(a[0].text, &colour)) return KmvActionResult::failed("COLOUR is RRGGBB", 2);
         // The colour goes into the fill field, the fifth value; the line fields stay 0 and flag
         // 0x100 leaves them out of account.
         return cellProperty(run, 0x100, 0, 0, 0, colour, 0);
       }},

      {"table-style",
       {{A::kInteger, "ID", false, 0, 36}, {A::kInteger, "OPTIONS", true, 0, 31}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         RawRecord r(kTableStyle);
         r.put32(4, static_cast<int32_t>(a[0].number));
         r.put32(8, a[1].present ? static_cast<int32_t>(a[1].number) : 0);
         // Tells options given as 0 from options not given, which the word at +8 alone could not.
         r.put32(12, a[1].present ? 1 : 0);
         return run.send(r.bytes);
       }},

      {"bookmark",
       {{A::kChoice, "add|go", false, 0, 0, "add|go"}, {A::kWord, "NAME"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         return bookmark(run, a[0].number == 0 ? 0 : 1, a[1].text);
       }},

      {"save-position",
       {{A::kFlag, "now"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // ISaveBookMark: the position into the engine info file, queued or
         // (`now`, +4 1) at once; either way the host hears (35, 17) with
         // whether it was saved.
         static int32_t saved;
         // The listener overwrites this with the engine's answer. A value still negative after
         // settling means no message arrived.
         saved = -1;
         auto r = cleared<KrBookmarkEvent>(kKrEvSaveBookMark);
         r.nOn = a[0].present ? 1 : 0;
         run.session().setMessageListener([](const KrHostMessageView& m) {
           if (m.nEvent == kKrEvSaveBookMark && m.nCode == 17 && m.pPayload != nullptr)
             std::memcpy(&saved, m.pPayload, sizeof saved);
         });
         // Sent through the session rather than run.send because the raw status is needed: for the
         // save at once, -261 is the expected answer and anything else is the failure.
         const int32_t status = run.session().sendAndSettle(&r);
         run.session().setMessageListener(nullptr);
         // The save at once is not queued: the engine answers -261.
         if (status != (a[0].present ? -261 : 1)) return KmvActionResult::notDone(KmvEngineStatusText(status));
         if (saved < 0) return KmvActionResult::notDone("no save answer arrived");
         std::fprintf(run.out(), "save-position saved %d\n", saved);
         return KmvActionResult::done();
       }},

      {"query",
       {{A::kChoice, "NAME", false, 0, 0, kQueries}, {A::kWord, "ARG", true}, {A::kWord, "ARG2", true}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // The queries are spread over tests and a switch, both going by the position of the name
         // in kQueries. Those tested here return at once and do not reach the common check for
         // numbers further down.
         if (a[0].number == 20) return KmvQuerySlideShow(run);
         if (a[0].number == 22) return KmvQueryTable(run);
         if (a[0].number == 25) return KmvQueryHandles(run);
         if (a[0].number == 26) return KmvQueryShape(run);
         if (a[0].number == 27) return KmvQueryObject(run);
         if (a[0].number == 28) return KmvQueryObjects(run);
         if (a[0].number == 29) return queryMarking(run, a[1], a[2]);
         if (a[0].number == 30) return queryPen(run);
         if (a[0].number == 32) return queryPenData(run);
         if (a[0].number == 33) return KmvQueryObjectInfo(run);
         if (a[0].number == 34) return KmvQueryPaper(run);
         if (a[0].number == 35) return KmvQueryFonts(run);
         if (a[0].number == 36) return KmvQueryGuides(run);
         if (a[0].number == 37) return KmvQueryDocState(run);
         if (a[0].number == 38) return KmvQueryCellLine(run);
         if (a[0].number == 42) return KmvQueryEditState(run);
         if (a[0].number == 43) return KmvQueryImage(run);
         if (a[0].number == 44) return KmvQueryShades(run);
         if (a[0].number == 45) return KmvQuerySlideArea(run);
         if (a[0].number == 46) return queryScreenPos(run);
         if (a[0].number == 47) return KmvQueryChartAxes(run);
         if (a[0].number == 48) return KmvQueryChartLabels(run);
         if (a[0].number == 49) return KmvQueryChartFonts(run);
         if (a[0].number == 50) return queryScrollInfo(run);
         if (a[0].number == 51) return queryBorders(run);
         if (a[0].number == 52) return queryLasso(run);
         if (a[0].number == 53) return queryChartEffect(run);
         if (a[0].number == 54) return KmvQueryEditStatus(run);
         if (a[0].number >= 39 && a[0].number <= 41) {
           // These three need one number, checked here because they return before the common
           // check.
           if (!isNumber(a[1])) return KmvActionResult::notDone("it needs a number");
           const int32_t n = static_cast<int32_t>(number(a[1]));
           return a[0].number == 39 ? KmvQueryStyle(run, n)
                  : a[0].number == 40 ? KmvQueryAnimations(run, n)
                                      : KmvQueryTransition(run, n);
         }
         if (a[0].number == 31) {
           if (a[1].present && a[1].text != "kind") return KmvActionResult::notDone("attributes takes only kind");
           return KmvQueryGrapAttr(run, a[1].present);
         }
         if (a[0].number == 21) {
           char* end = nullptr;
           const long n = a[1].present ? std::strtol(a[1].text.c_str(), &end, 10) : 0;
           // A slide number may be larger than the 65535 of isNumber, so it is converted here. end
           // stays null when no argument was given, and that must be ruled out before it is
           // followed.
           if (!a[1].present || end == nullptr || *end != '\0' || n < 1 || n > INT_MAX) {
             return KmvActionResult::failed("query slide: N is not a slide number", 2);
           }
           return KmvQuerySlide(run, static_cast<int32_t>(n));
         }
         if (a[0].number == 23) {
           // query video [X Y]: the selected video, or the one under a point.
           if (a[1].present != a[2].present || (a[1].present && (!isNumber(a[1]) || !isNumber(a[2])))) {
             return KmvActionResult::notDone("video needs both X and Y or neither");
           }
           return KmvQueryVideo(run, a[1].present, static_cast<int32_t>(number(a[1])),
                                static_cast<int32_t>(number(a[2])));
         }
         if (a[0].number == 24) {
           if (!isNumber(a[1]) || !isNumber(a[2])) return KmvActionResult::notDone("dualpos needs X Y");
           return KmvQueryDualPosition(run, static_cast<int32_t>(number(a[1])), static_cast<int32_t>(number(a[2])));
         }
         KmvSession& s = run.session();
         KmvEngine& e = run.engine();
         const long which = a[0].number;
         const int wanted = queryNumbers(which);
         // The queries in the switch convert their arguments with number, which turns a bad one
         // into 0; this check stops such a word before it could be read as page 0.
         if ((wanted >= 1 && !isNumber(a[1])) || (wanted >= 2 && !isNumber(a[2]))) {
           return KmvActionResult::notDone(which == 15 ? "touch needs X Y" : "it needs a page number");
         }
         switch (which) {
           case 0:
             std::fprintf(run.out(), "pages %d\n", s.pageCount());
             break;
           case 1:
             std::fprintf(run.out(), "page %d\n", s.currentPage());
             break;
           case 2:
             // Whole percent: a zoom of 12550 prints 125.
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
             {
               // Either source is enough. The editor's flag is read first, and the PDF's own may
               // raise it to 1 but not take it back.
               int modified = e.KrDocumentModified_Editor() == 1 ? 1 : 0;
               // An open PDF tells its own changes (annotations made or removed).
               using Updated = int32_t (*)();
               auto pdf = reinterpret_cast<Updated>(run.engine().symbol("KrIsPDFUpdated"));
               if (pdf != nullptr && pdf() == 1) modified = 1;
               std::fprintf(run.out(), "modified %d\n", modified);
             }
             break;
           case 5: {
             // A workbook's selection is its cells; other documents' the
             // selected text.
             if (KmvOnWorkbook(run)) return KmvQuerySelection(run);
             using MarkFn = int32_t (*)(char*, int32_t);
             auto mark = reinterpret_cast<MarkFn>(e.symbol("KrGetMarkString_Editor"));
             if (mark == nullptr) {
               return KmvActionResult::notDone("the library has no KrGetMarkString_Editor");
             }
             // One MiB, on the heap because of its size. The engine is told the full length, and
             // the last byte is set to zero afterwards so that a text filling the buffer still
             // ends inside it.
             std::vector<char> text(1 << 20, 0);
             if (mark(text.data(), static_cast<int32_t>(text.size())) != 1) text[0] = 0;
             text.back() = 0;
             // An empty selection prints nothing after the word, not the dash of the other text
             // queries.
             std::fprintf(run.out(), "selection %s\n", oneLine(text.data()).c_str());
             break;
           }
           case 6:
             return KmvQuerySheets(run);
           case 7:
             return KmvQueryCell(run);
           case 8:
             return KmvQueryComment(run, a[1].present && a[1].text == "all");
           case 9:
             if (!a[1].present) return KmvActionResult::failed("filter-items needs a column", 2);
             return KmvQueryFilterItems(run, a[1].text);
           case 10:
             return KmvQueryChartData(run);
           case 11:
             return KmvQueryPdfAnnotations(run);
           case 12:
             return queryCaret(run);
           case 13:
             return queryChar(run);
           case 14:
             return queryPara(run);
           case 15:
             return queryTouch(run, number(a[1]), number(a[2]));
           case 16:
             return queryBookmarks(run);
           case 17:
             return queryLinks(run, number(a[1]));
           case 18:
             return queryPageText(run, number(a[1]));
           case 19:
             return queryConfig(run);
           default:
             break;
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

      {"pdf-text-rect",
       {{A::kInteger, "PAGE", false, 1, INT_MAX},
        {A::kInteger, "MODE", false, 0, 3},
        {A::kInteger, "LEFT", false, 0, 1000000},
        {A::kInteger, "TOP", false, 0, 1000000},
        {A::kInteger, "RIGHT", false, 0, 1000000},
        {A::kInteger, "BOTTOM", false, 0, 1000000}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // The bounds in the argument list keep these values within 32 bits, so the casts lose
         // nothing.
         const int32_t area[4] = {int32_t(a[2].number), int32_t(a[3].number), int32_t(a[4].number),
                                  int32_t(a[5].number)};
         return KmvPdfTextRect(run, int32_t(a[0].number), int32_t(a[1].number), area);
       }},

      {"outline-goto",
       {{A::kInteger, "K", false, 1, INT_MAX}},
       [](KmvScriptContext& run, const KmvArgs& a) { return KmvOutlineGoto(run, a[0].number); }},

      {"find",
       {{A::kWord, "TEXT"}, {A::kFlag, "back"}, {A::kFlag, "case"}, {A::kFlag, "word"}, {A::kFlag, "whole"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // The flags word and whole mean the same and are joined into one.
         return KmvFind(run, a[0].text, a[1].present, a[2].present, a[3].present || a[4].present);
       }},

      {"select",
       {{A::kInteger, "X1", false, 0, 65535},
        {A::kInteger, "Y1", false, 0, 65535},
        {A::kInteger, "X2", true, 0, 65535},
        {A::kInteger, "Y2", true, 0, 65535, nullptr, true}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // Two numbers select the object under a point, four a PDF area.
         if (!a[2].present) return KmvSelectObject(run, a[0].number, a[1].number);
         return KmvPdfSelect(run, a[0].number, a[1].number, a[2].number, a[3].number);
       }},

      {"long-press",
       {{A::kInteger, "X", false, 0, 65535}, {A::kInteger, "Y", false, 0, 65535}},
       [](KmvScriptContext& run, const KmvArgs& a) { return KmvLongPress(run, a[0].number, a[1].number); }},

      {"fling",
       {{A::kInteger, "VX", false, -100000, 100000}, {A::kInteger, "VY", false, -100000, 100000}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         auto r = cleared<KrFlickEvent>(kKrEvFlick);
         // The two numbers are the speeds along x and y, passed on unchanged, and negative ones
         // fling the other way.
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

      {"annotate",
       {{A::kChoice, "KIND", false, 0, 0, kAnnotateKinds}, {A::kText, "ARGS", true}},
       [](KmvScriptContext& run, const KmvArgs& a) { return annotate(run, a); }},

      {"pen",
       {{A::kChoice, "TOOL", false, 0, 0, kPenTools},
        {A::kWord, "RRGGBB", true},
        {A::kInteger, "WIDTH", true, 1, 14400},
        {A::kInteger, "OPACITY", true, 0, 255}},
       [](KmvScriptContext& run, const KmvArgs& a) { return penTool(run, a); }},

      {"stroke",
       {{A::kText, "X1 Y1 X2 Y2 ..."}},
       [](KmvScriptContext& run, const KmvArgs& a) { return penStroke(run, a[0].text); }},

      {"pen-gesture",
       {{A::kText, "KIND X Y [X2 Y2 [X3]]"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return penGesture(run, a[0].text); }},

      {"chart-rowcol",
       {},
       [](KmvScriptContext& run, const KmvArgs&) {
         // ISetPPTChartRowColChange (event 576): the selected chart's series
         // and items change places.
         RawRecord r(576);
         // The event needs no argument, since it works on the chart that is selected at the time.
         return run.send(r.bytes);
       }},

      {"pointer-reset",
       {},
       [](KmvScriptContext& run, const KmvArgs&) {
         // Event 361: the pointer mode back to 0, the objects deselected.
         RawRecord r(361);
         return run.send(r.bytes);
       }},

      {"slide-show-params",
       {{A::kText, "W1 W2 W3 W4 W5 W6 BYTE REDRAW WORD"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return slideShowParams(run, a[0].text); }},

      {"mark-by-pen",
       {{A::kInteger, "X1", false, 0, 65535}, {A::kInteger, "Y1", false, 0, 65535},
        {A::kInteger, "X2", false, 0, 65535}, {A::kInteger, "Y2", false, 0, 65535}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // ISetMarkingByPen: the text between the points on one line.
         RawRecord r(585);
         // The four numbers fill +4, +8, +12 and +16, that is X1, Y1, X2, Y2.
         for (int i = 0; i < 4; ++i) r.put32(4 + 4 * i, static_cast<int32_t>(a[i].number));
         return run.send(r.bytes);
       }},

      {"pen-drawings",
       {{A::kChoice, "COMMAND", false, 0, 0, "commit|delete-show|delete-free|screen-change|erase-all"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return penDataCommand(run, a[0].number); }},

      {"pen-draw-mode",
       {{A::kInteger, "MODE", false, 0, 255}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // A workbook: 1 keeps the active cell aside, 0 gives it back.
         if (KmvOnWorkbook(run)) {
           if (a[0].number > 1) return KmvActionResult::failed("a workbook's pen draw mode is 0 or 1", 2);
           // Checked against 1 first because the argument list allows up to 255 for the other
           // documents.
           return KmvSheetObjectCommand(run, 13, {double(a[0].number)});
         }
         // KrSetCorvaPenDrawMode: bit 0 makes the lasso pick ink alone.
         using Set = int32_t (*)(int32_t);
         auto set = reinterpret_cast<Set>(run.engine().symbol("KrSetCorvaPenDrawMode"));
         if (set == nullptr) return KmvActionResult::notDone("the library has no KrSetCorvaPenDrawMode");
         // The engine's answer is the only test that a word-processor document is open; the action
         // does not look for itself.
         if (set(static_cast<int32_t>(a[0].number)) != 1) return KmvActionResult::notDone("no word-processor document");
         return KmvActionResult::done();
       }},

      {"marking",
       {{A::kChoice, "COMMAND", false, 0, 0, "select|erase|toggle|colour"}, {A::kWord, "RRGGBB", true}},
       [](KmvScriptContext& run, const KmvArgs& a) { return markingCommand(run, a); }},

      {"save-pages",
       {{A::kWord, "PATH"}, {A::kPages, "FIRST[-LAST]"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // IExportPDF's record: the path and the page numbers; an open PDF
         // saves those pages as a new file. Another document would export
         // them instead, which is export-pdf's.
         const KmvEngine& e = run.engine();
         // An absent KrGetDocType is treated like another kind of document: without knowing that a
         // PDF is open, the same event could start an export.
         if (e.KrGetDocType == nullptr || e.KrGetDocType() != 12) return KmvActionResult::notDone("not a PDF");
         auto r = cleared<KrSaveDocumentEvent>(kKrEvSaveDocument);
         // A path longer than the field is cut but still terminated.
         std::snprintf(r.szPath, sizeof r.szPath, "%s", a[0].text.c_str());
         r.nOne1032 = 1;
         // A range running past the end is shortened: pages 3-9 of a document with five give 3, 4,
         // 5 and a count of 3.
         const int last = std::min(a[1].last, run.session().pageCount());
         int32_t n = 0;
         // The record has room for a fixed number of pages, and the loop stops there even if the
         // range goes on.
         for (int p = a[1].first; p <= last && n < kKrExportPageCapacity; ++p) r.nPages[n++] = p;
         if (n == 0) return KmvActionResult::notDone("no such pages");
         r.nPageCount = n;
         // A save the engine refuses leaves the old target as it was.
         const FileMark before = MarkOf(a[0].text);
         KmvActionResult res = run.send(&r);
         if (res.status != KmvActionResult::kDone) return res;
         // The accepted event does not yet prove that a file was written, so the target is
         // compared with its mark from before the send.
         if (!Rewritten(before, a[0].text)) return KmvActionResult::notDone("the pages were not saved");
         std::fprintf(run.out(), "save-pages: %d pages to %s\n", n, a[0].text.c_str());
         return KmvActionResult::done();
       }},

      {"images-to-pdf",
       {{A::kWord, "PATH"}, {A::kText, "FILE..."}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // The files: the words of the rest of the line.
         std::vector<std::string> files;
         std::istringstream in(a[1].text);
         // Words are split at blanks, so a file name containing one cannot be given here.
         for (std::string word; in >> word;) files.push_back(word);
         if (files.empty()) return KmvActionResult::failed("images-to-pdf PATH FILE...", 2);
         using Job = int32_t (*)(const char*, int32_t, const char* const*);
         auto job = reinterpret_cast<Job>(run.engine().symbol("KrRunImagesToPdfJob"));
         if (job == nullptr) return KmvActionResult::notDone("the library has no KrRunImagesToPdfJob");
         std::vector<const char*> paths;
         // The pointers refer into the strings of files, so they are collected once that list is
         // complete; growing it afterwards could move the strings and leave the pointers dangling.
         for (const std::string& f : files) paths.push_back(f.c_str());
         if (job(a[0].text.c_str(), static_cast<int32_t>(paths.size()), paths.data()) != 1) {
           return KmvActionResult::notDone("the pictures were not written");
         }
         std::fprintf(run.out(), "images-to-pdf: %zu pictures to %s\n", files.size(),
                      a[0].text.c_str());
         return KmvActionResult::done();
       }},

      {"preview",
       {{A::kChoice, "char|border|cell", false, 0, 0, "char|border|cell"}, {A::kWord, "OUT.png"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         return preview(run, int(a[0].number), a[1].text);
       }},

      {"find-next",
       {},
       [](KmvScriptContext& run, const KmvArgs&) { return KmvFindNext(run); }},

      {"replace",
       {{A::kWord, "A"}, {A::kText, "B"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // 1 replaces one occurrence and 2, in the next action, replaces them all; the rest of the
         // call is the same.
         return KmvSearchReplace(run, a[0].text, 1, a[1].text);
       }},

      {"replace-all",
       {{A::kWord, "A"}, {A::kText, "B"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         return KmvSearchReplace(run, a[0].text, 2, a[1].text);
       }},

      {"find-all",
       {{A::kWord, "TEXT"}, {A::kFlag, "case"}, {A::kFlag, "word"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // Two optional flags in a fixed order, letter case first and whole words second, passed
         // on by presence.
         return KmvFindAll(run, a[0].text, a[1].present, a[2].present);
       }},

      {"bold",
       {{A::kFlag, "off"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return KmvSetAttribute(run, 0, !a[0].present); }},

      {"italic",
       {{A::kFlag, "off"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return KmvSetAttribute(run, 1, !a[0].present); }},

      {"underline",
       {{A::kFlag, "off"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return KmvSetAttribute(run, 2, !a[0].present); }},

      {"font",
       {{A::kWord, "FACE"}, {A::kInteger, "SIZE", false, 1, 1638}},
       [](KmvScriptContext& run, const KmvArgs& a) { return KmvSetFont(run, a[0].text, a[1].number); }},

      {"align",
       {{A::kChoice, "left|centre|right|justify", false, 0, 0, "left|centre|right|justify"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return KmvAlign(run, int(a[0].number)); }},

      {"indent",
       {{A::kChoice, "more|less", false, 0, 0, "more|less"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return KmvIndent(run, int(a[0].number)); }},

      {"line-space",
       {{A::kInteger, "PERCENT", false, 10, 600}},
       [](KmvScriptContext& run, const KmvArgs& a) { return KmvLineSpace(run, a[0].number); }},

      {"style",
       {{A::kInteger, "ID", false, 0, 65535}},
       [](KmvScriptContext& run, const KmvArgs& a) { return KmvApplyStyle(run, a[0].number); }},

      {"bullets",
       {{A::kChoice, "on|off", false, 0, 0, "on|off"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return KmvList(run, false, a[0].number == 0); }},

      {"numbering",
       {{A::kChoice, "on|off", false, 0, 0, "on|off"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return KmvList(run, true, a[0].number == 0); }},

      {"case",
       {{A::kChoice, "upper|lower", false, 0, 0, "upper|lower"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return KmvChangeCase(run, int(a[0].number)); }},

      {"read-aloud",
       {{A::kInteger, "N", true, 1, 100000}, {A::kFlag, "back"}, {A::kFlag, "caret"}, {A::kFlag, "reset"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // Without N the limit is 100000, the largest number the argument accepts. The flags come
         // before the count in the call though they follow it in the script.
         return KmvReadAloud(run, a[1].present, a[2].present, a[3].present, a[0].present ? a[0].number : 100000);
       }},

      {"memo",
       {{A::kChoice, "add|list|delete|text", false, 0, 0, "add|list|delete|text"}, {A::kText, "TEXT", true}},
       [](KmvScriptContext& run, const KmvArgs& a) { return KmvMemo(run, int(a[0].number), a[1].text); }},

      {"focus",
       {{A::kChoice, "on|play|off|larger|smaller|faster|slower|prev|next|at", false, 0, 0,
         "on|play|off|larger|smaller|faster|slower|prev|next|at"},
        {A::kInteger, "TOP", true, 0, 65535},
        {A::kInteger, "BOTTOM", true, 0, 65535}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         return KmvFocus(run, int(a[0].number), a[1].number, a[2].number);
       }},

      {"property",
       {{A::kWord, "NAME"}, {A::kInteger, "VALUE", true, -2147483648L, 4294967295L}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // The allowed values cover both the signed and the unsigned 32-bit range, so a colour or
         // mask may be written without a sign. Whether a value was given is passed separately,
         // since 0 is a value too.
         return KmvProperty(run, a[0].text, a[1].present, a[1].number);
       }},

      {"master-page",
       {{A::kChoice, "on|off", false, 0, 0, "on|off"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         using Show = int32_t (*)(int32_t, KmvEngine::EventProcessFn);
         auto show = reinterpret_cast<Show>(run.engine().symbol("KrShowMasterPage"));
         if (show == nullptr) return KmvActionResult::notDone("the library has no KrShowMasterPage");
         // The call bypasses the event queue of send, so the host's callback is handed over and
         // the action settles the engine itself, if the answer was 1.
         const int32_t answer = show(a[0].number == 0 ? 1 : 0, KmvSession::hostCallback());
         std::fprintf(run.out(), "master-page: %d\n", answer);
         if (answer == 1) run.session().settle();
         return KmvActionResult::done();
       }},

      {"play-gif",
       {{A::kChoice, "on|off", false, 0, 0, "on|off"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         using Play = void (*)(int32_t, KmvEngine::EventProcessFn);
         auto play = reinterpret_cast<Play>(run.engine().symbol("KrPlayAniGif"));
         if (play == nullptr) return KmvActionResult::notDone("the library has no KrPlayAniGif");
         // Does not wait for the engine afterwards, unlike the master-page and pivot actions.
         play(a[0].number == 0 ? 1 : 0, KmvSession::hostCallback());
         return KmvActionResult::done();
       }},

      {"pivot",
       {{A::kInteger, "ORIENTATION", false, 0, 255}, {A::kInteger, "WIDTH", false, 1, 100000},
        {A::kInteger, "HEIGHT", false, 1, 100000}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         using Pivot = void* (*)(int32_t, int32_t*, int32_t*, KmvEngine::EventProcessFn);
         auto pivot = reinterpret_cast<Pivot>(run.engine().symbol("KrPivotScreen"));
         if (pivot == nullptr) return KmvActionResult::notDone("the library has no KrPivotScreen");
         int32_t width = static_cast<int32_t>(a[1].number), height = static_cast<int32_t>(a[2].number);
         // Width and height go in as the wanted screen and come back as the size printed below.
         // The image is only tested for being there; its pixels are not read or kept.
         const void* pixels = pivot(static_cast<int32_t>(a[0].number), &width, &height, KmvSession::hostCallback());
         if (pixels == nullptr) {
           std::fprintf(run.out(), "pivot: none\n");
         } else {
           std::fprintf(run.out(), "pivot: image %dx%d\n", width, height);
         }
         // Settles whether or not an image came back, so that work started by the turn is finished
         // before the next action.
         run.session().settle();
         return KmvActionResult::done();
       }},

      {"left-top-offset",
       {{A::kChoice, "on|off", false, 0, 0, "on|off"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         using Set = void (*)(int32_t);
         auto set = reinterpret_cast<Set>(run.engine().symbol("KrSetUseLeftTopScrOffset"));
         if (set == nullptr) return KmvActionResult::notDone("the library has no KrSetUseLeftTopScrOffset");
         set(a[0].number == 0 ? 1 : 0);
         return KmvActionResult::done();
       }},

      {"host-messages",
       {{A::kChoice, "on|off", false, 0, 0, "on|off"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // Null switches the printing off. The setting stays with the session until the next call
         // of this action.
         run.session().printMessages(a[0].number == 0 ? run.out() : nullptr);
         return KmvActionResult::done();
       }},

      {"echo",
       {{A::kText, "TEXT", true}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // Without a text an empty line is printed, which helps to separate parts of the output.
         std::fprintf(run.out(), "%s\n", a[0].text.c_str());
         return KmvActionResult::done();
       }},

      // A workbook's drawing objects (KmvScriptObjects.cpp).
      {"insert-shape",
       {{A::kInteger, "ID", false, -32768, 32767},
        {A::kInteger, "X", true, -1000000, 1000000},
        {A::kInteger, "Y", true, -1000000, 1000000},
        {A::kInteger, "W", true, -1000000, 1000000},
        {A::kInteger, "H", true, -1000000, 1000000},
        {A::kInteger, "ROTATION", true, -2000000000L, 2000000000L},
        {A::kInteger, "STYLE", true, -2000000000L, 2000000000L}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // Arguments are filled from the left, so looking at X and H is enough: H present means Y
         // and W are as well, and X without H means the box is incomplete.
         if (a[1].present != a[4].present) return KmvActionResult::failed("insert-shape takes X Y W H together", 2);
         const int32_t box[4] = {static_cast<int32_t>(a[1].number), static_cast<int32_t>(a[2].number),
                                 static_cast<int32_t>(a[3].number), static_cast<int32_t>(a[4].number)};
         return KmvInsertShape(run, static_cast<int32_t>(a[0].number), box, static_cast<int32_t>(a[5].number),
                               static_cast<int32_t>(a[6].number));
       }},
      {"insert-picture",
       {{A::kText, "PATH"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return KmvInsertPicture(run, a[0].text); }},
      {"replace-picture",
       {{A::kText, "PATH"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return KmvInsertPicture(run, a[0].text, true); }},
      {"insert-pixels",
       {{A::kInteger, "W", false, 1, 4096},
        {A::kInteger, "H", false, 1, 4096},
        {A::kChoice, "rgba|rgb565", false, 0, 0, "rgba|rgb565"},
        {A::kChoice, "new|replace", false, 0, 0, "new|replace"},
        {A::kInteger, "SHOWN_W", true, 0, 32767},
        {A::kInteger, "SHOWN_H", true, 0, 32767}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         if (a[4].present != a[5].present) return KmvActionResult::failed("insert-pixels takes SHOWN_W SHOWN_H together", 2);
         return KmvInsertPixels(run, static_cast<int32_t>(a[0].number), static_cast<int32_t>(a[1].number),
                                a[2].number == 0 ? 1 : 2, a[3].number == 1, static_cast<int32_t>(a[4].number),
                                static_cast<int32_t>(a[5].number));
       }},
      {"insert-textbox",
       {{A::kText, "TEXT", true}},
       [](KmvScriptContext& run, const KmvArgs& a) { return KmvInsertTextBox(run, a[0].text); }},
      {"pen-data",
       {{A::kChoice, "delete|hide|show", false, 0, 0, "delete|hide|show"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // The index is the command's value: 0 deletes, 1 hides, 2 shows.
         return KmvSheetObjectCommand(run, 7, {static_cast<double>(a[0].number)});
       }},
      {"draw-by-hand",
       {{A::kChoice, "scribble|freeform|curve|off", false, 0, 0, "scribble|freeform|curve|off"},
        {A::kInteger, "STYLE", true, 1, 66}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // The three tools are numbered from 110: scribble 110, freeform 111, curve 112. Off is 0
         // and has to be picked out first, as the sum would make it 113.
         const double id = a[0].number == 3 ? 0.0 : 110.0 + static_cast<double>(a[0].number);
         return KmvSheetObjectCommand(run, 8, {id, a[1].present ? static_cast<double>(a[1].number) : 1.0});
       }},
      {"snap-to-grid",
       {{A::kChoice, "on|off", false, 0, 0, "on|off"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         return KmvSheetObjectCommand(run, 9, {a[0].number == 0 ? 1.0 : 0.0});
       }},
      {"select-object",
       {{A::kInteger, "N", false, 1, 1 << 30}, {A::kChoice, "add", true, 0, 0, "add"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // Objects are numbered from 1 in scripts and from 0 in the command. A second value is
         // sent only with add; without it the command gets the number alone.
         if (a[1].present) return KmvSheetObjectCommand(run, 1, {static_cast<double>(a[0].number - 1), 1});
         return KmvSheetObjectCommand(run, 1, {static_cast<double>(a[0].number - 1)});
       }},
      {"resize-object",
       {{A::kInteger, "HANDLE", false, 0, 7},
        {A::kInteger, "DX", false, -1000000, 1000000},
        {A::kInteger, "DY", false, -1000000, 1000000}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // The handle comes first and the two distances follow; the command takes its values as
         // doubles, hence the casts.
         return KmvSheetObjectCommand(run, 3, {static_cast<double>(a[0].number), static_cast<double>(a[1].number),
                                               static_cast<double>(a[2].number)});
       }},
      {"rotate-object",
       {{A::kInteger, "DEGREES", false, -2000000000L, 2000000000L}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         return KmvSheetObjectCommand(run, 4, {static_cast<double>(a[0].number)});
       }},
      {"crop-object",
       {{A::kInteger, "L", false, -1000, 100},
        {A::kInteger, "T", false, -1000, 100},
        {A::kInteger, "R", false, -1000, 100},
        {A::kInteger, "B", false, -1000, 100}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // Percentages of the picture.
         return KmvSheetObjectCommand(run, 5, {a[0].number / 100.0, a[1].number / 100.0, a[2].number / 100.0,
                                               a[3].number / 100.0});
       }},
  });
  return table;
}
