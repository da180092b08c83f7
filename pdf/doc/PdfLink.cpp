/*
 * Turns the PDF objects that describe destinations and actions into records that own their data.
 * PdfLinkAction::parse picks a subclass from the "S" name of an action dictionary, and the
 * subclass constructor keeps its own copies, so the looked-up objects can be freed right after it.
 * Constructors have no return value, so a failed read shows only in isOk(), and parse and
 * PdfLinkGoTo::make delete a record that fails it. GoTo and GoToR share ReadDest, which gives
 * either an explicit PdfLinkDest or a destination name.
 */
#include "pdf/doc/PdfLink.h"

#include <climits>
#include <cstring>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDate.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"
#include "pdf/doc/PdfMedia.h"

namespace {

PdfString* NewString(const char* bytes, int32_t n) {
  PdfString* s = new PdfString(bytes, n);
  // Allocation failure is reported through the error word as well as the null result, so callers
  // only store the pointer and let isOk() judge it.
  if (s == nullptr) PdfSetError(-1);
  return s;
}

PdfString* CopyString(const PdfString* s) { return NewString(s->getCString(), s->getLength()); }

// The file name of a file specification, or null.
PdfString* FileSpecName(PdfObject* spec) {
  PdfObject name;
  // The copy must be made before name is freed, since name holds the string it is taken from.
  PdfString* s = PdfGetFileSpecName(spec, &name) ? CopyString(name.string) : nullptr;
  name.free();
  return s;
}

// Element i as a number into *v (flag set), null leaves both, else false.
bool ReadCoord(PdfArray* a, int32_t i, double* v, int32_t* given) {
  // A short array is accepted: [page /XYZ 100] sets left to 100 with its flag, while top and zoom
  // keep 0 and a clear flag.
  if (i >= a->getLength()) return true;
  PdfObject o;
  a->get(i, &o);
  bool ok = true;
  if (o.isNum()) {
    *v = o.getNum();
    *given = 1;
  } else if (!o.isNull()) {
    // Something other than a number or null, such as a name, rejects the coordinate; the caller
    // decides whether that spoils the whole destination.
    ok = false;
  }
  o.free();
  return ok;
}

// A name, a string or a destination array: the destination part of GoTo
// and GoToR.
void ReadDest(PdfObject* destObj, PdfLinkDest** dest, PdfString** named) {
  *dest = nullptr;
  *named = nullptr;
  // Both outputs were nulled first because the GoTo and GoToR constructors do not initialise them.
  // At most one is set here, and an object of another type leaves both null.
  if (destObj->isName()) {
    *named = NewString(destObj->name, static_cast<int32_t>(std::strlen(destObj->name)));
  } else if (destObj->isString()) {
    *named = CopyString(destObj->string);
  } else if (destObj->isArray()) {
    PdfLinkDest* d = new PdfLinkDest(destObj->array);
    if (d != nullptr && !d->isOk()) {
      delete d;
      d = nullptr;
    }
    *dest = d;
  }
}

}  // namespace

// ---- destinations ----

PdfLinkDest::PdfLinkDest(PdfArray* a)
    : m_kind(destXYZ),
      m_isPageRef(0),
      m_pageNum(0),
      m_left(0),
      m_bottom(0),
      m_right(0),
      m_top(0),
      m_zoom(0),
      m_changeLeft(0),
      m_changeTop(0),
      m_changeZoom(0),
      m_ok(0) {
  m_pageRef.num = m_pageRef.gen = 0;
  int32_t len = a->getLength();
  // Page and kind are the least a destination needs. m_ok is still 0 here, so every early return
  // leaves the record invalid.
  if (len < 2) return;
  PdfObject page;
  // Fetched unresolved, because a page is normally given as an indirect reference and resolving it
  // would lose the object number.
  a->getNF(0, &page);
  // INT_MAX has no next page number.
  if (page.isInt() && page.intg < INT_MAX) {
    // Page numbers in the file count from 0 and m_pageNum from 1, so 0 becomes 1.
    m_pageNum = page.intg + 1;
  } else if (page.isRef()) {
    m_isPageRef = 1;
    m_pageRef = page.ref;
  } else {
    page.free();
    return;
  }
  page.free();
  PdfObject kind;
  a->get(1, &kind);
  bool ok = false;
  if (!kind.isName()) {
    ok = false;
  } else if (kind.isName("XYZ")) {
    m_kind = destXYZ;
    // The && chain stops at the first bad coordinate, and for XYZ that makes the whole destination
    // invalid, unlike the Fit kinds below.
    ok = ReadCoord(a, 2, &m_left, &m_changeLeft) && ReadCoord(a, 3, &m_top, &m_changeTop) &&
         ReadCoord(a, 4, &m_zoom, &m_changeZoom);
  } else if (kind.isName("Fit") || kind.isName("FitB")) {
    m_kind = kind.isName("Fit") ? destFit : destFitB;
    ok = true;
  } else if ((kind.isName("FitH") || kind.isName("FitBH")) && len >= 3) {
    m_kind = kind.isName("FitH") ? destFitH : destFitBH;
    // A coordinate of the wrong type falls back to fitting the whole page and the link still
    // works. A null one keeps the kind with m_changeTop at 0.
    if (!ReadCoord(a, 2, &m_top, &m_changeTop)) m_kind = destFit;
    ok = true;
  } else if ((kind.isName("FitV") || kind.isName("FitBV")) && len >= 3) {
    m_kind = kind.isName("FitV") ? destFitV : destFitBV;
    if (!ReadCoord(a, 2, &m_left, &m_changeLeft)) m_kind = destFit;
    ok = true;
  } else if (kind.isName("FitR") && len >= 6) {
    m_kind = destFitR;
    // The order follows the array: elements 2 to 5 are left, bottom, right and top.
    double* coords[4] = {&m_left, &m_bottom, &m_right, &m_top};
    for (int32_t i = 0; i < 4; ++i) {
      PdfObject o;
      a->get(2 + i, &o);
      if (o.isNum()) {
        *coords[i] = o.getNum();
      } else {
        // One bad edge turns the kind into destFit, but the loop goes on, so later numeric edges
        // are still stored.
        m_kind = destFit;
      }
      o.free();
    }
    ok = true;
  }
  kind.free();
  m_ok = ok ? 1 : 0;
}

// ---- actions ----

PdfLinkAction* PdfLinkAction::parse(PdfObject* obj, const PdfString* baseURI) {
  if (!obj->isDict()) return nullptr;
  PdfDict* d = obj->dict;
  PdfObject s;
  d->lookup("S", &s);
  if (!s.isName()) {
    s.free();
    return nullptr;
  }
  PdfLinkAction* action = nullptr;
  // Separate objects, since GoToR needs two lookups alive at once. Both are freed below whichever
  // branch ran.
  PdfObject a, b;
  if (s.isName("GoTo")) {
    action = new PdfLinkGoTo(d->lookup("D", &a));
  } else if (s.isName("GoToR")) {
    action = new PdfLinkGoToR(d->lookup("F", &a), d->lookup("D", &b));
  } else if (s.isName("Launch")) {
    action = new PdfLinkLaunch(obj);
  } else if (s.isName("URI")) {
    action = new PdfLinkURI(d->lookup("URI", &a), baseURI);
  } else if (s.isName("Named")) {
    action = new PdfLinkNamed(d->lookup("N", &a));
  } else if (s.isName("Movie")) {
    action = new PdfLinkMovie(obj);
  } else if (s.isName("Rendition")) {
    action = new PdfLinkRendition(obj);
  } else if (s.isName("Sound")) {
    // JavaScript matches no branch, so action stays null and the function returns null for it.
    action = new PdfLinkSound(obj);
  } else if (!s.isName("JavaScript")) {
    action = new PdfLinkOther(s.name);
  }
  a.free();
  b.free();
  s.free();
  // This check must follow construction for every kind; for example, a GoToR without a file name
  // is dropped here.
  if (action != nullptr && !action->isOk()) {
    delete action;
    action = nullptr;
  }
  return action;
}

PdfLinkGoTo::PdfLinkGoTo(PdfObject* destObj) { ReadDest(destObj, &m_dest, &m_namedDest); }

PdfLinkGoTo::~PdfLinkGoTo() {
  delete m_dest;
  delete m_namedDest;
}

// Serves a destination that stands alone, without an action dictionary around it, and applies the
// same isOk() test as parse.
PdfLinkGoTo* PdfLinkGoTo::make(PdfObject* destObj) {
  PdfLinkGoTo* g = new PdfLinkGoTo(destObj);
  if (g != nullptr && !g->isOk()) {
    delete g;
    g = nullptr;
  }
  return g;
}

PdfLinkGoToR::PdfLinkGoToR(PdfObject* fileSpec, PdfObject* destObj) : m_fileName(FileSpecName(fileSpec)) {
  ReadDest(destObj, &m_dest, &m_namedDest);
}

PdfLinkGoToR::~PdfLinkGoToR() {
  delete m_fileName;
  delete m_dest;
  delete m_namedDest;
}

PdfLinkLaunch::PdfLinkLaunch(PdfObject* action) : m_fileName(nullptr), m_params(nullptr) {
  PdfObject f;
  action->dict->lookup("F", &f);
  // "Unix" is consulted only when "F" is absent or null. An "F" that yields no name is not
  // replaced, and the action then fails isOk().
  if (!f.isNull()) {
    m_fileName = FileSpecName(&f);
  } else {
    PdfObject unix;
    if (action->dict->lookup("Unix", &unix)->isDict()) {
      PdfObject uf, p;
      unix.dict->lookup("F", &uf);
      m_fileName = FileSpecName(&uf);
      if (unix.dict->lookup("P", &p)->isString()) m_params = CopyString(p.string);
      uf.free();
      p.free();
    }
    unix.free();
  }
  f.free();
}

PdfLinkLaunch::~PdfLinkLaunch() {
  delete m_fileName;
  delete m_params;
}

PdfLinkURI::PdfLinkURI(PdfObject* uri, const PdfString* base) : m_uri(nullptr) {
  if (!uri->isString()) return;
  m_uri = CopyString(uri->string);
  // With no base, or an empty one, the URI is kept as written.
  if (m_uri == nullptr || base == nullptr || base->getLength() < 1) return;
  const char* u = m_uri->getCString();
  int32_t n = m_uri->getLength();
  int32_t i = 0;
  while (i < n && u[i] != ':' && u[i] != '/') ++i;
  // A colon before any slash marks a scheme, so "x:y" is absolute, while "a/b:c" stops at the
  // slash and counts as relative.
  if (i < n && u[i] == ':') return;  // absolute
  PdfString* joined = CopyString(base);
  // If the base cannot be copied, the unjoined URI stays in m_uri.
  if (joined == nullptr) return;
  char last = base->getChar(base->getLength() - 1);
  bool uriSlash = n > 0 && u[0] == '/';
  // Exactly one slash joins the parts: "dir/" and "/a" give "dir/a", as do "dir" and "a". After a
  // final '?' none is added, so "dir?" and "q" give "dir?q".
  if (last == '?' || last == '/') {
    joined->append(uriSlash ? u + 1 : u, uriSlash ? n - 1 : n);
  } else {
    if (!uriSlash) joined->appendChar('/');
    joined->append(u, n);
  }
  // Deleted only after the appends, because u points into this string.
  delete m_uri;
  m_uri = joined;
}

PdfLinkURI::~PdfLinkURI() { delete m_uri; }

PdfLinkNamed::PdfLinkNamed(PdfObject* name) : m_name(nullptr) {
  if (name->isName()) m_name = NewString(name->name, static_cast<int32_t>(std::strlen(name->name)));
}

PdfLinkNamed::~PdfLinkNamed() { delete m_name; }

PdfLinkMovie::PdfLinkMovie(PdfObject* action) : m_title(nullptr), m_operation(0) {
  m_annotRef.num = -1;
  m_annotRef.gen = 0;
  PdfObject o;
  // The unresolved lookup keeps the annotation's object number; the -1 set above remains when the
  // entry is not a reference.
  if (action->dict->lookupNF("Annotation", &o)->isRef()) m_annotRef = o.ref;
  o.free();
  if (action->dict->lookup("T", &o)->isString()) m_title = CopyString(o.string);
  o.free();
  // A missing or unknown operation keeps 0, which is Play.
  if (action->dict->lookup("Operation", &o)->isName()) {
    if (o.isName("Stop")) {
      m_operation = 3;
    } else if (o.isName("Pause")) {
      m_operation = 1;
    } else if (o.isName("Resume")) {
      m_operation = 2;
    }
  }
  o.free();
}

PdfLinkMovie::~PdfLinkMovie() { delete m_title; }

PdfLinkRendition::PdfLinkRendition(PdfObject* action) : m_operation(-1), m_media(nullptr) {
  m_annotRef.num = -1;
  m_annotRef.gen = 0;
  m_rendition.initNull();
  PdfObject op;
  action->dict->lookup("OP", &op);
  // Without "OP" nothing else is read, even if "AN" or "R" is present. An "OP" that is not an
  // integer keeps -1 but lets both be read.
  if (!op.isNull()) {
    if (op.isInt()) m_operation = op.intg;
    PdfObject an;
    if (action->dict->lookupNF("AN", &an)->isRef()) m_annotRef = an.ref;
    an.free();
    action->dict->lookup("R", &m_rendition);
    if (m_rendition.isDict()) {
      m_media = new PdfMediaRendition();
      if (m_media != nullptr) m_media->parse(&m_rendition);
    }
  }
  op.free();
}

PdfLinkRendition::~PdfLinkRendition() {
  m_rendition.free();
  delete m_media;
}

PdfLinkSound::PdfLinkSound(PdfObject* action)
    : m_volume(1.0), m_synchronous(0), m_repeat(0), m_mix(0), m_sound(nullptr) {
  PdfObject o;
  // Each entry overrides its default only when it has the expected type. The shared object is
  // freed before the next lookup reuses it.
  if (action->dict->lookup("Volume", &o)->isNum()) m_volume = o.getNum();
  o.free();
  if (action->dict->lookup("Synchronous", &o)->isBool()) m_synchronous = o.booln;
  o.free();
  if (action->dict->lookup("Repeat", &o)->isBool()) m_repeat = o.booln;
  o.free();
  if (action->dict->lookup("Mix", &o)->isBool()) m_mix = o.booln;
  o.free();
  action->dict->lookup("Sound", &o);
  // Null when the entry is not a usable sound stream, which makes the action invalid.
  m_sound = PdfSound::make(&o);
  o.free();
}

PdfLinkSound::~PdfLinkSound() { delete m_sound; }

PdfLinkOther::PdfLinkOther(const char* type)
    : m_action(NewString(type, static_cast<int32_t>(std::strlen(type)))) {}

PdfLinkOther::~PdfLinkOther() { delete m_action; }
