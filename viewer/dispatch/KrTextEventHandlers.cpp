// Handlers of the text events that no host function sends: the reading
// text of page documents (57), a mark segment stroked over a page (71) and
// the find-all list of the word processor (594). Each copies its record's
// fields into a command and posts it. Event layouts (all little-endian):
//
//   57  (28 bytes): +2 u16 flags, +4 limit, +8 direction, +12 x1, +16 y1,
//       +20 x2, +24 y2.  Command 26: flags at 0, the six words from +4.
//   71  (36 bytes): +4 flags, +8 x1, +12 y, +16 x2, +20 three style words.
//       Command 50: the eight words from 0.
//   594 (1,036 bytes): +2 u16 mode, +4 u16 hit index, +6 u16 match case,
//       +8 u16 whole word, +12 the pattern (UTF-8, 1,024 bytes). Command 66:
//       the four halves from 0, the pattern from +8.
#include "viewer/screen/commands/KrGuiEventHandlers.h"
#include "viewer/events/KrGuiEventHandlers_p.h"

using namespace kr_handlers;

int32_t KrHandleReadingText(void* event, KrEventProcessFn callback) {
  if (int32_t guard = GuardReady(); guard != kOk) return guard;
  Command<40> rec(26, EvType(event), callback);
  rec.u16(0, Ev16(event, 2));
  for (int32_t i = 0; i < 6; ++i) rec.i32(4 + 4 * static_cast<size_t>(i), Ev32(event, 4 + 4 * i));
  return rec.post();
}

int32_t KrHandleMarkSegment(void* event, KrEventProcessFn callback) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || ctx->m_bSuspended) return kSuspended;
  // A document still loading has no text to mark.
  if (Document() == nullptr || !Document()->m_bLoaded) return kRefused;
  Command<44> rec(50, EvType(event), callback);
  for (int32_t i = 0; i < 8; ++i) rec.i32(4 * static_cast<size_t>(i), Ev32(event, 4 + 4 * i));
  return rec.post();
}

int32_t KrHandleMatchList(void* event, KrEventProcessFn callback) {
  if (int32_t guard = GuardReadyNoThumb(); guard != kOk) return guard;
  Command<1044> rec(66, EvType(event), callback);
  for (int32_t i = 0; i < 4; ++i) rec.u16(2 * static_cast<size_t>(i), Ev16(event, 2 + 2 * i));
  CopyText(rec.payload() + 8, 1024, static_cast<const uint8_t*>(event) + 12, 1024);
  return rec.post();
}
