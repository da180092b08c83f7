// The host's chart functions of a workbook: insert a chart from a range (or
// re-type and re-title the selected chart), insert one by main type and
// subtype, pick a new data range for the selected chart, and read the
// selected chart's information back into the host's objects.
#pragma once

#include <jni.h>

#include "common/KrExport.h"

KR_BEGIN_C
// a1 host chart type, a2 the range object (its four cell values), a3 series
// in columns (1) or rows, a4-a6 title and axis titles, a7 legend code, a8
// dimension, a9 stacked, a10 percent, a11 cluster, a12 chart style, a13
// allow an empty range, a14 plot visible cells only.
KR_EXPORT_ATTR jint ISheetInsertChart(JNIEnv* env, jobject host, jint a1, jobject a2, jint a3, jstring a4,
                                      jstring a5, jstring a6, jint a7, jint a8, jint a9, jint a10, jint a11,
                                      jint a12, jint a13, jint a14);
// a1 main type, a2 subtype, a3 the range object, a4 orientation, a5-a7 the
// titles, a8 legend code, a9 chart style, a10 allow an empty range, a11
// plot visible cells only.
KR_EXPORT_ATTR jint ISheetInsertAllChart(JNIEnv* env, jobject host, jint a1, jint a2, jobject a3, jint a4,
                                         jstring a5, jstring a6, jstring a7, jint a8, jint a9, jint a10,
                                         jint a11);
// a1 1 cancels the pick (the chart gets its range back), else starts it.
KR_EXPORT_ATTR jint IChartChangeDataRange(JNIEnv* env, jobject host, jint a1);
// Ends the pick, keeping the range it applied.
KR_EXPORT_ATTR jint IChartChangeDataRangeEnd(JNIEnv* env, jobject host);
// Fill the host's chart-information object (fields nResult, nType, nChart,
// tRange, nSeriesIn, szTitle, szXAxis, szYAxis, nLegend, nDimension,
// bStacked, bPercent, bCluster, nChartStyle, bExternData, bPlotVisOnly) and
// chart-type object (nMainType and nSubType in place of nChart and the
// options): the query's answer, also in nResult.
KR_EXPORT_ATTR jint IGetChartInfo(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR jint IGetAllChartInfo(JNIEnv* env, jobject host, jobject a1);
KR_END_C
