// The script actions that edit an open workbook: cell entry, rows and
// columns, clearing, sizes and protection (merge, copy and paste are the
// document actions of KmvScriptActions.cpp, which serve workbooks too). Each builds the
// sheet-event records the host's ISheet* and ICharInput functions build
// (the cell or line named first goes through the caret keys, as `cell`
// does).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "interface/KrGUIEventRecords.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "sheet/frame/xlsHostClipboardRecord.h"
#include "viewer/sheet/ViewerSheetEvents.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvScriptDocQueries.h"
#include "tools/kmvhost/KmvScriptRun.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

using A = KmvArg;

// Sheet event types.
constexpr uint16_t kProtection = 776;    // 8 bytes, no payload
constexpr uint16_t kInsertRows = 778;    // 8 bytes: +2 count, +4 0 insert / 1 delete
constexpr uint16_t kInsertColumns = 779;
constexpr uint16_t kRowSize = 782;       // 8 bytes: +2 size, +5 automatic fit
constexpr uint16_t kColumnSize = 783;
constexpr uint16_t kClearAll = 784;      // 785 formats, 786 contents
constexpr uint16_t kInputField = 789;    // 8 bytes: +2 and +4 the code (0 confirms)
constexpr uint16_t kCharInput = 793;     // 8 bytes: +4 the character
constexpr uint16_t kAutoSum = 771;       // 8 bytes: +2 the function
constexpr uint16_t kFreeze = 774;        // 8 bytes, no payload
constexpr uint16_t kPageBreak = 775;     // 8 bytes, no payload
constexpr uint16_t kInsertCells = 777;   // 8 bytes: +2 direction, +4 0 insert / 1 delete
constexpr uint16_t kSheetFocus = 788;    // 8 bytes, no payload
constexpr uint16_t kWrap = 792;          // 8 bytes: +4 1 to record the step for undo

struct Record8 {
  uint8_t bytes[64] = {};
  explicit Record8(uint16_t type) { put16(0, type); }
  void put16(int at, uint32_t v) {
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void put32(int at, int32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  }
};

// UTF-8 into UTF-16 units (a broken sequence gives U+FFFD).
std::vector<uint16_t> Units(const std::string& text) {
  std::vector<uint16_t> out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    uint32_t cp = 0xFFFD;
    size_t n = 1;
    if (b < 0x80) {
      cp = b;
    } else if ((b >> 5) == 6 && i + 1 < text.size()) {
      cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      n = 2;
    } else if ((b >> 4) == 14 && i + 2 < text.size()) {
      cp = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
      n = 3;
    } else if ((b >> 3) == 30 && i + 3 < text.size()) {
      cp = ((b & 0x07u) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(text[i + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(text[i + 3]) & 0x3Fu);
      n = 4;
    }
    i += n;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<uint16_t>(cp));
    }
  }
  return out;
}

KmvActionResult Enter(KmvScriptContext& run, const std::string& text) {
  for (uint16_t unit : Units(text)) {
    Record8 r(kCharInput);
    r.put32(4, unit);
    const KmvActionResult sent = run.send(r.bytes);
    if (sent.status != KmvActionResult::kDone) return sent;
  }
  Record8 confirm(kInputField);
  confirm.put16(2, 0);
  confirm.put32(4, 0);
  run.session().forgetEditAnswer();
  const KmvActionResult sent = run.send(confirm.bytes);
  if (sent.status != KmvActionResult::kDone) return sent;
  // A refused entry (a formula that does not parse, a text too long) leaves
  // the input open: it is cancelled, so that the next action starts from a
  // closed input, and the engine's answer is the action's.
  const int32_t answer = run.session().editAnswer(kInputField, 1);
  if (answer == 1) return sent;
  Record8 cancel(kInputField);
  cancel.put16(2, 1);
  cancel.put32(4, 1);
  run.send(cancel.bytes);
  return KmvActionResult::notDone("the entry was refused: " + KmvEngineStatusText(answer));
}

// A row number (1-based) or column letters as the first cell of its line.
bool LineCell(const std::string& line, bool rows, std::string* cell) {
  if (line.empty()) return false;
  for (char c : line)
    if (rows ? !(c >= '0' && c <= '9') : !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  *cell = rows ? "A" + line : line + "1";
  int r1, c1, r2, c2;
  return KmvParseCellRange(*cell, &r1, &c1, &r2, &c2);
}

KmvActionResult Lines(KmvScriptContext& run, const KmvArgs& a, bool rows, bool insert) {
  std::string cell;
  if (!LineCell(a[0].text, rows, &cell))
    return KmvActionResult::failed(std::string("not a ") + (rows ? "row: " : "column: ") + a[0].text, 2);
  const KmvActionResult selected = KmvSelectCells(run, cell);
  if (selected.status != KmvActionResult::kDone) return selected;
  Record8 r(rows ? kInsertRows : kInsertColumns);
  r.put16(2, static_cast<uint32_t>(a[1].present ? a[1].number : 1));
  r.bytes[4] = insert ? 0 : 1;
  return run.send(r.bytes);
}

KmvActionResult Size(KmvScriptContext& run, const KmvArgs& a, bool rows) {
  std::string cell;
  if (!LineCell(a[0].text, rows, &cell))
    return KmvActionResult::failed(std::string("not a ") + (rows ? "row: " : "column: ") + a[0].text, 2);
  const KmvActionResult selected = KmvSelectCells(run, cell);
  if (selected.status != KmvActionResult::kDone) return selected;
  Record8 r(rows ? kRowSize : kColumnSize);
  // Row heights go to the host's call in points.
  r.put16(2, static_cast<uint32_t>(rows ? a[1].number / 20 : a[1].number));
  return run.send(r.bytes);
}

// `row-fit ROW` / `col-fit COL`: the row (column) selected, then the same
// call with its automatic-fit flag (+5) set: it takes its contents' size.
KmvActionResult Fit(KmvScriptContext& run, const KmvArgs& a, bool rows) {
  std::string cell;
  if (!LineCell(a[0].text, rows, &cell))
    return KmvActionResult::failed(std::string("not a ") + (rows ? "row: " : "column: ") + a[0].text, 2);
  const KmvActionResult selected = KmvSelectCells(run, cell);
  if (selected.status != KmvActionResult::kDone) return selected;
  Record8 r(rows ? kRowSize : kColumnSize);
  r.bytes[5] = 1;
  return run.send(r.bytes);
}

// `insert-cells|delete-cells RANGE right|down|rows|cols`: the range
// selected (as `cell`), then ISheetInsertCell with the direction (0 right,
// 1 down, 2 whole rows, 3 whole columns).
KmvActionResult Cells(KmvScriptContext& run, const KmvArgs& a, bool insert) {
  const KmvActionResult selected = KmvSelectCells(run, a[0].text);
  if (selected.status != KmvActionResult::kDone) return selected;
  Record8 r(kInsertCells);
  r.put16(2, static_cast<uint32_t>(a[1].number));
  r.bytes[4] = insert ? 0 : 1;
  return run.send(r.bytes);
}

// A command of the type alone, no payload.
KmvActionResult SendBare(KmvScriptContext& run, uint16_t type) {
  Record8 r(type);
  return run.send(r.bytes);
}

// `sheet-info`: the current sheet's record as the host reads it
// (KrGetSheetInfo): `sheet-info protected P frozen F page-breaks B`.
KmvActionResult SheetInfo(KmvScriptContext& run) {
  auto info = reinterpret_cast<int32_t (*)(void*, int32_t)>(run.engine().symbol("KrGetSheetInfo"));
  auto current = reinterpret_cast<int32_t (*)()>(run.engine().symbol("KrGetCurrentSheetIndex"));
  if (info == nullptr || current == nullptr) return KmvActionResult::notDone("the library has no KrGetSheetInfo");
  KrSheetInfoRecord record;
  std::memset(&record, 0, sizeof record);
  if (info(&record, current()) != 1) return KmvActionResult::notDone("the engine shows no sheet");
  std::fprintf(run.out(), "sheet-info protected %d frozen %d page-breaks %d\n", record.bProtectSheet, record.bFreeze,
               record.bPageBreak);
  return KmvActionResult::done();
}

KmvActionResult Protect(KmvScriptContext& run, bool on) {
  auto info = reinterpret_cast<int32_t (*)(void*, int32_t)>(run.engine().symbol("KrGetSheetInfo"));
  auto current = reinterpret_cast<int32_t (*)()>(run.engine().symbol("KrGetCurrentSheetIndex"));
  if (info == nullptr || current == nullptr) return KmvActionResult::notDone("the library has no KrGetSheetInfo");
  KrSheetInfoRecord record;
  std::memset(&record, 0, sizeof record);
  if (info(&record, current()) != 1) return KmvActionResult::notDone("the engine shows no sheet");
  if ((record.bProtectSheet != 0) == on) return KmvActionResult::done();
  Record8 r(kProtection);
  return run.send(r.bytes);
}

KmvActionResult SheetTabCommand(KmvScriptContext& run, const std::string& verb, const std::string& name) {
  // ISheetEdit's record: +2 the sub-command, +4 the name (93 bytes at
  // most), +98 the tab, +100 and +102 a move's count and target tab, +104
  // the copy flag.
  constexpr uint16_t kSheetEdit = 773;
  auto current = reinterpret_cast<int32_t (*)()>(run.engine().symbol("KrGetCurrentSheetIndex"));
  if (current == nullptr) return KmvActionResult::notDone("the library has no KrGetCurrentSheetIndex");
  uint8_t record[128] = {};
  record[0] = static_cast<uint8_t>(kSheetEdit);
  record[1] = static_cast<uint8_t>(kSheetEdit >> 8);
  int sub = 0, tab = current(), to = 0;
  if (verb == "move") {
    // The tab (1-based) the current sheet goes to.
    char* end = nullptr;
    const long n = std::strtol(name.c_str(), &end, 10);
    if (name.empty() || end == nullptr || *end != 0 || n < 1 || n > 0xFFFF)
      return KmvActionResult::failed("sheet-tab move takes the tab it goes to (from 1): " + name, 2);
    sub = 4, to = static_cast<int>(n - 1);
  } else if (verb == "add") {
    sub = 0, tab = 0xFFFF;
  } else if (verb == "rename") {
    sub = 3;
  } else if (verb == "delete") {
    sub = 2;
  } else {
    return KmvActionResult::failed("sheet-tab takes add, rename, delete or move: " + verb, 2);
  }
  if (verb != "delete" && verb != "move" && name.size() > 93) return KmvActionResult::failed("a sheet name has at most 93 bytes", 2);
  record[2] = static_cast<uint8_t>(sub);
  if (verb != "move") std::memcpy(record + 4, name.data(), std::min<size_t>(name.size(), 93));
  record[98] = static_cast<uint8_t>(tab);
  record[99] = static_cast<uint8_t>(tab >> 8);
  if (verb == "move") {
    // +100 the count of sheets (the current one), +102 the tab it goes to.
    record[100] = 1;
    record[102] = static_cast<uint8_t>(to);
    record[103] = static_cast<uint8_t>(to >> 8);
  }
  return run.send(record);
}

bool SameWord(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

// A colour written RRGGBB (an optional '#'): false for anything else.
bool HexColour(const std::string& text, uint32_t* out) {
  const char* p = text.c_str();
  if (*p == '#') ++p;
  if (std::strlen(p) != 6) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(p, &end, 16);
  if (end == nullptr || *end != 0) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

// `format font|fill|number VALUE` (and `format align`).
KmvActionResult Format(KmvScriptContext& run, long what, const std::string& value) {
  static const char* const kAlign[] = {"left", "center", "right", "justify", "top", "middle", "bottom"};
  switch (what) {
    case 0:
      for (uint16_t i = 0; i < 7; ++i)
        if (SameWord(value, kAlign[i])) {
          // The paragraph-alignment events 265-271 (IParagraphAlign).
          Record8 r(static_cast<uint16_t>(265 + i));
          return run.send(r.bytes);
        }
      return KmvActionResult::failed("format align takes left|center|right|justify|top|middle|bottom: " + value, 2);
    case 1: {
      // ISetFontAttribute's record: +2 the face, +34 the size, +36 the
      // underline type, +40 the style word, +44 the mask, +48 the colour
      // (red in the low byte), +60 the mask again.
      struct Attribute {
        const char* word;
        uint32_t style, mask;
      };
      static const Attribute kAttributes[] = {
          {"bold", 0x400, 0x20},     {"italic", 0x200, 0x40},   {"underline", 0x100, 0x80},
          {"strikeout", 0x80, 0x100}, {"superscript", 1, 0x2000}, {"subscript", 2, 0x1000},
          {"plain", 0, 0x20 | 0x40 | 0x80 | 0x100}};
      uint8_t record[72] = {};
      Record8 head(307);
      std::memcpy(record, head.bytes, 2);
      auto put32 = [&record](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) record[at + i] = static_cast<uint8_t>(v >> (8 * i));
      };
      uint32_t style = 0, mask = 0, colour = 0;
      bool known = false;
      for (const Attribute& attribute : kAttributes)
        if (SameWord(value, attribute.word)) style = attribute.style, mask = attribute.mask, known = true;
      if (!known && HexColour(value, &colour)) {
        mask = 0x4000;
        put32(48, ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF));
      } else if (!known && !value.empty() && value.find_first_not_of("0123456789") == std::string::npos) {
        const long points = std::strtol(value.c_str(), nullptr, 10);
        if (points < 1 || points > 409) return KmvActionResult::failed("a font size is 1-409 points", 2);
        mask = 0x4;
        record[34] = static_cast<uint8_t>(points);
        record[35] = static_cast<uint8_t>(points >> 8);
      } else if (!known) {
        if (value.empty() || value.size() > 31) return KmvActionResult::failed("a face name has 1-31 bytes", 2);
        mask = 0x3;
        std::memcpy(record + 2, value.data(), value.size());
      }
      record[36] = 1;  // a single underline
      put32(40, style);
      put32(44, mask);
      put32(60, mask);
      return run.send(record);
    }
    case 2: {
      // The colour event (768): +2 1 for the fill, +4 the colour 0xRRGGBB
      // (all ones: no fill).
      uint32_t colour = 0xFFFFFFFFu;
      if (!SameWord(value, "none") && !HexColour(value, &colour))
        return KmvActionResult::failed("format fill takes RRGGBB or none: " + value, 2);
      Record8 r(768);
      r.put16(2, 1);
      r.put32(4, static_cast<int32_t>(colour));
      return run.send(r.bytes);
    }
    default: {
      // The number-format request (806): +2 the category, +4 decimals, +6
      // the thousands separator, +10 the negative style, +20 record undo.
      static const char* const kCategories[] = {"general", "number", "currency", "accounting", "date",
                                                "time",    "percent", "fraction", "scientific", "text"};
      std::string name = value;
      long decimals = 2;
      const size_t colon = value.find(':');
      if (colon != std::string::npos) {
        name = value.substr(0, colon);
        char* end = nullptr;
        decimals = std::strtol(value.c_str() + colon + 1, &end, 10);
        if (end == nullptr || *end != 0 || decimals < 0 || decimals > 30)
          return KmvActionResult::failed("decimals are 0-30: " + value, 2);
      }
      for (uint32_t i = 0; i < 10; ++i)
        if (SameWord(name, kCategories[i])) {
          Record8 r(806);
          r.put16(2, i);
          r.put16(4, static_cast<uint32_t>(decimals));
          r.put16(6, i == 1 ? 1 : 0);
          r.put16(10, 3);
          r.bytes[20] = 1;
          return run.send(r.bytes);
        }
      return KmvActionResult::failed(
          "format number takes general|number|currency|accounting|date|time|percent|fraction|scientific|text[:DECIMALS]: " +
              value,
          2);
    }
  }
}

// `autosum [sum|max|min|average|count]`: the AutoSum event (771, +2 the
// function) for the selection; the formula it wrote is printed.
KmvActionResult AutoSum(KmvScriptContext& run, int32_t function) {
  Record8 r(kAutoSum);
  r.put16(2, static_cast<uint32_t>(function));
  const int32_t status = run.session().sendAndSettle(r.bytes);
  // 17: a single cell took the suggested formula; 1: the selection's totals.
  if (status != 1 && status != 17) return KmvActionResult::notDone("no AutoSum was written");
  auto formula = reinterpret_cast<int32_t (*)(char*, int32_t)>(run.engine().symbol("KrGetAutoSumFormula"));
  if (formula == nullptr) return KmvActionResult::notDone("the library has no AutoSum query");
  char text[512] = {};
  if (formula(text, sizeof text) <= 0) return KmvActionResult::notDone("no AutoSum was written");
  std::fprintf(run.out(), "autosum =%s\n", text);
  return KmvActionResult::done();
}

// `name-box [REF|NAME]`: goes to the reference or defined name first when
// one is given; prints the name box's text.
KmvActionResult NameBox(KmvScriptContext& run, const KmvArgs& a) {
  auto get = reinterpret_cast<int32_t (*)(char*, int32_t)>(run.engine().symbol("KrGetNameBoxText"));
  auto set = reinterpret_cast<int32_t (*)(const char*)>(run.engine().symbol("KrSetNameBoxText"));
  if (get == nullptr || set == nullptr) return KmvActionResult::notDone("the library has no name box");
  if (a[0].present && set(a[0].text.c_str()) != 1)
    return KmvActionResult::notDone("the name box names nothing here: " + a[0].text);
  char text[512] = {};
  if (get(text, sizeof text) < 0) return KmvActionResult::notDone("no workbook is open");
  std::fprintf(run.out(), "name-box %s\n", text);
  return KmvActionResult::done();
}

// `sparkline REF`: selects the cell (as `cell` does) and prints the sparkline there (the
// host's sparkline record): its cell, type, data range, empty cells, the
// points marked, the axis settings and the line weight.
KmvActionResult Sparkline(KmvScriptContext& run, const std::string& ref) {
  auto info = reinterpret_cast<int32_t (*)(void*)>(run.engine().symbol("KrGetSparklineInfo"));
  if (info == nullptr) return KmvActionResult::notDone("the library has no sparkline query");
  const KmvActionResult selected = KmvSelectCells(run, ref);
  if (selected.status != KmvActionResult::kDone) return selected;
  uint8_t r[224] = {};
  if (info(r) != 1) return KmvActionResult::notDone("no sparkline at " + ref);
  auto text = [&r](int at) { return std::string(reinterpret_cast<const char*>(r + at), strnlen(reinterpret_cast<const char*>(r + at), 93)); };
  auto real = [&r](int at) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | r[at + i];
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  };
  static const char* const kTypes[] = {"line", "column", "win-loss"};
  const uint16_t type = static_cast<uint16_t>(r[2] | (r[3] << 8));
  const char* empty = (r[192] & 4) != 0 ? "span" : (r[192] & 2) != 0 ? "zero" : "gap";
  std::string points;
  static const char* const kPoints[] = {"markers", "negative", "last", "low", "first", "high"};
  for (int i = 0; i < 6; ++i)
    if ((r[193] & (1 << i)) != 0) points += std::string(points.empty() ? "" : ",") + kPoints[i];
  static const char* const kAxis[] = {"individual", "group", "custom"};
  auto axisType = [&r](int shift) { return (r[194] >> shift) & 2 ? 1 : (r[194] >> shift) & 4 ? 2 : 0; };
  const int minType = axisType(2), maxType = axisType(5);
  std::fprintf(run.out(), "sparkline %s type %s range %s empty %s%s points %s axis %s%s min %s", text(4).c_str(),
               type < 3 ? kTypes[type] : "?", text(98).c_str(), empty, (r[192] & 8) != 0 ? " hidden" : "",
               points.empty() ? "none" : points.c_str(), (r[194] & 1) != 0 ? "shown" : "none",
               (r[194] & 2) != 0 ? " right-to-left" : "", kAxis[minType]);
  if (minType == 2) std::fprintf(run.out(), " %g", real(216));
  std::fprintf(run.out(), " max %s", kAxis[maxType]);
  if (maxType == 2) std::fprintf(run.out(), " %g", real(208));
  std::fprintf(run.out(), " weight %g\n", real(200));
  return KmvActionResult::done();
}

// `hyperlink REF|object TARGET [TEXT]`: the cell (or the selected drawing
// object) takes the link (the host's ISetSheetHyperLinkInfo), then prints what the engine answers for it:
// `hyperlink REF kind K text "TEXT" address ADDRESS`. The engine keeps the
// address; nothing is opened.
KmvActionResult Hyperlink(KmvScriptContext& run, const KmvArgs& a) {
  auto info = reinterpret_cast<int32_t (*)(int32_t*, char*, char*)>(run.engine().symbol("KrGetHyperLinkInfo_Sheet"));
  if (info == nullptr) return KmvActionResult::notDone("the library has no hyperlink query");
  // `object` keeps the drawing object selected: the link goes to it.
  if (a[0].text != "object") {
    const KmvActionResult selected = KmvSelectCells(run, a[0].text);
    if (selected.status != KmvActionResult::kDone) return selected;
  }
  std::vector<uint8_t> r(4180, 0);
  r[0] = 849 & 0xFF, r[1] = 849 >> 8;
  const std::string text = a[2].present ? a[2].text : std::string();
  std::memcpy(&r[2], text.data(), std::min<size_t>(text.size(), 2082));
  if (a[1].text != "-") std::memcpy(&r[2085], a[1].text.data(), std::min<size_t>(a[1].text.size(), 2082));
  const KmvActionResult sent = run.send(r.data());
  if (sent.status != KmvActionResult::kDone) return sent;
  int32_t kind = 0;
  std::vector<char> shown(2083, 0), address(2083, 0);
  // An empty target takes the link off.
  if (info(&kind, shown.data(), address.data()) != 1) {
    if (a[1].text != "-") return KmvActionResult::notDone("no hyperlink at " + a[0].text);
    std::fprintf(run.out(), "hyperlink %s none\n", a[0].text.c_str());
    return KmvActionResult::done();
  }
  std::fprintf(run.out(), "hyperlink %s kind %d text \"%s\" address %s\n", a[0].text.c_str(), kind, shown.data(),
               address.data());
  return KmvActionResult::done();
}

// `comment REF TEXT`: the cell takes the comment (ISheetInsertCommentText),
// then prints it as the engine answers it: `comment REF "TEXT"`.
KmvActionResult Comment(KmvScriptContext& run, const KmvArgs& a) {
  auto get = reinterpret_cast<int32_t (*)(char*)>(run.engine().symbol("KrGetCommentText"));
  if (get == nullptr) return KmvActionResult::notDone("the library has no comment query");
  const KmvActionResult selected = KmvSelectCells(run, a[0].text);
  if (selected.status != KmvActionResult::kDone) return selected;
  std::vector<uint8_t> r(1552, 0);
  r[0] = 800 & 0xFF, r[1] = 800 >> 8;
  const size_t n = std::min<size_t>(a[1].text.size(), 1536);
  r[2] = static_cast<uint8_t>(n), r[3] = static_cast<uint8_t>(n >> 8);
  std::memcpy(&r[4], a[1].text.data(), n);
  const KmvActionResult sent = run.send(r.data());
  if (sent.status != KmvActionResult::kDone) return sent;
  std::vector<char> text(1537, 0);
  if (get(text.data()) != 1) return KmvActionResult::notDone("no comment at " + a[0].text);
  std::fprintf(run.out(), "comment %s \"%s\"\n", a[0].text.c_str(), text.data());
  return KmvActionResult::done();
}

// The seven formula range colours as the host gives them (event 841): red,
// green, blue words at +4, one per colour, from "RRGGBB,RRGGBB,..." (fewer
// than seven keep the rest black, as a host's short array does).
KmvActionResult FormulaRangeColors(KmvScriptContext& run, const std::string& list) {
  std::vector<uint8_t> r(32, 0);
  r[0] = 841 & 0xFF, r[1] = 841 >> 8;
  size_t at = 0;
  for (int i = 0; i < 7 && at <= list.size(); ++i) {
    const size_t comma = std::min(list.find(',', at), list.size());
    const std::string word = list.substr(at, comma - at);
    if (word.empty() || word.size() > 6 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      return KmvActionResult::notDone("a colour is six hex digits: " + word);
    const uint32_t v = static_cast<uint32_t>(std::stoul(word, nullptr, 16));
    for (int b = 0; b < 4; ++b) r[4 + 4 * static_cast<size_t>(i) + static_cast<size_t>(b)] = static_cast<uint8_t>(v >> (8 * b));
    at = comma + 1;
  }
  return run.send(r.data());
}

// `formula-ranges [TEXT]`: TEXT typed into the cell being edited (nothing
// confirmed), then the ranges the last drawing pass outlined
// (KrGetFormulaRangeRects): `formula-ranges N`, then `formula-range I area L
// T R B handle L T R B colour BBGGRR` for each.
KmvActionResult FormulaRanges(KmvScriptContext& run, const KmvArgValue& text) {
  auto get = reinterpret_cast<int32_t (*)(int32_t*, int32_t)>(run.engine().symbol("KrGetFormulaRangeRects"));
  if (get == nullptr) return KmvActionResult::notDone("the library has no KrGetFormulaRangeRects");
  if (text.present) {
    for (uint16_t unit : Units(text.text)) {
      Record8 r(kCharInput);
      r.put32(4, unit);
      const KmvActionResult sent = run.send(r.bytes);
      if (sent.status != KmvActionResult::kDone) return sent;
    }
    return KmvActionResult::done();
  }
  const int32_t count = get(nullptr, 0);
  std::vector<int32_t> words(static_cast<size_t>(std::max(0, count)) * 9, 0);
  get(words.data(), count);
  std::fprintf(run.out(), "formula-ranges %d\n", count);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t* w = words.data() + static_cast<size_t>(i) * 9;
    std::fprintf(run.out(), "formula-range %d area %d %d %d %d handle %d %d %d %d colour %06X\n", i, w[0], w[1], w[2],
                 w[3], w[4], w[5], w[6], w[7], static_cast<unsigned>(w[8]) & 0xFFFFFFu);
  }
  return KmvActionResult::done();
}

// `comment-box REF`: where the cell's comment box stands on the screen
// (KrGetCurCommentPos): `comment-box REF L T R B`, or `comment-box REF
// none` when its comment shows no box.
KmvActionResult CommentBox(KmvScriptContext& run, const KmvArgs& a) {
  auto pos = reinterpret_cast<int32_t (*)(int32_t*, int32_t*, int32_t*, int32_t*)>(
      run.engine().symbol("KrGetCurCommentPos"));
  if (pos == nullptr) return KmvActionResult::notDone("the library has no comment box query");
  const KmvActionResult selected = KmvSelectCells(run, a[0].text);
  if (selected.status != KmvActionResult::kDone) return selected;
  int32_t l = 0, t = 0, r = 0, b = 0;
  if (pos(&l, &t, &r, &b) != 1) {
    std::fprintf(run.out(), "comment-box %s none\n", a[0].text.c_str());
  } else {
    std::fprintf(run.out(), "comment-box %s %d %d %d %d\n", a[0].text.c_str(), l, t, r, b);
  }
  return KmvActionResult::done();
}

// `set-summary title|author|modified-by TEXT`: the host's ISetSummaryData
// with that field alone (+4 the mask, +8, +137 and +266 the texts of at
// most 128 bytes); `summary` reads them back.
KmvActionResult SetSummary(KmvScriptContext& run, int field, const std::string& text) {
  std::vector<uint8_t> r(396, 0);
  r[0] = 353 & 0xFF, r[1] = 353 >> 8;
  r[4] = static_cast<uint8_t>(1 << field);
  static const size_t kAt[] = {8, 137, 266};
  std::memcpy(&r[kAt[field]], text.data(), std::min<size_t>(text.size(), 128));
  return run.send(r.data());
}

// A small query or switch of the workbook by its entry point: its answer,
// or not done without the entry point.
template <typename Fn>
Fn EntryPoint(KmvScriptContext& run, const char* name) {
  return reinterpret_cast<Fn>(run.engine().symbol(name));
}

// A copy (IEditDocument 285) of the selected cells, and what the host's
// clipboard record of its answer carries: the mode and the UTF-8 text (a
// tab as \t, a line break as \n), or "-" without text.
KmvActionResult SheetCopy(KmvScriptContext& run) {
  struct Seen {
    bool answered = false;
    int32_t status = 0;
    int32_t mode = -1;
    std::string text;
    bool hasText = false;
  };
  static Seen seen;
  seen = Seen();
  run.session().setMessageListener([](const KrHostMessageView& m) {
    if (m.nEvent != 285 || m.nCode != 278 || m.pPayload == nullptr) return;
    const auto* answer = static_cast<const KrSheetEditResult*>(m.pPayload);
    seen.answered = true;
    seen.status = answer->words[0];
    const auto* record = static_cast<const xlsHostClipboardRecord*>(answer->extras);
    if (record == nullptr) return;
    seen.mode = record->mode;
    seen.hasText = record->pText != nullptr;
    if (seen.hasText) seen.text = record->pText;
  });
  Record8 r(285);
  const KmvActionResult sent = run.send(r.bytes);
  run.session().setMessageListener(nullptr);
  if (sent.status != KmvActionResult::kDone) return sent;
  if (!seen.answered) return KmvActionResult::notDone("the engine gave no copy answer");
  std::string shown;
  for (char c : seen.text) {
    if (c == '\t') shown += "\\t";
    else if (c == '\n') shown += "\\n";
    else if (c == '\\') shown += "\\\\";
    else shown += c;
  }
  std::fprintf(run.out(), "sheet-copy status %d mode %d text %s\n", seen.status, seen.mode,
               seen.hasText ? shown.c_str() : "-");
  return KmvActionResult::done();
}

// `cond-format [PRESET [VALUE] | remove]`: the host's conditional-format
// record of the selection (KrGetConditionalFormattingInfo), printed as
// `cond-format RANGE rule N average X`; with a preset (0-14) or `remove`
// the record first goes back as ISheetEditCF sends it (event 820: +36 the
// rule, +44 the low bytes of the value's UTF-16 units, at most 127).
KmvActionResult CondFormat(KmvScriptContext& run, const KmvArgs& a) {
  auto info = reinterpret_cast<int32_t (*)(void*)>(run.engine().symbol("KrGetConditionalFormattingInfo"));
  if (info == nullptr) return KmvActionResult::notDone("the library has no KrGetConditionalFormattingInfo");
  constexpr size_t kSize = 172;
  auto read = [](const std::vector<uint8_t>& r, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(r[at + i]) << (8 * i);
    return static_cast<int32_t>(v);
  };
  std::vector<uint8_t> r(kSize, 0);
  if (info(r.data()) == 0) return KmvActionResult::notDone("the engine has no selected range");
  if (a[0].present) {
    int32_t rule = 15;
    if (a[0].text != "remove") {
      char* end = nullptr;
      const long n = std::strtol(a[0].text.c_str(), &end, 10);
      if (a[0].text.empty() || *end != 0 || n < 0 || n > 14) return KmvActionResult::failed("PRESET is 0-14 or remove", 2);
      rule = static_cast<int32_t>(n);
    }
    r[0] = 820 & 0xFF, r[1] = 820 >> 8;
    for (size_t i = 0; i < 4; ++i) r[36 + i] = static_cast<uint8_t>(static_cast<uint32_t>(rule) >> (8 * i));
    std::fill(r.begin() + 44, r.end(), 0);
    const std::vector<uint16_t> units = a[1].present ? Units(a[1].text) : std::vector<uint16_t>();
    for (size_t i = 0; i < units.size() && i < 127; ++i) r[44 + i] = static_cast<uint8_t>(units[i] & 0xFF);
    const KmvActionResult sent = run.send(r.data());
    if (sent.status != KmvActionResult::kDone) return sent;
    std::fill(r.begin(), r.end(), 0);
    if (info(r.data()) == 0) return KmvActionResult::notDone("the engine has no selected range");
  }
  float average = 0;
  std::memcpy(&average, r.data() + 40, 4);
  std::string range = KmvCellName(read(r, 4), read(r, 8));
  if (read(r, 12) != read(r, 4) || read(r, 16) != read(r, 8)) range += ":" + KmvCellName(read(r, 12), read(r, 16));
  std::fprintf(run.out(), "cond-format %s rule %d average %g\n", range.c_str(), read(r, 36), static_cast<double>(average));
  return KmvActionResult::done();
}

// `editor-open PATH`: the editor's open (event 817, the path at +4): the
// XLSX workbook at PATH takes the place of the one on view; prints
// `editor-open sheets N` with the count the engine then answers.
KmvActionResult EditorOpen(KmvScriptContext& run, const std::string& path) {
  auto count = reinterpret_cast<int32_t (*)()>(run.engine().symbol("KrGetSheetCount"));
  if (count == nullptr) return KmvActionResult::notDone("the library has no KrGetSheetCount");
  if (path.size() >= 1024) return KmvActionResult::failed("PATH is longer than 1023 bytes", 2);
  std::vector<uint8_t> r(1088, 0);
  r[0] = 817 & 0xFF, r[1] = 817 >> 8;
  std::memcpy(r.data() + 4, path.data(), path.size());
  const KmvActionResult sent = run.send(r.data());
  if (sent.status != KmvActionResult::kDone) return sent;
  std::fprintf(run.out(), "editor-open sheets %d\n", count());
  return KmvActionResult::done();
}

// A byte switch of the library (on 1, off 0).
KmvActionResult ByteSwitch(KmvScriptContext& run, const char* name, bool on) {
  auto set = EntryPoint<void (*)(uint8_t)>(run, name);
  if (set == nullptr) return KmvActionResult::notDone(std::string("the library has no ") + name);
  set(on ? 1 : 0);
  return KmvActionResult::done();
}

}  // namespace

const std::vector<KmvScriptAction>& KmvSheetEditScriptActions() {
  static const std::vector<KmvScriptAction> table = {
      {"enter",
       {{A::kText, "TEXT"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return Enter(run, a[0].text); }},
      {"insert-rows",
       {{A::kWord, "ROW"}, {A::kInteger, "N", true, 1, 65535}},
       [](KmvScriptContext& run, const KmvArgs& a) { return Lines(run, a, true, true); }},
      {"delete-rows",
       {{A::kWord, "ROW"}, {A::kInteger, "N", true, 1, 65535}},
       [](KmvScriptContext& run, const KmvArgs& a) { return Lines(run, a, true, false); }},
      {"insert-cols",
       {{A::kWord, "COL"}, {A::kInteger, "N", true, 1, 16384}},
       [](KmvScriptContext& run, const KmvArgs& a) { return Lines(run, a, false, true); }},
      {"delete-cols",
       {{A::kWord, "COL"}, {A::kInteger, "N", true, 1, 16384}},
       [](KmvScriptContext& run, const KmvArgs& a) { return Lines(run, a, false, false); }},
      {"clear",
       {{A::kChoice, "contents|formats|all", false, 0, 0, "contents|formats|all"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         static constexpr uint16_t kTypes[] = {kClearAll + 2, kClearAll + 1, kClearAll};
         return SendBare(run, kTypes[a[0].number]);
       }},
      {"row-height",
       {{A::kWord, "ROW"}, {A::kInteger, "TWIPS", false, 0, 28800}},
       [](KmvScriptContext& run, const KmvArgs& a) { return Size(run, a, true); }},
      {"col-width",
       {{A::kWord, "COL"}, {A::kInteger, "CHARS", false, 0, 255}},
       [](KmvScriptContext& run, const KmvArgs& a) { return Size(run, a, false); }},
      {"row-fit",
       {{A::kWord, "ROW"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return Fit(run, a, true); }},
      {"col-fit",
       {{A::kWord, "COL"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return Fit(run, a, false); }},
      {"format",
       {{A::kChoice, "align|font|fill|number|line", false, 0, 0, "align|font|fill|number|line"}, {A::kText, "VALUE"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // A fill or line on a text or slide document formats its
         // selected object.
         const int kind = run.engine().KrGetDocType != nullptr ? run.engine().KrGetDocType() : 0;
         static const int kTextKinds[] = {1, 2, 3, 4, 7, 11, 14, 15, 20};
         const bool text = std::find(std::begin(kTextKinds), std::end(kTextKinds), kind) != std::end(kTextKinds);
         if (a[0].number == 4 || (a[0].number == 2 && text)) return KmvShapeFormat(run, a[0].number == 4, a[1].text);
         return Format(run, a[0].number, a[1].text);
       }},
      {"sheet-tab",
       {{A::kChoice, "add|rename|delete|move", false, 0, 0, "add|rename|delete|move"}, {A::kText, "NAME", true}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         static const char* const kVerbs[] = {"add", "rename", "delete", "move"};
         return SheetTabCommand(run, kVerbs[a[0].number], a[1].present ? a[1].text : std::string());
       }},
      {"autosum",
       {{A::kChoice, "sum|max|min|average|count", true, 0, 0, "sum|max|min|average|count"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return AutoSum(run, a[0].present ? a[0].number : 0); }},
      {"name-box",
       {{A::kText, "REF|NAME", true}},
       [](KmvScriptContext& run, const KmvArgs& a) { return NameBox(run, a); }},
      {"sparkline",
       {{A::kWord, "REF"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return Sparkline(run, a[0].text); }},
      {"hyperlink",
       {{A::kWord, "REF"}, {A::kWord, "TARGET"}, {A::kText, "TEXT", true}},
       [](KmvScriptContext& run, const KmvArgs& a) { return Hyperlink(run, a); }},
      {"comment",
       {{A::kWord, "REF"}, {A::kText, "TEXT"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return Comment(run, a); }},
      {"editor-open",
       {{A::kText, "PATH"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return EditorOpen(run, a[0].text); }},
      {"cond-format",
       {{A::kWord, "PRESET|remove", true}, {A::kText, "VALUE", true}},
       [](KmvScriptContext& run, const KmvArgs& a) { return CondFormat(run, a); }},
      {"formula-range-colors",
       {{A::kWord, "RRGGBB,..."}},
       [](KmvScriptContext& run, const KmvArgs& a) { return FormulaRangeColors(run, a[0].text); }},
      {"formula-ranges",
       {{A::kText, "TEXT", true}},
       [](KmvScriptContext& run, const KmvArgs& a) { return FormulaRanges(run, a[0]); }},
      {"align-objects",
       {{A::kChoice, "left|centre|right|top|middle|bottom|across|down", false, 0, 0,
         "left|centre|right|top|middle|bottom|across|down"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // ISetMultiObjectAlign: +4 the kind (1-6 line up, 7 and 8 spread).
         Record8 r(323);
         r.put32(4, static_cast<int32_t>(a[0].number) + 1);
         return run.send(r.bytes);
       }},
      {"comment-box",
       {{A::kWord, "REF"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return CommentBox(run, a); }},
      {"set-summary",
       {{A::kChoice, "title|author|modified-by", false, 0, 0, "title|author|modified-by"}, {A::kText, "TEXT"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return SetSummary(run, static_cast<int>(a[0].number), a[1].text); }},
      {"date-system",
       {{A::kChoice, "1900|1904", false, 0, 0, "1900|1904"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         auto set = EntryPoint<int32_t (*)(int32_t)>(run, "KrSet1904DateSystem");
         if (set == nullptr) return KmvActionResult::notDone("the library has no date-system switch");
         if (set(a[0].number == 1 ? 1 : 0) != 1) return KmvActionResult::notDone("not a workbook");
         return KmvActionResult::done();
       }},
      {"clipboard",
       {},
       [](KmvScriptContext& run, const KmvArgs&) {
         auto valid = EntryPoint<uint8_t (*)()>(run, "KrIsSheetClipboardData");
         auto count = EntryPoint<int32_t (*)()>(run, "KrGetScrapDataCount");
         if (valid == nullptr || count == nullptr) return KmvActionResult::notDone("the library has no clipboard query");
         std::fprintf(run.out(), "clipboard %s count %d\n", valid() != 0 ? "holds" : "empty", count());
         return KmvActionResult::done();
       }},
      {"sheet-copy",
       {},
       [](KmvScriptContext& run, const KmvArgs&) { return SheetCopy(run); }},
      {"scrap-thumbnail",
       {{A::kChoice, "on|off", false, 0, 0, "on|off"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         return ByteSwitch(run, "KrSetScrapThumbnail", a[0].number == 0);
       }},
      {"read-scrap",
       {{A::kChoice, "on|off", false, 0, 0, "on|off"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return ByteSwitch(run, "KrSetReadScrap", a[0].number == 0); }},
      {"clipboard-kind",
       {{A::kInteger, "N", false, 0, 2}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         auto set = EntryPoint<void (*)(int32_t)>(run, "KrSetClipboardData_CopyFlag");
         if (set == nullptr) return KmvActionResult::notDone("the library has no clipboard kind");
         set(static_cast<int32_t>(a[0].number));
         return KmvActionResult::done();
       }},
      {"first-cell",
       {},
       [](KmvScriptContext& run, const KmvArgs&) {
         auto first = EntryPoint<int32_t (*)()>(run, "KrSetSheetScreenFirstSelection");
         if (first == nullptr) return KmvActionResult::notDone("the library has no first-cell command");
         std::fprintf(run.out(), "first-cell %s\n", first() == 1 ? "selected" : "unchanged");
         return KmvActionResult::done();
       }},
      {"find-mode",
       {{A::kChoice, "on|off", false, 0, 0, "on|off"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // On: the host's find-mode switch (the sheet makes its search on
         // first use); off: the search-stop event, which ends it.
         if (a[0].text == "on") {
           auto set = EntryPoint<void (*)(int32_t)>(run, "KrSetFindModeChange");
           if (set == nullptr) return KmvActionResult::notDone("the library has no find-mode switch");
           set(1);
         } else {
           Record8 stop(kKrEvSearchStop);
           stop.put16(2, 1);
           const KmvActionResult sent = run.send(stop.bytes);
           if (sent.status != KmvActionResult::kDone) return sent;
         }
         std::fprintf(run.out(), "find-mode %s\n", a[0].text.c_str());
         return KmvActionResult::done();
       }},
      {"paint-contents",
       {{A::kChoice, "on|off", false, 0, 0, "on|off"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         auto set = EntryPoint<void (*)(uint8_t)>(run, "KrSetSheetDisablePaintContents");
         if (set == nullptr) return KmvActionResult::notDone("the library has no paint switch");
         set(a[0].number == 1 ? 1 : 0);
         return KmvActionResult::done();
       }},
      {"insert-cells",
       {{A::kWord, "RANGE"}, {A::kChoice, "right|down|rows|cols", false, 0, 0, "right|down|rows|cols"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return Cells(run, a, true); }},
      {"delete-cells",
       {{A::kWord, "RANGE"}, {A::kChoice, "left|up|rows|cols", false, 0, 0, "left|up|rows|cols"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return Cells(run, a, false); }},
      {"freeze",
       {},
       [](KmvScriptContext& run, const KmvArgs&) { return SendBare(run, kFreeze); }},
      {"draw-offset",
       {},
       [](KmvScriptContext& run, const KmvArgs&) {
         using Offset = int32_t (*)(int32_t*);
         auto offset = reinterpret_cast<Offset>(run.engine().symbol("KrGetDrawScreenImageOffset"));
         if (offset == nullptr) return KmvActionResult::notDone("the library has no draw-screen offset");
         int32_t point[2] = {0, 0};
         if (offset(point) == 0) return KmvActionResult::notDone("the engine gave no draw-screen offset");
         std::fprintf(run.out(), "draw-offset %d %d\n", point[0], point[1]);
         return KmvActionResult::done();
       }},
      {"page-break",
       {},
       [](KmvScriptContext& run, const KmvArgs&) { return SendBare(run, kPageBreak); }},
      {"wrap",
       {},
       [](KmvScriptContext& run, const KmvArgs&) {
         Record8 r(kWrap);
         r.bytes[4] = 1;
         return run.send(r.bytes);
       }},
      {"sheet-focus",
       {},
       [](KmvScriptContext& run, const KmvArgs&) { return SendBare(run, kSheetFocus); }},
      {"sheet-info",
       {},
       [](KmvScriptContext& run, const KmvArgs&) { return SheetInfo(run); }},
      {"protect",
       {{A::kChoice, "on|off", false, 0, 0, "on|off"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return Protect(run, a[0].number == 0); }},
      {"screen-change",
       {{A::kInteger, "WIDTH", false, 1, 100000}, {A::kInteger, "HEIGHT", false, 1, 100000},
        {A::kChoice, "fit", true, 0, 0, "fit"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         auto change = reinterpret_cast<int32_t (*)(int32_t, int32_t, int32_t)>(run.engine().symbol("KrSheetScreenChanged"));
         if (change == nullptr) return KmvActionResult::notDone("the library has no KrSheetScreenChanged");
         const int32_t zoom = change(static_cast<int32_t>(a[0].number), static_cast<int32_t>(a[1].number),
                                     a[2].present ? 1 : 0);
         if (zoom <= 0) return KmvActionResult::notDone("no workbook is open");
         std::fprintf(run.out(), "screen %d %d zoom %d\n", static_cast<int>(a[0].number),
                      static_cast<int>(a[1].number), zoom);
         return KmvActionResult::done();
       }},
      {"view-size",
       {{A::kInteger, "WIDTH", false, 1, 100000}, {A::kInteger, "HEIGHT", false, 1, 100000}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // The view-mode event (256, normal view) with a new size, as a host
         // sends it when its keyboard opens or closes: +4 the width, +8 the
         // height.
         Record8 r(256);
         r.put32(4, static_cast<int32_t>(a[0].number));
         r.put32(8, static_cast<int32_t>(a[1].number));
         const KmvActionResult sent = run.send(r.bytes);
         if (sent.status != KmvActionResult::kDone) return sent;
         auto top = reinterpret_cast<int32_t (*)(void*)>(run.engine().symbol("KrGetTopRowLeftColInfo"));
         if (top == nullptr) return KmvActionResult::notDone("the library has no KrGetTopRowLeftColInfo");
         uint8_t record[64] = {};
         if (top(record) != 1) return KmvActionResult::notDone("the engine shows no sheet");
         int32_t row = 0, col = 0;
         std::memcpy(&row, record + 4, 4);
         std::memcpy(&col, record + 8, 4);
         std::fprintf(run.out(), "view-size %d %d first row %d column %d\n", static_cast<int>(a[0].number),
                      static_cast<int>(a[1].number), row, col);
         return KmvActionResult::done();
       }},
      {"scroll-bar",
       {{A::kChoice, "v|h", false, 0, 0, "v|h"}, {A::kInteger, "CODE", false, 0, 1000},
        {A::kInteger, "POSITION", true, 0, 1 << 24}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         auto bar = reinterpret_cast<int32_t (*)(int32_t, int32_t, int32_t)>(run.engine().symbol("KrSheetScrollBar"));
         if (bar == nullptr) return KmvActionResult::notDone("the library has no KrSheetScrollBar");
         const int32_t moved = bar(static_cast<int32_t>(a[0].number), static_cast<int32_t>(a[1].number),
                                   a[2].present ? static_cast<int32_t>(a[2].number) : 0);
         if (moved != 1) return KmvActionResult::notDone("the sheet did not move");
         // Where the sheet starts now: the host's first-row record (+4 the
         // row, +8 the column).
         auto top = reinterpret_cast<int32_t (*)(void*)>(run.engine().symbol("KrGetTopRowLeftColInfo"));
         uint8_t record[64] = {};
         if (top != nullptr && top(record) == 1) {
           int32_t row = 0, col = 0;
           std::memcpy(&row, record + 4, 4);
           std::memcpy(&col, record + 8, 4);
           std::fprintf(run.out(), "scroll-bar first row %d column %d\n", row, col);
         }
         return KmvActionResult::done();
       }},
      {"pen-hit",
       {{A::kInteger, "X", false, -100000, 100000}, {A::kInteger, "Y", false, -100000, 100000}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         auto hit = reinterpret_cast<int32_t (*)(int32_t, int32_t)>(run.engine().symbol("KrSheetHitPenObject"));
         if (hit == nullptr) return KmvActionResult::notDone("the library has no KrSheetHitPenObject");
         std::fprintf(run.out(), "pen-hit %d\n", hit(static_cast<int32_t>(a[0].number), static_cast<int32_t>(a[1].number)));
         return KmvActionResult::done();
       }},
      {"selection-paint",
       {{A::kChoice, "on|off", false, 0, 0, "on|off"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         auto paint = reinterpret_cast<int32_t (*)(int32_t)>(run.engine().symbol("KrSetSheetSelectionPainting"));
         if (paint == nullptr) return KmvActionResult::notDone("the library has no KrSetSheetSelectionPainting");
         return paint(a[0].number == 0 ? 1 : 0) == 1 ? KmvActionResult::done()
                                                     : KmvActionResult::notDone("no workbook is open");
       }},
  };
  return table;
}
