/*
 * Turns a page dictionary into a page that can be drawn and whose annotations can be edited.
 * PdfPageAttrs settles boxes, rotation and resources from the parent node and the dictionary, and
 * PdfPage keeps Annots, Contents and Thumb unresolved so that an edit knows which object to write
 * back. Drawing goes from display to displaySlice, which has makeBox work out the region, makeGfx
 * set up the interpreter, and then runs contents and annotations in the requested order. PdfObject
 * values are freed by hand throughout, on error and exception paths too.
 */
#include "pdf/doc/PdfPage.h"

#include "pdf/annot/PdfAnnot.h"

#include "pdf/base/PdfArray.h"
#include "pdf/annot/PdfAnnotKinds.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/gfx/PdfGfx.h"
#include "pdf/gfx/PdfOutputDevice.h"
#include "pdf/parse/PdfXRef.h"

namespace {

void SetBox(PdfBox* b, float x1, float y1, float x2, float y2) {
  b->x1 = x1;
  b->y1 = y1;
  b->x2 = x2;
  b->y2 = y2;
}

// Expects lo <= hi, which holds for the boxes here because readBox stores its corners in order.
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// The order matters: inherited values or defaults come first, the node's own entries replace them,
// and clipping to the media box comes last. The bleed, trim and art boxes are not taken from the
// parent.
PdfPageAttrs::PdfPageAttrs(const PdfPageAttrs* parent, PdfDict* dict) {
  if (parent != nullptr) {
    m_mediaBox = parent->m_mediaBox;
    m_cropBox = parent->m_cropBox;
    m_haveCropBox = parent->m_haveCropBox;
    m_rotate = parent->m_rotate;
    parent->m_resources.copy(&m_resources);
  } else {
    // Without a parent the page is US Letter, 612 by 792 points, until a MediaBox says otherwise.
    SetBox(&m_mediaBox, 0, 0, 612, 792);
    SetBox(&m_cropBox, 0, 0, 0, 0);
    m_haveCropBox = 0;
    m_rotate = 0;
    m_resources.initNull();
  }
  readBox(dict, "MediaBox", &m_mediaBox);
  if (readBox(dict, "CropBox", &m_cropBox)) {
    // No crop box here or in an ancestor: it follows this node's media box, which may differ from
    // the parent's. The flag stays 0, so children do the same with theirs.
    m_haveCropBox = 1;
  } else if (!m_haveCropBox) {
    m_cropBox = m_mediaBox;
  }
  if (m_haveCropBox) {
    // Compares sizes, not positions. With a media box of 0..612, a crop of -100..700 is 800 wide
    // and becomes 0..612, while 100..700 is only 600 wide, stays, and is cut to 100..612 by
    // clipBoxes below.
    if (m_cropBox.x2 - m_cropBox.x1 > m_mediaBox.x2 - m_mediaBox.x1) {
      m_cropBox.x1 = m_mediaBox.x1;
      m_cropBox.x2 = m_mediaBox.x2;
    }
    if (m_cropBox.y2 - m_cropBox.y1 > m_mediaBox.y2 - m_mediaBox.y1) {
      m_cropBox.y1 = m_mediaBox.y1;
      m_cropBox.y2 = m_mediaBox.y2;
    }
  }
  // The crop box is the default for these three; readBox leaves the copy alone when the entry is
  // absent or malformed.
  m_bleedBox = m_cropBox;
  readBox(dict, "BleedBox", &m_bleedBox);
  m_trimBox = m_cropBox;
  readBox(dict, "TrimBox", &m_trimBox);
  m_artBox = m_cropBox;
  readBox(dict, "ArtBox", &m_artBox);
  clipBoxes(&m_cropBox, &m_mediaBox);
  clipBoxes(&m_bleedBox, &m_mediaBox);
  clipBoxes(&m_trimBox, &m_mediaBox);
  clipBoxes(&m_artBox, &m_mediaBox);

  PdfObject obj;
  dict->lookup("Rotate", &obj);
  // Anything but an integer keeps the inherited rotation.
  if (obj.isInt()) m_rotate = obj.intg;
  obj.free();
  // Modulo keeps any 32-bit value in range without a long loop.
  m_rotate %= 360;
  // The remainder keeps the sign of the dividend, so -450 gives -90 and then 270. The result lies
  // in 0..359, which displaySlice relies on.
  if (m_rotate < 0) m_rotate += 360;

  dict->lookup("LastModified", &m_lastModified);
  dict->lookup("BoxColorInfo", &m_boxColorInfo);
  dict->lookup("Group", &m_group);
  dict->lookup("Metadata", &m_metadata);
  dict->lookup("PieceInfo", &m_pieceInfo);
  dict->lookup("SeparationInfo", &m_separationInfo);
  dict->lookup("Resources", &obj);
  // A Resources dictionary replaces the inherited one whole; the two are not merged. The plain
  // assignment hands the value to m_resources, so obj must not be freed in this branch.
  if (obj.isDict()) {
    m_resources.free();
    m_resources = obj;
  } else {
    obj.free();
  }
}

PdfPageAttrs::~PdfPageAttrs() {
  m_lastModified.free();
  m_boxColorInfo.free();
  m_group.free();
  m_metadata.free();
  m_pieceInfo.free();
  m_separationInfo.free();
  m_resources.free();
}

// Writes to `box` only after the four values have passed, so callers can preset it with a default.
bool PdfPageAttrs::readBox(PdfDict* dict, const char* key, PdfBox* box) {
  PdfObject arr;
  bool ok = false;
  dict->lookup(key, &arr);
  if (arr.isArray() && arr.array->getLength() == 4) {
    double v[4];
    ok = true;
    for (int32_t i = 0; i < 4; ++i) {
      PdfObject num;
      arr.array->get(i, &num);
      if (num.isNum()) {
        v[i] = num.getNum();
      } else {
        // The loop goes on so that each element is fetched and freed; v[i] stays unset but is not
        // read once ok is false.
        ok = false;
      }
      num.free();
    }
    if (ok && v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0) ok = false;
    if (ok) {
      // Any two opposite corners may be given: [612 792 0 0] is stored as 0 0 612 792.
      if (v[0] > v[2]) {
        double t = v[0];
        v[0] = v[2];
        v[2] = t;
      }
      if (v[1] > v[3]) {
        double t = v[1];
        v[1] = v[3];
        v[3] = t;
      }
      SetBox(box, static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
             static_cast<float>(v[3]));
    }
  }
  arr.free();
  return ok;
}

// Order within the box is kept. A box wholly outside collapses onto the edge: x 700..800 in a
// media box of 0..612 becomes 612..612, with zero width.
void PdfPageAttrs::clipBoxes(PdfBox* box, const PdfBox* mediaBox) {
  box->x1 = Clamp(box->x1, mediaBox->x1, mediaBox->x2);
  box->x2 = Clamp(box->x2, mediaBox->x1, mediaBox->x2);
  box->y1 = Clamp(box->y1, mediaBox->y1, mediaBox->y2);
  box->y2 = Clamp(box->y2, mediaBox->y1, mediaBox->y2);
}

// The NF lookups keep references as they are, because addAnnot and removeAnnot choose between
// rewriting the array object and rewriting the page by testing m_annots.isRef().
PdfPage::PdfPage(PdfXRef* xref, int32_t num, PdfDict* pageDict, int32_t refNum, int32_t refGen,
                 PdfPageAttrs* attrs)
    : m_xref(xref), m_refNum(refNum), m_refGen(refGen), m_num(num), m_attrs(attrs), m_ok(1) {
  for (float& v : m_visibleRect) v = 0;
  m_pageDict.initDictRef(pageDict);
  pageDict->lookupNF("Annots", &m_annots);
  pageDict->lookupNF("Contents", &m_contents);
  pageDict->lookupNF("Thumb", &m_thumb);
  // An Annots of the wrong type fails the page and drops its contents as well. A bad Contents also
  // clears m_ok, whereas a bad Thumb below is merely dropped.
  if (!(m_annots.isRef() || m_annots.isArray() || m_annots.isNull())) {
    m_annots.free();
    m_annots.initNull();
    m_contents.free();
    m_contents.initNull();
    m_ok = 0;
  }
  if (!(m_contents.isRef() || m_contents.isArray() || m_contents.isNull())) {
    m_contents.free();
    m_contents.initNull();
    m_ok = 0;
  }
  if (!(m_thumb.isStream() || m_thumb.isNull() || m_thumb.isRef())) {
    m_thumb.free();
    m_thumb.initNull();
  }
}

PdfPage::~PdfPage() {
  delete m_annotList;
  delete m_attrs;
  m_pageDict.free();
  m_annots.free();
  m_contents.free();
  m_thumb.free();
}

PdfObject* PdfPage::getAnnotsObject(PdfObject* dst) { return m_annots.fetch(m_xref, dst); }

// `catalog` is used only by the call that builds the list. A failed allocation is not remembered,
// so the next call tries again.
PdfPageAnnots* PdfPage::getAnnots(PdfCatalog* catalog) {
  if (m_annotList == nullptr) {
    m_annotList = new PdfPageAnnots(m_xref, catalog, &m_annots);
    if (m_annotList == nullptr) PdfSetError(-1);
  }
  return m_annotList;
}

bool PdfPage::addAnnot(PdfAnnot* annot, PdfCatalog* catalog) {
  if (annot == nullptr || annot->refNum() <= 0 || m_xref == nullptr) return false;
  // The list has to be read before the array changes. Built afterwards, it would already hold the
  // new annotation, and the append below would list it twice.
  getAnnots(catalog);
  PdfDict* page = getPageDict();
  PdfObject ref;
  ref.initRef(annot->refNum(), annot->refGen());
  // Three cases: no Annots, where an array object is made and the page points to it; a reference,
  // where only the array object is rewritten; and a direct array, where the page itself is
  // rewritten.
  if (m_annots.isNull()) {
    // A new Annots array, an object of its own.
    PdfObject array;
    array.initArray(m_xref);
    if (!array.isArray()) return false;
    array.array->add(&ref);
    int32_t num = 0, gen = 0;
    const bool added = m_xref->addObject(&array, &num, &gen);
    array.free();
    if (!added) return false;
    m_annots.initRef(num, gen);
    PdfObject value;
    page->set("Annots", value.initRef(num, gen));
    m_xref->setObject(&m_pageDict, m_refNum, m_refGen);
  } else {
    PdfObject array;
    m_annots.fetch(m_xref, &array);
    if (!array.isArray()) {
      array.free();
      return false;
    }
    array.array->add(&ref);
    if (m_annots.isRef()) {
      m_xref->setObject(&array, m_annots.ref.num, m_annots.ref.gen);
    } else {
      // A direct array is held both in m_annots and in the page dictionary, so both receive the
      // extended copy before the page object is stored.
      m_annots.free();
      array.copy(&m_annots);
      PdfObject value;
      page->set("Annots", array.copy(&value));
      m_xref->setObject(&m_pageDict, m_refNum, m_refGen);
    }
    array.free();
  }
  // The list is null when it could not be allocated; the annotation is still entered in the file's
  // array.
  if (m_annotList != nullptr) m_annotList->append(annot);
  PdfObject pageRef;
  pageRef.initRef(m_refNum, m_refGen);
  annot->setPage(&pageRef, m_num);
  return true;
}

// Rebuilds the array without the annotation instead of deleting in place. The remaining entries
// keep their order, which is also the order of drawing.
void PdfPage::removeAnnot(int32_t num, int32_t gen) {
  if (m_xref == nullptr || num <= 0) return;
  if (m_annotList != nullptr) m_annotList->removeByRef(num, gen);
  m_xref->setEntry(num, 0, 0, false);
  PdfObject array;
  m_annots.fetch(m_xref, &array);
  if (!array.isArray()) {
    array.free();
    return;
  }
  // Annots without the annotation: the array object, or (a direct array)
  // the page's own entry.
  PdfObject kept;
  kept.initArray(m_xref);
  for (int32_t i = 0; i < array.array->getLength() && kept.isArray(); ++i) {
    PdfObject e;
    array.array->getNF(i, &e);
    // Both number and generation must match; a dropped entry is freed here because it is not
    // passed on to `kept`.
    if (e.isRef() && e.ref.num == num && e.ref.gen == gen) {
      e.free();
      continue;
    }
    kept.array->add(&e);
  }
  array.free();
  if (!kept.isArray()) return;
  PdfDict* page = getPageDict();
  if (kept.array->getLength() > 0) {
    if (m_annots.isRef()) {
      m_xref->setObject(&kept, m_annots.ref.num, m_annots.ref.gen);
    } else {
      m_annots.free();
      kept.copy(&m_annots);
      PdfObject value;
      page->set("Annots", kept.copy(&value));
      m_xref->setObject(&m_pageDict, m_refNum, m_refGen);
    }
    kept.free();
    return;
  }
  kept.free();
  // Nothing is left, so the array object's entry is freed too. This must precede m_annots.free(),
  // since it reads the reference stored there.
  if (m_annots.isRef()) m_xref->setEntry(m_annots.ref.num, 0, 0, false);
  // A list lent out earlier by getAnnots is gone after this; callers must not keep it across a
  // removal.
  delete m_annotList;
  m_annotList = nullptr;
  m_annots.free();
  m_annots.initNull();
  page->erase("Annots");
  m_xref->setObject(&m_pageDict, m_refNum, m_refGen);
}

PdfLinks::~PdfLinks() {
  for (int32_t i = 0; i < m_count; ++i) m_links[i]->release();
  PdfMem::free(m_links);
}

bool PdfLinks::add(PdfAnnot* link) {
  if (m_count == m_capacity) {
    // The count is widened before 16 is added, so the sum cannot overflow 32 bits. The result goes
    // through `grown` so that m_links is not lost on failure.
    void* grown = PdfMem::reallocArray(m_links, int64_t(m_capacity) + 16, sizeof(PdfAnnot*));
    if (grown == nullptr) {
      PdfSetError(-1);
      return false;
    }
    m_links = static_cast<PdfAnnot**>(grown);
    m_capacity += 16;
  }
  // The reference is taken only once there is room, so a failed add leaves nothing to release.
  link->addRef();
  m_links[m_count++] = link;
  return true;
}

PdfLinks* PdfPage::getLinks(PdfCatalog* catalog) {
  auto* links = new PdfLinks();
  if (links == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  const PdfPageAnnots* annots = getAnnots(catalog);
  for (int32_t i = 0; annots != nullptr && i < annots->getCount(); ++i) {
    PdfAnnot* a = annots->get(i);
    // When the list cannot grow, the links gathered so far are still returned, with the error word
    // set by add.
    if (a != nullptr && a->kind() == kPdfAnnotLink && !links->add(a)) break;
  }
  return links;
}

PdfObject* PdfPage::getContents(PdfObject* dst) { return m_contents.fetch(m_xref, dst); }

// ---- display -------------------------------------------------------------------

void PdfPage::makeBox(float hDPI, float vDPI, int32_t r, bool useMediaBox, bool u, int32_t sliceX,
                      int32_t sliceY, int32_t sliceW, int32_t sliceH, PdfBox* box, bool* crop) {
  const PdfBox* mediaBox = getMediaBox();
  const PdfBox* cropBox = getCropBox();
  const PdfBox& base = useMediaBox ? *mediaBox : *cropBox;
  if (sliceW >= 0 && sliceH >= 0) {
    // Points per device pixel. At 144 DPI the factor is 0.5, so a slice at pixel 100 that is 200
    // wide covers 50 to 150 points from the edge of the base box.
    float kx = 72 / hDPI, ky = 72 / vDPI;
    float sx = static_cast<float>(sliceX), sy = static_cast<float>(sliceY);
    float sw = static_cast<float>(sliceW), sh = static_cast<float>(sliceH);
    // At 90 and 270 the device's y axis runs along the page's x axis, hence ky and sy in the x
    // coordinates and kx and sx in the y coordinates.
    if (r == 90) {
      if (u) {
        box->x1 = base.x1 + ky * sy;
        box->x2 = base.x1 + ky * (sy + sh);
      } else {
        box->x1 = base.x2 - ky * (sy + sh);
        box->x2 = base.x2 - ky * sy;
      }
      box->y1 = base.y1 + kx * sx;
      box->y2 = base.y1 + kx * (sx + sw);
    } else if (r == 180) {
      box->x1 = base.x2 - kx * (sx + sw);
      box->x2 = base.x2 - kx * sx;
      if (u) {
        box->y1 = base.y1 + ky * sy;
        box->y2 = base.y1 + ky * (sy + sh);
      } else {
        box->y1 = base.y2 - ky * (sy + sh);
        box->y2 = base.y2 - ky * sy;
      }
    } else if (r == 270) {
      if (u) {
        box->x1 = base.x2 - ky * (sy + sh);
        box->x2 = base.x2 - ky * sy;
      } else {
        box->x1 = base.x1 + ky * sy;
        box->x2 = base.x1 + ky * (sy + sh);
      }
      box->y1 = base.y2 - kx * (sx + sw);
      box->y2 = base.y2 - kx * sx;
    } else {
      box->x1 = base.x1 + kx * sx;
      box->x2 = base.x1 + kx * (sx + sw);
      // With `u` set, device rows count from the top: at 72 DPI, rows 0 to 100 of a page with y2 =
      // 792 give y 692..792. Otherwise they count up from y1. Rotations other than 90, 180 and 270
      // end up in this branch.
      if (u) {
        box->y1 = base.y2 - ky * (sy + sh);
        box->y2 = base.y2 - ky * sy;
      } else {
        box->y1 = base.y1 + ky * sy;
        box->y2 = base.y1 + ky * (sy + sh);
      }
    }
  } else {
    *box = base;
    // The region is the crop box itself, so clipping to it would remove nothing.
    if (!useMediaBox) *crop = false;
  }
  float* v = m_visibleRect;
  // A quarter turn swaps the axes, so the first and third values are measured along the page's y.
  bool turned = r == 90 || r == 270;
  v[0] = (turned ? cropBox->y1 : cropBox->x1) + 72.0f * sliceX / hDPI;
  v[1] = (turned ? cropBox->x1 : cropBox->y1) + 72.0f * sliceY / vDPI;
  v[2] = v[0] + 72.0f * sliceW / hDPI;
  v[3] = v[1] + 72.0f * sliceH / vDPI;
  float farX = turned ? cropBox->y2 : cropBox->x2;
  float farY = turned ? cropBox->x2 : cropBox->y2;
  // At 72 DPI, a slice from 500 that is 200 wide would end at 700; a crop box ending at 612 limits
  // it to 612.
  if (v[2] > farX) v[2] = farX;
  if (v[3] > farY) v[3] = farY;
}

PdfGfx* PdfPage::makeGfx(PdfOutputDevice* out, float hDPI, float vDPI, int32_t r, const PdfBox* box,
                         bool crop, PdfCatalog* catalog, PdfAbortCheckFn abortCheck,
                         void* abortData) {
  PdfGfx* gfx = new PdfGfx();
  if (gfx == nullptr) return nullptr;
  const PdfBox* cropBox = getCropBox();
  float boxArr[4] = {box->x1, box->y1, box->x2, box->y2};
  float clipArr[4] = {cropBox->x1, cropBox->y1, cropBox->x2, cropBox->y2};
  try {
    // m_visibleRect is passed along here, so makeBox must have run for this display first.
    gfx->initPage(m_xref, out, m_num, m_attrs->getResourceDict(), catalog, hDPI, vDPI, boxArr,
                  crop ? clipArr : nullptr, r, abortCheck, abortData, m_visibleRect);
  } catch (...) {
    delete gfx;
    throw;
  }
  if (!gfx->isOk()) {
    delete gfx;
    return nullptr;
  }
  return gfx;
}

int32_t PdfPage::display(PdfOutputDevice* out, float hDPI, float vDPI, int32_t rotate,
                         bool useMediaBox, bool crop, bool printing, bool skipAnnots,
                         bool annotsOnly, bool markupFirst, PdfCatalog* catalog,
                         PdfAbortCheckFn abortCheck, void* abortData, PdfAnnotFilter annotFilter,
                         void* filterData) {
  // The negative width and height select the whole page in makeBox.
  return displaySlice(out, hDPI, vDPI, rotate, useMediaBox, crop, -1, -1, -1, -1, printing,
                      skipAnnots, annotsOnly, markupFirst, catalog, abortCheck, abortData,
                      annotFilter, filterData);
}

int32_t PdfPage::displaySlice(PdfOutputDevice* out, float hDPI, float vDPI, int32_t rotate,
                              bool useMediaBox, bool crop, int32_t sliceX, int32_t sliceY,
                              int32_t sliceW, int32_t sliceH, bool printing, bool skipAnnots,
                              bool annotsOnly, bool markupFirst, PdfCatalog* catalog,
                              PdfAbortCheckFn abortCheck, void* abortData,
                              PdfAnnotFilter annotFilter, void* filterData) {
  if (!out->checkPageSlice(this, hDPI, vDPI, rotate, useMediaBox, crop, sliceX, sliceY, sliceW,
                           sliceH, printing, catalog, abortCheck, abortData)) {
    return 0;
  }
  // One correction is enough for `rotate` from -360 to 360, as the page's own value is 0..359: 270
  // + 180 = 450 becomes 90.
  int32_t r = getRotate() + rotate;
  if (r >= 360) {
    r -= 360;
  } else if (r < 0) {
    r += 360;
  }
  PdfBox box;
  makeBox(hDPI, vDPI, r, useMediaBox, out->isTopDown(), sliceX, sliceY, sliceW, sliceH, &box,
          &crop);
  PdfGfx* gfx = makeGfx(out, hDPI, vDPI, r, &box, crop, catalog, abortCheck, abortData);
  if (gfx == nullptr) return 0;
  int32_t result = 0;
  PdfObject contents;
  // A page without contents leaves result at 0, though its annotations may still be drawn.
  auto runContents = [&]() {
    getContents(&contents);
    if (contents.isNull()) return;
    gfx->saveGraphicsState();
    result = gfx->runContent(&contents, true);
    if (result == 1) gfx->restoreGraphicsState();
  };
  // Annotations: a list made for this display; each pass draws the shown
  // annotations in their order (which = 1 highlights only, 2 all others, 0
  // every one) and ends with the device's flush.
  PdfPageAnnots* annots = nullptr;
  // The list is made by the first pass and shared by the second. It is separate from the one
  // getAnnots keeps.
  auto annotPass = [&](int32_t which) {
    if (annots == nullptr) {
      annots = new PdfPageAnnots(m_xref, catalog, &m_annots);
      if (annots == nullptr) PdfSetError(-1);
    }
    const int32_t n = annots != nullptr ? annots->getCount() : 0;
    for (int32_t i = 0; i < n; ++i) {
      PdfAnnot* a = annots->get(i);
      const bool highlight = a->kind() == kPdfAnnotHighlight;
      if ((which == 1 && !highlight) || (which == 2 && highlight)) continue;
      if (annotFilter != nullptr && !annotFilter(a, filterData)) continue;
      // Saving and restoring around each annotation keeps its state changes from reaching the next
      // one.
      gfx->saveGraphicsState();
      a->draw(gfx, printing);
      gfx->restoreGraphicsState();
    }
    out->flush();
  };
  try {
    // Highlights go beneath the contents and the other annotations on top. This branch does not
    // consult annotsOnly or skipAnnots.
    if (markupFirst) {
      annotPass(1);
      runContents();
      annotPass(2);
    } else {
      if (!annotsOnly) runContents();
      // annotsOnly wins over skipAnnots: with both set, the annotations are drawn and the contents
      // are not.
      if (annotsOnly || !skipAnnots) annotPass(0);
    }
  } catch (...) {
    // Drawing may throw; the three objects are released and the exception goes on to the caller.
    delete annots;
    contents.free();
    delete gfx;
    throw;
  }
  delete annots;
  contents.free();
  delete gfx;
  return result;
}
