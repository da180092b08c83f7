#include "kwp/layout/KwpCharMeasurer.h"

#include "font/KrFontContext.h"
#include "font/KrThaiText.h"
#include "font/KrVietText.h"

namespace {

KwpCharMeasurer* g_selected = nullptr;

bool isThai(uint16_t c) { return c >= 0x0E01 && c <= 0x0E5B; }

// A font context set up for the request in twips in and twips out.
void setUp(KrFontContext* ctx, const KwpGlyphRequest& r) {
  // Unit mode 1 at 100 % and 96 dpi with size unit 1000.
  ctx->setDeviceScale(1, 10000, 96, 96);
  ctx->setFontBasic(r.size, r.bold, r.italic, 0, 0, 0, 1000);
  if (r.face != nullptr && r.face[0] != 0) ctx->setFaceName(r.face, 32);
  ctx->setSize(r.size, 1000);
  ctx->setScale(r.scale > 0 ? r.scale : 100);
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

int32_t KwpCharMeasurer::ascent(const KwpGlyphRequest& r) {
  return r.size > 0 ? r.size - r.size / 5 : 0;
}

int32_t KwpCharMeasurer::descent(const KwpGlyphRequest& r) { return r.size > 0 ? r.size / 5 : 0; }

int32_t KwpCharMeasurer::thaiClusterWidth(const KwpGlyphRequest& request, uint16_t previous) {
  (void)previous;
  // A combining sign adds nothing to its cluster.
  if (ThaiIsCombining(request.code)) return 0;
  return advance(request);
}

uint16_t KwpCharMeasurer::composeVietnamese(uint16_t base, uint16_t context, uint16_t mark) {
  return ComposeVietnamese(base, context, mark);
}

uint16_t KwpCharMeasurer::thaiGlyphVariant(uint16_t next, uint16_t code) {
  // Without a face to ask, the descender-less forms are not known to exist.
  return static_cast<uint16_t>(ThaiDescenderlessFormFor(false, next, code));
}

bool KwpCharMeasurer::isThaiClusterBreak(uint16_t before, uint16_t after) {
  if (!isThai(before) || !isThai(after)) return true;
  // Leading vowels stand before their consonant: no break after them.
  if (before >= 0x0E40 && before <= 0x0E44) return false;
  if (ThaiCombines(before, after) || ThaiIsCombining(after)) return false;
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
  setUp(&ctx, r);
  const int32_t w = ctx.charAdvance(r.code);
  ctx.releaseFont();
  return w;
}

int32_t KwpFontMeasurer::ascent(const KwpGlyphRequest& r) {
  KrFontContext ctx;
  if (ctx.engine == nullptr) return KwpCharMeasurer::ascent(r);
  setUp(&ctx, r);
  const int32_t a = ctx.ascent();
  ctx.releaseFont();
  return a;
}

int32_t KwpFontMeasurer::descent(const KwpGlyphRequest& r) {
  KrFontContext ctx;
  if (ctx.engine == nullptr) return KwpCharMeasurer::descent(r);
  setUp(&ctx, r);
  const int32_t d = ctx.descent();
  ctx.releaseFont();
  return d;
}

uint16_t KwpFontMeasurer::thaiGlyphVariant(uint16_t next, uint16_t code) {
  if (code != 0x0E0D && code != 0x0E10) return 0;
  KrFontContext ctx;
  if (ctx.engine == nullptr) return 0;
  ctx.setDeviceScale(1, 10000, 96, 96);
  ctx.setFontBasic(200, 0, 0, 0, 0, 0, 1000);
  ctx.setSize(200, 1000);
  const uint32_t v = ThaiDescenderlessForm(&ctx, next, code);
  ctx.releaseFont();
  return static_cast<uint16_t>(v);
}
