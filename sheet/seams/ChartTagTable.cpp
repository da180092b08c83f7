/*
 * Turns chart value names into small integer codes, a code being the name's position in its
 * sub-table. All names lie in one flat block; find() asks subTable() for a slice of it, worked out
 * from the size list, and compares the names one by one. The hooks that install() registers make
 * and free the engine context's table, and current() picks that table or a shared fallback.
 * Reordering names changes their codes, and the names, the sizes and the SubTable enum must stay
 * in the same order.
 */
#include "sheet/seams/ChartTagTable.h"

#include <cstring>
#include <new>

#include "common/context/KrEngineContext.h"

namespace {

// The names of every sub-table one after the other, and each sub-table's size.
const char* const kNames[ChartTagTable::kNameCount] = {
    "b", "l", "r", "t",                                                  // axis positions
    "autoZero", "max", "min",                                            // crossings
    "cross", "in", "none", "out",                                        // tick marks
    "bar", "col",                                                        // bar directions
    "clustered", "percentStacked", "stacked", "standard",                // groupings
    "area", "w",                                                         // bubble sizes
    "line", "lineMarker", "marker", "none", "smooth", "smoothMarker",    // scatter styles
    "filled", "marker", "standard",                                      // radar styles
    "bar", "pie",                                                        // of-pie types
    "auto", "cust", "percent", "pos", "val",                             // split types
    "days", "months", "years",                                           // time units
    "ctr", "l", "r",                                                     // label alignments
    "between", "midCat",                                                 // crossing modes
    "box", "cone", "coneToMax", "cylinder", "pyramid", "pyramidToMax",   // bar shapes
    "b", "l", "r", "t", "tr",                                            // legend positions
    "stack", "stackScale", "stretch",                                    // picture formats
    "inner", "outer",                                                    // layout targets
    "edge", "factor",                                                    // layout modes
    "", "hundreds", "thousands", "tenThousands", "hundredThousands", "millions", "tenMillions",
    "hundredMillions", "billions", "trillions",                          // display units
    "exp", "linear", "log", "movingAvg", "poly", "power",                // trendline types
    "both", "minus", "plus",                                             // error-bar types
    "x", "y",                                                            // error directions
    "cust", "fixedVal", "percentage", "stdDev", "stdErr",                // error values
    "circle", "dash", "diamond", "dot", "none", "picture", "plus", "square", "star", "triangle",
    "x",                                                                 // marker symbols
    "b", "bestFit", "ctr", "inBase", "inEnd", "l", "outEnd", "r", "t",   // label positions
    "high", "low", "nextTo", "none",                                     // tick-label positions
    "maxMin", "minMax",                                                  // orientations
};

// Entry i is the length of the sub-table whose enum value is i. Names such as "none" occur in
// several sub-tables, so a name has a code only together with its sub-table.
constexpr int32_t kSizes[ChartTagTable::kSubTableCount] = {4, 3, 4, 2, 4, 2, 6, 3, 2, 5, 3, 3, 2, 6,
                                                       5, 3, 2, 2, 10, 6, 3, 2, 5, 11, 9, 4, 2};

constexpr int32_t sumSizes() {
  int32_t n = 0;
  for (int32_t s : kSizes) n += s;
  return n;
}
// Checks the total only: exchanging the first two sizes (4, 3) would still build, but sub-table 1
// would then start at 3 instead of 4.
static_assert(sumSizes() == ChartTagTable::kNameCount, "the sub-tables fill the block");

// Adds up the sizes before the sub-table: table 2 starts at 4 + 3 = 7. The index is not checked
// here; subTable() does that first.
int32_t startOf(int32_t table) {
  int32_t start = 0;
  for (int32_t i = 0; i < table; ++i) start += kSizes[i];
  return start;
}

}  // namespace

// Copies the pointers, not the text. The names are string literals that live as long as the
// program, so a table owns nothing and can be copied or deleted freely.
ChartTagTable::ChartTagTable() { std::memcpy(names, kNames, sizeof(names)); }

ChartTagTable::ChartTagTable(KrEngineContext*) : ChartTagTable() {}

// An existing table is refilled in place, so references from current() stay valid. If the
// allocation fails the pointer stays null and current() uses its fallback.
void ChartTagTable::init(KrEngineContext* context) {
  if (context->m_pChartTagTable == nullptr) {
    context->m_pChartTagTable = new (std::nothrow) ChartTagTable(context);
  } else {
    *context->m_pChartTagTable = ChartTagTable(context);
  }
}

// Clearing the pointer matters because init() and current() test it to tell whether a table
// exists.
void ChartTagTable::release(KrEngineContext* context) {
  delete context->m_pChartTagTable;
  context->m_pChartTagTable = nullptr;
}

void ChartTagTable::install() {
  KrSetContextPartHooks(kKrPartChartTags, &ChartTagTable::init, &ChartTagTable::release);
}

const ChartTagTable& ChartTagTable::current() {
  const KrEngineContext* context = KrGetContext();
  if (context != nullptr && context->m_pChartTagTable != nullptr) return *context->m_pChartTagTable;
  static const ChartTagTable fallback;
  return fallback;
}

// An index outside the enum gives null and a count of 0; `count` itself may be null.
const char* const* ChartTagTable::subTable(int32_t table, int32_t* count) const {
  if (table < 0 || table >= kSubTableCount) {
    if (count) *count = 0;
    return nullptr;
  }
  if (count) *count = kSizes[table];
  return names + startOf(table);
}

// Example: "none" in table 2 is compared with names[7] onwards (cross, in, none, out) and gives 2,
// while in table 6 it gives 3.
int32_t ChartTagTable::find(int32_t table, const char* value) const {
  int32_t count = 0;
  const char* const* list = subTable(table, &count);
  if (list == nullptr || value == nullptr) return -1;
  for (int32_t i = 0; i < count; ++i) {
    if (std::strcmp(list[i], value) == 0) return i;
  }
  return -1;
}
