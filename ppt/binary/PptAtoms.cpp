/*
 * Reads atoms by fixed byte offsets into plain records. Whole-record readers first get the header
 * through headerAt and count offsets from its body, while bare-body readers count from the
 * position they are given. Most fill a local record and assign it as a whole, so fields they don't
 * read are reset to their defaults in the caller's record. The returned position comes from the
 * header's end or from after(), so calls can be chained without further checks.
 */
#include "ppt/binary/PptAtoms.h"

namespace {

// The header at `at` (a zero header past the bytes) and its body position.
PptRecordHeader headerAt(const PptBytes& bytes, uint32_t at) {
  // A failed read is replaced by a fresh header, so nothing half-filled is used. The position is
  // then set again, because the reset clears it and the caller still goes on from `at`.
  PptRecordHeader h;
  if (!bytes.header(at, &h)) {
    h = PptRecordHeader();
    h.position = at;
  }
  return h;
}

// Adds in 64 bits and stops at the largest position. In 32 bits, 0xFFFFFFF0 plus 40 would wrap to
// 0x18 and send a chain of reads back to the start of the stream.
uint32_t after(uint32_t at, uint32_t n) {
  const uint64_t e = uint64_t(at) + n;
  return e > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(e);
}

}  // namespace

namespace PptAtoms {

uint32_t readDocumentAtom(const PptBytes& b, uint32_t at, PptDocumentAtomRecord* out) {
  const uint32_t p = headerAt(b, at).body();
  PptDocumentAtomRecord r;
  r.slideWidth = b.i32(p);
  r.slideHeight = b.i32(p + 4);
  r.notesWidth = b.i32(p + 8);
  r.notesHeight = b.i32(p + 12);
  // p + 16: the server zoom (two words), not kept.
  r.notesMasterPersistIdRef = b.i32(p + 24);
  r.handoutMasterPersistIdRef = b.i32(p + 28);
  r.firstSlideNumber = b.u16(p + 32);
  r.slideSizeType = b.u16(p + 34);
  r.saveWithFonts = b.u8(p + 36);
  r.omitTitlePlace = b.u8(p + 37);
  r.rightToLeft = b.u8(p + 38);
  r.showComments = b.u8(p + 39);
  *out = r;
  // No closing seek: the stream stays behind the 40 body bytes.
  return after(p, 40);
}

// Writes straight into `out` and touches only the layout and the eight placeholder types, so other
// fields keep what they held. The 12 bytes passed are one 4-byte word and eight single bytes.
uint32_t readSlideLayout(const PptBytes& b, uint32_t at, PptSlideAtomRecord* out) {
  out->layoutGeometry = b.u32(at);
  for (uint32_t k = 0; k < 8; ++k) out->placeholderTypes[k] = b.u8(at + 4 + k);
  return after(at, 12);
}

uint32_t readSlideAtom(const PptBytes& b, uint32_t at, PptSlideAtomRecord* out) {
  const PptRecordHeader h = headerAt(b, at);
  PptSlideAtomRecord r;
  // The layout reader's answer is the start of the remaining fields, so masterIdRef lies 12 bytes
  // into the body.
  const uint32_t p = readSlideLayout(b, h.body(), &r);
  r.masterIdRef = b.i32(p);
  r.notesIdRef = b.i32(p + 4);
  r.flags = b.u16(p + 8);
  *out = r;
  return h.end();
}

uint32_t readNotesAtom(const PptBytes& b, uint32_t at, PptNotesAtomRecord* out) {
  const PptRecordHeader h = headerAt(b, at);
  PptNotesAtomRecord r;
  r.slideIdRef = b.i32(h.body());
  r.flags = b.u16(h.body() + 4);
  *out = r;
  return h.end();
}

uint32_t readSlidePersistAtom(const PptBytes& b, uint32_t at, PptSlidePersistAtomRecord* out) {
  const PptRecordHeader h = headerAt(b, at);
  const uint32_t p = h.body();
  PptSlidePersistAtomRecord r;
  r.persistIdRef = b.u32(p);
  r.flags = b.u32(p + 4);
  r.numberTexts = b.u32(p + 8);
  r.slideId = b.u32(p + 12);
  *out = r;
  return h.end();
}

uint32_t readSlideShowInfo(const PptBytes& b, uint32_t at, PptSlideShowInfoRecord* out) {
  PptSlideShowInfoRecord r;
  r.slideTime = b.i32(at);
  r.soundIdRef = b.u32(at + 4);
  // The direction byte comes before the type byte, while pptTransitionEffect takes the type first.
  r.effectDirection = b.u8(at + 8);
  r.effectType = b.u8(at + 9);
  r.flags = b.u16(at + 10);
  r.speed = b.u8(at + 12);
  *out = r;
  // Three unused bytes are read and dropped.
  return after(at, 16);
}

uint32_t readColorScheme(const PptBytes& b, uint32_t at, PptColorSchemeRecord* out) {
  const PptRecordHeader h = headerAt(b, at);
  PptColorSchemeRecord r;
  // Entries are kept raw with their fourth byte; schemeColour removes it when one is looked up.
  for (uint32_t k = 0; k < 8; ++k) r.colours[k] = b.u32(h.body() + 4 * k);
  *out = r;
  return h.end();
}

uint32_t readFontEntity(const PptBytes& b, uint32_t at, PptFontEntityRecord* out) {
  const PptRecordHeader h = headerAt(b, at);
  const uint32_t p = h.body();
  PptFontEntityRecord r;
  // The units before the first zero unit, at most 32.
  for (uint32_t u = 0; u < 32; ++u) {
    // A name that fills all 32 units has no zero at its end, so the loop bound ends it.
    const uint16_t c = b.u16(p + 2 * u);
    if (c == 0) break;
    r.name.push_back(static_cast<char16_t>(c));
  }
  // The name field takes 64 bytes however short the name is, so these offsets don't depend on
  // where the loop stopped.
  r.charset = b.u8(p + 64);
  r.flags1 = b.u8(p + 65);
  r.flags2 = b.u8(p + 66);
  r.pitchAndFamily = b.u8(p + 67);
  *out = std::move(r);
  return h.end();
}

uint32_t readInteractiveInfo(const PptBytes& b, uint32_t at, PptInteractiveInfoRecord* out) {
  PptInteractiveInfoRecord r;
  r.soundIdRef = b.u32(at);
  r.hyperlinkIdRef = b.u32(at + 4);
  r.action = b.u8(at + 8);
  r.oleVerb = b.u8(at + 9);
  r.jump = b.u8(at + 10);
  r.flags = b.u8(at + 11);
  r.hyperlinkType = b.u8(at + 12);
  *out = r;
  // The fields end after 13 bytes, but the body takes 16, and the next read must start behind the
  // padding.
  return after(at, 16);
}

uint32_t readAnimationInfo(const PptBytes& b, uint32_t at, PptAnimationInfoRecord* out) {
  PptAnimationInfoRecord r;
  r.dimColour = b.u32(at);
  r.flags = b.u16(at + 4);
  // The flags take two bytes at 4, and the two bytes after them are passed over, so the sound
  // reference starts at 8.
  r.soundIdRef = b.u32(at + 8);
  r.delayTime = b.i32(at + 12);
  r.orderId = b.u16(at + 16);
  r.slideCount = b.u16(at + 18);
  r.buildType = b.u8(at + 20);
  r.effect = b.u8(at + 21);
  r.effectDirection = b.u8(at + 22);
  r.afterEffect = b.u8(at + 23);
  r.subEffect = b.u8(at + 24);
  r.oleVerb = b.u8(at + 25);
  *out = r;
  return after(at, 28);
}

uint32_t schemeColour(const PptColorSchemeRecord& scheme, int32_t index) {
  // Tested before the array is read, as a negative index or one above 7 would reach outside the
  // eight entries.
  if (index < 0 || index > 7) return 0;
  const uint32_t v = scheme.colours[index];
  return (v & 0xFF) | (v & 0xFF00) | (v & 0xFF0000);
}

}  // namespace PptAtoms
