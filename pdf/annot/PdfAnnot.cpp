#include "pdf/annot/PdfAnnot.h"

#include <cstring>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"

namespace {

using Obj = PdfObjectHolder;

struct KindName {
  const char* name;
  int32_t kind;
};

constexpr KindName kKinds[] = {
    {"Highlight", kPdfAnnotHighlight}, {"Underline", kPdfAnnotUnderline},
    {"Polygon", kPdfAnnotPolygon},     {"PolyLine", kPdfAnnotPolyLine},
    {"Link", kPdfAnnotLink},           {"FreeText", kPdfAnnotFreeText},
    {"Squiggly", kPdfAnnotSquiggly},   {"StrikeOut", kPdfAnnotStrikeOut},
    {"Stamp", kPdfAnnotStamp},         {"Caret", kPdfAnnotCaret},
    {"Ink", kPdfAnnotInk},             {"Popup", kPdfAnnotPopup},
    {"FileAttachment", kPdfAnnotFileAttachment},
    {"Sound", kPdfAnnotSound},         {"Movie", kPdfAnnotMovie},
    {"Widget", kPdfAnnotWidget},       {"Screen", kPdfAnnotScreen},
    {"3D", kPdfAnnot3D},               {"Text", kPdfAnnotText},
    {"Line", kPdfAnnotLine},           {"Square", kPdfAnnotSquare},
    {"Circle", kPdfAnnotCircle},
};

// Up to `n` numbers of an array into `out`; the count read (non-numbers stop).
int32_t ReadNumbers(PdfObject* array, float* out, int32_t n) {
  if (!array->isArray()) return 0;
  const int32_t len = array->array->getLength();
  int32_t i = 0;
  for (; i < n && i < len; ++i) {
    Obj e;
    array->array->get(i, e.get());
    if (!e->isNum()) break;
    out[i] = static_cast<float>(e->getNum());
  }
  return i;
}

}  // namespace

int32_t PdfAnnotKindOf(const char* subtype) {
  if (subtype == nullptr) return kPdfAnnotOther;
  for (const KindName& k : kKinds) {
    if (std::strcmp(k.name, subtype) == 0) return k.kind;
  }
  return kPdfAnnotOther;
}

PdfAnnot::PdfAnnot(PdfXRef* xref, PdfDict* dict, const PdfObject* ref) {
  (void)xref;
  m_appearance.initNull();
  if (dict == nullptr) return;
  if (ref != nullptr && ref->isRef()) m_refNum = ref->ref.num, m_refGen = ref->ref.gen;
  Obj o;
  dict->lookup("Subtype", o.get());
  if (o->isName()) m_kind = PdfAnnotKindOf(o->name);
  o->free();
  o->initNull();
  dict->lookup("F", o.get());
  if (o->isInt() && o->intg > 0) m_flags = static_cast<uint32_t>(o->intg);
  o->free();
  o->initNull();
  dict->lookup("Rect", o.get());
  float r[4];
  if (ReadNumbers(o.get(), r, 4) == 4) {
    m_rect[0] = r[0] < r[2] ? r[0] : r[2];
    m_rect[2] = r[0] < r[2] ? r[2] : r[0];
    m_rect[1] = r[1] < r[3] ? r[1] : r[3];
    m_rect[3] = r[1] < r[3] ? r[3] : r[1];
    m_ok = 1;
  }
  o->free();
  o->initNull();
  dict->lookup("C", o.get());
  m_colorCount = ReadNumbers(o.get(), m_color, 4);
  readBorder(dict);
  readAppearance(dict);
}

PdfAnnot::~PdfAnnot() { m_appearance.free(); }

void PdfAnnot::decRef() {
  if (--m_refCount <= 0) delete this;
}

void PdfAnnot::readBorder(PdfDict* dict) {
  // "BS" (width, style, dash) wins over the older "Border" array.
  Obj bs;
  dict->lookup("BS", bs.get());
  if (bs->isDict()) {
    Obj w, s, d;
    bs->dict->lookup("W", w.get());
    m_border.width = w->isNum() ? static_cast<float>(w->getNum()) : 1.0f;
    bs->dict->lookup("S", s.get());
    if (s->isName("D")) m_border.style = 1;
    if (s->isName("U")) m_border.style = 4;
    bs->dict->lookup("D", d.get());
    m_border.dashLength = ReadNumbers(d.get(), m_dash, 8);
    if (m_border.style == 1 && m_border.dashLength == 0) m_dash[0] = 3, m_border.dashLength = 1;
    m_hasBorder = 1;
  } else {
    Obj b;
    dict->lookup("Border", b.get());
    float v[3];
    if (ReadNumbers(b.get(), v, 3) == 3) {
      m_border.width = v[2];
      m_hasBorder = 1;
      if (b->array->getLength() > 3) {
        Obj d;
        b->array->get(3, d.get());
        m_border.dashLength = ReadNumbers(d.get(), m_dash, 8);
        if (m_border.dashLength > 0) m_border.style = 1;
      }
    }
  }
  if (m_border.width < 0) m_border.width = 0;
  m_border.dash = m_dash;
}

void PdfAnnot::readAppearance(PdfDict* dict) {
  Obj ap;
  dict->lookup("AP", ap.get());
  if (!ap->isDict()) return;
  Obj normal;
  ap->dict->lookup("N", normal.get());
  if (normal->isStream()) {
    normal->copy(&m_appearance);
    return;
  }
  if (!normal->isDict()) return;
  // Appearance states: "AS" names the one shown.
  Obj state;
  dict->lookup("AS", state.get());
  if (!state->isName()) return;
  Obj chosen;
  normal->dict->lookup(state->name, chosen.get());
  if (chosen->isStream()) chosen->copy(&m_appearance);
}

bool PdfAnnot::isShown(bool printing) const {
  if (!m_ok) return false;
  if (m_flags & kPdfAnnotFlagHidden) return false;
  if (printing) return (m_flags & kPdfAnnotFlagPrint) != 0;
  if (m_flags & kPdfAnnotFlagNoView) return false;
  // A closed note's pop-up shows only when the viewer opens it.
  return m_kind != kPdfAnnotPopup;
}

void PdfAnnot::draw(PdfGfx* gfx, bool printing) {
  if (gfx == nullptr || !isShown(printing)) return;
  // A link draws the border it asks for, in its own colour; others carry
  // their borders in their appearances.
  const bool linkBorder = m_kind == kPdfAnnotLink && m_hasBorder && m_border.width > 0 &&
                          m_colorCount == 3;
  if (!hasAppearance() && !linkBorder) return;
  gfx->drawAnnotationAppearance(&m_appearance, linkBorder ? &m_border : nullptr,
                                m_colorCount > 0 ? m_color : nullptr, m_colorCount, m_rect[0],
                                m_rect[1], m_rect[2], m_rect[3],
                                (m_flags & kPdfAnnotFlagNoRotate) != 0);
}

PdfAnnotList::PdfAnnotList(PdfXRef* xref, PdfCatalog* catalog, PdfObject* annots) {
  (void)catalog;
  if (annots == nullptr) return;
  Obj array;
  annots->fetch(xref, array.get());
  if (!array->isArray()) return;
  const int32_t n = array->array->getLength();
  for (int32_t i = 0; i < n && m_count < kMaxAnnots; ++i) {
    Obj ref, dict;
    array->array->getNF(i, ref.get());
    ref->fetch(xref, dict.get());
    if (!dict->isDict()) continue;
    PdfAnnot* annot = new PdfAnnot(xref, dict->dict, ref.get());
    if (annot == nullptr) {
      PdfSetError(-1);
      return;
    }
    if (annot->isOk()) add(annot);
    annot->decRef();
  }
}

PdfAnnotList::~PdfAnnotList() {
  for (int32_t i = 0; i < m_count; ++i) m_annots[i]->decRef();
  PdfMem::free(m_annots);
}

bool PdfAnnotList::add(PdfAnnot* annot) {
  if (annot == nullptr || !annot->isOk()) return false;
  if (m_count == m_capacity) {
    void* grown = PdfMem::reallocArray(m_annots, int64_t(m_capacity) + 16, sizeof(PdfAnnot*));
    if (grown == nullptr) {
      PdfSetError(-1);
      return false;
    }
    m_annots = static_cast<PdfAnnot**>(grown);
    m_capacity += 16;
  }
  annot->incRef();
  m_annots[m_count++] = annot;
  return true;
}

void PdfAnnotList::remove(int32_t num, int32_t gen) {
  for (int32_t i = 0; i < m_count; ++i) {
    if (m_annots[i]->refNum() == num && m_annots[i]->refGen() == gen) {
      m_annots[i]->decRef();
      std::memmove(m_annots + i, m_annots + i + 1, size_t(m_count - i - 1) * sizeof(PdfAnnot*));
      --m_count;
      return;
    }
  }
}
