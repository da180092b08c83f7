/*
 * Converts document lengths to pixels and back with one multiply and divide, and reads or sets the
 * screen and resolution fields of the current context. The converters take resolution and zoom as
 * arguments and never look at the context, so the caller passes the resolution it wants. The
 * setters drop zero and negative values.
 */
#include "common/services/KrUnits.h"

#include "common/context/KrEngineContext.h"
#include "common/geometry/KrMath.h"

namespace {
int32_t productClamped(int32_t a, int32_t b) {
  // Multiplied as doubles because two int32 factors can pass the int32 range; the product is
  // clamped instead of wrapping.
  return KrClampToInt32(static_cast<double>(a) * static_cast<double>(b));
}
}  // namespace

int32_t KrLogToPixel(int32_t length, int32_t resolution, int32_t zoom) {
  return KrMulDiv(length, productClamped(resolution, zoom), kKrTwipsZoomScale);
}

int32_t KrLogToPixelEx(int32_t length, int32_t resolution, bool useFloat, int32_t zoom) {
  if (!useFloat) return KrLogToPixel(length, resolution, zoom);
  // 23 twips at 96 dpi and zoom 10,000 make 1.53, so this path answers 1 where KrLogToPixel
  // answers 2.
  float v = static_cast<float>(length) * static_cast<float>(zoom) * static_cast<float>(resolution) /
            static_cast<float>(kKrTwipsZoomScale);
  return KrClampToInt32(v);
}

int32_t KrPixelToLog(int32_t pixels, int32_t resolution, int32_t zoom) {
  return KrMulDiv(pixels, kKrTwipsZoomScale, productClamped(resolution, zoom));
}

// Without a current context the screen and resolution queries answer 0 and
// the setters change nothing.
int32_t KrGetScreenWidthPx() {
  KrEngineContext* ctx = KrGetContext();
  return ctx ? ctx->m_nCurScreenWidth : 0;
}

int32_t KrGetScreenHeightPx() {
  KrEngineContext* ctx = KrGetContext();
  return ctx ? ctx->m_nCurScreenHeight : 0;
}

int32_t KrGetRotatedScreenWidth(int32_t orientation) {
  // Angles are compared as given: 360 exchanges the sides just as 90 does.
  return (orientation == 0 || orientation == 180) ? KrGetScreenWidthPx() : KrGetScreenHeightPx();
}

int32_t KrGetRotatedScreenHeight(int32_t orientation) {
  return (orientation == 0 || orientation == 180) ? KrGetScreenHeightPx() : KrGetScreenWidthPx();
}

void KrSetEngineSetting(int32_t dpi) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx && dpi > 0) ctx->m_nResolution = static_cast<uint16_t>(dpi);
}

int32_t KrGetEngineSetting() {
  KrEngineContext* ctx = KrGetContext();
  return ctx ? static_cast<int16_t>(ctx->m_nResolution) : 0;
}

void KrSetDeviceDpi(int32_t dpi) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx && dpi > 0) ctx->m_nDeviceResolution = static_cast<uint16_t>(dpi);
}

int32_t KrGetDeviceDpi() {
  KrEngineContext* ctx = KrGetContext();
  return ctx ? static_cast<int16_t>(ctx->m_nDeviceResolution) : 0;
}
