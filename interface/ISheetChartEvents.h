// The host's chart functions of a workbook: insert a chart from a range (or
// re-type and re-title the selected chart), insert one by main type and
// subtype, pick a new data range for the selected chart, and read the
// selected chart's information back into the host's objects.
#pragma once

#include <jni.h>

#include "common/geometry/KrExport.h"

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
// The selected chart's title and borders: a1 host chart type, a2 chart
// style, a3 show the title, a4 plot-area border, a5 plot visible cells
// only, a6 chart-area border.
KR_EXPORT_ATTR jint IChartTitleInfo(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4, jint a5,
                                    jint a6);
// Data labels: a1 chart, a2 allowed positions, a3 position (0 hides them),
// a4 own number format, a5 decimals, a6 negative style (1 red in brackets).
KR_EXPORT_ATTR jint IChartDataLabelInfo(JNIEnv* env, jobject host, jint a1, jint a2, jint a3, jint a4, jint a5,
                                        jint a6);
// The axes: a1 chart, a2 existence, a3 line/tick/title/gridline/label
// bits, a5 scale bits (character arrays, low byte of each of five units),
// a4 label turns and a7 display units (int arrays), a6 logarithm bases
// (double array). Arrays shorter than five leave the rest 0.
KR_EXPORT_ATTR jint IChartAxesInfo(JNIEnv* env, jobject host, jint a1, jcharArray a2, jcharArray a3, jintArray a4,
                                   jcharArray a5, jdoubleArray a6, jintArray a7);
// The font dialog: a1 the face name, a2 the size ratio (1: 10 points for
// the chart area, 18 for the title).
KR_EXPORT_ATTR jint IChartFontInfo(JNIEnv* env, jobject host, jstring a1, jfloat a2);
// The style options: a1 chart style, a2 bit 0 white outlines, bit 1
// effects, bit 2 dark background.
KR_EXPORT_ATTR jint IChartStyleInfo(JNIEnv* env, jobject host, jint a1, jint a2);
// Previews of the selected chart in the chart styles: a1 how many (1-24),
// a2 and a3 their width and height in pixels; each image reaches the host
// through the command's callback (message 0x507).
KR_EXPORT_ATTR jint IGetChartThumbnail(JNIEnv* env, jobject host, jint a1, jint a2, jint a3);
// The title, data-label and style queries into the host's objects (fields
// as the records name them): the query's answer, also in nResult.
KR_EXPORT_ATTR jint IGetChartTitleInfo(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR jint IGetChartDataLabelInfo(JNIEnv* env, jobject host, jobject a1);
KR_EXPORT_ATTR jint IGetChartStyleInfo(JNIEnv* env, jobject host, jobject a1);
// The axes query into the host's object: nResult, nType, nChart and new
// arrays of five: bExistAxes, bAxesInfo, bScaleInfo (characters, one per
// byte), nAlignment, nUnitIndex (ints), dLogBase (doubles).
KR_EXPORT_ATTR jint IGetChartAxesInfo(JNIEnv* env, jobject host, jobject a1);
// The font query: nResult, fNames (a new array of the six face names, empty
// but the chart area's, index 4, and the title's, index 3) and fRatio.
KR_EXPORT_ATTR jint IGetChartFontData(JNIEnv* env, jobject host, jobject a1);
KR_END_C
