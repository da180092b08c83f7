/*
 * Turns the host's pen, spelling and memo calls into engine work. Pen and spelling actions are
 * packed at fixed byte offsets into an event and posted; the pen-data queries, memo commands and
 * misspelled-word lookup call the engine directly and return its result. HostUnits and HostInts
 * hold Java strings and arrays for one scope and release them on exit, so an address placed in an
 * event is good only until the posting function returns. Memo commands share one zeroed record,
 * which the engine both reads and writes.
 */
#include "interface/IPenMemoSpell.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "interface/IEventPost_p.h"
#include "interface/IHostObject_p.h"
#include "interface/KrJniCheck_p.h"
#include "pdf/viewer/PdfViewerHostApi.h"
#include "viewer/dispatch/KrMemoCommand.h"
#include "viewer/dispatch/KrPenDataEntries.h"
#include "viewer/kwp/KrEditorQueries.h"

namespace {

// The pen records: one word at +4.
jint postWord(uint16_t type, int32_t value) {
  KrEventBytes<8> r(type);
  r.i32(4, value);
  return r.post();
}

// The layout in ISetPenPosition depends on this: 100 points of 4 bytes give its 400-byte stride,
// the count's offset 1604 and the record size 1608. Change them together.
constexpr int32_t kPenPoints = 100;

// The string's UTF-16 units for the life of the scope (null for a null
// string or when the VM refuses).
class HostUnits {
 public:
  HostUnits(JNIEnv* env, jstring text) : env_(env), text_(text) {
    if (env == nullptr || text == nullptr) return;
    length_ = env->GetStringLength(text);
    units_ = env->GetStringChars(text, nullptr);
    // GetStringChars can fail with an exception pending. Dropping the pointer makes the destructor
    // skip the release and length() answer 0, so address and length always agree.
    if (KrJniClearException(env)) units_ = nullptr;
  }
  ~HostUnits() {
    if (units_ != nullptr) env_->ReleaseStringChars(text_, units_);
  }
  HostUnits(const HostUnits&) = delete;
  HostUnits& operator=(const HostUnits&) = delete;
  // The address as the 32-bit field of the record carries it (the whole
  // address on the 32-bit hosts the record is made for).
  int32_t address32() const { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(units_) & 0xFFFFFFFFu); }
  jsize length() const { return units_ != nullptr ? length_ : 0; }

 private:
  JNIEnv* env_;
  jstring text_;
  const jchar* units_ = nullptr;
  jsize length_ = 0;
};

// The elements of a host int array for the life of the scope.
class HostInts {
 public:
  HostInts(JNIEnv* env, jintArray array) : env_(env), array_(array) {
    if (env == nullptr || array == nullptr) return;
    length_ = env->GetArrayLength(array);
    values_ = env->GetIntArrayElements(array, nullptr);
    if (KrJniClearException(env)) values_ = nullptr;
  }
  ~HostInts() {
    // JNI_ABORT frees the elements without copying them back, which suits arrays that are only
    // read here.
    if (values_ != nullptr) env_->ReleaseIntArrayElements(array_, values_, JNI_ABORT);
  }
  HostInts(const HostInts&) = delete;
  HostInts& operator=(const HostInts&) = delete;
  jsize length() const { return values_ != nullptr ? length_ : 0; }
  // No bounds check: the caller must keep i below length(), which is 0 when the elements could not
  // be had.
  jint at(jsize i) const { return values_[i]; }

 private:
  JNIEnv* env_;
  jintArray array_;
  jint* values_ = nullptr;
  jsize length_ = 0;
};

}  // namespace

// ---- pen events ----

jint ISetCorvaPenShow(JNIEnv*, jobject, jint a1) { return postWord(108, a1); }
jint ICorvaPenAllErase(JNIEnv*, jobject) { return KrEventBytes<8>(109).post(); }

jint ISetMarkingByPen(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4) {
  KrEventBytes<20> r(585);
  r.i32(4, a1);
  r.i32(8, a2);
  r.i32(12, a3);
  r.i32(16, a4);
  return r.post();
}

jint ISetPenMode(JNIEnv*, jobject, jint a1, jint a2) {
  KrEventBytes<8> r(1280);
  // The tool goes at offset 2 and its option at 4. For example 17 and 22 pass through, while 18 or
  // -1 is sent as 0.
  r.u16(2, (a1 >= 1 && a1 <= 17) || a1 == 22 ? static_cast<uint32_t>(a1) : 0);
  r.u16(4, static_cast<uint32_t>(a2));
  return r.post();
}

jint ISetClearAllPen(JNIEnv*, jobject, jint a1) { return postWord(1281, a1); }

jint ISetPenColor(JNIEnv*, jobject, jint a1) {
  // The event wants the colour in the other byte order, so the host's value is converted first.
  return postWord(1283, static_cast<int32_t>(changeBGRColor(static_cast<uint32_t>(a1))));
}

jint ISetPenSize(JNIEnv*, jobject, jint a1) { return postWord(1285, a1); }
jint ISetPenTransparency(JNIEnv*, jobject, jint a1) { return postWord(1286, a1); }

jint ISetPenPosition(JNIEnv* env, jobject, jintArray a1, jintArray a2, jintArray a3, jintArray a4, jint a5) {
  KrEventBytes<1608> r(1291);
  const HostInts arrays[4] = {{env, a1}, {env, a2}, {env, a3}, {env, a4}};
  // No more points than the shortest array holds: the host's count is not
  // trusted past its arrays.
  jint n = a5 < kPenPoints ? a5 : kPenPoints;
  // Takes the smallest of the count, the limit and the four lengths. With a5 = 150 and arrays of
  // 120, 120, 80 and 120, n goes from 100 to 80. A null array has length 0, so the event is still
  // posted, with no points.
  for (const HostInts& a : arrays) n = a.length() < n ? a.length() : n;
  if (n < 0) n = 0;
  for (int k = 0; k < 4; ++k) {
    // Each array has its own block, starting at 4, 404, 804 and 1204. Point 3 of the second array
    // lands at 4 + 400 + 12 = 416.
    for (jint i = 0; i < n; ++i) r.i32(4 + 400 * static_cast<size_t>(k) + 4 * static_cast<size_t>(i), arrays[k].at(i));
  }
  r.i32(1604, n);
  return r.post();
}

// ---- spelling events ----

jint ISpellCheckWrong(JNIEnv* env, jobject, jstring a1, jint a2, jint a3, jint a4, jint a5, jint a6, jint a7,
                      jint a8) {
  const HostUnits word(env, a1);
  KrEventBytes<40> r(581);
  r.i32(4, word.address32());
  r.i32(8, a2);
  r.u8(12, static_cast<uint32_t>(a3));
  r.i32(16, a4);
  r.i32(20, a5);
  r.i32(24, a6);
  r.i32(28, a7);
  r.i32(32, a8);
  r.i32(36, 1);
  // The posting status is dropped: the host gets 1 whatever happens to the event.
  r.post();
  return 1;
}

// Only the replacement travels as text; the misspelled word contributes just its length. Replacing
// "colr" by "color" sends the address of "color" with the lengths 4 and 5, counted in UTF-16
// units. A null string counts as length 0.
jint IReplaceWrongSpell(JNIEnv* env, jobject, jstring a1, jstring a2) {
  const HostUnits wrong(env, a1);
  const HostUnits right(env, a2);
  KrEventBytes<16> r(582);
  r.i32(4, right.address32());
  r.i32(8, wrong.length());
  r.i32(12, right.length());
  return r.post();
}

jint ISpellCheckScreen(JNIEnv*, jobject, jint a1) { return postWord(584, a1); }

// ---- pen data ----

jint IIsPenDataForSlideShow(JNIEnv*, jobject, jint a1) { return KrIsPenDataForSlideShow(a1); }
jint ISetCorvaPenDrawMode(JNIEnv*, jobject, jint a1) { return KrSetCorvaPenDrawMode(a1); }
jint IGetCorvaPenDrawMode(JNIEnv*, jobject) { return KrGetCorvaPenDrawMode(); }
// The engine reports whether marks are hidden, so its answer is inverted for the host.
jint IsPenDrawFrameShow(JNIEnv*, jobject) { return KrIsHideModeForPenData() == 0 ? 1 : 0; }
void ISetFillColor(JNIEnv*, jobject, jint a1) { KrPDFFillColor(a1); }
jint IIsPenDataForFreeDraw(JNIEnv*, jobject) { return KrIsPenDataForFreeDraw(); }
jint IDeletePenDataForSlideShow(JNIEnv*, jobject, jint a1) { return KrDeletePenDataForSlideShow(a1); }
jint IDeletePenDataForFreeDraw(JNIEnv*, jobject) { return KrDeletePenDataForFreeDraw(); }

// ---- memos ----

namespace {

constexpr size_t kMemoRecordBytes = 284;
constexpr size_t kMemoAuthorBytes = 256;

// The memo record in room of the host's size.
union MemoBlock {
  KrMemoRecord record;
  // Keeps the block at 284 bytes or more even where KrMemoRecord is smaller, and lets it grow with
  // the record where that is larger.
  uint8_t bytes[kMemoRecordBytes > sizeof(KrMemoRecord) ? kMemoRecordBytes : sizeof(KrMemoRecord)];
};

// Sets the command anew for every call, so one block can serve several commands in a row while its
// other fields carry over.
jint memoCall(MemoBlock& block, int32_t command) {
  block.record.nCommand = command;
  return KrMemoCmd(&block.record, BEventProcess);
}

}  // namespace

jint IMemoCommand(JNIEnv* env, jobject, jint a1, jobject a2) {
  // Command 5 is refused from the host because case 6 uses it internally to ask for the text
  // length.
  if (a1 == 5 || a1 < 0 || a1 > 14) return 0;
  HostObject memo(env, a2);
  MemoBlock block;
  std::memset(&block, 0, sizeof block);
  KrMemoRecord& r = block.record;
  jint answer = 0;
  switch (a1) {
    // Commands 0, 1 and 4 return directly and so skip the write of nMemoId at the end; the host's
    // field keeps its value.
    case 0:
      answer = memoCall(block, 0);
      memo.setBool("bShow", r.nFlag != 0);
      return answer != 0 ? 1 : 0;
    case 1:
      r.nFlag = memo.getBool("bShow") ? 1 : 0;
      return memoCall(block, 1) != 0 ? 1 : 0;
    case 4:
      r.nMemoId = memo.getInt("nMemoId");
      return memoCall(block, 4) != 0 ? 1 : 0;
    case 2:
    case 3: {
      if (a1 == 3) r.nMemoId = memo.getInt("nMemoId");
      jstring text = static_cast<jstring>(memo.getObject("strMemo", "Ljava/lang/String;"));
      r.pText = KrHeapCopyUtf8(env, text);
      answer = memoCall(block, a1);
      // The UTF-8 copy belongs to this function and lives only for the call. Clearing the pointer
      // keeps the record from holding a freed address.
      std::free(r.pText);
      r.pText = nullptr;
      break;
    }
    case 6: {
      r.nMemoId = memo.getInt("nMemoId");
      // Reading a memo takes two calls: command 5 leaves the text length in nLength, then command
      // 6 fills the buffers. If the first fails or the length lies outside 1 to 67108864, the
      // answer stays 0 and strMemo is not touched.
      if (memoCall(block, 5) != 1) break;
      const intptr_t size = r.nLength;
      if (size < 1 || size > (1 << 26)) break;
      // The text into a buffer of the size just answered; the second
      // buffer the engine fills (the memo's author) is the interface's
      // own, never the length word taken for an address.
      std::vector<char> text(static_cast<size_t>(size) + 1, 0);
      std::vector<char> author(kMemoAuthorBytes, 0);
      r.pText = text.data();
      // nLength changes its meaning here, from the length just answered to the address of the
      // second buffer. Both address fields are cleared after the call, before the vectors go out
      // of scope.
      r.nLength = reinterpret_cast<intptr_t>(author.data());
      answer = memoCall(block, 6);
      r.pText = nullptr;
      r.nLength = 0;
      if (answer == 1) {
        text[static_cast<size_t>(size)] = 0;
        CorrectUTF8Data(text.data());
        memo.setString("strMemo", text.data());
      }
      break;
    }
    case 7:
      r.nX = memo.getInt("nXPos");
      r.nY = memo.getInt("nYPos");
      answer = memoCall(block, 7);
      break;
    case 9:
    case 10:
    case 11:
      r.nMemoId = memo.getInt("nMemoId");
      answer = memoCall(block, a1);
      break;
    case 12:
      r.nMemoId = memo.getInt("nMemoId");
      memoCall(block, 12);
      // Command 12 is sent twice and only this second answer counts. The block is not reset in
      // between, so this call starts from whatever the first one left in the record.
      answer = memoCall(block, 12);
      break;
    default:  // 8, 13 and 14
      answer = memoCall(block, a1);
      break;
  }
  // Hands back the id as the engine left it in the record, even when the command failed.
  memo.setInt("nMemoId", r.nMemoId);
  return answer != 0 ? 1 : 0;
}

// ---- spelling ----

jstring IGetWrongSpell(JNIEnv* env, jobject, jint a1, jint a2) {
  uint16_t scratch[2] = {0, 0};
  int32_t n = 0;
  KrGetWrongSpell(a1, a2, scratch, &n);
  if (n < 1 || n > (1 << 20) || env == nullptr) return nullptr;
  std::vector<uint16_t> word(static_cast<size_t>(n) + 1, 0);
  KrGetWrongSpell(a1, a2, word.data(), &n);
  // This last zero bounds the scan below. With n = 5 the buffer has 6 units and the scan stops at
  // index 5 at the latest, or sooner if the word holds an earlier zero.
  word.back() = 0;
  jsize length = 0;
  while (word[static_cast<size_t>(length)] != 0) ++length;
  jstring s = env->NewString(reinterpret_cast<const jchar*>(word.data()), length);
  return KrJniClearException(env) ? nullptr : s;
}
