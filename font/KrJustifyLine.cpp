/*
 * Turns the difference between a line's width and its box into pixel amounts per space or per
 * character. JustifyLine converts both widths to pixels, counts the spaces and hands the totals to
 * distribute, which fills the result. When the paragraph has several runs, the later ones are
 * measured first, each in a temporary context prepared by setUpRunContext. The uniform-runs switch
 * is a global read during that setup, so it has to be set before JustifyLine is called.
 */
#include "font/KrJustifyLine.h"

#include <cstdlib>

#include "common/text/KrString.h"
#include "common/services/KrUnits.h"
#include "font/KrFontContext.h"
#include "font/KrParagraphRun.h"
#include "font/KrParagraphRuns.h"
#include "font/KrThaiText.h"

namespace {
constexpr int32_t kAlignDistributed = 3;
bool g_uniformRuns = false;

int32_t trailingSpaces(const uint16_t* units, int32_t n) {
  int32_t k = 0;
  while (k < n && units[n - 1 - k] == 0x20) ++k;
  return k;
}

int32_t countSpaces(const KrString* text) {
  if (text == nullptr) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < text->length(); ++i) n += text->at(i).unicode() == 0x20;
  return n;
}

int16_t clamp16(int32_t v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<int16_t>(v);
}

void distribute(int32_t available, int32_t measured, int32_t count, int32_t spaces,
                KrJustifyResult* out) {
  int32_t gap = std::abs(available - measured);
  out->gap = clamp16(gap);
  // A gap under 3 pixels, or a line of fewer than two characters, is reported in gap but not
  // spread.
  if (count < 2 || gap < 3) return;
  // Spaces are only stretched, never shrunk. A gap of 50 over 7 spaces gives 7 each and remainder
  // 1.
  if (measured < available && spaces > 0) {
    int32_t perSpace = gap / spaces;
    out->spaces = clamp16(spaces);
    out->extraPerSpace = clamp16(perSpace);
    out->remainder = clamp16(gap - perSpace * spaces);
    return;
  }
  // Divides the absolute gap and sets the signs afterwards: 50 pixels too wide over 8 characters
  // gives -6 each and remainder -2.
  int32_t perChar = gap / count;
  int32_t rest = gap % count;
  if (measured > available) {
    perChar = -perChar;
    rest = -rest;
  }
  out->extraPerChar = clamp16(perChar);
  out->remainder = clamp16(rest);
  out->spaces = 0;
}

// A context measuring with the run's character style.
void setUpRunContext(const KrJustifyInput& in, const KrParagraphRun* run, KrFontContext* ctx) {
  const KrParagraphRunStyle& s = run->style;
  ctx->setScale(s.scale);
  if (in.deviceUnits) ctx->setDeviceScale(2, in.viewZoom, in.viewDpiX, in.viewDpiY);
  if (g_uniformRuns) {
    ctx->setFont(240, 1, 0, 0, 0, s.shadowColor, in.paragraph->rotation, s.renderFlag);
    return;
  }
  ctx->setFont(s.size, s.bold, s.underline, s.strikeout, s.italic, s.shadowColor,
               in.paragraph->rotation, s.renderFlag);
  if (s.faceNameLength > 0) {
    // faceName holds 32 units, so a larger length is cut to stay inside the array.
    int32_t n = s.faceNameLength < 32 ? s.faceNameLength : 32;
    ctx->setFaceName(s.faceName, n);
  }
}
}  // namespace

void KrSetJustifyUniformRuns(bool on) { g_uniformRuns = on; }
bool KrJustifyUniformRuns() { return g_uniformRuns; }

void JustifyLine(const KrJustifyInput& in, KrJustifyResult* out) {
  if (out == nullptr || in.paragraph == nullptr) return;
  KrParagraphRuns* p = in.paragraph;
  int32_t available = KrLogToPixel(p->availableWidth(), in.dpiX, in.zoom);
  if (available <= 0) return;
  int32_t spaces = countSpaces(in.text);

  if (p->count() <= 1) {
    // Spaces at the line end do not count as stretchable. A text of three spaces drops to 0, which
    // sends distribute to the per-character split.
    if (spaces > 2 && p->alignment == kAlignDistributed && in.text != nullptr)
      spaces -=
          trailingSpaces(reinterpret_cast<const uint16_t*>(in.text->unicode()), in.text->length());
    int32_t measured = KrLogToPixel(in.width, in.dpiX, in.zoom);
    distribute(available, measured, in.count, spaces, out);
    return;
  }
  if (in.flag != 0) return;

  int32_t sum = 0;
  int32_t counted = 0;
  // Starts at 1: what run 0 contributes has to arrive in in.width and in.count.
  for (int32_t r = 1; r < p->count(); ++r) {
    const KrParagraphRun* run = p->run(r);
    KrFontContext runContext;
    setUpRunContext(in, run, &runContext);
    uint32_t previous = 0;
    for (int32_t i = 0; i < run->length(); ++i) {
      uint16_t c = run->at(i);
      // No-break spaces add neither width nor count, and previous keeps the character before them.
      if (c == 0x00A0) continue;
      sum += TextCharWidthThai(&runContext, previous, c, 0);
      previous = c;
      ++counted;
      if (c == 0x20) ++spaces;
    }
    if (r == p->count() - 1 && spaces > 2 && p->alignment == kAlignDistributed)
      spaces -= trailingSpaces(run->chars(), run->length());
  }
  int32_t measured = KrLogToPixel(in.width + sum, in.dpiX, in.zoom);
  distribute(available, measured, in.count + counted, spaces, out);
}
