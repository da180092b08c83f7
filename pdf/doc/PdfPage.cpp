#include "pdf/doc/PdfPage.h"

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"

namespace {

void SetBox(PdfBox* b, float x1, float y1, float x2, float y2) {
  b->x1 = x1;
  b->y1 = y1;
  b->x2 = x2;
  b->y2 = y2;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

PdfPageAttrs::PdfPageAttrs(const PdfPageAttrs* parent, PdfDict* dict) {
  if (parent != nullptr) {
    m_mediaBox = parent->m_mediaBox;
    m_cropBox = parent->m_cropBox;
    m_haveCropBox = parent->m_haveCropBox;
    m_rotate = parent->m_rotate;
    parent->m_resources.copy(&m_resources);
  } else {
    SetBox(&m_mediaBox, 0, 0, 612, 792);
    SetBox(&m_cropBox, 0, 0, 0, 0);
    m_haveCropBox = 0;
    m_rotate = 0;
    m_resources.initNull();
  }
  readBox(dict, "MediaBox", &m_mediaBox);
  if (readBox(dict, "CropBox", &m_cropBox)) {
    m_haveCropBox = 1;
  } else if (!m_haveCropBox) {
    m_cropBox = m_mediaBox;
  }
  if (m_haveCropBox) {
    if (m_cropBox.x2 - m_cropBox.x1 > m_mediaBox.x2 - m_mediaBox.x1) {
      m_cropBox.x1 = m_mediaBox.x1;
      m_cropBox.x2 = m_mediaBox.x2;
    }
    if (m_cropBox.y2 - m_cropBox.y1 > m_mediaBox.y2 - m_mediaBox.y1) {
      m_cropBox.y1 = m_mediaBox.y1;
      m_cropBox.y2 = m_mediaBox.y2;
    }
  }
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
  if (obj.isInt()) m_rotate = obj.intg;
  obj.free();
  // Modulo keeps any 32-bit value in range without a long loop.
  m_rotate %= 360;
  if (m_rotate < 0) m_rotate += 360;

  dict->lookup("LastModified", &m_lastModified);
  dict->lookup("BoxColorInfo", &m_boxColorInfo);
  dict->lookup("Group", &m_group);
  dict->lookup("Metadata", &m_metadata);
  dict->lookup("PieceInfo", &m_pieceInfo);
  dict->lookup("SeparationInfo", &m_separationInfo);
  dict->lookup("Resources", &obj);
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
        ok = false;
      }
      num.free();
    }
    if (ok && v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0) ok = false;
    if (ok) {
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

void PdfPageAttrs::clipBoxes(PdfBox* box, const PdfBox* mediaBox) {
  box->x1 = Clamp(box->x1, mediaBox->x1, mediaBox->x2);
  box->x2 = Clamp(box->x2, mediaBox->x1, mediaBox->x2);
  box->y1 = Clamp(box->y1, mediaBox->y1, mediaBox->y2);
  box->y2 = Clamp(box->y2, mediaBox->y1, mediaBox->y2);
}

PdfPage::PdfPage(PdfXRef* xref, int32_t num, PdfDict* pageDict, int32_t refNum, int32_t refGen,
                 PdfPageAttrs* attrs)
    : m_xref(xref), m_refNum(refNum), m_refGen(refGen), m_num(num), m_attrs(attrs), m_ok(1) {
  for (float& v : m_visibleRect) v = 0;
  m_pageDict.initDictRef(pageDict);
  pageDict->lookupNF("Annots", &m_annots);
  pageDict->lookupNF("Contents", &m_contents);
  pageDict->lookupNF("Thumb", &m_thumb);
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
  delete m_attrs;
  m_pageDict.free();
  m_annots.free();
  m_contents.free();
  m_thumb.free();
}

PdfObject* PdfPage::getAnnots(PdfObject* dst) { return m_annots.fetch(m_xref, dst); }

PdfObject* PdfPage::getContents(PdfObject* dst) { return m_contents.fetch(m_xref, dst); }
