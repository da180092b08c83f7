/*
 * Forwards engine calls to the host's platform callbacks through one replaceable table of function
 * pointers. A poster wraps its table call in a lambda and gives it to KrCallOnHost, which runs it
 * at once on the host side or parks it while the engine thread waits. The lambda looks the table
 * up when it runs, not when it is posted, so a rebinding in between takes effect.
 */
#include "viewer/host/KrHostCallPosters.h"

#include "sheet/window/xlsWndChildren.h"

#include <atomic>

#include "viewer/host/KrHostCall.h"

namespace {

// Without a host binding every callback does nothing and answers 0.
int32_t None3(int32_t, int32_t, int32_t) { return 0; }
void NoPermission(const char*, int32_t, int32_t) {}
int32_t None2(int32_t, int32_t) { return 0; }
void NoInt(int32_t) {}
void NoRange(const int32_t*) {}
void NoCall() {}
void NoSelection(int32_t*, int32_t*) {}
void NoPair(int32_t, int32_t) {}
void NoText(const char*, int32_t) {}
int32_t NoBuffer(char*) { return 0; }
void NoName(const char*) {}
int32_t NoResString(int32_t, uint16_t*, int32_t) { return 0; }
int32_t NoTime(char*, int32_t, int32_t) { return 0; }
int32_t NoDate(char*, int32_t, int32_t, int32_t) { return 0; }

// Entries match KrHostCallbackHooks by position, and two of the same type could be swapped without
// a compile error, so both lists must change together. Posters call entries without a null test,
// so each slot needs a function.
constexpr KrHostCallbackHooks kNoHost = {
    None3,  None3,       NoPermission, None2,  NoInt,      NoRange,     NoCall, NoSelection,
    NoPair, NoText,      NoBuffer,     NoName, NoResString, NoTime,     NoDate};

// Read on the host side while the host may bind again.
std::atomic<const KrHostCallbackHooks*> g_pHost{&kNoHost};

const KrHostCallbackHooks& Host() { return *g_pHost.load(std::memory_order_acquire); }

}  // namespace

void KrSetHostCallbackHooks(const KrHostCallbackHooks* hooks) {
  // Only the pointer is kept. The release store pairs with the acquire load in Host(), so a thread
  // that sees the new table also sees its contents.
  g_pHost.store(hooks ? hooks : &kNoHost, std::memory_order_release);
  // The sheet windows' formula field reaches the host's formula line
  // through the same callbacks.
  static const xlsFormulaFieldHost kFormulaField = {
      [](const char* text, int32_t flag) { PostSetFormulaFieldText(text, flag); },
      [](char* buffer) { return PostGetFormulaFieldText(buffer); },
      [](int32_t start, int32_t end) { PostSetFormulaFieldSelection(start, end); },
      [](int32_t* start, int32_t* end) { PostGetFormulaFieldSelection(start, end); },
  };
  xlsSetFormulaFieldHost(hooks ? &kFormulaField : nullptr);
}

// The lambda returns nothing, so the callback's own result is dropped and even a direct call
// answers 0, unlike PostCoreNotify2.
int32_t PostCoreNotify(int32_t code) {
  return KrCallOnHost([=] { Host().coreNotify(code, 0, 0); }, false);
}

int32_t PostCoreNotify2(int32_t value, int32_t value2) {
  return KrCallOnHost([=] { return Host().coreNotify2(value, value2, 0); }, false);
}

int32_t PostSetPermission(const char* text, int32_t value, int32_t value2) {
  return KrCallOnHost([=] { Host().setPermission(text, value, value2); }, false);
}

int32_t SheetSendResultToUI(int32_t resultCode, int32_t value2) {
  return KrCallOnHost([=] { return Host().sendSheetResultToUI(resultCode, value2); }, false);
}

int32_t PostSetFormulaSelectionEnabled(int32_t enabled) {
  return KrCallOnHost([=] { Host().setFormulaSelectionEnabled(enabled); }, false);
}

int32_t PostSetDataRange(const int32_t* range) {
  return KrCallOnHost([=] { Host().setDataRange(range); }, false);
}

int32_t PostEndDataRange() {
  return KrCallOnHost([] { Host().endDataRange(); }, false);
}

// The pointers may refer to the caller's stack, since the poster does not return before the call
// is over. The do-nothing callback writes neither value and the answer does not show it, so set
// both beforehand.
int32_t PostGetFormulaFieldSelection(int32_t* start, int32_t* end) {
  return KrCallOnHost([=] { Host().getFormulaFieldSelection(start, end); }, false);
}

int32_t PostSetFormulaFieldSelection(int32_t start, int32_t end) {
  return KrCallOnHost([=] { Host().setFormulaFieldSelection(start, end); }, false);
}

int32_t PostSetFormulaFieldText(const char* text, int32_t length) {
  return KrCallOnHost([=] { Host().setFormulaFieldText(text, length); }, false);
}

// wantResult is true because an engine thread would otherwise get the yield's result, not what the
// callback returned.
int32_t PostGetFormulaFieldText(char* buffer) {
  return KrCallOnHost([=] { return Host().getFormulaFieldText(buffer); }, true);
}

int32_t PostSetNameBoxText(const char* text) {
  return KrCallOnHost([=] { Host().setNameBoxText(text); }, false);
}

int32_t PostGetResString(int32_t id, uint16_t* buffer, int32_t capacity) {
  return KrCallOnHost([=] { return Host().getResString(id, buffer, capacity); }, true);
}

int32_t PostGetSystemTime(char* buffer, int32_t value, int32_t value2) {
  return KrCallOnHost([=] { return Host().getSystemTime(buffer, value, value2); }, true);
}

int32_t PostGetSystemLongDate(char* buffer, int32_t value, int32_t value2, int32_t value3) {
  return KrCallOnHost([=] { return Host().getSystemLongDate(buffer, value, value2, value3); }, true);
}
