// The chart data of charts inside word-processor documents and slides
// between the host's chart editor and the engine: the chart-data record
// read into the host's object, and sent back (whole, or its border and
// plot flags) inside event 543; the chart's effect and style.
#pragma once

#include <jni.h>

#include "common/geometry/KrExport.h"

KR_BEGIN_C
// The current chart into the host object (nChartType, strItemName,
// strSerialName, serialData, nSerialCnt, nItemCnt, nSeriesIn, szTitle,
// szXAxis, szYAxis, nLegend, nDimension, nBarType, nStyleID, bPlotVisOnly,
// bExistHideCell, bSeriesInRows); at most 20 series by 20 items. 1.
KR_EXPORT_ATTR jint IGetKwpChart(JNIEnv* env, jobject host, jobject a1);
// a1 the modify mask, a2 the chart type, a3 the cell texts (series by
// series, a6 of them each), a4 the series names, a5 the item names, a6 and
// a7 the item and series counts (each cut to 20), a8 series in rows, a9 to
// a11 the titles, a12 the legend, a13 the dimension, a14 the bar type, a15
// the style number.
KR_EXPORT_ATTR jint ISetKwpChart(JNIEnv* env, jobject host, jint a1, jint a2, jobjectArray a3, jobjectArray a4,
                                 jobjectArray a5, jint a6, jint a7, jint a8, jstring a9, jstring a10, jstring a11,
                                 jint a12, jint a13, jint a14, jint a15);
// The frame border (a1 non-zero) or the plot border flag set to a2.
KR_EXPORT_ATTR jint ISetPPTChartBorder(JNIEnv* env, jobject host, jint a1, jint a2);
KR_EXPORT_ATTR jint IGetPPTChartBorder(JNIEnv* env, jobject host, jint a1);
// The current chart data sent back with the plot-visible flag a1.
KR_EXPORT_ATTR jint ISetPPTChartShowHideData(JNIEnv* env, jobject host, jint a1);
KR_EXPORT_ATTR jint IGetChartEffect(JNIEnv* env, jobject host);
KR_EXPORT_ATTR jint IGetKWPChartStyle(JNIEnv* env, jobject host);
KR_END_C
