/*
 * The base measurer, which records resolution and zoom but lays out and draws nothing, and the
 * factory hook that replaces it.
 */
#include "graphics/TextMeasurer.h"

#include <new>

namespace {
TextMeasurer* (*g_factory)() = nullptr;
}

int32_t TextMeasurer::measure(KrPainter*, int32_t, int32_t, int32_t, int32_t,
                              const ShapeTextRunRecord&, const TextEffectShadow&, int32_t resX,
                              int32_t resY, int32_t zoom) {
  m_nResX = resX;
  m_nResY = resY;
  m_nZoom = zoom;
  return 0;
}

int32_t TextMeasurer::draw(KrPainter*, int32_t) { return 0; }

TextMeasurer* KrCreateTextMeasurer() {
  // A null from the factory is returned as it is, without falling back.
  if (g_factory != nullptr) return g_factory();
  return new (std::nothrow) TextMeasurer();
}

void KrInstallTextMeasurerFactory(TextMeasurer* (*factory)()) { g_factory = factory; }
