/*
 * Owns a page's recorded items and draws them in order, making a clip that neighbours share only
 * once.
 */
#include "pdf/render/PdfDisplayList.h"

#include <new>

PdfDisplayList::~PdfDisplayList() {
  for (unsigned i = 0; i < m_items.size(); ++i) delete m_items[i];
}

// The list owns the item from here on, so a pointer may be appended only once and not used after a
// failure.
void PdfDisplayList::append(PdfDisplayItem* item) {
  if (item == nullptr) return;
  try {
    m_items.add(item);
  } catch (const std::bad_alloc&) {
    delete item;
  }
}

int64_t PdfDisplayList::byteSize() const {
  int64_t n =
      static_cast<int64_t>(sizeof(*this)) + int64_t(m_items.size()) * int64_t(sizeof(void*));
  for (unsigned i = 0; i < m_items.size(); ++i) n += m_items[i]->byteSize();
  return n;
}

void PdfDisplayList::draw(const PdfRenderContext& ctx) const {
  PdfSharedClipRun run(ctx);
  for (unsigned i = 0; i < m_items.size(); ++i) {
    run.before(m_items[i], i + 1 < m_items.size() ? m_items[i + 1] : nullptr);
    m_items[i]->draw(ctx);
  }
}
