/*
 * Moves chart data between the Java host and the engine's current chart. Reads take a cleared
 * KrChartData, let the engine fill it and copy it into the host object or return one value. Writes
 * fill the KrChartData embedded in a ChartDataEvent, whose mask goes along with it, and post that
 * event. No state is kept between calls; each one builds its own record and frees it on return.
 */
#include "interface/IKwpChart.h"

#include <algorithm>
#include <cstring>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "interface/IEventPost_p.h"
#include "interface/IHostObject_p.h"
#include "interface/KrJniCheck_p.h"
#include "interface/nativeImgUtil.h"
#include "kwp/records/KrChartData.h"
#include "viewer/sheet/KrDocumentCharts.h"

namespace {

// Event 543 built on the heap (14,380 bytes): the type, the mask, the
// record and the two -1 words of its tail.
struct ChartDataEvent {
  // Owns the whole event. The pointer from data() leads into this buffer, so it holds only while
  // the event lives and the vector is not resized.
  std::vector<uint8_t> bytes;
  // The zero fill matters: fields a caller doesn't set are posted as 0.
  explicit ChartDataEvent(int32_t mask) : bytes(kKrChartDataEventSize, 0) {
    const uint16_t type = kKrChartDataEventType;
    std::memcpy(bytes.data(), &type, 2);
    std::memcpy(bytes.data() + kKrChartDataEventMaskAt, &mask, 4);
    const int32_t none = -1;
    std::memcpy(bytes.data() + kKrChartDataEventTailAt, &none, 4);
    std::memcpy(bytes.data() + kKrChartDataEventTailAt + 4, &none, 4);
  }
  KrChartData* data() { return reinterpret_cast<KrChartData*>(bytes.data() + kKrChartDataEventDataAt); }
  jint post() { return KrSetGUIEvent(bytes.data(), BEventProcess); }
};

// Element `index` of a host String array into a field (cut on a character).
void elementInto(JNIEnv* env, jobjectArray array, jsize index, char* field, int32_t capacity) {
  // An absent array, element or string leaves the field untouched, which in a fresh event means
  // empty text.
  if (env == nullptr || array == nullptr || index < 0) return;
  const jsize length = env->GetArrayLength(array);
  if (KrJniClearException(env) || index >= length) return;
  auto text = static_cast<jstring>(env->GetObjectArrayElement(array, index));
  if (KrJniClearException(env) || text == nullptr) return;
  // The copy is limited in bytes and may stop inside a character. With capacity 31, one ASCII
  // letter followed by three-byte characters fills 30 bytes and ends two bytes into the tenth of
  // them, so the text is corrected afterwards.
  CopyJstring2Utf8(env, field, text, capacity);
  CorrectUTF8Data(field);
  KrJniClearException(env);
  // One ISetKwpChart call can fetch 20 + 20 + 400 elements. Without this release their local
  // references would pile up until the native method returns, while JNI guarantees room for only
  // 16.
  env->DeleteLocalRef(text);
}

// Cleared before the engine fills it, so anything the engine leaves alone reads as 0.
std::unique_ptr<KrChartData> currentData() {
  std::unique_ptr<KrChartData> data(new KrChartData());
  std::memset(data.get(), 0, sizeof(KrChartData));
  KrGetKWPChartData_Editor(data.get());
  return data;
}

}  // namespace

jint IGetKwpChart(JNIEnv* env, jobject, jobject a1) {
  std::unique_ptr<KrChartData> data = currentData();
  // The counts are capped at the record's slots, so a stored count of 30 reads 20 names and never
  // runs past the arrays.
  const int32_t items = std::min<int32_t>(data->nItemCnt, kKrChartDataMaxCount);
  const int32_t series = std::min<int32_t>(data->nSerialCnt, kKrChartDataMaxCount);
  // Every text terminated within its slot.
  std::vector<std::string> itemNames, seriesNames, cells;
  for (int32_t i = 0; i < items; ++i) itemNames.emplace_back(data->itemNames[i], strnlen(data->itemNames[i], kKrChartDataNameSize));
  for (int32_t j = 0; j < series; ++j)
    seriesNames.emplace_back(data->seriesNames[j], strnlen(data->seriesNames[j], kKrChartDataNameSize));
  for (int32_t j = 0; j < series; ++j)
    for (int32_t i = 0; i < items; ++i) {
      const char* cell = KrChartDataCell(data.get(), j, i);
      cells.emplace_back(cell, strnlen(cell, kKrChartDataCellSize));
    }
  // The pointers lead into the strings, so take them only after the string vectors are complete: a
  // growing vector moves its strings. The vectors must also outlive the setStrings calls.
  auto pointers = [](const std::vector<std::string>& texts) {
    std::vector<const char*> out;
    for (const std::string& t : texts) out.push_back(t.c_str());
    return out;
  };
  const std::vector<const char*> itemPtrs = pointers(itemNames), seriesPtrs = pointers(seriesNames),
                                 cellPtrs = pointers(cells);
  HostObject host(env, a1);
  // The answer is 1 here too, so the return value doesn't tell whether anything was written.
  if (!host.ok()) return 1;
  host.setInt("nChartType", data->nChartType);
  host.setStrings("strItemName", itemPtrs.data(), items);
  host.setStrings("strSerialName", seriesPtrs.data(), series);
  host.setStrings("serialData", cellPtrs.data(), series * items);
  // The capped counts are written, not the stored ones, so they agree with the array lengths set
  // above.
  host.setInt("nSerialCnt", series);
  host.setInt("nItemCnt", items);
  host.setInt("nSeriesIn", data->nSeriesIn);
  // setText copies 94 bytes whatever the text length, so each of these title fields must be at
  // least that long.
  host.setText("szTitle", data->szTitle);
  host.setText("szXAxis", data->szXAxis);
  host.setText("szYAxis", data->szYAxis);
  host.setInt("nLegend", data->nLegend);
  host.setInt("nDimension", data->nDimension);
  host.setInt("nBarType", data->nBarType);
  host.setInt("nStyleID", data->nStyleID);
  host.setBool("bPlotVisOnly", data->bPlotVisOnly);
  host.setBool("bExistHideCell", data->bExistHideCell);
  host.setBool("bSeriesInRows", data->bSeriesInRows);
  return 1;
}

jint ISetKwpChart(JNIEnv* env, jobject, jint a1, jint a2, jobjectArray a3, jobjectArray a4, jobjectArray a5, jint a6,
                  jint a7, jint a8, jstring a9, jstring a10, jstring a11, jint a12, jint a13, jint a14, jint a15) {
  ChartDataEvent event(a1);
  KrChartData* data = event.data();
  data->nChartType = static_cast<uint16_t>(a2);
  // The record holds 20 of each: larger counts are cut.
  const int32_t items = std::clamp<int32_t>(a6, 0, kKrChartDataMaxCount);
  const int32_t series = std::clamp<int32_t>(a7, 0, kKrChartDataMaxCount);
  const int64_t stride = a6 > 0 ? a6 : 0;  // the host's rows stay its own length
  for (int32_t i = 0; i < items; ++i) elementInto(env, a5, i, data->itemNames[i], kKrChartDataNameSize);
  for (int32_t j = 0; j < series; ++j) elementInto(env, a4, j, data->seriesNames[j], kKrChartDataNameSize);
  for (int32_t j = 0; j < series; ++j)
    for (int32_t i = 0; i < items; ++i) {
      // Cells lie series by series, and the row length is the host's uncut count. With a6 = 25 and
      // a7 = 2, the second series starts at index 25 and elements 20 to 24 are skipped. The 64-bit
      // product keeps a huge a6 from overflowing before the range check.
      const int64_t at = static_cast<int64_t>(j) * stride + i;
      if (at <= INT32_MAX) elementInto(env, a3, static_cast<jsize>(at), KrChartDataCell(data, j, i), 31);
    }
  data->nItemCnt = static_cast<uint16_t>(items);
  data->nSerialCnt = static_cast<uint16_t>(series);
  data->nSeriesIn = static_cast<uint16_t>(a8);
  CopyJstring2Utf8(env, data->szTitle, a9, kKrChartDataTitleSize);
  CopyJstring2Utf8(env, data->szXAxis, a10, kKrChartDataTitleSize);
  CopyJstring2Utf8(env, data->szYAxis, a11, kKrChartDataTitleSize);
  CorrectUTF8Data(data->szTitle);
  CorrectUTF8Data(data->szXAxis);
  CorrectUTF8Data(data->szYAxis);
  data->nLegend = static_cast<uint16_t>(a12);
  data->nDimension = static_cast<uint16_t>(a13);
  data->nBarType = static_cast<uint16_t>(a14);
  data->nStyleID = static_cast<uint16_t>(a15);
  return event.post();
}

jint ISetPPTChartBorder(JNIEnv*, jobject, jint a1, jint a2) {
  // The mask and the field are chosen by the same test and must stay paired, since only that one
  // field is filled and the rest of the record is 0.
  ChartDataEvent event(a1 != 0 ? kKrChartMaskFrameBorder : kKrChartMaskBorder);
  if (a1 != 0)
    event.data()->bFrameBorder = static_cast<uint16_t>(a2);
  else
    event.data()->bBorder = static_cast<uint16_t>(a2);
  return event.post();
}

jint IGetPPTChartBorder(JNIEnv*, jobject, jint a1) {
  std::unique_ptr<KrChartData> data = currentData();
  return a1 != 0 ? data->bFrameBorder : data->bBorder;
}

jint ISetPPTChartShowHideData(JNIEnv*, jobject, jint a1) {
  std::unique_ptr<KrChartData> current = currentData();
  ChartDataEvent event(kKrChartMaskPlotVisible);
  // The current values are copied first so the other fields don't go out as 0. The copy covers
  // only the record, leaving type, mask and tail intact, and it must precede the next line or it
  // would overwrite the new flag. Only the low byte of a1 counts: 1 stays 1, 256 becomes 0.
  std::memcpy(event.data(), current.get(), sizeof(KrChartData));
  event.data()->bPlotVisOnly = static_cast<uint8_t>(a1 & 0xFF);
  return event.post();
}

// Asks the engine directly, without fetching the chart record or posting an event.
jint IGetChartEffect(JNIEnv*, jobject) { return KrGetChartEffect_Editor(); }
jint IGetKWPChartStyle(JNIEnv*, jobject) { return KrGetChartStyle_Editor(); }
