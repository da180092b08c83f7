/*
 * Fills one slot per picture on demand in a single shared object, which keeps ownership: a pointer
 * from image() dies at the next release() or setResourceFolder().
 */
#include "sheet/filter/FilterButtonImages.h"

#include "common/context/KrFileSystem.h"
#include "image/KrDib.h"

namespace {
const char* const kNames[2] = {"sheet_btn_filter_more_normal.png",
                               "sheet_btn_filter_more_pressed.png"};
}

FilterButtonImages::FilterButtonImages() = default;
FilterButtonImages::~FilterButtonImages() = default;

FilterButtonImages& FilterButtonImages::instance() {
  static FilterButtonImages images;
  return images;
}

void FilterButtonImages::setResourceFolder(const std::string& folder) {
  m_folder = folder;
  release();
}

KrDib* FilterButtonImages::image(int32_t index) {
  if (index < 0 || index > 1) return nullptr;
  // Marked before loading, so a missing or undecodable file costs one attempt, not one per call,
  // until release() clears the mark.
  if (!m_tried[index]) {
    m_tried[index] = true;
    // "res" gives "res/" plus the name; an empty folder gives the bare name, not a path from the
    // root.
    const std::string path = (m_folder.empty() ? std::string() : m_folder + "/") + kNames[index];
    if (KrFileExists(path.c_str()) != 0) {
      std::unique_ptr<KrDib> dib(KrDibNew());
      if (dib != nullptr && dib->decodeFile(path.c_str(), 0, 0, 0, 100, nullptr, nullptr) == 1)
        m_images[index] = std::move(dib);
    }
  }
  return m_images[index].get();
}

void FilterButtonImages::release() {
  for (int i = 0; i < 2; ++i) {
    m_images[i].reset();
    m_tried[i] = false;
  }
}
