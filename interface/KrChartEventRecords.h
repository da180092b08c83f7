// Byte layouts of the sheet chart events the I* functions build: the insert
// event (790, also the chart-information answer), the insert-all event (808,
// also the chart-type answer) and the data-range pick (804). Fields are
// little-endian at the pinned offsets; bytes not named are 0.
#pragma once

#include <cstddef>
#include <cstdint>

enum KrChartEventCode : uint16_t {
  kKrEvSheetInsertChart = 790,
  kKrEvChartTitleInfo = 796,
  kKrEvChartAxesInfo = 797,
  kKrEvChartDataLabelInfo = 798,
  kKrEvChartFontInfo = 799,
  kKrEvChartStyleInfo = 818,
  kKrEvChartChangeDataRange = 804,
  kKrEvSheetInsertAllChart = 808,
  kKrEvChartThumbnail = 357,
};

// The chart-style previews asked for: how many, and their width and height
// in pixels.
struct KrChartThumbnailEvent {
  uint16_t type;
  uint16_t reserved2;
  int32_t nCount;   // +4
  int32_t nWidth;   // +8
  int32_t nHeight;  // +12
};
static_assert(sizeof(KrChartThumbnailEvent) == 16, "thumbnail record is 16 bytes");
static_assert(offsetof(KrChartThumbnailEvent, nCount) == 4, "+4");
static_assert(offsetof(KrChartThumbnailEvent, nHeight) == 12, "+12");

struct KrChartInsertEvent {
  uint16_t type;
  uint16_t nChart;        // +2 host chart type
  int32_t range[8];       // +4 row1, col1, row2, col2 (the pixel part stays 0)
  uint16_t nSeriesIn;     // +36
  char szTitle[94];       // +38
  char szXAxis[94];       // +132
  char szYAxis[94];       // +226
  uint16_t nLegend;       // +320
  uint16_t nDimension;    // +322
  uint8_t bStacked;       // +324
  uint8_t bPercent;       // +325
  uint8_t bCluster;       // +326
  uint8_t reserved327;
  uint16_t nChartStyle;   // +328
  uint8_t bExternData;    // +330
  uint8_t bPlotVisOnly;   // +331
  uint8_t reserved332[20];
};
static_assert(sizeof(KrChartInsertEvent) == 352, "insert-chart record is 352 bytes");
static_assert(offsetof(KrChartInsertEvent, range) == 4, "+4");
static_assert(offsetof(KrChartInsertEvent, nSeriesIn) == 36, "+36");
static_assert(offsetof(KrChartInsertEvent, szTitle) == 38, "+38");
static_assert(offsetof(KrChartInsertEvent, szXAxis) == 132, "+132");
static_assert(offsetof(KrChartInsertEvent, szYAxis) == 226, "+226");
static_assert(offsetof(KrChartInsertEvent, nLegend) == 320, "+320");
static_assert(offsetof(KrChartInsertEvent, bStacked) == 324, "+324");
static_assert(offsetof(KrChartInsertEvent, nChartStyle) == 328, "+328");
static_assert(offsetof(KrChartInsertEvent, bPlotVisOnly) == 331, "+331");

struct KrChartTypeEvent {
  uint16_t type;
  uint16_t nMainType;     // +2
  uint16_t nSubType;      // +4
  uint16_t reserved6;
  int32_t range[8];       // +8
  uint16_t nSeriesIn;     // +40
  char szTitle[94];       // +42
  char szXAxis[94];       // +136
  char szYAxis[94];       // +230
  uint16_t nLegend;       // +324
  uint16_t nChartStyle;   // +326
  uint8_t bExternData;    // +328
  uint8_t bPlotVisOnly;   // +329
  uint8_t reserved330[18];
};
static_assert(sizeof(KrChartTypeEvent) == 348, "insert-all-chart record is 348 bytes");
static_assert(offsetof(KrChartTypeEvent, range) == 8, "+8");
static_assert(offsetof(KrChartTypeEvent, nSeriesIn) == 40, "+40");
static_assert(offsetof(KrChartTypeEvent, szTitle) == 42, "+42");
static_assert(offsetof(KrChartTypeEvent, nLegend) == 324, "+324");
static_assert(offsetof(KrChartTypeEvent, bPlotVisOnly) == 329, "+329");

struct KrChartDataRangeEvent {
  uint16_t type;
  uint16_t nCancel;  // +2
  int32_t nValue;    // +4 the same argument
};
static_assert(sizeof(KrChartDataRangeEvent) == 8, "data-range record is 8 bytes");

// IChartTitleInfo (796), also the title query's answer.
struct KrChartTitleEvent {
  uint16_t type;
  uint16_t nChart;          // +2
  uint16_t nChartStyle;     // +4
  uint8_t bShowTitle;       // +6
  uint8_t bShowPlotBorder;  // +7
  uint8_t bPlotVisOnly;     // +8
  uint8_t bShowChartBorder; // +9
};
static_assert(sizeof(KrChartTitleEvent) == 10, "title record is 10 bytes");
static_assert(offsetof(KrChartTitleEvent, bShowChartBorder) == 9, "+9");

// IChartDataLabelInfo (798), also the data-label query's answer.
struct KrChartDataLabelEvent {
  uint16_t type;
  uint16_t nChart;         // +2
  uint16_t nFlag;          // +4 the allowed positions
  int16_t nLabelPos;       // +6
  uint8_t bEnableNumFmt;   // +8
  uint8_t reserved9;
  uint16_t nDecPlaces;     // +10
  uint16_t nNegativeType;  // +12
};
static_assert(sizeof(KrChartDataLabelEvent) == 14, "data-label record is 14 bytes");
static_assert(offsetof(KrChartDataLabelEvent, nDecPlaces) == 10, "+10");

// IChartFontInfo (799): the face name and the size ratio.
struct KrChartFontEvent {
  uint16_t type;
  char szFaceName[32];  // +2 UTF-8, terminated
  uint8_t reserved34[2];
  float fRatio;         // +36
};
static_assert(sizeof(KrChartFontEvent) == 40, "font record is 40 bytes");
static_assert(offsetof(KrChartFontEvent, fRatio) == 36, "+36");

// IChartStyleInfo (818), also the style query's answer (6 bytes used).
struct KrChartStyleEvent {
  uint16_t type;
  uint16_t nChartStyle;   // +2
  uint16_t nCharteffect;  // +4
  uint16_t reserved6;
};
static_assert(sizeof(KrChartStyleEvent) == 8, "style record is 8 bytes");

// IChartAxesInfo (797), also the axes query's answer: five axes.
struct KrChartAxesEvent {
  uint16_t type;
  uint16_t nChart;           // +2
  uint8_t bExistAxes[5];     // +4
  uint8_t bAxesInfo[5];      // +9
  uint8_t reserved14[2];
  int32_t nAlignment[5];     // +16
  uint8_t bScaleInfo[5];     // +36
  uint8_t reserved41[7];
  double dLogBase[5];        // +48
  int32_t nUnitIndex[5];     // +88
  uint8_t bTrendline;        // +108
  uint8_t reserved109[3];
};
static_assert(sizeof(KrChartAxesEvent) == 112, "axes record is 112 bytes");
static_assert(offsetof(KrChartAxesEvent, nAlignment) == 16, "+16");
static_assert(offsetof(KrChartAxesEvent, bScaleInfo) == 36, "+36");
static_assert(offsetof(KrChartAxesEvent, dLogBase) == 48, "+48");
static_assert(offsetof(KrChartAxesEvent, nUnitIndex) == 88, "+88");
static_assert(offsetof(KrChartAxesEvent, bTrendline) == 108, "+108");
