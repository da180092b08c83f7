/*
 * Carries view state between the engine and the host's Java objects. The usual getter zeroes a
 * native block, lets the engine fill it and copies it field by field through HostObject; the
 * setters run the other way. Java fields are addressed by name strings, so a rename on either side
 * still compiles and shows only at run time. Colours in a properties object pass through toHost
 * and toEngine, while a record passed by address keeps the engine's form. Blocks last for one
 * call, and nothing is remembered here between calls.
 */
#include "interface/IViewQueries.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "interface/IHostObject_p.h"
#include "interface/KrJniCheck_p.h"
#include "interface/implementNative.h"
#include "viewer/engine/KrEngineQueries.h"
#include "viewer/engine/KrTouchQueries.h"
#include "viewer/engine/KrViewerProperties.h"
#include "viewer/host/KrVersion.h"
#include "viewer/kwp/KrEditorQueries.h"
#include "pdf/viewer/PdfViewerGlue.h"

namespace {

// JNI type descriptors with the leading L and closing semicolon that a field lookup takes; the $
// separates a nested class from its outer one.
constexpr const char* kScrollInfoClass = "Lcom/corvane/office/qvengine/QV$CONFIG_INFO$SCROLLINFO;";
constexpr const char* kPagemapClass = "Lcom/corvane/office/qvengine/QV$PROPERTIES$PAGEMAPPROPERTIES;";

// Eleven values a displayed page.
constexpr int kPageDisplayWords = 11;

// The properties record with the room the host's record has past its last
// field.
struct PropertiesBlock {
  KrViewerPropertiesRecord record;
  uint8_t tail[4];
};

// Colours leave through toHost and return through toEngine. The two have to undo each other, or a
// host that reads the properties and writes them back unchanged would alter its colours.
jint toHost(uint32_t engineColour) { return static_cast<jint>(changeRGBColor(engineColour)); }
uint32_t toEngine(jint hostColour) { return changeBGRColor(static_cast<uint32_t>(hostColour)); }

// The frame-detection record: six margins and the device's DIP scale.
struct FrameDetection {
  int32_t margins[6];
  double deviceDip;
};
// In step with FrameDetection::margins. ISetFrameDetectionArea sends entry 2 to the engine, so
// inserting or reordering names changes which margin that is.
constexpr const char* kFrameDetectionFields[6] = {"m_nCtrlBoxMargin",        "m_nRotCtrlBoxHeight",
                                                  "m_nFrameDetectionMargin", "m_nSheetDetectionMargin",
                                                  "m_nVMLShapeHandlePosMargin", "m_nAdjustHandleDetectionMargin"};

}  // namespace

void IGetConfig(JNIEnv* env, jobject, jobject a1) {
  int32_t block[kKrConfigWords] = {};
  KrGetConfig(block);
  HostObject host(env, a1);
  if (!host.ok()) return;
  // Pairs a word of the engine's block with its Java field. Words 4, 7 and 10 have no field here
  // and word 5 is unpacked into scrollInfo below, so the indexes have gaps. Index 17 needs a block
  // of at least 18 words.
  struct Word {
    int index;
    const char* name;
  };
  static const Word kWords[] = {{0, "nCurPage"},           {1, "nTotalPages"},          {2, "bBGLoad"},
                                {3, "nZoomRatio"},         {6, "nRotateAngle"},         {8, "nMinZoom"},
                                {9, "nMaxZoom"},           {11, "nReflowState"},        {12, "nZoomLevel"},
                                {13, "bContinuousMode"},   {14, "nFitToWidthZoomValue"}, {15, "nFitToHeightZoomValue"},
                                {16, "nDocExtType"},       {17, "nOnlyOnePage"}};
  for (const Word& w : kWords) host.setInt(w.name, block[w.index]);
  if (jobject scroll = host.getObject("scrollInfo", kScrollInfoClass)) {
    HostObject info(env, scroll);
    static const char* const kBits[] = {"possibleScrollLeft",  "possibleScrollUp",       "possibleScrollRight",
                                        "possibleScrollDown",  "possibleScrollPrevPage", "possibleScrollNextPage"};
    // Bit order follows kBits: a block[5] of 10 (binary 001010) sets possibleScrollUp and
    // possibleScrollDown and clears the other four.
    for (int bit = 0; bit < 6; ++bit) info.setBool(kBits[bit], (block[5] >> bit) & 1);
  }
}

void IGetProperties(JNIEnv* env, jobject, jobject a1) {
  PropertiesBlock b;
  std::memset(&b, 0, sizeof b);
  KrGetViewerProperties(&b.record);
  HostObject host(env, a1);
  if (!host.ok()) return;
  const KrViewerPropertiesRecord& r = b.record;
  host.setInt("byPageEdgeWidth", r.byPageEdgeWidth);
  host.setInt("byPageEdgePosition", r.byPageEdgePosition);
  host.setInt("bPageOutline", r.bPageOutline);
  host.setInt("dwBgColor", toHost(r.dwBgColor));
  host.setInt("dwEdgeColor", toHost(r.dwEdgeColor));
  host.setInt("dwOutlineColor", toHost(r.dwOutlineColor));
  host.setInt("dwPageMapColor", toHost(r.dwPageMapColor));
  host.setInt("dwPageMapViewColor", toHost(r.dwPageMapViewColor));
  host.setInt("nUseBookmark", r.nUseBookmark);
  host.setInt("nBookmarkType", r.nBookmarkType);
  host.setInt("nScrollType", r.nScrollType);
  host.setInt("nFrameBufferSwap", r.nFrameBufferSwap);
  host.setInt("bMakeThumbnailImage", r.bMakeThumbnailImage);
  host.setInt("nMakeThumbnailPages", r.nMakeThumbnailPages);
  host.setInt("bVariableScale", r.bVariableScale);
  host.setInt("bFixedWidth", r.bFixedWidth);
  host.setInt("nThumbnailPercent", r.nThumbnailPercent);
  host.setInt("nSearchMarkingMode", r.nSearchMarkingMode);
  host.setInt("bDrawDirtyBitmap", static_cast<uint8_t>(r.bDrawDirtyBitmap));
  if (jobject map = host.getObject("pagemapProperties", kPagemapClass)) {
    HostObject pagemap(env, map);
    pagemap.setInt("bExternalPagemap", r.bExternalPagemap);
    pagemap.setInt("bBluringPagemap", r.bBluringPagemap);
    pagemap.setInt("nPagemapWidth", r.nPagemapWidth);
    pagemap.setInt("nPagemapHeight", r.nPagemapHeight);
  }
  host.setInt("bDualDisplay", static_cast<uint8_t>(r.bDualDisplay));
  host.setInt("nZoomPhase", r.nZoomPhase);
  // These four go out as unsigned 16-bit values while ISetProperties narrows them as signed: a
  // host value of -1 comes back as 65535.
  host.setInt("nGrayLevelForImage", static_cast<uint16_t>(r.nGrayLevelForImage));
  host.setInt("nDefLineSpace", static_cast<uint16_t>(r.nDefLineSpace));
  host.setInt("nDefAlignment", static_cast<uint16_t>(r.nDefAlignment));
  host.setInt("nDefCharSpace", static_cast<uint16_t>(r.nDefCharSpace));
  host.setInt("nMaxBookclipValue", r.nMaxBookclipValue);
  host.setInt("nPageMargin", r.nPageMargin);
  host.setInt("nSeperateModeAtComics", r.nSeperateModeAtComics);
  host.setInt("bUseOriginImageAtComics", r.bUseOriginImageAtComics);
  host.setInt("nDirectionAtComics", r.nDirectionAtComics);
  host.setInt("dwSearchMarkSelectColor", toHost(r.dwSearchMarkSelectColor));
}

// The engine gets one complete record, not a set of changes. To alter one property, the host
// should fill the object with IGetProperties, change that field and pass it back; otherwise the
// other fields carry whatever the object happens to hold.
void ISetProperties(JNIEnv* env, jobject, jobject a1) {
  HostObject host(env, a1);
  if (!host.ok()) return;
  PropertiesBlock b;
  std::memset(&b, 0, sizeof b);
  KrViewerPropertiesRecord& r = b.record;
  // Each value narrowed to its field's width.
  r.byPageEdgeWidth = static_cast<uint8_t>(host.getInt("byPageEdgeWidth"));
  // Narrowing keeps only the low bits: 300 given for an 8-bit field becomes 44, and 65537 given
  // for the 16-bit nScrollType becomes 1.
  r.byPageEdgePosition = static_cast<uint8_t>(host.getInt("byPageEdgePosition"));
  r.bPageOutline = static_cast<uint8_t>(host.getInt("bPageOutline"));
  r.dwBgColor = toEngine(host.getInt("dwBgColor"));
  r.dwEdgeColor = toEngine(host.getInt("dwEdgeColor"));
  r.dwOutlineColor = toEngine(host.getInt("dwOutlineColor"));
  r.dwPageMapColor = toEngine(host.getInt("dwPageMapColor"));
  r.dwPageMapViewColor = toEngine(host.getInt("dwPageMapViewColor"));
  r.nUseBookmark = static_cast<uint8_t>(host.getInt("nUseBookmark"));
  r.nBookmarkType = static_cast<uint8_t>(host.getInt("nBookmarkType"));
  r.nScrollType = static_cast<uint16_t>(host.getInt("nScrollType"));
  r.nFrameBufferSwap = static_cast<uint8_t>(host.getInt("nFrameBufferSwap"));
  r.bMakeThumbnailImage = static_cast<uint8_t>(host.getInt("bMakeThumbnailImage"));
  r.nMakeThumbnailPages = host.getInt("nMakeThumbnailPages");
  r.bVariableScale = static_cast<uint8_t>(host.getInt("bVariableScale"));
  r.bFixedWidth = static_cast<uint8_t>(host.getInt("bFixedWidth"));
  r.nThumbnailPercent = host.getInt("nThumbnailPercent");
  r.nSearchMarkingMode = host.getInt("nSearchMarkingMode");
  r.bDrawDirtyBitmap = static_cast<uint8_t>(host.getInt("bDrawDirtyBitmap"));
  // Without a pagemapProperties object these four fields keep the zeros from the memset and reach
  // the engine as zeros.
  if (jobject map = host.getObject("pagemapProperties", kPagemapClass)) {
    HostObject pagemap(env, map);
    r.bExternalPagemap = pagemap.getInt("bExternalPagemap");
    r.bBluringPagemap = pagemap.getInt("bBluringPagemap");
    r.nPagemapWidth = pagemap.getInt("nPagemapWidth");
    r.nPagemapHeight = pagemap.getInt("nPagemapHeight");
  }
  r.bDualDisplay = static_cast<uint8_t>(host.getInt("bDualDisplay"));
  r.nZoomPhase = host.getInt("nZoomPhase");
  r.nGrayLevelForImage = static_cast<int16_t>(host.getInt("nGrayLevelForImage"));
  r.nDefLineSpace = static_cast<int16_t>(host.getInt("nDefLineSpace"));
  r.nDefAlignment = static_cast<int16_t>(host.getInt("nDefAlignment"));
  r.nDefCharSpace = static_cast<int16_t>(host.getInt("nDefCharSpace"));
  r.nMaxBookclipValue = static_cast<int16_t>(host.getInt("nMaxBookclipValue"));
  r.nPageMargin = host.getInt("nPageMargin");
  r.nSeperateModeAtComics = static_cast<uint8_t>(host.getInt("nSeperateModeAtComics"));
  r.bUseOriginImageAtComics = static_cast<uint8_t>(host.getInt("bUseOriginImageAtComics"));
  r.nDirectionAtComics = static_cast<uint8_t>(host.getInt("nDirectionAtComics"));
  r.dwSearchMarkSelectColor = toEngine(host.getInt("dwSearchMarkSelectColor"));
  KrSetViewerProperties(&r);
}

// A native record the host owns: the engine reads and writes it in place.
void IGetViewerProperties(JNIEnv*, jobject, jlong a1) {
  // The address must be that of a live, writable KrViewerPropertiesRecord for the whole call. Its
  // colours stay in the engine's order, unlike those from IGetProperties. The step through
  // intptr_t fits the 64-bit jlong to the platform's pointer width.
  KrGetViewerProperties(reinterpret_cast<KrViewerPropertiesRecord*>(static_cast<intptr_t>(a1)));
}

void ISetViewerProperties(JNIEnv*, jobject, jlong a1) {
  KrSetViewerProperties(reinterpret_cast<const KrViewerPropertiesRecord*>(static_cast<intptr_t>(a1)));
}

void IGetScreenPos(JNIEnv* env, jobject, jobject a1) {
  int32_t block[8] = {};
  KrGetScreenPos(block);
  HostObject host(env, a1);
  static const char* const kFields[8] = {"nX", "nY", "nWidth", "nHeight", "nMapX", "nMapY", "nMapWidth", "nMapHeight"};
  for (int i = 0; i < 8; ++i) host.setInt(kFields[i], block[i]);
}

void IGetFrameDetectionArea(JNIEnv* env, jobject, jobject a1) {
  // The engine keeps no adjustable detection area: its query answers 0 and
  // the host reads the cleared record.
  FrameDetection area;
  // Clearing decides the answer: nothing below writes to area, so the host gets six zeros and a
  // DIP of 0.0, whatever ISetFrameDetectionArea was given before.
  std::memset(&area, 0, sizeof area);
  KrGetFrameDetectionArea();
  HostObject host(env, a1);
  for (int i = 0; i < 6; ++i) host.setInt(kFrameDetectionFields[i], area.margins[i]);
  host.setDouble("m_dDeviceDIP", area.deviceDip);
}

void ISetFrameDetectionArea(JNIEnv* env, jobject, jobject a1) {
  HostObject host(env, a1);
  if (!host.ok()) return;
  FrameDetection area;
  std::memset(&area, 0, sizeof area);
  for (int i = 0; i < 6; ++i) area.margins[i] = host.getInt(kFrameDetectionFields[i]);
  area.deviceDip = host.getDouble("m_dDeviceDIP");
  // Read as the host gives it; the engine's setter takes no area.
  KrSetFrameDetectionArea(area.margins[2]);
}

void IGetMultiSelectPointInfo(JNIEnv* env, jobject, jint a1, jintArray a2) {
  int32_t record[kKrMultiPointWords] = {};
  KrGetMultiPointInfo(record, a1);
  // Value 1 is the engine's own; the host gets value 0, then 2 to 13.
  int32_t values[13];
  // Value 0 stays in place and the rest move down by one: values[1] is record[2] and values[12] is
  // record[13], so the record needs at least 14 words.
  values[0] = record[0];
  for (int i = 1; i < 13; ++i) values[i] = record[i + 1];
  KrCopyToHostArray(env, a2, values, 13);
}

void IGetTouchInfo(JNIEnv* env, jobject, jobject a1) {
  HostObject host(env, a1);
  if (!host.ok()) return;
  // Position and page are both input and output, as the engine may replace them through the
  // pointers. The flags go in by value, so bSPos is written back unchanged. The results are stored
  // whatever the answer is, and the host has to judge them by bResult.
  int32_t x = host.getInt("nX"), y = host.getInt("nY"), page = host.getInt("nPage");
  const int32_t flags = host.getInt("bSPos");
  const int32_t answer = KrGetTouchInfo(&x, &y, &page, flags);
  host.setInt("nX", x);
  host.setInt("nY", y);
  host.setInt("nPage", page);
  host.setInt("bSPos", flags);
  host.setInt("bResult", answer);
}

void IGetPageDisplayInfo(JNIEnv* env, jobject, jobjectArray a1) {
  const int32_t n = KrGetPageDisplayCount();
  // The same count sizes the block and is passed to the fill. The upper bound keeps the allocation
  // at or below 100000 * 11 * 4 = 4,400,000 bytes.
  if (n <= 0 || n > 100000) return;
  std::unique_ptr<int32_t[]> block(new (std::nothrow) int32_t[static_cast<size_t>(n) * kPageDisplayWords]);
  if (block == nullptr) return;
  std::memset(block.get(), 0, static_cast<size_t>(n) * kPageDisplayWords * sizeof(int32_t));
  KrGetPageDisplayInfo(block.get(), n);
  if (env == nullptr || a1 == nullptr) return;
  const jsize length = env->GetArrayLength(a1);
  if (KrJniClearException(env)) return;
  static const char* const kFields[kPageDisplayWords] = {
      "nPageNum",          "nPageWidth",         "nPageHeight",       "nScreenPagePosX",
      "nScreenPagePosY",   "nPageDisplayPosX",   "nPageDisplayPosY",  "nPageDisplayWidth",
      "nPageDisplayHeight", "nPageHeaderBoundaryHeight", "nPageFooterBoundaryHeight"};
  // Stops at the shorter side: with 5 pages displayed and an array of 3, the last 2 pages are
  // dropped; with 2 pages and an array of 3, the third object keeps its old values.
  for (jsize i = 0; i < length && i < n; ++i) {
    jobject page = env->GetObjectArrayElement(a1, i);
    if (KrJniClearException(env) || page == nullptr) break;
    {
      // The inner scope ends target before the local reference it was built from is deleted.
      HostObject target(env, page);
      // Pages are packed one after another, so page index 2 starts at word 22.
      const int32_t* values = block.get() + static_cast<size_t>(i) * kPageDisplayWords;
      for (int k = 0; k < kPageDisplayWords; ++k) target.setInt(kFields[k], values[k]);
    }
    // Local references otherwise pile up until the native method returns, and the VM's room for
    // them is limited, so a long array could exhaust it.
    env->DeleteLocalRef(page);
  }
}

void IGetInvalidRect(JNIEnv* env, jobject, jobject a1) {
  int32_t block[5] = {};
  KrGetInvalidRect_Editor(block);
  HostObject host(env, a1);
  // The engine's order is left, right, top, bottom, not left, top, right, bottom.
  host.setInt("nLeft", block[0]);
  host.setInt("nRight", block[1]);
  host.setInt("nTop", block[2]);
  host.setInt("nBottom", block[3]);
  uint8_t flag = 0;
  // Only the first byte of word 4 is taken as the flag; copying a single byte keeps the other
  // three out of the value.
  std::memcpy(&flag, &block[4], 1);
  host.setInt("bInvalidFlag", flag);
}

jint IGetScrollInfo_Editor(JNIEnv* env, jobject, jobject a1) {
  int32_t width = 0, height = 0, x = 0, y = 0;
  uint8_t wide = 0;
  const int32_t answer = KrGetScrollInfo_Editor(&width, &height, &x, &y, &wide);
  // Any other answer, 0 included, counts as a result and is copied.
  if (answer == -1) return -1;
  HostObject host(env, a1);
  host.setInt("nWidth", width);
  host.setInt("nHeight", height);
  host.setInt("nCurPosX", x);
  host.setInt("nCurPosY", y);
  host.setInt("bGaroScroll", wide);
  return answer;
}

void IGetRulerbarPgInfo(JNIEnv* env, jobject, jobject a1) {
  int32_t v[5] = {};
  // The outputs start at zero and are copied whatever the answer; nReturn passes the answer on so
  // that the host can judge them.
  const int32_t answer = KrGetRulerbarPgInfo_Editor(&v[0], &v[1], &v[2], &v[3], &v[4]);
  HostObject host(env, a1);
  static const char* const kFields[5] = {"nPageLeftLogical", "nTextLeftPos", "nTextRightPos", "nPageRightPos",
                                         "nPageRightLogical"};
  for (int i = 0; i < 5; ++i) host.setInt(kFields[i], v[i]);
  host.setInt("nReturn", answer);
}

namespace {

// Runs query on a zeroed buffer of a2 values and copies whole rectangles of four values. With a2
// at 10 there is room for 2: an answer of 3 copies 8 values, an answer of 1 copies 4. The query's
// own count is returned, so it can exceed what was copied.
template <typename Query>
jint markRects(JNIEnv* env, jshortArray a1, jint a2, Query query) {
  // A size of zero or below, or above 1048576, passes no buffer: the query's answer goes back and
  // a1 stays untouched.
  if (a2 <= 0 || a2 > (1 << 20)) return query(nullptr, 0);
  std::unique_ptr<int16_t[]> buffer(new (std::nothrow) int16_t[static_cast<size_t>(a2)]);
  if (buffer == nullptr) return 0;
  std::memset(buffer.get(), 0, static_cast<size_t>(a2) * sizeof(int16_t));
  const int32_t n = query(buffer.get(), a2);
  // Comparing n with a2 / 4 first means 4 * n is computed only for counts that fit the buffer, so
  // the product cannot overflow.
  if (n > 0) KrCopyToHostArray(env, a1, buffer.get(), static_cast<jsize>(n > a2 / 4 ? a2 / 4 * 4 : 4 * n));
  return n;
}

}  // namespace

jint IGetTextMarkRectInfo(JNIEnv* env, jobject, jshortArray a1, jint a2) {
  return markRects(env, a1, a2, KrGetTextMarkRectInfo);
}

jint IGetCellMarkRectInfo(JNIEnv* env, jobject, jshortArray a1, jint a2) {
  return markRects(env, a1, a2, KrGetCellMarkRectInfo);
}
