// A started engine heap with the font engine loaded from this machine's
// font list, and a small RGB565 painter target.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "common/KrTestHeap.h"
#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "platform/KrSystemFontList.h"

// Each test starts with no drawing target: target() has to run before clear(), inked() or
// inkedWidth(), which use m_dib without checking it.
class FontEngineFixture : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    KrSystemFontListSet(nullptr);
    m_handle = FontEngine::Get();
    // A failed assertion returns from SetUp here, so e stays null and the test body is not run.
    ASSERT_NE(m_handle, nullptr) << "no host face: are the Debian font packages installed?";
    e = m_handle->engine;
  }
  void TearDown() override {
    releaseTarget();
    FontEngine::Release(m_handle);
    KrSystemFontListSet(nullptr);
    KrTestHeap::TearDown();
  }

  // Each call drops the previous bitmap and painter, so the returned reference lasts only until
  // the next target() or releaseTarget(). The bitmap is made white before the painter begins on
  // it.
  KrPainter& target(int32_t w = 200, int32_t h = 80) {
    releaseTarget();
    m_dib = std::make_unique<KrDib>();
    EXPECT_EQ(m_dib->create(w, h, 16), 1);
    clear();
    m_painter = std::make_unique<KrPainter>();
    EXPECT_TRUE(m_painter->begin(m_dib.get()));
    return *m_painter;
  }
  void clear() {
    int32_t w = 0, h = 0;
    m_dib->size(&w, &h);
    auto* p = reinterpret_cast<uint16_t*>(m_dib->bits());
    // White in RGB565 has all 16 bits set. The pixels are walked as one run of w * h units, which
    // relies on rows with no padding between them.
    for (int32_t i = 0; i < w * h; ++i) p[i] = 0xFFFF;
  }
  // Pixels that are no longer white.
  int inked() const {
    int32_t w = 0, h = 0;
    m_dib->size(&w, &h);
    const auto* p = reinterpret_cast<const uint16_t*>(m_dib->bits());
    int n = 0;
    for (int32_t i = 0; i < w * h; ++i) n += p[i] != 0xFFFF;
    return n;
  }
  // Columns holding a pixel that is no longer white: the ink's width.
  int inkedWidth() const {
    int32_t w = 0, h = 0;
    m_dib->size(&w, &h);
    const auto* p = reinterpret_cast<const uint16_t*>(m_dib->bits());
    int first = -1, last = -1;
    for (int32_t x = 0; x < w; ++x) {
      for (int32_t y = 0; y < h; ++y) {
        if (p[y * w + x] == 0xFFFF) continue;
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
    // Blank columns inside the ink count too: ink in columns 3 and 7 alone gives 7 - 3 + 1 = 5.
    return first < 0 ? 0 : last - first + 1;
  }
  void releaseTarget() {
    // The painter was begun on a raw pointer to the bitmap, so it has to go first.
    m_painter.reset();
    m_dib.reset();
  }

  // Sets the face name from UTF-8 text.
  int32_t setFace(const char* utf8);

  FontEngine* e = nullptr;
  FontEngineHandle* m_handle = nullptr;
  std::unique_ptr<KrDib> m_dib;
  std::unique_ptr<KrPainter> m_painter;
};

#include "common/text/KrCodePage.h"

inline int32_t FontEngineFixture::setFace(const char* utf8) {
  uint16_t units[64];
  const int32_t n = KrMultiByteToWideChar(kKrCodePageUtf8, utf8, -1, units, 64);
  return e->SetFaceName(units, n);
}
