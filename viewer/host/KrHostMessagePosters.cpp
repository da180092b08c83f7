/*
 * Builds the messages that tell the host what happened and sends each through KrSendHostMessage,
 * which holds an engine thread until the host side has had its turn; that wait is what lets
 * payload blocks be plain locals. Posters that answer a command take the callback, and usually the
 * event, from its record with AnswerOf. The two result posters first translate the command code
 * and send nothing when it maps to -1. The busy flag is the one piece of state kept between calls.
 */
#include "viewer/host/KrHostMessagePosters.h"

#include <atomic>
#include <cstring>

#include "image/KrDib.h"
#include "viewer/host/KrHostCall.h"

namespace {

// Whether the last busy/idle message sent was busy (host side only).
std::atomic<bool> g_bLastBusy{false};

struct Answer {
  int32_t nEvent;
  KrEventProcessFn callback;
};

// A null command yields a null callback, which KrSendHostMessage answers with 0, so the posters
// built on this need no null test of their own.
Answer AnswerOf(const KrEngineCommand* command) {
  if (!command) return {0, nullptr};
  return {KrCommandEvent(command), KrCommandCallback(command)};
}

// Code and payload travel twice: inside the record and as the callback's second and third
// arguments.
int32_t Send(KrEventProcessFn callback, int32_t event, int32_t code, int32_t value, void* payload) {
  return KrSendHostMessage(callback, KrHostMessage{event, code, value, payload}, code, payload);
}

// Command and message numbers overlap, so a mapped code must not be mapped again: command 1553
// gives 1543, while command 1543 gives 1539.
int32_t MapCommandResult(int32_t code) {
  switch (code) {
    case 20:
      return 21;
    case 1536:
    case 1537:
    case 1538:
      return code;
    case 1543:
    case 1544:
    case 1545:
      return code - 4;  // 1539 to 1541
    case 1552:
    case 1553:
    case 1554:
    case 1555:
      return code - 10;  // 1542 to 1545
    default:
      return -1;
  }
}

// One command code and its answer's message code. Several commands may share a target (336 to 338
// all give 280), so the mapping cannot be reversed.
struct CodePair {
  int16_t from;
  int16_t to;
};

// Edit command codes whose answer carries another message code.
constexpr CodePair kEditCodeMap[] = {
    {30, 37},   {64, 57},   {261, 512}, {262, 261}, {263, 262}, {264, 263}, {272, 265}, {273, 266},
    {294, 287}, {299, 293}, {302, 296}, {303, 297}, {307, 282}, {323, 305}, {336, 280}, {337, 280},
    {338, 280}, {352, 316}, {353, 321}, {798, 800}, {800, 798}, {801, 803}, {802, 804}, {803, 805},
    {804, 806}, {806, 770}, {820, 817}, {821, 820}, {824, 821},
};

}  // namespace

int32_t KrSendHostMessage(KrEventProcessFn callback, const KrHostMessage& message, intptr_t value,
                          void* data) {
  // Tested before KrCallOnHost, so a missing callback costs an engine thread no turn switch.
  if (!callback) return 0;
  KrHostMessage record = message;  // on the poster's stack until the host has it
  return KrCallOnHost([&] { return callback(&record, value, data); }, true);
}

int32_t NotifyHostBusy(bool busy, int32_t a, KrEventProcessFn callback, int32_t b) {
  if (!callback) return 0;
  if (busy && g_bLastBusy.load(std::memory_order_acquire)) return 0;
  // Stored before sending, so a notification made from inside the callback already sees the new
  // state. The calls busy, busy, idle, idle send 9, nothing, 10, 10. A call without a callback
  // returns earlier and leaves the flag alone.
  g_bLastBusy.store(busy, std::memory_order_release);
  int32_t block[2] = {a, b};
  return Send(callback, 0, busy ? 9 : 10, 0, block);
}

int32_t NotifyHostCancelled(KrEventProcessFn callback) {
  int32_t block[1] = {1};
  return Send(callback, 49, 18, 0, block);
}

int32_t NotifyHostStartup(int32_t result, KrEventProcessFn callback) {
  int32_t block[1] = {result};
  return Send(callback, 0, 0, 0, block);
}

int32_t NotifyHostFinalized(KrEventProcessFn callback) { return Send(callback, 1, 1, 0, nullptr); }

int32_t NotifyHostClosed(int32_t event, KrEventProcessFn callback) {
  return Send(callback, event, 6, 0, nullptr);
}

int32_t PostEngineCall(int32_t event, int32_t code, int32_t value, KrEventProcessFn callback,
                       void* data) {
  // Unlike Send, the callback's third argument is the value cast to a pointer; the data block is
  // reachable only through the record's payload field.
  return KrSendHostMessage(callback, KrHostMessage{event, code, value, data}, code,
                           reinterpret_cast<void*>(static_cast<intptr_t>(value)));
}

// The image must not be null. The record borrows its pixels, and the callback's third argument is
// null here because the value passed on is 0.
int32_t PostChartPreview(int32_t event, KrEventProcessFn callback, int32_t index, const KrDib* image) {
  KrChartPreviewImage record = {};
  record.pixels = image->bits();
  image->size(&record.width, &record.height);
  record.index = index;
  return PostEngineCall(event, kKrChartPreviewMessage, 0, callback, &record);
}

int32_t PostCallbackMessage(const KrEngineCommand* command, int32_t a, int32_t b, int32_t c) {
  const Answer answer = AnswerOf(command);
  int32_t block[3] = {a, b, c};
  return Send(answer.callback, answer.nEvent, 7, 0, block);
}

// The two arguments part ways: a goes into the message's value word, b into the first word of the
// block.
int32_t PostMessage14(const KrEngineCommand* command, int32_t a, int32_t b) {
  const Answer answer = AnswerOf(command);
  int32_t block[4] = {b, 0, 0, 0};
  return Send(answer.callback, 38, 14, a, block);
}

// The message goes out under the fixed event 41, so the command's own event type travels in the
// block instead.
int32_t PostMessage15(const KrEngineCommand* command) {
  const Answer answer = AnswerOf(command);
  int32_t block[1] = {answer.nEvent};
  return Send(answer.callback, 41, 15, 0, block);
}

int32_t PostMessage17(const KrEngineCommand* command, int32_t a) {
  const Answer answer = AnswerOf(command);
  int32_t block[1] = {a};
  return Send(answer.callback, answer.nEvent, 17, 0, block);
}

int32_t PostMessage30(const KrEngineCommand* command, int32_t a, int32_t b) {
  const Answer answer = AnswerOf(command);
  int32_t block[2] = {a, b};
  return Send(answer.callback, answer.nEvent, 30, 0, block);
}

int32_t PostMessage59(const KrEngineCommand* command, void* a) {
  const Answer answer = AnswerOf(command);
  return Send(answer.callback, answer.nEvent, 59, 0, a);
}

int32_t PostMessage2048(const KrEngineCommand* command, int32_t a) {
  const Answer answer = AnswerOf(command);
  int32_t block[1] = {a};
  return Send(answer.callback, answer.nEvent, 2048, 0, block);
}

int32_t PostLoadDoneMessage(const KrEngineCommand* command) {
  return Send(AnswerOf(command).callback, 339, 52, 0, nullptr);
}

int32_t PostSheetLoadMessage(const KrEngineCommand* command, void* block) {
  return Send(AnswerOf(command).callback, 341, 53, 0, block);
}

int32_t KrCommandResultCode(int32_t commandCode) { return MapCommandResult(commandCode); }

int32_t PostCommandResult(const KrEngineCommand* command, void* result) {
  if (!command || !result) return 0;
  const int32_t code = MapCommandResult(KrCommandCode(command));
  if (code < 0) return 0;
  const Answer answer = AnswerOf(command);
  return Send(answer.callback, answer.nEvent, code, 0, result);
}

// Codes 275 to 289 shift down by 7 (275 gives 268, 289 gives 282), while 265 to 271 all collapse
// to 264. No table entry falls inside these ranges, so the order of the tests does not matter.
// Gaps such as 274 and 792 reach the final -1.
int32_t KrEditResultCode(int32_t code) {
  if (code == 256 || code == 257 || (code >= 768 && code <= 791) || (code >= 794 && code <= 797) ||
      code == 808 || code == 816) {
    return code;
  }
  if (code >= 265 && code <= 271) return 264;
  if (code >= 275 && code <= 289) return code - 7;
  for (const CodePair& pair : kEditCodeMap) {
    if (pair.from == code) return pair.to;
  }
  return -1;
}

// A null result is still sent, as a null payload, unlike in PostCommandResult. Otherwise the
// caller's record may be changed in place before the host sees it.
int32_t PostEditResult(const KrEngineCommand* command, void* result) {
  if (!command) return 0;
  const int32_t commandCode = KrCommandCode(command);
  const int32_t code = KrEditResultCode(commandCode);
  if (code < 0) return 0;
  // The length test covers payload bytes 0 to 3, the furthest read below. A shorter command skips
  // the copy, but its answer is still sent.
  if (result && commandCode >= 779 && commandCode <= 782 &&
      KrCommandLength(command) >= kKrCommandPayloadOffset + 4) {
    const uint8_t* payload = reinterpret_cast<const uint8_t*>(command) + kKrCommandPayloadOffset;
    uint8_t* out = static_cast<uint8_t*>(result);
    std::memcpy(out + 12, payload, 2);
    // Commands 780 and 781 leave byte 14 as the caller set it.
    if (commandCode == 779) out[14] = payload[2];
    if (commandCode == 782) out[14] = payload[3];
  }
  const Answer answer = AnswerOf(command);
  return Send(answer.callback, answer.nEvent, code, 0, result);
}
