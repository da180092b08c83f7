/*
 * Carries PDF requests from the host to the viewer by two routes. Queries and edits call the
 * viewer directly and copy its records field by field into a host object or int array, while the
 * navigation entries pack their arguments into a numbered event and return what posting it
 * answers. Records are zeroed before the viewer fills them, so a field it leaves alone reads as
 * zero. Texts stay in native memory until they have been handed to the host, and only the outline
 * list releases them itself.
 */
#include "interface/IPdfFunctions.h"

#include <cstring>
#include <string>
#include <vector>

#include "interface/IEventPost_p.h"
#include "interface/IHostObject_p.h"
#include "interface/KrJniCheck_p.h"
#include "interface/nativeImgUtil.h"
#include "pdf/viewer/PdfViewer.h"
#include "pdf/viewer/PdfViewerGlue.h"
#include "pdf/viewer/PdfViewerHostApi.h"

namespace {

// A null text, such as a property that is not there, gives a null Java string. If NewStringUTF
// fails, its exception is cleared, so the host sees null and no exception.
jstring newString(JNIEnv* env, const char* text) {
  if (env == nullptr || text == nullptr) return nullptr;
  jstring s = env->NewStringUTF(text);
  return KrJniClearException(env) ? nullptr : s;
}

// Writes no more than the array can take, since SetIntArrayRegion throws when the region passes
// the end. With n = 4, an array of 2 gets the first two values, and an array of 6 gets four and
// keeps its last two. A null or empty array is left alone without an error.
void intsInto(JNIEnv* env, jintArray array, const jint* values, jsize n) {
  if (env == nullptr || array == nullptr) return;
  const jsize length = env->GetArrayLength(array);
  if (KrJniClearException(env) || length <= 0) return;
  env->SetIntArrayRegion(array, 0, length < n ? length : n, values);
  KrJniClearException(env);
}

// Builds the 8-byte event used by the entries that send a single number: the type, then the value
// at offset 4.
jint postValue(uint16_t type, jint value) {
  KrEventBytes<8> r(type);
  r.i32(4, value);
  return r.post();
}

}  // namespace

jint IGetPDFBookmarkCount(JNIEnv*, jobject, jint a1) { return KrGetPDFTOCCount(a1); }

// Reads the whole level under a1 in order to hand over one entry, so walking a level of 50 entries
// reads it 50 times. The argument between a1 and a3 is ignored.
jint IGetPDFBookmarkList(JNIEnv* env, jobject, jint a1, jint, jint a3, jobject a4) {
  const int32_t n = KrGetPDFTOCCount(a1);
  if (n <= 0) return 0;
  std::vector<KrPdfTocEntry> list(static_cast<size_t>(n));
  std::memset(list.data(), 0, list.size() * sizeof(KrPdfTocEntry));
  const int32_t written = KrGetPDFTOCList(a1, list.data());
  jint copied = 0;
  // Checked against the count actually written, not the count asked for first, so an entry the
  // viewer did not fill is never copied.
  if (a3 >= 0 && a3 < written) {
    const KrPdfTocEntry& e = list[static_cast<size_t>(a3)];
    HostObject host(env, a4);
    if (host.ok()) {
      host.setLong("item", e.item);
      host.setInt("nTitleLen", e.nTitleLen);
      host.setString("szTitle", e.szTitle);
      host.setBool("HasKids", e.bHasKids);
      host.setInt("BookmarkType", e.nBookmarkType);
      host.setInt("nURLLen", e.nURLLen);
      host.setString("szURL", e.szURL);
      const float black[3] = {0, 0, 0};
      // An entry without a colour of its own is given to the host as black.
      host.setFloats("color", e.color != nullptr ? e.color : black, 3);
      host.setInt("font_style", e.font_style);
      copied = 1;
    }
  }
  // The texts are the host side's: every one of the level goes back.
  for (int32_t i = 0; i < written; ++i) {
    // This must come after the copy above, because e.szTitle and e.szURL point at the same texts.
    // It runs for the whole level, even when a3 was out of range or the host object was unusable;
    // otherwise those texts would leak.
    KrReleaseData(list[static_cast<size_t>(i)].szTitle, 0);
    KrReleaseData(list[static_cast<size_t>(i)].szURL, 0);
  }
  return copied;
}

// The viewer's answer is returned unchanged whether or not the host object could be filled. The
// fields are set without looking at that answer, so the caller has to check it before using them.
jint IGetPDFAnnotationListItem(JNIEnv* env, jobject, jint a1, jobject a2) {
  KrPdfAnnotRecord record;
  std::memset(&record, 0, sizeof record);
  const jint answer = KrGetPDFAnnotListItem(a1, &record);
  HostObject host(env, a2);
  if (!host.ok()) return answer;
  host.setInt("nPageNum", record.nPageNum);
  host.setInt("nIndex", record.nIndex);
  host.setInt("nType", record.nType);
  host.setFloats("rect", record.rect, 4);
  host.setInt("AnnotItem", static_cast<jint>(record.nAnnotItem));
  host.setInt("nStyle", record.nStyle);
  // The annotation's text, cut between characters (the engine holds it
  // until its next record).
  const char* text = KrPdfAnnotRecordText(record);
  if (text != nullptr) {
    // CorrectUTF8Data edits its buffer in place, so it works on a copy and the engine's own text
    // stays as it was.
    std::string copy(text);
    copy.push_back('\0');
    CorrectUTF8Data(&copy[0]);
    host.setString("pText", copy.c_str());
  } else {
    host.setString("pText", nullptr);
  }
  host.setLong("nTime", record.nTime);
  host.setInt("nSubType", record.nSubType);
  host.setInt("nLineStyle", record.nLineStyle);
  return answer;
}

jint IHasPDFAnnots(JNIEnv*, jobject) { return KrHasPDFAnnots(); }
jint IHasPDFText(JNIEnv*, jobject) { return KrHasPDFText(); }
jint IPDFUpdated(JNIEnv*, jobject) { return KrIsPDFUpdated(); }
jint IPDFSaveAnnot(JNIEnv*, jobject) { return KrPDFSaveAnnots(nullptr); }
jstring IGetPDFAuthor(JNIEnv* env, jobject) { return newString(env, KrGetPropString("Author")); }
jstring IGetPDFTitle(JNIEnv* env, jobject) { return newString(env, KrGetPropString("Title")); }
jint ISetPDFBgColor(JNIEnv*, jobject, jint a1) { return KrSetPDFBgColor(static_cast<uint32_t>(a1)) != 0 ? 1 : 0; }
void ISetPDFAnnotationMoveable(JNIEnv*, jobject, jint a1) { KrSetPDFAnnotMoveable(a1 != 0 ? 1 : 0); }

void IPDFMapRectToView(JNIEnv* env, jobject, jint a1, jfloat a2, jfloat a3, jfloat a4, jfloat a5, jint a6,
                       jintArray a7) {
  int32_t r[4] = {0, 0, 0, 0};
  KrGetPDFAnnotRectForView(a1, a2, a3, a4, a5, a6, &r[0], &r[1], &r[2], &r[3]);
  const jint out[4] = {r[0], r[1], r[2], r[3]};
  intsInto(env, a7, out, 4);
}

void IPDFMapRectToViewEX(JNIEnv* env, jobject, jint a1, jintArray a2) {
  int32_t r[4] = {0, 0, 0, 0};
  KrGetPDFAnnotRectForView_EX(&a1, &r[0], &r[1], &r[2], &r[3]);
  const jint out[4] = {r[0], r[1], r[2], r[3]};
  intsInto(env, a2, out, 4);
}

void IModifyPDFAnnotation(JNIEnv* env, jobject, jint a1, jstring a2, jint a3) {
  // The edit record carries only this buffer's address, so the text is valid just until the
  // function returns. Its size also caps the text at 1024 bytes.
  char text[1024];
  std::memset(text, 0, sizeof text);
  CopyJstring2Utf8(env, text, a2, static_cast<int32_t>(sizeof text));
  KrPdfAnnotEditRecord record;
  std::memset(&record, 0, sizeof record);
  // The text's address sits at +28 on 32-bit targets, at +48 where addresses
  // are wider.
  record.text32 = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text));
  record.text = text;
  record.nFirst = a1;
  record.nThird = a3;
  KrEditPDFAnnotation(&record);
}

void ICreatePDFAnnotation(JNIEnv*, jobject host, jint a1) { KrCreatePDFAnnotation(nullptr, host, 0, 0, 1, a1, -256); }
void ICreatePDFStickyNote(JNIEnv*, jobject, jint a1, jint a2) { KrCreatePDFStickyNote_ex(a1, a2); }
void ICreatePDFPendraw(JNIEnv*, jobject host) { KrPDFPenDraw(nullptr, host, 0, 0); }
void IRemovePDFAnnotation(JNIEnv*, jobject, jint a1) { KrRemovePDFAnnotation(a1); }
jint IRemoveAllPDFAnnotation(JNIEnv*, jobject) { return KrRemoveAllPDFAnnotation(); }

jint IGotoAnnotation(JNIEnv*, jobject, jint a1, jint a2, jint a3, jint a4, jint a5, jint a6, jint a7, jint a8,
                     jint a9) {
  KrEventBytes<40> r(1542);
  const jint words[] = {a1, a2, a3, a4, a5, a6, a7, a8};
  // The eight words lie at offsets 4, 8 and so on up to 32, and the flag a9 follows as a single
  // byte at 36, folded to 0 or 1.
  for (size_t i = 0; i < 8; ++i) r.i32(4 + 4 * i, words[i]);
  r.u8(36, a9 != 0 ? 1u : 0u);
  return r.post();
}

jint IGotoPDFBookmark(JNIEnv*, jobject, jint a1) { return postValue(1543, a1); }
jint IAnnotationShow(JNIEnv*, jobject, jint a1) { return postValue(1544, a1); }
// The return value is the answer to posting the event, not the number of annotations.
jint IGetPDFAnnotationCount(JNIEnv*, jobject, jint a1) { return postValue(1555, a1); }
