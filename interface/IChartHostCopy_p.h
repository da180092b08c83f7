// The copies of the chart queries' answers into the host's objects, apart
// from the queries so that a record can be copied as it is.
#pragma once

#include <jni.h>

#include <cstdint>

#include "interface/KrChartEventRecords.h"

// nResult, nType, nChart and new arrays of five: bExistAxes, bAxesInfo,
// bScaleInfo (one character per byte), nAlignment, nUnitIndex, dLogBase.
void KrChartAxesToHost(JNIEnv* env, jobject host, const KrChartAxesEvent& record, int32_t answer);
// nResult, fNames (a new array of the six names, each read up to its
// terminator within 32 bytes) and fRatio.
void KrChartFontToHost(JNIEnv* env, jobject host, char names[6][32], float ratio, int32_t answer);
