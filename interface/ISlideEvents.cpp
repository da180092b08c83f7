/*
 * Turns the host's slide calls into event records and answers its slide queries. An event function
 * builds a zeroed Record, writes its arguments at fixed byte offsets and posts it; a field that is
 * not written stays 0. Query functions pass zeroed or argument-seeded locals to the engine and
 * copy the result into a return value or a Java object. Functions that act on the current slide
 * ask for it through currentPage at the moment of the call, so no page number is remembered here.
 */
#include "interface/ISlideEvents.h"

#include <cstring>
#include <vector>

#include "interface/IEventPost_p.h"
#include "interface/IHostObject_p.h"
#include "viewer/kwp/KrEditorQueries.h"
#include "viewer/engine/KrEngineQueries.h"
#include "viewer/slides/KrSlideManager.h"
#include "viewer/slides/KrSlideShowDriving.h"
#include "viewer/dispatch/KrActionEvent.h"

namespace {

// A cleared little-endian record of `size` bytes with its type.
class Record {
 public:
  // The type always takes the first two bytes, so argument offsets begin at 4. Offsets are not
  // range-checked: a write must end within size.
  Record(uint16_t type, size_t size) : m_bytes(size, 0) { put16(0, type); }
  Record& put8(size_t at, uint8_t v) {
    m_bytes[at] = v;
    return *this;
  }
  // Writes byte by byte, low byte first, so the layout does not depend on the processor's byte
  // order or on alignment. Type 1030 (0x0406) is stored as 06 04.
  Record& put16(size_t at, uint16_t v) {
    m_bytes[at] = static_cast<uint8_t>(v);
    m_bytes[at + 1] = static_cast<uint8_t>(v >> 8);
    return *this;
  }
  Record& put32(size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) m_bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
    return *this;
  }
  uint8_t* bytes() { return m_bytes.data(); }
  // No length is passed along, so the size chosen in the constructor has to suit the event type.
  jint post() { return KrSetGUIEvent(m_bytes.data(), BEventProcess); }

 private:
  std::vector<uint8_t> m_bytes;
};

// Three words at +4, +8 and +12 of a 36-byte record (a3, a1, a2).
jint postThree(uint16_t type, jint a1, jint a2, jint a3) {
  // The temporary Record lives until the end of the whole expression, so its bytes are still valid
  // while post runs.
  return Record(type, 36).put32(4, a3).put32(8, a1).put32(12, a2).post();
}

// Page number from word 0 of the configuration block. The whole block must be supplied, although
// only one word of it is used.
int32_t currentPage() {
  int32_t config[kKrConfigWords] = {};
  KrGetConfig(config);
  return config[0];
}

// Counts units up to the first zero, so the buffer must be terminated. An empty buffer gives an
// empty string, not null.
jstring newString(JNIEnv* env, const uint16_t* units) {
  if (env == nullptr) return nullptr;
  jsize n = 0;
  while (units[n] != 0) ++n;
  return env->NewString(reinterpret_cast<const jchar*>(units), n);
}

}  // namespace

jint ISlideManage(JNIEnv*, jobject, jint a1, jint a2, jint a3) {
  // Indexed directly by a1 and not in numeric order: a1 = 0 posts 1030 while a1 = 1 posts 1024.
  // The range check below has to follow the table's length.
  static const uint16_t kTypes[] = {1030, 1024, 1025, 1027, 1028, 1029, 1041, 1046, 1047, 1048};
  if (a1 < 0 || a1 > 9) return kKrEventRefused;
  return Record(kTypes[a1], 12).put32(4, a2).put32(8, a3).post();
}

jint IInsertTextBox(JNIEnv*, jobject, jint a1) {
  // Only a1 varies; 1500 and 500 are fixed values, and the words at 4 and 8 stay 0.
  return Record(1026, 24).put32(12, 1500).put32(16, 500).put32(20, a1).post();
}

jint ISlideNoteInput(JNIEnv* env, jobject, jint a1, jstring a2, jint a3) {
  // The size is a 12-byte header plus 2,050 units of 2 bytes, which is 4112, so the limit on n
  // below and this size must change together.
  Record r(1031, 4112);
  r.put32(8, a1);
  // Without usable text the event is still posted, with a length of 0 at offset 4.
  if (env == nullptr || a2 == nullptr || a3 <= 0) return r.post();
  const jsize length = env->GetStringLength(a2);
  const jchar* units = env->GetStringChars(a2, nullptr);
  if (units == nullptr) return r.post();
  jint n = a3 < 2050 ? a3 : 2050;
  if (n > length) n = length;
  std::memcpy(r.bytes() + 12, units, static_cast<size_t>(n) * 2);
  // The length is stored in bytes, not units: a3 = 3000 with a 10-unit string gives n = 10 and
  // stores 20. No terminator is written, so this length is what marks the end of the text.
  r.put32(4, n * 2);
  const jint status = r.post();
  // Released only after the post; the units themselves were already copied into the record.
  env->ReleaseStringChars(a2, units);
  return status;
}

jint ISlideObjStart(JNIEnv*, jobject, jint a1, jint a2, jint a3) { return postThree(1032, a1, a2, a3); }
jint ISlideNote(JNIEnv*, jobject, jint a1, jint a2, jint a3) { return postThree(1033, a1, a2, a3); }
jint ISlideObjInsert(JNIEnv*, jobject, jint a1, jint a2, jint a3) { return postThree(1035, a1, a2, a3); }

jint ISlideShow(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jboolean a6, jboolean a7) {
  Record r(1034, 36);
  r.put32(4, a3).put32(8, a1).put32(12, a2).put32(16, a4).put32(20, a5);
  // The two flags are single bytes placed eight apart, at 24 and 32, not packed together.
  r.put8(24, a6 ? 1 : 0).put8(32, a7 ? 1 : 0);
  return r.post();
}

// Follows postThree's order with one more argument: a4 takes the place at 4 and a3 moves to 28.
jint ISlideObjStartEx(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4) {
  return Record(1036, 36).put32(4, a4).put32(8, a1).put32(12, a2).put32(28, a3).post();
}

// The returned value is the status of the post, not an image. Offset 4 stays 0.
jint IGetMasterSlideImage(JNIEnv*, jobject, jint a1, jint a2) {
  return Record(1037, 36).put32(8, a1).put32(12, a2).post();
}

jint ISlideShowPlay(JNIEnv*, jobject, jint a1, jint a2, jint a3, jboolean a4) {
  return Record(1038, 20).put32(4, a1).put32(8, a2).put32(12, a3).put8(16, a4 ? 1 : 0).post();
}

// Uses the same event as ISlideShowPlay, with 6 in the place of its a1; the remaining arguments
// are 0.
jint IStopSlideEffect(JNIEnv*, jobject) { return Record(1038, 20).put32(4, 6).post(); }

jint ISetSlideBackgroundColor(JNIEnv*, jobject, jint a1, jint a2) {
  // The host's colour is converted on the way in; IGetSlideBackgroundColor applies the
  // opposite-named conversion on the way out.
  return Record(1039, 12).put32(4, a1).put32(8, static_cast<int32_t>(changeBGRColor(static_cast<uint32_t>(a2)))).post();
}

jint ISetSlideHide(JNIEnv*, jobject, jint a1, jint a2) { return Record(1040, 12).put32(4, a1).put32(8, a2).post(); }

void ISetSlideShowEffect(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jint a6, jint a7) {
  // Offset 8 is skipped and stays 0, so a2 begins at 12. The post's status is dropped.
  Record(1042, 36).put32(4, a1).put32(12, a2).put32(16, a3).put32(20, a4).put32(24, a5).put32(28, a6).put32(32, a7).post();
}

void ISetSlideAnimationAdd(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jint a6, jint a7, jint a8) {
  // Shares event 1043 with ISetSlideAnimation. Here the caller names the page in a1 and the word
  // at 8 stays 0.
  Record(1043, 64).put32(4, a1).put32(16, a2).put32(20, a3).put32(24, a4).put32(28, a5).put32(32, a6).put32(36, a7).put32(40, a8).post();
}

void ISetSlideAnimation(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jint a6, jint a7, jint a8) {
  // The page is the current one and a1 goes to offset 8; from offset 16 on, the layout matches
  // ISetSlideAnimationAdd.
  Record(1043, 64).put32(4, currentPage()).put32(8, a1).put32(16, a2).put32(20, a3).put32(24, a4).put32(28, a5).put32(32, a6).put32(36, a7).put32(40, a8).post();
}

void ISetAnimationDelete(JNIEnv*, jobject, jint a1) { Record(1044, 64).put32(4, currentPage()).put32(8, a1).post(); }

void ISetAnimationMove(JNIEnv*, jobject, jint a1, jint a2) {
  // Read once, so the count query and the event refer to the same page.
  const int32_t page = currentPage();
  int32_t count = 0;
  KrGetSlideAnimationCount_Editor(page, &count);  // asked, as the host does; the answer is not used
  Record(1045, 64).put32(4, page).put32(8, a1).put32(12, a2).post();
}

jint ISetPPTSlideGLSync(JNIEnv*, jobject) { return Record(1056, 8).post(); }

jint IGetSlideShowPlay(JNIEnv*, jobject, jint a1, jint a2) {
  // Both values are passed by address and may be changed by the engine. Only step is returned, so
  // it comes back as a2 if the engine leaves it alone.
  int32_t slide = a1, step = a2;
  KrGetSlideShowPlay(&slide, &step);
  return step;
}

jint IIsSlideShow(JNIEnv*, jobject) { return KrIsSlideShow(1) != 0 ? 1 : 0; }
jint IIsLastSlideShow(JNIEnv*, jobject, jint a1) { return KrIsLastSlideShow(a1 != 0 ? 1 : 0); }
jint IIsSlideShowing(JNIEnv*, jobject) { return KrIsSlideShowing(); }
jint IGetIsSlideHide(JNIEnv*, jobject, jint a1) { return KrIsSlideHide_Editor(a1) != 0 ? 1 : 0; }
jint IGetSlideLayout(JNIEnv*, jobject, jint a1) { return KrGetSlideLayout_Editor(a1); }

jint IGetSlideBackgroundColor(JNIEnv*, jobject, jint a1) {
  return static_cast<jint>(changeRGBColor(static_cast<uint32_t>(KrGetSlideBackgroundColor_Editor(a1))));
}

jint IGetSlideAnimationList_Count(JNIEnv*, jobject) {
  int32_t n = 0;
  KrGetSlideAnimationCount_Editor(currentPage(), &n);
  return n;
}

jstring IGetSlideNoteString(JNIEnv* env, jobject, jint a1) {
  int32_t n = 0;
  KrGetSlideNoteStringLen_editor(&n, a1);
  if (n < 1) return nullptr;
  // One unit more than the reported length, so the terminator newString relies on has room even
  // when the text fills the buffer.
  std::vector<uint16_t> buffer(static_cast<size_t>(n) + 1, 0);
  KrGetSlideNoteString_Editor(buffer.data(), a1);
  buffer.back() = 0;
  return newString(env, buffer.data());
}

jstring IGetVideoPath(JNIEnv* env, jobject) {
  char path[1024] = {};
  // Failure is -1 here, whereas IGetSlideShowVideoInfo tests for 0.
  if (KrGetSelectedVideoPath(path) == -1 || env == nullptr) return nullptr;
  path[sizeof path - 1] = 0;
  return env->NewStringUTF(path);
}

jint IIsNoneEffect(JNIEnv*, jobject, jint a1, jint a2) { return KrIsNoneEffect(a1, a2); }
jint IGetIsValidateScreenSlides(JNIEnv*, jobject) { return KrIsValidateScreenSlides_Editor() != 0 ? 1 : 0; }

void IGetSlideShowEffect(JNIEnv* env, jobject, jint a1, jobject a2) {
  int32_t v[9] = {};
  KrGetSlideShowEffect_Editor(a1, v);
  HostObject host(env, a2);
  static const char* const kFields[6] = {"nEffectType", "nOptionType", "nDuration", "bAdvClick", "bAdvTime", "nAdvTime"};
  // Words 3 to 8 of the record are copied in the order of kFields; words 0 to 2 are not passed to
  // the host.
  for (int i = 0; i < 6; ++i) host.setInt(kFields[i], v[3 + i]);
}

void IGetAnimationInfo(JNIEnv* env, jobject, jint a1, jobject a2) {
  const int32_t page = currentPage();
  int32_t record[kKrSlideAnimWords] = {};
  KrGetSlideAnimation_Editor(page, a1, record);
  HostObject host(env, a2);
  host.setInt("nPageNum", page);
  static const char* const kFields[14] = {"nIndex",       "nMoveIndex",   "nAnimationType", "nDirectionType",
                                          "nShapesType",  "nSpokesType",  "nVanishingPointType", "nPresetType",
                                          "nTriggerType", "nDuration",    "nDelay",         "nOrder",
                                          "nFrameType",   "nFrameID"};
  // Words 2 to 15: nIndex comes from word 2 and nFrameID from word 15. The page is set separately
  // from the value that was asked for, not from the record.
  for (int i = 0; i < 14; ++i) host.setInt(kFields[i], record[2 + i]);
}

void IGetDualViewPosForSlideShow(JNIEnv* env, jobject, jint a1, jint a2, jobject a3) {
  // The screen point goes in and the converted point comes back in the same two variables.
  int32_t x = a1, y = a2;
  KrGetDualViewPosForSlideShow(&x, &y);
  HostObject host(env, a3);
  host.setInt("nPosX", x);
  host.setInt("nPosY", y);
}

jint IIsNextEffect(JNIEnv*, jobject) { return KrIsNextEffect(); }
jint IStopFlicking(JNIEnv*, jobject) { return KrStopFlicking(); }
jint IIsWaiting(JNIEnv*, jobject) { return KrIsWaiting(); }

namespace {

void setRect(JNIEnv* env, jobject object, const int32_t rect[4]) {
  HostObject host(env, object);
  host.setInt("left", rect[0]);
  host.setInt("top", rect[1]);
  host.setInt("right", rect[2]);
  host.setInt("bottom", rect[3]);
}

}  // namespace

jint IGetVideoRect(JNIEnv* env, jobject, jobject a1) {
  int32_t rect[4] = {};
  const jint answer = KrGetSelectedVideoRect(&rect[0], &rect[1], &rect[2], &rect[3]);
  // Set whatever the answer is, so the host must check the answer before using the rectangle,
  // which starts as four zeros.
  setRect(env, a1, rect);
  return answer;
}

jstring IGetSlideShowVideoInfo(JNIEnv* env, jobject, jint a1, jint a2, jobject a3) {
  int32_t rect[4] = {};
  char path[1024] = {};
  if (KrGetSlideShowVideoInfo(a1, a2, &rect[0], &rect[1], &rect[2], &rect[3], path) == 0) return nullptr;
  setRect(env, a3, rect);
  path[sizeof path - 1] = 0;
  CorrectUTF8Data(path);
  return KrNewHostString(env, path);
}

void IGetSlideAreaForSlideShow(JNIEnv* env, jobject, jobject a1) {
  int32_t rect[4] = {};
  KrGetSlideAreaForSlideShow(&rect[0], &rect[1], &rect[2], &rect[3]);
  setRect(env, a1, rect);
}

