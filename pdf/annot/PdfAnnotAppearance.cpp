// Appearance streams the program writes: the text markups (highlight,
// underline, strike-out), the Comment icon of a new sticky note, the text
// of a new free text box, and the helpers the widget appearances share
// (colour operators, circles and half circles, form XObjects, resources).
#include <cmath>
#include <cstdio>
#include <cstring>

#include <zlib.h>

#include "pdf/annot/PdfAnnot.h"
#include "pdf/annot/PdfAnnotKinds.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"
#include "pdf/gfx/PdfGfx.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/stream/PdfMemStream.h"

namespace {

// Every use makes a fresh heap copy, because dictionaries and name objects here receive keys and
// names that no caller frees afterwards. One copied key must therefore not be passed to two
// entries.
char* Key(const char* text) { return PdfMem::copyString(text); }

// A stream object over a heap copy of `bytes` (taken by the stream) with
// `dict` (taken over); false without memory.
bool MakeStream(const char* bytes, int32_t length, PdfObject* dict, PdfObject* out) {
  // At least one byte is requested, so empty content still gets a real pointer and null can only
  // mean that memory ran out.
  char* copy = static_cast<char*>(PdfMem::alloc(length > 0 ? length : 1));
  if (copy == nullptr) {
    // The dictionary counts as taken over even when the copy fails, so callers must not free it
    // after a false result.
    dict->free();
    PdfSetError(-1);
    return false;
  }
  if (length > 0) std::memcpy(copy, bytes, size_t(length));
  PdfMemStream* s = new PdfMemStream(copy, 0, length, dict);
  if (s == nullptr) {
    PdfMem::free(copy);
    PdfSetError(-1);
    return false;
  }
  s->setNeedFree(true);
  out->initStream(s);
  return true;
}

// Fills `out` with a new array of n reals. The single `v` can be set again for each element
// because the array keeps the value passed to add. On false, `out` holds no array and the caller
// only cleans up its other objects.
bool RealArray(PdfXRef* xref, const float* values, int32_t n, PdfObject* out) {
  out->initArray(xref);
  if (!out->isArray()) return false;
  PdfObject v;
  for (int32_t i = 0; i < n; ++i) out->array->add(v.initReal(values[i]));
  return true;
}

// Distance of a Bezier control point from its end point, as a fraction of the radius, that makes
// one cubic curve follow a quarter circle: 4/3 * (sqrt(2) - 1). For a radius of 10 the control
// points lie 5.52 along the tangents.
constexpr double kCircle = 0.55228475;

}  // namespace

// Any buffer left from an earlier build is discarded first, so two appearances cannot be built at
// the same time on one annotation.
bool PdfAnnot::startContent() {
  delete m_content;
  m_content = new PdfString();
  return m_content != nullptr;
}

void PdfAnnot::dropContent() {
  delete m_content;
  m_content = nullptr;
}

// The number of components selects the operator: 1 is gray, 3 is RGB, 4 is CMYK, with lower case
// for filling and upper case for stroking. Red for filling gives "1.00 0.00 0.00 rg". A null
// colour or another count writes nothing, so the colour already in force stays. Call it before the
// path it should colour.
void PdfAnnot::appendColorOp(const PdfColorSpec* c, bool fill) {
  if (m_content == nullptr || c == nullptr) return;
  const float* v = c->components;
  switch (c->count) {
    case 1:
      m_content->appendf("{0:.2f} {1:c}\n", double(v[0]), fill ? 'g' : 'G');
      break;
    case 3:
      m_content->appendf("{0:.2f} {1:.2f} {2:.2f} {3:s}\n", double(v[0]), double(v[1]),
                         double(v[2]), fill ? "rg" : "RG");
      break;
    case 4:
      m_content->appendf("{0:.2f} {1:.2f} {2:.2f} {3:.2f} {4:c}\n", double(v[0]), double(v[1]),
                         double(v[2]), double(v[3]), fill ? 'k' : 'K');
      break;
    default:
      break;
  }
}

// Four quarter curves run counterclockwise from the rightmost point: top, left, bottom and back to
// the start. With centre (10, 10) and r = 5 the path starts at (15, 10) and its first curve ends
// at (10, 15).
void PdfAnnot::appendCircle(float cx, float cy, float r, bool fill) {
  if (m_content == nullptr) return;
  const double k = kCircle * r;
  const char* curve = "{0:.2f} {1:.2f} {2:.2f} {3:.2f} {4:.2f} {5:.2f} c\n";
  m_content->appendf("{0:.2f} {1:.2f} m\n", double(cx + r), double(cy));
  m_content->appendf(curve, cx + r, cy + k, cx + k, double(cy + r), double(cx), double(cy + r));
  m_content->appendf(curve, cx - k, double(cy + r), double(cx - r), cy + k, double(cx - r),
                     double(cy));
  m_content->appendf(curve, double(cx - r), cy - k, cx - k, double(cy - r), double(cx),
                     double(cy - r));
  m_content->appendf(curve, cx + k, double(cy - r), double(cx + r), cy - k, double(cx + r),
                     double(cy));
  // The outline uses "s", which closes the path before stroking, so the start point gets a proper
  // join; "f" closes it by itself.
  m_content->append(fill ? "f\n" : "s\n");
}

// Strokes the upper left half of a circle, from 45 degrees over 135 to 225. The end points lie rp
// = r / sqrt(2) from the centre on both axes, and a and b are rp times (1 - kCircle) and (1 +
// kCircle), which puts the control points on the tangents. For r = 10: rp = 7.07, a = 3.17, b =
// 10.98.
void PdfAnnot::appendUpperArc(float cx, float cy, float r) {
  if (m_content == nullptr) return;
  const double rp = r / 1.4142135623730951, a = rp * 0.44771525, b = rp * 1.55228475;
  const char* curve = "{0:.2f} {1:.2f} {2:.2f} {3:.2f} {4:.2f} {5:.2f} c\n";
  m_content->appendf("{0:.2f} {1:.2f} m\n", cx + rp, cy + rp);
  m_content->appendf(curve, cx + a, cy + b, cx - a, cy + b, cx - rp, cy + rp);
  m_content->appendf(curve, cx - b, cy + a, cx - b, cy - a, cx - rp, cy - rp);
  m_content->append("S\n");
}

// The other half, from 225 degrees over 315 to 45: the upper arc's points mirrored through the
// centre. Each half ends with its own stroke, so a different stroke colour can be set between the
// two calls.
void PdfAnnot::appendLowerArc(float cx, float cy, float r) {
  if (m_content == nullptr) return;
  const double rp = r / 1.4142135623730951, a = rp * 0.44771525, b = rp * 1.55228475;
  const char* curve = "{0:.2f} {1:.2f} {2:.2f} {3:.2f} {4:.2f} {5:.2f} c\n";
  m_content->appendf("{0:.2f} {1:.2f} m\n", cx - rp, cy - rp);
  m_content->appendf(curve, cx - a, cy - b, cx + a, cy - b, cx + rp, cy - rp);
  m_content->appendf(curve, cx + b, cy - a, cx + b, cy + a, cx + rp, cy + rp);
  m_content->append("S\n");
}

// Takes `resources` over on failure as well as on success. The content buffer is only read, so a
// caller that wraps the result in another form must clear the buffer before writing the next
// content.
bool PdfAnnot::createForm(const float bbox[4], bool group, PdfObject* resources, PdfObject* out,
                          const float* matrix) {
  out->initNull();
  if (m_content == nullptr) {
    if (resources != nullptr) resources->free();
    return false;
  }
  // The content up to its first NUL byte.
  const int32_t length = int32_t(std::strlen(m_content->getCString()));
  PdfObject d, v, box;
  d.initDict(m_xref);
  if (!d.isDict() || !RealArray(m_xref, bbox, 4, &box)) {
    d.free();
    if (resources != nullptr) resources->free();
    PdfSetError(-1);
    return false;
  }
  // Length and the bytes copied by MakeStream come from the same count, so the two agree.
  d.dict->add(Key("Length"), v.initInt(length));
  d.dict->add(Key("Subtype"), v.initName(Key("Form")));
  d.dict->add(Key("BBox"), &box);
  if (matrix != nullptr) {
    PdfObject m;
    if (RealArray(m_xref, matrix, 6, &m)) d.dict->add(Key("Matrix"), &m);
  }
  // A transparency group is composed as one picture before it is blended with the page.
  // Overlapping marks inside it are thus blended or faded once, not once per mark.
  if (group) {
    PdfObject g;
    g.initDict(m_xref);
    if (g.isDict()) {
      g.dict->add(Key("S"), v.initName(Key("Transparency")));
      d.dict->add(Key("Group"), &g);
    }
  }
  if (resources != nullptr && !resources->isNull() && !resources->isNone()) {
    d.dict->add(Key("Resources"), resources);
  }
  return MakeStream(m_content->getCString(), length, &d, out);
}

// Takes `form` over in every case, including failure. With alpha 1 and no blend mode the state is
// an empty dictionary, but it is still added so that the "gs" operator in the content finds its
// name.
bool PdfAnnot::createResources(const char* formName, PdfObject* form, const char* state,
                               float alpha, const char* blend, PdfObject* out) {
  out->initNull();
  PdfObject res, states, gs, xobjects, v;
  res.initDict(m_xref);
  states.initDict(m_xref);
  gs.initDict(m_xref);
  xobjects.initDict(m_xref);
  if (!res.isDict() || !states.isDict() || !gs.isDict() || !xobjects.isDict()) {
    res.free(), states.free(), gs.free(), xobjects.free(), form->free();
    PdfSetError(-1);
    return false;
  }
  if (alpha != 1.0f) {
    // CA applies to stroking and ca to filling and to drawn forms, so both are set for the alpha
    // to hold whatever the form paints.
    gs.dict->add(Key("CA"), v.initReal(alpha));
    gs.dict->add(Key("ca"), v.initReal(alpha));
  }
  if (blend != nullptr) gs.dict->add(Key("BM"), v.initName(Key(blend)));
  states.dict->add(Key(state), &gs);
  res.dict->add(Key("ExtGState"), &states);
  xobjects.dict->add(Key(formName), form);
  res.dict->add(Key("XObject"), &xobjects);
  *out = res;
  return true;
}

// ---- text markups

bool PdfTextMarkupAnnot::buildAppearance() {
  if (!startContent()) return false;
  // Without quads the loops below do nothing and the result is a valid form that paints nothing.
  const int32_t n = m_quads != nullptr ? m_quads->count() : 0;
  const float* r = m_rect;
  // Value k of quad i. The drawing code takes the points as upper left (0, 1), upper right (2, 3),
  // lower left (4, 5) and lower right (6, 7).
  auto q = [&](int32_t i, int32_t k) { return double(m_quads->at(i, k)); };
  PdfObject form;
  bool ok = false;
  switch (m_kind) {
    case kPdfAnnotUnderline: {
      appendColorOp(m_color, false);
      m_content->append("[]0 d 1 w\n");
      for (int32_t i = 0; i < n; ++i) {
        m_content->appendf("{0:.2f} {1:.2f} m\n", q(i, 0), q(i, 5));
        m_content->appendf("{0:.2f} {1:.2f} l\n", q(i, 2), q(i, 5));
        m_content->append("S\n");
      }
      // The marks become an inner group form, then the buffer is reused for a small outer content
      // that draws it as Fm0 under state GS0. Multiply darkens the page with the colour instead of
      // covering it, so the text underneath stays readable. The names must match those given to
      // createResources.
      PdfObject a, res;
      if (!createForm(r, true, nullptr, &a)) break;
      m_content->clear()->append("/GS0 gs\n/Fm0 Do");
      if (!createResources("Fm0", &a, "GS0", 1.0f, "Multiply", &res)) break;
      ok = createForm(r, false, &res, &form);
      break;
    }
    case kPdfAnnotStrikeOut: {
      // Coordinates from the rectangle's lower-left corner: a form whose
      // box starts at 0, 0 and whose matrix moves it onto the rectangle.
      appendColorOp(m_color, false);
      appendColorOp(m_color, true);
      for (int32_t i = 0; i < n; ++i) {
        // Half way between the quad's lower and upper edge, relative to the rectangle's bottom.
        // With the rectangle's bottom at 100 and the quad from 102 to 114: 102 - 100 + 12 / 2 = 8.
        const double ym = q(i, 5) - r[1] + (q(i, 1) - q(i, 5)) / 2;
        m_content->append("[]0 d 2 w\n");
        m_content->appendf("{0:.2f} {1:.2f} m\n", q(i, 0) - r[0], ym);
        m_content->appendf("{0:.2f} {1:.2f} l\n", q(i, 2) - r[0], ym);
        m_content->append("S\n");
      }
      const float box[4] = {0, 0, r[2] - r[0], r[3] - r[1]};
      const float matrix[6] = {1, 0, 0, 1, r[0], r[1]};
      ok = createForm(box, false, nullptr, &form, matrix);
      break;
    }
    default: {
      // Highlight, and a Squiggly without an appearance of its own.
      appendColorOp(m_color, true);
      for (int32_t i = 0; i < n; ++i) {
        // The sides bulge outwards: both control points of a side lie a quarter of the height
        // beyond it. A quad 12 high gives h = 3, and the curve reaches three quarters of that,
        // 2.25, at its middle. Whatever passes the annotation's rectangle is clipped by the form's
        // BBox.
        const double h = std::fabs(q(i, 1) - q(i, 5)) / 4;
        const char* curve = "{0:.2f} {1:.2f} {2:.2f} {3:.2f} {4:.2f} {5:.2f} c\n";
        m_content->appendf("{0:.2f} {1:.2f} m\n", q(i, 4), q(i, 5));
        m_content->appendf(curve, q(i, 4) - h, q(i, 5) + h, q(i, 0) - h, q(i, 1) - h, q(i, 0),
                           q(i, 1));
        m_content->appendf("{0:.2f} {1:.2f} l\n", q(i, 2), q(i, 3));
        m_content->appendf(curve, q(i, 2) + h, q(i, 3) - h, q(i, 6) + h, q(i, 7) + h, q(i, 6),
                           q(i, 7));
        m_content->append("f\n");
      }
      PdfObject a, r1;
      if (!createForm(r, true, nullptr, &a)) break;
      m_content->clear()->append("/GS0 gs\n/Fm0 Do");
      if (!createResources("Fm0", &a, "GS0", 1.0f, "Multiply", &r1)) break;
      // Opacity needs one more level: the multiplied form becomes a group of its own, and the
      // outermost content draws that group with the alpha. At full opacity this level is left out.
      if (m_markupOpacity != 1.0f) {
        PdfObject b, r2;
        if (!createForm(r, true, &r1, &b)) break;
        m_content->clear()->append("/GS0 gs\n/Fm0 Do");
        if (!createResources("Fm0", &b, "GS0", m_markupOpacity, nullptr, &r2)) break;
        ok = createForm(r, false, &r2, &form);
      } else {
        ok = createForm(r, false, &r1, &form);
      }
      break;
    }
  }
  // Each failed step above breaks out of the switch with `ok` still false, so the buffer is
  // dropped here on success and failure alike.
  dropContent();
  if (!ok) {
    form.free();
    return false;
  }
  setAppearance(&form);
  return true;
}

void PdfTextMarkupAnnot::draw(PdfGfx* gfx, bool printing) {
  // Building anew on each draw lets changes of colour, quads or opacity show without any tracking.
  // If a build fails, the appearance from before is kept and drawn.
  if (gfx == nullptr || !isVisible(printing)) return;
  const bool generated = m_kind == kPdfAnnotHighlight || m_kind == kPdfAnnotUnderline ||
                         m_kind == kPdfAnnotStrikeOut;
  // A Squiggly brings its own appearance; the others are built afresh.
  if (generated || !hasAppearance()) buildAppearance();
  drawAppearance(gfx, &m_appearance, false);
}

// ---- the Comment icon of sticky notes

void PdfTextAnnot::buildCommentIcon() {
  if (!startContent() || m_xref == nullptr) return;
  // The drawing is cut in three so that the note's colour can be written in between. Moved by (9,
  // 5.0908), the rounded square spans about 0.29 to 17.71 on both axes, which fits the 18 by 18
  // box below. The first part fills it white. The last part fills square and bubble as one path;
  // they run in opposite directions, so the nonzero rule leaves the bubble uncoloured and the
  // white shows through.
  static const char kT1[] =
      "q 1 1 1 rg 0 i 1 w 4 M 1 j 0 J []0 d 1 0 0 1 9 5.0908 cm 7.74 12.616 m -7.74 12.616 l "
      "-8.274 12.616 -8.707 12.184 -8.707 11.649 c -8.707 -3.831 l -8.707 -4.365 -8.274 -4.798 "
      "-7.74 -4.798 c 7.74 -4.798 l 8.274 -4.798 8.707 -4.365 8.707 -3.831 c 8.707 11.649 l "
      "8.707 12.184 8.274 12.616 7.74 12.616 c h f Q 0 G ";
  static const char kT2[] = "0 i 0.60 w 4 M 1 j 0 J []0 d  ";
  static const char kT3[] =
      "0 G 0 i 0.59 w 4 M 1 j 0 J []0 d  1 0 0 1 9 5.0908 cm 0 0 m -0.142 0 -0.28 0.008 -0.418 "
      "0.015 c -2.199 -1.969 -5.555 -2.242 -4.642 -1.42 c -4.024 -0.862 -3.916 0.111 -3.954 "
      "0.916 c -5.658 1.795 -6.772 3.222 -6.772 4.839 c -6.772 7.509 -3.74 9.674 0 9.674 c 3.74 "
      "9.674 6.772 7.509 6.772 4.839 c 6.772 2.167 3.74 0 0 0 c 7.74 12.616 m -7.74 12.616 l "
      "-8.274 12.616 -8.707 12.184 -8.707 11.649 c -8.707 -3.831 l -8.707 -4.365 -8.274 -4.798 "
      "-7.74 -4.798 c 7.74 -4.798 l 8.274 -4.798 8.707 -4.365 8.707 -3.831 c 8.707 11.649 l "
      "8.707 12.184 8.274 12.616 7.74 12.616 c b";
  // A missing colour, or one with fewer than three components, gives yellow (1, 1, 0).
  const float* c = m_color != nullptr && m_color->count >= 3 ? m_color->components : nullptr;
  auto colour = [&]() {
    m_content->appendf("{0:.5f} {1:.5f} {2:.5f} {3:s}", c != nullptr ? double(c[0]) : 1.0,
                       c != nullptr ? double(c[1]) : 1.0, c != nullptr ? double(c[2]) : 0.0,
                       "rg ");
  };
  m_content->append(kT1);
  colour();
  m_content->append(kT2);
  colour();
  m_content->append(kT3);
  // Deflated into a buffer of 30,000 bytes; a content that does not fit
  // gets no appearance.
  constexpr uLong kRoom = 30000;
  Bytef* packed = static_cast<Bytef*>(PdfMem::alloc(kRoom));
  // Goes into compress as the room available and comes back as the number of bytes written.
  uLongf packedLength = kRoom;
  const bool compressed =
      packed != nullptr &&
      compress(packed, &packedLength, reinterpret_cast<const Bytef*>(m_content->getCString()),
               uLong(m_content->getLength())) == Z_OK;
  dropContent();
  if (!compressed) {
    PdfMem::free(packed);
    return;
  }
  PdfObject d, v, m, box;
  d.initDict(m_xref);
  const float matrix[6] = {1, 0, 0, 1, 0, 0}, bbox[4] = {0, 0, 18, 18};
  if (!d.isDict() || !RealArray(m_xref, matrix, 6, &m) || !RealArray(m_xref, bbox, 4, &box)) {
    d.free(), m.free();
    PdfMem::free(packed);
    return;
  }
  d.dict->add(Key("Subtype"), v.initName(Key("Form")));
  // The length of the deflated bytes, not of the drawing's text, as the stream is stored in its
  // packed form.
  d.dict->add(Key("Length"), v.initInt(int32_t(packedLength)));
  d.dict->add(Key("Filter"), v.initName(Key("FlateDecode")));
  d.dict->add(Key("Matrix"), &m);
  d.dict->add(Key("Type"), v.initName(Key("XObject")));
  d.dict->add(Key("BBox"), &box);
  d.dict->add(Key("FormType"), v.initInt(1));
  PdfObject raw;
  const bool made = MakeStream(reinterpret_cast<const char*>(packed), int32_t(packedLength), &d,
                               &raw);
  // MakeStream works on a copy of its own, so this buffer is released whether or not it succeeded.
  PdfMem::free(packed);
  if (!made) return;
  // The stream read through its filter, stored as an object of its own.
  PdfStream* decoded = PdfStream::addFilters(raw.stream, raw.stream->getBaseStream()->getDictObject());
  // Emptied without a free: the decoding stream now reads from the raw one, and freeing it here
  // would pull it away.
  raw.initNone();
  PdfObject form;
  form.initStream(decoded);
  int32_t num = 0, gen = 0;
  // The local hold on the stream is given up on both paths; from here on the icon is reached by
  // its object number.
  if (!m_xref->addObject(&form, &num, &gen)) {
    form.free();
    return;
  }
  form.free();
  PdfObject ref;
  ref.initRef(num, gen);
  PdfObject ap;
  ap.initDict(m_xref);
  if (ap.isDict() && dict() != nullptr) {
    PdfObject n;
    // AP gets a copy of the reference because `ref` itself is handed to setAppearance below.
    ap.dict->add(Key("N"), ref.copy(&n));
    // Set directly rather than through setKey, so adding the icon does not change the modification
    // date; storeDict then writes the dictionary back.
    dict()->set("AP", &ap);
    storeDict();
  }
  setAppearance(&ref);
}

// ---- free text

bool PdfFreeTextAnnot::buildAppearance() {
  if (!startContent()) return false;
  const float w = m_rect[2] - m_rect[0], h = m_rect[3] - m_rect[1];
  appendColorOp(m_color, true);
  m_content->append("BT\n/Helv 12 Tf\n");
  // The first baseline lies 12 below the top edge, the font's size, and 2 in from the left. A box
  // 50 high gives "1 0 0 1 2.00 38.00 Tm".
  m_content->appendf("1 0 0 1 2.00 {0:.2f} Tm\n", double(h) - 12.0);
  // Lines of the contents (UTF-16 text as its Latin characters), 14 apart.
  const PdfString* text = m_contents;
  PdfString line;
  // An empty line still writes its string and the move down, so blank lines in the contents keep
  // their height. Lines are not wrapped; text that runs past the box is clipped by the form's
  // BBox.
  auto flush = [&]() {
    PdfWidgetAnnot::writeLiteralString(&line, m_content);
    m_content->append(" Tj\n0 -14 Td\n");
    line.clear();
  };
  if (text != nullptr) {
    const auto* b = reinterpret_cast<const uint8_t*>(text->getCString());
    const int32_t n = text->getLength();
    const bool wide = text->hasUnicodeMarker();
    // For UTF-16 the loop skips the two marker bytes and reads pairs, high byte first: 00 41
    // becomes 0x41, "A". The bound needs both bytes of a pair, so an odd byte at the end is
    // ignored instead of being read past.
    for (int32_t i = wide ? 2 : 0; i + (wide ? 1 : 0) < n; i += wide ? 2 : 1) {
      const uint32_t u = wide ? uint32_t(b[i] << 8 | b[i + 1]) : b[i];
      if (u == '\n') {
        flush();
        continue;
      }
      // Codes of 256 and above do not fit the one-byte font encoding and show as a question mark.
      line.appendChar(u < 256 ? char(u) : '?');
    }
  }
  // The last line has no line feed after it and is written here; with null contents this writes
  // one empty string.
  flush();
  m_content->append("ET\n");
  // Helvetica for other readers.
  PdfObject res, fonts, helv, v;
  res.initDict(m_xref);
  fonts.initDict(m_xref);
  helv.initDict(m_xref);
  if (!res.isDict() || !fonts.isDict() || !helv.isDict()) {
    res.free(), fonts.free(), helv.free();
    dropContent();
    return false;
  }
  helv.dict->add(Key("Type"), v.initName(Key("Font")));
  helv.dict->add(Key("Subtype"), v.initName(Key("Type1")));
  helv.dict->add(Key("BaseFont"), v.initName(Key("Helvetica")));
  helv.dict->add(Key("Encoding"), v.initName(Key("WinAnsiEncoding")));
  // The name must be the one the content selects with "/Helv 12 Tf".
  fonts.dict->add(Key("Helv"), &helv);
  res.dict->add(Key("Font"), &fonts);
  const float box[4] = {0, 0, w, h};
  const float matrix[6] = {1, 0, 0, 1, m_rect[0], m_rect[1]};
  PdfObject form;
  const bool ok = createForm(box, false, &res, &form, matrix);
  dropContent();
  // createForm has already disposed of the resources when it fails, so nothing is left to free.
  if (!ok) return false;
  setAppearance(&form);
  return true;
}

// The returned annotation carries the one reference it was constructed with, which the caller has
// to release. Null means that it could not be set up.
PdfFreeTextAnnot* PdfFreeTextAnnot::create(PdfXRef* xref, const float rect[4], const char* text,
                                           uint32_t argb, PdfCatalog* catalog) {
  PdfFreeTextAnnot* a = new PdfFreeTextAnnot(xref, rect, catalog);
  if (a == nullptr) return nullptr;
  if (!a->isValid() || a->dict() == nullptr) {
    a->release();
    return nullptr;
  }
  // The alpha byte is dropped. 0xFFFF0000 gives the string "/Helv 12 Tf 1.000 0.000 0.000 rg".
  const uint32_t rgb = argb & 0xFFFFFF;
  char da[96];
  std::snprintf(da, sizeof da, "/Helv 12 Tf %.3f %.3f %.3f rg", ((rgb >> 16) & 255) / 255.0,
                ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0);
  PdfObject v;
  a->setKey("DA", v.initString(new PdfString(da)));
  delete a->m_da;
  // A second string, because the first one went into the dictionary with setKey.
  a->m_da = new PdfString(da);
  // Contents and colour have to be in place before buildAppearance, which reads both.
  a->setContents(text);
  // The text's colour goes with DA; C (the box's background) stays unset.
  a->m_color = new PdfColorSpec(((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f,
                                (rgb & 255) / 255.0f);
  // A failed build does not fail the creation: the annotation is still returned, only without a
  // stored appearance. storeAppearance sets AP directly in the dictionary, so storeDict has to
  // follow it.
  if (a->buildAppearance()) a->storeAppearance(const_cast<PdfObject*>(a->appearance()));
  a->storeDict();
  return a;
}
