/*
 * Turns the value entries of annotation dictionaries (colours, borders, dash arrays,
 * quadrilaterals, point lists, widget looks, 3D activation) into small objects holding plain
 * numbers and codes. Each constructor or fromArray checks the type of the PDF object it is given,
 * looks entries up into local holders and converts array elements through Number. Malformed input
 * does not abort the load: the reader falls back to a default, a zero width, an empty list or
 * null, depending on the type. Failed allocations are reported through PdfSetError(-1). Float
 * buffers come from PdfMem and go back to it in the destructors, so new and delete must not be
 * used on them.
 */
#include "pdf/annot/PdfAnnotValues.h"

#include <cstring>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfObject.h"
#include "pdf/base/PdfString.h"

namespace {

using Obj = PdfObjectHolder;

// The index is the PdfLineEnding code, used in both directions: "Butt" at index 5 is code 5.
// Reordering or inserting a name changes the codes.
const char* const kLineEndings[] = {"None",    "OpenArrow", "ClosedArrow", "ROpenArrow",
                                    "RClosedArrow", "Butt", "Diamond",     "Circle",
                                    "Square",  "Slash"};

// The code is the index plus one, so "Comment" at index 2 gives 3. The order must match
// PdfNoteIcon.
const char* const kIcons[] = {"Check",        "Circle",       "Comment",    "Cross",
                              "CrossHairs",   "Help",         "Insert",     "Key",
                              "NewParagraph", "Note",         "Paragraph",  "RightArrow",
                              "RightPointer", "Star",         "UpArrow",    "UpLeftArrow"};

// Element i as a number (ok false when it is none).
float Number(PdfObject* array, int32_t i, bool* ok) {
  Obj e;
  array->array->get(i, e.get());
  *ok = e->isNum();
  // A non-number yields 0, so callers that ignore ok still store a defined value.
  return *ok ? float(e->getNum()) : 0.0f;
}

// A caption of MK: a name, or a text string.
PdfString* Caption(PdfDict* dict, const char* key) {
  // The caller owns the returned string; PdfWidgetLook deletes its three captions. Null means the
  // entry is neither a name nor a string.
  Obj v;
  dict->lookup(key, v.get());
  if (v->isName()) return new PdfString(v->name);
  if (v->isString()) return v->string->copy();
  return nullptr;
}

}  // namespace

PdfLineEnding PdfLineEndingFromName(const char* name) {
  if (name == nullptr) return kPdfLineEndNone;
  // Starts at 1 because "None" falls through to the same result as an unknown name.
  for (int32_t i = 1; i < 10; ++i) {
    if (std::strcmp(kLineEndings[i], name) == 0) return PdfLineEnding(i);
  }
  return kPdfLineEndNone;
}

const char* PdfLineEndingName(int32_t code) {
  // An out-of-range code is written as "None", so the result is never null.
  return code >= 0 && code < 10 ? kLineEndings[code] : kLineEndings[0];
}

PdfNoteIcon PdfNoteIconFromName(const char* name) {
  if (name == nullptr) return kPdfNoteIconUnknown;
  for (int32_t i = 0; i < 16; ++i) {
    if (std::strcmp(kIcons[i], name) == 0) return PdfNoteIcon(i + 1);
  }
  return kPdfNoteIconUnknown;
}

// ---- colours

PdfColorSpec::PdfColorSpec(float r, float g, float b) {
  components = static_cast<float*>(PdfMem::allocArray(3, sizeof(float)));
  if (components == nullptr) {
    PdfSetError(-1);
    return;
  }
  components[0] = r, components[1] = g, components[2] = b;
  // Set after the components are stored, so a failed allocation does not announce three values.
  count = 3;
}

PdfColorSpec::~PdfColorSpec() { PdfMem::free(components); }

PdfColorSpec* PdfColorSpec::fromArray(PdfObject* array) {
  if (array == nullptr || !array->isArray()) return nullptr;
  PdfColorSpec* c = new PdfColorSpec();
  if (c == nullptr) return nullptr;
  const int32_t n = array->array->getLength();
  // An empty array, or one of more than four numbers, gives a colour without components rather
  // than null. Callers can thus tell "no array" (null) from "array without a usable colour", which
  // toArgb turns into 0.
  if (n > 4 || n == 0) return c;
  c->components = static_cast<float*>(PdfMem::allocArray(n, sizeof(float)));
  if (c->components == nullptr) {
    PdfSetError(-1);
    delete c;
    return nullptr;
  }
  c->count = n;
  for (int32_t i = 0; i < n; ++i) {
    bool ok;
    const float v = Number(array, i, &ok);
    // Values outside 0..1 are not clamped to the nearest end: 1.2 becomes 0, just like a
    // non-number.
    c->components[i] = ok && v >= 0.0f && v <= 1.0f ? v : 0.0f;
  }
  return c;
}

// A deep copy: the new object has its own buffer, so shading one leaves the other unchanged. The
// caller owns it.
PdfColorSpec* PdfColorSpec::copy() const {
  PdfColorSpec* c = new PdfColorSpec();
  if (c == nullptr) return nullptr;
  if (count > 0) {
    c->components = static_cast<float*>(PdfMem::allocArray(count, sizeof(float)));
    if (c->components == nullptr) {
      PdfSetError(-1);
      delete c;
      return nullptr;
    }
    std::memcpy(c->components, components, size_t(count) * sizeof(float));
    c->count = count;
  }
  return c;
}

void PdfColorSpec::shade(int32_t direction) {
  // Four components are ink amounts, where a larger number is darker, so the direction is flipped.
  // A positive direction lightens: grey 0.4 becomes 0.7, while an ink of 0.4 becomes 0.2.
  if (count == 4) direction = -direction;
  for (int32_t i = 0; i < count; ++i) {
    if (direction > 0) components[i] = 0.5f + components[i] * 0.5f;
    if (direction < 0) components[i] = components[i] * 0.5f;
  }
}

// One component is grey, three are RGB, four are CMYK; other counts give 0, which is fully
// transparent. CMYK 0 1 1 0 gives r = 1, g = 0, b = 0, hence 0xFFFF0000.
uint32_t PdfColorSpec::toArgb() const {
  float r, g, b;
  switch (count) {
    case 1:
      r = g = b = components[0];
      break;
    case 3:
      r = components[0], g = components[1], b = components[2];
      break;
    case 4: {
      const float k = components[3];
      r = (1 - components[0]) * (1 - k);
      g = (1 - components[1]) * (1 - k);
      b = (1 - components[2]) * (1 - k);
      break;
    }
    default:
      return 0;
  }
  // Truncates rather than rounds: 0.5 gives 127.
  auto byte = [](float v) { return uint32_t(v * 255.0f) & 0xFF; };
  return 0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// ---- borders

PdfBorderSpec::~PdfBorderSpec() { PdfMem::free(m_dashes); }

bool PdfBorderSpec::setDashes(const float* values, int32_t count) {
  // The old pattern is released before the new one is copied, so `values` must not point into this
  // object's own dashes. After a failed allocation the border has no dashes at all.
  PdfMem::free(m_dashes);
  m_dashes = nullptr;
  m_dashCount = 0;
  if (count <= 0) return true;
  m_dashes = static_cast<float*>(PdfMem::allocArray(count, sizeof(float)));
  if (m_dashes == nullptr) {
    PdfSetError(-1);
    return false;
  }
  std::memcpy(m_dashes, values, size_t(count) * sizeof(float));
  m_dashCount = count;
  return true;
}

// Reads [hRadius vRadius width] with an optional dash array as fourth element. Anything malformed
// sets the width to 0. For example [0 0 2 [3 1]] gives width 2, dashes 3 and 1, and the dashed
// style.
PdfBorderArraySpec::PdfBorderArraySpec(PdfObject* array) {
  if (array == nullptr || !array->isArray()) {
    m_width = 0;
    return;
  }
  const int32_t n = array->array->getLength();
  if (n != 3 && n != 4) {
    m_width = 0;
    return;
  }
  bool ok0, ok1, ok2;
  hRadius = Number(array, 0, &ok0);
  vRadius = Number(array, 1, &ok1);
  m_width = Number(array, 2, &ok2);
  if (!ok0 || !ok1 || !ok2) {
    m_width = 0;
    return;
  }
  if (n == 4) {
    Obj dash;
    array->array->get(3, dash.get());
    bool good = dash->isArray();
    float values[10];
    const int32_t len = good ? dash->array->getLength() : 0;
    // Only the first ten dashes are checked and kept, which is the size of `values`.
    for (int32_t i = 0; good && i < len && i < 10; ++i) {
      bool ok;
      values[i] = Number(dash.get(), i, &ok);
      good = ok && values[i] >= 0;
    }
    if (!good) {
      m_width = 0;
      return;
    }
    setDashes(values, len < 10 ? len : 10);
    m_style = kPdfBorderDashed;
  }
}

PdfBorderStyleSpec::PdfBorderStyleSpec(PdfObject* dict) {
  if (dict == nullptr || !dict->isDict()) return;
  Obj w, s, d;
  dict->dict->lookup("W", w.get());
  if (w->isNum()) {
    m_width = float(w->getNum());
    dict->dict->lookup("S", s.get());
    if (s->isName()) {
      static const char* const kStyles[] = {"S", "D", "B", "I", "U"};
      for (int32_t i = 0; i < 5; ++i) {
        if (std::strcmp(s->name, kStyles[i]) == 0) m_style = i;
      }
    }
  }
  dict->dict->lookup("D", d.get());
  bool taken = false;
  if (d->isArray()) {
    const int32_t n = d->array->getLength();
    float values[10];
    bool good = n > 0;
    // Every element is checked, but only the first ten are stored; a bad eleventh still rejects
    // the whole array.
    for (int32_t i = 0; good && i < n; ++i) {
      bool ok;
      const float v = Number(d.get(), i, &ok);
      good = ok && v >= 0;
      if (i < 10) values[i] = v;
    }
    if (good) {
      taken = setDashes(values, n < 10 ? n : 10);
      m_style = kPdfBorderDashed;
    }
  }
  // Without a usable D the pattern is a single dash of 3, stored whatever the style is, and the
  // style is left as it was.
  if (!taken) {
    const float three = 3.0f;
    setDashes(&three, 1);
  }
}

PdfBorderEffectSpec::PdfBorderEffectSpec(PdfObject* dict) {
  if (dict == nullptr || !dict->isDict()) return;
  Obj s, i;
  dict->dict->lookup("S", s.get());
  if (s->isName("C")) cloudy = 1;
  dict->dict->lookup("I", i.get());
  intensity = i->isNum() ? float(i->getNum()) : 0.0f;
}

// Shrinks rect by the four insets left, bottom, right, top. Rect 10 20 110 70 with insets 5 5 10 5
// gives 15 25 100 65. Negative insets, or insets wider or higher than the rectangle, return false
// and leave `out` untouched; a remaining size of zero is accepted.
bool PdfReadRectDiff(PdfObject* array, const float rect[4], float out[4]) {
  if (array == nullptr || !array->isArray() || array->array->getLength() != 4) return false;
  float d[4];
  for (int32_t i = 0; i < 4; ++i) {
    bool ok;
    d[i] = Number(array, i, &ok);
  }
  const float w = rect[2] - rect[0], h = rect[3] - rect[1];
  if (d[0] < 0 || d[1] < 0 || d[2] < 0 || d[3] < 0 || w - d[0] - d[2] < 0 || h - d[1] - d[3] < 0) {
    return false;
  }
  out[0] = rect[0] + d[0], out[1] = rect[1] + d[1];
  out[2] = rect[2] - d[2], out[3] = rect[3] - d[3];
  return true;
}

PdfCalloutSpec* PdfCalloutSpec::fromArray(PdfObject* array) {
  if (array == nullptr || !array->isArray() || array->array->getLength() <= 3) return nullptr;
  PdfCalloutSpec* c = new PdfCalloutSpec();
  if (c == nullptr) return nullptr;
  const int32_t n = array->array->getLength();
  // Six numbers make three points; any other length of four or more uses just the first four
  // numbers as two points.
  c->pointCount = n == 6 ? 3 : 2;
  for (int32_t i = 0; i < 2 * c->pointCount; ++i) {
    bool ok;
    c->points[i] = Number(array, i, &ok);
  }
  return c;
}

// ---- quadrilaterals and points

PdfQuadList::PdfQuadList(PdfObject* array, const float rect[4]) {
  if (array == nullptr || !array->isArray()) return;
  const int32_t n = array->array->getLength();
  if (n == 0 || n % 8 != 0 || n / 8 > kMaxQuads) return;
  m_quads = static_cast<float*>(PdfMem::allocArray(n, sizeof(float)));
  if (m_quads == nullptr) {
    PdfSetError(-1);
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    bool ok;
    const float v = Number(array, i, &ok);
    const bool inside = i % 2 == 0 ? v >= rect[0] && v <= rect[2] : v >= rect[1] && v <= rect[3];
    if (!ok || !inside) {
      PdfMem::free(m_quads);
      m_quads = nullptr;
      return;
    }
    m_quads[i] = v;
  }
  // Set last, so at() sees no quadrilaterals unless every number passed.
  m_count = n / 8;
}

PdfQuadList::~PdfQuadList() { PdfMem::free(m_quads); }

// Number k (0..7) of quadrilateral i; out-of-range indexes give 0 instead of reading past the
// buffer.
float PdfQuadList::at(int32_t i, int32_t k) const {
  return i >= 0 && i < m_count && k >= 0 && k < 8 ? m_quads[8 * i + k] : 0.0f;
}

PdfPointList::PdfPointList(PdfObject* array) {
  if (array == nullptr || !array->isArray()) return;
  const int32_t n = array->array->getLength();
  if (n == 0 || n % 2 != 0) return;
  // A list past the cap keeps its first points.
  const int32_t take = n / 2 > kMaxPoints ? 2 * kMaxPoints : n;
  m_xy = static_cast<float*>(PdfMem::allocArray(take, sizeof(float)));
  if (m_xy == nullptr) {
    PdfSetError(-1);
    return;
  }
  for (int32_t i = 0; i < take; ++i) {
    bool ok;
    m_xy[i] = Number(array, i, &ok);
    // One non-number discards the whole list, but numbers beyond the cap are not looked at.
    if (!ok) {
      PdfMem::free(m_xy);
      m_xy = nullptr;
      return;
    }
  }
  m_count = take / 2;
}

PdfPointList::~PdfPointList() { PdfMem::free(m_xy); }

// ---- widget looks

PdfIconFitSpec::PdfIconFitSpec(PdfObject* dict) {
  if (dict == nullptr || !dict->isDict()) return;
  Obj sw, s, a, fb;
  dict->dict->lookup("SW", sw.get());
  if (sw->isName("B")) scaleWhen = 1;
  if (sw->isName("S")) scaleWhen = 2;
  if (sw->isName("N")) scaleWhen = 3;
  dict->dict->lookup("S", s.get());
  proportional = s->isName("A") ? 0 : 1;
  dict->dict->lookup("A", a.get());
  if (a->isArray() && a->array->getLength() == 2) {
    bool ok;
    const float x = Number(a.get(), 0, &ok);
    // Each coordinate falls back to 0.5, the centre, on its own, so a bad x does not discard a
    // good y.
    left = ok && x >= 0 && x <= 1 ? x : 0.5f;
    const float y = Number(a.get(), 1, &ok);
    bottom = ok && y >= 0 && y <= 1 ? y : 0.5f;
  }
  dict->dict->lookup("FB", fb.get());
  fitBounds = fb->isBool() && fb->booln ? 1 : 0;
}

PdfWidgetLook::PdfWidgetLook(PdfObject* dict) {
  if (dict == nullptr || !dict->isDict()) return;
  PdfDict* d = dict->dict;
  Obj r, bc, bg, ifit, tp;
  d->lookup("R", r.get());
  rotation = r->isInt() ? r->intg : 0;
  d->lookup("BC", bc.get());
  // Null when BC is absent, but an object without components when it is an empty array.
  borderColor = PdfColorSpec::fromArray(bc.get());
  d->lookup("BG", bg.get());
  backgroundColor = PdfColorSpec::fromArray(bg.get());
  caption = Caption(d, "CA");
  rolloverCaption = Caption(d, "RC");
  downCaption = Caption(d, "AC");
  d->lookup("IF", ifit.get());
  if (ifit->isDict()) iconFit = new PdfIconFitSpec(ifit.get());
  d->lookup("TP", tp.get());
  textPosition = tp->isInt() ? tp->intg : 0;
}

PdfWidgetLook::~PdfWidgetLook() {
  delete borderColor;
  delete backgroundColor;
  delete caption;
  delete rolloverCaption;
  delete downCaption;
  delete iconFit;
}

// Unrecognised names leave the member's default in place. The two flags are assigned either way:
// the toolbar defaults to on, navigation to off.
Pdf3DActivation::Pdf3DActivation(PdfObject* dict) {
  if (dict == nullptr || !dict->isDict()) return;
  Obj a, ais, d, dis, tb, np;
  dict->dict->lookup("A", a.get());
  if (a->isName("PO")) activation = 1;
  if (a->isName("PV")) activation = 2;
  if (a->isName("XA")) activation = 3;
  dict->dict->lookup("AIS", ais.get());
  if (ais->isName("I")) activationState = 1;
  if (ais->isName("L")) activationState = 2;
  dict->dict->lookup("D", d.get());
  if (d->isName("PC")) deactivation = 1;
  if (d->isName("PI")) deactivation = 2;
  if (d->isName("XD")) deactivation = 3;
  dict->dict->lookup("DIS", dis.get());
  if (dis->isName("U")) deactivationState = 1;
  if (dis->isName("I")) deactivationState = 2;
  if (dis->isName("L")) deactivationState = 3;
  dict->dict->lookup("TB", tb.get());
  toolbar = tb->isBool() ? tb->booln : 1;
  dict->dict->lookup("NP", np.get());
  navigation = np->isBool() ? np->booln : 0;
}
