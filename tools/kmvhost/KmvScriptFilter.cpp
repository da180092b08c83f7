// The script actions of a workbook's autofilter, sort, text extraction and
// charts: `filter on|off`, `filter COL VALUE|all`, `sort RANGE COL
// asc|desc`, `extract-text SHEET`, `sheet-chart`, `sheet-chart-type`,
// `chart-style-options` and `chart-data-range`, through the engine's exported calls and the
// events the host's ISheetSort and chart dialog post. The menu printer serves `query
// filter-items` while a filter runs.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvScriptDocQueries.h"
#include "tools/kmvhost/KmvScriptRun.h"

namespace {

using A = KmvArg;
using MenuFn = int32_t (*)(int32_t, char*, int32_t, int32_t*);

template <typename Fn>
Fn Entry(KmvScriptContext& run, const char* name) {
  return reinterpret_cast<Fn>(run.engine().symbol(name));
}

KmvActionResult Missing(const char* name) {
  return KmvActionResult::notDone(std::string("the library has no ") + name);
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// A column of letters ("B") as a 0-based index; -1 for anything else.
int ColumnOf(const std::string& text) {
  int r1, c1, r2, c2;
  return KmvParseCellRange(text + "1", &r1, &c1, &r2, &c2) && c1 == c2 ? c1 : -1;
}

struct MenuItem {
  bool command = false, ticked = false;
  std::string text;
};

// The running filter's menu of a sheet column: -1 when there is none.
int32_t ReadMenu(KmvScriptContext& run, int column, std::vector<MenuItem>* items, int32_t info[6]) {
  auto menu = Entry<MenuFn>(run, "KrGetAutoFilterMenu");
  if (menu == nullptr) return -1;
  std::vector<char> buffer(1 << 24, 0);
  const int32_t n = menu(column, buffer.data(), static_cast<int32_t>(buffer.size()), info);
  size_t at = 0;
  for (int32_t i = 0; items != nullptr && i < n && at + 2 < buffer.size() && buffer[at] != 0; ++i) {
    MenuItem item;
    item.command = buffer[at] == 'c';
    item.ticked = buffer[at + 1] == 'x';
    item.text = buffer.data() + at + 2;
    at += item.text.size() + 3;
    items->push_back(std::move(item));
  }
  return n;
}

std::string RangeText(const int32_t info[6]) {
  return KmvCellName(info[1], info[2]) + ":" + KmvCellName(info[3], info[4]);
}

KmvActionResult FilterSwitch(KmvScriptContext& run, bool on) {
  auto running = Entry<uint8_t (*)()>(run, "KrIsRunningAutoFilter");
  auto toggle = Entry<int8_t (*)()>(run, "KrToggleAutoFilterMode");
  if (running == nullptr || toggle == nullptr) return Missing("KrToggleAutoFilterMode");
  if ((running() != 0) != on) toggle();
  int32_t info[6] = {-1, -1, -1, -1, -1, 0};
  const int32_t columns = ReadMenu(run, -1, nullptr, info);
  if (on && columns < 0) return KmvActionResult::notDone("no filter range was found");
  if (!on && columns >= 0) return KmvActionResult::notDone("the filter still runs");
  if (on)
    std::fprintf(run.out(), "filter on %s columns %d hidden %d\n", RangeText(info).c_str(), columns,
                 info[5]);
  else
    std::fprintf(run.out(), "filter off\n");
  return KmvActionResult::done();
}

KmvActionResult FilterValue(KmvScriptContext& run, const std::string& columnText,
                            const std::string& value) {
  auto send = Entry<void (*)(int32_t, uint8_t, const char*)>(run, "KrSendAutoFilterCommand");
  if (send == nullptr) return Missing("KrSendAutoFilterCommand");
  const int column = ColumnOf(columnText);
  if (column < 0) return KmvActionResult::failed("not a column: " + columnText, 2);
  std::vector<MenuItem> items;
  int32_t info[6] = {-1, -1, -1, -1, -1, 0};
  if (ReadMenu(run, column, &items, info) < 0)
    return KmvActionResult::notDone("no running filter holds " + columnText);
  // "all" is the command "All"; otherwise a value, else a command, by its text.
  const std::string wanted = value == "all" ? "All" : value;
  const MenuItem* hit = nullptr;
  for (const MenuItem& item : items)
    if (item.text == wanted &&
        (hit == nullptr || (hit->command && !item.command && value != "all")))
      hit = &item;
  if (hit == nullptr)
    return KmvActionResult::notDone("the menu of " + columnText + " has no " + Quoted(value));
  send(info[0], hit->command ? 1 : 0, hit->text.c_str());
  int32_t after[6] = {-1, -1, -1, -1, -1, 0};
  ReadMenu(run, -1, nullptr, after);
  const int32_t rows = info[3] > info[1] ? info[3] - info[1] : 0;
  std::fprintf(run.out(), "filter %s %s hidden %d of %d\n", columnText.c_str(),
               Quoted(hit->text).c_str(), after[5], rows);
  return KmvActionResult::done();
}

KmvActionResult Sort(KmvScriptContext& run, const std::string& range, const std::string& columnText,
                     bool descending) {
  auto setRange = Entry<int32_t (*)(const int32_t*)>(run, "KrSetSortRange");
  if (setRange == nullptr) return Missing("KrSetSortRange");
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  if (!KmvParseCellRange(range, &r1, &c1, &r2, &c2))
    return KmvActionResult::failed("not a cell range: " + range, 2);
  const int column = ColumnOf(columnText);
  if (column < 0) return KmvActionResult::failed("not a column: " + columnText, 2);
  if (column < c1 || column > c2)
    return KmvActionResult::failed(columnText + " lies outside " + range, 2);
  const int32_t rect[4] = {r1, c1, r2, c2};
  if (setRange(rect) != 1)
    return KmvActionResult::notDone("the engine refused the sort range " + range);
  // ISheetSort's record: +2 the option (1: rows), +4, +8, +12 the keys.
  uint8_t record[16] = {};
  const uint16_t type = 787;
  std::memcpy(record, &type, 2);
  record[2] = 1;
  const int32_t key = (column - c1 + 1) * (descending ? -1 : 1);
  std::memcpy(record + 4, &key, 4);
  const KmvActionResult sent = run.send(record);
  if (sent.status != KmvActionResult::kDone) return sent;
  std::fprintf(run.out(), "sort %s by %s %s\n", range.c_str(), columnText.c_str(),
               descending ? "desc" : "asc");
  return KmvActionResult::done();
}

KmvActionResult ExtractText(KmvScriptContext& run, long sheet) {
  auto extract = Entry<int32_t (*)(int32_t, char*, int32_t, int32_t*)>(run, "KrExtractSheetText");
  if (extract == nullptr) return Missing("KrExtractSheetText");
  std::vector<char> buffer(1 << 24, 0);
  int32_t more = 1, blocks = 0;
  while (more != 0 && blocks < 1000000) {
    more = 0;
    const int32_t n = extract(static_cast<int32_t>(sheet), buffer.data(),
                              static_cast<int32_t>(buffer.size()), &more);
    if (n < 0) return KmvActionResult::notDone("no workbook is open");
    ++blocks;
    std::fprintf(run.out(), "  block %d %s\n", blocks, Quoted(buffer.data()).c_str());
  }
  std::fprintf(run.out(), "extract-text %ld blocks %d\n", sheet, blocks);
  return KmvActionResult::done();
}

constexpr size_t kChartInfoRecord = 352;  // ISheetInsertChart's record (event 790), KrGetChartInfo's answer
constexpr size_t kChartTypeRecord = 348;  // ISheetInsertAllChart's record (event 808), KrGetChartTypeInfo's answer

// The selected chart as the host's chart dialog reads it: `chart type T
// subtype S range R1 C1 R2 C2 series-in N` (the type record's main type and
// subtype, the information record's range), or the engine's refusal.
void PrintSelectedChart(KmvScriptContext& run) {
  auto info = Entry<int32_t (*)(void*)>(run, "KrGetChartInfo");
  auto typeInfo = Entry<int32_t (*)(void*)>(run, "KrGetChartTypeInfo");
  if (info == nullptr || typeInfo == nullptr) return;
  std::vector<uint8_t> a(kChartInfoRecord, 0), t(kChartTypeRecord, 0);
  if (info(a.data()) != 1) {
    std::fprintf(run.out(), "chart none selected\n");
    return;
  }
  typeInfo(t.data());
  std::fprintf(run.out(), "chart type %d subtype %d range %d %d %d %d series-in %d\n", KmvGet16(t.data(), 2),
               KmvGet16(t.data(), 4), KmvGet32(a.data(), 4), KmvGet32(a.data(), 8), KmvGet32(a.data(), 12),
               KmvGet32(a.data(), 16), KmvGet16(a.data(), 36));
}

// `sheet-chart TYPE RANGE [columns|rows]` and `sheet-chart-type TYPE
// SUBTYPE RANGE [columns|rows]`: a chart of the cells, or the selected
// chart re-typed, as the host's chart dialog asks for one: through
// ISheetInsertChart (event 790, host types 0-11) or ISheetInsertAllChart
// (event 808, main types 0-9 with a subtype); series in columns unless
// `rows`, the legend at the right, visible cells only.
KmvActionResult SheetChart(KmvScriptContext& run, long type, const std::string& range, bool rows, bool all,
                           long subtype) {
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  if (!KmvParseCellRange(range, &r1, &c1, &r2, &c2))
    return KmvActionResult::failed("not a cell range: " + range, 2);
  std::vector<uint8_t> record(std::max(kChartInfoRecord, kChartTypeRecord), 0);
  uint8_t* r = record.data();
  if (!all) {
    KmvPut16(r, 0, 790);
    KmvPut16(r, 2, static_cast<int32_t>(type));
    KmvPut32(r, 4, r1), KmvPut32(r, 8, c1), KmvPut32(r, 12, r2), KmvPut32(r, 16, c2);
    KmvPut16(r, 36, rows ? 0 : 1);
    KmvPut16(r, 320, 3);  // legend code 3: at the right
    r[331] = 1;
  } else {
    KmvPut16(r, 0, 808);
    KmvPut16(r, 2, static_cast<int32_t>(type));
    KmvPut16(r, 4, static_cast<int32_t>(subtype));
    KmvPut32(r, 8, r1), KmvPut32(r, 12, c1), KmvPut32(r, 16, r2), KmvPut32(r, 20, c2);
    KmvPut16(r, 40, rows ? 0 : 1);
    KmvPut16(r, 324, 3);
    r[329] = 1;
  }
  const KmvActionResult sent = run.send(r);
  if (sent.status != KmvActionResult::kDone) return sent;
  PrintSelectedChart(run);
  return KmvActionResult::done();
}

// `chart-style-options FLAGS`: the selected chart's style options
// (IChartStyleInfo, event 818): bit 0 white series outlines, bit 1 effects,
// bit 2 a dark background.
KmvActionResult ChartStyleOptions(KmvScriptContext& run, long flags) {
  uint8_t record[16] = {};
  KmvPut16(record, 0, 818);
  KmvPut16(record, 4, static_cast<int32_t>(flags));
  const KmvActionResult sent = run.send(record);
  if (sent.status != KmvActionResult::kDone) return sent;
  std::fprintf(run.out(), "chart-style-options %ld\n", flags);
  return KmvActionResult::done();
}

// `chart-data-range start|cancel|end`: the data-range pick of the selected
// chart as the host's chart dialog runs it: IChartChangeDataRange (event
// 804, 0 starts, 1 cancels) or IChartChangeDataRangeEnd; then
// `chart-data-range WHAT active A` (KrIsChartActive) and the chart being
// picked (or the selected one), as `sheet-chart` prints it.
KmvActionResult ChartDataRange(KmvScriptContext& run, long what) {
  static const char* const kWhat[] = {"start", "cancel", "end"};
  if (what == 2) {
    auto end = Entry<int32_t (*)()>(run, "KrDeleteDataRangeChartObject");
    if (end == nullptr) return Missing("KrDeleteDataRangeChartObject");
    end();
  } else {
    uint8_t record[16] = {};
    KmvPut16(record, 0, 804);
    KmvPut16(record, 2, what == 1 ? 1 : 0);
    const KmvActionResult sent = run.send(record);
    if (sent.status != KmvActionResult::kDone) return sent;
  }
  auto active = Entry<int32_t (*)()>(run, "KrIsChartActive");
  std::fprintf(run.out(), "chart-data-range %s active %d\n", kWhat[what], active != nullptr ? active() : -1);
  PrintSelectedChart(run);
  return KmvActionResult::done();
}

}  // namespace

void KmvPrintFilterMenu(KmvScriptContext& run, const std::string& columnText) {
  const int column = ColumnOf(columnText);
  std::vector<MenuItem> items;
  int32_t info[6] = {-1, -1, -1, -1, -1, 0};
  if (column < 0 || ReadMenu(run, column, &items, info) < 0) return;
  std::fprintf(run.out(), "filter-menu %s %zu\n", columnText.c_str(), items.size());
  for (const MenuItem& item : items)
    std::fprintf(run.out(), "  %s %s%s\n", item.command ? "command" : "value",
                 Quoted(item.text).c_str(), item.ticked ? " ticked" : "");
}

const std::vector<KmvScriptAction>& KmvFilterScriptActions() {
  static const std::vector<KmvScriptAction> table = {
      {"filter",
       {{A::kWord, "on|off|COL"}, {A::kText, "VALUE|all", true}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         if (!a[1].present) {
           if (a[0].text == "on" || a[0].text == "off") return FilterSwitch(run, a[0].text == "on");
           return KmvActionResult::failed("filter takes on, off or a column and a value", 2);
         }
         return FilterValue(run, a[0].text, a[1].text);
       }},
      {"sort",
       {{A::kWord, "RANGE"}, {A::kWord, "COL"}, {A::kChoice, "asc|desc", false, 0, 0, "asc|desc"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         return Sort(run, a[0].text, a[1].text, a[2].number == 1);
       }},
      {"extract-text",
       {{A::kInteger, "SHEET", false, 1, 65535}},
       [](KmvScriptContext& run, const KmvArgs& a) { return ExtractText(run, a[0].number); }},
      {"sheet-chart",
       {{A::kInteger, "TYPE", false, 0, 11},
        {A::kWord, "RANGE"},
        {A::kChoice, "columns|rows", true, 0, 0, "columns|rows"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         return SheetChart(run, a[0].number, a[1].text, a[2].present && a[2].number == 1, false, 0);
       }},
      {"sheet-chart-type",
       {{A::kInteger, "TYPE", false, 0, 9},
        {A::kInteger, "SUBTYPE", false, 0, 30},
        {A::kWord, "RANGE"},
        {A::kChoice, "columns|rows", true, 0, 0, "columns|rows"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         return SheetChart(run, a[0].number, a[2].text, a[3].present && a[3].number == 1, true, a[1].number);
       }},
      {"chart-style-options",
       {{A::kInteger, "FLAGS", false, 0, 7}},
       [](KmvScriptContext& run, const KmvArgs& a) { return ChartStyleOptions(run, a[0].number); }},
      {"chart-data-range",
       {{A::kChoice, "start|cancel|end", false, 0, 0, "start|cancel|end"}},
       [](KmvScriptContext& run, const KmvArgs& a) { return ChartDataRange(run, a[0].number); }},
  };
  return table;
}
