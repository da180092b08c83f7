// The kinds' own entries and the creation routines of the kinds the
// program makes.
#include "pdf/annot/PdfAnnotKinds.h"

#include <cmath>
#include <cstring>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDate.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/doc/PdfLink.h"
#include "pdf/doc/PdfMedia.h"
#include "pdf/parse/PdfXRef.h"

namespace {

using Obj = PdfObjectHolder;

// Names and dictionary keys are handed over as writable char*, so each literal is duplicated
// first. The callers here never free the copy; it goes along with the key or name it was made for.
char* Key(const char* text) { return PdfMem::copyString(text); }

// Gives 0 for an element that is not a number, so a damaged array still yields a value for each
// index. The caller must already have checked that the object is an array.
float NumberAt(PdfObject* array, int32_t i) {
  Obj e;
  array->array->get(i, e.get());
  return e->isNum() ? float(e->getNum()) : 0.0f;
}

// The two line endings of an LE array of exactly two names.
void ReadEndings(PdfDict* dict, PdfLineEnding* start, PdfLineEnding* end) {
  *start = *end = kPdfLineEndNone;
  // Both outputs were set to none above, so a missing LE, a wrong length or a non-name entry
  // leaves that ending at none. The two entries are judged separately: one bad name does not
  // discard the other.
  Obj le;
  dict->lookup("LE", le.get());
  if (!le->isArray() || le->array->getLength() != 2) return;
  Obj a, b;
  le->array->get(0, a.get());
  le->array->get(1, b.get());
  if (a->isName()) *start = PdfLineEndingFromName(a->name);
  if (b->isName()) *end = PdfLineEndingFromName(b->name);
}

// The value goes to fromArray without a type check here. The result belongs to the caller, which
// keeps it in m_interior and deletes it in its destructor.
PdfColorSpec* ReadInterior(PdfDict* dict) {
  Obj ic;
  dict->lookup("IC", ic.get());
  return PdfColorSpec::fromArray(ic.get());
}

// Null when BE is not a dictionary; otherwise a new object that the annotation's destructor
// deletes.
PdfBorderEffectSpec* ReadEffect(PdfDict* dict) {
  Obj be;
  dict->lookup("BE", be.get());
  return be->isDict() ? new PdfBorderEffectSpec(be.get()) : nullptr;
}

// Gives a new PdfString in either case, so the icon fields filled from it do not depend on the key
// being there. The caller owns the string.
PdfString* NameOr(PdfDict* dict, const char* key, const char* fallback) {
  Obj v;
  dict->lookup(key, v.get());
  return new PdfString(v->isName() ? v->name : fallback);
}

// An array of `n` reals.
bool RealArray(PdfXRef* xref, const float* values, int32_t n, PdfObject* out) {
  // The array is tested after initArray because creation can fail. On failure the error is
  // recorded and false returned, which the create routines answer by releasing the half-made
  // annotation, except for a single ink stroke.
  out->initArray(xref);
  if (!out->isArray()) {
    PdfSetError(-1);
    return false;
  }
  PdfObject v;
  // One scratch object serves all entries: initReal refills it and returns the pointer that add
  // takes.
  for (int32_t i = 0; i < n; ++i) out->array->add(v.initReal(values[i]));
  return true;
}

// The interior colour setter of lines, shapes and polygons.
void WriteInterior(PdfAnnot* a, PdfColorSpec** member, uint32_t argb) {
  // The old colour goes first, so both ways out leave the member either null or freshly built.
  delete *member;
  *member = nullptr;
  // Only the value 0 means "no interior". Opaque black, 0xFF000000, is not 0 and is written as 0 0
  // 0.
  if (argb == 0) {
    if (a->dict() != nullptr) a->dict()->erase("IC");
    return;
  }
  // The top byte is not used beyond the test for 0. For example 0xFFFF8000 gives 255/255 = 1,
  // 128/255 = about 0.502, and 0. The member and the IC array are filled from these same three
  // numbers.
  const float rgb[3] = {float((argb >> 16) & 255) / 255, float((argb >> 8) & 255) / 255,
                        float(argb & 255) / 255};
  *member = new PdfColorSpec(rgb[0], rgb[1], rgb[2]);
  PdfObject ic;
  if (RealArray(a->xref(), rgb, 3, &ic)) a->setKey("IC", &ic);
}

// Builds the BE dictionary with style C and the given intensity under I, and stores it through
// setKey. Nothing is written if the dictionary cannot be made.
void WriteCloudy(PdfAnnot* a, float intensity) {
  PdfObject be, v;
  be.initDict(a->xref());
  if (!be.isDict()) return;
  be.dict->add(Key("I"), v.initReal(intensity));
  be.dict->add(Key("S"), v.initName(Key("C")));
  a->setKey("BE", &be);
}

// LE set directly (no date, no change mark).
void WriteEndings(PdfAnnot* a, int32_t endings, PdfLineEnding* start, PdfLineEnding* end) {
  *start = PdfLineEnding((endings >> 8) & 255);
  *end = PdfLineEnding(endings & 255);
  // Each ending is one byte of the packed value, start in bits 8 to 15 and end in bits 0 to 7, so
  // 0x0203 means start 2 and end 3. A byte can exceed the last known ending; such a value becomes
  // none before its name is looked up. Higher bits are ignored here.
  if (*start > kPdfLineEndSlash) *start = kPdfLineEndNone;
  if (*end > kPdfLineEndSlash) *end = kPdfLineEndNone;
  PdfObject le, v;
  le.initArray(a->xref());
  if (!le.isArray() || a->dict() == nullptr) return;
  le.array->add(v.initName(Key(PdfLineEndingName(*start))));
  le.array->add(v.initName(Key(PdfLineEndingName(*end))));
  a->dict()->set("LE", &le);
}

// Each number pair of the array at `key` moved by (dx, dy), through setKey.
void MovePairs(PdfAnnot* a, const char* key, float dx, float dy) {
  // A new array is built beside the old one and replaces it at the end, so a missing or non-array
  // entry leaves the dictionary as it was.
  PdfDict* d = a->dict();
  if (d == nullptr) return;
  Obj old;
  d->lookup(key, old.get());
  if (!old->isArray()) return;
  PdfObject moved, v;
  moved.initArray(a->xref());
  if (!moved.isArray()) return;
  // Even positions are x and odd ones y. Moving [10 20 30 40] by (5, -3) gives [15 17 35 37].
  for (int32_t i = 0; i < old->array->getLength(); ++i) {
    Obj e;
    old->array->get(i, e.get());
    // One level of nesting is handled, which InkList needs: each stroke is its own array. The x/y
    // alternation uses the inner index k, so it starts afresh with x in each stroke.
    if (e->isArray()) {
      PdfObject inner;
      inner.initArray(a->xref());
      for (int32_t k = 0; k < e->array->getLength() && inner.isArray(); ++k) {
        inner.array->add(v.initReal(NumberAt(e.get(), k) + (k % 2 == 0 ? dx : dy)));
      }
      moved.array->add(&inner);
    } else {
      // An entry that is not a number counts as 0 before the shift. It is kept, not dropped,
      // because losing it would swap x and y for all entries after it.
      moved.array->add(v.initReal((e->isNum() ? e->getNum() : 0.0) + (i % 2 == 0 ? dx : dy)));
    }
  }
  a->setKey(key, &moved);
}

}  // namespace

// ---- Popup

PdfPopupAnnot::PdfPopupAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog,
                             const PdfObject* ref)
    : PdfAnnot(xref, dict, catalog, ref) {
  m_kind = kPdfAnnotPopup;
  // Set to null before the early return, so that setParent can free m_parent whatever path the
  // constructor took.
  m_parent.initNull();
  if (dict == nullptr) return;
  Obj parent, open;
  // lookupNF leaves the reference unresolved. The popup keeps the parent's object number, not the
  // parent's contents, and anything but a reference leaves m_parent null.
  dict->lookupNF("Parent", parent.get());
  if (parent->isRef()) parent->copy(&m_parent);
  dict->lookup("Open", open.get());
  m_open = open->isBool() ? open->booln : 0;
}

PdfPopupAnnot::PdfPopupAnnot(PdfXRef* xref, const float rect[4], PdfCatalog* catalog)
    : PdfAnnot(xref, rect, catalog) {
  m_kind = kPdfAnnotPopup;
  m_parent.initNull();
  writeSubtype("Popup");
}

// The reference is kept twice, in m_parent and in the Parent entry, and both are set here so they
// agree. The old m_parent is freed before it is filled again. A null parent changes nothing.
void PdfPopupAnnot::setParent(const PdfAnnot* parent) {
  if (parent == nullptr) return;
  m_parent.free();
  m_parent.initRef(parent->refNum(), parent->refGen());
  PdfObject v;
  setKey("Parent", v.initRef(parent->refNum(), parent->refGen()));
}

// Updates the member and the Open entry together, so a later read of the dictionary gives the same
// state.
void PdfPopupAnnot::setOpen(bool open) {
  m_open = open ? 1 : 0;
  PdfObject v;
  setKey("Open", v.initBool(open));
}

// ---- Text

namespace {

// The result is 0 for no state, otherwise 1 to 7, the position in kStates plus one. Without a
// StateModel string the State entry is not even read.
PdfMarkupState ReadState(PdfDict* dict) {
  Obj model, state;
  dict->lookup("StateModel", model.get());
  if (!model->isString()) return 0;
  dict->lookup("State", state.get());
  // The order carries meaning: the range tests below take 1 and 2 as belonging to the Marked model
  // and 3 to 7 as belonging to Review. A reordered or extended table needs those tests changed
  // too.
  static const char* const kStates[] = {"Marked",    "Unmarked",  "Accepted", "Rejected",
                                        "Cancelled", "Completed", "None"};
  int32_t s = 0;
  if (state->isString()) {
    for (int32_t i = 0; i < 7; ++i) {
      if (state->string->cmp(kStates[i]) == 0) s = i + 1;
    }
  }
  // A missing or unknown state falls back to 1, "Marked". A state of the other model is refused:
  // "Accepted" is found as 3 and becomes 0.
  if (model->string->cmp("Marked") == 0) {
    if (s == 0) s = 1;
    if (s >= 3) s = 0;
  } else if (model->string->cmp("Review") == 0) {
    // Here the fallback is 7, "None", while "Marked" and "Unmarked" are refused. "Accepted" stays
    // 3.
    if (s == 0) s = 7;
    if (s == 1 || s == 2) s = 0;
  } else {
    s = 0;
  }
  return s;
}

}  // namespace

PdfTextAnnot::PdfTextAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog,
                           const PdfObject* ref)
    : PdfMarkupAnnot(xref, dict, catalog, ref) {
  m_kind = kPdfAnnotText;
  // Added on top of the flags already held, so a note keeps its size and stays upright whatever
  // its F entry says.
  m_flags |= kPdfAnnotFlagNoZoom | kPdfAnnotFlagNoRotate;
  if (dict == nullptr) return;
  Obj open;
  dict->lookup("Open", open.get());
  // A note without an Open entry counts as open, unlike a popup, whose default is closed.
  m_open = open->isBool() ? open->booln : 1;
  m_icon = NameOr(dict, "Name", "Note");
  m_state = ReadState(dict);
}

PdfTextAnnot::PdfTextAnnot(PdfXRef* xref, const float rect[4], PdfCatalog* catalog)
    : PdfMarkupAnnot(xref, rect, catalog) {
  m_kind = kPdfAnnotText;
  m_flags |= kPdfAnnotFlagNoZoom | kPdfAnnotFlagNoRotate;
  writeSubtype("Text");
  // Only the member gets the default name; no Name entry is written for it here.
  m_icon = new PdfString("Note");
}

PdfTextAnnot::~PdfTextAnnot() { delete m_icon; }

PdfNoteIcon PdfTextAnnot::getIcon() const {
  return PdfNoteIconFromName(m_icon != nullptr ? m_icon->getCString() : nullptr);
}

// Null stands for "Note". When the name is already the current one the method returns before
// setKey, so the dictionary is not touched.
void PdfTextAnnot::setIcon(const char* name) {
  if (name == nullptr) name = "Note";
  if (m_icon != nullptr && m_icon->cmp(name) == 0) return;
  delete m_icon;
  m_icon = new PdfString(name);
  PdfObject v;
  setKey("Name", v.initName(Key(name)));
}

// The constructor makes the dictionary, then icon name, colour and flags are set, and the icon is
// built last. The caller receives the new annotation, or null if it could not be made valid; an
// invalid one is released here.
PdfTextAnnot* PdfTextAnnot::createStickyNote(PdfXRef* xref, const float rect[4],
                                             PdfCatalog* catalog, uint32_t argb) {
  PdfTextAnnot* a = new PdfTextAnnot(xref, rect, catalog);
  if (a == nullptr) return nullptr;
  if (!a->isValid()) {
    a->release();
    return nullptr;
  }
  // The icon's name differs from the default, so setIcon writes it (and M).
  delete a->m_icon;
  // Cleared because setIcon compares with m_icon and deletes it; a dangling pointer would be used
  // twice.
  a->m_icon = nullptr;
  a->setIcon("Comment");
  a->setColor(argb);
  PdfObject v;
  // In a PDF F entry 24 is 8 + 16, the no-zoom and no-rotate bits. The member is then assigned,
  // not OR-ed, so earlier flags do not survive.
  a->setKey("F", v.initInt(24));
  a->m_flags = 24 | kPdfAnnotFlagNoZoom | kPdfAnnotFlagNoRotate;
  a->buildCommentIcon();
  return a;
}

// ---- Link

PdfLinkAnnot::PdfLinkAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog,
                           const PdfObject* ref)
    : PdfAnnot(xref, dict, catalog, ref) {
  m_kind = kPdfAnnotLink;
  if (dict == nullptr) return;
  Obj dest;
  dict->lookup("Dest", dest.get());
  // Dest wins over A: the action is looked at only when there is no destination. Without a catalog
  // the action is parsed with a null base URI.
  if (dest->isNull()) {
    Obj action;
    dict->lookup("A", action.get());
    if (action->isDict()) {
      m_action = PdfLinkAction::parse(action.get(), catalog != nullptr ? catalog->getBaseURI()
                                                                       : nullptr);
    }
  } else {
    m_action = PdfLinkGoTo::make(dest.get());
  }
  Obj h;
  dict->lookup("H", h.get());
  // Any other name, or no H at all, keeps the field's initial value.
  if (h->isName("N")) m_highlight = 0;
  if (h->isName("O")) m_highlight = 2;
  if (h->isName("P")) m_highlight = 3;
  Obj quads;
  dict->lookup("QuadPoints", quads.get());
  // The quads are read together with m_rect, which belongs to the base class and is set before
  // this body runs. Without an array m_quads is not assigned.
  if (quads->isArray()) m_quads = new PdfQuadList(quads.get(), m_rect);
}

PdfLinkAnnot::~PdfLinkAnnot() {
  delete m_action;
  delete m_quads;
}

// A link has no drawing of its own beyond its appearance, and that is skipped when the annotation
// is not visible for the chosen output, screen or print.
void PdfLinkAnnot::draw(PdfGfx* gfx, bool printing) {
  if (gfx == nullptr || !isVisible(printing)) return;
  drawAppearance(gfx, &m_appearance, true);
}

// ---- FreeText

PdfFreeTextAnnot::PdfFreeTextAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog,
                                   const PdfObject* ref)
    : PdfMarkupAnnot(xref, dict, catalog, ref) {
  m_kind = kPdfAnnotFreeText;
  if (dict == nullptr) return;
  Obj da, q, ds, cl, it, le, rd;
  dict->lookup("DA", da.get());
  // DA is required: without it the annotation is marked invalid. An empty string is still stored
  // and the remaining entries are still read, so the object is filled either way.
  if (da->isString()) {
    m_da = da->string->copy();
  } else {
    m_da = new PdfString();
    m_valid = 0;
  }
  dict->lookup("Q", q.get());
  m_quadding = q->isInt() ? q->intg : 0;
  dict->lookup("DS", ds.get());
  if (ds->isString()) m_ds = ds->string->copy();
  dict->lookup("CL", cl.get());
  m_callout = PdfCalloutSpec::fromArray(cl.get());
  dict->lookup("IT", it.get());
  // Intent 1 is a callout and 2 a typewriter text; any other name keeps the initial value.
  if (it->isName("FreeTextCallout")) m_intent = 1;
  if (it->isName("FreeTextTypeWriter")) m_intent = 2;
  m_effect = ReadEffect(dict);
  dict->lookup("RD", rd.get());
  // RD is applied to m_rect to give the inner rectangle. m_hasInner tells whether m_inner holds a
  // usable result.
  m_hasInner = PdfReadRectDiff(rd.get(), m_rect, m_inner) ? 1 : 0;
  dict->lookup("LE", le.get());
  // Free text has a single ending given as a plain name, so ReadEndings, which wants an array of
  // two, does not fit here.
  if (le->isName()) m_ending = PdfLineEndingFromName(le->name);
}

PdfFreeTextAnnot::PdfFreeTextAnnot(PdfXRef* xref, const float rect[4], PdfCatalog* catalog)
    : PdfMarkupAnnot(xref, rect, catalog) {
  m_kind = kPdfAnnotFreeText;
  writeSubtype("FreeText");
}

PdfFreeTextAnnot::~PdfFreeTextAnnot() {
  delete m_da;
  delete m_ds;
  delete m_callout;
  delete m_effect;
}

// ---- Line

PdfLineAnnot::PdfLineAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog,
                           const PdfObject* ref)
    : PdfMarkupAnnot(xref, dict, catalog, ref) {
  m_kind = kPdfAnnotLine;
  if (dict == nullptr) return;
  Obj l, ll, lle, cap, it, llo, cp, measure, co;
  dict->lookup("L", l.get());
  // An array of any length but four is ignored whole, so the two end points are never mixed from
  // partial data.
  if (l->isArray() && l->array->getLength() == 4) {
    for (int32_t i = 0; i < 4; ++i) m_points[i] = NumberAt(l.get(), i);
  }
  ReadEndings(dict, &m_start, &m_end);
  m_interior = ReadInterior(dict);
  dict->lookup("LL", ll.get());
  // LL may be negative and its sign is kept, while LLE and LLO below count only when positive and
  // are otherwise 0.
  m_leader = ll->isNum() ? float(ll->getNum()) : 0.0f;
  dict->lookup("LLE", lle.get());
  m_leaderExtension = lle->isNum() && lle->getNum() > 0 ? float(lle->getNum()) : 0.0f;
  dict->lookup("Cap", cap.get());
  m_caption = cap->isBool() ? cap->booln : 0;
  dict->lookup("IT", it.get());
  m_intent = it->isName("LineDimension") ? 1 : 0;
  dict->lookup("LLO", llo.get());
  m_leaderOffset = llo->isNum() && llo->getNum() > 0 ? float(llo->getNum()) : 0.0f;
  dict->lookup("CP", cp.get());
  // Only the name Top gives 1; a missing CP or any other name gives 0.
  m_captionPosition = cp->isName("Top") ? 1 : 0;
  dict->lookup("Measure", measure.get());
  dict->lookup("CO", co.get());
  if (co->isArray() && co->array->getLength() == 2) {
    m_captionOffset[0] = NumberAt(co.get(), 0);
    m_captionOffset[1] = NumberAt(co.get(), 1);
  }
}

PdfLineAnnot::PdfLineAnnot(PdfXRef* xref, const float rect[4], PdfCatalog* catalog)
    : PdfMarkupAnnot(xref, rect, catalog) {
  m_kind = kPdfAnnotLine;
  writeSubtype("Line");
}

PdfLineAnnot::~PdfLineAnnot() { delete m_interior; }

void PdfLineAnnot::setInteriorColor(uint32_t argb) { WriteInterior(this, &m_interior, argb); }

void PdfLineAnnot::setLineEndings(int32_t endings) {
  WriteEndings(this, endings, &m_start, &m_end);
}

PdfLineAnnot* PdfLineAnnot::create(PdfXRef* xref, const float rect[4], const float points[4],
                                   int32_t endings, uint32_t argb, PdfCatalog* catalog) {
  PdfLineAnnot* a = new PdfLineAnnot(xref, rect, catalog);
  if (a == nullptr) return nullptr;
  PdfObject l;
  // The order matters: the points array is built only for a valid annotation that has a
  // dictionary, and any failure releases the annotation before returning null.
  if (!a->isValid() || a->dict() == nullptr || !RealArray(xref, points, 4, &l)) {
    a->release();
    return nullptr;
  }
  a->dict()->set("L", &l);
  // Keeps the member equal to the L entry just written, since the constructor from a rectangle
  // does not read L.
  std::memcpy(a->m_points, points, sizeof a->m_points);
  a->setLineEndings(endings);
  a->setColor(argb);
  // Bits 16 to 23 act as a switch that setLineEndings ignores. With 0x010203 the start is 2, the
  // end 3, and the nonzero 01 adds the LineArrow intent.
  if (((endings >> 16) & 255) != 0) {
    PdfObject v;
    a->setKey("IT", v.initName(Key("LineArrow")));
  }
  // L and LE were put in with a plain set, so the dictionary is stored once they are in place.
  a->storeDict();
  return a;
}

// The end points live in both m_points and the L entry, and both are shifted by the same amount.
// The base class does its own part of the move first.
void PdfLineAnnot::moveBy(float dx, float dy) {
  PdfAnnot::moveBy(dx, dy);
  m_points[0] += dx, m_points[2] += dx, m_points[1] += dy, m_points[3] += dy;
  MovePairs(this, "L", dx, dy);
}

// ---- Square, Circle

PdfShapeAnnot::PdfShapeAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog,
                             const PdfObject* ref)
    : PdfMarkupAnnot(xref, dict, catalog, ref) {
  // Square is the fallback: only the subtype Circle changes it. The constructor for new shapes
  // does the same with its kind argument.
  m_kind = kPdfAnnotSquare;
  if (dict == nullptr) return;
  Obj subtype, rd;
  dict->lookup("Subtype", subtype.get());
  if (subtype->isName("Circle")) m_kind = kPdfAnnotCircle;
  m_interior = ReadInterior(dict);
  m_effect = ReadEffect(dict);
  dict->lookup("RD", rd.get());
  m_hasInner = PdfReadRectDiff(rd.get(), m_rect, m_inner) ? 1 : 0;
}

PdfShapeAnnot::PdfShapeAnnot(PdfXRef* xref, const float rect[4], int32_t kind,
                             PdfCatalog* catalog)
    : PdfMarkupAnnot(xref, rect, catalog) {
  m_kind = kind == kPdfAnnotCircle ? kPdfAnnotCircle : kPdfAnnotSquare;
  writeSubtype(m_kind == kPdfAnnotCircle ? "Circle" : "Square");
}

PdfShapeAnnot::~PdfShapeAnnot() {
  delete m_interior;
  delete m_effect;
}

void PdfShapeAnnot::setInteriorColor(uint32_t argb) { WriteInterior(this, &m_interior, argb); }
void PdfShapeAnnot::setCloudy(float intensity) { WriteCloudy(this, intensity); }

PdfShapeAnnot* PdfShapeAnnot::create(PdfXRef* xref, const float rect[4], int32_t kind,
                                     PdfCatalog* catalog, uint32_t argb) {
  // Other kinds are refused here because the constructor would quietly turn them into a square.
  if (kind != kPdfAnnotSquare && kind != kPdfAnnotCircle) return nullptr;
  PdfShapeAnnot* a = new PdfShapeAnnot(xref, rect, kind, catalog);
  if (a == nullptr) return nullptr;
  if (!a->isValid()) {
    a->release();
    return nullptr;
  }
  a->setColor(argb);
  return a;
}

// ---- Polygon, PolyLine

PdfPolyAnnot::PdfPolyAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog,
                           const PdfObject* ref)
    : PdfMarkupAnnot(xref, dict, catalog, ref) {
  m_kind = kPdfAnnotPolygon;
  if (dict == nullptr) return;
  Obj subtype, vertices, it;
  dict->lookup("Subtype", subtype.get());
  if (subtype->isName("PolyLine")) m_kind = kPdfAnnotPolyLine;
  dict->lookup("Vertices", vertices.get());
  // Vertices is required. Without it the annotation is invalid, but m_vertices still gets an empty
  // list rather than staying unset.
  if (vertices->isArray()) {
    m_vertices = new PdfPointList(vertices.get());
  } else {
    m_vertices = new PdfPointList();
    m_valid = 0;
  }
  ReadEndings(dict, &m_start, &m_end);
  m_interior = ReadInterior(dict);
  m_effect = ReadEffect(dict);
  dict->lookup("IT", it.get());
  // PolygonCloud gives 0, PolyLineDimension 1 and any other name 2. Without a name the initial
  // value stays.
  if (it->isName()) m_intent = it->isName("PolygonCloud") ? 0 : it->isName("PolyLineDimension") ? 1 : 2;
}

PdfPolyAnnot::PdfPolyAnnot(PdfXRef* xref, const float rect[4], int32_t kind, PdfCatalog* catalog)
    : PdfMarkupAnnot(xref, rect, catalog) {
  m_kind = kind == kPdfAnnotPolyLine ? kPdfAnnotPolyLine : kPdfAnnotPolygon;
  writeSubtype(m_kind == kPdfAnnotPolyLine ? "PolyLine" : "Polygon");
}

PdfPolyAnnot::~PdfPolyAnnot() {
  delete m_vertices;
  delete m_interior;
  delete m_effect;
}

void PdfPolyAnnot::setInteriorColor(uint32_t argb) { WriteInterior(this, &m_interior, argb); }
void PdfPolyAnnot::setCloudy(float intensity) { WriteCloudy(this, intensity); }
void PdfPolyAnnot::setLineEndings(int32_t endings) {
  WriteEndings(this, endings, &m_start, &m_end);
}

PdfPolyAnnot* PdfPolyAnnot::create(PdfXRef* xref, const float* xy, int32_t count, int32_t kind,
                                   int32_t endings, uint32_t argb, const float rect[4],
                                   PdfCatalog* catalog) {
  // count is in points, not numbers, so xy must hold 2 * count values: three points need six
  // floats.
  if ((kind != kPdfAnnotPolygon && kind != kPdfAnnotPolyLine) || xy == nullptr || count < 1) {
    return nullptr;
  }
  PdfPolyAnnot* a = new PdfPolyAnnot(xref, rect, kind, catalog);
  if (a == nullptr) return nullptr;
  PdfObject vertices;
  if (!a->isValid() || a->dict() == nullptr || !RealArray(xref, xy, 2 * count, &vertices)) {
    a->release();
    return nullptr;
  }
  a->dict()->set("Vertices", &vertices);
  Obj read;
  // The list is made from the stored entry, as when a file is loaded, so a created annotation and
  // a loaded one get their points in the same way.
  a->dict()->lookup("Vertices", read.get());
  delete a->m_vertices;
  a->m_vertices = new PdfPointList(read.get());
  a->setLineEndings(endings);
  a->setColor(argb);
  return a;
}

// The entry must be moved before it is looked up again; otherwise m_vertices would be rebuilt from
// the old coordinates.
void PdfPolyAnnot::moveBy(float dx, float dy) {
  PdfAnnot::moveBy(dx, dy);
  MovePairs(this, "Vertices", dx, dy);
  Obj read;
  if (dict() != nullptr) dict()->lookup("Vertices", read.get());
  delete m_vertices;
  m_vertices = new PdfPointList(read.get());
}

// ---- text markups

PdfTextMarkupAnnot::PdfTextMarkupAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog,
                                       const PdfObject* ref)
    : PdfMarkupAnnot(xref, dict, catalog, ref) {
  if (dict == nullptr) return;
  Obj subtype, quads;
  dict->lookup("Subtype", subtype.get());
  // One class serves several subtypes, so the kind comes from the Subtype name, with highlight
  // used when there is none.
  m_kind = subtype->isName() ? PdfAnnotKindOf(subtype->name) : kPdfAnnotHighlight;
  dict->lookup("QuadPoints", quads.get());
  if (quads->isArray()) m_quads = new PdfQuadList(quads.get(), m_rect);
}

PdfTextMarkupAnnot::PdfTextMarkupAnnot(PdfXRef* xref, const float rect[4], int32_t kind,
                                       PdfCatalog* catalog)
    : PdfMarkupAnnot(xref, rect, catalog) {
  // The kind is stored as given, while the subtype falls back to Highlight. create lets only the
  // three matching kinds through, which keeps the two in step.
  m_kind = kind;
  writeSubtype(kind == kPdfAnnotUnderline ? "Underline"
               : kind == kPdfAnnotStrikeOut ? "StrikeOut"
                                            : "Highlight");
}

PdfTextMarkupAnnot::~PdfTextMarkupAnnot() { delete m_quads; }

PdfTextMarkupAnnot* PdfTextMarkupAnnot::create(PdfXRef* xref, const float rect[4], int32_t kind,
                                               const float* quads, int32_t count,
                                               PdfCatalog* catalog) {
  // count is in quads of eight numbers each, so two quads need 16 floats. More than kMaxQuads is
  // refused outright rather than cut down.
  if ((kind != kPdfAnnotHighlight && kind != kPdfAnnotUnderline && kind != kPdfAnnotStrikeOut) ||
      quads == nullptr || count < 1 || count > PdfQuadList::kMaxQuads) {
    return nullptr;
  }
  PdfTextMarkupAnnot* a = new PdfTextMarkupAnnot(xref, rect, kind, catalog);
  if (a == nullptr) return nullptr;
  PdfObject array;
  if (!a->isValid() || a->dict() == nullptr || !RealArray(xref, quads, 8 * count, &array)) {
    a->release();
    return nullptr;
  }
  a->dict()->set("QuadPoints", &array);
  a->storeDict();
  Obj read;
  // Read back from the dictionary, so the quads pass through the same PdfQuadList reading, against
  // m_rect, as those of a loaded file.
  a->dict()->lookup("QuadPoints", read.get());
  a->m_quads = new PdfQuadList(read.get(), a->m_rect);
  return a;
}

// The base class moves first because the quad list is rebuilt against m_rect. The QuadPoints entry
// then moves, and only after that is it read again.
void PdfTextMarkupAnnot::moveBy(float dx, float dy) {
  PdfAnnot::moveBy(dx, dy);
  MovePairs(this, "QuadPoints", dx, dy);
  Obj read;
  if (dict() != nullptr) dict()->lookup("QuadPoints", read.get());
  delete m_quads;
  m_quads = new PdfQuadList(read.get(), m_rect);
}

// ---- Stamp, Caret

PdfStampAnnot::PdfStampAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog,
                             const PdfObject* ref)
    : PdfMarkupAnnot(xref, dict, catalog, ref) {
  m_kind = kPdfAnnotStamp;
  if (dict != nullptr) m_icon = NameOr(dict, "Name", "Draft");
}

PdfStampAnnot::~PdfStampAnnot() { delete m_icon; }

PdfCaretAnnot::PdfCaretAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog,
                             const PdfObject* ref)
    : PdfMarkupAnnot(xref, dict, catalog, ref) {
  m_kind = kPdfAnnotCaret;
  if (dict == nullptr) return;
  Obj sy, rd;
  dict->lookup("Sy", sy.get());
  // The paragraph symbol P gives 1; a missing Sy or any other name gives 0.
  m_symbol = sy->isName("P") ? 1 : 0;
  dict->lookup("RD", rd.get());
  m_hasInner = PdfReadRectDiff(rd.get(), m_rect, m_inner) ? 1 : 0;
}

// ---- Ink

PdfInkAnnot::PdfInkAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog, const PdfObject* ref)
    : PdfMarkupAnnot(xref, dict, catalog, ref) {
  m_kind = kPdfAnnotInk;
  if (dict != nullptr) readPaths(dict);
}

PdfInkAnnot::PdfInkAnnot(PdfXRef* xref, const float rect[4], PdfCatalog* catalog)
    : PdfMarkupAnnot(xref, rect, catalog) {
  m_kind = kPdfAnnotInk;
  writeSubtype("Ink");
}

PdfInkAnnot::~PdfInkAnnot() {
  // Only the first m_pathCount slots are visited. A slot may be null for a skipped stroke, which
  // delete accepts.
  for (int32_t i = 0; i < m_pathCount; ++i) delete m_paths[i];
  PdfMem::free(m_paths);
}

// Also run again by create and moveBy, so it first drops the paths it holds. Pointer and count are
// reset before the early returns below, or the destructor would free the same paths twice.
void PdfInkAnnot::readPaths(PdfDict* dict) {
  for (int32_t i = 0; i < m_pathCount; ++i) delete m_paths[i];
  PdfMem::free(m_paths);
  m_paths = nullptr;
  m_pathCount = 0;
  Obj ink;
  dict->lookup("InkList", ink.get());
  if (!ink->isArray()) {
    m_valid = 0;
    return;
  }
  // A hostile list is bounded: at most kMaxPaths paths and the point cap
  // of each list.
  int32_t n = ink->array->getLength();
  if (n > kMaxPaths) n = kMaxPaths;
  // An empty InkList is accepted: there are no paths, but the annotation stays valid, unlike one
  // with no list.
  if (n == 0) return;
  m_paths = static_cast<PdfPointList**>(PdfMem::allocArray(n, sizeof(PdfPointList*)));
  if (m_paths == nullptr) {
    PdfSetError(-1);
    return;
  }
  int64_t points = 0;
  for (int32_t i = 0; i < n; ++i) {
    Obj stroke;
    ink->array->get(i, stroke.get());
    // Each slot is set before the tests, so a skipped stroke is a null entry and later strokes
    // keep their index from InkList.
    m_paths[i] = nullptr;
    // The running total spans all strokes. Once it reaches kMaxPoints the remaining strokes are
    // left null.
    if (stroke->isArray() && points < PdfPointList::kMaxPoints) {
      m_paths[i] = new PdfPointList(stroke.get());
      if (m_paths[i] != nullptr) points += m_paths[i]->count();
    }
  }
  // Set only after each slot has a value, because the destructor deletes whatever this count
  // covers.
  m_pathCount = n;
}

PdfInkAnnot* PdfInkAnnot::create(PdfXRef* xref, const float* const* paths, const int32_t* counts,
                                 int32_t pathCount, uint32_t argb, const float rect[4],
                                 PdfCatalog* catalog) {
  if (paths == nullptr || counts == nullptr || pathCount < 1 || pathCount > kMaxPaths) return nullptr;
  PdfInkAnnot* a = new PdfInkAnnot(xref, rect, catalog);
  if (a == nullptr) return nullptr;
  PdfObject list;
  list.initArray(xref);
  if (!a->isValid() || a->dict() == nullptr || !list.isArray()) {
    list.free();
    a->release();
    return nullptr;
  }
  for (int32_t p = 0; p < pathCount; ++p) {
    PdfObject stroke;
    // A negative count is taken as 0 and gives an empty stroke. counts[p] is in points, so
    // paths[p] must hold twice that many floats. If an array cannot be made the loop ends, and the
    // strokes built so far are kept.
    if (!RealArray(xref, paths[p], 2 * (counts[p] < 0 ? 0 : counts[p]), &stroke)) break;
    list.array->add(&stroke);
  }
  a->dict()->set("InkList", &list);
  a->storeDict();
  // m_paths is filled from the entry just stored, which also applies the limits of readPaths to
  // the new strokes.
  a->readPaths(a->dict());
  a->setColor(argb);
  return a;
}

void PdfInkAnnot::moveBy(float dx, float dy) {
  PdfAnnot::moveBy(dx, dy);
  // InkList holds one array per stroke, the nested case of MovePairs. The paths are read again
  // afterwards to match.
  MovePairs(this, "InkList", dx, dy);
  if (dict() != nullptr) readPaths(dict());
}

// ---- FileAttachment, Sound

PdfFileAttachmentAnnot::PdfFileAttachmentAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog,
                                               const PdfObject* ref)
    : PdfMarkupAnnot(xref, dict, catalog, ref) {
  m_kind = kPdfAnnotFileAttachment;
  // The destructor frees m_fileSpec without a test, so it must be initialised even when there is
  // no dictionary.
  m_fileSpec.initNull();
  if (dict == nullptr) return;
  Obj fs;
  dict->lookup("FS", fs.get());
  // A file specification may be a dictionary or a plain string. It is copied because fs lets go of
  // its value when the constructor ends. Anything else makes the annotation invalid, though the
  // icon is still read.
  if (fs->isDict() || fs->isString()) {
    fs->copy(&m_fileSpec);
  } else {
    m_valid = 0;
  }
  m_icon = NameOr(dict, "Name", "PushPin");
}

PdfFileAttachmentAnnot::~PdfFileAttachmentAnnot() {
  m_fileSpec.free();
  delete m_icon;
}

PdfSoundAnnot::PdfSoundAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog,
                             const PdfObject* ref)
    : PdfMarkupAnnot(xref, dict, catalog, ref) {
  m_kind = kPdfAnnotSound;
  if (dict == nullptr) return;
  Obj sound;
  dict->lookup("Sound", sound.get());
  if (sound->isStream()) m_sound = PdfSound::make(sound.get());
  // Covers both failures: no stream under Sound, and a stream from which no sound could be made.
  if (m_sound == nullptr) m_valid = 0;
  m_icon = NameOr(dict, "Name", "Speaker");
}

PdfSoundAnnot::~PdfSoundAnnot() {
  delete m_sound;
  delete m_icon;
}

// ---- Movie

PdfMovieAnnot::PdfMovieAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog,
                             const PdfObject* ref)
    : PdfAnnot(xref, dict, catalog, ref) {
  m_kind = kPdfAnnotMovie;
  // Initialised before the early return, since the destructor frees it in any case.
  m_poster.initNull();
  if (dict == nullptr) return;
  Obj title, movie, a;
  dict->lookup("T", title.get());
  if (title->isString()) m_movieTitle = title->string->copy();
  dict->lookup("Movie", movie.get());
  if (movie->isDict()) {
    Obj f, aspect, rotate, poster;
    movie->dict->lookup("F", f.get());
    PdfObject name;
    // The name object is a plain PdfObject, so it is freed by hand, after its string has been
    // copied.
    if (PdfGetFileSpecName(f.get(), &name) && name.isString()) m_fileName = name.string->copy();
    name.free();
    movie->dict->lookup("Aspect", aspect.get());
    if (aspect->isArray() && aspect->array->getLength() >= 2) {
      for (int32_t i = 0; i < 2; ++i) {
        Obj e;
        aspect->array->get(i, e.get());
        // Rounds to the nearest integer with halves going up: 2.5 becomes 3 and -2.5 becomes -2.
        // An entry that is not a number keeps the initial value.
        if (e->isNum()) m_aspect[i] = int32_t(std::floor(e->getNum() + 0.5));
      }
    }
    movie->dict->lookup("Rotate", rotate.get());
    if (rotate->isInt()) {
      // In C++ the remainder of a negative number is negative, so 360 is added and the remainder
      // taken again: -90 becomes 270. The division then drops to a whole quarter turn, so 100
      // becomes 90. The 64-bit type leaves room for the sum.
      int64_t r = (int64_t(rotate->intg) % 360 + 360) % 360;
      m_rotation = int32_t(r / 90 * 90);
    }
    movie->dict->lookup("Poster", poster.get());
    // Poster is either a flag or an image: true gives kind 2, and a stream gives kind 1 with the
    // stream kept in m_poster. False or any other type keeps the initial kind.
    if (poster->isBool() && poster->booln) m_posterKind = 2;
    if (poster->isStream()) {
      m_posterKind = 1;
      poster->copy(&m_poster);
    }
  }
  dict->lookup("A", a.get());
  if (a->isDict()) {
    // Reads an entry that is either one integer or an array of two. A single integer changes only
    // out[0]; an array counts only if both of its first entries are integers. In other cases the
    // initial values stay.
    auto pair = [&](const char* key, int32_t out[2]) {
      Obj v;
      a->dict->lookup(key, v.get());
      if (v->isInt()) {
        out[0] = v->intg;
      } else if (v->isArray() && v->array->getLength() >= 2) {
        Obj x, y;
        v->array->get(0, x.get());
        v->array->get(1, y.get());
        if (x->isInt() && y->isInt()) out[0] = x->intg, out[1] = y->intg;
      }
    };
    pair("Start", m_start);
    pair("Duration", m_duration);
    Obj rate, volume, show, sync, mode, scale, position;
    a->dict->lookup("Rate", rate.get());
    if (rate->isNum()) m_rate = float(rate->getNum());
    a->dict->lookup("Volume", volume.get());
    if (volume->isNum()) m_volume = float(volume->getNum());
    a->dict->lookup("ShowControls", show.get());
    if (show->isBool()) m_showControls = show->booln;
    a->dict->lookup("Synchronous", sync.get());
    if (sync->isBool()) m_synchronous = sync->booln;
    a->dict->lookup("Mode", mode.get());
    // Other names, or no Mode, keep the initial value.
    if (mode->isName("Open")) m_mode = 1;
    if (mode->isName("Repeat")) m_mode = 2;
    if (mode->isName("Palindrome")) m_mode = 3;
    a->dict->lookup("FWScale", scale.get());
    if (scale->isArray()) {
      // Any array sets m_hasScale, even one too short to give a scale; m_scale then keeps its
      // initial values.
      m_hasScale = 1;
      if (scale->array->getLength() >= 2) {
        Obj x, y;
        scale->array->get(0, x.get());
        scale->array->get(1, y.get());
        if (x->isInt()) m_scale[0] = x->intg;
        if (y->isInt()) m_scale[1] = y->intg;
        // The pair 999 and 1 is the one that switches m_fullScreen on. The test uses m_scale, so
        // an entry that was not an integer takes part with its initial value.
        m_fullScreen = m_scale[0] == 999 && m_scale[1] == 1 ? 1 : 0;
      }
    }
    a->dict->lookup("FWPosition", position.get());
    if (position->isArray() && position->array->getLength() >= 2) {
      m_position[0] = NumberAt(position.get(), 0);
      m_position[1] = NumberAt(position.get(), 1);
    }
  }
}

PdfMovieAnnot::~PdfMovieAnnot() {
  delete m_movieTitle;
  delete m_fileName;
  m_poster.free();
}

// ---- Screen, 3D

PdfScreenAnnot::PdfScreenAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog,
                               const PdfObject* ref)
    : PdfAnnot(xref, dict, catalog, ref) {
  m_kind = kPdfAnnotScreen;
  // Both objects are freed by the destructor, so they are made null before the constructor can
  // return early.
  m_action.initNull();
  m_additional.initNull();
  if (dict == nullptr) return;
  Obj title, mk;
  dict->lookup("T", title.get());
  if (title->isString()) m_screenTitle = title->string->copy();
  // These lookups write straight into the members with no holder between, so the values live as
  // long as the annotation and are freed in its destructor.
  dict->lookup("A", &m_action);
  dict->lookup("AA", &m_additional);
  dict->lookup("MK", mk.get());
  if (mk->isDict()) m_look = new PdfWidgetLook(mk.get());
}

PdfScreenAnnot::~PdfScreenAnnot() {
  delete m_screenTitle;
  delete m_look;
  m_action.free();
  m_additional.free();
}

Pdf3DAnnot::Pdf3DAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog, const PdfObject* ref)
    : PdfAnnot(xref, dict, catalog, ref) {
  m_kind = kPdfAnnot3D;
  if (dict == nullptr) return;
  Obj a;
  dict->lookup("3DA", a.get());
  // The activation settings are optional: without a 3DA dictionary m_activation is not assigned
  // and the annotation's validity is not changed.
  if (a->isDict()) m_activation = new Pdf3DActivation(a.get());
}

Pdf3DAnnot::~Pdf3DAnnot() { delete m_activation; }
