/*
 * Turns the host's chart calls into event records and copies the selected chart's data back into
 * host objects. A setter prepares a stack record with its event type, narrows the host's arguments
 * into the fields and returns the status of KrPostEvent. A getter zeroes a record, has a query
 * fill it, then writes the fields through HostObject; the query's answer is returned even when the
 * host object cannot be used. Setter and getter share one record type per subject, so a field
 * changed for one affects the other. Nothing is kept here between calls.
 */
#include "interface/ISheetChartEvents.h"

#include <cstring>

#include "interface/IChartHostCopy_p.h"
#include "interface/IEventPost_p.h"
#include "interface/IHostObject_p.h"
#include "interface/KrChartEventRecords.h"
#include "interface/KrJniCheck_p.h"
#include "interface/implementNative.h"
#include "sheet/chart/draw/xlsChartFrameCommands.h"
#include "viewer/sheet/KrSheetChartEvents.h"

namespace {

// The four cell values of a host range object (the pixel part stays 0).
void copyRange(JNIEnv* env, jobject range, int32_t out[8]) {
  // With no range object the output is left untouched, so the caller's record must already hold
  // the values that stand for "no range".
  if (env == nullptr || range == nullptr) return;
  jclass cls = env->GetObjectClass(range);
  if (KrJniClearException(env) || cls == nullptr) return;
  jfieldID ids[8];
  GetRangeID(env, cls, ids);
  // Only the first four field ids, the cell values, stay in use; the pixel ids are dropped before
  // the read.
  for (int i = 4; i < 8; ++i) ids[i] = nullptr;
  KeloRange value = {};
  SetRangeField2Native(env, range, ids, &value);
  // A pending Java exception would make most later JNI calls illegal, so a failed read is cleared
  // here. The value started zeroed, so whatever was not read goes out as 0.
  KrJniClearException(env);
  out[0] = value.nRow1, out[1] = value.nCol1, out[2] = value.nRow2, out[3] = value.nCol2;
  env->DeleteLocalRef(cls);
}

}  // namespace

// Numbers are cut to the record's field widths: a chart type of -1 is stored as 65535, and
// IGetChartInfo casts it back to a signed 16-bit value, so the host reads -1 again. Keep the two
// casts in step.
jint ISheetInsertChart(JNIEnv* env, jobject, jint a1, jobject a2, jint a3, jstring a4, jstring a5, jstring a6,
                       jint a7, jint a8, jint a9, jint a10, jint a11, jint a12, jint a13, jint a14) {
  KrChartInsertEvent record;
  KrClearEvent(record, kKrEvSheetInsertChart);
  record.nChart = static_cast<uint16_t>(a1);
  copyRange(env, a2, record.range);
  record.nSeriesIn = static_cast<uint16_t>(a3);
  KrCopyHostText(env, record.szTitle, a4);
  KrCopyHostText(env, record.szXAxis, a5);
  KrCopyHostText(env, record.szYAxis, a6);
  record.nLegend = static_cast<uint16_t>(a7);
  record.nDimension = static_cast<uint16_t>(a8);
  record.bStacked = static_cast<uint8_t>(KrFlag(a9));
  record.bPercent = static_cast<uint8_t>(KrFlag(a10));
  record.bCluster = static_cast<uint8_t>(KrFlag(a11));
  record.nChartStyle = static_cast<uint16_t>(a12);
  record.bExternData = static_cast<uint8_t>(KrFlag(a13));
  record.bPlotVisOnly = static_cast<uint8_t>(KrFlag(a14));
  return KrPostEvent(record);
}

// Takes the same path as ISheetInsertChart, but the chart is named by a main type and a subtype,
// and the record gets no dimension, stacked, percent or cluster values.
jint ISheetInsertAllChart(JNIEnv* env, jobject, jint a1, jint a2, jobject a3, jint a4, jstring a5, jstring a6,
                          jstring a7, jint a8, jint a9, jint a10, jint a11) {
  KrChartTypeEvent record;
  KrClearEvent(record, kKrEvSheetInsertAllChart);
  record.nMainType = static_cast<uint16_t>(a1);
  record.nSubType = static_cast<uint16_t>(a2);
  copyRange(env, a3, record.range);
  record.nSeriesIn = static_cast<uint16_t>(a4);
  KrCopyHostText(env, record.szTitle, a5);
  KrCopyHostText(env, record.szXAxis, a6);
  KrCopyHostText(env, record.szYAxis, a7);
  record.nLegend = static_cast<uint16_t>(a8);
  record.nChartStyle = static_cast<uint16_t>(a9);
  record.bExternData = static_cast<uint8_t>(KrFlag(a10));
  record.bPlotVisOnly = static_cast<uint8_t>(KrFlag(a11));
  return KrPostEvent(record);
}

// The argument goes in twice, cut to 16 bits in nCancel and uncut in nValue, so both must be set
// from the same a1.
jint IChartChangeDataRange(JNIEnv*, jobject, jint a1) {
  KrChartDataRangeEvent record;
  KrClearEvent(record, kKrEvChartChangeDataRange);
  record.nCancel = static_cast<uint16_t>(a1);
  record.nValue = a1;
  return KrPostEvent(record);
}

// Unlike the start and cancel call, this posts no record: it calls the chart code directly and
// returns that call's result.
jint IChartChangeDataRangeEnd(JNIEnv*, jobject) { return KrDeleteDataRangeChartObject(); }

jint IGetChartInfo(JNIEnv* env, jobject, jobject a1) {
  KrChartInsertEvent record;
  // Zeroing first means a query that fills nothing still gives the host zeros and empty strings
  // instead of stack contents.
  std::memset(&record, 0, sizeof record);
  // The query runs before the host object is looked at, so the caller gets its answer even with an
  // unusable object.
  const int32_t answer = KrGetChartInfo(&record);
  HostObject host(env, a1);
  if (!host.ok()) return answer;
  host.setInt("nResult", answer);
  host.setInt("nType", record.type);
  // Read back as signed: a stored 65535 reaches the host as -1. nSeriesIn gets the same treatment,
  // while nLegend and nDimension go out as the record holds them.
  host.setInt("nChart", static_cast<int16_t>(record.nChart));
  host.setRange("tRange", record.range);
  host.setInt("nSeriesIn", static_cast<int16_t>(record.nSeriesIn));
  host.setText("szTitle", record.szTitle);
  host.setText("szXAxis", record.szXAxis);
  host.setText("szYAxis", record.szYAxis);
  host.setInt("nLegend", record.nLegend);
  host.setInt("nDimension", record.nDimension);
  host.setBool("bStacked", record.bStacked);
  host.setBool("bPercent", record.bPercent);
  host.setBool("bCluster", record.bCluster);
  host.setInt("nChartStyle", record.nChartStyle);
  host.setBool("bExternData", record.bExternData);
  host.setBool("bPlotVisOnly", record.bPlotVisOnly);
  return answer;
}

// Works like IGetChartInfo on the main type and subtype record; both types are turned back into
// signed values for the host.
jint IGetAllChartInfo(JNIEnv* env, jobject, jobject a1) {
  KrChartTypeEvent record;
  std::memset(&record, 0, sizeof record);
  const int32_t answer = KrGetChartTypeInfo(&record);
  HostObject host(env, a1);
  if (!host.ok()) return answer;
  host.setInt("nResult", answer);
  host.setInt("nType", record.type);
  host.setInt("nMainType", static_cast<int16_t>(record.nMainType));
  host.setInt("nSubType", static_cast<int16_t>(record.nSubType));
  host.setRange("tRange", record.range);
  host.setInt("nSeriesIn", static_cast<int16_t>(record.nSeriesIn));
  host.setText("szTitle", record.szTitle);
  host.setText("szXAxis", record.szXAxis);
  host.setText("szYAxis", record.szYAxis);
  host.setInt("nLegend", record.nLegend);
  host.setInt("nChartStyle", record.nChartStyle);
  host.setBool("bExternData", record.bExternData);
  host.setBool("bPlotVisOnly", record.bPlotVisOnly);
  return answer;
}

// The record carries all six settings and no mark of which one changed, so the host has to pass
// the full set each time. IGetChartTitleInfo reads the same fields back.
jint IChartTitleInfo(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jint a6) {
  KrChartTitleEvent record;
  KrClearEvent(record, kKrEvChartTitleInfo);
  record.nChart = static_cast<uint16_t>(a1);
  record.nChartStyle = static_cast<uint16_t>(a2);
  record.bShowTitle = static_cast<uint8_t>(KrFlag(a3));
  record.bShowPlotBorder = static_cast<uint8_t>(KrFlag(a4));
  record.bPlotVisOnly = static_cast<uint8_t>(KrFlag(a5));
  record.bShowChartBorder = static_cast<uint8_t>(KrFlag(a6));
  return KrPostEvent(record);
}

jint IChartDataLabelInfo(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jint a6) {
  KrChartDataLabelEvent record;
  KrClearEvent(record, kKrEvChartDataLabelInfo);
  record.nChart = static_cast<uint16_t>(a1);
  record.nFlag = static_cast<uint16_t>(a2);
  // The label position is the one 16-bit field here kept signed, so a negative position survives,
  // and IGetChartDataLabelInfo needs no cast to return it.
  record.nLabelPos = static_cast<int16_t>(a3);
  record.bEnableNumFmt = static_cast<uint8_t>(KrFlag(a4));
  // Decimals are limited to 0 to 30 before the narrowing: -1 gives 0 and 45 gives 30. Narrowing
  // first would turn -1 into 65535, which would then end up as 30.
  record.nDecPlaces = static_cast<uint16_t>(a5 < 0 ? 0 : a5 > 30 ? 30 : a5);
  record.nNegativeType = static_cast<uint16_t>(a6);
  return KrPostEvent(record);
}

namespace {
// Up to five elements of a host array (fewer when it is shorter).
template <typename Array, typename Element, typename Get>
void fiveOf(JNIEnv* env, Array array, Element out[5], Get get) {
  // On a null, empty or unreadable array the output is not touched, so callers zero their five
  // elements beforehand. With three elements, only out[0] to out[2] are written; asking JNI for
  // all five would raise an out-of-bounds exception and deliver nothing.
  if (env == nullptr || array == nullptr) return;
  const jsize n = env->GetArrayLength(array);
  if (KrJniClearException(env) || n <= 0) return;
  get(env, array, 0, n < 5 ? n : 5, out);
  KrJniClearException(env);
}
}  // namespace

// Each host array is first read into a zeroed local of the matching JNI type, then copied into the
// record. A missing or short array therefore gives zeros in its own field and does not stop the
// event from being posted.
jint IChartAxesInfo(JNIEnv* env, jobject, jint a1, jcharArray a2, jcharArray a3, jintArray a4, jcharArray a5,
                    jdoubleArray a6, jintArray a7) {
  KrChartAxesEvent record;
  KrClearEvent(record, kKrEvChartAxesInfo);
  record.nChart = static_cast<uint16_t>(a1);
  auto chars = [env](jcharArray array, uint8_t out[5]) {
    jchar units[5] = {0, 0, 0, 0, 0};
    fiveOf(env, array, units, [](JNIEnv* e, jcharArray a, jsize at, jsize n, jchar* o) { e->GetCharArrayRegion(a, at, n, o); });
    // Java characters are 16 bits wide and the record keeps one byte for each, so only the low
    // byte counts: 0x0131 is stored as 0x31.
    for (int i = 0; i < 5; ++i) out[i] = static_cast<uint8_t>(units[i] & 0xFF);
  };
  chars(a2, record.bExistAxes);
  chars(a3, record.bAxesInfo);
  chars(a5, record.bScaleInfo);
  jint alignment[5] = {0, 0, 0, 0, 0}, units[5] = {0, 0, 0, 0, 0};
  fiveOf(env, a4, alignment, [](JNIEnv* e, jintArray a, jsize at, jsize n, jint* o) { e->GetIntArrayRegion(a, at, n, o); });
  fiveOf(env, a7, units, [](JNIEnv* e, jintArray a, jsize at, jsize n, jint* o) { e->GetIntArrayRegion(a, at, n, o); });
  jdouble bases[5] = {0, 0, 0, 0, 0};
  fiveOf(env, a6, bases, [](JNIEnv* e, jdoubleArray a, jsize at, jsize n, jdouble* o) { e->GetDoubleArrayRegion(a, at, n, o); });
  for (int i = 0; i < 5; ++i) {
    record.nAlignment[i] = alignment[i];
    record.nUnitIndex[i] = units[i];
    record.dLogBase[i] = bases[i];
  }
  return KrPostEvent(record);
}

jint IChartFontInfo(JNIEnv* env, jobject, jstring a1, jfloat a2) {
  KrChartFontEvent record;
  KrClearEvent(record, kKrEvChartFontInfo);
  KrCopyHostText(env, record.szFaceName, a1);
  record.fRatio = a2;
  return KrPostEvent(record);
}

jint IChartStyleInfo(JNIEnv*, jobject, jint a1, jint a2) {
  KrChartStyleEvent record;
  KrClearEvent(record, kKrEvChartStyleInfo);
  record.nChartStyle = static_cast<uint16_t>(a1);
  record.nCharteffect = static_cast<uint16_t>(a2);
  return KrPostEvent(record);
}

// The returned value is the status of the posting, not an image or a count of images.
jint IGetChartThumbnail(JNIEnv*, jobject, jint a1, jint a2, jint a3) {
  KrChartThumbnailEvent record;
  KrClearEvent(record, kKrEvChartThumbnail);
  record.nCount = a1;
  record.nWidth = a2;
  record.nHeight = a3;
  return KrPostEvent(record);
}

jint IGetChartTitleInfo(JNIEnv* env, jobject, jobject a1) {
  KrChartTitleEvent record;
  std::memset(&record, 0, sizeof record);
  const int32_t answer = KrGetChartTitleInfo(&record);
  HostObject host(env, a1);
  if (!host.ok()) return answer;
  host.setInt("nResult", answer);
  host.setInt("nType", record.type);
  host.setInt("nChart", static_cast<int16_t>(record.nChart));
  host.setInt("nChartStyle", record.nChartStyle);
  host.setBool("bShowTitle", record.bShowTitle);
  host.setBool("bShowPlotBorder", record.bShowPlotBorder);
  host.setBool("bPlotVisOnly", record.bPlotVisOnly);
  host.setBool("bShowChartBorder", record.bShowChartBorder);
  return answer;
}

jint IGetChartDataLabelInfo(JNIEnv* env, jobject, jobject a1) {
  KrChartDataLabelEvent record;
  std::memset(&record, 0, sizeof record);
  const int32_t answer = KrGetChartDataLabelInfo(&record);
  HostObject host(env, a1);
  if (!host.ok()) return answer;
  host.setInt("nResult", answer);
  host.setInt("nType", record.type);
  host.setInt("nChart", static_cast<int16_t>(record.nChart));
  host.setInt("nFlag", record.nFlag);
  host.setInt("nLabelPos", record.nLabelPos);
  // This flag is written as a byte, while the flags of the other queries go through setBool. JNI
  // finds a field by name and type together, so the setter has to match the type declared in the
  // host's class.
  host.setByte("bEnableNumFmt", record.bEnableNumFmt);
  host.setInt("nDecPlaces", record.nDecPlaces);
  host.setInt("nNegativeType", record.nNegativeType);
  return answer;
}

// The style query writes no nType, unlike the other information queries; the host object gets just
// the result and the two style values.
jint IGetChartStyleInfo(JNIEnv* env, jobject, jobject a1) {
  KrChartStyleEvent record;
  std::memset(&record, 0, sizeof record);
  const int32_t answer = KrGetChartStyleInfo(&record);
  HostObject host(env, a1);
  if (!host.ok()) return answer;
  host.setInt("nResult", answer);
  host.setInt("nChartStyle", record.nChartStyle);
  host.setInt("nCharteffect", record.nCharteffect);
  return answer;
}

// Writes an already filled axes record into the host object, apart from the query itself. It
// reports nothing back: with an unusable object it returns quietly, and the caller still has the
// answer.
void KrChartAxesToHost(JNIEnv* env, jobject a1, const KrChartAxesEvent& record, int32_t answer) {
  HostObject host(env, a1);
  if (!host.ok()) return;
  host.setInt("nResult", answer);
  host.setInt("nType", record.type);
  host.setInt("nChart", static_cast<int16_t>(record.nChart));
  host.setChars5("bExistAxes", record.bExistAxes);
  host.setChars5("bAxesInfo", record.bAxesInfo);
  int32_t alignment[5], units[5];
  double bases[5];
  // The copies take their sizes from the locals, 20 bytes for each int array and 40 for the
  // doubles, and work whatever the alignment of the record's arrays. The element types on both
  // sides must stay the same size.
  std::memcpy(alignment, record.nAlignment, sizeof alignment);
  std::memcpy(units, record.nUnitIndex, sizeof units);
  std::memcpy(bases, record.dLogBase, sizeof bases);
  host.setInts5("nAlignment", alignment);
  host.setChars5("bScaleInfo", record.bScaleInfo);
  host.setDoubles5("dLogBase", bases);
  host.setInts5("nUnitIndex", units);
}

void KrChartFontToHost(JNIEnv* env, jobject a1, char names[6][32], float ratio, int32_t answer) {
  HostObject host(env, a1);
  if (!host.ok()) return;
  host.setInt("nResult", answer);
  // The string array is built inside the callback, which returns null if the String class or the
  // array cannot be had.
  host.setArray("fNames", "[Ljava/lang/String;", [names](JNIEnv* e) -> jobject {
    jclass stringClass = e->FindClass("java/lang/String");
    if (KrJniClearException(e) || stringClass == nullptr) return nullptr;
    jobjectArray array = e->NewObjectArray(6, stringClass, nullptr);
    e->DeleteLocalRef(stringClass);
    if (KrJniClearException(e) || array == nullptr) return nullptr;
    for (jsize i = 0; i < 6; ++i) {
      // One byte more than a name buffer: a name that fills all 32 bytes has no terminator of its
      // own, and NewStringUTF reads up to one.
      char text[33];
      std::memcpy(text, names[i], 32);
      text[32] = 0;
      jstring name = e->NewStringUTF(text);
      // A name that cannot be made leaves its element null, as the array was created, and the
      // remaining names are still tried.
      if (KrJniClearException(e) || name == nullptr) continue;
      e->SetObjectArrayElement(array, i, name);
      KrJniClearException(e);
      // Released on every pass, so the loop holds no more than one string reference at a time.
      e->DeleteLocalRef(name);
    }
    return array;
  });
  host.setFloat("fRatio", ratio);
}

jint IGetChartAxesInfo(JNIEnv* env, jobject, jobject a1) {
  KrChartAxesEvent record;
  std::memset(&record, 0, sizeof record);
  const int32_t answer = KrGetChartAxesInfo(&record);
  KrChartAxesToHost(env, a1, record, answer);
  return answer;
}

jint IGetChartFontData(JNIEnv* env, jobject, jobject a1) {
  // KrChartFontToHost takes rows of exactly 32 bytes, so a change of the shared name size must
  // stop the build here.
  static_assert(kSheetChartFontNameSize == 32, "32-byte name buffers");
  char buffers[6][32];
  std::memset(buffers, 0, sizeof buffers);
  SheetChartFontRecord record;
  // The record holds pointers, not text: the query writes the names through them into these
  // buffers, which must outlive its use. Zeroed buffers make a name that is not filled in read as
  // empty.
  for (int i = 0; i < 6; ++i) record.names[i] = buffers[i];
  record.ratio = 0.0f;
  const int32_t answer = KrGetChartFontInfo(&record);
  KrChartFontToHost(env, a1, buffers, record.ratio, answer);
  return answer;
}
