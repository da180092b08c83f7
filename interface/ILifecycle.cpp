/*
 * Thin JNI entries that let the host set engine-wide settings, choose the current engine instance
 * and ask for version and document state. A handle is created first, then made current, and
 * finally deleted; the document queries take no handle, so the engine's own state decides which
 * document they answer for. Most entries just convert the argument types and narrow the answer,
 * and a group of exports has empty bodies.
 */
#include "interface/ILifecycle.h"

#include "interface/BSettingsJni.h"
#include "interface/KrJniCheck_p.h"
#include "interface/implementNative.h"
#include "interface/nativeImgUtil.h"
#include "platform/BSettings.h"
#include "viewer/engine/KrEngineHandle.h"
#include "viewer/engine/KrEngineQueries.h"
#include "viewer/host/KrVersion.h"

void ISetHeapSize(JNIEnv*, jobject, jint a1) { impNativeSetHeapSize(static_cast<uint32_t>(a1)); }

void ISetLocale(JNIEnv*, jobject, jint a1) { impNativeSetLocale(static_cast<uint32_t>(a1)); }

void setTempFolder(JNIEnv* env, jobject, jstring a1) { impNativeSetTempPath(env, a1); }

jint ISetFontPath(JNIEnv* env, jobject, jstring a1) {
  // Capacity 0: the copier copies nothing, the buffer keeps the host's value.
  CopyJstring2Utf8(env, impNativeGetFontPathBuffer(), a1, 0);
  return 0;
}

jint ISetBookmarkPath(JNIEnv* env, jobject, jstring a1) {
  CopyJstring2Utf8(env, impNativeGetBookmarkPathBuffer(), a1, 0);
  return 0;
}

jlong IInitInterfaceHandle(JNIEnv*, jobject) { return KrCreateKMVHandle(); }

jint ISetInterfaceHandle(JNIEnv*, jobject, jlong a1) {
  return KrSetInterfaceHandle(a1, BEventProcess) != 0 ? 1 : 0;
}

void IDeleteInterfaceHandle(JNIEnv*, jobject, jlong a1) { KrDeleteKMVHandle(a1, BEventProcess); }

jlong IGetInterfaceHandleValue(JNIEnv*, jobject) { return KrGetInterfaceHandleValue(); }

jint IGetEngineVersion(jint a_nOpt) {
  switch (a_nOpt) {
    case 1:
      return KrGetMajorVersion();
    case 2:
      return KrGetInterfaceVersion();
    case 3:
      return KrGetReleaseVersion();
    default:
      return 0;
  }
}

jint IGetDocType(JNIEnv*, jobject) { return KrGetDocType(); }

// Only an engine answer of exactly 1 counts as modified: 2 or -1 would reach the host as 0.
// IPageModified narrows its answer the same way.
jint IDocumentModified(JNIEnv*, jobject) { return KrDocumentModified_Editor() == 1 ? 1 : 0; }

// Any non-zero value is folded to 1, so 5 passes 1 to the engine and 0 passes 0.
void ISetForceDocumentModified(JNIEnv*, jobject, jint a1) { KrSetModifiedFlag(a1 != 0 ? 1 : 0); }

jint IPageModified(JNIEnv*, jobject, jint a1) { return KrIsPageModified(a1) == 1 ? 1 : 0; }

// Exports the host may call that do nothing in this engine; the two queries
// answer 0.
void IChangeDisplay(JNIEnv*, jobject) {}
void IPivotScreen(JNIEnv*, jobject) {}
void ISetPreview(JNIEnv*, jobject) {}
void ISetPreviewTimerCB(JNIEnv*, jobject) {}
void IExitPreview(JNIEnv*, jobject) {}
void ISetCompBackColor(JNIEnv*, jobject) {}
void IGetTouchInfoEX(JNIEnv*, jobject) {}
void IGetImgToPDF(JNIEnv*, jobject) {}
void IGetPageToBitmap(JNIEnv*, jobject) {}
void IGetShapeEffect(JNIEnv*, jobject) {}
void ISetShapeEffect(JNIEnv*, jobject) {}
void IGetShapePictureColorInfo(JNIEnv*, jobject) {}
void IGetShapeArtisticEffectInfo(JNIEnv*, jobject) {}
void IGetShapeCroppingInfo(JNIEnv*, jobject) {}
void IGetShapeLocationInfo(JNIEnv*, jobject) {}
void IGetShapeTextBoxInfo(JNIEnv*, jobject) {}
jint IGetShapeStyleNum(JNIEnv*, jobject) { return 0; }
jint IGetTableDrawMode(JNIEnv*, jobject) { return 0; }

jint IPDFGetExtBitmap(JNIEnv* env, jobject, jobject a1) {
  if (env == nullptr || a1 == nullptr) return 0;
  jclass cls = env->GetObjectClass(a1);
  if (KrJniClearException(env) || cls == nullptr) return 0;
  static const char* const kFields[] = {"nX", "nY", "nPage", "bSPos", "bResult"};
  for (const char* name : kFields) {
    // When the host's class lacks a field, GetFieldID leaves a NoSuchFieldError pending, and
    // further lookups must not run with it pending. It is cleared here and the loop goes on, so
    // one absent field does not stop the others.
    jfieldID field = env->GetFieldID(cls, name, "I");
    if (KrJniClearException(env) || field == nullptr) continue;
    (void)env->GetIntField(a1, field);
    KrJniClearException(env);
  }
  env->DeleteLocalRef(cls);
  return 0;
}
