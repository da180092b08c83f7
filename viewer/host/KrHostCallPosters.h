// The engine's way to the host's platform callbacks: each poster makes its
// call on the host side (see viewer/host/KrHostCall.h) through the callback hooks
// the host glue installs when the host binds (interface/KrHostCallbacks.h).
// Posters marked "result" answer the callback's result from either side;
// the others answer it only when called on the host side (0 otherwise).
#pragma once

#include <cstdint>

// The host's callbacks; until they are installed every one does nothing and
// answers 0, as without a host binding.
struct KrHostCallbackHooks {
  int32_t (*coreNotify)(int32_t kind, int32_t value, int32_t value2);
  int32_t (*coreNotify2)(int32_t kind, int32_t value, int32_t value2);
  void (*setPermission)(const char* text, int32_t value, int32_t value2);
  int32_t (*sendSheetResultToUI)(int32_t value, int32_t value2);
  void (*setFormulaSelectionEnabled)(int32_t enabled);
  void (*setDataRange)(const int32_t* range);
  void (*endDataRange)();
  void (*getFormulaFieldSelection)(int32_t* start, int32_t* end);
  void (*setFormulaFieldSelection)(int32_t start, int32_t end);
  void (*setFormulaFieldText)(const char* text, int32_t value);
  int32_t (*getFormulaFieldText)(char* buffer);
  void (*setNameBoxText)(const char* text);
  int32_t (*getResString)(int32_t id, uint16_t* buffer, int32_t capacity);
  int32_t (*getSystemTime)(char* buffer, int32_t value, int32_t value2);
  int32_t (*getSystemLongDate)(char* buffer, int32_t value, int32_t value2, int32_t value3);
};
// `hooks` must stay valid (a static table); null puts back the callbacks that
// do nothing.
void KrSetHostCallbackHooks(const KrHostCallbackHooks* hooks);

int32_t PostCoreNotify(int32_t code);
int32_t PostCoreNotify2(int32_t value, int32_t value2);
int32_t PostSetPermission(const char* text, int32_t value, int32_t value2);
int32_t SheetSendResultToUI(int32_t resultCode, int32_t value2 = 0);
int32_t PostSetFormulaSelectionEnabled(int32_t enabled);
int32_t PostSetDataRange(const int32_t* range);  // four values
int32_t PostEndDataRange();
int32_t PostGetFormulaFieldSelection(int32_t* start, int32_t* end);
int32_t PostSetFormulaFieldSelection(int32_t start, int32_t end);
int32_t PostSetFormulaFieldText(const char* text, int32_t length);
int32_t PostGetFormulaFieldText(char* buffer);  // result
int32_t PostSetNameBoxText(const char* text);
int32_t PostGetResString(int32_t id, uint16_t* buffer, int32_t capacity);  // result
int32_t PostGetSystemTime(char* buffer, int32_t value, int32_t value2);    // result
int32_t PostGetSystemLongDate(char* buffer, int32_t value, int32_t value2,
                              int32_t value3);  // result
