#include "kwp/layout/KwpCharMeasurer.h"

#include "font/KrFontContext.h"

namespace {

KwpCharMeasurer* g_selected = nullptr;

// Vietnamese base vowels and the five combining marks, composed as Unicode
// canonical composition gives them (grave, acute, tilde, hook above, dot below).
struct VietRow {
  uint16_t base;
  uint16_t composed[5];
};
const VietRow kViet[] = {
    {0x0041, {0x00C0, 0x00C1, 0x00C3, 0x1EA2, 0x1EA0}},
    {0x00C2, {0x1EA6, 0x1EA4, 0x1EAA, 0x1EA8, 0x1EAC}},
    {0x0102, {0x1EB0, 0x1EAE, 0x1EB4, 0x1EB2, 0x1EB6}},
    {0x0045, {0x00C8, 0x00C9, 0x1EBC, 0x1EBA, 0x1EB8}},
    {0x00CA, {0x1EC0, 0x1EBE, 0x1EC4, 0x1EC2, 0x1EC6}},
    {0x0049, {0x00CC, 0x00CD, 0x0128, 0x1EC8, 0x1ECA}},
    {0x004F, {0x00D2, 0x00D3, 0x00D5, 0x1ECE, 0x1ECC}},
    {0x00D4, {0x1ED2, 0x1ED0, 0x1ED6, 0x1ED4, 0x1ED8}},
    {0x01A0, {0x1EDC, 0x1EDA, 0x1EE0, 0x1EDE, 0x1EE2}},
    {0x0055, {0x00D9, 0x00DA, 0x0168, 0x1EE6, 0x1EE4}},
    {0x01AF, {0x1EEA, 0x1EE8, 0x1EEE, 0x1EEC, 0x1EF0}},
    {0x0059, {0x1EF2, 0x00DD, 0x1EF8, 0x1EF6, 0x1EF4}},
    {0x0061, {0x00E0, 0x00E1, 0x00E3, 0x1EA3, 0x1EA1}},
    {0x00E2, {0x1EA7, 0x1EA5, 0x1EAB, 0x1EA9, 0x1EAD}},
    {0x0103, {0x1EB1, 0x1EAF, 0x1EB5, 0x1EB3, 0x1EB7}},
    {0x0065, {0x00E8, 0x00E9, 0x1EBD, 0x1EBB, 0x1EB9}},
    {0x00EA, {0x1EC1, 0x1EBF, 0x1EC5, 0x1EC3, 0x1EC7}},
    {0x0069, {0x00EC, 0x00ED, 0x0129, 0x1EC9, 0x1ECB}},
    {0x006F, {0x00F2, 0x00F3, 0x00F5, 0x1ECF, 0x1ECD}},
    {0x00F4, {0x1ED3, 0x1ED1, 0x1ED7, 0x1ED5, 0x1ED9}},
    {0x01A1, {0x1EDD, 0x1EDB, 0x1EE1, 0x1EDF, 0x1EE3}},
    {0x0075, {0x00F9, 0x00FA, 0x0169, 0x1EE7, 0x1EE5}},
    {0x01B0, {0x1EEB, 0x1EE9, 0x1EEF, 0x1EED, 0x1EF1}},
    {0x0079, {0x1EF3, 0x00FD, 0x1EF9, 0x1EF7, 0x1EF5}},
};

int32_t markSlot(uint16_t mark) {
  switch (mark) {
    case 0x0300:
      return 0;
    case 0x0301:
      return 1;
    case 0x0303:
      return 2;
    case 0x0309:
      return 3;
    case 0x0323:
      return 4;
    default:
      return -1;
  }
}

bool isThai(uint16_t c) { return c >= 0x0E01 && c <= 0x0E5B; }

// Thai characters that stay in the cluster of the character before them
// (above and below vowels, tone marks and the other combining signs).
bool isThaiCombining(uint16_t c) {
  return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E);
}

}  // namespace

KwpCharMeasurer& KwpCharMeasurer::current() {
  if (g_selected != nullptr) return *g_selected;
  static KwpCellMeasurer cells;
  static KwpFontMeasurer fonts;
  KrFontContext probe;
  return probe.engine != nullptr ? static_cast<KwpCharMeasurer&>(fonts) : cells;
}

void KwpCharMeasurer::select(KwpCharMeasurer* measurer) { g_selected = measurer; }

int32_t KwpCharMeasurer::thaiClusterWidth(const KwpGlyphRequest& request, uint16_t previous) {
  (void)previous;
  // A combining sign adds nothing to its cluster.
  if (isThaiCombining(request.code)) return 0;
  return advance(request);
}

uint16_t KwpCharMeasurer::composeVietnamese(uint16_t base, uint16_t context, uint16_t mark) {
  (void)context;
  const int32_t slot = markSlot(mark);
  if (slot < 0) return 0;
  for (const VietRow& r : kViet)
    if (r.base == base) return r.composed[slot];
  return 0;
}

uint16_t KwpCharMeasurer::thaiGlyphVariant(uint16_t next, uint16_t code) {
  // Without a face to ask, no descender-less variant is known.
  (void)next;
  (void)code;
  return 0;
}

bool KwpCharMeasurer::isThaiClusterBreak(uint16_t before, uint16_t after) {
  if (!isThai(before) || !isThai(after)) return true;
  // Leading vowels stand before their consonant: no break after them.
  if (before >= 0x0E40 && before <= 0x0E44) return false;
  if (isThaiCombining(after)) return false;
  // SARA AM and SARA AA follow the consonant in its cluster.
  if (after == 0x0E33 || after == 0x0E32 || after == 0x0E30 || after == 0x0E45) return false;
  return true;
}

bool KwpCellMeasurer::isFullCell(uint16_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) ||
         (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3130 && c <= 0x318F) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FAF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFF60);
}

int32_t KwpCellMeasurer::advance(const KwpGlyphRequest& r) {
  int32_t w = isFullCell(r.code) ? r.size : r.size / 2;
  if (r.scale > 0 && r.scale != 100)
    w = static_cast<int32_t>(static_cast<double>(w) * r.scale / 100.0);
  return w;
}

int32_t KwpFontMeasurer::advance(const KwpGlyphRequest& r) {
  KrFontContext ctx;
  // Twips in, twips out: unit mode 1 at 100 % and 96 dpi with size unit 1000.
  ctx.setDeviceScale(1, 10000, 96, 96);
  ctx.setFontBasic(r.size, r.bold, r.italic, 0, 0, 0, 1000);
  if (r.face != nullptr && r.face[0] != 0) ctx.setFaceName(r.face, 32);
  ctx.setSize(r.size, 1000);
  ctx.setScale(r.scale > 0 ? r.scale : 100);
  const int32_t w = ctx.charAdvance(r.code);
  ctx.releaseFont();
  return w;
}
