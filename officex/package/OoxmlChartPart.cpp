/*
 * Turns a chart into a picture by calling an installed renderer, and can save that picture as a
 * JPEG file. Requests for a picture go through loadPicture, which prefers a kept bitmap and
 * otherwise draws. The renderer is shared by all chart objects and must be installed before the
 * first drawing, or loading fails unless a bitmap is already kept. The object remembers the path
 * of its saved file so that the destructor can delete it.
 */
#include "officex/package/OoxmlChartPart.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "common/context/KrEngineContext.h"
#include "common/context/KrFileSystem.h"
#include "common/context/KrHeap.h"
#include "common/services/KrUnits.h"
#include "image/ImageKind.h"
#include "image/KrDib.h"
#include "image/KrPictureTarget.h"

namespace {

// Atomic, so installing a renderer on one thread while another draws is no data race.
std::atomic<OoxmlChartPart::Renderer> g_renderer{nullptr};

constexpr size_t kPathCapacity = 512;

}  // namespace

void OoxmlChartPart::setRenderer(Renderer renderer) { g_renderer.store(renderer); }

OoxmlChartPart::OoxmlChartPart(OoxmlPackage* package, const char* sourcePartName,
                               const char* relationshipId)
    : m_pPackage(package), m_strSourcePartName(sourcePartName), m_strRelationshipId(relationshipId) {}

OoxmlChartPart::~OoxmlChartPart() {
  // The fallback picture lives only as long as the chart.
  if (m_pSavedPath) std::remove(m_pSavedPath);
  KrFree(m_pSavedPath);
  m_pSavedPath = nullptr;
}

// Forgets the path without deleting the file, so the file survives this object and becomes the
// caller's to remove.
int32_t OoxmlChartPart::takeOwned() {
  KrFree(m_pSavedPath);
  m_pSavedPath = nullptr;
  return 1;
}

bool OoxmlChartPart::renderChart(KrPictureTarget* target, KrDib* image) {
  // Loaded once, so the null test and the call see the same pointer.
  const Renderer renderer = g_renderer.load();
  return renderer != nullptr && renderer(this, target, image);
}

bool OoxmlChartPart::loadPicture(KrPictureTarget* target, KrDib* image, int32_t cache) {
  if (!image) return false;
  if (!cache) {
    KrFree(m_pSavedPath);
    m_pSavedPath = nullptr;
  }
  if (m_pOwned) return (cache ? copyDibTo(image) : image->copy(m_pOwned, 0, 1)) != 0;
  const bool ok = renderChart(target, image);
  // A failed drawing is not kept, so the next request tries again.
  if (ok && cache) setDib(image);
  return ok;
}

// Without toFile the answer is null even on success, and only *value tells the outcome. With
// toFile, *value already holds the size if saving fails later.
uint8_t* OoxmlChartPart::getData(int32_t* value, bool toFile) {
  if (value) *value = 0;
  KrEngineContext* ctx = KrGetContext();
  const int32_t dpi = ctx && ctx->m_nResolution ? ctx->m_nResolution : 96;
  // The box in pixels at 100 percent.
  KrPictureTarget target;
  target.left = KrLogToPixel(m_box[0], dpi, 10000);
  target.top = KrLogToPixel(m_box[1], dpi, 10000);
  target.right = KrLogToPixel(m_box[2], dpi, 10000);
  target.bottom = KrLogToPixel(m_box[3], dpi, 10000);
  KrDib image;
  if (!loadPicture(&target, &image, 0) || !image.dib()) return nullptr;
  if (value) *value = image.dibSize();
  if (!toFile) return nullptr;
  // The engine's own temporary folder when there is one.
  const char* temp = ctx && ctx->m_bTempFolderCreated ? ctx->m_szEngineTempFolder : KrGetTempDir();
  const char* id = m_strRelationshipId.latin1();
  // The id becomes part of a file name, and a separator in it would lead to another folder.
  if (!temp || !*temp || !id || std::strchr(id, '/') || std::strchr(id, '\\')) return nullptr;
  auto* path = static_cast<char*>(KrMalloc(static_cast<int32_t>(kPathCapacity)));
  if (!path) return nullptr;
  const int n = std::snprintf(path, kPathCapacity, "%s/%s_chart.jpeg", temp, id);
  int32_t w = 0, h = 0;
  // snprintf answers the length it needed, so 512 or more means the path was cut short.
  if (n < 0 || static_cast<size_t>(n) >= kPathCapacity ||
      !image.saveToFile(path, &w, &h, kImageJpeg)) {
    KrFree(path);
    return nullptr;
  }
  if (m_pSavedPath && std::strcmp(m_pSavedPath, path) != 0) std::remove(m_pSavedPath);
  KrFree(m_pSavedPath);
  // The caller gets its own copy; the object keeps the path to know the file.
  const size_t len = std::strlen(path) + 1;
  m_pSavedPath = static_cast<char*>(KrMalloc(static_cast<int32_t>(len)));
  // If this copy cannot be allocated the caller still gets the path, but the destructor will not
  // delete the file.
  if (m_pSavedPath) std::memcpy(m_pSavedPath, path, len);
  return reinterpret_cast<uint8_t*>(path);
}
