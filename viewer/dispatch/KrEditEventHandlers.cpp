// The handlers of the editing, table, object and picture events: each
// copies its event's arguments, in record order, into a command of the
// event's code and posts it; the edit-command processor runs it later.
// Texts are cut to their payload field and stay terminated.
#include "viewer/dispatch/KrEditEventHandlers.h"

#include <cstdlib>
#include <cstring>

#include "viewer/events/KrGUIEvent.h"
#include "viewer/events/KrGuiEventHandlers_p.h"

using namespace kr_handlers;

namespace {

// Copies event bytes [from, from + n) to payload offset `to`.
template <uint32_t S>
void copyBytes(Command<S>& rec, const void* event, size_t from, size_t to, size_t n) {
  // The room is what the command's length leaves after its header, so a copy that is too long is
  // cut at the end of the payload and never writes past the record.
  const size_t room = Command<S>::kLength - kKrCommandPayloadOffset;
  // This test must come before the subtraction below: the offsets are unsigned, so a `to` beyond
  // `room` would wrap to a huge length.
  if (to >= room) return;
  if (to + n > room) n = room - to;
  std::memcpy(rec.payload() + to, static_cast<const uint8_t*>(event) + from, n);
}

// Event words at +4, +8, ... into consecutive payload words from `to`.
template <uint32_t S>
void copyWords(Command<S>& rec, const void* event, size_t from, size_t to, int32_t count) {
  // Nothing here checks the payload's room, unlike copyBytes, so the caller must pick a command
  // length that holds `to` plus four bytes for each word.
  for (int32_t i = 0; i < count; ++i) rec.i32(to + 4 * static_cast<size_t>(i), Ev32(event, from + 4 * i));
}

// S is the 32-bit length of the command: twelve header bytes plus four for each word, so four
// words need 28 and eight need 44. The words are read from event offset +4, which leaves out the
// type field at the start of the record. `code` names the command to run and `type` the event it
// came from; the two differ for some events.
template <uint32_t S>
int32_t postWords(uint16_t code, uint16_t type, KrEventProcessFn callback, const void* event,
                  int32_t count) {
  Command<S> rec(code, type, callback);
  copyWords(rec, event, 4, 0, count);
  return rec.post();
}

// For events without arguments: with S = 12 the command is a header and nothing else.
template <uint32_t S>
int32_t postPlain(uint16_t code, uint16_t type, KrEventProcessFn callback) {
  return Command<S>(code, type, callback).post();
}

// A text field of the event into the payload, cut to dstCapacity - 1.
template <uint32_t S>
void copyText(Command<S>& rec, const void* event, size_t from, size_t srcCapacity, size_t to,
              size_t dstCapacity) {
  const size_t room = Command<S>::kLength - kKrCommandPayloadOffset;
  if (to >= room) return;
  // Near the end of the payload the field shrinks to what is left, and CopyText gets the smaller
  // capacity, so the cut text still ends inside the record.
  if (to + dstCapacity > room) dstCapacity = room - to;
  CopyText(rec.payload() + to, dstCapacity, static_cast<const uint8_t*>(event) + from, srcCapacity);
}

}  // namespace

// This list and the switch in KrHandleEditEvent hold the same types and must change together. A
// type added only here would be claimed and then answered with 0; one added only there would be
// denied by this test.
bool KrIsEditEvent(uint16_t type) {
  switch (type) {
    case 263: case 264: case 308:
    case 265: case 266: case 267: case 268: case 269: case 270: case 271:
    case 285: case 286: case 287: case 336: case 337: case 338: case 345: case 360:
    case 288: case 109: case 108:
    case 289: case 290: case 307:
    case 294: case 309: case 295: case 296: case 297: case 298:
    case 299: case 310: case 300: case 301: case 302: case 303: case 305: case 306:
    case 311: case 313: case 320: case 343:
    case 322: case 323: case 324: case 325: case 327: case 328: case 329:
    case 326: case 340: case 342: case 352: case 353: case 354: case 355: case 358:
    case 361: case 512: case 513: case 514: case 515: case 516: case 517: case 518: case 519:
    case 520: case 521: case 565: case 523: case 524:
    case 525: case 526: case 527: case 528: case 546: case 547: case 548:
    case 529: case 530: case 534: case 544: case 535: case 537: case 538: case 539: case 540:
    case 542: case 549: case 550: case 551: case 552: case 560: case 561: case 562:
    case 564: case 566: case 567: case 569: case 577: case 578: case 579: case 580: case 595:
    case 585: case 592:
      return true;
    default:
      return false;
  }
}

// The payload offsets are set case by case and often differ from the event's, since the type field
// is dropped and fields are packed or widened. Cases that return the result of post() report a
// refusal by the queue; those that post and then return kOk hide it, so changing one form into the
// other changes what the host sees.
int32_t KrHandleEditEvent(void* event, KrEventProcessFn callback) {
  const uint16_t type = EvType(event);
  switch (type) {
    case 263:
    case 264:
    case 308:
    case 265: case 266: case 267: case 268: case 269: case 270: case 271:
    case 301:
    case 302:
    case 519:
    case 523:
    case 524:
    case 529:
    case 530:
    case 551:
    case 552:
    case 578:
    case 579:
    case 580:
      return postPlain<12>(type, type, callback);
    case 109:
      // The command code is 62 here, while the record still carries 109 as its event type.
      return postPlain<12>(62, type, callback);
    case 108: {
      // The pen's show mode (+4) goes to the shape operation as its word 1.
      Command<12> rec(61, type, callback);
      rec.i32(4, Ev32(event, 4));
      return rec.post();
    }
    case 288:
      return postPlain<12>(288, type, callback);
    case 361:
      postPlain<12>(type, type, callback);
      return kOk;
    case 285: case 286: case 287: case 336: case 337: case 338: case 345: case 360: {
      // Event 345 runs as command 344, but payload word 0 still holds 345. The other types of this
      // group use their own number for both.
      Command<28> rec(type == 345 ? 344 : type, type, callback);
      rec.i32(0, type);
      // Stays null for the types that carry no text, so the free after a failed post does nothing
      // for them.
      void* text = nullptr;
      if (type == 287 || type == 336 || type == 337 || type == 338) {
        rec.u16(4, KrGetU8(event, 4));
        rec.u16(6, Ev16(event, 6));
        // The host's heap text travels with the command, which owns it.
        std::memcpy(&text, static_cast<const uint8_t*>(event) + 8, sizeof text);
        // Only the pointer is stored, not the characters. The payload has 16 bytes here, so the
        // pointer at +8 fits with four or eight bytes.
        std::memcpy(rec.payload() + 8, &text, sizeof text);
      }
      const int32_t status = rec.post();
      // A command that was not queued cannot release the text, so it is freed here, and the host
      // must not use or free it again after either outcome. As std::free is used, the text has to
      // come from malloc or a matching allocator.
      if (status != kOk) std::free(text);
      return status;
    }
    case 289:
    case 290:
    case 307: {
      // The face name, the two sizes and the attribute words; the plain
      // variants mark their flag 1, 307 passes its mask word.
      Command<76> rec(type, type, callback);
      // For 307 the mask at event +60 arrives twice: here as word 0, and again at payload +60 as
      // the last of the six words copied below.
      rec.i32(0, type == 307 ? Ev32(event, 60) : 1);
      copyText(rec, event, 2, 32, 4, 32);
      rec.u16(36, Ev16(event, 34));
      rec.u16(38, Ev16(event, 36));
      copyWords(rec, event, 40, 40, 6);
      return rec.post();
    }
    case 294:
    case 309: {
      Command<76> rec(type, type, callback);
      // Word 0 is the constant 1 for 294 and the event's word at +4 for 309. The fifteen words
      // that follow also start at event +4, so 309 carries that word at payload 0 and at payload
      // 4. They end at 4 + 60 = 64, exactly the room of a 76-byte command.
      rec.i32(0, type == 294 ? 1 : Ev32(event, 4));
      copyWords(rec, event, 4, 4, 15);
      rec.post();
      return kOk;
    }
    case 295:
      postWords<28>(type, type, callback, event, 4);
      return kOk;
    case 296:
    case 298:
      postWords<24>(type, type, callback, event, 3);
      return kOk;
    case 297: {
      Command<16> rec(type, type, callback);
      rec.u16(0, Ev16(event, 2));
      rec.post();
      return kOk;
    }
    case 299:
    case 310: {
      Command<68> rec(type, type, callback);
      // Same scheme as 294 and 309 with thirteen words: 4 + 52 = 56 bytes fill the 68-byte
      // command.
      rec.i32(0, type == 299 ? 1 : Ev32(event, 4));
      copyWords(rec, event, 4, 4, 13);
      return rec.post();
    }
    case 300: {
      Command<24> rec(type, type, callback);
      rec.u16(0, Ev16(event, 2));
      rec.i32(4, Ev32(event, 4));
      rec.i32(8, Ev32(event, 8));
      return rec.post();
    }
    case 303:
      return postWords<20>(type, type, callback, event, 2);
    case 305: {
      Command<68> rec(type, type, callback);
      copyWords(rec, event, 4, 0, 4);
      // The two bytes come from event +32 and +33 and are packed right behind the four words;
      // event bytes +20 to +31 are not passed on.
      rec.u8(16, KrGetU8(event, 32));
      rec.u8(17, KrGetU8(event, 33));
      rec.post();
      return kOk;
    }
    case 306:
      postWords<44>(type, type, callback, event, 8);
      return kOk;
    case 311:
      postWords<20>(type, type, callback, event, 2);
      return kOk;
    case 313:
      return postWords<16>(type, type, callback, event, 1);
    case 320:
    case 343: {
      // Event 343 is posted as command 341, with the same two 16-bit values as 320.
      Command<16> rec(type == 343 ? 341 : 320, type, callback);
      rec.u16(0, Ev16(event, 2));
      rec.u16(2, Ev16(event, 4));
      rec.post();
      return kOk;
    }
    case 322: case 323: case 327: case 328: case 329:
      postWords<16>(type, type, callback, event, 1);
      return kOk;
    case 324: {
      Command<16> rec(type, type, callback);
      rec.u8(0, KrGetU8(event, 2));
      rec.post();
      return kOk;
    }
    case 325: {
      Command<16> rec(type, type, callback);
      rec.u8(0, KrGetU8(event, 2));
      rec.u8(1, KrGetU8(event, 3));
      rec.post();
      return kOk;
    }
    case 326:
    case 340: {
      // Seven words (the table form's last one, +28, is its seventh
      // argument) and the flag after them: 12 + 28 + 4 bytes.
      Command<44> rec(326, type, callback);
      copyWords(rec, event, 4, 0, 7);
      rec.i32(28, 1);
      return rec.post();
    }
    // Event 342 takes command code 340, while event 340 above is posted as 326. A code therefore
    // must not be read as an event number; the type in the command tells which event it was.
    case 342: {
      // The whole shape-property block.
      Command<1888> rec(340, type, callback);
      copyBytes(rec, event, 2, 0, 1874);
      rec.post();
      return kOk;
    }
    case 352: {
      Command<16> rec(type, type, callback);
      // Only the low 16 bits of the word travel: 65537 would arrive as 1.
      rec.u16(0, static_cast<uint16_t>(Ev32(event, 4)));
      return rec.post();
    }
    case 353: {
      Command<400> rec(type, type, callback);
      // Each mask bit says that one text is given. The event's fields are 129 bytes apart (+8,
      // +137, +266) and the payload's 128 (+4, +132, +260), so a text keeps at most 127 bytes.
      // With mask 5 the first and third are copied and the second field is left alone.
      const int32_t mask = Ev32(event, 4);
      rec.i32(0, mask);
      if ((mask & 1) != 0) copyText(rec, event, 8, 129, 4, 128);
      if ((mask & 2) != 0) copyText(rec, event, 137, 129, 132, 128);
      if ((mask & 4) != 0) copyText(rec, event, 266, 129, 260, 128);
      return rec.post();
    }
    case 354: {
      Command<140> rec(type, type, callback);
      copyBytes(rec, event, 4, 0, 128);
      rec.post();
      return kOk;
    }
    case 355:
    case 358:
      postWords<24>(type, type, callback, event, 3);
      return kOk;
    case 512: {
      Command<2112> rec(type, type, callback);
      copyText(rec, event, 2, 1024, 0, 1024);
      copyBytes(rec, event, 1028, 1024, 40);
      // The payload field is four bytes larger than the event's, which puts its end at 1064 + 1028
      // = 2092, where the flag byte follows. The flag thus has the same offset in event and
      // payload.
      copyText(rec, event, 1068, 1024, 1064, 1028);
      rec.u8(2092, KrGetU8(event, 2092));
      return rec.post();
    }
    case 513: {
      Command<40> rec(type, type, callback);
      rec.u16(0, Ev16(event, 2));
      rec.u16(2, Ev16(event, 4));
      rec.i32(4, Ev32(event, 8));
      rec.i32(8, Ev32(event, 12));
      return rec.post();
    }
    case 514: {
      Command<32> rec(type, type, callback);
      rec.u8(0, KrGetU8(event, 20));
      return rec.post();
    }
    case 515: case 516: case 517: case 518: {
      Command<16> rec(type, type, callback);
      rec.u16(0, Ev16(event, 2));
      return rec.post();
    }
    case 520:
    case 521:
    case 565: {
      Command<16> rec(type, type, callback);
      rec.u16(0, Ev16(event, 2));
      // Only 521 has a second value, a single byte that is widened to 16 bits.
      if (type == 521) rec.u16(2, KrGetU8(event, 4));
      return rec.post();
    }
    case 525: case 526: case 527: case 528: case 546: case 547: case 548: {
      Command<20> rec(type, type, callback);
      rec.u16(0, Ev16(event, 2));
      rec.u16(2, Ev16(event, 4));
      rec.u16(4, Ev16(event, 6));
      return rec.post();
    }
    case 534:
    case 544: {
      Command<40> rec(type, type, callback);
      // As with 307, the event keeps this word at +60, behind the words copied next, and the
      // payload puts it first.
      rec.i32(0, type == 534 ? 1 : Ev32(event, 60));
      copyWords(rec, event, 4, 4, 6);
      return rec.post();
    }
    case 535: {
      Command<548> rec(type, type, callback);
      // Event bytes +2 to +537 move down by two and fill the payload exactly: 548 - 12 = 536.
      copyBytes(rec, event, 2, 0, 536);
      return rec.post();
    }
    case 537:
      postWords<24>(type, type, callback, event, 3);
      return kOk;
    case 538: {
      // The text (cut to 512 bytes) and the host's three words.
      Command<536> rec(type, type, callback);
      copyText(rec, event, 2, 514, 0, 512);
      rec.i32(512, Ev32(event, 516));
      rec.i32(516, Ev32(event, 520));
      rec.i32(520, Ev32(event, 524));
      rec.post();
      return kOk;
    }
    case 539: {
      Command<16> rec(type, type, callback);
      rec.i32(0, Ev32(event, 4));
      rec.post();
      return kOk;
    }
    case 540: {
      Command<20> rec(type, type, callback);
      rec.i32(0, Ev32(event, 4));
      rec.u8(4, static_cast<uint8_t>(Ev32(event, 8)));
      rec.post();
      return kOk;
    }
    case 542:
      postWords<44>(type, type, callback, event, 8);
      return kOk;
    case 549: {
      Command<16> rec(type, type, callback);
      rec.i32(0, Ev32(event, 4));
      return rec.post();
    }
    case 550: {
      Command<52> rec(type, type, callback);
      copyWords(rec, event, 4, 0, 1);
      // The order changes here: the five words from event +20 come before the 16-bit value from
      // event +8, which lands at payload +24. Event bytes +10 to +19 are not copied.
      copyWords(rec, event, 20, 4, 5);
      rec.u16(24, Ev16(event, 8));
      rec.u16(26, Ev16(event, 40));
      rec.u16(28, Ev16(event, 42));
      rec.u16(30, Ev16(event, 44));
      return rec.post();
    }
    case 560: {
      Command<24> rec(type, type, callback);
      rec.u16(0, Ev16(event, 2));
      rec.u16(2, Ev16(event, 4));
      rec.u16(4, Ev16(event, 6));
      return rec.post();
    }
    case 561:
      return postWords<40>(type, type, callback, event, 3);
    case 562: {
      // The mode word, and the vertical range of the focus mode's start at
      // a tapped place (words at 4 and 8; 0 from the host's function).
      Command<40> rec(type, type, callback);
      rec.u16(0, Ev16(event, 2));
      rec.i32(4, Ev32(event, 4));
      rec.i32(8, Ev32(event, 8));
      return rec.post();
    }
    case 564:
    case 566:
    case 567:
      return postWords<20>(type, type, callback, event, 2);
    case 569: {
      Command<536> rec(type, type, callback);
      copyText(rec, event, 2, 514, 0, 512);
      return rec.post();
    }
    case 577:
      return postWords<20>(type, type, callback, event, 2);
    case 595:
      return postWords<16>(type, type, callback, event, 1);
    // 585 and 592 are the only cases here that test the document first. When the guard fails, its
    // own code is returned and nothing is queued.
    case 585:
      // Marking by pen: two points, on a document that is there.
      if (const int32_t guard = GuardReady(); guard != kOk) return guard;
      return postWords<28>(type, type, callback, event, 4);
    case 592:
      // A pen gesture: its kind, three points' words and one more.
      if (const int32_t guard = GuardReady(); guard != kOk) return guard;
      return postWords<40>(type, type, callback, event, 7);
    default:
      return 0;
  }
}

// Sizes count from the start of the record, type field included: the last word of 538 starts at
// +524, which gives 528. A handler changed to read further needs its entry raised with it. Some
// entries exceed what the handler reads, such as 60 for 305, whose last byte read is at +33.
uint32_t KrEditEventLayoutSize(uint16_t type) {
  // These types have no case in KrHandleEditEvent, but their records get a minimum size too.
  if (type >= 272 && type <= 283) return 16;
  switch (type) {
    case 263: case 264: case 265: case 266: case 267: case 268: case 269: case 270: case 271:
    case 288: case 313: case 352: case 520: case 521: case 565: case 529: case 530: case 549:
    case 539: case 560: case 301: case 302: case 322: case 323: case 327:
      return 8;
    case 514: case 561: case 340:
      return 32;
    case 515: case 516: case 517: case 518: case 519: case 297: case 324: case 551: case 552:
    case 578: case 579: case 580:
      return 4;
    case 307: return 72;
    case 534: case 544: return 64;
    case 535: return 538;
    case 538: return 528;
    case 562: return 28;
    case 353: return 396;
    case 354: return 132;
    case 540: case 577: case 300: case 303: return 12;
    case 550: return 48;
    case 294: case 309: case 310: return 68;
    case 295: return 20;
    case 296: return 16;
    case 305: return 60;
    case 306: return 36;
    case 342: return 1876;
    case 512: return 2096;
    case 513: return 36;
    case 525: case 526: case 527: case 528: case 546: case 547: case 548: return 8;
    default:
      return 0;
  }
}

int32_t KrSetGUIEventSized(void* record, uint32_t size, KrEventProcessFn callback) {
  // The two-byte minimum has to be tested before the type is read from the record in the next
  // line.
  if (record == nullptr || size < 2) return -259;
  const uint32_t layout = KrEditEventLayoutSize(KrGetU16(record, 0));
  // A longer record is accepted: for type 538, 527 bytes are refused, while 528 or more go on to
  // KrSetGUIEvent, which is not given the size.
  if (size < layout) return -259;
  return KrSetGUIEvent(record, callback);
}
