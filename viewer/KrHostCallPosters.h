// The engine's way to the host's platform callbacks (interface/KrHostCallbacks.h):
// each poster makes its call on the host side (see viewer/KrHostCall.h).
// Posters marked "result" answer the callback's result from either side;
// the others answer it only when called on the host side (0 otherwise).
#pragma once

#include <cstdint>

int32_t PostCoreNotify(int32_t code);
int32_t PostCoreNotify2(int32_t value, int32_t value2);
int32_t PostSetPermission(const char* text, int32_t value, int32_t value2);
int32_t SheetSendResultToUI(int32_t resultCode);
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
