/*
 * Turns the slide pictures, 16-bit DIBs in memory, into GL textures, and keeps the buffers and GL
 * names behind them. uploadSlideTextures checks the pictures, lets setCurrentBackTexture load the
 * old slide and then loads the new one, with two layer textures for the effects that are not
 * plain. All conversions share the one buffer from pixelBuffer, so each picture has to reach
 * glTexImage2D before the next is converted. The effect id in m_tEffect decides between whole
 * slides and layers. GL names are -1 while there is no object, which lets destroy() run more than
 * once; uploads and the deletion of GL objects need a current context.
 */
#include "slideshow/GlesSlideShowRenderer.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstring>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "image/DibAlloc.h"
#include "image/KrDib.h"
#include "image/KrDibBlit.h"
#include "platform/BMemory.h"
#include "platform/BTime.h"

namespace {

GlesSlideShow* makeRenderer() { return new GlesSlideShowRenderer(); }

// Bytes of the pixel rows of a packed DIB (rows packed without padding).
size_t rowBytes(const KrBitmapInfoHeader* dib) {
  // The bit count is rounded up to whole bytes: 5 pixels of 16 bits give (80 + 7) / 8 = 10 bytes,
  // where the usual DIB padding to four would give 12.
  return (static_cast<size_t>(dib->biWidth) * dib->biBitCount + 7) / 8;
}

// The pixels follow the 40-byte header directly, except with compression 3 (bit fields), where
// three 4-byte colour masks come between: 40 + 12 = 52.
const uint8_t* pixelsOf(const KrBitmapInfoHeader* dib) {
  return reinterpret_cast<const uint8_t*>(dib) + (dib->biCompression == 3 ? 52 : 40);
}

// Leaves the texture bound, and the callers rely on that: their next glTexImage2D fills this
// texture.
void setTextureParameters(int32_t texture) {
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
  // The default minifying filter expects mipmaps; without them the texture would be incomplete and
  // sample as black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // ES 2.0 samples textures whose sides are not powers of two only with clamping, and slides come
  // in any size.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The converted rows are packed tightly. At the default alignment of 4, GL would step 12 bytes
  // for a row of 3 RGB pixels that takes 9, and the picture would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// Fills the low bits that the 16-bit format lacks, so that full intensity reaches 255 (0xF8 | 7)
// while 0 stays exactly black. The smallest red step, 8, becomes 15.
uint8_t widen(uint32_t channel, uint32_t lowBits) {
  return static_cast<uint8_t>(channel != 0 ? channel | lowBits : 0);
}

}  // namespace

void SlideShowInstall() { GlesSlideShow::setFactory(&makeRenderer); }

GlesSlideShowRenderer::GlesSlideShowRenderer() = default;

// destroy() deletes GL objects that still exist, so the context has to be current here as well.
GlesSlideShowRenderer::~GlesSlideShowRenderer() { destroy(); }

// The struct is copied, so the caller's may go away, but what its context pointer refers to has to
// outlive the calls made through it. Null restores the defaults.
void GlesSlideShowRenderer::setHost(const GlesShowHost* host) {
  m_host = host != nullptr ? *host : GlesShowHost();
}

// True for effects that work on two whole slides; 59 to 62 and 104 to 125 use the layer pictures
// instead. The upload code sizes its buffer and picks its sources by this answer.
bool GlesSlideShowRenderer::SlideTransitionIsPlain(int32_t id) {
  return !((id >= 59 && id <= 62) || (id >= 104 && id <= 125));
}

// Id 0 counts as an effect only while the show is waiting; a negative id counts only during a
// frame animation.
bool GlesSlideShowRenderer::isEffect() const {
  return m_bFrameAnimating != 0 || m_tEffect.sfType > 0 ||
         (m_tEffect.sfType == 0 && m_isWaiting != 0);
}

int32_t GlesSlideShowRenderer::elapsedMs(uint32_t sinceTick) {
  // BGetElapsedTime answers milliseconds from the unsigned microsecond
  // difference, so a wrap of the counter in between changes nothing.
  return static_cast<int32_t>(BGetElapsedTime(sinceTick));
}

// Writes the last stored row first, which turns a bottom-up DIB top-down, as tight RGB triples.
// dest needs width * height * 3 bytes, and width and height must not exceed the picture's own. On
// unsuitable input dest stays untouched.
void GlesSlideShowRenderer::convertRgb565(uint8_t* dest, const KrBitmapInfoHeader* dib,
                                          int32_t width, int32_t height) {
  if (dest == nullptr || dib == nullptr || dib->biBitCount != 16 || height < 1 || width < 1) return;
  const uint8_t* pixels = pixelsOf(dib);
  const size_t stride = rowBytes(dib);
  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* src = pixels + static_cast<size_t>(height - 1 - row) * stride;
    for (int32_t x = 0; x < width; ++x) {
      // The pixel is put together from single bytes, low byte first. 0xF800 gives 0xF8 for red and
      // 0 for green and blue, so (255, 0, 0) is written.
      const uint32_t p =
          static_cast<uint32_t>(src[2 * x]) | (static_cast<uint32_t>(src[2 * x + 1]) << 8);
      *dest++ = widen((p >> 8) & 0xF8u, 7);
      *dest++ = widen((p >> 3) & 0xFCu, 3);
      *dest++ = widen((p << 3) & 0xF8u, 7);
    }
  }
}

// Like convertRgb565 but with four bytes per pixel. The alpha plane has one byte per pixel, rows
// of exactly width bytes and the same row order as the picture; without a plane every pixel gets
// constantAlpha.
void GlesSlideShowRenderer::convertRgb565Alpha(uint8_t* dest, const KrBitmapInfoHeader* dib,
                                               int32_t width, int32_t height, const uint8_t* alpha,
                                               uint8_t constantAlpha) {
  if (dest == nullptr || dib == nullptr || dib->biBitCount != 16 || height < 1 || width < 1) return;
  const uint8_t* pixels = pixelsOf(dib);
  const size_t stride = rowBytes(dib);
  for (int32_t row = 0; row < height; ++row) {
    const size_t srcRow = static_cast<size_t>(height - 1 - row);
    const uint8_t* src = pixels + srcRow * stride;
    const uint8_t* a = alpha != nullptr ? alpha + srcRow * static_cast<size_t>(width) : nullptr;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t p =
          static_cast<uint32_t>(src[2 * x]) | (static_cast<uint32_t>(src[2 * x + 1]) << 8);
      *dest++ = widen((p >> 8) & 0xF8u, 7);
      *dest++ = widen((p >> 3) & 0xFCu, 3);
      *dest++ = widen((p << 3) & 0xF8u, 7);
      *dest++ = a != nullptr ? a[x] : constantAlpha;
    }
  }
}

// The buffer only grows, and growing does not keep its contents. A pointer from an earlier call
// may be dead after the next one, so fetch it again each time.
uint8_t* GlesSlideShowRenderer::pixelBuffer(size_t size) {
  if (size == 0) return nullptr;
  if (size > m_nPixelsSize || m_pPixels == nullptr) {
    // The new block is taken before the old one is freed, so a failed allocation leaves the old
    // buffer and its size valid.
    auto* grown = static_cast<uint8_t*>(BMalloc(size));
    if (grown == nullptr) return nullptr;
    if (m_pPixels != nullptr) BFree(m_pPixels);
    m_pPixels = grown;
    m_nPixelsSize = size;
  }
  return m_pPixels;
}

void GlesSlideShowRenderer::fillBlack(KrBitmapInfoHeader* dib) {
  if (dib != nullptr) DibFill16(dib, 0, 255, 1);
}

void GlesSlideShowRenderer::clearScreenPictures() {
  // Both pictures have to exist; with only one of them, neither is cleared.
  if (m_lpsi == nullptr || m_pBackDib == nullptr) return;
  fillBlack(m_lpsi);
  fillBlack(m_pBackDib);
}

int32_t GlesSlideShowRenderer::viewportY() const {
  // The target picture is the host's screen (the engine's screen size where
  // there is none yet): GL counts rows from the bottom, the slide's place
  // from the top.
  KrEngineContext* ctx = KrGetContext();
  float screenHeight = m_fHeight;
  if (m_lpsi != nullptr) {
    screenHeight = static_cast<float>(m_lpsi->biHeight);
  } else if (ctx != nullptr && ctx->m_nCurScreenHeight > 0) {
    screenHeight = static_cast<float>(ctx->m_nCurScreenHeight);
  }
  // On a screen 800 high, a slide 600 high placed 50 from the top starts at 800 - 600 - 50 = 150
  // from the bottom.
  return static_cast<int32_t>(screenHeight - m_fHeight - static_cast<float>(m_y));
}

void GlesSlideShowRenderer::notifyRedraw() {
  if (m_host.notifyRedraw == nullptr) return;
  m_host.notifyRedraw(m_host.context, m_hNotify, m_lpsi != nullptr ? m_lpsi->biWidth : 0,
                      m_lpsi != nullptr ? m_lpsi->biHeight : 0);
}

void GlesSlideShowRenderer::createTextureSlots() {
  // Frees the slots of an earlier call, which would leak otherwise.
  clearTextureSlots();
  for (KrDib*& slot : m_aSlot) slot = KrDibNew();
}

void GlesSlideShowRenderer::clearTextureSlots() {
  for (KrDib*& slot : m_aSlot) {
    delete slot;
    slot = nullptr;
  }
}

// The slot stays owned by the renderer, and clearTextureSlots deletes it. An index outside 0 to 3
// gives null.
KrDib* GlesSlideShowRenderer::textureSlot(int32_t index) {
  return index >= 0 && index < 4 ? m_aSlot[index] : nullptr;
}

// Loads the old slide into m_texBack. forceBack takes the whole back picture even for a layered
// effect; otherwise such an effect uses layer 1 if there is one. The layer is read at the back
// picture's width and height, so it has to have that size.
bool GlesSlideShowRenderer::setCurrentBackTexture(bool forceBack) {
  if (m_pBackDib == nullptr) return false;
  const int32_t width = m_pBackDib->biWidth, height = m_pBackDib->biHeight;
  const bool plain = SlideTransitionIsPlain(m_tEffect.sfType);
  // Three bytes per pixel with rows rounded up to four, so 5 pixels reserve 16 bytes although the
  // conversion writes 15.
  const size_t size =
      plain ? ((static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3)) * height
            : static_cast<size_t>(width) * height * 4;
  uint8_t* buffer = pixelBuffer(size);
  if (buffer == nullptr) return false;
  setTextureParameters(m_texBack);
  const KrBitmapInfoHeader* source =
      forceBack || plain || m_pLayerDib[1] == nullptr ? m_pBackDib : m_pLayerDib[1];
  convertRgb565(buffer, source, width, height);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, buffer);
  return true;
}

// Sources and targets are numbered differently: layer 1 goes to m_texBack, layer 0 to m_texFront,
// layer 3 to m_texLayer[0] and layer 2 to m_texLayer[1]. A plain effect, or a missing layer 0,
// loads the whole new slide and leaves the layer textures as they were.
bool GlesSlideShowRenderer::uploadSlideTextures() {
  if (m_pBackDib == nullptr || m_pNewDib == nullptr || m_texBack == -1) return false;
  const int32_t width = m_pBackDib->biWidth, height = m_pBackDib->biHeight;
  // A picture the GL cannot hold would upload as nothing: refuse it so that
  // the slide changes plainly.
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (width > maxSize || height > maxSize) return false;
  if (m_pNewDib->biWidth != width || m_pNewDib->biHeight != height || m_pNewDib->biBitCount != 16)
    return false;
  if (!setCurrentBackTexture(false)) return false;
  // Fetched only after the back texture is loaded, since this larger request may replace the
  // buffer. Overwriting it is fine: glTexImage2D has copied the pixels by the time it returns.
  uint8_t* buffer = pixelBuffer(static_cast<size_t>(width) * height * 4);
  if (buffer == nullptr) return false;
  setTextureParameters(m_texFront);
  if (SlideTransitionIsPlain(m_tEffect.sfType) || m_pLayerDib[0] == nullptr) {
    convertRgb565(buffer, m_pNewDib, width, height);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, buffer);
    return true;
  }
  convertRgb565(buffer, m_pLayerDib[0], width, height);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, buffer);

  setTextureParameters(m_texLayer[0]);
  if (m_pLayerDib[3] != nullptr) {
    if (m_aSlot[3] != nullptr) {
      convertRgb565Alpha(buffer, m_pLayerDib[3], width, height, m_aSlot[3]->maskBits(), 255);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
    } else {
      // Without a slot there is no mask; an RGB texture samples with alpha 1, so the layer is
      // opaque.
      convertRgb565(buffer, m_pLayerDib[3], width, height);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, buffer);
    }
  } else {
    // All zero bytes make a fully transparent layer, which replaces whatever an earlier slide left
    // in this texture.
    std::memset(buffer, 0, static_cast<size_t>(width) * height * 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
  }

  setTextureParameters(m_texLayer[1]);
  if (m_pLayerDib[2] == nullptr) {
    std::memset(buffer, 0, static_cast<size_t>(width) * height * 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
    return true;
  }
  convertRgb565Alpha(buffer, m_pLayerDib[2], width, height,
                     m_aSlot[2] != nullptr ? m_aSlot[2]->maskBits() : nullptr, 255);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
  return true;
}

// Builds the rotation by angle degrees about the axis (x, y, z), which need not have unit length,
// as a column-major 4x4 matrix. An angle of 0 gives the identity.
void GlesSlideShowRenderer::buildRotationMatrix(float angle, float x, float y, float z,
                                                float* out) {
  const float t = angle * 3.1415927f / 180.0f;
  const float s = std::sin(t), k = std::cos(t);
  const float len = std::sqrt(x * x + y * y + z * z);
  const float a[3] = {len > 0 ? x / len : 0, len > 0 ? y / len : 0, len > 0 ? z / len : 0};
  const float skew[3][3] = {{0, -a[2], a[1]}, {a[2], 0, -a[0]}, {-a[1], a[0], 0}};
  for (int i = 0; i < 16; ++i) out[i] = 0.0f;
  out[15] = 1.0f;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Column c, row r is out[c * 4 + r]. For 90 degrees about z, out[1] is 1 and out[4] is -1,
      // so the x axis turns onto y.
      out[c * 4 + r] = (1.0f - k) * a[r] * a[c] + (r == c ? k : 0.0f) + s * skew[r][c];
    }
  }
}

// Computes a * b for column-major matrices, so b acts on a vertex first. The product is built in
// tmp, which allows out to be a or b itself.
void GlesSlideShowRenderer::multiplyMatrix(const float* a, const float* b, float* out) {
  float tmp[16];
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + r] * b[c * 4 + k];
      tmp[c * 4 + r] = sum;
    }
  }
  std::memcpy(out, tmp, sizeof tmp);
}

// Each pointer and name is reset as it is released, so a second call, such as the destructor's
// after an explicit one, finds nothing left to free.
void GlesSlideShowRenderer::destroy() {
  freeScratch();
  freeShredTable();
  KrFree(m_pStepTable);
  m_pStepTable = nullptr;
  m_nStepTableCap = m_nStepTableLen = 0;
  delete m_pSlideBitmap;
  m_pSlideBitmap = nullptr;
  KrDibFreeBlock(&m_pBackDib);
  // These two pictures are only forgotten, not freed, unlike the back picture above.
  m_pNewDib = nullptr;
  m_lpsi = nullptr;
  clearTextureSlots();
  m_tEffect.nDuration = 200;
  for (int i = 0; i < 4; ++i) {
    // Only layers marked as owned are freed; the others are merely dropped.
    if (m_bLayerOwned[i]) KrDibFreeBlock(&m_pLayerDib[i]);
    m_pLayerDib[i] = nullptr;
    m_bLayerOwned[i] = false;
  }
  m_tEffect.sfType = 0;
  clearAnimation(true);
  m_tEffect.bAdvanceOnClick = 0;
  m_tEffect.nAfterTime = 0;
  m_tEffect.bAutoAdvance = 0;
  m_nIndex = -1;
  if (m_pPixels != nullptr) BFree(m_pPixels);
  m_pPixels = nullptr;
  m_nPixelsSize = 0;
  // m_texBack alone is tested for both textures, so the pair has to be created and dropped
  // together.
  if (m_texBack != -1) {
    const GLuint names[2] = {static_cast<GLuint>(m_texBack), static_cast<GLuint>(m_texFront)};
    glDeleteTextures(2, names);
    m_texBack = m_texFront = -1;
  }
  for (int32_t& layer : m_texLayer) {
    if (layer == -1) continue;
    const GLuint name = static_cast<GLuint>(layer);
    glDeleteTextures(1, &name);
    layer = -1;
  }
  // The shaders are detached while the program still exists, which is why the program is deleted
  // last.
  if (m_vertexShader != -1) {
    if (m_program != -1)
      glDetachShader(static_cast<GLuint>(m_program), static_cast<GLuint>(m_vertexShader));
    glDeleteShader(static_cast<GLuint>(m_vertexShader));
    m_vertexShader = -1;
  }
  if (m_fragmentShader != -1) {
    if (m_program != -1)
      glDetachShader(static_cast<GLuint>(m_program), static_cast<GLuint>(m_fragmentShader));
    glDeleteShader(static_cast<GLuint>(m_fragmentShader));
    m_fragmentShader = -1;
  }
  if (m_program != -1) {
    glDeleteProgram(static_cast<GLuint>(m_program));
    m_program = -1;
  }
}
