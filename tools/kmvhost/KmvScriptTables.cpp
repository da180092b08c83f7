/*
 * Prints what the engine reports about the current table, its cell, borders and selected block,
 * and drags a block's edge with pointer events as a user would. Engine functions are looked up by
 * name at each use, and a missing required one makes the action not done. Both actions read the
 * block's extents through one helper, and the drag depends on its order: cancel the pointer, read
 * the extents, select a cell if there is no block, then press, move and release.
 */
#include "tools/kmvhost/KmvScriptTables.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "interface/KrGUIEventRecords.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvScriptRun.h"

namespace {

template <typename Fn>
Fn entry(KmvScriptContext& run, const char* name) {
  return reinterpret_cast<Fn>(run.engine().symbol(name));
}

KmvActionResult missing(const char* name) {
  return KmvActionResult::notDone(std::string("the library has no ") + name);
}

using GuidesFn = int32_t (*)(int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                             int32_t*);

// The block's screen extents (eight values, all 0 without a block).
bool guides(KmvScriptContext& run, int32_t out[8]) {
  auto fn = entry<GuidesFn>(run, "KrGetTableGuides_Editor");
  // Cleared before the null test, so the caller has defined values even when the function is
  // missing.
  for (int i = 0; i < 8; ++i) out[i] = 0;
  if (fn == nullptr) return false;
  fn(&out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6], &out[7]);
  return true;
}

uint32_t le32(const uint8_t* p) {
  // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more does not
  // reach an int's sign bit.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// KmvBorderDrag() sends action 0 to press, 1 to move, 2 to release and 5 to cancel.
KmvActionResult pointer(KmvScriptContext& run, int action, long x, long y) {
  KrHIDActionEvent r = KmvClearedRecord<KrHIDActionEvent>(kKrEvHIDAction);
  r.nArg1 = action;
  r.nArg2 = static_cast<int32_t>(x);
  r.nArg3 = static_cast<int32_t>(y);
  return run.send(&r);
}

}  // namespace

KmvActionResult KmvQueryTable(KmvScriptContext& run) {
  auto maxRowCol =
      entry<int32_t (*)(int32_t*, int32_t*)>(run, "KrGetCurrentTableMaxRowColInfo_Editor");
  auto style = entry<int32_t (*)(int32_t*, int32_t*)>(run, "KrGetCurrentTableStyleInfo_Editor");
  auto canDelete = entry<int32_t (*)()>(run, "KrCanCellDelete_Editor");
  auto cell = entry<void (*)(int32_t*, int32_t*, int32_t*, int32_t*, int32_t*)>(
      run, "KrGetCellProperty_Editor");
  auto border = entry<int32_t (*)(uint8_t*)>(run, "KrGetBorderProerty_Editor");
  if (maxRowCol == nullptr || style == nullptr || canDelete == nullptr || cell == nullptr ||
      border == nullptr)
    return missing("table queries");
  int32_t rows = -1, columns = -1, id = -1, options = -1;
  // Without a table the cell and border lines below are still printed.
  if (maxRowCol(&rows, &columns) != 1) {
    std::fprintf(run.out(), "table none\n");
  } else {
    style(&id, &options);
    std::fprintf(run.out(), "table %d x %d style %d options %d delete %d\n", rows, columns, id,
                 options, canDelete());
  }
  int32_t v[5] = {0, 0, 0, 0, 0};
  cell(&v[0], &v[1], &v[2], &v[3], &v[4]);
  std::fprintf(run.out(), "cell fill %d colour %d edges %d width %d style %d\n", v[0], v[1], v[2],
               v[3], v[4]);
  uint8_t record[68] = {};
  if (border(record) == 1) {
    std::fprintf(run.out(), "border type %u style-id %u mask %u style %u width %u",
                 record[0] | record[1] << 8, record[2] | record[3] << 8, le32(record + 4),
                 le32(record + 8), le32(record + 12));
    // Six colours of four bytes each, from +16 to +39; the mask keeps the low 24 bits for the six
    // hex digits.
    for (int i = 0; i < 6; ++i)
      std::fprintf(run.out(), " %06X", le32(record + 16 + 4 * i) & 0xFFFFFFu);
    std::fprintf(run.out(), " fill %06X\n", le32(record + 48) & 0xFFFFFFu);
  } else {
    std::fprintf(run.out(), "border none\n");
  }
  auto split = entry<void (*)(int32_t*, int32_t*)>(run, "KrGetKWPSplitCellMaxNum_Editor");
  auto status = entry<int32_t (*)()>(run, "KrGetKWPCellStatusInfo_Editor");
  // These two queries are optional: without them the split line is left out and the action goes
  // on.
  if (split != nullptr && status != nullptr) {
    int32_t splitRows = 0, splitColumns = 0;
    split(&splitRows, &splitColumns);
    std::fprintf(run.out(), "split %d x %d status %d\n", splitRows, splitColumns, status());
  }
  int32_t g[8];
  // The block's left, top, right and bottom are items 4, 1, 6 and 3; four zeros mean that there is
  // no block.
  if (guides(run, g) && (g[4] != 0 || g[6] != 0 || g[1] != 0 || g[3] != 0)) {
    std::fprintf(run.out(), "block %d %d %d %d\n", g[4], g[1], g[6], g[3]);
  }
  return KmvActionResult::done();
}

KmvActionResult KmvBorderDrag(KmvScriptContext& run, bool bottom, long pixels) {
  int32_t g[8];
  // A cancelled pointer puts the view on the screen's scale and scroll, so
  // that the block's extents are the screen's.
  KmvActionResult r = pointer(run, 5, 0, 0);
  if (r.status != KmvActionResult::kDone) return r;
  if (!guides(run, g)) return missing("KrGetTableGuides_Editor");
  if (g[4] == 0 && g[6] == 0 && g[1] == 0 && g[3] == 0) {
    // The caret's cell becomes the block (ICellSelectMode).
    uint8_t record[64] = {};
    const uint16_t type = 523;
    record[0] = static_cast<uint8_t>(type & 0xFF);
    record[1] = static_cast<uint8_t>(type >> 8);
    KmvActionResult r = run.send(record);
    if (r.status != KmvActionResult::kDone) return r;
    // Read again because the extents from before the selection were all 0.
    guides(run, g);
  }
  const long left = g[4], top = g[1], right = g[6], lower = g[3];
  // Also catches a selection that gave no block, before a pointer is pressed.
  if (right <= left || lower <= top) return KmvActionResult::notDone("no cells are selected");
  // The bottom handle sits in the middle of the block's bottom edge, the
  // side handle in the middle of its right edge.
  const long x = bottom ? (left + right) / 2 : right;
  const long y = bottom ? lower : (top + lower) / 2;
  r = pointer(run, 0, x, y);
  // Eight moves lead up to the full distance: 20 pixels give offsets of 2, 5, 7, 10, 12, 15, 17
  // and 20. Multiplying before dividing makes the last one exact, and a failed send ends the loop.
  for (int i = 1; i <= 8 && r.status == KmvActionResult::kDone; ++i) {
    r = pointer(run, 1, bottom ? x : x + pixels * i / 8, bottom ? y + pixels * i / 8 : y);
  }
  if (r.status != KmvActionResult::kDone) return r;
  // Released at the point of the last move, so the release adds no distance.
  return pointer(run, 2, bottom ? x : x + pixels, bottom ? y + pixels : y);
}
