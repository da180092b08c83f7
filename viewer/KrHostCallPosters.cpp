/*
 * Wraps each host callback in a small lambda and hands it to KrCallOnHost, which makes the call on
 * the host side. The lambdas copy their arguments, but a pointer is copied as a pointer, so the
 * text or buffer behind it must stay valid until the callback has run. The last argument is true
 * where the caller needs the result from either side and false in the other posters.
 */
#include "viewer/KrHostCallPosters.h"

#include "interface/KrHostCallbacks.h"
#include "viewer/KrHostCall.h"

int32_t PostCoreNotify(int32_t code) {
  return KrCallOnHost([=] { BCoreNotify(code, 0, 0); }, false);
}

int32_t PostCoreNotify2(int32_t value, int32_t value2) {
  return KrCallOnHost([=] { return BCoreNotify2(value, value2, 0); }, false);
}

int32_t PostSetPermission(const char* text, int32_t value, int32_t value2) {
  return KrCallOnHost([=] { BSetPermission(text, value, value2); }, false);
}

// The lambda returns the callback's result, yet with false it reaches the caller only on the host
// side; elsewhere the answer is 0.
int32_t SheetSendResultToUI(int32_t resultCode) {
  return KrCallOnHost([=] { return BSendSheetResultToUI(resultCode, 0); }, false);
}

int32_t PostSetFormulaSelectionEnabled(int32_t enabled) {
  return KrCallOnHost([=] { BOnSetFormulaSelectionEnabled(enabled); }, false);
}

int32_t PostSetDataRange(const int32_t* range) {
  return KrCallOnHost([=] { BOnSetDataRange(range); }, false);
}

int32_t PostEndDataRange() {
  return KrCallOnHost([] { BOnEndDataRange(); }, false);
}

int32_t PostGetFormulaFieldSelection(int32_t* start, int32_t* end) {
  return KrCallOnHost([=] { BOnGetFormulaFieldSelection(start, end); }, false);
}

int32_t PostSetFormulaFieldSelection(int32_t start, int32_t end) {
  return KrCallOnHost([=] { BOnSetFormulaFieldSelection(start, end); }, false);
}

int32_t PostSetFormulaFieldText(const char* text, int32_t length) {
  return KrCallOnHost([=] { BOnSetFormulaFieldText(text, length); }, false);
}

// No capacity goes with the buffer, so the caller must make it large enough for the host's text.
int32_t PostGetFormulaFieldText(char* buffer) {
  return KrCallOnHost([=] { return BOnGetFormulaFieldText(buffer); }, true);
}

int32_t PostSetNameBoxText(const char* text) {
  return KrCallOnHost([=] { BOnSetNameBoxText(text); }, false);
}

int32_t PostGetResString(int32_t id, uint16_t* buffer, int32_t capacity) {
  return KrCallOnHost([=] { return BGetResString(id, buffer, capacity); }, true);
}

int32_t PostGetSystemTime(char* buffer, int32_t value, int32_t value2) {
  return KrCallOnHost([=] { return BOnGetSystemTime(buffer, value, value2); }, true);
}

int32_t PostGetSystemLongDate(char* buffer, int32_t value, int32_t value2, int32_t value3) {
  return KrCallOnHost([=] { return BOnGetSystemLongDate(buffer, value, value2, value3); }, true);
}
