/*
 * Packs the host's sheet and chart arguments into fixed-size event records and posts them,
 * returning the dispatcher's status. Values go in at byte offsets from the record's start, with
 * the event type at offset 0, so the offsets and sizes here are a contract with the code that
 * reads the event. Small helpers cover the record shapes that several events share. The filter
 * command differs: its record points to heap text whose ownership depends on the posting status.
 */
#include "interface/ISheetEvents.h"

#include <cstring>

#include "interface/IEventPost_p.h"
#include "interface/IHostObject_p.h"
#include "interface/KrJniCheck_p.h"
#include "interface/implementNative.h"
#include "interface/nativeImgUtil.h"
#include "viewer/host/KrCStr.h"
#include "viewer/screen/services/KrSheetQueries.h"

namespace {

// Event types of the sheet family.
enum : uint16_t {
  kBorder = 299,
  kSetColor = 768,
  kAlignment = 769,
  kFormula = 771,
  kRecalculate = 772,
  kEdit = 773,
  kFixFrame = 774,
  kPageBreak = 775,
  kProtection = 776,
  kInsertCell = 777,
  kInsertRows = 778,
  kInsertColumns = 779,
  // Base of a pair: ISheetShowHideRowCol adds 0 or 1, so 781 is taken as well.
  kHideRowCol = 780,
  // Base of a pair: ISheetSetRowColSize adds 0 or 1, so 783 is taken as well.
  kRowColSize = 782,
  // Base of three: ISheetClear adds 0 to 2, so 785 and 786 are taken as well.
  kClear = 784,
  kSort = 787,
  kFocus = 788,
  kInputField = 789,
  kMerge = 791,
  kWrap = 792,
  kCharInput = 793,
  kFilter = 794,
  kFilterCommand = 795,
  kInsertComment = 800,
  kDeleteComment = 801,
  kNextComment = 802,
  kPrevComment = 803,
  kFormat = 806,
  kFormulaRange = 807,
  kEditCF = 820,
  kFormulaRangeColor = 841,
  kTextBoxText = 848,
  kHyperlink = 849,
  kChartStyle = 320,
  kChartEffect = 343,
  kChartRowCol = 576,
};

// An 8-byte record with one value at +4.
jint PostValue(uint16_t type, jint value) {
  KrEventBytes<8> r(type);
  r.i32(4, value);
  return r.post();
}

// An 8-byte record with a 16-bit copy at +2 and the value at +4.
jint PostHalfAndValue(uint16_t type, jint value) {
  KrEventBytes<8> r(type);
  // The copy keeps the low 16 bits: -1 is 0xFFFF here, while +4 keeps the full -1.
  r.u16(2, static_cast<uint32_t>(value));
  r.i32(4, value);
  return r.post();
}

// Rows or columns inserted: +2 the count, +4 the kind byte, +5 a flag byte.
jint PostInsertLines(uint16_t type, jint a1, jint a2, jint a3) {
  // The record's order differs from the argument order: the count a2 comes first, then the kind
  // a1.
  KrEventBytes<8> r(type);
  r.u16(2, static_cast<uint32_t>(a2));
  r.u8(4, static_cast<uint32_t>(a1));
  r.u8(5, static_cast<uint32_t>(a3));
  return r.post();
}

// The descriptor every filter command hands over; it lives as long as the
// library, so it outlasts every queued command.
const KrSheetFilterCallback kFilterCallback = {2, &callback_AutoFilterCommand, 0};

}  // namespace

jint ISheetBorder(JNIEnv* env, jobject, jobject a1) {
  KrEventBytes<68> r(kBorder);
  HostObject host(env, a1);
  // When the host object cannot be used, the event is still posted, with the style and all six
  // colours 0.
  if (host.ok()) {
    r.i32(8, host.getInt("dwBorderStyle"));
    // The order of the names fixes the offsets: left goes to 16, top 20, right 24, bottom 28,
    // vertical 32 and horizontal 36. Reordering the list would swap the borders' colours.
    const char* const colours[] = {"dwBorderLeftColor",     "dwBorderTopColor",        "dwBorderRightColor",
                                   "dwBorderBottomColor",   "dwBorderVerticalColor", "dwBorderHorizontalColor"};
    for (int i = 0; i < 6; ++i)
      r.i32(16 + 4 * i, static_cast<int32_t>(changeBGRColor(static_cast<uint32_t>(host.getInt(colours[i])))));
  }
  return r.post();
}

jint ISheetSetColor(JNIEnv*, jobject, jint a1) {
  KrEventBytes<12> r(kSetColor);
  r.u16(2, 1);
  r.i32(4, static_cast<int32_t>(changeBGRColor(static_cast<uint32_t>(a1))));
  r.u8(8, 1);
  return r.post();
}

jint ISheetSetAlignment(JNIEnv*, jobject, jint a1, jint a2) {
  KrEventBytes<8> r(kAlignment);
  r.u16(2, static_cast<uint32_t>(a1));
  r.u16(4, static_cast<uint32_t>(a2));
  return r.post();
}

// This and ISheetFunction send the same event in the same shape, so the receiver can tell them
// apart by the value alone.
jint ISheetSetAutoFormula(JNIEnv*, jobject, jint a1) { return PostHalfAndValue(kFormula, a1); }
jint ISheetFunction(JNIEnv*, jobject, jint a1) { return PostHalfAndValue(kFormula, a1); }
jint ISheetRecalculate(JNIEnv*, jobject, jint a1) { return PostValue(kRecalculate, a1); }

jint ISheetEdit(JNIEnv* env, jobject, jint a1, jstring a2, jint a3, jint a4, jint a5, jint a6) {
  KrEventBytes<106> r(kEdit);
  // The action code sits at +2; action 0 leaves it at the record's initial 0. Each case fills just
  // the fields it needs, and the two that send nothing return before the post.
  switch (a1) {
    case 0:
      // The text field runs from +4 to +97, directly up to the sheet number at +98, so 94 is the
      // most that can be copied without running into it.
      CopyJstring2Utf8(env, r.text(4), a2, 94);
      r.u16(98, static_cast<uint32_t>(a3));
      r.u8(104, static_cast<uint32_t>(a6));
      break;
    case 1:
      event_debug("It is deprecated. plese call IMovePage.");
      return 0;
    case 2:
      r.u16(2, 2);
      r.u16(98, static_cast<uint32_t>(a3));
      break;
    case 3:
      r.u16(2, 3);
      CopyJstring2Utf8(env, r.text(4), a2, 94);
      r.u16(98, static_cast<uint32_t>(a3));
      break;
    case 4:
      r.u16(2, 4);
      r.u16(98, static_cast<uint32_t>(a3));
      r.u16(100, static_cast<uint32_t>(a4));
      r.u16(102, static_cast<uint32_t>(a5));
      break;
    default:
      return kKrEventRefused;
  }
  return r.post();
}

jint ISheetFixFrame(JNIEnv*, jobject, jint a1) { return PostValue(kFixFrame, a1); }
jint ISheetPageBreak(JNIEnv*, jobject, jint a1) { return PostValue(kPageBreak, a1); }
jint ISheetProtection(JNIEnv*, jobject, jint a1) { return PostValue(kProtection, a1); }

jint ISheetInsertCell(JNIEnv*, jobject, jint a1, jint a2) {
  KrEventBytes<8> r(kInsertCell);
  // A second argument outside 1 to 3 is sent as 0 and not refused: 4 gives 0.
  r.u16(2, a2 >= 1 && a2 <= 3 ? static_cast<uint32_t>(a2) : 0u);
  r.u8(4, static_cast<uint32_t>(a1));
  return r.post();
}

jint ISheetInsertRows(JNIEnv*, jobject, jint a1, jint a2, jint a3) { return PostInsertLines(kInsertRows, a1, a2, a3); }
jint ISheetInsertColumns(JNIEnv*, jobject, jint a1, jint a2, jint a3) {
  return PostInsertLines(kInsertColumns, a1, a2, a3);
}

jint ISheetShowHideRowCol(JNIEnv*, jobject, jint a1, jint a2, jint a3) {
  // The check must come before the type is computed: with a1 = 2 the sum would be 782, the row
  // size event.
  if (a1 != 0 && a1 != 1) return kKrEventRefused;
  KrEventBytes<8> r(static_cast<uint16_t>(kHideRowCol + a1));
  r.u16(2, static_cast<uint32_t>(a2));
  r.u8(5, static_cast<uint32_t>(a3));
  return r.post();
}

jint ISheetSetRowColSize(JNIEnv*, jobject, jint a1, jint a2, jint a3) {
  // Here a1 = 2 would give 784, the clear event, so other values are refused first.
  if (a1 != 0 && a1 != 1) return kKrEventRefused;
  KrEventBytes<8> r(static_cast<uint16_t>(kRowColSize + a1));
  r.u16(2, static_cast<uint32_t>(a2));
  r.u8(5, static_cast<uint32_t>(a3));
  return r.post();
}

jint ISheetClear(JNIEnv*, jobject, jint a1) {
  // With a1 = 3 the sum would be 787, the sort event.
  if (a1 < 0 || a1 > 2) return kKrEventRefused;
  return PostValue(static_cast<uint16_t>(kClear + a1), a1);
}

jint ISheetSort(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4) {
  KrEventBytes<16> r(kSort);
  r.u8(2, static_cast<uint32_t>(a1));
  r.i32(4, a2);
  r.i32(8, a3);
  r.i32(12, a4);
  return r.post();
}

jint ISheetFocus(JNIEnv*, jobject, jint a1) { return PostValue(kFocus, a1); }
jint ISheetInputField(JNIEnv*, jobject, jint a1) { return PostHalfAndValue(kInputField, a1); }
jint ISheetMerge(JNIEnv*, jobject, jint a1) { return PostValue(kMerge, a1); }
jint ISheetWrap(JNIEnv*, jobject, jint a1) { return PostValue(kWrap, a1); }
jint ICharInput(JNIEnv*, jobject, jint a1) { return PostValue(kCharInput, a1); }

// The record carries nothing but its type; the other bytes stay 0.
jint ISheetFilter(JNIEnv*, jobject) {
  KrEventBytes<24> r(kFilter);
  return r.post();
}

// The command text travels as a pointer to a heap KrCStr. If the posting returns 1, the text
// belongs to the engine and must not be touched here again; with any other status it is deleted
// before returning.
jint ISheetFilterCommand(JNIEnv* env, jobject, jint a1, jint a2, jstring a3) {
  KrSheetFilterCommandEvent record;
  std::memset(&record, 0, sizeof record);
  record.type = kFilterCommand;
  record.nColumn = a1;
  record.nFlag = a2 == 1 ? 1 : 0;
  // The text as UTF-8 through a buffer of three bytes a UTF-16 unit (and a
  // terminator), then into the engine's own small string.
  KrCStr* command = nullptr;
  const jsize units = a3 != nullptr && env != nullptr ? env->GetStringLength(a3) : 0;
  // Checked before anything is allocated, so this early return has nothing to free.
  if (env != nullptr && KrJniClearException(env)) return kKrEventRefused;
  if (units > 0) {
    // A UTF-16 unit needs at most three bytes in UTF-8, and a surrogate pair fits in the six its
    // two units allow. Three units give a buffer of 10 bytes.
    const size_t size = 3 * static_cast<size_t>(units) + 1;
    char* buffer = new char[size];
    // If the conversion writes nothing, the buffer still reads as an empty string.
    buffer[0] = 0;
    CopyJstring2Utf8(env, buffer, a3, static_cast<int32_t>(size));
    command = new KrCStr(buffer);
    delete[] buffer;
  } else {
    // No text still gets a KrCStr, so pCommand is never null in the record.
    command = new KrCStr("");
  }
  record.pCommand = command;
  record.pCallback = &kFilterCallback;
  const jint status = KrSetGUIEvent(&record, BEventProcess);
  // Not queued: the text stays the host side's to free.
  if (status != 1) delete command;
  return status;
}

jint ISheetInsertCommentText(JNIEnv* env, jobject, jstring a1) {
  KrEventBytes<kKrSheetCommentEventSize> r(kInsertComment);
  const int32_t copied = CopyJstring2Utf8(env, r.text(4), a1, static_cast<int32_t>(kKrSheetCommentTextSize));
  CorrectUTF8Data(r.text(4));
  // The length is measured in bytes after the UTF-8 correction, because the correction may change
  // the text. When nothing was copied it is 0.
  r.u16(2, static_cast<uint32_t>(copied > 0 ? std::strlen(r.text(4)) : 0));
  return r.post();
}

jint ISheetDeleteCommentText(JNIEnv*, jobject, jint a1) { return PostValue(kDeleteComment, a1); }
jint IGetNextCommentText(JNIEnv*, jobject, jint a1) { return PostValue(kNextComment, a1); }
jint IGetPrevCommentText(JNIEnv*, jobject, jint a1) { return PostValue(kPrevComment, a1); }

jint ISheetFormat(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jint a6, jint a7, jint a8, jint a9,
                  jint a10) {
  KrEventBytes<24> r(kFormat);
  r.u16(2, static_cast<uint32_t>(a1));
  r.u16(4, static_cast<uint32_t>(a2));
  r.u8(6, static_cast<uint32_t>(a3));
  const jint halves[] = {a4, a5, a6, a7, a8, a9};
  // The six codes a4 to a9 take offsets 8 to 18 in steps of two; the last ends at 19, just before
  // the 32-bit value at 20.
  for (int i = 0; i < 6; ++i) r.u16(8 + 2 * i, static_cast<uint32_t>(halves[i]));
  r.i32(20, a10);
  return r.post();
}

jint ISheetDrawFormulaRange(JNIEnv*, jobject, jint a1, jint a2) {
  KrEventBytes<8> r(kFormulaRange);
  r.u8(2, a1 != 0 ? 1u : 0u);
  r.u8(3, a2 != 0 ? 1u : 0u);
  // The first argument is sent both as a flag and in full: 5 gives 1 at +2 and 5 at +4.
  r.i32(4, a1);
  return r.post();
}

jint ISheetEditCF(JNIEnv* env, jobject, jobject a1, jint a2, jint a3, jcharArray a4) {
  // This record starts as a copy of the current rule: the query gets the whole buffer and the
  // function then overwrites the parts that change. With no rule to read it returns 0 and posts
  // nothing.
  KrEventBytes<kKrSheetCondFormatEventSize> r(0);
  if (KrGetConditionalFormattingInfo(r.bytes) == 0) return 0;
  // The host's range is read as the host gives it; the record keeps the
  // range of the current rule.
  if (env != nullptr && a1 != nullptr) {
    jclass cls = env->GetObjectClass(a1);
    if (!KrJniClearException(env) && cls != nullptr) {
      jfieldID ids[8];
      GetRangeID(env, cls, ids);
      KeloRange ignored = {};
      SetRangeField2Native(env, a1, ids, &ignored);
      KrJniClearException(env);
      env->DeleteLocalRef(cls);
    }
  }
  // Set after the query, which is given the buffer from its first byte, where the type is stored.
  r.u16(0, kEditCF);
  r.i32(36, a2);
  // Clears the old rule's value, so a shorter new one leaves no tail of it behind.
  std::memset(r.bytes + 44, 0, 128);
  if (env != nullptr && a4 != nullptr && a3 > 0) {
    const jsize length = env->GetArrayLength(a4);
    if (!KrJniClearException(env) && length > 0) {
      // The smallest of a3, the array length and 127 wins. With a3 = 200 and 150 elements, n is
      // 127: the characters fill 44 to 170 and byte 171 stays 0.
      jsize n = a3 < length ? a3 : length;
      if (n > 127) n = 127;  // the field keeps its terminator
      jchar units[128];
      env->GetCharArrayRegion(a4, 0, n, units);
      if (!KrJniClearException(env)) {
        for (jsize i = 0; i < n; ++i) r.u8(44 + static_cast<size_t>(i), units[i] & 0xFF);
      }
    }
  }
  return r.post();
}

jint ISheetSetFormulaRangeColor(JNIEnv* env, jobject, jintArray a1) {
  KrEventBytes<32> r(kFormulaRangeColor);
  if (env != nullptr && a1 != nullptr) {
    const jsize length = env->GetArrayLength(a1);
    if (!KrJniClearException(env) && length > 0) {
      // Elements the host array lacks stay 0. The colours are sent as given, without the
      // changeBGRColor step that ISheetSetColor uses.
      jint values[7] = {0, 0, 0, 0, 0, 0, 0};
      env->GetIntArrayRegion(a1, 0, length < 7 ? length : 7, values);
      if (!KrJniClearException(env))
        for (int i = 0; i < 7; ++i) r.i32(4 + 4 * static_cast<size_t>(i), values[i]);
    }
  }
  return r.post();
}

jint ISheetSetTextboxText(JNIEnv* env, jobject, jstring a1, jint a2) {
  KrEventBytes<kKrSheetTextBoxEventSize> r(kTextBoxText);
  CopyJstring2Utf8(env, r.text(2), a1, 1024);
  CorrectUTF8Data(r.text(2));
  // The text may fill bytes 2 to 1025; the value follows at 1028, the next multiple of four.
  r.i32(1028, a2);
  return r.post();
}

jint ISetSheetHyperLinkInfo(JNIEnv* env, jobject, jobject a1) {
  KrEventBytes<kKrSheetHyperlinkEventSize> r(kHyperlink);
  HostObject host(env, a1);
  if (host.ok()) {
    host.getText("szHyperText", r.text(2), static_cast<int32_t>(kKrSheetHyperlinkTextSize));
    // The two texts lie back to back in fields of equal size, so the link starts one text size
    // after the display text. If the host object cannot be used, both are posted empty.
    host.getText("szHyperLink", r.text(2 + kKrSheetHyperlinkTextSize), static_cast<int32_t>(kKrSheetHyperlinkTextSize));
  }
  return r.post();
}

jint ISetChartStyle(JNIEnv*, jobject, jint a1) {
  KrEventBytes<8> r(kChartStyle);
  r.u16(2, static_cast<uint32_t>(a1));
  return r.post();
}

jint ISetPPTChartEffect(JNIEnv*, jobject, jint a1) {
  KrEventBytes<8> r(kChartEffect);
  // The effect goes to +4, whereas ISetChartStyle puts its value at +2; the two 8-byte records are
  // not interchangeable.
  r.u16(4, static_cast<uint32_t>(a1));
  return r.post();
}

jint ISetPPTChartRowColChange(JNIEnv*, jobject) {
  KrEventBytes<8> r(kChartRowCol);
  return r.post();
}
