/*
 * Keeps the process-wide link between the engine and its Java host, with small services on top.
 * SetJNIEnv has to run first: it fills the globals from which KrHostEnv gets the calling thread's
 * environment and the attach and detach functions get the VM. The range and bookclip copiers do
 * not touch those globals; they take the environment as an argument and move values between a Java
 * object and a plain C record through field IDs. Colour conversion and signal handling stand apart
 * from both.
 */
#include "interface/implementNative.h"

#include <signal.h>

#include <cstring>

#include "interface/KrHostCallbacks.h"
#include "interface/KrJniCheck_p.h"
#include "interface/nativeImgUtil.h"
#include "pdf/viewer/PdfViewerGlue.h"
#include "sheet/chart/view/xlsChartWnd.h"
#include "slideshow/GlesSlideShowRenderer.h"
#include "platform/KrIcuConverters.h"

KrEventProcessFn BEventProcess = nullptr;
KrEventProcessFn BPreviewEventProcess = nullptr;
KrGetJNIEnvFn getJNIEnv = nullptr;
KrHostBinding* gJNIHandle = nullptr;
int32_t gOrientation = 0;

JNIEnv* KrHostEnv() { return getJNIEnv != nullptr ? getJNIEnv() : nullptr; }

int32_t SetJNIEnv(KrEventProcessFn eventProcess, KrEventProcessFn previewProcess,
                  KrGetJNIEnvFn jniEnv, KrHostBinding* binding) {
  BEventProcess = eventProcess;
  BPreviewEventProcess = previewProcess;
  getJNIEnv = jniEnv;
  // The host calls again when only its callbacks change; it passes no record
  // then and the one it gave first stays in force.
  if (binding != nullptr) gJNIHandle = binding;
  // These run on every call, also when the host only swaps its callbacks, so each installer must
  // tolerate being repeated.
  KrInstallHostCallbackHooks();
  PdfViewerInstall();
  SlideShowInstall();
  xlsChartWndInstall();
  return loadUCNVlib() ? 1 : 0;
}

void setOrientation(int32_t orientation) { gOrientation = orientation; }

int32_t getOrientation(void) { return gOrientation; }

namespace {

// Exchanges bits 0-7 and 16-23, keeps bits 8-15, drops bits 24-31.
uint32_t swapRedBlue(uint32_t colour) {
  // 0x80112233 gives 0x00332211: 0x11 moves down, 0x22 stays, 0x33 moves up and the top byte is
  // lost. Applying it twice restores the low 24 bits.
  return ((colour >> 16) & 0xFFu) | (colour & 0xFF00u) | ((colour & 0xFFu) << 16);
}

constexpr uint32_t kNoColour = 0xFFFFFFFFu;

}  // namespace

uint32_t changeBGRColor(uint32_t hostColour) {
  // Only the all-zero word counts as no colour; opaque black, 0xFF000000, passes this test and
  // becomes 0 for the engine.
  if (hostColour == 0) return kNoColour;
  return swapRedBlue(hostColour);
}

uint32_t changeRGBColor(uint32_t engineColour) {
  // Tested before the swap, which would turn 0xFFFFFFFF into opaque white. Alpha does not survive
  // a round trip: host 0x80112233 becomes 0x00332211 and returns as 0xFF112233.
  if (engineColour == kNoColour || engineColour == 0x00FCFCFCu) return 0;
  return 0xFF000000u | swapRedBlue(engineColour);
}

namespace {

const char* const kRangeFields[8] = {"nRow1", "nCol1", "nRow2",  "nCol2",
                                     "nLeft", "nTop",  "nRight", "nBottom"};

// The copiers pair values[i] with ids[i], so KeloRange must hold its eight 32-bit members without
// gaps in the order of kRangeFields; a reordering in one place must be made in the other.
int32_t* rangeValues(KeloRange* range) { return &range->nRow1; }
const int32_t* rangeValues(const KeloRange* range) { return &range->nRow1; }

// A Java string of at most `capacity` - 1 bytes of `field`, whether or not the
// engine left it terminated, with a character cut at the end dropped: a host
// VM checking its strings would abort on malformed UTF-8.
jstring newFieldString(JNIEnv* env, const char* field, size_t capacity) {
  char text[1024];
  // A 256-byte field without a terminator yields its first 255 bytes, which leaves room for the
  // zero. The work is done on a copy because CorrectUTF8Data shortens its argument in place and
  // field is const.
  size_t length = strnlen(field, capacity - 1);
  std::memcpy(text, field, length);
  text[length] = '\0';
  CorrectUTF8Data(text);
  jstring result = env->NewStringUTF(text);
  if (KrJniClearException(env)) return nullptr;
  return result;
}

}  // namespace

static_assert(sizeof(keloBookClip::szFilePath) <= 1024, "newFieldString's buffer holds a path");

int32_t GetRangeID(JNIEnv* env, jclass rangeClass, jfieldID ids[8]) {
  if (ids == nullptr) return 0;
  int32_t found = 1;
  // The loop goes on after a failure so that all eight slots are written; the copiers rely on a
  // missing field being null, not stale.
  for (int i = 0; i < 8; ++i) {
    ids[i] = nullptr;
    if (env == nullptr || rangeClass == nullptr) {
      found = 0;
      continue;
    }
    ids[i] = env->GetFieldID(rangeClass, kRangeFields[i], "I");
    if (KrJniClearException(env) || ids[i] == nullptr) {
      ids[i] = nullptr;
      found = 0;
    }
  }
  return found;
}

void SetRangeField2Java(JNIEnv* env, jobject range, const jfieldID ids[8], const KeloRange* value) {
  if (env == nullptr || range == nullptr || ids == nullptr || value == nullptr) return;
  const int32_t* values = rangeValues(value);
  for (int i = 0; i < 8; ++i) {
    if (ids[i] != nullptr) env->SetIntField(range, ids[i], values[i]);
  }
}

void SetRangeField2Native(JNIEnv* env, jobject range, const jfieldID ids[8], KeloRange* value) {
  if (env == nullptr || range == nullptr || ids == nullptr || value == nullptr) return;
  int32_t* values = rangeValues(value);
  for (int i = 0; i < 8; ++i) {
    if (ids[i] != nullptr) values[i] = env->GetIntField(range, ids[i]);
  }
}

namespace {

// The second lookup is skipped when the first fails, since GetFieldID must not be called with an
// exception pending; one clearing afterwards then serves both.
bool bookClipFields(JNIEnv* env, jclass cls, jfieldID* name, jfieldID* path) {
  *name = env->GetFieldID(cls, "szClipName", "Ljava/lang/String;");
  *path = *name ? env->GetFieldID(cls, "szFilePath", "Ljava/lang/String;") : nullptr;
  if (KrJniClearException(env)) return false;
  return *name != nullptr && *path != nullptr;
}

}  // namespace

int32_t SetBookClipField2Native(JNIEnv* env, jclass bookClipClass, jobject bookClip,
                                keloBookClip* out) {
  if (env == nullptr || bookClipClass == nullptr || bookClip == nullptr || out == nullptr) {
    return 0;
  }
  jfieldID nameField, pathField;
  if (!bookClipFields(env, bookClipClass, &nameField, &pathField)) return 0;
  jstring name = static_cast<jstring>(env->GetObjectField(bookClip, nameField));
  // A null or empty Java string leaves this field of out as it was, and the function still answers
  // 1, so the caller should set up out beforehand.
  CopyJstring2Utf8(env, out->szClipName, name, sizeof out->szClipName);
  if (name != nullptr) env->DeleteLocalRef(name);
  jstring path = static_cast<jstring>(env->GetObjectField(bookClip, pathField));
  CopyJstring2Utf8(env, out->szFilePath, path, sizeof out->szFilePath);
  if (path != nullptr) env->DeleteLocalRef(path);
  return 1;
}

int32_t SetBookClipField2Java(JNIEnv* env, jclass bookClipClass, jobject bookClip,
                              const keloBookClip* value) {
  if (env == nullptr || bookClipClass == nullptr || bookClip == nullptr || value == nullptr) {
    return 0;
  }
  jfieldID nameField, pathField;
  if (!bookClipFields(env, bookClipClass, &nameField, &pathField)) return 0;
  jstring name = newFieldString(env, value->szClipName, sizeof value->szClipName);
  jstring path = newFieldString(env, value->szFilePath, sizeof value->szFilePath);
  // Both strings are made before either field is set, so a failure here leaves the Java object
  // unchanged.
  if (name == nullptr || path == nullptr) {
    if (name != nullptr) env->DeleteLocalRef(name);
    if (path != nullptr) env->DeleteLocalRef(path);
    return 0;
  }
  env->SetObjectField(bookClip, nameField, name);
  env->SetObjectField(bookClip, pathField, path);
  env->DeleteLocalRef(name);
  env->DeleteLocalRef(path);
  return 1;
}

void _signal_usr1(int signalNumber) {
  if (signalNumber == SIGUSR1) return;
  signal(signalNumber, SIG_DFL);
}

void regSignal(void) {
  // BSD semantics, as bsd_signal gives: the handler stays installed and
  // interrupted system calls restart.
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = _signal_usr1;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGUSR1);
  action.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &action, nullptr);
}

int32_t KrAutoFilterHostState(uint32_t state) { return state == 0 ? 2 : state == 1 ? 1 : 0; }

void callback_AutoFilterCommand(void* unused, int32_t* state) {
  if (state == nullptr) return;
  uint32_t s = uint32_t(*state);
  BOnSheetAutoFilterStartStateCallBack(KrAutoFilterHostState(s), state, int32_t(s));
}

int32_t BAttachCurrentThread(void) {
  KrHostBinding* binding = gJNIHandle;
  if (binding == nullptr || binding->m_pJavaVM == nullptr) return 0;
  JavaVM* vm = binding->m_pJavaVM;
  JNIEnv* env = nullptr;
  jint status = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (status == JNI_OK) return 1;  // already attached (a host thread)
  if (status != JNI_EDETACHED) return 0;
  return vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) == JNI_OK ? 1 : 0;
}

// Does not know who attached the thread: BAttachCurrentThread answers 1 also for one that was
// attached already, so call this only on threads the engine attached itself. A thread that is not
// attached gets 0.
int32_t BDetachCurrentThread(void) {
  KrHostBinding* binding = gJNIHandle;
  if (binding == nullptr || binding->m_pJavaVM == nullptr) return 0;
  JavaVM* vm = binding->m_pJavaVM;
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return 0;
  return vm->DetachCurrentThread() == JNI_OK ? 1 : 0;
}
