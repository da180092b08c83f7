// A soft mask of the graphics state: the items of its mask group (each
// holding one reference for the mask) and whether it masks by alpha or by
// luminosity, the backdrop a luminosity mask starts from and the transfer
// table its values go through. Shared by the saved device states through a
// count.
#pragma once

#include "pdf/base/PdfMem.h"
#include "pdf/render/PdfDisplayItem.h"

struct PdfSoftMask : PdfHeapObject {
  int32_t refs = 1;
  bool alpha = false;
  uint32_t backdrop = 0xFF000000u;  // opaque RGB
  uint8_t* transfer = nullptr;      // owned (PdfMem), 256 entries, or null
  PdfItemList items;

  static void release(PdfSoftMask* m) {
    if (m == nullptr || --m->refs > 0) return;
    for (unsigned i = 0; i < m->items.size(); ++i) PdfDisplayItem::releaseShared(m->items[i]);
    PdfMem::free(m->transfer);
    delete m;
  }
};
