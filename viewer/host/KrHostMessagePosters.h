// Host messages: the answers the engine sends through the host's
// event-process callback, each as one KrHostMessage. Every poster delivers on
// the host side (viewer/host/KrHostCall.h), so a message posted on an engine
// thread reaches the host on the host's thread, in the order posted.
//
// Payload blocks are built on the poster's stack and live until the callback
// returns. Posters that answer a command read its originating event type and
// its host callback from the command record (viewer/host/KrHostMessage.h). Unless
// said otherwise a poster answers the callback's result, or 0 when it sent
// nothing (no callback, or a message the command does not get).
#pragma once

#include <cstdint>

#include "viewer/host/KrHostMessage.h"

class KrDib;
struct KrEngineCommand;

// Sends `message` to `callback` on the host side: callback(&message, value, data).
int32_t KrSendHostMessage(KrEventProcessFn callback, const KrHostMessage& message, intptr_t value,
                          void* data);

// {0, 9 busy / 10 idle, 0, {a, b}}; a busy message while the last one sent was
// busy is suppressed (answers 0), idle is always sent.
int32_t NotifyHostBusy(bool busy, int32_t a, KrEventProcessFn callback, int32_t b);
int32_t NotifyHostCancelled(KrEventProcessFn callback);                // {49, 18, 0, {1}}
int32_t NotifyHostStartup(int32_t result, KrEventProcessFn callback);  // {0, 0, 0, {result}}
int32_t NotifyHostFinalized(KrEventProcessFn callback);                // {1, 1, 0, 0}
int32_t NotifyHostClosed(int32_t event, KrEventProcessFn callback);    // {event, 6, 0, 0}

// One chart-style preview as the host gets it (the payload of message
// 0x507 of the previews' command, for a workbook's or a document's chart):
// the 16-bit pixels of the image, its size, the preview's index in the
// style table; the image lives for the call only.
struct KrChartPreviewImage {
  void* pixels;
  int32_t width;
  int32_t height;
  int32_t reserved;
  int32_t index;
  int32_t spare[4];
};
constexpr int32_t kKrChartPreviewMessage = 0x507;
// Posts one preview image as that message (index: its place in the style
// table) to the callback under `event`.
int32_t PostChartPreview(int32_t event, KrEventProcessFn callback, int32_t index, const KrDib* image);

// {event, code, value, data}; the callback gets the code and the value.
int32_t PostEngineCall(int32_t event, int32_t code, int32_t value, KrEventProcessFn callback,
                       void* data);

// Answers to a command (null command: nothing).
int32_t PostCallbackMessage(const KrEngineCommand* command, int32_t a, int32_t b, int32_t c);
int32_t PostMessage14(const KrEngineCommand* command, int32_t a,
                      int32_t b);                                  // {38, 14, a, {b,0,0,0}}
int32_t PostMessage15(const KrEngineCommand* command);             // {41, 15, 0, {event}}
int32_t PostMessage17(const KrEngineCommand* command, int32_t a);  // {event, 17, 0, {a}}
int32_t PostMessage30(const KrEngineCommand* command, int32_t a,
                      int32_t b);                                    // {event, 30, 0, {a, b}}
int32_t PostMessage59(const KrEngineCommand* command, void* a);      // {event, 59, 0, a}
int32_t PostMessage2048(const KrEngineCommand* command, int32_t a);  // {event, 2048, 0, {a}}
int32_t PostLoadDoneMessage(const KrEngineCommand* command);         // {339, 52, 0, 0}
int32_t PostSheetLoadMessage(const KrEngineCommand* command, void* block);  // {341, 53, 0, block}

// The message code PostCommandResult sends for a command code, or -1 for none.
int32_t KrCommandResultCode(int32_t commandCode);
// {event, mapped code, 0, result}; nothing for unmapped codes or a null result.
int32_t PostCommandResult(const KrEngineCommand* command, void* result);

// The message code PostEditResult sends for an edit command code, or -1 for none.
int32_t KrEditResultCode(int32_t commandCode);
// {event, mapped code, 0, result}. For codes 779 to 782 the result record (at
// least 16 bytes) also receives the command's first payload half-word at byte
// 12, and for 779 and 782 the payload's byte 2 or 3 at byte 14.
int32_t PostEditResult(const KrEngineCommand* command, void* result);
