// Station control: a station is one slide change. initStation (the first
// slide of a show) or updateStation (every later one) uploads the two slides
// and draws the first frame; each host timer tick then calls nextStation,
// which takes the station's elapsed time from the engine clock, draws the
// frame of the effect at that progress, and ends the station on the tick
// whose clock has passed its duration. The last frame is always drawn at
// progress 1, so a slow device drops frames but never the end.
//
// After the station the show may wait (the slide's after-time, when it moves
// on by itself) and then asks its host to move on, or hand over to the
// object animations of the new slide. While idle after an effect the timer
// goes on ticking: each idle tick shows the finished slide and ends the
// station again, without uploading or allocating anything.
//
// The clock counts microseconds in 32 bits and wraps every 71.6 minutes;
// elapsed times are taken as unsigned differences of raw ticks, so a wrap in
// the middle of a station or a wait changes nothing.
#include <GLES2/gl2.h>

#include <cmath>

#include "common/context/KrHeap.h"
#include "image/DibAlloc.h"
#include "image/KrDib.h"
#include "image/KrDibBlit.h"
#include "platform/BTime.h"
#include "slideshow/GlesSlideShowRenderer.h"

namespace {

// A new packed DIB of the size with every byte after the header 0; null when
// memory runs out.
KrBitmapInfoHeader* newBlackDib(int32_t width, int32_t height) {
  KrBitmapInfoHeader* dib = DibAlloc(width, height, 0);
  if (dib == nullptr) return nullptr;
  const size_t rows =
      (static_cast<size_t>(width) * dib->biBitCount + 7) / 8 * static_cast<size_t>(height);
  const size_t headerPart = static_cast<size_t>(KrDibPixelOffset(dib)) - 40;
  auto* bytes = reinterpret_cast<uint8_t*>(dib) + 40;
  for (size_t i = 0; i < headerPart + rows; ++i) bytes[i] = 0;
  return dib;
}

bool hasCurrentContext() { return glGetString(GL_VERSION) != nullptr; }

}  // namespace

bool GlesSlideShowRenderer::isPlaying() const {
  return m_nIndex != -1 || m_isWaiting != 0 || m_bFrameAnimating != 0 || m_bToAnimation != 0;
}

bool GlesSlideShowRenderer::canPlay() const { return hasCurrentContext(); }

bool GlesSlideShowRenderer::HasRenderer(int32_t id) {
  // The 3-D transitions.
  if ((id >= 11 && id <= 18) || (id >= 42 && id <= 49) || (id >= 92 && id <= 95) ||
      (id >= 104 && id <= 107) || id == 116 || id == 117 || (id >= 122 && id <= 125) ||
      (id >= 127 && id <= 146))
    return true;
  // The tile, strip and gallery turns.
  if ((id >= 78 && id <= 85) || (id >= 88 && id <= 91) || (id >= 96 && id <= 101) ||
      (id >= 108 && id <= 115) || (id >= 118 && id <= 121))
    return true;
  return (id >= 1 && id <= 2) || (id >= 4 && id <= 10) || (id >= 19 && id <= 41) ||
         (id >= 50 && id <= 57) || (id >= 69 && id <= 77) ||
         (id >= 59 && id <= 68) || id == 86 || id == 87 || id == 102 || id == 103 || id == 126;
}

bool GlesSlideShowRenderer::drawEffect(int32_t id) {
  if (id == 1 || id == 2) {
    drawFadeTransition();
  } else if (id == 4) {
    drawCutThroughBlack();
  } else if (id == 5) {
    drawDissolveTransition();
  } else if (id == 50 || id == 51) {
    drawPrismStripsTransition();
  } else if (id == 52 || id == 53) {
    drawCheckerFlipTransition();
  } else if (id == 69) {
    drawHexFlyTransition();
  } else if (id >= 70 && id <= 77) {
    drawCellSweepFlipTransition();
  } else if (id == 54 || id == 55) {
    drawCombTransition();
  } else if (id == 56 || id == 57) {
    drawRandomBarsTransition();
  } else if ((id >= 6 && id <= 9) || (id >= 30 && id <= 33)) {
    drawWipeTransition();
  } else if (id == 10 || (id >= 21 && id <= 25) || id == 126) {
    drawWheelTransition();
  } else if (id == 19 || id == 20 || (id >= 34 && id <= 36)) {
    drawShapeTransition();
  } else if (id >= 26 && id <= 29) {
    drawSplitTransition();
  } else if (id == 37) {
    drawSpinZoomTransition();
  } else if (id >= 38 && id <= 41) {
    drawPushTransition();
  } else if (id >= 59 && id <= 62) {
    drawLayerWipeTransition();
  } else if (id == 63) {
    drawFlashTransition();
  } else if (id >= 64 && id <= 68) {
    drawRippleTransition();
  } else if (id == 86 || id == 87) {
    drawSwapTransition();
  } else if (id == 102 || id == 103) {
    drawZoomTransition();
  } else if (id >= 11 && id <= 18) {
    drawTiltSlideOut();
  } else if (id >= 42 && id <= 49) {
    drawTiltSlideIn();
  } else if (id >= 104 && id <= 107) {
    drawLayerSlide();
  } else if (id >= 122 && id <= 125) {
    drawLayerZoom();
  } else if (id == 116 || id == 117) {
    drawLayerDoors();
  } else if (id >= 92 && id <= 95) {
    drawCubeTurn();
  } else if (id == 127 || id == 128) {
    drawPageLift();
  } else if (id == 129 || id == 130) {
    drawCurlIn();
  } else if (id == 137 || id == 138) {
    drawCurlOff();
  } else if (id >= 139 && id <= 142) {
    drawPageTurn();
  } else if (id == 143 || id == 144) {
    drawPaperPlane();
  } else if (id == 134) {
    drawFanLift();
  } else if (id == 131) {
    drawCurtains();
  } else if (id == 132 || id == 133) {
    drawClothFlyAway();
  } else if (id == 136) {
    drawCrumple();
  } else if (id == 145 || id == 146) {
    drawPaperBird();
  } else if (id == 135) {
    drawShatter();
  } else if (id == 96 || id == 97) {
    drawDoorsTransition();
  } else if (id >= 98 && id <= 101) {
    drawBoxTurnTransition();
  } else if (id == 88 || id == 89) {
    drawCardFlipTransition();
  } else if (id >= 78 && id <= 81) {
    drawTileVortexTransition();
  } else if (id >= 82 && id <= 85) {
    drawShredTransition();
  } else if (id == 90 || id == 91) {
    drawGalleryTransition();
  } else if (id == 110 || id == 111) {
    drawLayerGalleryTransition();
  } else if (id == 108 || id == 109) {
    drawWheelSwingTransition();
  } else if (id >= 112 && id <= 115) {
    drawCentreTurnTransition();
  } else if (id >= 118 && id <= 121) {
    drawBoxFaceTurnTransition();
  } else {
    return false;
  }
  return true;
}

uint8_t GlesSlideShowRenderer::initStation(KrBitmapInfoHeader* target, int32_t x, int32_t y,
                                           KrDib* slideBitmap, int32_t sfType, int32_t nDuration,
                                           uint8_t bAdvanceOnClick, int32_t nAfterTime,
                                           uint8_t bAutoAdvance, intptr_t hNotify) {
  // The slide pictures and the target are 16-bit RGB 565: the uploads convert
  // nothing else, and a picture of another depth would upload as whatever the
  // buffer held.
  const KrBitmapInfoHeader* slide = slideBitmap != nullptr ? slideBitmap->dib() : nullptr;
  if (target == nullptr || slide == nullptr || target->biBitCount != slideBitmap->bitCount() ||
      slideBitmap->bitCount() <= 8 || slideBitmap->bitCount() != 16 || slide->biWidth < 1 ||
      slide->biHeight < 1 || !hasCurrentContext()) {
    delete slideBitmap;
    return 0;
  }
  freeScratch();
  delete m_pSlideBitmap;
  KrDibFreeBlock(&m_pBackDib);

  m_lpsi = target;
  m_pSlideBitmap = slideBitmap;
  m_pNewDib = slideBitmap->dib();
  m_x = x;
  m_y = y;
  m_hNotify = hNotify;
  fillBlack(m_lpsi);

  // The old slide of the first station is black.
  m_pBackDib = newBlackDib(m_pNewDib->biWidth, m_pNewDib->biHeight);
  if (m_pBackDib == nullptr) {
    m_tEffect.sfType = 0;
    return 0;
  }
  m_tEffect = {sfType, nDuration, bAdvanceOnClick, nAfterTime, bAutoAdvance};
  m_bInitial = 1;
  m_bReverse = 0;
  m_nStepCount = nDuration;

  for (int i = 0; i < 4; ++i) {
    if (m_bLayerOwned[i]) KrDibFreeBlock(&m_pLayerDib[i]);
    m_pLayerDib[i] = nullptr;
    m_bLayerOwned[i] = false;
  }
  if (!SlideTransitionIsPlain(sfType)) {
    m_pLayerDib[2] = m_aSlot[2] != nullptr ? m_aSlot[2]->dib() : nullptr;
    m_pLayerDib[3] = newBlackDib(m_pNewDib->biWidth, m_pNewDib->biHeight);
    m_pLayerDib[0] = m_aSlot[0] != nullptr ? m_aSlot[0]->dib() : nullptr;
    m_pLayerDib[1] = newBlackDib(m_pNewDib->biWidth, m_pNewDib->biHeight);
    m_bLayerOwned[1] = m_bLayerOwned[3] = true;
  }

  m_nIndex = 0;
  m_fWidth = static_cast<float>(m_pBackDib->biWidth);
  m_fHeight = static_cast<float>(m_pBackDib->biHeight);
  glViewport(m_x, viewportY(), static_cast<GLsizei>(m_fWidth), static_cast<GLsizei>(m_fHeight));

  // A program that does not build, or slides the GL cannot hold, refuse the
  // station: the slide then changes plainly.
  bool ready = initGLES2();
  if (ready && m_texBack == -1) {
    GLuint names[4] = {0, 0, 0, 0};
    glGenTextures(4, names);
    m_texBack = static_cast<int32_t>(names[0]);
    m_texFront = static_cast<int32_t>(names[1]);
    m_texLayer[0] = static_cast<int32_t>(names[2]);
    m_texLayer[1] = static_cast<int32_t>(names[3]);
  }
  ready = ready && uploadSlideTextures();
  if (!ready) {
    none();
    m_tEffect.sfType = 0;
    m_nIndex = -1;
    m_nStepCount = -1;
    return 0;
  }

  const float W = m_fWidth, H = m_fHeight, a = std::atan(W / H);
  const float angles[4] = {a, 3.1415927f - a, 3.1415927f + a, 6.2831855f - a};
  const float corners[4][2] = {{W, H}, {W, 0}, {0, 0}, {0, H}};
  for (int i = 0; i < 4; ++i) {
    m_cornerAngle[i] = angles[i];
    m_corner[i][0] = corners[i][0];
    m_corner[i][1] = corners[i][1];
  }

  g_isFirstPlay = true;
  nextStation();
  markSlowFirstStep(sfType);
  return 1;
}

uint8_t GlesSlideShowRenderer::updateStation(int32_t sfType, int32_t nDuration,
                                             uint8_t bAdvanceOnClick, int32_t nAfterTime,
                                             uint8_t bAutoAdvance, int32_t direction) {
  if (m_lpsi == nullptr || m_pBackDib == nullptr || m_pSlideBitmap == nullptr || m_program == -1)
    return 0;
  m_pNewDib = m_pSlideBitmap->dib();
  if (m_pNewDib == nullptr || m_pNewDib->biBitCount != 16) return 0;
  if (m_pNewDib->biWidth != m_pBackDib->biWidth || m_pNewDib->biHeight != m_pBackDib->biHeight) {
    // A slide of another size: its old slide is shown as black.
    KrBitmapInfoHeader* black = newBlackDib(m_pNewDib->biWidth, m_pNewDib->biHeight);
    if (black == nullptr) return 0;
    KrDibFreeBlock(&m_pBackDib);
    m_pBackDib = black;
  }
  m_fWidth = static_cast<float>(m_pNewDib->biWidth);
  m_fHeight = static_cast<float>(m_pNewDib->biHeight);
  m_tEffect = {sfType, nDuration, bAdvanceOnClick, nAfterTime, bAutoAdvance};
  m_bReverse = direction == 1 ? 1 : 0;
  m_bInitial = 0;
  m_nStepCount = nDuration;
  m_nIndex = 0;

  for (int i = 0; i < 4; ++i) {
    if (m_bLayerOwned[i]) KrDibFreeBlock(&m_pLayerDib[i]);
    m_pLayerDib[i] = nullptr;
    m_bLayerOwned[i] = false;
  }
  if (!SlideTransitionIsPlain(sfType)) {
    for (int i = 3; i >= 0; --i)
      m_pLayerDib[i] = m_aSlot[i] != nullptr ? m_aSlot[i]->dib() : nullptr;
  }
  if (!uploadSlideTextures()) {
    m_tEffect.sfType = 0;
    stopInternal(0);
    return 0;
  }
  g_isFirstPlay = true;
  nextStation();
  markSlowFirstStep(sfType);
  return 1;
}

uint8_t GlesSlideShowRenderer::nextStation() {
  // No show was started (or it was released): nothing to draw.
  if (m_program == -1 || m_pBackDib == nullptr || m_pNewDib == nullptr) return 0;
  g_isMemErr = false;
  glViewport(m_x, viewportY(), static_cast<GLsizei>(m_fWidth), static_cast<GLsizei>(m_fHeight));

  // Idle after an effect: the finished slide, and the station ends again.
  if (m_nStepCount < 0 && m_isWaiting == 0 && m_bFrameAnimating == 0) {
    resetFrame();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texFront));
    drawFullSlide();
    if (!SlideTransitionIsPlain(m_tEffect.sfType)) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texLayer[1]));
      drawFullSlide();
      glDisable(GL_BLEND);
    }
    stopInternal(0);
    return 1;
  }

  resetFrame();
  if (g_isFirstPlay) {
    m_nIndex = 0;
    m_nStartTick = BGetTickCount();
    g_isFirstPlay = false;
  } else {
    m_nIndex = elapsedMs(m_nStartTick);
  }
  if (m_nIndex > m_nStepCount) m_nIndex = m_nStepCount;

  while (m_isWaiting != 0) {
    if (m_bFrameAnimating != 0) return animationStep();  // a step plays during the wait
    if (elapsedMs(m_nWaitStartTick) >= m_tEffect.nAfterTime) {
      stopInternal(2);
      if (m_host.navigate != nullptr) m_host.navigate(m_host.context, 2);
      return 1;
    }
    if (!setCurrentBackTexture(true)) return 0;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texBack));
    drawFullSlide();
    return 1;
  }
  if (m_bFrameAnimating != 0) return animationStep();

  m_fProgress =
      m_nStepCount > 0 ? static_cast<float>(m_nIndex) / static_cast<float>(m_nStepCount) : 1.0f;
  const int32_t id = m_tEffect.sfType;
  bool finished = false;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (id == 0 || id == 3 || (id > 0 && id <= 146 && id != 58 && !HasRenderer(id))) {
    // No transition (or one this renderer does not draw): the slide changes
    // at once, on the drawing surface as on the screen image; the surface
    // was left as cleared, black.
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texFront));
    drawFullSlide();
    none();
    finished = true;
  } else if (id > 0 && id <= 146 && id != 58) {
    drawEffect(id);
  }
  glDisable(GL_BLEND);

  if (!finished && m_nIndex < m_nStepCount && !g_isMemErr) return 1;

  // The station is over: hand over to the slide's object animations when
  // its first one starts by itself, else finish.
  m_bToAnimation = 0;
  int32_t entryClass = 0, trigger = 0;
  if (m_host.firstAnimation != nullptr &&
      m_host.firstAnimation(m_host.context, &entryClass, &trigger) && entryClass != 5 &&
      (m_tEffect.bAutoAdvance != 0 || trigger == 1 || trigger == 8)) {
    m_bToAnimation = 1;
  }
  if (m_bToAnimation != 0) {
    stopInternal(1);
    const int32_t started = m_host.navigate != nullptr ? m_host.navigate(m_host.context, 2) : 0;
    if (started == 0) stopInternal(0);
  } else {
    stopInternal(0);
  }
  return 1;
}

void GlesSlideShowRenderer::stopInternal(int32_t mode) {
  if (mode != 2 && m_tEffect.bAutoAdvance != 0 && m_isWaiting == 0 && m_bReverse == 0) {
    m_isWaiting = 1;
    m_nWaitStartTick = BGetTickCount();
  }
  if (mode == 1) return;
  m_bFrameAnimating = 0;
  m_bToAnimation = 0;
  freeScratch();
  KrFree(m_pStepTable);
  m_pStepTable = nullptr;
  // The next shred station tears along new lines; one broken off from
  // outside keeps them.
  freeShredTable();
  none();
  if (m_tEffect.sfType < 0 || (m_tEffect.sfType == 0 && m_isWaiting == 0)) notifyRedraw();
  if (mode == 2 && m_isWaiting != 0) m_isWaiting = 0;
  m_nIndex = -1;
  m_nStepCount = -1;
  if (m_isWaiting != 0) return;  // the wait keeps the layer pictures and the slots
  clearTextureSlots();
  for (int i = 0; i < 4; ++i) {
    if (m_bLayerOwned[i]) KrDibFreeBlock(&m_pLayerDib[i]);
    m_pLayerDib[i] = nullptr;
    m_bLayerOwned[i] = false;
  }
  if (m_host.clearPlayState != nullptr) m_host.clearPlayState(m_host.context);
}

void GlesSlideShowRenderer::stopStation(bool notify) {
  freeScratch();
  if (m_bFrameAnimating != 0) {
    m_bFrameAnimating = 0;
    m_bToAnimation = 0;
  } else if (m_isWaiting != 0) {
    m_isWaiting = 0;
    if (m_host.clearPlayState != nullptr) m_host.clearPlayState(m_host.context);
    return;
  }
  if (m_nIndex != -1) {
    if (m_host.clearPlayState != nullptr) m_host.clearPlayState(m_host.context);
    none();
    if (notify) notifyRedraw();
    m_nIndex = -1;
    m_nStepCount = -1;
    m_bFrameAnimating = 0;
  }
}

void GlesSlideShowRenderer::none() {
  if (m_lpsi == nullptr || m_pNewDib == nullptr) return;
  fillBlack(m_lpsi);
  DibCopyRectTo565(m_lpsi, m_x, m_y, m_pNewDib, 0, 0, m_pNewDib->biWidth, m_pNewDib->biHeight);
  // The shown slide is the old slide of the next station.
  if (m_pBackDib != nullptr) {
    DibCopyRectTo565(m_pBackDib, 0, 0, m_lpsi, m_x, m_y, m_pBackDib->biWidth, m_pBackDib->biHeight);
  }
}

bool GlesSlideShowRenderer::isFinishWait() {
  if (m_isWaiting == 0 || m_bFrameAnimating != 0) return false;
  // Signed: an after-time under half a second counts as reached at once.
  return elapsedMs(m_nWaitStartTick) >= m_tEffect.nAfterTime - 500;
}
