// The chart-data record of charts inside word-processor documents and
// slides, as the host reads it (KrGetKWPChartData_Editor) and sends it back
// inside event 543. At most 20 series by 20 items.
//
//   offset  width            field
//   +0      u16              chart type (the host's type code)
//   +4      20 x 20 x 32     cell texts (UTF-8): series j, item i at +4 + 32 (i + 20 j)
//   +12804  20 x 31          series names
//   +13424  20 x 31          item names
//   +14044  u16              item count
//   +14046  u16              series count
//   +14048  u16              series in rows (1) or columns
//   +14050  text[94] x 3     title, category-axis title, value-axis title
//   +14332  u16 x 4          legend, dimension, bar type, style number
//   +14340  u16 x 2          border flag, frame-border flag
//   +14344  u8 x 3           plot visible cells only, series in rows, hidden cells
//
// Event 543 (14,380 bytes): +0 the type, +4 the modify mask, +8 a whole
// record, +14372 and +14376 -1.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kKrChartDataMaxCount = 20;
constexpr int32_t kKrChartDataCellSize = 32;
constexpr int32_t kKrChartDataNameSize = 31;
constexpr int32_t kKrChartDataTitleSize = 94;

struct KrChartData {
  uint16_t nChartType;
  uint16_t reserved2;
  char cells[kKrChartDataMaxCount * kKrChartDataMaxCount][kKrChartDataCellSize];
  char seriesNames[kKrChartDataMaxCount][kKrChartDataNameSize];
  char itemNames[kKrChartDataMaxCount][kKrChartDataNameSize];
  uint16_t nItemCnt;
  uint16_t nSerialCnt;
  uint16_t nSeriesIn;
  char szTitle[kKrChartDataTitleSize];
  char szXAxis[kKrChartDataTitleSize];
  char szYAxis[kKrChartDataTitleSize];
  uint16_t nLegend;
  uint16_t nDimension;
  uint16_t nBarType;
  uint16_t nStyleID;
  uint16_t bBorder;
  uint16_t bFrameBorder;
  uint8_t bPlotVisOnly;
  uint8_t bSeriesInRows;
  uint8_t bExistHideCell;
  uint8_t reserved14347[17];
};
static_assert(sizeof(KrChartData) == 14364, "the chart-data record is 14,364 bytes");
static_assert(offsetof(KrChartData, cells) == 4, "+4");
static_assert(offsetof(KrChartData, seriesNames) == 12804, "+12804");
static_assert(offsetof(KrChartData, itemNames) == 13424, "+13424");
static_assert(offsetof(KrChartData, nItemCnt) == 14044, "+14044");
static_assert(offsetof(KrChartData, nSeriesIn) == 14048, "+14048");
static_assert(offsetof(KrChartData, szTitle) == 14050, "+14050");
static_assert(offsetof(KrChartData, szXAxis) == 14144, "+14144");
static_assert(offsetof(KrChartData, szYAxis) == 14238, "+14238");
static_assert(offsetof(KrChartData, nLegend) == 14332, "+14332");
static_assert(offsetof(KrChartData, nStyleID) == 14338, "+14338");
static_assert(offsetof(KrChartData, bBorder) == 14340, "+14340");
static_assert(offsetof(KrChartData, bFrameBorder) == 14342, "+14342");
static_assert(offsetof(KrChartData, bPlotVisOnly) == 14344, "+14344");
static_assert(offsetof(KrChartData, bExistHideCell) == 14346, "+14346");

// The cell text of series j, item i.
inline char* KrChartDataCell(KrChartData* data, int32_t series, int32_t item) {
  return data->cells[item + kKrChartDataMaxCount * series];
}
inline const char* KrChartDataCell(const KrChartData* data, int32_t series, int32_t item) {
  return data->cells[item + kKrChartDataMaxCount * series];
}

// Event 543.
constexpr uint16_t kKrChartDataEventType = 543;
constexpr size_t kKrChartDataEventSize = 14380;
constexpr size_t kKrChartDataEventMaskAt = 4;
constexpr size_t kKrChartDataEventDataAt = 8;
constexpr size_t kKrChartDataEventTailAt = 14372;
constexpr size_t kKrChartDataItemCountAt = offsetof(KrChartData, nItemCnt);
constexpr size_t kKrChartDataSeriesCountAt = offsetof(KrChartData, nSerialCnt);
static_assert(kKrChartDataEventDataAt + sizeof(KrChartData) == kKrChartDataEventTailAt, "the tail follows the record");

// Bits of the modify mask the senders use.
constexpr int32_t kKrChartMaskBorder = 0x800;
constexpr int32_t kKrChartMaskPlotVisible = 0x2000;
constexpr int32_t kKrChartMaskFrameBorder = 0x4000;
