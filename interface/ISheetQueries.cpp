/*
 * Answers the host's JNI calls about a workbook by turning fixed-size engine records into fields
 * of a Java object. A typical function zeroes a local buffer, lets the engine query fill it, wraps
 * the host's object in a HostObject, gives up if that is not ok, and then sets fields by name.
 * Text gets a terminator in its buffer's last byte before it becomes a Java string. A range held
 * in a field goes through setRange; a range object that is itself the argument goes through
 * readRange and writeRange. Nothing is kept between calls.
 */
#include "interface/ISheetQueries.h"

#include <cstring>
#include <memory>
#include <vector>

#include "common/context/KrHeap.h"
#include "interface/IHostObject_p.h"
#include "interface/KrJniCheck_p.h"
#include "interface/implementNative.h"
#include "interface/nativeImgUtil.h"
#include "sheet/frame/xlsHostCellInfo.h"
#include "viewer/sheet/KrSheetEventRecords.h"
#include "viewer/screen/services/KrSheetQueries.h"
#include "viewer/kwp/KrEditorQueries.h"

namespace {

// Bytes per name slot in IGetSheetNameList. The engine query is handed slot pointers without a
// size, so this value has to agree with what it writes for one name.
constexpr size_t kSheetNameSize = 94;
// Size of the format record. The furthest byte IGetFormatInfo reads is the wrap flag at offset
// 116, so its offsets all fall inside.
constexpr size_t kFormatInfoSize = 120;
constexpr const char* kRangeClass = "Lcom/corvane/office/qvengine/QV$RANGE;";
// A JNI field descriptor, hence the leading L and the closing semicolon.
constexpr const char* kFormulaErrClass = "Lcom/corvane/office/qvengine/QV$SHEET_FORMULA_ERR_INFO;";

// Fixes the order of the eight values handed to HostObject::setRange: the two corner cells as row
// and column pairs first, then the four edges.
void values(const KrRangeInfo& r, int32_t out[8]) {
  const int32_t v[8] = {r.nRow1, r.nCol1, r.nRow2, r.nCol2, r.nLeft, r.nTop, r.nRight, r.nBottom};
  std::memcpy(out, v, sizeof v);
}

void setRange(HostObject& host, const char* name, const KrRangeInfo& r) {
  int32_t v[8];
  values(r, v);
  host.setRange(name, v);
}

// Reads a range object itself (not a field): its eight values.
void readRange(JNIEnv* env, jobject range, KeloRange* out) {
  // On a null argument or a failed class lookup, out keeps what it held, so callers zero it
  // beforehand.
  if (env == nullptr || range == nullptr) return;
  jclass cls = env->GetObjectClass(range);
  // A pending Java exception makes further ordinary JNI calls invalid, so it is cleared here and
  // once more after the fields are read.
  if (KrJniClearException(env) || cls == nullptr) return;
  jfieldID ids[8];
  GetRangeID(env, cls, ids);
  SetRangeField2Native(env, range, ids, out);
  KrJniClearException(env);
  env->DeleteLocalRef(cls);
}

// The mirror of readRange. It stores all eight values, so a caller that wants to change only some
// of them must read the object first, as IGetSortRange does.
void writeRange(JNIEnv* env, jobject range, const KeloRange& value) {
  if (env == nullptr || range == nullptr) return;
  jclass cls = env->GetObjectClass(range);
  if (KrJniClearException(env) || cls == nullptr) return;
  jfieldID ids[8];
  GetRangeID(env, cls, ids);
  SetRangeField2Java(env, range, ids, &value);
  KrJniClearException(env);
  env->DeleteLocalRef(cls);
}

uint16_t u16At(const uint8_t* b, size_t at) { return KrRecordU16(b, at); }
int32_t i32At(const uint8_t* b, size_t at) { return KrRecordI32(b, at); }

}  // namespace

void IGetCellInfo(JNIEnv* env, jobject, jobject a1) {
  KrCellInfo info;
  std::memset(&info, 0, sizeof info);
  KrGetCellInfo(&info);
  HostObject host(env, a1);
  if (!host.ok()) return;
  setRange(host, "tRowHeader", info.tRowHeader);
  setRange(host, "tColumnHeader", info.tColumnHeader);
  host.setInt("wRowHeight", info.wRowHeight);
  host.setInt("wColWidth", info.wColWidth);
  setRange(host, "tActiveRange", info.tActiveRange);
  setRange(host, "tSelectedRange", info.tSelectedRange);
  setRange(host, "tEditTextRange", info.tEditTextRange);
  // Outside 0 to 9 the host's error object is not touched at all, so it keeps whatever an earlier
  // call left in it.
  if (info.nErrorType >= 0 && info.nErrorType <= 9) {
    if (jobject error = host.getObject("oFormulaErrInfo", kFormulaErrClass)) {
      HostObject err(env, error);
      if (err.ok()) {
        err.setInt("nErrorType", info.nErrorType);
        setRange(err, "tIndicatorPos", info.tIndicatorPos);
      }
    }
  }
}

void IGetFormatInfo(JNIEnv* env, jobject, jobject a1) {
  uint8_t b[kFormatInfoSize];
  std::memset(b, 0, sizeof b);
  KrGetFormatInfo(b);
  HostObject host(env, a1);
  if (!host.ok()) return;
  // The cast to int16_t keeps the sign: 0xFFFF reaches the host as -1 here, while the 16-bit
  // fields below are read unsigned and would give 65535.
  host.setInt("wFormat", static_cast<int16_t>(u16At(b, 0)));
  host.setInt("wDecimalPlaces", u16At(b, 2));
  host.setBool("bSeparate", b[4]);
  const char* const halves[] = {"wCurrency", "wNegative", "wAccounting", "wDate", "wTime", "wFraction",
                                "wHorizontalAlignment", "wVerticalAlignment"};
  // Eight consecutive 16-bit values from offset 6: wCurrency at 6, wNegative at 8, up to
  // wVerticalAlignment at 20. The order of the names is the record's layout, so reordering them
  // moves values into the wrong fields.
  for (int i = 0; i < 8; ++i) host.setInt(halves[i], u16At(b, 6 + 2 * static_cast<size_t>(i)));
  // The record gives the name 32 bytes, which may all be in use; the 33rd byte here guarantees a
  // terminator before CorrectUTF8Data, which gets no length, runs over it.
  char font[33];
  std::memcpy(font, b + 24, 32);
  font[32] = 0;
  CorrectUTF8Data(font);
  host.setString("szFontName", font);
  host.setInt("nFontSize", i32At(b, 56));
  host.setInt("dwFontColor", static_cast<jint>(changeRGBColor(static_cast<uint32_t>(i32At(b, 60)))));
  const char* const flags[] = {"bBold",           "bItalic",          "bUnderLine",  "bDoubleUnderLine", "bSingleAccounting",
                               "bDoubleAccounting", "bStrikeout", "bSuperScript", "bSubScript"};
  // One byte per flag, offsets 64 to 72. The next field starts at 76, so bytes 73 to 75 are
  // skipped.
  for (int i = 0; i < 9; ++i) host.setBool(flags[i], b[64 + i]);
  host.setInt("dwFontMask", i32At(b, 76));
  host.setInt("dwBorderStyle", i32At(b, 80));
  const char* const borders[] = {"dwBorderLeftColor",   "dwBorderTopColor",      "dwBorderRightColor",
                                 "dwBorderBottomColor", "dwBorderVerticalColor", "dwBorderHorizontalColor"};
  // Six 32-bit colours at 84, 88 and so on to 104, each converted to the host's colour order; the
  // fill colour follows directly at 108.
  for (int i = 0; i < 6; ++i)
    host.setInt(borders[i], static_cast<jint>(changeRGBColor(static_cast<uint32_t>(i32At(b, 84 + 4 * static_cast<size_t>(i))))));
  host.setInt("dwFillColor", static_cast<jint>(changeRGBColor(static_cast<uint32_t>(i32At(b, 108)))));
  host.setInt("dwCellType", i32At(b, 112));
  host.setBool("bWrap", b[116]);
}

void IGetSheetInfo(JNIEnv* env, jobject, jobject a1, jint a2) {
  KrSheetInfoRecord info;
  std::memset(&info, 0, sizeof info);
  KrGetSheetInfo(&info, a2);
  HostObject host(env, a1);
  if (!host.ok()) return;
  // Ends the name inside its array even if the query filled it to the last byte.
  info.szSheetName[sizeof info.szSheetName - 1] = 0;
  host.setString("szSheetName", info.szSheetName);
  host.setBool("bProtectSheet", info.bProtectSheet);
  host.setBool("bFreeze", info.bFreeze);
  host.setBool("bPageBreak", info.bPageBreak);
  host.setBool("bArabic", info.bArabic);
}

jint IGetSheetCount(JNIEnv*, jobject) { return KrGetSheetCount(); }

jobjectArray IGetSheetNameList(JNIEnv* env, jobject) {
  const int32_t n = KrGetSheetCount();
  // Bounds the count before it is multiplied into an allocation size: at most 65535 slots of 94
  // bytes, about 6 MB.
  if (n < 0 || n > 65535) return nullptr;
  // A count of 0 still allocates one slot, but MakeStringArray is later given the real count of 0.
  // The nothrow form turns a failed allocation into a null return instead of an exception crossing
  // into Java.
  std::unique_ptr<char[]> buffers(new (std::nothrow) char[static_cast<size_t>(n == 0 ? 1 : n) * kSheetNameSize]);
  std::unique_ptr<char*[]> table(new (std::nothrow) char*[static_cast<size_t>(n == 0 ? 1 : n)]);
  if (buffers == nullptr || table == nullptr) return nullptr;
  std::memset(buffers.get(), 0, static_cast<size_t>(n == 0 ? 1 : n) * kSheetNameSize);
  // The query takes an array of pointers, so each entry is aimed at its own slot in the single
  // block: entry 2 starts at byte 188.
  for (int32_t i = 0; i < n; ++i) table[i] = buffers.get() + static_cast<size_t>(i) * kSheetNameSize;
  KrGetSheetNameList(table.get());
  for (int32_t i = 0; i < n; ++i) {
    table[i][kSheetNameSize - 1] = 0;
    CorrectUTF8Data(table[i]);
  }
  return MakeStringArray(env, table.get(), n);
}

jint ICanExtendSortRange(JNIEnv*, jobject) { return KrCanExtendSortRange(); }

jint IGetSortRange(JNIEnv* env, jobject, jobject a1, jint a2) {
  int32_t range[4] = {0, 0, 0, 0};
  // Only the low byte of a2 reaches the query, so 256 counts as 0.
  const jint answer = KrGetSortRange(range, static_cast<uint8_t>(a2 & 0xFF));
  KeloRange value = {};
  // The object is read before it is written so that its four edge values survive; only the rows
  // and columns are replaced by the engine's answer.
  readRange(env, a1, &value);
  value.nRow1 = range[0], value.nCol1 = range[1], value.nRow2 = range[2], value.nCol2 = range[3];
  writeRange(env, a1, value);
  return answer;
}

// Only the two corner cells are passed on; the edges are ignored. A null a1 sends a range of four
// zeros, because readRange then leaves value as it was initialised.
void ISetSortRange(JNIEnv* env, jobject, jobject a1) {
  KeloRange value = {};
  readRange(env, a1, &value);
  const int32_t range[4] = {value.nRow1, value.nCol1, value.nRow2, value.nCol2};
  KrSetSortRange(range);
}

jint ISheetGetSortKeyInfo(JNIEnv* env, jobject, jshortArray a1) {
  int16_t key1 = 0, key2 = 0, key3 = 0;
  if (KrGetSortKeyInfo(&key1, &key2, &key3) == 0) return 0;
  if (env != nullptr && a1 != nullptr) {
    const jsize n = env->GetArrayLength(a1);
    if (!KrJniClearException(env) && n > 0) {
      const jshort keys[4] = {key1, key2, key3, static_cast<jshort>(KrGetSortByInfo() & 0xFF)};
      // Copies no more than the host's array can hold: with length 2 it gets key1 and key2 only,
      // and with length 4 or more the sort-by byte lands in element 3.
      env->SetShortArrayRegion(a1, 0, n < 4 ? n : 4, keys);
      KrJniClearException(env);
    }
  }
  return 1;
}

jint ISheetGetCFInfo(JNIEnv* env, jobject, jobject a1) {
  uint8_t b[kKrSheetCondFormatEventSize];
  std::memset(b, 0, sizeof b);
  const jint answer = KrGetConditionalFormattingInfo(b);
  if (answer == 0) return 0;
  HostObject host(env, a1);
  // The rule exists even though it cannot be delivered, so the engine's answer is returned rather
  // than 0.
  if (!host.ok()) return answer;
  int32_t range[8];
  // Record layout from here: eight range values at 4 to 35, the rule type at 36, a float at 40 and
  // 128 bytes of text at 44. The copies use memcpy because a byte buffer may not be read directly
  // as int or float.
  std::memcpy(range, b + 4, sizeof range);
  host.setRange("tCFRuleRange", range);
  host.setInt("nRuleType", i32At(b, 36));
  float average;
  std::memcpy(&average, b + 40, 4);
  host.setFloat("nAverageValue", average);
  char value[129];
  std::memcpy(value, b + 44, 128);
  value[128] = 0;
  CorrectUTF8Data(value);
  host.setString("szCFRuleValue", value);
  return answer;
}

// Null means the engine reported no text; a comment that is present but empty still goes to
// KrNewHostString.
jstring IGetCommentText(JNIEnv* env, jobject) {
  char buffer[kKrSheetCommentTextSize];
  std::memset(buffer, 0, sizeof buffer);
  if (KrGetCommentText(buffer) == 0) return nullptr;
  buffer[sizeof buffer - 1] = 0;
  CorrectUTF8Data(buffer);
  return KrNewHostString(env, buffer);
}

jstring ISheetGetTextBoxText(JNIEnv* env, jobject) {
  char buffer[1024];
  std::memset(buffer, 0, sizeof buffer);
  if (KrGetSheetTextboxText(buffer) == 0) return nullptr;
  buffer[sizeof buffer - 1] = 0;
  CorrectUTF8Data(buffer);
  return KrNewHostString(env, buffer);
}

jint ISheetIsTextBox(JNIEnv*, jobject) { return KrSheetObjHasText(); }

// Unlike ISheetGetSortKeyInfo, this writes the array whatever the answer is, so a failed query may
// leave zeros there. An array shorter than four gets only the leading edges.
jint IGetSheetTextboxRectInfo(JNIEnv* env, jobject, jintArray a1) {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  const jint answer = KrGetSheetTextboxTextArea(&left, &top, &right, &bottom);
  if (env != nullptr && a1 != nullptr) {
    const jsize n = env->GetArrayLength(a1);
    if (!KrJniClearException(env) && n > 0) {
      const jint area[4] = {left, top, right, bottom};
      env->SetIntArrayRegion(a1, 0, n < 4 ? n : 4, area);
      KrJniClearException(env);
    }
  }
  return answer;
}

jint ISheetSetTextboxEditMode(JNIEnv*, jobject, jint a1) {
  return KrSetSheetTextboxTextEditing(static_cast<uint8_t>(a1 & 0xFF));
}

void IGetSheetHyperLinkInfo(JNIEnv* env, jobject, jobject a1) {
  int32_t kind = 0;
  // The query receives both buffers without sizes, so each must have the full
  // kKrSheetHyperlinkTextSize. The vectors keep them off the stack.
  std::vector<char> text(kKrSheetHyperlinkTextSize, 0), target(kKrSheetHyperlinkTextSize, 0);
  KrGetHyperLinkInfo_Sheet(&kind, text.data(), target.data());
  text.back() = 0, target.back() = 0;
  CorrectUTF8Data(text.data());
  CorrectUTF8Data(target.data());
  HostObject host(env, a1);
  if (!host.ok()) return;
  host.setString("szHyperLink", target.data());
  host.setString("szHyperText", text.data());
  host.setInt("nType", kind);
}

jint ISheetIsWholeCols(JNIEnv*, jobject) { return KrIsWholeColsSelected(); }
jint ISheetIsWholeRows(JNIEnv*, jobject) { return KrIsWholeRowsSelected(); }
jint ISheetIsSameObjSelected(JNIEnv*, jobject) { return KrIsSameObjectSelected(); }
jint ISheetIsClipboardData(JNIEnv*, jobject) { return KrIsSheetClipboardData(); }
jint ISheetIsObjClicked(JNIEnv*, jobject) { return KrIsClicked(); }
// Reduced to exactly 0 or 1, whereas the five queries above pass the engine's value through
// unchanged.
jint IIsRunningAutoFilter(JNIEnv*, jobject) { return KrIsRunningAutoFilter() != 0 ? 1 : 0; }

jint IGetSheetPrintTotalPage(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jint a6, jint a7) {
  // Only 28 bytes of the record are filled; the rest stays zero, including everything between
  // offsets 8 and 2204.
  std::vector<uint8_t> record(kKrSheetPrintRecordSize, 0);
  const int32_t words[] = {a2, a3, a4, a5, a6, a7};
  std::memcpy(record.data() + 4, &a1, 4);
  // The page width, height and margins take offsets 2204 to 2224 in steps of 4. The last one ends
  // at 2228, exactly the record size, so another word would need a larger record.
  for (size_t i = 0; i < 6; ++i) std::memcpy(record.data() + 2204 + 4 * i, &words[i], 4);
  return KrGetSheetPrintTotalPages(record.data());
}

jint IGetCurrentSheetIndex(JNIEnv*, jobject) { return KrGetCurrentSheetIndex(); }
jint IGetCellType(JNIEnv*, jobject) { return KrGetCellType(); }
// A query declared with the word-processor ones, not the sheet ones, though it sits beside the
// sheet calls here.
jint IGetApplyCellCount(JNIEnv*, jobject) { return KrGetApplyCellCount(); }
