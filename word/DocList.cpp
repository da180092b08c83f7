/*
 * Parses a document's lists, their levels and the overrides of them from the table stream, then
 * turns a paragraph's override index and level into its label text. Reading fills two arrays: the
 * lists, and the overrides that name a list by its id. Lookups go from the 1-based override index
 * to that id, then to the list's level, or to the override's own level when it brings formatting.
 * Labels depend on counters kept in those levels, so they must be asked for in document order,
 * once per paragraph, after reading.
 */
#include "word/DocList.h"

#include "kwp/doc/KwpModelHelpers.h"
#include "kwp/model/styles/KwpNumberLevel.h"
#include "kwp/model/styles/KwpNumberText.h"
#include "word/DocSprm.h"

bool DocLists::read(const uint8_t* table, uint32_t size, uint32_t fc, uint32_t lcb, uint32_t fcLfo,
                    uint32_t lcbLfo) {
  m_lists.clear();
  m_lfos.clear();
  if (lcb == 0) return true;
  if (fc > size || lcb > size - fc || lcb < 2) return false;
  const int32_t count = DocSprm::S16(table + fc);
  // An empty list table is a success; with no lists, every later level lookup gives null.
  if (count <= 0) return true;
  uint64_t pos = fc + 2;
  // The product is taken in 64 bits, and pos cannot pass size because lcb is at least 2. The count
  // is thus bounded by the bytes present before the array is allocated.
  if (static_cast<uint64_t>(count) * 28 > size - pos) return false;
  m_lists.resize(static_cast<size_t>(count));
  for (DocLstf& l : m_lists) {
    l.lsid = DocSprm::U32(table + pos);
    l.simple = (table[pos + 26] & 1) != 0;
    pos += 28;
  }
  // The levels follow the lists, in list order.
  for (DocLstf& l : m_lists) {
    const uint32_t n = l.simple ? 1 : kLevels;
    l.levels.resize(n);
    for (DocLvl& v : l.levels) {
      // Levels lie after the 28-byte records and are checked against the whole table, not lcb.
      // Their sizes vary, so one unreadable level leaves no way to find the next.
      if (!readLevel(table, size, &pos, &v)) return false;
    }
  }
  // The overrides: a 32-bit count and 16 bytes each.
  if (lcbLfo < 4 || fcLfo > size || lcbLfo > size - fcLfo) return true;
  const uint32_t lfos = DocSprm::U32(table + fcLfo);
  // Dividing instead of multiplying keeps a huge count from wrapping. With lcbLfo 36, at most (36
  // - 4) / 16 = 2 overrides pass.
  if (lfos > (lcbLfo - 4) / 16) return true;
  m_lfos.resize(lfos);
  for (uint32_t i = 0; i < lfos; ++i) {
    const uint8_t* b = table + fcLfo + 4 + i * 16;
    m_lfos[i].lsid = DocSprm::U32(b);
    m_lfos[i].clfolvl = b[12];
  }
  // The level overrides after the overrides; damaged ones end the reading
  // (the overrides read so far stay).
  uint64_t at = static_cast<uint64_t>(fcLfo) + 4 + 16ull * lfos;
  const uint64_t end = static_cast<uint64_t>(fcLfo) + lcbLfo;
  for (DocLfo& lfo : m_lfos) {
    // Each override's data: a CP (not used), then its level overrides.
    if (at + 4 > end) break;
    at += 4;
    if (lfo.clfolvl > kLevels) lfo.clfolvl = 0;
    for (uint32_t k = 0; k < lfo.clfolvl; ++k) {
      if (at + 8 > end) return true;
      DocLfoLvl o;
      o.iStartAt = static_cast<int32_t>(DocSprm::U32(table + at));
      const uint32_t flags = DocSprm::U32(table + at + 4);
      o.ilvl = flags & 0xF;
      o.startAt = (flags & 0x10) != 0;
      o.formatting = (flags & 0x20) != 0;
      at += 8;
      // Passing end as the size keeps a level from reading beyond the override data.
      if (o.formatting && !readLevel(table, static_cast<uint32_t>(end), &at, &o.lvl)) return true;
      // The four-bit level can be as high as 15. An entry for a level above 8 is still read, so
      // that the position moves past it, but is not kept.
      if (o.ilvl < kLevels) lfo.levels.push_back(std::move(o));
    }
  }
  return true;
}

// Reads one variable-length level: 28 fixed bytes, the paragraph list, the character list, a
// 16-bit character count and the text. The position moves only on success.
bool DocLists::readLevel(const uint8_t* table, uint32_t size, uint64_t* at, DocLvl* v) {
  uint64_t pos = *at;
  if (pos + 28 > size) return false;
  const uint8_t* b = table + pos;
  v->iStartAt = static_cast<int32_t>(DocSprm::U32(b));
  v->nfc = b[4];
  v->flags = b[5];
  for (int32_t i = 0; i < 9; ++i) v->rgbxchNums[i] = b[6 + i];
  v->ixchFollow = b[15];
  v->ilvlRestartLim = b[26];
  const uint32_t cbChpx = b[24];
  const uint32_t cbPapx = b[25];
  pos += 28;
  // The extra 2 covers the text's count, which is read before the text itself can be checked.
  if (pos + cbPapx + cbChpx + 2 > size) return false;
  v->papx.assign(table + pos, table + pos + cbPapx);
  pos += cbPapx;
  v->chpx.assign(table + pos, table + pos + cbChpx);
  pos += cbChpx;
  const uint32_t cch = DocSprm::U16(table + pos);
  pos += 2;
  if (pos + 2ull * cch > size) return false;
  for (uint32_t i = 0; i < cch; ++i)
    v->text.push_back(static_cast<char16_t>(DocSprm::U16(table + pos + 2 * i)));
  pos += 2ull * cch;
  *at = pos;
  return true;
}

DocLfoLvl* DocLists::levelOverride(uint32_t ilfo, uint32_t ilvl) {
  if (ilfo < 1 || ilfo > m_lfos.size()) return nullptr;
  for (DocLfoLvl& o : m_lfos[ilfo - 1].levels) {
    if (o.ilvl == ilvl) return &o;
  }
  return nullptr;
}

// The pointer leads into this object's own arrays, so counter changes through it persist, and
// another read invalidates it.
DocLvl* DocLists::level(uint32_t ilfo, uint32_t ilvl, DocLstf** listOut) {
  if (ilfo < 1 || ilfo > m_lfos.size()) return nullptr;
  const uint32_t lsid = m_lfos[ilfo - 1].lsid;
  for (DocLstf& l : m_lists) {
    if (l.lsid != lsid || l.levels.empty()) continue;
    if (listOut != nullptr) *listOut = &l;
    // A simple list has a single level, so every requested level falls back to 0, as does one
    // beyond the list's levels.
    const uint32_t at = l.simple || ilvl >= l.levels.size() ? 0 : ilvl;
    DocLfoLvl* o = levelOverride(ilfo, at);
    if (o != nullptr && o->formatting) return &o->lvl;
    return &l.levels[at];
  }
  return nullptr;
}

// Formats without a case become 0, decimal; 5 and 22 land there too, and the label code tells them
// apart by the raw format.
int32_t DocLists::numberKind(uint8_t nfc) {
  switch (nfc) {
    case 1:
      return 1;
    case 2:
      return 2;
    case 3:
      return 3;
    case 4:
      return 4;
    case 18:
      return 7;
    case 23:
      return 127;
    case 24:
    case 41:
    case 42:
    case 43:
      return 5;
    case 25:
      return 8;
    case 255:
      return kKwpNumberFormatNone;
    default:
      return 0;
  }
}

uint8_t DocLists::bulletKind(char16_t c) {
  return static_cast<uint8_t>(BulletKindFromChar(static_cast<uint16_t>(c)));
}

uint8_t DocLists::numberingStyle(int32_t kind) {
  switch (kind) {
    case 0:
      return 11;
    case 1:
      return 15;
    case 2:
      return 16;
    case 3:
      return 13;
    case 4:
      return 14;
    case 7:
      return 12;
    default:
      return 0;
  }
}

char16_t DocLists::bulletChar(const DocLvl& lvl) {
  if (lvl.text.empty()) return 0;
  char16_t c = lvl.text[0];
  // Characters in this private-use range carry a symbol font's code in the low byte: 0xF0B7
  // becomes 0xB7.
  if (c >= 0xF000 && c <= 0xF0FF) c = static_cast<char16_t>(c - 0xF000);
  return c;
}

std::u16string DocLists::nextLabel(uint32_t ilfo, uint32_t ilvl) {
  std::u16string label;
  DocLstf* list = nullptr;
  DocLvl* lvl = level(ilfo, ilvl, &list);
  if (lvl == nullptr) return label;
  const uint32_t at = list->simple || ilvl >= list->levels.size() ? 0 : ilvl;
  // Count the paragraph; an override's new start counts once, at its
  // first paragraph.
  DocLfoLvl* o = levelOverride(ilfo, at);
  if (o != nullptr && o->startAt && !o->applied) {
    o->applied = true;
    lvl->counter = o->iStartAt;
    lvl->started = true;
  } else if (!lvl->started && lvl->counter == 1) {
    lvl->counter = lvl->iStartAt;
    lvl->started = true;
  } else {
    // With a start of 3, an unstarted level whose counter is 1 gives 3 first, then 4 and 5 here.
    ++lvl->counter;
  }
  if (!lvl->bullet() && !list->simple) {
    // Shallower levels not yet counted start where they start; deeper
    // levels count again from their start.
    for (uint32_t k = 0; k < at; ++k) {
      DocLvl& up = list->levels[k];
      if (!up.started) {
        up.counter = up.iStartAt;
        up.started = true;
      }
    }
    for (uint32_t k = at + 1; k < list->levels.size(); ++k) {
      DocLvl& down = list->levels[k];
      if (down.counter != 0 && down.restartsAfter(at)) {
        // Counter 1 with started cleared is the state that makes the level's next paragraph take
        // its start value again.
        down.counter = 1;
        down.started = false;
      }
    }
  }
  // Tested after counting, so a paragraph with no label text still advances the numbering.
  if (lvl->text.empty()) return label;
  if (lvl->bullet()) {
    label.push_back(bulletChar(*lvl));
  } else {
    for (char16_t c : lvl->text) {
      // Units below 9 are placeholders for level numbers. The text {0, '.', 1} with counters 2 and
      // 3 in decimal gives "2.3".
      if (c >= 9) {
        label.push_back(c);
        continue;
      }
      // The paragraph's own level is the one in force (an override's own
      // when it brings one).
      const DocLvl& ref = c == at || c >= list->levels.size() ? *lvl : list->levels[c];
      uint16_t units[kKwpNumberTextCapacity];
      // A legal label shows the numbers in decimal digits; a level without
      // a number (255) none.
      const int32_t kind = lvl->legal() && ref.nfc != 255 ? 0 : numberKind(ref.nfc);
      // Ordinals (5) and zero-padded numbers (22) are variants of decimals.
      const int32_t n =
          kind == kKwpNumberFormatNone ? 0
          : kind == 0 && lvl->legal()  ? FormatNumberText(ref.counter, units, 0)
          : ref.nfc == 5 ? FormatDecimalVariant(ref.counter, units, kKwpDecimalOrdinal)
          : ref.nfc == 22 ? FormatDecimalVariant(ref.counter, units, kKwpDecimalZero)
                          : FormatNumberText(ref.counter, units, kind == 127 ? 0 : kind);
      for (int32_t k = 0; k < n; ++k) label.push_back(static_cast<char16_t>(units[k]));
    }
  }
  // Other values add nothing after the label.
  if (lvl->ixchFollow == 0) label.push_back(u'\t');
  if (lvl->ixchFollow == 1) label.push_back(u' ');
  return label;
}
