#include "interface/ISearchEvents.h"

#include "interface/IEventPost_p.h"
#include "interface/KrGUIEventRecords.h"
#include "interface/KrJniCheck_p.h"

namespace {

jint postBookmark(uint16_t type, jint on, jint all, JNIEnv* env, jstring name) {
  KrBookmarkEvent record;
  KrClearEvent(record, type);
  record.nOn = on;
  record.nAll = all;
  KrCopyHostText(env, record.szName, name);
  return KrPostEvent(record);
}

jint postFindWord(uint16_t active, jint a4, jint a8, jint a12) {
  KrFindWordEvent record;
  KrClearEvent(record, kKrEvFindWord);
  record.nActive = active;
  record.nArg4 = a4;
  record.nArg8 = a8;
  record.nArg12 = a12;
  return KrPostEvent(record);
}

jint postHyperLink(jint kind, jint a1, jint a2, jint a3) {
  KrHyperLinkEvent record;
  KrClearEvent(record, kKrEvHyperLink);
  record.nKind = kind;
  record.nArg1 = a1;
  record.nArg2 = a2;
  record.nArg3 = a3;
  return KrPostEvent(record);
}

}  // namespace

jint IBookMarkOnOff(JNIEnv*, jobject, jint a1) {
  return postBookmark(kKrEvBookMarkOnOff, KrFlag(a1), 0, nullptr, nullptr);
}

jint ISaveBookMark(JNIEnv*, jobject) {
  return postBookmark(kKrEvSaveBookMark, 0, 0, nullptr, nullptr);
}

jint IApplyBookMark(JNIEnv*, jobject) {
  return postBookmark(kKrEvApplyBookMark, 0, 0, nullptr, nullptr);
}

jint IRemoveBookMark(JNIEnv* env, jobject, jstring a1) {
  return postBookmark(kKrEvRemoveBookMark, 0, 0, env, a1);
}

jint IRemoveAllBookMark(JNIEnv*, jobject) {
  return postBookmark(kKrEvRemoveBookMark, 0, 1, nullptr, nullptr);
}

namespace {

// The search record inside a zeroed block as long as the sheet search's:
// an open workbook reads a search event with the sheet search's layout.
struct PaddedSearchEvent {
  KrSearchEvent record;
  uint8_t tail[sizeof(KrSheetFindEvent) > sizeof(KrSearchEvent) ? sizeof(KrSheetFindEvent) - sizeof(KrSearchEvent) : 1];
};

static_assert(sizeof(PaddedSearchEvent) >= sizeof(KrSheetFindEvent), "a workbook's reading stays inside");

jint postSearch(PaddedSearchEvent& padded) { return KrSetGUIEvent(&padded, BEventProcess); }

}  // namespace

jint ISearchStart(JNIEnv* env, jobject, jstring a1, jint a2, jint a3, jint a4, jint a5) {
  PaddedSearchEvent padded;
  std::memset(&padded, 0, sizeof padded);
  KrSearchEvent& record = padded.record;
  record.type = kKrEvSearch;
  KrCopyHostText(env, record.pStrFind, a1);
  record.nArg2 = a2;
  record.nArg3 = a3;
  record.nArg4 = a4;
  record.nFlags = a5 != 0 ? 16 : 0;
  return postSearch(padded);
}

jint ISetReplace(JNIEnv* env, jobject, jstring a1, jint a2, jint a3, jint a4, jstring a5, jint a6) {
  PaddedSearchEvent padded;
  std::memset(&padded, 0, sizeof padded);
  KrSearchEvent& record = padded.record;
  record.type = kKrEvSearch;
  KrCopyHostText(env, record.pStrFind, a1);
  record.nArg2 = a2;
  record.nArg3 = a3;
  record.nArg4 = a4;
  record.nArg6 = static_cast<uint16_t>(a6);
  KrCopyHostText(env, record.pStrReplace, a5);
  return postSearch(padded);
}

jint ISheetFindReplace(JNIEnv* env, jobject, jstring a1, jstring a2, jint a3) {
  KrSheetFindEvent record;
  KrClearEvent(record, kKrEvSearch);
  KrCopyHostText(env, record.szFind, a1);
  KrCopyHostText(env, record.szReplace, a2);
  // The sheet search's two ranges start as "no range" (-1, 0xFFFF).
  record.nAll260 = 0xFFFF;
  record.nMinus320 = -1;
  record.nMinus368 = -1;
  record.nAll380 = 0xFFFF;
  record.nMinus440 = -1;
  record.nMinus488 = -1;
  record.nArg3 = a3;
  return KrPostEvent(record);
}

jint ISearchStop(JNIEnv*, jobject) {
  KrSearchStopEvent record;
  KrClearEvent(record, kKrEvSearchStop);
  record.nOne2 = 1;
  return KrPostEvent(record);
}

jint IFindWordStart(JNIEnv*, jobject, jint a1, jint a2) { return postFindWord(1, 1, a1, a2); }

jint IFindWordNext(JNIEnv*, jobject, jint a1) { return postFindWord(1, a1, 0, 0); }

jint IFindWordNextByPos(JNIEnv*, jobject, jint a1, jint a2) { return postFindWord(1, 1, a1, a2); }

jint IFindWordStop(JNIEnv*, jobject) { return postFindWord(0, 0, 0, 0); }

jint IHyperLink(JNIEnv*, jobject, jint a1, jint a2, jint a3) {
  return postHyperLink(2, a1, a2, a3);
}

jint IHyperLinkEnd(JNIEnv*, jobject) { return postHyperLink(0, 0, 0, 0); }

jint IApplyBookClip(JNIEnv* env, jobject, jobject a1) {
  KrBookClipEvent record;
  KrClearEvent(record, kKrEvApplyBookClip);
  if (env != nullptr && a1 != nullptr) {
    jclass cls = env->GetObjectClass(a1);
    if (!KrJniClearException(env) && cls != nullptr) {
      SetBookClipField2Native(env, cls, a1, &record.clip);
      env->DeleteLocalRef(cls);
    }
  }
  return KrPostEvent(record);
}

jint IBookmarkEditor(JNIEnv* env, jobject, jint a1, jstring a2) {
  KrBookmarkEditorEvent record;
  KrClearEvent(record, kKrEvBookmarkEditor);
  record.nAction = (a1 == 1 || a1 == 2) ? static_cast<uint16_t>(a1) : 0;
  KrCopyHostText(env, record.szName, a2);
  return KrPostEvent(record);
}

jint IHyperlinkEditor(JNIEnv* env, jobject, jstring a1, jstring a2) {
  KrHyperlinkEditorEvent record;
  KrClearEvent(record, kKrEvHyperlinkEditor);
  KrCopyHostText(env, record.szText, a1);
  KrCopyHostText(env, record.szTarget, a2);
  return KrPostEvent(record);
}
