/*
 * Applies character, paragraph and list formatting to the current word-processor document, by
 * direct call or through the command codes that KrRunTextCommand unpacks. The operations defined
 * here first go through Editable, which prepares editing and turns a read-only document away. Font
 * and paragraph attributes are then gathered in a change record whose mask tells the view which
 * fields count, so a value and its mask bit must be set together. List and indent changes are view
 * calls made inside an undo batch. Zero means that the request was refused or that nothing was
 * left to submit.
 */
#include "viewer/kwp/PaintKwpFormat.h"

#include <cstring>
#include <vector>

#include "common/text/KrCodePage.h"
#include "common/context/KrEngineContext.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/base/KwpCharChange.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/model/styles/KwpNumberingList.h"
#include "kwp/model/styles/KwpParaChange.h"
#include "kwp/model/caret/KwpParaRange.h"
#include "kwp/model/styles/KwpStyle.h"
#include "kwp/model/styles/KwpStyleSheet.h"
#include "kwp/model/undo/KwpUndoFormat.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/layout/KwpTextPositions.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/view/KwpViewLists.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwpMemo.h"

namespace {

bool ReadOnly(const KwpDoc* doc) { return (doc->m_flags[1] & 0x08) != 0; }

// The document the painter edits, opened for editing, when it can be edited.
KwpDoc* Editable(KrDocView* view) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || view == nullptr) return nullptr;
  // The read-only flag is tested after this call, so the test sees the flags as the call leaves
  // them.
  EnsureEditing_KWP(view, doc);
  if (ReadOnly(doc)) return nullptr;
  return doc;
}

uint32_t Get32(const uint8_t* p, size_t at) {
  // Copying the bytes allows any offset, since payload fields need not be aligned for a direct
  // read.
  uint32_t v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}

uint16_t Get16(const uint8_t* p, size_t at) {
  uint16_t v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}

// The payload of a command that holds at least `bytes` bytes, else null.
const uint8_t* PayloadOf(const KrEngineCommand* command, size_t bytes) {
  // nLength counts the header as well, so the payload offset is added to the size needed.
  if (command == nullptr || command->nLength < kKrCommandPayloadOffset + bytes) return nullptr;
  return KrPayload(command);
}

// The style of a record: the bits of the host's attribute word.
uint16_t StyleFromHost(uint32_t w) {
  uint16_t s = 0;
  if (w & 0x400) s |= kKwpStyleBold;
  if (w & 0x200) s |= kKwpStyleItalic;
  if (w & 0x100) s |= kKwpStyleUnderline;
  // Single and double strike-out share one style bit; SetFontAttribute_KWP records which of them
  // it is in strikeKind.
  if (w & (0x80 | 0x4000)) s |= kKwpStyleStrike;
  if (w & 0x1) s |= kKwpStyleSuperscript;
  if (w & 0x2) s |= kKwpStyleSubscript;
  if (w & 0x4) s |= kKwpStyleEngraved;
  if (w & 0x8) s |= kKwpStyleEmbossed;
  if (w & 0x20) s |= kKwpStyleOutline;
  return s;
}

}  // namespace

// Each field is taken only when its bit in the given mask is set and its value is usable. An
// unusable one is skipped without failing the rest. The size must be at least 56 because the last
// field read is four bytes at offset 52.
int32_t SetFontAttribute_KWP(KrDocView* view, const uint8_t* record, int32_t size) {
  KwpDoc* doc = Editable(view);
  if (doc == nullptr || record == nullptr || size < 56) return 0;
  const uint32_t given = Get32(record, 40);
  const uint32_t word = Get32(record, 36);
  KwpCharProps p;
  uint32_t mask = 0;
  if ((given & 0x1) != 0 && record[0] != 0) {
    // The 33rd byte stays zero, so a face name that fills all 32 bytes is still terminated.
    char face[33] = {};
    std::memcpy(face, record, 32);
    uint16_t units[33] = {};
    const int32_t n = KrMultiByteToWideChar(kKrCodePageUtf8, face, static_cast<int32_t>(strnlen(face, 32)),
                                            units, 32);
    if (n > 0) {
      // The conversion is given an explicit length, so the terminator is written here; n is at
      // most 32 and stays inside the array.
      units[n] = 0;
      const int32_t index = doc->m_fonts.addFontName(units);
      if (index >= 0) {
        p.eastAsianFont = p.latinFont = static_cast<uint16_t>(index);
        mask |= 0x3;
      }
    }
  }
  if ((given & 0x4) != 0) {
    const uint32_t points = Get16(record, 32);
    // Sizes are kept in twentieths of a point: 12 points become 240. The limit of 1638 gives
    // 32760, while 1639 would give 32780 and pass the signed 16-bit range.
    if (points > 0 && points <= 1638) {
      p.size = p.altSize = static_cast<uint16_t>(points * 20);
      mask |= 1u << 2;
    }
  }
  // All style bits are filled in, but the mask bits set below choose which are submitted. A bold
  // field that is given while the bold bit is clear therefore asks for bold off.
  p.style = StyleFromHost(word);
  if (given & 0x20) mask |= 1u << 5;
  if (given & 0x40) mask |= 1u << 6;
  if (given & 0x80) {
    mask |= 1u << 7;
    const uint16_t kind = Get16(record, 34);
    // Kind 0 is stored as 1, so an underline that is switched on without a kind still has one.
    p.underlineStyle = kind != 0 ? kind : 1;
    const uint32_t colour = Get32(record, 52);
    // A colour needs a zero top byte, or all bits set. Any other value leaves the underline colour
    // out of the mask while the underline itself is still submitted.
    if ((colour & 0xFF000000u) == 0 || colour == 0xFFFFFFFFu) {
      p.underlineColour = colour;
      mask |= 1u << 25;
    }
  }
  if (given & 0x100) {
    mask |= 1u << 8;
    p.strikeKind = (word & 0x4000) != 0 ? 1 : 0;
  }
  if (given & 0x200) mask |= 1u << 9;
  // Superscript and subscript share one mask bit, so giving either submits the state of both.
  if (given & (0x1000 | 0x2000)) mask |= 1u << 14;
  if (given & 0x4000) {
    p.textColour = Get32(record, 44);
    mask |= 1u << 17;
  }
  if (given & 0x8000) {
    const uint32_t colour = Get32(record, 48);
    // All bits set means no highlight: the flag goes to 0 and white is stored. Both mask bits are
    // set in either case, so that removal is submitted too.
    p.hasBackColour = colour == 0xFFFFFFFFu ? 0 : 1;
    p.backColour = colour == 0xFFFFFFFFu ? 0x00FFFFFFu : colour;
    mask |= (1u << 18) | (1u << 19);
  }
  if (given & 0x10000) mask |= 1u << 22;
  if (given & 0x20000) mask |= 1u << 23;
  if (mask == 0) return 0;
  return doc->m_view.submitCharProps(p, mask, 0);
}

int32_t ApplyStyle_KWP(KrDocView* view, int32_t id) {
  KwpDoc* doc = Editable(view);
  if (doc == nullptr) return 0;
  KwpCaret& caret = doc->m_caret;
  // A style is applied only in the insert and text caret modes, where the paragraph range can be
  // taken from the caret's selection.
  if (caret.mode != kKwpCaretInsert && caret.mode != kKwpCaretText) return 0;
  KwpParaRange range;
  range.setFromSelection(&caret);
  return range.applyStyle(&doc->m_view, id, true, true) ? 1 : 0;
}

int32_t SetParagraphAlign_KWP(KrDocView* view, int32_t alignment) {
  KwpDoc* doc = Editable(view);
  if (doc == nullptr || alignment < 0 || alignment > 6) return 0;
  KwpParaChange change;
  change.props.align = static_cast<uint8_t>(alignment);
  change.mask = kKwpParaChangeAlign;
  return doc->m_view.submitParaProps(change, 0);
}

// Reads a value only under its mask bit, so the array must reach the highest bit set, up to index
// 9. Bit 0 is not used. Bits 4 and 6 only qualify values 5 and 7 and submit nothing by themselves.
int32_t SetParaAttribute_KWP(KrDocView* view, const int32_t* v, uint32_t mask) {
  KwpDoc* doc = Editable(view);
  if (doc == nullptr || v == nullptr) return 0;
  KwpParaChange change;
  KwpParaProps& p = change.props;
  auto has = [mask](int i) { return (mask & (1u << i)) != 0; };
  auto twips = [](int32_t points) {
    // The product is formed in 64 bits so that a large value cannot overflow before it is clamped.
    // For example, 2000 points give 40000 and are held at 31680.
    const int64_t t = static_cast<int64_t>(points) * 20;
    return static_cast<int32_t>(t > 31680 ? 31680 : t < -31680 ? -31680 : t);
  };
  if (has(1) && v[1] >= 0 && v[1] <= 6) {
    p.align = static_cast<uint8_t>(v[1]);
    change.mask |= kKwpParaChangeAlign;
  }
  if (has(2)) {
    p.leftIndent = twips(v[2]);
    change.mask |= kKwpParaChangeLeftIndent;
  }
  if (has(3)) {
    p.rightIndent = twips(v[3]);
    change.mask |= kKwpParaChangeRightIndent;
  }
  if (has(5)) {
    // Kind 1: a hanging indent of the value.
    const int32_t indent = twips(v[5] < 0 ? -v[5] : v[5]);
    // A hanging indent is stored as a negative first-line indent. A value of 12 with kind 1 gives
    // -240, -12 without the kind also gives -240, and 12 without the kind gives 240.
    p.firstIndent = has(4) && v[4] == 1 ? -indent : v[5] < 0 ? -indent : indent;
    change.mask |= kKwpParaChangeFirstIndent;
  }
  if (has(7) && v[7] > 0) {
    // Without a kind, or with kind 1, the value is a percentage capped at 600; otherwise it is a
    // length in points. Thus 150 stays 150, but 18 under kind 2 becomes 360.
    const bool multiple = !has(6) || v[6] == 1;
    p.lineRule = multiple ? 1 : 0;
    p.lineValue = multiple ? (v[7] > 600 ? 600 : v[7]) : twips(v[7]);
    change.mask |= kKwpParaChangeLineValue | kKwpParaChangeLineRule;
  }
  if (has(8)) {
    p.spaceBefore = twips(v[8] < 0 ? 0 : v[8]);
    change.mask |= 0x10;
  }
  if (has(9)) {
    p.spaceAfter = twips(v[9] < 0 ? 0 : v[9]);
    change.mask |= 0x1000;
  }
  if (change.mask == 0) return 0;
  return doc->m_view.submitParaProps(change, 0);
}

int32_t SetLineSpace_KWP(KrDocView* view, int32_t percent) {
  KwpDoc* doc = Editable(view);
  // An out-of-range percentage is refused here, whereas SetParaAttribute_KWP caps a large one.
  if (doc == nullptr || percent < 10 || percent > 600) return 0;
  KwpParaChange change;
  change.props.lineRule = 1;
  change.props.lineValue = percent;
  change.mask = kKwpParaChangeLineValue | kKwpParaChangeLineRule;
  return doc->m_view.submitParaProps(change, 0);
}

int32_t Indentation_KWP(KrDocView* view, int32_t more) {
  KwpDoc* doc = Editable(view);
  if (doc == nullptr) return 0;
  // The scope is a named local so that it lives until the view call has returned.
  KwpUndoBatchScope step(&doc->m_undo);
  KwpView& kv = doc->m_view;
  return more != 0 ? kv.increaseIndent(false, true, true) : kv.decreaseIndent(false, true, true);
}

int32_t Bullets_KWP(KrDocView* view, int32_t kind) {
  KwpDoc* doc = Editable(view);
  if (doc == nullptr) return 0;
  KwpCaret& caret = doc->m_caret;
  if (caret.mode != kKwpCaretInsert && caret.mode != kKwpCaretText) return 0;
  KwpUndoBatchScope step(&doc->m_undo);
  if (kind <= 0) {
    // Removal answers 1 whether or not there were bullets to remove.
    doc->m_view.removeBullets();
    return 1;
  }
  if (kind > 6) return 0;
  doc->m_view.cycleBulletPreset(kind);
  return 1;
}

int32_t Numbering_KWP(KrDocView* view, int32_t kind, int32_t start) {
  KwpDoc* doc = Editable(view);
  if (doc == nullptr) return 0;
  KwpCaret& caret = doc->m_caret;
  if (caret.mode != kKwpCaretInsert && caret.mode != kKwpCaretText) return 0;
  KwpUndoBatchScope step(&doc->m_undo);
  if (kind <= 0) return doc->m_view.removeNumbering();
  if (kind > 7) return 0;
  const KwpNumbering* n = KwpListPreset(10 + kind);
  if (n == nullptr) return 0;
  // Start 0 passes the continue flag, while start 3 passes 3 with the flag off.
  doc->m_view.applyNumbering(n, start > 0 ? start : 0, start == 0, true);
  return 1;
}

int32_t ListsOff_KWP(KrDocView* view) {
  KwpDoc* doc = Editable(view);
  if (doc == nullptr) return 0;
  // One batch spans both removals.
  KwpUndoBatchScope step(&doc->m_undo);
  doc->m_view.removeBullets();
  doc->m_view.removeNumbering();
  return 1;
}

int32_t ChangeCase_KWP(KrDocView* view, int32_t mode) {
  KwpDoc* doc = Editable(view);
  if (doc == nullptr) return 0;
  KwpParaRange range;
  return range.changeCase(&doc->m_view, mode) ? 1 : 0;
}

// ---- the edit stage's routing ----

bool KrIsTextCommand(uint16_t code) {
  // This list has to match the codes handled in KrRunTextCommand; a code added to one needs adding
  // to the other.
  switch (code) {
    case 265: case 266: case 267: case 268: case 269: case 270: case 271:
    case 289: case 290: case 307: case 313: case 352: case 520: case 521: case 565:
    case 529: case 530: case 534: case 544: case 539: case 560:
      return true;
    default:
      return false;
  }
}

int32_t KrRunTextCommand(KrDocView* view, KrEngineCommand* command) {
  if (view == nullptr || command == nullptr) return 0;
  const uint16_t code = command->nCode;
  // The seven codes are consecutive in the order of the alignment values, so 265 gives 0 and 271
  // gives 6.
  if (code >= 265 && code <= 271) return SetParagraphAlign_KWP(view, code - 265);
  switch (code) {
    case 289:
    case 290:
    case 307: {
      // The font record starts four bytes into the payload, hence 4 + 56 = 60 bytes.
      const uint8_t* p = PayloadOf(command, 60);
      return p != nullptr ? SetFontAttribute_KWP(view, p + 4, 56) : 0;
    }
    case 313: {
      const uint8_t* p = PayloadOf(command, 4);
      return p != nullptr ? ApplyStyle_KWP(view, static_cast<int32_t>(Get32(p, 0))) : 0;
    }
    case 352: {
      const uint8_t* p = PayloadOf(command, 2);
      return p != nullptr ? ChangeCase_KWP(view, Get16(p, 0)) : 0;
    }
    case 520: {
      const uint8_t* p = PayloadOf(command, 2);
      return p != nullptr ? Bullets_KWP(view, Get16(p, 0)) : 0;
    }
    case 521: {
      const uint8_t* p = PayloadOf(command, 4);
      // Both halves are read as unsigned 16-bit values, so a negative start cannot arrive by this
      // route.
      return p != nullptr ? Numbering_KWP(view, Get16(p, 0), Get16(p, 2)) : 0;
    }
    case 565:
      return ListsOff_KWP(view);
    case 529:
    case 530:
      return Indentation_KWP(view, code == 529 ? 1 : 0);
    case 534:
    case 544: {
      // The command carries the flag word (534: 1, 544: the host's mask)
      // and the first six values; the others do not travel.
      const uint8_t* p = PayloadOf(command, 28);
      if (p == nullptr) return 0;
      int32_t values[10] = {};
      for (int i = 0; i < 6; ++i) values[i] = static_cast<int32_t>(Get32(p, 4 + 4 * static_cast<size_t>(i)));
      // Only bits 0 to 5 pass, matching the six values copied; entries 6 to 9 stay zero and are
      // never read. Code 534 takes all six, whatever its flag word holds.
      const uint32_t mask = (code == 534 ? 0x3Fu : Get32(p, 0)) & 0x3Fu;
      return SetParaAttribute_KWP(view, values, mask);
    }
    case 539: {
      const uint8_t* p = PayloadOf(command, 4);
      return p != nullptr ? SetLineSpace_KWP(view, static_cast<int32_t>(Get32(p, 0))) : 0;
    }
    case 560: {
      const uint8_t* p = PayloadOf(command, 2);
      return p != nullptr ? SetShowMemo_KWP(view, Get16(p, 0)) : 0;
    }
    default:
      return 0;
  }
}
