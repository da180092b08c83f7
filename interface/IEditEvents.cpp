/*
 * Turns host calls for text, page, table, shape and picture editing into byte records, which are
 * handed to the GUI event dispatcher. A typical function builds a zeroed record of fixed size on
 * its stack, writes its arguments at the offsets that event type expects, posts it and returns the
 * dispatcher's status. Selectors outside a function's range are either refused before a record
 * exists or fall to a default type. Picture and video inserts may instead go through a helper that
 * keeps a host bitmap's pixels locked while the record is posted. No state is kept between calls,
 * so the record alone carries a request.
 */
#include "interface/IEditEvents.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "interface/IEventPost_p.h"
#include "platform/BTrace.h"
#include "platform/android/bitmap.h"

namespace {

// An editing event record of N bytes: the type at +0, little-endian fields
// at the offsets the layouts give, every other byte 0.
template <size_t N>
class EditRecord {
 public:
  // Zeroing comes first, so a field that a function leaves unset reaches the dispatcher as 0
  // rather than as stack residue; several functions below rely on this.
  explicit EditRecord(uint16_t type) {
    std::memset(m_bytes, 0, N);
    u16(0, type);
  }
  // The other numeric writers end up here, so this one bound check covers them: a byte that would
  // fall at or past N is dropped silently.
  void u8(size_t at, uint32_t v) {
    if (at < N) m_bytes[at] = static_cast<uint8_t>(v);
  }
  // Stores the low byte first whatever the machine's byte order and drops bits above 16: 0x12345
  // at offset 2 puts 0x45 at +2 and 0x23 at +3.
  void u16(size_t at, uint32_t v) {
    u8(at, v);
    u8(at + 1, v >> 8);
  }
  // The value is made unsigned before the shift, so negative arguments keep their bit pattern: -2
  // is stored as FE FF FF FF.
  void i32(size_t at, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    u16(at, u);
    u16(at + 2, u >> 16);
  }
  // Colours pass through changeBGRColor on the way in, so a colour argument written with i32
  // instead would skip that conversion.
  void bgr(size_t at, jint colour) {
    i32(at, static_cast<int32_t>(changeBGRColor(static_cast<uint32_t>(colour))));
  }
  void flag(size_t at, jint v) { u8(at, v != 0 ? 1 : 0); }
  // A host string as UTF-8 into the field: at most capacity - 1 bytes and a
  // terminator; a null string leaves the field zero.
  void text(JNIEnv* env, size_t at, int32_t capacity, jstring s) {
    // A field that would not fit in the record is skipped whole, not shortened, so offset and
    // capacity must add up to N or less.
    if (s == nullptr || at + static_cast<size_t>(capacity) > N) return;
    CopyJstring2Utf8(env, reinterpret_cast<char*>(m_bytes + at), s, capacity);
    // The last byte is forced to 0 after the copy, so the field ends in a terminator even when the
    // text fills it.
    m_bytes[at + static_cast<size_t>(capacity) - 1] = 0;
  }
  // Raw access for a value wider than the 32-bit writers can store; the caller must keep within N
  // itself, as no bound is checked here.
  uint8_t* bytes() { return m_bytes; }
  // Passes the address of this object's own buffer, which dies with the posting function's stack
  // frame.
  jint post() { return KrSetGUIEvent(m_bytes, BEventProcess); }

 private:
  // The 8-byte alignment lets fields of up to 8 bytes be read in place, provided their offsets are
  // multiples of their size.
  alignas(8) uint8_t m_bytes[N];
};

// Posts a record that carries nothing but its type. Only two sizes exist: up to 4 gives 4 bytes,
// anything larger gives 8.
jint postType(uint16_t type, size_t size) {
  if (size <= 4) return EditRecord<4>(type).post();
  return EditRecord<8>(type).post();
}

}  // namespace

// ---- text input, caret and paragraph events ----

jint IRedoUndo(JNIEnv*, jobject, jint a1) {
  // Only 1 selects type 263; any other value selects 264. The raw argument still travels at +4.
  EditRecord<8> r(a1 == 1 ? 263 : 264);
  r.i32(4, a1);
  return r.post();
}

// The table is not in ascending order: 1 gives 267 and 2 gives 266. The range check also guards
// the array index, so it must change together with the table.
jint IParagraphAlign(JNIEnv*, jobject, jint a1) {
  static const uint16_t kTypes[] = {265, 267, 266, 268, 269, 270, 271};
  if (a1 < 0 || a1 > 6) return kKrEventRefused;
  return postType(kTypes[a1], 8);
}

// Only the low 16 bits of the argument are sent.
jint IInputChar(JNIEnv*, jobject, jint a1) {
  EditRecord<16> r(272);
  r.u16(2, static_cast<uint32_t>(a1));
  return r.post();
}

// The type is computed as 273 + a1, giving 273 to 275, so the range check keeps the sum from
// running into the caret types that start at 276.
jint ICharInsert(JNIEnv*, jobject, jint a1, jint a2, jint a3) {
  if (a1 < 0 || a1 > 2) return kKrEventRefused;
  EditRecord<16> r(static_cast<uint16_t>(273 + a1));
  r.u16(2, static_cast<uint32_t>(a2));
  // The two bits of a3 count only for command 0 with the value 9. They are spread into separate
  // 32-bit fields: 0x1001 sets both +8 and +12 to 1.
  if (a1 == 0 && a2 == 9) {
    if ((a3 & 0x1) != 0) r.i32(8, 1);
    if ((a3 & 0x1000) != 0) r.i32(12, 1);
  }
  // For command 2, a3 has a floor of 1: 0 or -5 is sent as 1, and 3 as 3. The other commands leave
  // +6 at 0.
  if (a1 == 2) r.u16(6, a3 < 1 ? 1u : static_cast<uint32_t>(a3));
  return r.post();
}

// a1 of 0 to 7 gives types 276 to 283. Bits 0x1 and 0x1000 of a2 become the fields at +8 and +12,
// the same split as in ICharInsert; other bits are ignored.
jint ICaretMove(JNIEnv*, jobject, jint a1, jint a2) {
  if (a1 < 0 || a1 > 7) return kKrEventRefused;
  EditRecord<16> r(static_cast<uint16_t>(276 + a1));
  if ((a2 & 0x1) != 0) r.i32(8, 1);
  if ((a2 & 0x1000) != 0) r.i32(12, 1);
  return r.post();
}

jint ISelectAll(JNIEnv*, jobject, jint a1) {
  EditRecord<8> r(288);
  r.i32(4, a1);
  return r.post();
}

jint ISetFontAttribute(JNIEnv* env, jobject, jstring a1, jint a2, jint a3, jint a4, jint a5, jint a6,
                       jint a7, jint a8, jint a9, jint a10, jint a11) {
  // The name field covers +2 to +33, so up to 31 bytes of text fit before the value at +34. Note
  // that a5 is stored ahead of a4, at +40 and +44.
  EditRecord<72> r(307);
  r.text(env, 2, 32, a1);
  r.u16(34, static_cast<uint32_t>(a2));
  r.u16(36, static_cast<uint32_t>(a3));
  r.i32(40, a5);
  r.i32(44, a4);
  r.bgr(48, a6);
  r.bgr(52, a7);
  r.bgr(56, a8);
  r.i32(60, a9);
  r.i32(64, a10);
  r.i32(68, a11);
  return r.post();
}

// The argument is sent twice, cut to 16 bits at +2 and whole at +4. ISetLineSpace and
// ISetTextWrapType use the same layout.
jint ISetFontStyle(JNIEnv*, jobject, jint a1) {
  EditRecord<8> r(313);
  r.u16(2, static_cast<uint32_t>(a1));
  r.i32(4, a1);
  return r.post();
}

jint IChangeCase(JNIEnv*, jobject, jint a1) {
  EditRecord<8> r(352);
  r.i32(4, a1);
  return r.post();
}

jint ICaretShow(JNIEnv*, jobject, jint a1) {
  EditRecord<32> r(514);
  r.u8(20, static_cast<uint32_t>(a1));
  return r.post();
}

// Values 1 to 4 map to 519, 515, 516 and 518; everything else, 0 and negatives included, becomes
// 517 rather than being refused.
jint ICaretMark(JNIEnv*, jobject, jint a1, jint a2) {
  const uint16_t type = a1 == 1 ? 519 : a1 == 2 ? 515 : a1 == 3 ? 516 : a1 == 4 ? 518 : 517;
  EditRecord<4> r(type);
  r.u16(2, static_cast<uint32_t>(a2));
  return r.post();
}

// The type decides which arguments travel: 520 carries a2, 521 carries a2 and the low byte of a3,
// and 565, chosen for any a1 other than 0 and 1, carries neither.
jint IBulletNumbering(JNIEnv*, jobject, jint a1, jint a2, jint a3) {
  const uint16_t type = a1 == 0 ? 520 : a1 == 1 ? 521 : 565;
  EditRecord<8> r(type);
  if (type != 565) r.u16(2, static_cast<uint32_t>(a2));
  if (type == 521) r.u8(4, static_cast<uint32_t>(a3));
  return r.post();
}

jint IIndentation(JNIEnv*, jobject, jint a1) {
  if (a1 != 0 && a1 != 1) return kKrEventRefused;
  return postType(a1 == 0 ? 529 : 530, 8);
}

jint ISetParaAttribute(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jint a6, jint a7,
                       jint a8, jint a9, jint a10) {
  EditRecord<64> r(534);
  const jint values[] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10};
  // The ten values fill +4 to +43, the last one starting at 4 + 4 * 9 = 40; the rest of the 64
  // bytes stays 0.
  for (size_t i = 0; i < 10; ++i) r.i32(4 + 4 * i, values[i]);
  return r.post();
}

jint IInsertString(JNIEnv* env, jobject, jstring a1, jint a2, jint a3, jint a4) {
  EditRecord<528> r(538);
  // The field runs from +2 to +515, right up to the next value at +516, so at most 513 bytes of
  // text are sent.
  r.text(env, 2, 514, a1);
  r.i32(516, a2);
  r.i32(520, a3);
  r.i32(524, a4);
  return r.post();
}

jint ISetLineSpace(JNIEnv*, jobject, jint a1) {
  EditRecord<8> r(539);
  r.u16(2, static_cast<uint32_t>(a1));
  r.i32(4, a1);
  return r.post();
}

jint ISetParaAttributeMask(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jint a6,
                           jint a7, jint a8, jint a9, jint a10, jint a11, jint a12, jint a13,
                           jint a14) {
  // Arguments a2 to a11 take the offsets that ISetParaAttribute gives its ten values, while a1
  // goes last, at +60. The 4 bytes at +44 stay 0, and a14 precedes the 16-bit a13.
  EditRecord<64> r(544);
  const jint values[] = {a2, a3, a4, a5, a6, a7, a8, a9, a10, a11};
  for (size_t i = 0; i < 10; ++i) r.i32(4 + 4 * i, values[i]);
  r.i32(48, a12);
  r.i32(52, a14);
  r.u16(56, static_cast<uint32_t>(a13));
  r.i32(60, a1);
  return r.post();
}

jint IGetTextToSpeachString(JNIEnv*, jobject, jint a1) {
  EditRecord<28> r(562);
  r.u16(2, static_cast<uint32_t>(a1));
  return r.post();
}

// ---- document and page settings ----

jint ISetSummaryData(JNIEnv* env, jobject, jint a1, jstring a2, jstring a3, jstring a4) {
  // Bits 1, 2 and 4 of a1 choose which strings are copied: 5 sends a2 and a4 and leaves the middle
  // field 0 even if a3 was given. The three 129-byte fields lie back to back and end at +395,
  // inside the 396-byte record.
  EditRecord<396> r(353);
  r.i32(4, a1);
  if ((a1 & 1) != 0) r.text(env, 8, 129, a2);
  if ((a1 & 2) != 0) r.text(env, 137, 129, a3);
  if ((a1 & 4) != 0) r.text(env, 266, 129, a4);
  return r.post();
}

// Type 354 is shared by three functions that differ in the value at +4: 16 here, 14 and 8 in the
// next two. Here a1 and a2 count as set only when exactly 1, whereas any non-zero a3 or a4 does.
jint ISetHeaderFooterOption(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4) {
  EditRecord<132> r(354);
  r.i32(4, 16);
  r.i32(104, 0);
  r.flag(108, a3);
  r.flag(109, a4);
  r.u8(110, a1 == 1 ? 1 : 0);
  r.u8(111, a2 == 1 ? 1 : 0);
  return r.post();
}

// a1 is stored twice, ahead of a2 at +76 and ahead of a3 at +88. The field at +100 is 1 only when
// a1 is 2, whereas ISetHaderFooterNavigation puts its own argument there.
jint ISetHaderFooterAction(JNIEnv*, jobject, jint a1, jint a2, jint a3) {
  EditRecord<132> r(354);
  r.i32(4, 14);
  r.i32(76, a1);
  r.i32(80, a2);
  r.i32(88, a1);
  r.i32(92, a3);
  r.i32(100, a1 == 2 ? 1 : 0);
  return r.post();
}

jint ISetHaderFooterNavigation(JNIEnv*, jobject, jint a1) {
  EditRecord<132> r(354);
  r.i32(4, 8);
  r.i32(100, a1);
  return r.post();
}

jint ISetColumn(JNIEnv*, jobject, jint a1, jint a2) {
  EditRecord<12> r(540);
  r.i32(4, a1);
  r.i32(8, a2);
  return r.post();
}

jint ISetTextWrapType(JNIEnv*, jobject, jint a1) {
  EditRecord<8> r(549);
  r.u16(2, static_cast<uint32_t>(a1));
  r.i32(4, a1);
  return r.post();
}

jint ISetPaperInfo(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jint a6, jint a7,
                   jint a8, jint a9, jint a10) {
  // Arguments are not laid out in order: a6 to a9 fill +24 to +39, and the 16-bit a4, a5 and a10
  // follow them.
  EditRecord<48> r(550);
  r.i32(4, a1);
  r.u16(8, static_cast<uint32_t>(a2));
  r.u16(20, static_cast<uint32_t>(a3));
  r.i32(24, a6);
  r.i32(28, a7);
  r.i32(32, a8);
  r.i32(36, a9);
  r.u16(40, static_cast<uint32_t>(a4));
  r.u16(42, static_cast<uint32_t>(a5));
  r.u16(44, static_cast<uint32_t>(a10));
  return r.post();
}

jint ISetFormCopyPaste(JNIEnv*, jobject, jint a1) { return postType(a1 != 0 ? 552 : 551, 4); }

jint ISetMemoView(JNIEnv*, jobject, jint a1, jint a2, jint a3) {
  EditRecord<8> r(560);
  r.u16(2, static_cast<uint32_t>(a1));
  r.u16(4, static_cast<uint32_t>(a2));
  r.u16(6, static_cast<uint32_t>(a3));
  return r.post();
}

jint ISetRefNote(JNIEnv*, jobject, jint a1, jint a2) {
  EditRecord<12> r(577);
  r.i32(4, a1);
  r.i32(8, a2);
  return r.post();
}

// The host gets no result, so the dispatcher's status is dropped. Any value other than 1 and 2
// posts 580.
void ISetTableDrawMode(JNIEnv*, jobject, jint a1) { postType(a1 == 1 ? 578 : a1 == 2 ? 579 : 580, 4); }

// ---- tables and cells ----

jint ISetBorder(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jint a6, jint a7,
                jint a8, jint a9, jint a10, jint a11, jint a12) {
  EditRecord<68> r(310);
  r.i32(4, a1);
  r.i32(8, a2);
  r.bgr(16, a3);
  r.bgr(20, a4);
  r.bgr(24, a5);
  r.bgr(28, a6);
  r.bgr(32, a8);  // the eighth argument goes to the vertical slot
  r.bgr(36, a7);
  r.bgr(40, a9);
  r.bgr(44, a10);
  r.bgr(48, a11);
  r.i32(64, a12);
  return r.post();
}

// Shares type 340 with ISetTableProperty, but leaves +8 at 0, so its remaining arguments sit one
// position later than their numbers suggest: a2 goes to +12.
jint ISetCellProperty(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jint a6) {
  EditRecord<32> r(340);
  r.i32(4, a1);
  r.i32(12, a2);
  r.i32(16, a3);
  r.bgr(20, a4);
  r.bgr(24, a5);
  r.i32(28, a6);
  return r.post();
}

jint ISetTableProperty(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jint a6,
                       jint a7) {
  EditRecord<32> r(340);
  r.i32(4, a1);
  r.i32(8, a2);
  r.i32(12, a3);
  r.i32(16, a4);
  r.bgr(20, a5);
  r.bgr(24, a6);
  r.i32(28, a7);
  return r.post();
}

jint ICreateTable(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4) {
  EditRecord<36> r(513);
  r.u16(2, static_cast<uint32_t>(a1));
  r.u16(4, static_cast<uint32_t>(a2));
  r.bgr(8, a3);
  r.i32(12, a4);
  return r.post();
}

// Only 1 selects type 526; any other value posts 525.
jint ICellEdit(JNIEnv*, jobject, jint a1, jint a2) {
  EditRecord<8> r(a1 == 1 ? 526 : 525);
  r.u16(2, static_cast<uint32_t>(a2));
  return r.post();
}

jint ICellInsertDelete(JNIEnv* env, jobject host, jint a1, jint a2) { return ICellEdit(env, host, a1, a2); }

jint ICellMergeSeparate(JNIEnv*, jobject, jint a1, jint a2, jint a3) {
  if (a1 != 0 && a1 != 1) return kKrEventRefused;
  EditRecord<8> r(a1 == 0 ? 527 : 528);
  r.u16(4, static_cast<uint32_t>(a2));
  r.u16(6, static_cast<uint32_t>(a3));
  return r.post();
}

// The types are not in argument order: 1 gives 547, 2 gives 546 and 3 gives 548.
jint ICellEqualWidthHeight(JNIEnv*, jobject, jint a1) {
  if (a1 < 1 || a1 > 3) return kKrEventRefused;
  return postType(a1 == 1 ? 547 : a1 == 2 ? 546 : 548, 8);
}

jint ISetTableStyleInfo(JNIEnv*, jobject, jint a1, jint a2, jint a3) {
  EditRecord<32> r(561);
  r.i32(4, a1);
  r.i32(8, a2);
  r.i32(12, a3);
  return r.post();
}

// ---- drawing objects and shapes ----

namespace {

// Sends one value of the type 294 record, with a mask at +4. Mask and offset belong together:
// callers pair 0x4000 with +48 and 0x2000 with +52, so neither should be changed alone.
jint shapeStyle(uint32_t mask, size_t at, jint value) {
  EditRecord<68> r(294);
  r.i32(4, static_cast<int32_t>(mask));
  r.i32(at, value);
  return r.post();
}

}  // namespace

jint ISetShapeStyleNum(JNIEnv*, jobject, jint a1) { return shapeStyle(0x4000, 48, a1); }
jint ISetShapeStyle(JNIEnv*, jobject, jint a1) { return shapeStyle(0x4000, 48, a1); }
jint ISetShadowStyle(JNIEnv*, jobject, jint a1) { return shapeStyle(0x2000, 52, a1); }

// The colour a4 goes in at +12, ahead of a3 at +16.
jint ISetLineShape(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4) {
  EditRecord<20> r(295);
  r.i32(4, a1);
  r.i32(8, a2);
  r.bgr(12, a4);
  r.i32(16, a3);
  return r.post();
}

// Type 296 is also posted by the next two functions. They share a1 at +4 but differ beyond it: a
// colour at +8 here, nothing more in IInsertShape, and a second value at +12 in IInsertShapeStyle.
jint ISetTemplateShape(JNIEnv*, jobject, jint a1, jint a2) {
  EditRecord<16> r(296);
  r.i32(4, a1);
  r.bgr(8, a2);
  return r.post();
}

jint IInsertShape(JNIEnv*, jobject, jint a1) {
  EditRecord<16> r(296);
  r.i32(4, a1);
  return r.post();
}

jint IInsertShapeStyle(JNIEnv*, jobject, jint a1, jint a2) {
  EditRecord<16> r(296);
  r.i32(4, a1);
  r.i32(12, a2);
  return r.post();
}

jint ISetObjPos(JNIEnv*, jobject, jint a1) {
  EditRecord<4> r(297);
  r.u16(2, static_cast<uint32_t>(a1));
  return r.post();
}

jint ISetColors(JNIEnv*, jobject, jint a1, jint a2, jint a3) {
  EditRecord<12> r(300);
  r.u16(2, static_cast<uint32_t>(a1));
  r.bgr(4, a2);
  r.bgr(8, a3);
  return r.post();
}

jint ISetObjTextEdit(JNIEnv*, jobject, jint a1) {
  EditRecord<8> r(301);
  r.i32(4, a1);
  return r.post();
}

jint ISetObjDelete(JNIEnv*, jobject, jint a1) {
  EditRecord<8> r(302);
  r.i32(4, a1);
  return r.post();
}

jint ISetObjResize(JNIEnv*, jobject, jint a1, jint a2) {
  EditRecord<12> r(303);
  r.i32(4, a1);
  r.i32(8, a2);
  return r.post();
}

// The last two arguments are stored as single bytes in reverse order, a6 at +32 and a5 at +33, so
// only their low 8 bits are sent.
jint ISetImageEffect(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jint a6) {
  EditRecord<60> r(305);
  r.i32(4, a1);
  r.i32(8, a2);
  r.i32(12, a3);
  r.i32(16, a4);
  r.u8(32, static_cast<uint32_t>(a6));
  r.u8(33, static_cast<uint32_t>(a5));
  return r.post();
}

jint IShapeInsertEx(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jint a6, jint a7) {
  EditRecord<36> r(306);
  r.i32(4, a1);
  r.i32(12, a2);
  r.i32(16, a3);
  r.i32(20, a4);
  r.i32(24, a5);
  r.i32(28, a6);
  r.i32(32, a7);
  return r.post();
}

jint ISetObjectAttribute(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jint a6,
                         jint /*a7: not used*/, jint a8, jint a9, jint a10, jint a11) {
  // From +28 on the order departs from the arguments: a9 comes before a8, and the gap at +32 stays
  // 0.
  EditRecord<68> r(309);
  r.i32(4, a1);
  r.bgr(8, a2);
  r.i32(12, a3);
  r.bgr(16, a4);
  r.i32(20, a5);
  r.i32(24, a6);
  r.i32(28, a9);
  r.i32(36, a8);
  r.i32(40, a10);
  r.i32(44, a11);
  return r.post();
}

jint ISetFrameGroup(JNIEnv*, jobject, jint a1) {
  EditRecord<8> r(322);
  r.i32(4, a1);
  return r.post();
}

jint ISetMultiObjectAlign(JNIEnv*, jobject, jint a1) {
  EditRecord<8> r(323);
  r.i32(4, a1);
  return r.post();
}

jint ISetMultiSelect(JNIEnv*, jobject, jint a1) {
  EditRecord<4> r(324);
  r.u8(2, static_cast<uint32_t>(a1));
  return r.post();
}

jint IRotateFrame(JNIEnv*, jobject, jint a1) {
  EditRecord<8> r(327);
  r.i32(4, a1);
  return r.post();
}

// Apart from the two arguments the fields are constants. Each argument is cut to its low byte and
// then widened to 32 bits, so 0x1FF is sent as 255.
jint ISetCroppingMode(JNIEnv*, jobject, jint a1, jint a2) {
  EditRecord<1876> r(342);
  r.u8(2, 1);
  r.i32(4, 0x2000);
  r.i32(1788, 1);
  r.i32(1792, a1 & 0xFF);
  r.i32(1796, a2 & 0xFF);
  return r.post();
}

// ---- pictures and videos ----

namespace {

// Both inserts use this size so that either can hand its record to postWithBitmap. The furthest
// field written is the flag byte at +2092.
constexpr size_t kInsertSize = 2096;

// The record's bitmap fields from the host bitmap, its pixels locked for
// the post; 0 when the bitmap cannot be used (nothing is sent).
jint postWithBitmap(JNIEnv* env, jobject bitmap, EditRecord<kInsertSize>* r) {
  AndroidBitmapInfo info;
  if (bitmap == nullptr || AndroidBitmap_getInfo(env, bitmap, &info) != ANDROID_BITMAP_RESULT_SUCCESS) {
    return 0;
  }
  // The format is translated before the pixels are locked, so the return for an unsupported format
  // has no lock to release.
  int32_t code;
  switch (info.format) {
    case ANDROID_BITMAP_FORMAT_NONE:
      code = 0;
      break;
    case ANDROID_BITMAP_FORMAT_RGBA_8888:
      code = 1;
      break;
    case ANDROID_BITMAP_FORMAT_RGB_565:
      code = 2;
      break;
    case ANDROID_BITMAP_FORMAT_RGBA_4444:
      code = 3;
      break;
    case ANDROID_BITMAP_FORMAT_A_8:
      code = 4;
      break;
    default:
      BTrace("This bitmap format is not support!");
      return 0;
  }
  void* pixels = nullptr;
  // From a successful lock to the unlock below there must be no early return, or the host's bitmap
  // would stay locked.
  if (AndroidBitmap_lockPixels(env, bitmap, &pixels) != ANDROID_BITMAP_RESULT_SUCCESS) return 0;
  // The pixel address is a 32-bit field of the record: the engine reads it
  // back only within this call, on the host's side of a 32-bit build. On a
  // wider build the record keeps the low half and a copy of the address
  // travels in the extra field at +1056 (8 bytes, zero otherwise).
  const uintptr_t address = reinterpret_cast<uintptr_t>(pixels);
  // With a 64-bit address of 0x7A12345678, this field gets 0x12345678 and the copy at +1056 keeps
  // the full value.
  r->i32(1028, static_cast<int32_t>(address & 0xFFFFFFFFu));
  std::memcpy(r->bytes() + 1056, &address, sizeof address < 8 ? sizeof address : 8);
  r->i32(1032, code);
  r->i32(1036, static_cast<int32_t>(info.width));
  r->i32(1040, static_cast<int32_t>(info.height));
  // The post has to come before the unlock, because the pixel address is valid only while the lock
  // is held.
  const jint status = r->post();
  AndroidBitmap_unlockPixels(env, bitmap);
  return status;
}

}  // namespace

// A non-null path wins: the bitmap is then not looked at, and its address, format and size fields
// stay 0. Only with a null path does the result come from postWithBitmap.
jint IImageInsert(JNIEnv* env, jobject, jstring a1, jobject a2, jint a3, jint a4, jint a5) {
  EditRecord<kInsertSize> r(512);
  r.i32(1044, a3);
  r.i32(1048, a4);
  r.u8(1052, static_cast<uint32_t>(a5));
  if (a1 != nullptr) {
    // The path field covers +2 to +1025, just short of the pixel address at +1028, so a longer
    // capacity would overlap the bitmap fields.
    r.text(env, 2, 1024, a1);
    return r.post();
  }
  return postWithBitmap(env, a2, &r);
}

void IVideoInsert(JNIEnv* env, jobject, jstring a1, jobject a2, jint a3, jint a4, jint a5, jstring a6,
                  jint a7) {
  // Same event type and same choice between path and bitmap as IImageInsert, with a second text at
  // +1068 and a flag at +2092 added. That text ends exactly where the flag begins, since 1068 +
  // 1024 = 2092.
  EditRecord<kInsertSize> r(512);
  r.i32(1044, a3);
  r.i32(1048, a4);
  r.u8(1052, static_cast<uint32_t>(a5));
  r.text(env, 1068, 1024, a6);
  r.flag(2092, a7);
  if (a1 != nullptr) {
    r.text(env, 2, 1024, a1);
    r.post();
    return;
  }
  // The status is dropped here too, so a bitmap that cannot be used leaves the host without an
  // answer and without a posted event.
  postWithBitmap(env, a2, &r);
}
