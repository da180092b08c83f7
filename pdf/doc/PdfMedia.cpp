/*
 * Fills media and sound records from PDF dictionaries or from a Movie annotation.
 * PdfMediaRendition::parse sends the play and screen dictionaries to two PdfMediaParams sets, one
 * for "MH" and one for "BE", then reads the clip; fromMovie fills one set and assigns it to the
 * other. Readers start from the constructor's defaults and overwrite a field only when its entry
 * has the right type. Each lookup result is freed before its PdfObject is reused, except the clip
 * stream, whose reference moves into the record.
 */
#include "pdf/doc/PdfMedia.h"

#include "pdf/annot/PdfAnnotKinds.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDate.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"
#include "pdf/stream/PdfStream.h"

namespace {

// A copy of a string, or null (error word -1 when the copy fails).
PdfString* CopyString(const PdfString* s) {
  // Null in gives null out without an error, so optional strings can be copied unconditionally.
  if (s == nullptr) return nullptr;
  PdfString* c = s->copy();
  if (c == nullptr) PdfSetError(-1);
  return c;
}

// Sub-dictionary `key` of dict into obj; true when it is a dictionary.
bool LookupDict(PdfDict* dict, const char* key, PdfObject* obj) {
  // obj is filled even when the result is false, so callers free it on both paths.
  dict->lookup(key, obj);
  return obj->isDict();
}

}  // namespace

// These values stand for entries a file leaves out: full volume, one play, an embedded window, and
// a floating window centred at 0.5, 0.5 with no size yet (-1).
PdfMediaParams::PdfMediaParams()
    : m_start(0),
      m_startScale(0),
      m_duration(0),
      m_durationScale(0),
      m_rate(1.0),
      m_volume(100),
      m_fit(5),
      m_autoPlay(1),
      m_repeatCount(1.0),
      m_background{0, 0, 0},
      m_opacity(1.0),
      m_showControls(0),
      m_windowType(3),
      m_fwWidth(-1),
      m_fwHeight(-1),
      m_fwRelativeTo(0),
      m_fwPosX(0.5),
      m_fwPosY(0.5),
      m_fwTitleBar(1),
      m_fwUserCanClose(1),
      m_fwResize(1) {}

void PdfMediaParams::readPlay(PdfDict* dict) {
  PdfObject o;
  if (dict->lookup("V", &o)->isInt()) m_volume = o.intg;
  o.free();
  if (dict->lookup("C", &o)->isBool()) m_showControls = o.booln;
  o.free();
  // A value outside 0 to 5 is ignored, not clamped, so the default 5 remains.
  if (dict->lookup("F", &o)->isInt() && o.intg >= 0 && o.intg <= 5) m_fit = o.intg;
  o.free();
  if (dict->lookup("A", &o)->isBool()) m_autoPlay = o.booln;
  o.free();
  if (dict->lookup("RC", &o)->isNum()) m_repeatCount = o.getNum();
  o.free();
  if (LookupDict(dict, "D", &o)) {
    PdfObject s;
    o.dict->lookup("S", &s);
    // "F" plays for ever, stored as -1, and "T" gives a time span. Another name leaves the
    // duration at its earlier value.
    if (s.isName("F")) {
      m_duration = -1;
    } else if (s.isName("T")) {
      PdfObject t;
      if (LookupDict(o.dict, "T", &t)) {
        PdfObject v;
        if (t.dict->lookup("V", &v)->isNum()) {
          // Fractions are cut off and limits tested before the cast, which would be undefined out
          // of range: 12.7 gives 12, -3 gives 0 and 3e9 gives 2147483647.
          double d = v.getNum();
          // An unsigned whole number, kept within the field.
          m_duration = d <= 0 ? 0 : (d >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(d));
        }
        v.free();
      }
      t.free();
    }
    s.free();
  }
  o.free();
}

void PdfMediaParams::readScreen(PdfDict* dict) {
  PdfObject o;
  // Read before the floating window below, which is looked at only for type 0.
  if (dict->lookup("W", &o)->isInt() && o.intg >= 0 && o.intg <= 3) m_windowType = o.intg;
  o.free();
  if (dict->lookup("B", &o)->isArray()) {
    // A shorter array sets just the components it has, and an element that is not a number keeps
    // its earlier value.
    for (int32_t i = 0; i < 3 && i < o.array->getLength(); ++i) {
      PdfObject c;
      if (o.array->get(i, &c)->isNum()) m_background[i] = c.getNum();
      c.free();
    }
  }
  o.free();
  if (dict->lookup("O", &o)->isNum()) m_opacity = o.getNum();
  o.free();
  if (m_windowType == 0) {
    if (LookupDict(dict, "F", &o)) readFloatingWindow(o.dict);
    o.free();
  }
}

void PdfMediaParams::readFloatingWindow(PdfDict* dict) {
  PdfObject o;
  if (dict->lookup("D", &o)->isArray() && o.array->getLength() >= 2) {
    PdfObject w, h;
    // Width and height are taken independently, so one bad element does not discard the other.
    if (o.array->get(0, &w)->isInt()) m_fwWidth = w.intg;
    if (o.array->get(1, &h)->isInt()) m_fwHeight = h.intg;
    w.free();
    h.free();
  }
  o.free();
  if (dict->lookup("RT", &o)->isInt() && o.intg >= 0 && o.intg <= 2) m_fwRelativeTo = o.intg;
  o.free();
  if (dict->lookup("P", &o)->isInt() && o.intg >= 0 && o.intg <= 8) {
    static const double kPos[3] = {0, 0.5, 1};
    // The code numbers a 3 by 3 grid row by row: 5 gives column 5 % 3 = 2, so x is 1, and row 5 /
    // 3 = 1, so y is 0.5.
    m_fwPosX = kPos[o.intg % 3];
    m_fwPosY = kPos[o.intg / 3];
  }
  o.free();
  if (dict->lookup("T", &o)->isBool()) m_fwTitleBar = o.booln;
  o.free();
  if (dict->lookup("UC", &o)->isBool()) m_fwUserCanClose = o.booln;
  o.free();
  // An integer here, not a boolean as in the entries above; every nonzero value is reduced to 1.
  if (dict->lookup("R", &o)->isInt()) m_fwResize = o.intg != 0;
  o.free();
}

void PdfMediaParams::fromMovie(const PdfMovieAnnot& movie) {
  m_fwRelativeTo = 2;
  // A scale of 1 to 1 is preset in case getScale leaves its arguments alone.
  int32_t num = 1, den = 1;
  movie.getScale(&num, &den);
  if (movie.hasScale()) m_windowType = 0;
  // Must come after the floating test, since a scale of 999 to 1 means full screen and overrides
  // it.
  if (num == 999 && den == 1) m_windowType = 1;
  int32_t w = 0, h = 0;
  movie.getAspect(&w, &h);
  // In single precision, truncated; a zero scale divisor keeps the default.
  auto scaled = [&](int32_t v) {
    // A width of 320 at scale 3 to 2 gives 480. As a float the upper limit rounds to 2147483648,
    // so the comparison catches everything the cast could not hold.
    const float r = float(v) * float(num) / float(den);
    return r >= 2147483647.0f ? INT32_MAX : r <= -2147483647.0f ? -INT32_MAX : int32_t(r);
  };
  if (den != 0) {
    m_fwWidth = scaled(w);
    m_fwHeight = scaled(h);
  }
  float x = 0.5f, y = 0.5f;
  movie.getPosition(&x, &y);
  m_fwPosX = x;
  m_fwPosY = y;
  m_rate = movie.rate();
  // Maps a movie volume of -1 to 1 onto 0 to 100: -1 gives 0, 0 gives 50 and 0.5 gives 75.
  const double volume = (double(movie.volume()) + 1.0) * 50.0;
  m_volume = volume >= 2147483647.0 ? INT32_MAX : volume <= -2147483647.0 ? -INT32_MAX : int32_t(volume);
  // 0 means repeat for ever; a movie that does not repeat keeps the count already set.
  if (movie.repeats()) m_repeatCount = 0;
  m_showControls = movie.showsControls() ? 1 : 0;
  movie.getStart(&m_start, &m_startScale);
  movie.getDuration(&m_duration, &m_durationScale);
}

void PdfMediaRendition::fromMovie(const PdfMovieAnnot& movie) {
  m_embedded = 0;
  // The record may have been filled before, so the old name and poster are released first. m_data
  // and m_contentType are left as they were.
  delete m_fileName;
  m_fileName = CopyString(movie.movieFileName());
  m_poster.free();
  m_poster.initNone();
  if (movie.poster().isStream()) movie.poster().copy(&m_poster);
  m_mustHonour.fromMovie(movie);
  m_bestEffort = m_mustHonour;
}

PdfMediaRendition::PdfMediaRendition() : m_embedded(0), m_contentType(nullptr), m_fileName(nullptr) {
  // parse tests m_data for none before storing a stream, and the destructor frees both objects, so
  // they need a defined state from the start.
  m_poster.initNone();
  m_data.initNone();
}

PdfMediaRendition::~PdfMediaRendition() {
  delete m_fileName;
  delete m_contentType;
  m_data.free();
  m_poster.free();
}

void PdfMediaRendition::parse(PdfObject* rendition) {
  if (!rendition->isDict()) return;
  PdfDict* r = rendition->dict;
  PdfObject s;
  bool media = r->lookup("S", &s)->isName("MR");
  s.free();
  // Other rendition types end here with the defaults untouched.
  if (!media) return;
  PdfObject o, sub;
  if (LookupDict(r, "P", &o)) {
    if (LookupDict(o.dict, "MH", &sub)) m_mustHonour.readPlay(sub.dict);
    sub.free();
    if (LookupDict(o.dict, "BE", &sub)) m_bestEffort.readPlay(sub.dict);
    sub.free();
  }
  o.free();
  if (LookupDict(r, "SP", &o)) {
    if (LookupDict(o.dict, "MH", &sub)) m_mustHonour.readScreen(sub.dict);
    sub.free();
    if (LookupDict(o.dict, "BE", &sub)) m_bestEffort.readScreen(sub.dict);
    sub.free();
  }
  o.free();
  if (LookupDict(r, "C", &o)) {
    PdfObject cs;
    if (o.dict->lookup("S", &cs)->isName("MCD")) {
      PdfObject d;
      if (LookupDict(o.dict, "D", &d)) {
        PdfObject f;
        // The first name wins: a second parse of the same record neither leaks nor replaces it.
        // The content type and data are guarded likewise.
        if (d.dict->lookup("F", &f)->isString() && m_fileName == nullptr) {
          m_fileName = CopyString(f.string);
        }
        f.free();
        PdfObject ef;
        if (!d.dict->lookup("EF", &ef)->isNull() && ef.isDict()) {
          PdfObject fNF;
          // The raw entry alone marks the clip as embedded, so m_embedded can be 1 while m_data is
          // still none, if the entry does not resolve to a stream.
          if (!ef.dict->lookupNF("F", &fNF)->isNull()) {
            m_embedded = 1;
            PdfObject data;
            if (ef.dict->lookup("F", &data)->isStream() && m_data.isNone()) {
              // Ownership passes to m_data, so data must not be freed on this path; the destructor
              // does that.
              m_data = data;  // the reference taken by lookup
            } else {
              data.free();
            }
          }
          fNF.free();
        }
        ef.free();
      }
      d.free();
      PdfObject ct;
      if (o.dict->lookup("CT", &ct)->isString() && m_contentType == nullptr) {
        m_contentType = CopyString(ct.string);
      }
      ct.free();
    }
    cs.free();
  }
  o.free();
}

PdfMediaRendition* PdfMediaRendition::copy() const {
  PdfMediaRendition* c = new PdfMediaRendition();
  if (c == nullptr) return nullptr;
  // The parameter sets hold only numbers, so plain assignment copies them, while strings and
  // objects need their own copy calls.
  c->m_mustHonour = m_mustHonour;
  c->m_bestEffort = m_bestEffort;
  m_poster.copy(&c->m_poster);
  c->m_embedded = m_embedded;
  c->m_contentType = CopyString(m_contentType);
  m_data.copy(&c->m_data);
  c->m_fileName = CopyString(m_fileName);
  return c;
}

PdfSound* PdfSound::make(PdfObject* obj) {
  if (!obj->isStream()) return nullptr;
  PdfDict* dict = obj->stream->getDict();
  if (dict == nullptr) return nullptr;
  PdfObject r;
  // The sampling rate is the one entry a sound cannot do without; the rest have defaults.
  bool ok = dict->lookup("R", &r)->isNum();
  r.free();
  if (!ok) return nullptr;
  return new PdfSound(obj, true);
}

PdfSound::PdfSound(PdfObject* obj, bool readParams)
    : m_external(0),
      m_fileName(nullptr),
      m_samplingRate(0),
      m_channels(1),
      m_bitsPerSample(8),
      m_encoding(0) {
  // The sound holds its own reference, so the caller may free obj afterwards.
  obj->copy(&m_stream);
  PdfDict* dict = readParams && m_stream.isStream() ? m_stream.stream->getDict() : nullptr;
  if (dict == nullptr) return;
  PdfObject o;
  if (!dict->lookup("F", &o)->isNull()) {
    // Set whenever "F" is present, even if no file name can be read from it and m_fileName stays
    // null.
    m_external = 1;
    PdfObject name;
    if (PdfGetFileSpecName(&o, &name)) m_fileName = CopyString(name.string);
    name.free();
  }
  o.free();
  if (dict->lookup("R", &o)->isNum()) m_samplingRate = o.getNum();
  o.free();
  if (dict->lookup("C", &o)->isInt()) m_channels = o.intg;
  o.free();
  if (dict->lookup("B", &o)->isInt()) m_bitsPerSample = o.intg;
  o.free();
  // A missing or unknown encoding keeps 0, Raw.
  if (dict->lookup("E", &o)->isName()) {
    if (o.isName("Signed")) {
      m_encoding = 1;
    } else if (o.isName("muLaw")) {
      m_encoding = 2;
    } else if (o.isName("ALaw")) {
      m_encoding = 3;
    }
  }
  o.free();
}

PdfSound::~PdfSound() {
  delete m_fileName;
  m_stream.free();
}
