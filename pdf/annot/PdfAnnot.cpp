/*
 * Reads PDF annotation dictionaries into objects, draws them and writes changes back.
 * PdfPageAnnots walks a page's array and has createFromDict pick the class by Subtype; the
 * constructors then fill the members through readCommon and, for markup kinds, readMarkup. Most
 * setters build a value and pass it to setKey, which stamps the modification date, changes the
 * dictionary and stores it in the cross-reference table. Annotations are reference counted, and
 * values put into a dictionary or array belong to it from then on.
 */
#include "pdf/annot/PdfAnnot.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

#include "common/text/KrUtf8.h"
#include "pdf/annot/PdfAnnotKinds.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDate.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/gfx/PdfGfx.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/stream/PdfStream.h"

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

// Names and keys given to initName and PdfDict::add must be heap copies like this one, while
// PdfDict::set is called with plain literals.
char* Key(const char* text) { return PdfMem::copyString(text); }

// A string entry copied, or null.
PdfString* StringOf(PdfDict* dict, const char* key) {
  Obj v;
  dict->lookup(key, v.get());
  // The caller owns the copy. An entry of another type reads like a missing one.
  return v->isString() ? v->string->copy() : nullptr;
}

// 8-bit text cleaned: ASCII and the bytes of UTF-8 sequences stay, other
// bytes of 128 or more become spaces; cut at the first NUL.
PdfString* CleanText(const PdfString* s) {
  const auto* b = reinterpret_cast<const uint8_t*>(s->getCString());
  const int32_t n = s->getLength();
  PdfString* out = new PdfString();
  if (out == nullptr) return nullptr;
  for (int32_t i = 0; i < n && b[i] != 0;) {
    const uint8_t c = b[i];
    int32_t take = 1;
    // The lead byte alone decides the length: C3 A9 is copied as a pair, while a lone 96 matches
    // no lead pattern and becomes a space.
    if (c >= 128) {
      if ((c & 0xE0) == 0xC0) take = 2;
      else if ((c & 0xF0) == 0xE0) take = 3;
      else if ((c & 0xF8) == 0xF0) take = 4;
      else take = 0;
    }
    if (take == 0) {
      out->appendChar(' ');
      ++i;
      continue;
    }
    // A sequence cut off by the end of the string keeps the bytes it has, and a NUL inside one
    // still ends the text.
    for (int32_t k = 0; k < take && i + k < n; ++k) {
      if (b[i + k] == 0) return out;
      out->appendChar(char(b[i + k]));
    }
    i += take;
  }
  return out;
}

}  // namespace

int32_t PdfAnnotKindOf(const char* subtype) {
  if (subtype == nullptr) return kPdfAnnotOther;
  for (const KindName& k : kKinds) {
    if (std::strcmp(k.name, subtype) == 0) return k.kind;
  }
  return kPdfAnnotOther;
}

// ---- construction

PdfAnnot::PdfAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog, const PdfObject* ref)
    : m_xref(xref), m_catalog(catalog) {
  // The holders become null objects before anything can return early, because the destructor frees
  // them on an invalid annotation too.
  m_dict.initNull();
  m_appearance.initNull();
  m_optionalContent.initNull();
  if (dict == nullptr) {
    m_valid = 0;
    return;
  }
  m_dict.initDictRef(dict);
  // An annotation written directly in the page's array has no reference; storeDict acts only on a
  // positive object number.
  if (ref != nullptr && ref->isRef()) m_refNum = ref->ref.num, m_refGen = ref->ref.gen;
  readCommon(dict);
}

PdfAnnot::PdfAnnot(PdfXRef* xref, const float rect[4], PdfCatalog* catalog)
    : m_xref(xref), m_catalog(catalog) {
  m_dict.initNull();
  m_appearance.initNull();
  m_optionalContent.initNull();
  PdfObject d, v;
  d.initDict(xref);
  PdfString* date = dateNow();
  PdfObject box;
  box.initArray(xref);
  // The three parts are checked before they are joined, so that on failure each can be freed on
  // its own.
  if (!d.isDict() || date == nullptr || !box.isArray()) {
    d.free(), box.free();
    delete date;
    PdfSetError(-1);
    m_valid = 0;
    return;
  }
  d.dict->add(Key("CreationDate"), v.initString(date));
  // v is reused from here on without being freed, since add takes over its contents. Subtype is
  // not set here; writeSubtype adds it.
  d.dict->add(Key("Type"), v.initName(Key("Annot")));
  for (int32_t i = 0; i < 4; ++i) box.array->add(v.initReal(rect[i]));
  d.dict->add(Key("Rect"), &box);
  int32_t num = 0, gen = 0;
  if (xref == nullptr || !xref->addObject(&d, &num, &gen)) {
    d.free();
    PdfSetError(-1);
    m_valid = 0;
    return;
  }
  m_refNum = num, m_refGen = gen;
  m_dict = d;  // the one reference the table's copy shares
  // Reading the new dictionary back gives the members the same treatment as a loaded annotation,
  // such as the ordering of the rectangle's corners.
  readCommon(m_dict.dict);
}

PdfAnnot::~PdfAnnot() {
  m_dict.free();
  delete m_contents;
  delete m_subject;
  delete m_title;
  delete m_name;
  delete m_modDate;
  m_appearance.free();
  delete m_appearanceState;
  m_optionalContent.free();
  delete m_content;
  delete m_border;
  delete m_color;
}

void PdfAnnot::release() {
  if (--m_refCount <= 0) delete this;
}

PdfDict* PdfAnnot::dict() const { return m_dict.isDict() ? m_dict.dict : nullptr; }

// Old strings, border and colour are deleted before they are replaced. A missing text entry leaves
// null, whereas a missing CA, F or StructParent leaves the member as it was.
void PdfAnnot::readCommon(PdfDict* dict) {
  Obj o;
  dict->lookup("Rect", o.get());
  if (o->isArray() && o->array->getLength() == 4) {
    float r[4];
    for (int32_t i = 0; i < 4; ++i) {
      Obj e;
      o->array->get(i, e.get());
      // A corner that is not a number becomes 0 (first two) or 1 (last two). [10 20 /x 40] reads
      // as 10 20 1 40, and the swap below makes it 1 20 10 40.
      r[i] = e->isNum() ? float(e->getNum()) : (i < 2 ? 0.0f : 1.0f);
    }
    if (r[0] > r[2]) std::swap(r[0], r[2]);
    if (r[1] > r[3]) std::swap(r[1], r[3]);
    std::memcpy(m_rect, r, sizeof r);
  } else {
    // Without four entries the annotation is invalid and PdfPageAnnots::append refuses it, but the
    // other entries are still read.
    m_valid = 0;
  }
  delete m_subject;
  m_subject = StringOf(dict, "Subj");
  delete m_title;
  m_title = StringOf(dict, "T");
  delete m_name;
  m_name = StringOf(dict, "NM");
  delete m_modDate;
  m_modDate = StringOf(dict, "M");
  Obj ca;
  dict->lookup("CA", ca.get());
  if (ca->isReal()) m_opacity = float(ca->real);
  Obj contents;
  dict->lookup("Contents", contents.get());
  delete m_contents;
  m_contents = nullptr;
  if (contents->isString()) {
    // UTF-16 text must not go through CleanText, which stops at the first NUL: "A" is stored as FE
    // FF 00 41 and would be cut before its letter.
    m_contents = contents->string->hasUnicodeMarker() ? contents->string->copy()
                                                      : CleanText(contents->string);
  }
  Obj f;
  dict->lookup("F", f.get());
  if (f->isInt()) m_flags = uint32_t(f->intg);
  // The normal appearance: by AS in N, else N itself; references only.
  Obj ap;
  dict->lookup("AP", ap.get());
  m_appearance.free();
  m_appearance.initNull();
  if (ap->isDict()) {
    Obj as;
    dict->lookup("AS", as.get());
    if (as->isName()) {
      delete m_appearanceState;
      m_appearanceState = new PdfString(as->name);
      Obj n;
      ap->dict->lookup("N", n.get());
      if (n->isDict()) {
        Obj chosen;
        // With N << /On 12 0 R /Off 13 0 R >>, the state On picks 12 0 R, and a state that N does
        // not list falls back to 13 0 R. The lookup leaves references unresolved because the
        // reference itself is what is kept.
        n->dict->lookupNF(as->name, chosen.get());
        if (!chosen->isRef()) {
          chosen->free();
          chosen->initNull();
          n->dict->lookupNF("Off", chosen.get());
        }
        if (chosen->isRef()) chosen->copy(&m_appearance);
      }
    } else {
      Obj n;
      ap->dict->lookupNF("N", n.get());
      if (n->isRef()) n->copy(&m_appearance);
    }
  }
  Obj bs, border;
  dict->lookup("BS", bs.get());
  delete m_border;
  m_border = nullptr;
  if (bs->isDict()) {
    // BS takes precedence; the older Border array is read only when BS is not a dictionary.
    m_border = new PdfBorderStyleSpec(bs.get());
  } else {
    dict->lookup("Border", border.get());
    if (border->isArray()) m_border = new PdfBorderArraySpec(border.get());
  }
  Obj c;
  dict->lookup("C", c.get());
  delete m_color;
  m_color = PdfColorSpec::fromArray(c.get());
  Obj sp;
  dict->lookup("StructParent", sp.get());
  if (sp->isInt()) m_structParent = sp->intg;
  // The core keeps no optional-content configuration: OC is only kept.
  m_optionalContent.free();
  // Looked up straight into the member without resolving it, which is why the old value is freed
  // just before.
  dict->lookupNF("OC", &m_optionalContent);
}

// Returns null for a missing Subtype and for every Popup, so callers must expect null without
// taking it as an error. Otherwise the caller owns one reference and gives it up with release.
PdfAnnot* PdfAnnot::createFromDict(PdfPageAnnots* list, PdfXRef* xref, PdfDict* dict,
                                   PdfCatalog* catalog, const PdfObject* ref) {
  if (dict == nullptr) return nullptr;
  Obj subtype;
  dict->lookup("Subtype", subtype.get());
  if (!subtype->isName()) return nullptr;
  switch (PdfAnnotKindOf(subtype->name)) {
    case kPdfAnnotText:
      return new PdfTextAnnot(xref, dict, catalog, ref);
    case kPdfAnnotLink:
      return new PdfLinkAnnot(xref, dict, catalog, ref);
    case kPdfAnnotFreeText:
      return new PdfFreeTextAnnot(xref, dict, catalog, ref);
    case kPdfAnnotLine:
      return new PdfLineAnnot(xref, dict, catalog, ref);
    case kPdfAnnotSquare:
    case kPdfAnnotCircle:
      return new PdfShapeAnnot(xref, dict, catalog, ref);
    case kPdfAnnotPolygon:
    case kPdfAnnotPolyLine:
      return new PdfPolyAnnot(xref, dict, catalog, ref);
    case kPdfAnnotHighlight:
    case kPdfAnnotUnderline:
    case kPdfAnnotSquiggly:
    case kPdfAnnotStrikeOut:
      return new PdfTextMarkupAnnot(xref, dict, catalog, ref);
    case kPdfAnnotStamp:
      return new PdfStampAnnot(xref, dict, catalog, ref);
    case kPdfAnnotCaret:
      return new PdfCaretAnnot(xref, dict, catalog, ref);
    case kPdfAnnotInk:
      return new PdfInkAnnot(xref, dict, catalog, ref);
    case kPdfAnnotFileAttachment:
      return new PdfFileAttachmentAnnot(xref, dict, catalog, ref);
    case kPdfAnnotSound:
      return new PdfSoundAnnot(xref, dict, catalog, ref);
    case kPdfAnnotMovie:
      return new PdfMovieAnnot(xref, dict, catalog, ref);
    case kPdfAnnotWidget:
      return new PdfWidgetAnnot(xref, dict, catalog, ref);
    case kPdfAnnotScreen:
      return new PdfScreenAnnot(xref, dict, catalog, ref);
    case kPdfAnnot3D:
      return new Pdf3DAnnot(xref, dict, catalog, ref);
    case kPdfAnnotPopup: {
      // No object of its own: the parent note's popup takes its number.
      Obj parent;
      dict->lookupNF("Parent", parent.get());
      // Example: note 7 0 has Popup 8 0 R. Reading the note made a popup numbered 7 0, and meeting
      // object 8 0 here renumbers it to 8 0. The list holds only what has been appended so far, so
      // the note is found when it comes before its popup.
      if (list != nullptr && parent->isRef() && ref != nullptr && ref->isRef()) {
        PdfAnnot* owner = list->findByRef(parent->ref.num, parent->ref.gen);
        if (owner != nullptr && owner->kind() == kPdfAnnotText) {
          PdfPopupAnnot* popup = static_cast<PdfTextAnnot*>(owner)->popup();
          if (popup != nullptr) popup->setObject(ref->ref.num, ref->ref.gen);
        }
      }
      return nullptr;
    }
    default: {
      // Other subtypes still get a plain annotation, so their appearance can be drawn.
      PdfAnnot* a = new PdfAnnot(xref, dict, catalog, ref);
      return a;
    }
  }
}

// ---- queries

void PdfAnnot::getRect(float* x1, float* y1, float* x2, float* y2) const {
  *x1 = m_rect[0], *y1 = m_rect[1], *x2 = m_rect[2], *y2 = m_rect[3];
}

// The result is ARGB. Without a C entry the kind decides: opaque yellow for notes and highlights,
// green for underlines, red for the drawn kinds, links and screens, and 0, fully transparent, for
// the rest.
uint32_t PdfAnnot::getDisplayColor() const {
  if (m_color != nullptr) return m_color->toArgb();
  switch (m_kind) {
    case kPdfAnnotText:
    case kPdfAnnotHighlight:
      return 0xFFFFFF00u;
    case kPdfAnnotUnderline:
      return 0xFF00FF00u;
    case kPdfAnnotStrikeOut:
    case kPdfAnnotLine:
    case kPdfAnnotSquare:
    case kPdfAnnotCircle:
    case kPdfAnnotPolygon:
    case kPdfAnnotPolyLine:
    case kPdfAnnotLink:
    case kPdfAnnotScreen:
      return 0xFFFF0000u;
    default:
      return 0;
  }
}

// Hidden wins over everything. After that each output looks at one flag: an annotation with both
// NoView and Print is printed but not shown on screen.
bool PdfAnnot::isVisible(bool printing) const {
  if (m_flags & kPdfAnnotFlagHidden) return false;
  if (printing) return (m_flags & kPdfAnnotFlagPrint) != 0;
  return (m_flags & kPdfAnnotFlagNoView) == 0;
}

// ---- drawing

void PdfAnnot::drawAppearance(PdfGfx* gfx, const PdfObject* appearance, bool withBorder) {
  Obj form;
  if (appearance != nullptr) appearance->fetch(m_xref, form.get());
  // A border in the annotation's colour (made RGB for the interpreter).
  PdfAnnotBorderStyle style;
  float rgb[3] = {0, 0, 0};
  // A border needs both a positive width and a colour with components; an empty C array therefore
  // draws none.
  const bool border = withBorder && m_border != nullptr && m_border->width() > 0 &&
                      m_color != nullptr && m_color->count > 0;
  if (border) {
    style.width = m_border->width();
    style.dashLength = m_border->dashCount();
    style.dash = m_border->dashes();
    style.style = m_border->style();
    const uint32_t argb = m_color->toArgb();
    // Each channel is scaled from 0..255 to 0..1, so 0xFFFF8000 becomes 1, 0.502, 0.
    rgb[0] = float((argb >> 16) & 255) / 255, rgb[1] = float((argb >> 8) & 255) / 255;
    rgb[2] = float(argb & 255) / 255;
  }
  // A border alone is enough to go on, which is how a link without an appearance stream still
  // shows its frame.
  if (!form->isStream() && !border) return;
  gfx->drawAnnotationAppearance(form.get(), border ? &style : nullptr, border ? rgb : nullptr,
                                border ? 3 : 0, m_rect[0], m_rect[1], m_rect[2], m_rect[3],
                                (m_flags & kPdfAnnotFlagNoRotate) != 0);
}

void PdfAnnot::draw(PdfGfx* gfx, bool printing) {
  if (gfx == nullptr) return;
  // A note that answers another annotation (IRT) is not drawn itself. The cast relies on
  // createFromDict making a PdfTextAnnot for this kind.
  if (m_kind == kPdfAnnotText && static_cast<PdfMarkupAnnot*>(this)->inReplyToNum() != 0) return;
  if (!isVisible(printing)) return;
  drawAppearance(gfx, &m_appearance, m_kind == kPdfAnnotLink);
}

// ---- writing

PdfString* PdfAnnot::dateNow() { return PdfMakeDateString(nullptr); }

// Builds a PDF text string in big-endian UTF-16 with a leading mark: the bytes C3 A9 (é) become FE
// FF 00 E9. Null or empty text gives an empty string with no mark. The caller owns the result.
PdfString* PdfAnnot::textString(const char* utf8) {
  PdfString* s = new PdfString();
  if (s == nullptr) return nullptr;
  if (utf8 == nullptr || *utf8 == 0) return s;
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8);
  const int32_t length = int32_t(std::strlen(utf8));
  // One unit per byte at most (and the terminator).
  uint16_t* units = static_cast<uint16_t*>(PdfMem::allocArray(int64_t(length) + 1, 2));
  if (units == nullptr) {
    delete s;
    PdfSetError(-1);
    return nullptr;
  }
  const int32_t n = KrUtf8DecodeStrict(bytes, length, units, length + 1);
  // A text that begins with its own byte-order mark keeps that one.
  if (n == 0 || units[0] != 0xFEFF) {
    s->appendChar(char(0xFE));
    s->appendChar(char(0xFF));
  }
  for (int32_t i = 0; i < n; ++i) {
    s->appendChar(char(units[i] >> 8));
    s->appendChar(char(units[i] & 0xFF));
  }
  PdfMem::free(units);
  return s;
}

// Puts the changed dictionary into the table under the annotation's own number, and does nothing
// for one without a number.
void PdfAnnot::storeDict() {
  if (m_refNum > 0 && m_xref != nullptr && m_dict.isDict()) {
    m_xref->setObject(&m_dict, m_refNum, m_refGen);
  }
}

// Takes over the value in every case: it is freed here when it cannot be set, so callers must not
// free or reuse its contents afterwards.
void PdfAnnot::setKey(const char* key, PdfObject* value) {
  PdfDict* d = dict();
  if (d == nullptr || key == nullptr || value == nullptr) {
    if (value != nullptr) value->free();
    return;
  }
  PdfString* date = dateNow();
  if (date != nullptr) {
    delete m_modDate;
    // The member gets its own copy because the dictionary takes the date string itself; sharing
    // one would free it twice.
    m_modDate = date->copy();
    PdfObject v;
    d->set("M", v.initString(date));
  }
  d->set(key, value);
  storeDict();
}

void PdfAnnot::writeSubtype(const char* name) {
  PdfDict* d = dict();
  if (d == nullptr) return;
  PdfObject v;
  d->set("Subtype", v.initName(Key(name)));
  storeDict();
}

void PdfAnnot::setOpacity(float a) {
  PdfObject v;
  setKey("CA", v.initReal(a));
}

void PdfAnnot::setColor(uint32_t argb) {
  const float r = float((argb >> 16) & 255) / 255, g = float((argb >> 8) & 255) / 255,
              b = float(argb & 255) / 255;
  PdfColorSpec* spec = new PdfColorSpec(r, g, b);
  if (spec == nullptr || spec->count != 3) {
    delete spec;
    return;
  }
  setColorSpec(spec);
}

// Takes ownership of the spec. The held one is deleted first, so it must not be passed back in.
void PdfAnnot::setColorSpec(PdfColorSpec* spec) {
  delete m_color;
  m_color = spec;
  if (spec == nullptr) return;
  PdfObject array, v;
  array.initArray(m_xref);
  if (!array.isArray()) return;
  for (int32_t i = 0; i < spec->count; ++i) array.array->add(v.initReal(spec->components[i]));
  setKey("C", &array);
}

void PdfAnnot::setBorderWidth(float w) {
  PdfDict* d = dict();
  if (d == nullptr) return;
  // Wider lines get a BS dictionary of their own. At 1 or less the entry is removed, 1 being the
  // width PDF assumes by default.
  if (w > 1.0f) {
    PdfObject bs, v;
    bs.initDict(m_xref);
    if (!bs.isDict()) return;
    bs.dict->add(Key("W"), v.initReal(w));
    int32_t num = 0, gen = 0;
    const bool added = m_xref != nullptr && m_xref->addObject(&bs, &num, &gen);
    // The table keeps its own hold on the dictionary, so this one is dropped whether or not adding
    // worked; the annotation refers to it by number.
    bs.free();
    if (!added) return;
    setKey("BS", v.initRef(num, gen));
  } else {
    d->erase("BS");
  }
  d->erase("BE");
}

void PdfAnnot::setBorderDash(float w, int32_t count, const float* dashes) {
  PdfDict* d = dict();
  if (d == nullptr) return;
  PdfObject bs, list, v;
  bs.initDict(m_xref);
  list.initArray(m_xref);
  if (!bs.isDict() || !list.isArray()) {
    bs.free(), list.free();
    return;
  }
  for (int32_t i = 0; i < count; ++i) list.array->add(v.initReal(dashes[i]));
  bs.dict->add(Key("D"), &list);
  // The two D's differ: the key D holds the dash array, while the name D under S selects the
  // dashed style. Width 2 with dashes 3 and 1 gives << /D [3 1] /S /D /W 2 >>.
  bs.dict->add(Key("S"), v.initName(Key("D")));
  bs.dict->add(Key("W"), v.initReal(w));
  int32_t num = 0, gen = 0;
  const bool added = m_xref != nullptr && m_xref->addObject(&bs, &num, &gen);
  bs.free();
  if (!added) return;
  setKey("BS", v.initRef(num, gen));
  d->erase("BE");
}

void PdfAnnot::setPage(const PdfObject* pageRef, int32_t index) {
  if (pageRef == nullptr) return;
  PdfObject v;
  // setKey consumes what it is given, so it gets a copy and the caller keeps pageRef.
  pageRef->copy(&v);
  setKey("P", &v);
  m_pageIndex = index;
}

namespace {

// The member keeps what the entry holds (UTF-16 with its mark), as a read
// annotation does.
void SetText(PdfAnnot* a, PdfString** member, const char* key, const char* utf8) {
  delete *member;
  *member = nullptr;
  PdfObject v;
  PdfString* s = PdfAnnot::textString(utf8);
  // When the text cannot be made, the member stays null and the dictionary entry keeps its old
  // value.
  if (s == nullptr) return;
  *member = s->copy();
  a->setKey(key, v.initString(s));
}

}  // namespace

void PdfAnnot::setSubject(const char* utf8) { SetText(this, &m_subject, "Subj", utf8); }
void PdfAnnot::setTitle(const char* utf8) { SetText(this, &m_title, "T", utf8); }
void PdfAnnot::setContents(const char* utf8) { SetText(this, &m_contents, "Contents", utf8); }

// Shifts both corners by the same amount, so the size stays the same: 10 20 30 40 moved by 5, -5
// becomes 15 15 35 35.
void PdfAnnot::moveBy(float dx, float dy) {
  m_rect[0] += dx, m_rect[2] += dx, m_rect[1] += dy, m_rect[3] += dy;
  PdfObject box, v;
  box.initArray(m_xref);
  if (!box.isArray()) return;
  for (int32_t i = 0; i < 4; ++i) box.array->add(v.initReal(m_rect[i]));
  setKey("Rect", &box);
}

// Moves the form in rather than copying it: the caller's object is left empty, so freeing it later
// does no harm. Only the member changes; storeAppearance is what writes AP.
void PdfAnnot::setAppearance(PdfObject* form) {
  m_appearance.free();
  if (form == nullptr) {
    m_appearance.initNull();
    return;
  }
  m_appearance = *form;
  form->initNone();
}

namespace {

// Streams nested in `obj` become objects of the table, referenced.
bool MakeIndirect(PdfXRef* xref, PdfObject* obj, int32_t depth) {
  // The limit ends the recursion on very deep nesting. References are not followed, because the
  // values below are fetched unresolved.
  if (depth > 16) return false;
  if (obj->isStream()) {
    PdfDict* d = obj->stream->getDict();
    if (d != nullptr) {
      // The contents go first, then the stream itself. For a form whose Resources hold an XObject
      // dictionary with a stream Fm0, the calls descend through depths 1, 2 and 3, Fm0 is added
      // and replaced by its reference, and only then is the form added.
      for (int32_t i = 0; i < d->getLength(); ++i) {
        PdfObject v;
        d->getValNF(i, &v);
        const bool nested = v.isDict() || v.isArray();
        if (nested && !MakeIndirect(xref, &v, depth + 1)) {
          v.free();
          return false;
        }
        v.free();
      }
    }
    int32_t num = 0, gen = 0;
    if (!xref->addObject(obj, &num, &gen)) return false;
    // The table holds the stream by now, so this hold can be dropped and the object turned into a
    // reference. On the failing path above it is still the stream, for the caller to free.
    obj->free();
    obj->initRef(num, gen);
    return true;
  }
  if (obj->isDict()) {
    for (int32_t i = 0; i < obj->dict->getLength(); ++i) {
      PdfObject v;
      obj->dict->getValNF(i, &v);
      if (v.isStream()) {
        if (!MakeIndirect(xref, &v, depth + 1)) {
          v.free();
          return false;
        }
        // set takes over v, so this path does not free it, unlike the others.
        obj->dict->set(obj->dict->getKey(i), &v);  // the reference replaces the stream
      } else {
        const bool ok = !(v.isDict() || v.isArray()) || MakeIndirect(xref, &v, depth + 1);
        v.free();
        if (!ok) return false;
      }
    }
    return true;
  }
  if (obj->isArray()) {
    // Arrays of appearances hold no streams of the program's making.
    return true;
  }
  return true;
}

}  // namespace

bool PdfAnnot::storeAppearance(PdfObject* form) {
  PdfDict* d = dict();
  if (d == nullptr || m_xref == nullptr || form == nullptr || !form->isStream()) return false;
  PdfObject copy;
  // The caller keeps its form; only this copy turns into a reference. N must be one, since
  // readCommon accepts nothing else as an appearance.
  form->copy(&copy);
  if (!MakeIndirect(m_xref, &copy, 0)) {
    copy.free();
    return false;
  }
  PdfObject ap;
  ap.initDict(m_xref);
  if (!ap.isDict()) {
    copy.free();
    return false;
  }
  ap.dict->add(Key("N"), &copy);
  // Replaces the whole AP dictionary, including other appearances it held. The failures above
  // return before this, leaving the entry as it was.
  d->set("AP", &ap);
  return true;
}

// ---- markup kinds

PdfMarkupAnnot::PdfMarkupAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog,
                               const PdfObject* ref)
    : PdfAnnot(xref, dict, catalog, ref) {
  if (dict != nullptr) readMarkup(dict, ref);
}

PdfMarkupAnnot::PdfMarkupAnnot(PdfXRef* xref, const float rect[4], PdfCatalog* catalog)
    : PdfAnnot(xref, rect, catalog) {
  // dict() is null when the base constructor failed. Otherwise the dictionary already has its
  // CreationDate, which readMarkup picks up.
  if (dict() != nullptr) readMarkup(dict(), nullptr);
}

PdfMarkupAnnot::~PdfMarkupAnnot() {
  delete m_markupTitle;
  // Released rather than deleted, as others may hold references to the popup.
  if (m_popup != nullptr) m_popup->release();
  delete m_creationDate;
  delete m_markupSubject;
}

// Meant to run once, from a constructor: it assigns the owned pointers without deleting earlier
// values.
void PdfMarkupAnnot::readMarkup(PdfDict* dict, const PdfObject* ref) {
  m_markupTitle = StringOf(dict, "T");
  Obj popup;
  dict->lookup("Popup", popup.get());
  if (popup->isDict()) {
    // Until the Popup's own dictionary is met it carries the parent's number.
    m_popup = new PdfPopupAnnot(m_xref, popup->dict, m_catalog, ref);
  }
  Obj ca;
  dict->lookup("CA", ca.get());
  if (ca->isNum()) m_markupOpacity = float(ca->getNum());
  m_creationDate = StringOf(dict, "CreationDate");
  Obj irt;
  dict->lookupNF("IRT", irt.get());
  // Kept as an unresolved number, which is all that draw needs to recognise a reply.
  if (irt->isRef()) m_irtNum = irt->ref.num, m_irtGen = irt->ref.gen;
  m_markupSubject = StringOf(dict, "Subj");
  Obj rt;
  dict->lookup("RT", rt.get());
  // Anything but Group, including a missing RT, counts as an ordinary reply (0).
  m_replyType = rt->isName("Group") ? 1 : 0;
  Obj ex;
  dict->lookup("ExData", ex.get());
  if (ex->isDict()) {
    Obj s;
    ex->dict->lookup("Subtype", s.get());
    m_exData = s->isName("Markup3D") ? 1 : 0;
  }
}

// Takes over the caller's reference without adding one. The popup needs its object number
// beforehand, since Popup is written as a reference to it.
void PdfMarkupAnnot::setPopup(PdfPopupAnnot* popup) {
  if (m_popup != nullptr) m_popup->release();
  m_popup = popup;
  if (popup == nullptr) return;
  PdfObject v;
  setKey("Popup", v.initRef(popup->refNum(), popup->refGen()));
  popup->setParent(this);
}

// ---- the page's list

PdfPageAnnots::PdfPageAnnots(PdfXRef* xref, PdfCatalog* catalog, PdfObject* annots) {
  if (annots == nullptr) return;
  Obj array;
  annots->fetch(xref, array.get());
  if (!array->isArray()) return;
  const int32_t n = array->array->getLength();
  for (int32_t i = 0; i < n && m_count < kMaxAnnots; ++i) {
    Obj ref, dict;
    // Both forms are needed: the unresolved entry gives the annotation its number, the fetched one
    // its contents.
    array->array->getNF(i, ref.get());
    ref->fetch(xref, dict.get());
    if (!dict->isDict()) continue;
    PdfAnnot* annot = PdfAnnot::createFromDict(this, xref, dict->dict, catalog, ref.get());
    if (annot == nullptr) continue;
    if (annot->isValid() && (annot->flags() & kPdfAnnotFlagHidden) == 0) append(annot);
    // append took a reference of its own, so the creating one is given up here; an annotation that
    // was not appended is deleted by this.
    annot->release();
  }
}

PdfPageAnnots::~PdfPageAnnots() {
  for (int32_t i = 0; i < m_count; ++i) m_annots[i]->release();
  PdfMem::free(m_annots);
}

bool PdfPageAnnots::append(PdfAnnot* annot) {
  if (annot == nullptr || !annot->isValid()) return false;
  if (m_count == m_capacity) {
    // Grows by 16 slots at a time (0, 16, 32). The old array stays in place until the new one is
    // known to exist, so a failure leaves the list as it was.
    void* grown = PdfMem::reallocArray(m_annots, int64_t(m_capacity) + 16, sizeof(PdfAnnot*));
    if (grown == nullptr) {
      PdfSetError(-1);
      return false;
    }
    m_annots = static_cast<PdfAnnot**>(grown);
    m_capacity += 16;
  }
  // One annotation of another kind clears the flag, and removeByRef does not set it again.
  if (annot->kind() != kPdfAnnotLink) m_allLinks = 0;
  annot->addRef();
  m_annots[m_count++] = annot;
  return true;
}

void PdfPageAnnots::removeByRef(int32_t num, int32_t gen) {
  for (int32_t i = 0; i < m_count; ++i) {
    if (m_annots[i]->refNum() == num && m_annots[i]->refGen() == gen) {
      m_annots[i]->release();
      // Closes the gap and keeps the order: removing index 1 of 5 moves the 3 pointers after it.
      std::memmove(m_annots + i, m_annots + i + 1, size_t(m_count - i - 1) * sizeof(PdfAnnot*));
      --m_count;
      return;
    }
  }
}

// The pointer is borrowed: no reference is added, so a caller that keeps it must call addRef.
PdfAnnot* PdfPageAnnots::findByRef(int32_t num, int32_t gen) const {
  for (int32_t i = 0; i < m_count; ++i) {
    if (m_annots[i]->refNum() == num && m_annots[i]->refGen() == gen) return m_annots[i];
  }
  return nullptr;
}
