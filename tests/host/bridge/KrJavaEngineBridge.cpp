// The test host's native layer for the engine's lifecycle and event core. It
// links the shipped library (libtaveloexternel.so) and nothing else of the
// engine, so the JVM drives the very exports a host reaches: the I* host
// functions are bound to EngineBridge's native methods as they are (their
// (JNIEnv*, jobject, ...) form is a JNI native's), the Kr* engine calls
// through small wrappers. The event-process callbacks handed to the engine
// pass every host message on to Java (EngineBridge.onHostMessage).
#include <jni.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "interface/IDocumentEvents.h"
#include "interface/IKwpChart.h"
#include "interface/IPdfFunctions.h"
#include "interface/ISheetEvents.h"
#include "interface/ISheetQueries.h"
#include "interface/IEditEvents.h"
#include "interface/ILifecycle.h"
#include "interface/ISheetChartEvents.h"
#include "interface/IViewEvents.h"
#include "interface/IViewQueries.h"
#include "interface/ISlideEvents.h"
#include "interface/IPenMemoSpell.h"
#include "interface/IWordQueries.h"
#include "interface/KrHostBinding.h"
#include "interface/ISearchEvents.h"
#include "interface/IShapeProperties.h"
#include "interface/implementNative.h"
#include "pdf/viewer/PdfHostNotices.h"
#include "pdf/viewer/PdfViewerHostApi.h"
#include "viewer/state/KrDocumentType.h"
#include "viewer/kwp/KrEditorTextQueries.h"
#include "viewer/engine/KrEngineHandle.h"
#include "viewer/engine/KrEngineQueries.h"
#include "viewer/events/KrGUIEvent.h"
#include "viewer/host/KrHostMessage.h"
#include "viewer/host/KrHostScreen.h"

namespace {

// Set once in JNI_OnLoad, before the natives are bound. hostEnv and installHost both read it
// without a null check, so that assignment has to stay ahead of anything that can reach the
// engine.
JavaVM* gVm = nullptr;
// Callbacks arrive long after JNI_OnLoad has returned, when a local class reference would no
// longer be valid. The global reference also keeps the class loaded, and the method IDs below stay
// valid only while it is.
jclass gBridgeClass = nullptr;  // global reference
// The three IDs are static methods of gBridgeClass, looked up once in JNI_OnLoad. Their
// descriptors there must match the argument lists used in deliver, deliverScreen and
// deliverSelection, because the variadic JNI calls do not check them.
jmethodID gOnHostMessage = nullptr;
jmethodID gOnScreen = nullptr;
jmethodID gOnSelection = nullptr;

// Looks up the JNIEnv of the calling thread on each call, since a JNIEnv belongs to one thread and
// must not be cached across threads. It does not attach an unknown thread: GetEnv fails there and
// the result is null. The engine is given this same function in installHost.
JNIEnv* hostEnv() {
  JNIEnv* env = nullptr;
  return gVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK ? env : nullptr;
}

// The messages whose payload is a block of 32-bit words (start-up, open,
// the open's answer, busy, idle, cancelled); the others carry a plain value or
// nothing.
bool payloadIsBlock(int32_t code) {
  // Only for these codes may deliver read memory through pPayload. For a code that carries a plain
  // value the pointer field is no address, so adding such a code here would make deliver
  // dereference a number.
  return code == 0 || code == 4 || code == 7 || code == 9 || code == 10 || code == 18;
}

// Stands in for the payload's first word when there is none to read, so that Java can tell a
// missing block from a block that starts with 0. For code 8, for example, onHostMessage receives
// -12345 as its last argument.
constexpr jint kNoPayload = -12345;

// The host's copy of a screen image that came with message 8: the pixels go
// into a Java array (the host's own bitmap) during the callback.
void deliverScreen(JNIEnv* env, const KrHostMessage* m) {
  // deliver calls this for every message, so the code is checked before the payload is interpreted
  // as a KrScreenNotice. Any other message leaves here without a call to Java.
  if (m->nCode != kKrScreenNoticeCode || m->pPayload == nullptr) return;
  KrScreenNotice notice;
  // Working on a local copy puts no alignment demand on the payload pointer. Only the notice
  // itself is copied here; the pixels it points to are still the engine's and are read further
  // down.
  std::memcpy(&notice, m->pPayload, sizeof notice);
  // These bounds keep the multiplication below within a 32-bit jsize: the largest accepted image
  // is 8192 x 8192 = 67108864 pixels. A side of 8193, or of 0 or less, drops the image, but
  // deliver still reports the message through onHostMessage.
  if (notice.pPixels == nullptr || notice.nWidth <= 0 || notice.nHeight <= 0 ||
      notice.nWidth > 8192 || notice.nHeight > 8192) {
    return;
  }
  // One array element per pixel, with rows packed one after another and no padding between them.
  // An 800 x 480 image gives 384000 elements, and Java finds pixel (x, y) at y * 800 + x.
  const jsize count = notice.nWidth * notice.nHeight;
  jshortArray pixels = env->NewShortArray(count);
  if (pixels == nullptr) {
    // A failed allocation leaves an OutOfMemoryError pending. It has to be cleared because deliver
    // goes on to call onHostMessage, and calling Java methods with an exception pending is not
    // allowed.
    env->ExceptionClear();
    return;
  }
  // Reads exactly count 16-bit values from the engine's buffer. After this copy the Java array is
  // independent of that buffer, so the Java side may keep it beyond the callback.
  env->SetShortArrayRegion(pixels, 0, count, static_cast<const jshort*>(notice.pPixels));
  env->CallStaticVoidMethod(gBridgeClass, gOnScreen, pixels, jint(notice.nWidth),
                            jint(notice.nHeight));
  // One native call from Java can produce many messages, and local references are otherwise
  // released only when that native call returns. Deleting the array here keeps the references from
  // piling up. DeleteLocalRef is one of the calls permitted while an exception is pending, so it
  // can come before the check.
  env->DeleteLocalRef(pixels);
  // An exception thrown by onScreen is printed and dropped, so that the onHostMessage call for the
  // same message can still be made.
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    env->ExceptionClear();
  }
}

// A PDF text selection (event 1536, code 1541): its page, line count and
// text go to Java during the callback.
void deliverSelection(JNIEnv* env, const KrHostMessage* m) {
  // Both the event and the code must match before the payload is cast, since the code alone does
  // not identify the structure behind the pointer.
  if (m->nEvent != 1536 || m->nCode != 1541 || m->pPayload == nullptr) return;
  const auto* notice = static_cast<const KrPdfSelectionNotice*>(m->pPayload);
  // A selection without text reaches Java as an empty string, so onSelection never receives null.
  // NewStringUTF copies the characters, which means the notice's text needs to stay valid only
  // during this callback.
  jstring text = env->NewStringUTF(notice->text != nullptr ? notice->text : "");
  if (text == nullptr) {
    // Without a string the selection is not reported, and the pending exception is cleared so that
    // deliver can continue with the rest of the message.
    env->ExceptionClear();
    return;
  }
  env->CallStaticVoidMethod(gBridgeClass, gOnSelection, jint(notice->page), jint(notice->count),
                            text);
  env->DeleteLocalRef(text);
  // As with the screen image, a throwing onSelection must not leave its exception pending for the
  // Java calls that follow in deliver.
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    env->ExceptionClear();
  }
}

// Turns one engine message into up to three Java calls on the calling thread: onSelection, then
// onScreen, then onHostMessage. The engine's callback does not return until they have finished.
// Only the result of onHostMessage goes back to the engine; the parameter which is 1 or 2 and
// tells Java which callback was used.
int32_t deliver(jint which, void* message) {
  JNIEnv* env = hostEnv();
  if (env == nullptr || message == nullptr) return 0;  // not a VM thread: Java sees nothing
  const auto* m = static_cast<const KrHostMessage*>(message);
  // Runs before onHostMessage, so when Java is told of the selection message it already has the
  // page, count and text that belong to it. The screen image below keeps the same order.
  deliverSelection(env, m);
  jint first = kNoPayload;
  if (payloadIsBlock(m->nCode) && m->pPayload != nullptr) {
    // Only the first four bytes of the block are passed on; Java does not see the remaining words.
    // For code 4 with a block starting 1, 7, 9 the last argument of onHostMessage is 1.
    std::memcpy(&first, m->pPayload, sizeof first);
  }
  deliverScreen(env, m);
  jint answer = env->CallStaticIntMethod(gBridgeClass, gOnHostMessage, which, jint(m->nEvent),
                                         jint(m->nCode), jint(m->nValue), first);
  if (env->ExceptionCheck()) {
    // Never leave an exception pending in the engine's frames; the Java side
    // counts a throwing recorder as a failure of its own.
    env->ExceptionDescribe();
    env->ExceptionClear();
    // After a throw the value in answer is meaningless, so the engine gets 0, the same answer as
    // when there is no JNIEnv or no message.
    return 0;
  }
  return answer;
}

// Two host callbacks, so a test can tell which handle's host heard a message.
int32_t hostA(void* message, intptr_t, void*) { return deliver(1, message); }
// The numbers 1 and 2 passed by this pair must agree with callbackOf, or a test would see messages
// credited to the wrong host. The last two callback arguments are ignored.
int32_t hostB(void* message, intptr_t, void*) { return deliver(2, message); }
// installHost registers this as the second callback. It answers 0 and forwards nothing, so
// messages sent to it do not show up in EngineBridge.
int32_t previewProcess(void*, intptr_t, void*) { return 0; }

// Translates the number chosen in Java into a function pointer: 1 gives hostA, 2 gives hostB, and
// any other value, such as 0 or 3, gives null. The null is passed on to the engine as it is.
KrEventProcessFn callbackOf(jint which) {
  return which == 1 ? hostA : which == 2 ? hostB : nullptr;
}

// The engine is given the address of this record, so it has static storage and remains valid for
// as long as the library is loaded. A local in installHost would be gone once that function
// returned.
KrHostBinding gRecord;
// gRecord.m_pCallbackMethods points to this table. It holds 64 null method IDs, because
// installHost clears it and no code here fills it in; the pointer to the table itself is not null.
jmethodID gMethodTable[64];

// The host's start: the binding record (VM only, no callback object) and the
// functions, with callback A as the event process of every I* function.
jint installHost(JNIEnv*, jclass) {
  // Clearing both on each call means that a second installHost starts from the same state as the
  // first. Fields of the record that are not assigned below stay zero, including any for a
  // callback object.
  std::memset(&gRecord, 0, sizeof gRecord);
  std::memset(gMethodTable, 0, sizeof gMethodTable);
  gRecord.m_pJavaVM = gVm;
  gRecord.m_pCallbackMethods = gMethodTable;
  // The engine receives hostEnv as its way to obtain a JNIEnv, so it is bound by the same rule as
  // deliver: a thread unknown to the VM gets null. The engine's own result is returned to Java
  // unchanged.
  return SetJNIEnv(hostA, previewProcess, hostEnv, &gRecord);
}

// KrSetGUIEvent with a copy of the Java record (null stays null) and callback
// 1, 2 or none. The copy is padded with zeros so a short test record cannot
// make a handler read past it.
jint sendEvent(JNIEnv* env, jclass, jbyteArray record, jint which) {
  // A null record is passed through rather than replaced by an empty buffer, so a test can see how
  // the engine answers it. A zero-length array is a different case: it reaches the engine as 4096
  // zero bytes.
  if (record == nullptr) return KrSetGUIEvent(nullptr, callbackOf(which));
  const jsize length = env->GetArrayLength(record);
  // The padding comes after the record's own bytes. A record of 20 bytes, for example, is sent in
  // a buffer of 4116 bytes whose last 4096 are zero.
  std::vector<uint8_t> bytes(size_t(length) + 4096, 0);
  // The engine works on this native copy, so whatever it writes into the record is not seen in the
  // Java array.
  env->GetByteArrayRegion(record, 0, length, reinterpret_cast<jbyte*>(bytes.data()));
  // The buffer is released when this function returns, so the record is valid for the engine only
  // while KrSetGUIEvent is running.
  return KrSetGUIEvent(bytes.data(), callbackOf(which));
}

// Handles cross into Java as 64-bit long values and come back unchanged in setHandle and
// deleteHandle. Java treats them as opaque numbers.
jlong createHandle(JNIEnv*, jclass) { return KrCreateKMVHandle(); }
jlong currentHandle(JNIEnv*, jclass) { return KrGetInterfaceHandleValue(); }
// Passes the handle together with the chosen callback, so a test can give two handles different
// hosts and then see from the first argument of onHostMessage which callback received a message.
jint setHandle(JNIEnv*, jclass, jlong handle, jint which) {
  return KrSetInterfaceHandle(handle, callbackOf(which));
}
// The callback is chosen for the deletion itself, independently of the one given to setHandle
// earlier. A number other than 1 or 2 deletes with a null callback.
void deleteHandle(JNIEnv*, jclass, jlong handle, jint which) {
  KrDeleteKMVHandle(handle, callbackOf(which));
}

// The page count the engine reports (KrGetConfig word 1).
jint pageCount(JNIEnv*, jclass) {
  // The engine fills the caller's block, here 64 words that start as zero. Only a result of 1
  // makes word 1 count as an answer; any other result gives -1, which keeps a failed query apart
  // from a reported count of 0.
  int32_t block[64] = {};
  return KrGetConfig(block) == 1 ? block[1] : -1;
}

jint documentType(JNIEnv* env, jclass, jstring path) {
  // Null is forwarded so that the engine's own answer to a missing path can be tested.
  // GetStringUTFChars must not be called with null, hence the separate branch.
  if (path == nullptr) return KrGetDocumentType(nullptr);
  const char* chars = env->GetStringUTFChars(path, nullptr);
  // Here the VM could not supply the characters and an OutOfMemoryError is pending. It is thrown
  // in Java once this method returns, so the -1 is not seen by the caller.
  if (chars == nullptr) return -1;
  jint type = KrGetDocumentType(chars);
  // The characters stay valid only until this call, so the type has to be determined first.
  // Leaving the release out would leak the VM's copy on every query.
  env->ReleaseStringUTFChars(path, chars);
  return type;
}

// The selected text as the host copies it (KrGetMarkString_Editor).
jstring markString(JNIEnv* env, jclass) {
  char buffer[4096];
  // If the engine writes nothing, for instance because there is no selection, the buffer still
  // holds a terminated empty string. Without this line NewStringUTF would read uninitialised stack
  // memory.
  buffer[0] = 0;
  KrGetMarkString_Editor(buffer, sizeof buffer);
  return env->NewStringUTF(buffer);
}

// A rectangle of page units in view pixels (KrGetPDFAnnotRectForView), or null.
jintArray pdfRectToView(JNIEnv* env, jclass, jint page, jfloat l, jfloat t, jfloat r, jfloat b) {
  jint out[4] = {0, 0, 0, 0};
  // Only a result of 1 means that the four numbers were filled in. Any other result becomes null,
  // so a test cannot mistake the initial zeros for a rectangle.
  if (KrGetPDFAnnotRectForView(page, l, t, r, b, 0, &out[0], &out[1], &out[2], &out[3]) != 1) {
    return nullptr;
  }
  jintArray a = env->NewIntArray(4);
  // The array keeps the order of the engine's four output parameters. If it could not be
  // allocated, null is returned with an OutOfMemoryError pending, which sets this case apart from
  // the null without an exception above.
  if (a != nullptr) env->SetIntArrayRegion(a, 0, 4, out);
  return a;
}

// A page's text (KrGetPDFText), or null.
jstring pdfText(JNIEnv* env, jclass, jint page) {
  // On success the engine hands over a buffer that this function has to give back. A null result
  // means there is nothing to release.
  char* text = KrGetPDFText(page);
  if (text == nullptr) return nullptr;
  jstring s = env->NewStringUTF(text);
  // NewStringUTF has made its own copy by now, so the text can be returned to the engine. This
  // runs even when the string could not be created, and it uses the engine's release call because
  // the engine allocated the memory.
  KrReleaseData(text, 0);
  return s;
}

// The const casts let one table compile both with jni.h headers that declare these fields as char*
// and with those that use const char*. Casting the function to void* discards its type, so the
// compiler cannot compare it with the descriptor. A row with a wrong descriptor still compiles and
// would hand the function wrong arguments.
#define KR_NATIVE(name, signature, function) \
  { const_cast<char*>(name), const_cast<char*>(signature), reinterpret_cast<void*>(function) }

const JNINativeMethod kMethods[] = {
    // The engine's own host functions, unwrapped.
    KR_NATIVE("ISetHeapSize", "(I)V", ISetHeapSize),
    KR_NATIVE("setTempFolder", "(Ljava/lang/String;)V", setTempFolder),
    KR_NATIVE("IInitialize", "(IIIIIIII)I", IInitialize),
    KR_NATIVE("IFinalize", "(I)I", IFinalize),
    KR_NATIVE("IClose", "(I)I", IClose),
    KR_NATIVE("IOpen",
              "(Ljava/lang/String;IIIIIIIIIIIILjava/lang/String;Ljava/lang/String;)I",
              IOpen),
    KR_NATIVE("IMovePage", "(II)I", IMovePage),
    KR_NATIVE("IReDraw", "(I)I", IReDraw),
    KR_NATIVE("ISetViewMode", "(I)I", ISetViewMode),
    KR_NATIVE("ITimer", "()I", ITimer),
    KR_NATIVE("IThreadSuspend", "(I)I", IThreadSuspend),
    KR_NATIVE("ISearchStart", "(Ljava/lang/String;IIII)I", ISearchStart),
    KR_NATIVE("IHIDAction", "(IIIIII)I", IHIDAction),
    KR_NATIVE("IInitInterfaceHandle", "()J", IInitInterfaceHandle),
    KR_NATIVE("ISetInterfaceHandle", "(J)I", ISetInterfaceHandle),
    KR_NATIVE("IDeleteInterfaceHandle", "(J)V", IDeleteInterfaceHandle),
    KR_NATIVE("IGetInterfaceHandleValue", "()J", IGetInterfaceHandleValue),
    KR_NATIVE("ISheetInsertChart",
              "(ILcom/corvane/office/qvengine/QV$RANGE;ILjava/lang/String;Ljava/lang/String;"
              "Ljava/lang/String;IIIIIIII)I",
              ISheetInsertChart),
    KR_NATIVE("ISheetInsertAllChart",
              "(IILcom/corvane/office/qvengine/QV$RANGE;ILjava/lang/String;Ljava/lang/String;"
              "Ljava/lang/String;IIII)I",
              ISheetInsertAllChart),
    KR_NATIVE("IChartTitleInfo", "(IIIIII)I", IChartTitleInfo),
    KR_NATIVE("IGetChartInfo", "(Ljava/lang/Object;)I", IGetChartInfo),
    KR_NATIVE("IGetAllChartInfo", "(Ljava/lang/Object;)I", IGetAllChartInfo),
    KR_NATIVE("IGetChartTitleInfo", "(Ljava/lang/Object;)I", IGetChartTitleInfo),
    // The host functions of sheets, document charts and PDF files.
    KR_NATIVE("ISheetBorder", "(Ljava/lang/Object;)I", ISheetBorder),
    KR_NATIVE("ISheetSetColor", "(I)I", ISheetSetColor),
    KR_NATIVE("ISheetSetAlignment", "(II)I", ISheetSetAlignment),
    KR_NATIVE("ISheetSetAutoFormula", "(I)I", ISheetSetAutoFormula),
    KR_NATIVE("ISheetFunction", "(I)I", ISheetFunction),
    KR_NATIVE("ISheetRecalculate", "(I)I", ISheetRecalculate),
    KR_NATIVE("ISheetEdit", "(ILjava/lang/String;IIII)I", ISheetEdit),
    KR_NATIVE("ISheetFixFrame", "(I)I", ISheetFixFrame),
    KR_NATIVE("ISheetPageBreak", "(I)I", ISheetPageBreak),
    KR_NATIVE("ISheetProtection", "(I)I", ISheetProtection),
    KR_NATIVE("ISheetInsertCell", "(II)I", ISheetInsertCell),
    KR_NATIVE("ISheetInsertRows", "(III)I", ISheetInsertRows),
    KR_NATIVE("ISheetInsertColumns", "(III)I", ISheetInsertColumns),
    KR_NATIVE("ISheetShowHideRowCol", "(III)I", ISheetShowHideRowCol),
    KR_NATIVE("ISheetSetRowColSize", "(III)I", ISheetSetRowColSize),
    KR_NATIVE("ISheetClear", "(I)I", ISheetClear),
    KR_NATIVE("ISheetSort", "(IIII)I", ISheetSort),
    KR_NATIVE("ISheetFocus", "(I)I", ISheetFocus),
    KR_NATIVE("ISheetInputField", "(I)I", ISheetInputField),
    KR_NATIVE("ISheetMerge", "(I)I", ISheetMerge),
    KR_NATIVE("ISheetWrap", "(I)I", ISheetWrap),
    KR_NATIVE("ICharInput", "(I)I", ICharInput),
    KR_NATIVE("ISheetFilter", "()I", ISheetFilter),
    KR_NATIVE("ISheetFilterCommand", "(IILjava/lang/String;)I", ISheetFilterCommand),
    KR_NATIVE("ISheetInsertCommentText", "(Ljava/lang/String;)I", ISheetInsertCommentText),
    KR_NATIVE("ISheetDeleteCommentText", "(I)I", ISheetDeleteCommentText),
    KR_NATIVE("IGetNextCommentText", "(I)I", IGetNextCommentText),
    KR_NATIVE("IGetPrevCommentText", "(I)I", IGetPrevCommentText),
    KR_NATIVE("ISheetFormat", "(IIIIIIIIII)I", ISheetFormat),
    KR_NATIVE("ISheetDrawFormulaRange", "(II)I", ISheetDrawFormulaRange),
    KR_NATIVE("ISheetEditCF", "(Ljava/lang/Object;II[C)I", ISheetEditCF),
    KR_NATIVE("ISheetSetFormulaRangeColor", "([I)I", ISheetSetFormulaRangeColor),
    KR_NATIVE("ISheetSetTextboxText", "(Ljava/lang/String;I)I", ISheetSetTextboxText),
    KR_NATIVE("ISetSheetHyperLinkInfo", "(Ljava/lang/Object;)I", ISetSheetHyperLinkInfo),
    KR_NATIVE("ISetChartStyle", "(I)I", ISetChartStyle),
    KR_NATIVE("ISetPPTChartEffect", "(I)I", ISetPPTChartEffect),
    KR_NATIVE("ISetPPTChartRowColChange", "()I", ISetPPTChartRowColChange),
    KR_NATIVE("IGetCellInfo", "(Ljava/lang/Object;)V", IGetCellInfo),
    KR_NATIVE("IGetFormatInfo", "(Ljava/lang/Object;)V", IGetFormatInfo),
    KR_NATIVE("IGetSheetInfo", "(Ljava/lang/Object;I)V", IGetSheetInfo),
    KR_NATIVE("IGetSheetCount", "()I", IGetSheetCount),
    KR_NATIVE("IGetSheetNameList", "()[Ljava/lang/String;", IGetSheetNameList),
    KR_NATIVE("ICanExtendSortRange", "()I", ICanExtendSortRange),
    KR_NATIVE("IGetSortRange", "(Ljava/lang/Object;I)I", IGetSortRange),
    KR_NATIVE("ISetSortRange", "(Ljava/lang/Object;)V", ISetSortRange),
    KR_NATIVE("ISheetGetSortKeyInfo", "([S)I", ISheetGetSortKeyInfo),
    KR_NATIVE("ISheetGetCFInfo", "(Ljava/lang/Object;)I", ISheetGetCFInfo),
    KR_NATIVE("IGetCommentText", "()Ljava/lang/String;", IGetCommentText),
    KR_NATIVE("ISheetGetTextBoxText", "()Ljava/lang/String;", ISheetGetTextBoxText),
    KR_NATIVE("ISheetIsTextBox", "()I", ISheetIsTextBox),
    KR_NATIVE("IGetSheetTextboxRectInfo", "([I)I", IGetSheetTextboxRectInfo),
    KR_NATIVE("ISheetSetTextboxEditMode", "(I)I", ISheetSetTextboxEditMode),
    KR_NATIVE("IGetSheetHyperLinkInfo", "(Ljava/lang/Object;)V", IGetSheetHyperLinkInfo),
    KR_NATIVE("ISheetIsWholeCols", "()I", ISheetIsWholeCols),
    KR_NATIVE("ISheetIsWholeRows", "()I", ISheetIsWholeRows),
    KR_NATIVE("ISheetIsSameObjSelected", "()I", ISheetIsSameObjSelected),
    KR_NATIVE("ISheetIsClipboardData", "()I", ISheetIsClipboardData),
    KR_NATIVE("ISheetIsObjClicked", "()I", ISheetIsObjClicked),
    KR_NATIVE("IIsRunningAutoFilter", "()I", IIsRunningAutoFilter),
    KR_NATIVE("IGetSheetPrintTotalPage", "(IIIIIII)I", IGetSheetPrintTotalPage),
    KR_NATIVE("IGetCurrentSheetIndex", "()I", IGetCurrentSheetIndex),
    KR_NATIVE("IGetCellType", "()I", IGetCellType),
    KR_NATIVE("IGetApplyCellCount", "()I", IGetApplyCellCount),
    KR_NATIVE("IGetKwpChart", "(Ljava/lang/Object;)I", IGetKwpChart),
    KR_NATIVE("ISetKwpChart", "(II[Ljava/lang/String;[Ljava/lang/String;[Ljava/lang/String;IIILjava/lang/String;Ljava/lang/String;Ljava/lang/String;IIII)I", ISetKwpChart),
    KR_NATIVE("ISetPPTChartBorder", "(II)I", ISetPPTChartBorder),
    KR_NATIVE("IGetPPTChartBorder", "(I)I", IGetPPTChartBorder),
    KR_NATIVE("ISetPPTChartShowHideData", "(I)I", ISetPPTChartShowHideData),
    KR_NATIVE("IGetChartEffect", "()I", IGetChartEffect),
    KR_NATIVE("IGetKWPChartStyle", "()I", IGetKWPChartStyle),
    KR_NATIVE("IGetPDFBookmarkCount", "(I)I", IGetPDFBookmarkCount),
    KR_NATIVE("IGetPDFBookmarkList", "(IIILjava/lang/Object;)I", IGetPDFBookmarkList),
    KR_NATIVE("IGetPDFAnnotationListItem", "(ILjava/lang/Object;)I", IGetPDFAnnotationListItem),
    KR_NATIVE("IHasPDFAnnots", "()I", IHasPDFAnnots),
    KR_NATIVE("IHasPDFText", "()I", IHasPDFText),
    KR_NATIVE("IPDFUpdated", "()I", IPDFUpdated),
    KR_NATIVE("IPDFSaveAnnot", "()I", IPDFSaveAnnot),
    KR_NATIVE("IGetPDFAuthor", "()Ljava/lang/String;", IGetPDFAuthor),
    KR_NATIVE("IGetPDFTitle", "()Ljava/lang/String;", IGetPDFTitle),
    KR_NATIVE("ISetPDFBgColor", "(I)I", ISetPDFBgColor),
    KR_NATIVE("ISetPDFAnnotationMoveable", "(I)V", ISetPDFAnnotationMoveable),
    KR_NATIVE("IPDFMapRectToView", "(IFFFFI[I)V", IPDFMapRectToView),
    KR_NATIVE("IPDFMapRectToViewEX", "(I[I)V", IPDFMapRectToViewEX),
    KR_NATIVE("IModifyPDFAnnotation", "(ILjava/lang/String;I)V", IModifyPDFAnnotation),
    KR_NATIVE("ICreatePDFAnnotation", "(I)V", ICreatePDFAnnotation),
    KR_NATIVE("ICreatePDFStickyNote", "(II)V", ICreatePDFStickyNote),
    KR_NATIVE("ICreatePDFPendraw", "()V", ICreatePDFPendraw),
    KR_NATIVE("IRemovePDFAnnotation", "(I)V", IRemovePDFAnnotation),
    KR_NATIVE("IRemoveAllPDFAnnotation", "()I", IRemoveAllPDFAnnotation),
    KR_NATIVE("IGotoAnnotation", "(IIIIIIIII)I", IGotoAnnotation),
    KR_NATIVE("IGotoPDFBookmark", "(I)I", IGotoPDFBookmark),
    KR_NATIVE("IAnnotationShow", "(I)I", IAnnotationShow),
    KR_NATIVE("IGetPDFAnnotationCount", "(I)I", IGetPDFAnnotationCount),
    KR_NATIVE("ICharInsert", "(III)I", ICharInsert),
    KR_NATIVE("ICaretMove", "(II)I", ICaretMove),
    KR_NATIVE("ISelectAll", "(I)I", ISelectAll),
    KR_NATIVE("IRedoUndo", "(I)I", IRedoUndo),
    KR_NATIVE("ICaretShow", "(I)I", ICaretShow),
    KR_NATIVE("IInsertString", "(Ljava/lang/String;III)I", IInsertString),
    KR_NATIVE("IDocumentModified", "()I", IDocumentModified),
    KR_NATIVE("ISetShapeProperty", "(ILjava/lang/Object;Ljava/lang/Object;Ljava/lang/Object;Ljava/lang/Object;Ljava/lang/Object;Ljava/lang/Object;Ljava/lang/Object;Ljava/lang/Object;Ljava/lang/Object;Ljava/lang/Object;Ljava/lang/Object;Ljava/lang/Object;Ljava/lang/Object;Ljava/lang/Object;Ljava/lang/Object;)V", ISetShapeProperty),
    KR_NATIVE("IGetShapeQuickStyleInfo", "(Ljava/lang/Object;)V", IGetShapeQuickStyleInfo),
    KR_NATIVE("IGetShapeFillInfo", "(Ljava/lang/Object;)V", IGetShapeFillInfo),
    KR_NATIVE("IGetShapeLineColorInfo", "(Ljava/lang/Object;)V", IGetShapeLineColorInfo),
    KR_NATIVE("IGetShapeLineStyleInfo", "(Ljava/lang/Object;)V", IGetShapeLineStyleInfo),
    KR_NATIVE("IGetShapeShadowInfo", "(Ljava/lang/Object;)V", IGetShapeShadowInfo),
    KR_NATIVE("IGetShapeReflectionInfo", "(Ljava/lang/Object;)V", IGetShapeReflectionInfo),
    KR_NATIVE("IGetShapeGlowInfo", "(Ljava/lang/Object;)V", IGetShapeGlowInfo),
    KR_NATIVE("IGetShapeSoftEdgeInfo", "(Ljava/lang/Object;)V", IGetShapeSoftEdgeInfo),
    KR_NATIVE("IGetShape3DFormatInfo", "(Ljava/lang/Object;)V", IGetShape3DFormatInfo),
    KR_NATIVE("IGetShape3DRotationInfo", "(Ljava/lang/Object;)V", IGetShape3DRotationInfo),
    KR_NATIVE("IGetShapePictureCorrectionInfo", "(Ljava/lang/Object;)V", IGetShapePictureCorrectionInfo),
    KR_NATIVE("IGetShapeSizeInfo", "(Ljava/lang/Object;)V", IGetShapeSizeInfo),
    KR_NATIVE("IGetGradientDrawColorInfo", "(Ljava/lang/Object;)V", IGetGradientDrawColorInfo),
    KR_NATIVE("ISetCroppingMode", "(II)I", ISetCroppingMode),
    // Engine calls that take C values.
    KR_NATIVE("installHost", "()I", installHost),
    KR_NATIVE("sendEvent", "([BI)I", sendEvent),
    KR_NATIVE("createHandle", "()J", createHandle),
    KR_NATIVE("currentHandle", "()J", currentHandle),
    KR_NATIVE("setHandle", "(JI)I", setHandle),
    KR_NATIVE("deleteHandle", "(JI)V", deleteHandle),
    KR_NATIVE("documentType", "(Ljava/lang/String;)I", documentType),
    KR_NATIVE("pageCount", "()I", pageCount),
    KR_NATIVE("markString", "()Ljava/lang/String;", markString),
    KR_NATIVE("pdfRectToView", "(IFFFF)[I", pdfRectToView),
    KR_NATIVE("pdfText", "(I)Ljava/lang/String;", pdfText),
};

// The host's query functions, bound to QueryBridge.
const JNINativeMethod kQueryMethods[] = {
    KR_NATIVE("IGetConfig", "(Ljava/lang/Object;)V", IGetConfig),
    KR_NATIVE("IGetProperties", "(Ljava/lang/Object;)V", IGetProperties),
    KR_NATIVE("ISetProperties", "(Ljava/lang/Object;)V", ISetProperties),
    KR_NATIVE("IGetViewerProperties", "(J)V", IGetViewerProperties),
    KR_NATIVE("ISetViewerProperties", "(J)V", ISetViewerProperties),
    KR_NATIVE("IGetScreenPos", "(Ljava/lang/Object;)V", IGetScreenPos),
    KR_NATIVE("IGetFrameDetectionArea", "(Ljava/lang/Object;)V", IGetFrameDetectionArea),
    KR_NATIVE("ISetFrameDetectionArea", "(Ljava/lang/Object;)V", ISetFrameDetectionArea),
    KR_NATIVE("IGetMultiSelectPointInfo", "(I[I)V", IGetMultiSelectPointInfo),
    KR_NATIVE("IGetTouchInfo", "(Ljava/lang/Object;)V", IGetTouchInfo),
    KR_NATIVE("IGetPageDisplayInfo", "([Ljava/lang/Object;)V", IGetPageDisplayInfo),
    KR_NATIVE("IGetInvalidRect", "(Ljava/lang/Object;)V", IGetInvalidRect),
    KR_NATIVE("IGetScrollInfo_Editor", "(Ljava/lang/Object;)I", IGetScrollInfo_Editor),
    KR_NATIVE("IGetRulerbarPgInfo", "(Ljava/lang/Object;)V", IGetRulerbarPgInfo),
    KR_NATIVE("IGetTextMarkRectInfo", "([SI)I", IGetTextMarkRectInfo),
    KR_NATIVE("IGetCellMarkRectInfo", "([SI)I", IGetCellMarkRectInfo),
    // Word-processor queries.
    KR_NATIVE("IGetCaretInfo", "(Ljava/lang/Object;)V", IGetCaretInfo),
    KR_NATIVE("IGetFontAttInfo", "(Ljava/lang/Object;)V", IGetFontAttInfo),
    KR_NATIVE("IGetKWPOpInfo", "(Ljava/lang/Object;)V", IGetKWPOpInfo),
    KR_NATIVE("IGetKWPSplitCellMaxNum", "(Ljava/lang/Object;)V", IGetKWPSplitCellMaxNum),
    KR_NATIVE("IGetKWPGrapAttrInfo", "(Ljava/lang/Object;)V", IGetKWPGrapAttrInfo),
    KR_NATIVE("IGetParaAttInfo", "(Ljava/lang/Object;)I", IGetParaAttInfo),
    KR_NATIVE("IGetBorderProperty", "(Ljava/lang/Object;)V", IGetBorderProperty),
    KR_NATIVE("IGetSectionInfo", "(Ljava/lang/Object;)V", IGetSectionInfo),
    KR_NATIVE("IGetHeaderFooterOption", "(Ljava/lang/Object;)V", IGetHeaderFooterOption),
    KR_NATIVE("IGetCaretPos", "(Ljava/lang/Object;)V", IGetCaretPos),
    KR_NATIVE("IGetBulletType", "(Ljava/lang/Object;)I", IGetBulletType),
    KR_NATIVE("IGetDrawCellLineProperty", "(Ljava/lang/Object;)V", IGetDrawCellLineProperty),
    KR_NATIVE("IGetCellProperty", "(Ljava/lang/Object;)V", IGetCellProperty),
    KR_NATIVE("IGetTableStyleInfo", "(Ljava/lang/Object;)V", IGetTableStyleInfo),
    KR_NATIVE("IGetPaperInfo", "(Ljava/lang/Object;)V", IGetPaperInfo),
    KR_NATIVE("IGetSummaryData", "(Ljava/lang/Object;)V", IGetSummaryData),
    KR_NATIVE("IGetGuides", "(Ljava/lang/Object;)V", IGetGuides),
    KR_NATIVE("IGetHyperLinkInfo", "(Ljava/lang/Object;)I", IGetHyperLinkInfo),
    KR_NATIVE("IGetHyperLinkInfoEx", "(IILjava/lang/Object;)I", IGetHyperLinkInfoEx),
    KR_NATIVE("IGetBookmarkLabel", "(ILjava/lang/Object;)V", IGetBookmarkLabel),
    KR_NATIVE("ISetBookmarkLabel", "(Ljava/lang/Object;I)V", ISetBookmarkLabel),
    KR_NATIVE("IGetCurrentTableMaxRowColInfo_Editor", "([I)I", IGetCurrentTableMaxRowColInfo_Editor),
    KR_NATIVE("ISetBookClip", "(Ljava/lang/Object;)I", ISetBookClip),
    KR_NATIVE("IGetBookClipCount", "(Ljava/lang/Object;)I", IGetBookClipCount),
    KR_NATIVE("IGetBookClipName", "(ILjava/lang/Object;)V", IGetBookClipName),
    KR_NATIVE("IDeleteBookClip", "(Ljava/lang/Object;)V", IDeleteBookClip),
    KR_NATIVE("IGetBookmarkInfo", "()[Ljava/lang/String;", IGetBookmarkInfo),
    KR_NATIVE("IGetBookmarkInfo_Editor", "(I)Ljava/lang/String;", IGetBookmarkInfo_Editor),
    KR_NATIVE("IGetSeparateMarkString_Editor", "()Ljava/lang/String;", IGetSeparateMarkString_Editor),
    KR_NATIVE("IGetMarkString", "()Ljava/lang/String;", IGetMarkString),
    KR_NATIVE("IGetTouchString", "(II)Ljava/lang/String;", IGetTouchString),
    KR_NATIVE("IGetCaretBeforeString", "(I)Ljava/lang/String;", IGetCaretBeforeString),
    KR_NATIVE("IGetCaretAfterString", "(I)Ljava/lang/String;", IGetCaretAfterString),
    KR_NATIVE("IGetUseFontNames", "()[Ljava/lang/String;", IGetUseFontNames),
    KR_NATIVE("IGetSystemFontNames", "()[Ljava/lang/String;", IGetSystemFontNames),
    KR_NATIVE("IGetUseFontCount", "()I", IGetUseFontCount),
    KR_NATIVE("IGetSystemFontCount", "()I", IGetSystemFontCount),
    KR_NATIVE("IGetEditStauts", "()I", IGetEditStauts),
    KR_NATIVE("ISetDrawCellLineProperty", "(IIII)V", ISetDrawCellLineProperty),
    KR_NATIVE("ICanCellDelete", "()I", ICanCellDelete),
    KR_NATIVE("IHasDocComments", "()I", IHasDocComments),
    KR_NATIVE("IIsComplexColumn", "()I", IIsComplexColumn),
    KR_NATIVE("IsLassoViewMode_Editor", "()I", IsLassoViewMode_Editor),
    KR_NATIVE("IGetLineSpaceUnitChange", "(I)I", IGetLineSpaceUnitChange),
    KR_NATIVE("IGetObjectType", "(II)I", IGetObjectType),
    KR_NATIVE("ISetFindModeChange", "(I)V", ISetFindModeChange),
    KR_NATIVE("IIsSupportFocusTextToSpeach", "()I", IIsSupportFocusTextToSpeach),
    KR_NATIVE("IGetTopUndoDataInfo", "()I", IGetTopUndoDataInfo),
    KR_NATIVE("IGetTopRedoDataInfo", "()I", IGetTopRedoDataInfo),
    KR_NATIVE("IGetBookmarkCounter", "()I", IGetBookmarkCounter),
    KR_NATIVE("IGetTableGuides", "(Ljava/lang/Object;)V", IGetTableGuides),
    KR_NATIVE("IGetEditorMode", "()I", IGetEditorMode),
    KR_NATIVE("IGetEditorMode_Editor", "()I", IGetEditorMode_Editor),
    KR_NATIVE("IsWebMode", "()I", IsWebMode),
    KR_NATIVE("IGetViewOption", "()I", IGetViewOption),
    KR_NATIVE("IGetCompatibilityModeVersion", "()I", IGetCompatibilityModeVersion),
    KR_NATIVE("ISetResetUndoData", "(III)I", ISetResetUndoData),
    KR_NATIVE("IGetTextWrapType", "()I", IGetTextWrapType),
    KR_NATIVE("IGetColumn", "()I", IGetColumn),
    KR_NATIVE("IGetFontStyle", "()I", IGetFontStyle),
    KR_NATIVE("IIsItalicAttr", "()I", IIsItalicAttr),
    KR_NATIVE("IGetBookmarkCount_Editor", "()I", IGetBookmarkCount_Editor),
    KR_NATIVE("IIsInsertBookmark_Editor", "()I", IIsInsertBookmark_Editor),
    KR_NATIVE("IIsStartOfSentence_Editor", "()I", IIsStartOfSentence_Editor),
    KR_NATIVE("IIsContinuePageView_Editor", "()I", IIsContinuePageView_Editor),
    KR_NATIVE("IGetKWPCellStatusInfo", "()I", IGetKWPCellStatusInfo),
    KR_NATIVE("IGetKWPProtectStatusInfo", "()I", IGetKWPProtectStatusInfo),
    // Pen, memo and spelling functions.
    KR_NATIVE("ISetCorvaPenShow", "(I)I", ISetCorvaPenShow),
    KR_NATIVE("ICorvaPenAllErase", "()I", ICorvaPenAllErase),
    KR_NATIVE("ISetMarkingByPen", "(IIII)I", ISetMarkingByPen),
    KR_NATIVE("ISetPenMode", "(II)I", ISetPenMode),
    KR_NATIVE("ISetClearAllPen", "(I)I", ISetClearAllPen),
    KR_NATIVE("ISetPenColor", "(I)I", ISetPenColor),
    KR_NATIVE("ISetPenSize", "(I)I", ISetPenSize),
    KR_NATIVE("ISetPenTransparency", "(I)I", ISetPenTransparency),
    KR_NATIVE("ISetPenPosition", "([I[I[I[II)I", ISetPenPosition),
    KR_NATIVE("ISpellCheckWrong", "(Ljava/lang/String;IIIIIII)I", ISpellCheckWrong),
    KR_NATIVE("IReplaceWrongSpell", "(Ljava/lang/String;Ljava/lang/String;)I", IReplaceWrongSpell),
    KR_NATIVE("ISpellCheckScreen", "(I)I", ISpellCheckScreen),
    KR_NATIVE("IIsPenDataForSlideShow", "(I)I", IIsPenDataForSlideShow),
    KR_NATIVE("ISetCorvaPenDrawMode", "(I)I", ISetCorvaPenDrawMode),
    KR_NATIVE("IGetCorvaPenDrawMode", "()I", IGetCorvaPenDrawMode),
    KR_NATIVE("IsPenDrawFrameShow", "()I", IsPenDrawFrameShow),
    KR_NATIVE("ISetFillColor", "(I)V", ISetFillColor),
    KR_NATIVE("IIsPenDataForFreeDraw", "()I", IIsPenDataForFreeDraw),
    KR_NATIVE("IDeletePenDataForSlideShow", "(I)I", IDeletePenDataForSlideShow),
    KR_NATIVE("IDeletePenDataForFreeDraw", "()I", IDeletePenDataForFreeDraw),
    KR_NATIVE("IMemoCommand", "(ILjava/lang/Object;)I", IMemoCommand),
    KR_NATIVE("IGetWrongSpell", "(II)Ljava/lang/String;", IGetWrongSpell),
    // Slide-show queries.
    KR_NATIVE("IIsNoneEffect", "(II)I", IIsNoneEffect),
    KR_NATIVE("IGetIsValidateScreenSlides", "()I", IGetIsValidateScreenSlides),
    KR_NATIVE("IGetSlideShowEffect", "(ILjava/lang/Object;)V", IGetSlideShowEffect),
    KR_NATIVE("IGetAnimationInfo", "(ILjava/lang/Object;)V", IGetAnimationInfo),
    KR_NATIVE("IGetDualViewPosForSlideShow", "(IILjava/lang/Object;)V", IGetDualViewPosForSlideShow),
    KR_NATIVE("IIsNextEffect", "()I", IIsNextEffect),
    KR_NATIVE("IStopFlicking", "()I", IStopFlicking),
    KR_NATIVE("IIsWaiting", "()I", IIsWaiting),
    KR_NATIVE("IGetVideoRect", "(Ljava/lang/Object;)I", IGetVideoRect),
    KR_NATIVE("IGetSlideShowVideoInfo", "(IILjava/lang/Object;)Ljava/lang/String;", IGetSlideShowVideoInfo),
    KR_NATIVE("IGetSlideAreaForSlideShow", "(Ljava/lang/Object;)V", IGetSlideAreaForSlideShow),
};

}  // namespace

// The VM calls this while loading the library, before any native method here can run. It stores
// the VM, looks up the callbacks and then binds both tables. Any step that fails returns JNI_ERR,
// and the load then fails in Java instead of leaving a partly bound bridge in use.
JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
  gVm = vm;
  JNIEnv* env = nullptr;
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
  // During JNI_OnLoad, FindClass uses the class loader of the code that is loading the library, so
  // it finds the application's classes. On a thread attached from native code it would use the
  // system loader, which is a reason to look the class up here and keep it.
  jclass bridge = env->FindClass("com/corvane/office/qvengine/EngineBridge");
  if (bridge == nullptr) return JNI_ERR;
  // The descriptor stands for five ints in and one int out. If onHostMessage changes in Java, this
  // string and the call in deliver have to change with it.
  gOnHostMessage = env->GetStaticMethodID(bridge, "onHostMessage", "(IIIII)I");
  if (gOnHostMessage == nullptr) return JNI_ERR;
  // A short array followed by width and height, as passed by deliverScreen.
  gOnScreen = env->GetStaticMethodID(bridge, "onScreen", "([SII)V");
  if (gOnScreen == nullptr) return JNI_ERR;
  // Page, line count and text, as passed by deliverSelection.
  gOnSelection = env->GetStaticMethodID(bridge, "onSelection", "(IILjava/lang/String;)V");
  if (gOnSelection == nullptr) return JNI_ERR;
  // Made before the natives are registered, so the class reference is already in place when Java
  // makes its first call into the engine and a message comes back during it.
  gBridgeClass = static_cast<jclass>(env->NewGlobalRef(bridge));
  // The count is computed from the array, so a new row in kMethods needs no other change here. The
  // second table is handled the same way.
  if (env->RegisterNatives(bridge, kMethods, sizeof kMethods / sizeof kMethods[0]) != 0) {
    return JNI_ERR;
  }
  // Only the local reference is dropped; gBridgeClass keeps the class itself alive for the
  // callbacks.
  env->DeleteLocalRef(bridge);
  // QueryBridge is needed only for this registration. No callback is ever made into it, so no
  // global reference is kept.
  jclass queries = env->FindClass("com/corvane/office/qvengine/QueryBridge");
  // The null test must come first, because it prevents RegisterNatives from being called without a
  // class. Either failure ends the load, even though EngineBridge has been bound by then.
  if (queries == nullptr ||
      env->RegisterNatives(queries, kQueryMethods, sizeof kQueryMethods / sizeof kQueryMethods[0]) != 0) {
    return JNI_ERR;
  }
  env->DeleteLocalRef(queries);
  // Tells the VM which JNI version the library needs. It is the same version that hostEnv asks
  // GetEnv for.
  return JNI_VERSION_1_6;
}
