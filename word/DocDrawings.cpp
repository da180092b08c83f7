// The drawings of a Word 97 document: the drawn-object anchors of the main
// text and the headers, the drawing group with its BLIP store and the
// drawings (table stream), the text-box stories, and the inline pictures of
// the "Data" stream.
#include <new>

#include "storage/KrRecordHeader.h"
#include "word/DocImporter.h"
#include "word/DocSprm.h"
#include "word/officeart/OfficeArtBlip.h"
#include "word/officeart/OfficeArtReader.h"

namespace {

uint32_t U32(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

int32_t S32(const uint8_t* b) { return static_cast<int32_t>(U32(b)); }

constexpr uint16_t kDggContainer = 0xF000;
constexpr uint16_t kDgContainer = 0xF002;
constexpr uint16_t kSpContainer = 0xF004;
constexpr uint16_t kFbse = 0xF007;

// Searches depth first and tests a group before its children, so the first match in file order
// wins when a spid occurs twice. The depth limit bounds the recursion however deeply a file nests
// its groups; shapes below it count as not found.
const OfficeArtShape* FindShape(const KrTypedArray<OfficeArtShape*>& list, uint32_t spid,
                                int32_t depth) {
  if (depth > OfficeArtReader::kMaxGroupDepth) return nullptr;
  for (uint32_t i = 0; i < list.count(); ++i) {
    const OfficeArtShape* s = *list.elementAt(i);
    if (s == nullptr) continue;
    if (s->spid == spid) return s;
    if (const OfficeArtShape* found = FindShape(s->children, spid, depth + 1)) return found;
  }
  return nullptr;
}

// The first shape marked as the page background.
const OfficeArtShape* FindBackground(const KrTypedArray<OfficeArtShape*>& list, int32_t depth) {
  if (depth > OfficeArtReader::kMaxGroupDepth) return nullptr;
  for (uint32_t i = 0; i < list.count(); ++i) {
    const OfficeArtShape* s = *list.elementAt(i);
    if (s == nullptr) continue;
    if ((s->flags & 0x400) != 0) return s;
    if (const OfficeArtShape* found = FindBackground(s->children, depth + 1)) return found;
  }
  return nullptr;
}

}  // namespace

// Takes exactly 26 bytes (five 32-bit values, a 16-bit one and a last 32-bit one) without a bounds
// check, so the caller must have checked the room. The spid is what shapeById looks up to get from
// an anchor to its shape.
void DocFspa::read(const uint8_t* b) {
  spid = U32(b);
  xaLeft = S32(b + 4);
  yaTop = S32(b + 8);
  xaRight = S32(b + 12);
  yaBottom = S32(b + 16);
  flags = DocSprm::U16(b + 20);
  cTxbx = U32(b + 22);
}

// Needs m_fib and m_table filled. Slot 0 of the paired arrays is the main text and slot 1 the
// headers, the same choice fspaAt and textboxText make from their header argument. A plex that is
// absent or of the wrong size is passed over and the rest is still read.
void DocImporter::readDrawings() {
  // The anchor plexes: n + 1 CPs and n 26-byte anchors.
  static const int32_t kSpa[2] = {DocFib::kPlcSpaMom, DocFib::kPlcSpaHdr};
  static const int32_t kTxbx[2] = {DocFib::kPlcftxbxTxt, DocFib::kPlcfHdrtxbxTxt};
  for (int32_t k = 0; k < 2; ++k) {
    const uint32_t fc = m_fib.fc(kSpa[k]), lcb = m_fib.lcb(kSpa[k]);
    // The size must be 4 + 30n, and lcb >= 4 is tested first because the subtraction is unsigned.
    // For example, lcb 64 gives n = 2: three CPs in 12 bytes, then anchors at fc + 12 and fc + 38.
    if (lcb >= 4 && inTable(fc, lcb) && (lcb - 4) % (4 + DocFspa::kSize) == 0) {
      const uint32_t n = (lcb - 4) / (4 + DocFspa::kSize);
      m_spaCps[k].resize(n + 1);
      m_spas[k].resize(n);
      for (uint32_t i = 0; i <= n; ++i) m_spaCps[k][i] = U32(&m_table[fc + 4 * i]);
      for (uint32_t i = 0; i < n; ++i)
        m_spas[k][i].read(&m_table[fc + 4 * (n + 1) + DocFspa::kSize * i]);
    }
    // Text boxes: n + 1 CPs and n 22-byte records.
    const uint32_t tfc = m_fib.fc(kTxbx[k]), tlcb = m_fib.lcb(kTxbx[k]);
    // Each box adds a 4-byte CP and a 22-byte record, so lcb 82 gives n = 3 and four CPs. Only the
    // CPs are kept; the records serve for the size check alone.
    if (tlcb >= 4 && inTable(tfc, tlcb) && (tlcb - 4) % 26 == 0) {
      const uint32_t n = (tlcb - 4) / 26;
      m_txbxCps[k].resize(n + 1);
      for (uint32_t i = 0; i <= n; ++i) m_txbxCps[k][i] = U32(&m_table[tfc + 4 * i]);
    }
  }
  // The drawing group container, then per drawing a byte (0 main text,
  // 1 headers) and its drawing container.
  const uint32_t fc = m_fib.fc(DocFib::kDggInfo), lcb = m_fib.lcb(DocFib::kDggInfo);
  if (lcb < 8 || !inTable(fc, lcb)) return;
  std::shared_ptr<OfficeArtReader> art(new OfficeArtReader());
  const uint8_t* p = &m_table[fc];
  uint32_t pos = 0;
  bool any = false;
  KrRecordHeader h;
  KrRecordHeader::fromBytes(&h, p);
  // Without a leading group container pos stays 0, and the loop below takes the first byte as a
  // label.
  if (h.type == kDggContainer && h.length <= lcb - 8) {
    art->readDrawingGroup(p + 8, h.length);
    pos = 8 + h.length;
  }
  // Nine bytes are a label and an 8-byte record header. Each length is checked against what is
  // left, so pos never passes lcb and the unsigned difference cannot wrap. With lcb 100 and a
  // group of 40 bytes, pos is 48, the header lies at 49 and the drawing may hold at most 43 bytes.
  while (lcb - pos >= 9) {
    ++pos;  // the label
    KrRecordHeader::fromBytes(&h, p + pos);
    if (h.type != kDgContainer || h.length > lcb - pos - 8) break;
    // The label is not passed on, so main-text and header drawings land in the same reader and
    // shapeById searches them together.
    art->readDrawing(p + pos + 8, h.length);
    any = true;
    pos += 8 + h.length;
  }
  // m_art is set only when there is something to look up; the lookups below take a null m_art as a
  // document without drawings.
  if (any || art->m_blips.count() > 0) m_art = art;
}

bool DocImporter::fspaAt(uint32_t cp, bool header, DocFspa* out) const {
  const int32_t k = header ? 1 : 0;
  const std::vector<uint32_t>& cps = m_spaCps[k];
  // Counts over the anchors, not the CPs, because the closing CP has no anchor. Only an exact CP
  // matches, and out is left untouched when none does.
  for (uint32_t i = 0; i < m_spas[k].size(); ++i) {
    if (cps[i] != cp) continue;
    *out = m_spas[k][i];
    return true;
  }
  return false;
}

const OfficeArtShape* DocImporter::shapeById(uint32_t spid) const {
  if (m_art == nullptr) return nullptr;
  if (const OfficeArtShape* s = FindShape(m_art->m_drawing, spid, 0)) return s;
  return FindShape(m_art->m_shapes, spid, 0);
}

const OfficeArtShape* DocImporter::backgroundShape() const {
  if (m_art == nullptr) return nullptr;
  if (const OfficeArtShape* s = FindBackground(m_art->m_drawing, 0)) return s;
  return FindBackground(m_art->m_shapes, 0);
}

uint8_t* DocImporter::blipFile(uint32_t number, uint32_t* size) const {
  *size = 0;
  const OfficeArtBlipEntry* e = m_art != nullptr ? m_art->blip(number) : nullptr;
  // An offset of all ones marks an entry without a BLIP in the "WordDocument" stream; blipOffset
  // returns the same value for a missing entry.
  if (e == nullptr || e->foDelay == 0xFFFFFFFFu) return nullptr;
  return OfficeArtBlipFile(m_word.data(), static_cast<uint32_t>(m_word.size()), e->foDelay, size);
}

uint32_t DocImporter::blipOffset(uint32_t number) const {
  const OfficeArtBlipEntry* e = m_art != nullptr ? m_art->blip(number) : nullptr;
  return e != nullptr ? e->foDelay : 0xFFFFFFFFu;
}

// The index counts from 1, and box i runs from CP i - 1 to CP i of its own story. With CPs 0, 12,
// 30, a ccpText of 1000 and no other stories before the boxes, index 2 gives cp 1012 and length
// 18.
bool DocImporter::textboxText(uint32_t index, bool header, uint32_t* cp, uint32_t* length) const {
  const std::vector<uint32_t>& cps = m_txbxCps[header ? 1 : 0];
  if (index < 1 || index >= cps.size()) return false;
  const uint32_t from = cps[index - 1], to = cps[index];
  const uint32_t ccp = header ? m_fib.ccpHdrTxbx() : m_fib.ccpTxbx();
  if (to <= from || to > ccp) return false;
  // The plex counts from the start of its story, so the lengths of all stories before it are
  // added; header boxes also come after the main text's boxes. The sum is 64-bit so that the range
  // check below sees an overflow.
  uint64_t base = static_cast<uint64_t>(m_fib.ccpText()) + m_fib.ccpFtn() + m_fib.ccpHdd() +
                  m_fib.ccpMcr() + m_fib.ccpAtn() + m_fib.ccpEdn();
  if (header) base += m_fib.ccpTxbx();
  if (base + to > 0xFFFFFFFFu) return false;
  *cp = static_cast<uint32_t>(base + from);
  // The story's last paragraph mark ends the box.
  *length = to - from;
  return true;
}

// False means the header itself is unusable. A picture without a readable shape container still
// returns true, with the shape fields at DocPic's defaults, which is why readPicShape and picFile
// test shapeLength first.
bool DocImporter::readPic(uint32_t fcPic, DocPic* out) const {
  *out = DocPic();
  const uint64_t size = m_data.size();
  if (static_cast<uint64_t>(fcPic) + 68 > size) return false;
  const uint8_t* b = &m_data[fcPic];
  out->lcb = U32(b);
  out->cbHeader = DocSprm::U16(b + 4);
  if (out->cbHeader != 68 || out->lcb < 68 || out->lcb > size - fcPic) return false;
  out->mm = DocSprm::U16(b + 6);
  out->dxaGoal = static_cast<int16_t>(DocSprm::U16(b + 28));
  out->dyaGoal = static_cast<int16_t>(DocSprm::U16(b + 30));
  out->mx = DocSprm::U16(b + 32);
  out->my = DocSprm::U16(b + 34);
  out->dxaCropLeft = static_cast<int16_t>(DocSprm::U16(b + 36));
  out->dyaCropTop = static_cast<int16_t>(DocSprm::U16(b + 38));
  out->dxaCropRight = static_cast<int16_t>(DocSprm::U16(b + 40));
  out->dyaCropBottom = static_cast<int16_t>(DocSprm::U16(b + 42));
  const uint32_t end = fcPic + out->lcb;
  uint32_t pos = fcPic + 68;
  // A picture name (mode 0x66) before the shape.
  if (out->mm == 0x66 && pos < end) pos += 1 + m_data[pos];
  // A name may run past the picture's end, so pos > end must be tested before the unsigned
  // subtraction.
  if (pos > end || end - pos < 8) return true;
  KrRecordHeader h;
  KrRecordHeader::fromBytes(&h, &m_data[pos]);
  if (h.type != kSpContainer || h.length > end - pos - 8) return true;
  out->shapeAt = pos + 8;
  out->shapeLength = h.length;
  out->entriesAt = pos + 8 + h.length;
  out->entriesEnd = end;
  return true;
}

// The fields of out count only when true is returned, as a damaged list can fail after the type is
// set.
bool DocImporter::readFormField(uint32_t fcPic, FormField* out) const {
  *out = FormField();
  const uint64_t size = m_data.size();
  const uint64_t at = static_cast<uint64_t>(fcPic) + 68;
  // Version, bits, maximum length, size, then the name (a count of
  // characters, the characters and a terminator) and the default.
  if (at + 12 > size) return false;
  const uint8_t* b = &m_data[fcPic];
  if (DocSprm::U16(b + 4) != 68 || U32(b + 68) != 0xFFFFFFFFu) return false;
  const uint16_t bits = DocSprm::U16(b + 72);
  const uint32_t type = bits & 0x03;
  // Bits 0-1 are the type and bits 2-6 the result; a result of 25 selects the stored default
  // instead. For example, bits 0x0065 give type 1 and result 25.
  const uint32_t result = (bits >> 2) & 0x1F;
  uint64_t cursor = at + 10;
  // Steps over one string; false past the stream's end.
  auto skipString = [&]() {
    if (cursor + 2 > size) return false;
    // Count, characters and terminator: a 3-character string takes 10 bytes.
    cursor += 2 + 2 * static_cast<uint64_t>(DocSprm::U16(&m_data[cursor])) + 2;
    return cursor <= size;
  };
  if (!skipString() || cursor + 2 > size) return false;
  const uint16_t def = DocSprm::U16(&m_data[cursor]);
  cursor += 2;
  if (type == 1) {
    out->type = 1;
    out->checked = (result == 25 ? def : result) != 0;
    if ((bits & 0x0400) != 0) out->halfPoints = DocSprm::U16(b + 76);
    return true;
  }
  if (type != 2) return false;
  // The format, help, status, entry and exit macro strings, then the list:
  // its extended mark, count and extra size, and each entry.
  for (int k = 0; k < 5; ++k) {
    if (!skipString()) return false;
  }
  if (cursor + 6 > size || DocSprm::U16(&m_data[cursor]) != 0xFFFF) return false;
  const uint32_t count = DocSprm::U16(&m_data[cursor + 2]);
  const uint32_t extra = DocSprm::U16(&m_data[cursor + 4]);
  cursor += 6;
  const uint32_t chosen = result == 25 ? def : result;
  out->type = 2;
  // With count 3, result 25 and default 1, entry 0 is stepped over and entry 1 copied. A choice
  // beyond the list returns true with no entry text.
  for (uint32_t k = 0; k < count && cursor + 2 <= size; ++k) {
    const uint32_t cch = DocSprm::U16(&m_data[cursor]);
    if (cursor + 2 + 2 * static_cast<uint64_t>(cch) > size) return false;
    if (k == chosen) {
      for (uint32_t c = 0; c < cch; ++c) {
        out->entry.push_back(static_cast<char16_t>(DocSprm::U16(&m_data[cursor + 2 + 2 * c])));
      }
      return true;
    }
    // List entries have no terminator but are each followed by extra bytes, so skipString cannot
    // step over them.
    cursor += 2 + 2 * static_cast<uint64_t>(cch) + extra;
  }
  return true;
}

// The offsets in pic are used unchecked here and in picFile, so pic must come from a successful
// readPic on the same m_data.
std::unique_ptr<OfficeArtReader> DocImporter::readPicShape(const DocPic& pic) const {
  std::unique_ptr<OfficeArtReader> reader;
  if (pic.shapeLength == 0) return reader;
  reader.reset(new OfficeArtReader());
  if (reader->readShape(&m_data[pic.shapeAt], pic.shapeLength, nullptr) == nullptr) reader.reset();
  return reader;
}

uint8_t* DocImporter::picFile(const DocPic& pic, uint32_t* size) const {
  *size = 0;
  if (pic.shapeLength == 0 || pic.entriesEnd - pic.entriesAt < 8) return nullptr;
  KrRecordHeader h;
  KrRecordHeader::fromBytes(&h, &m_data[pic.entriesAt]);
  if (h.type != kFbse) return nullptr;
  const uint32_t room = pic.entriesEnd - pic.entriesAt - 8;
  // A length that claims too much is cut to the room left: with 100 bytes of entries and a claimed
  // 500, length is 92 and 100 bytes are passed on, header included.
  const uint32_t length = h.length < room ? h.length : room;
  return OfficeArtBlipFromEntry(&m_data[pic.entriesAt], length + 8, 0, m_word.data(),
                                static_cast<uint32_t>(m_word.size()), size);
}
