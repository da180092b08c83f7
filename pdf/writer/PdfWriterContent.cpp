// The drawing half of the writer: content operators, fonts and text runs,
// graphics states.
#include <cctype>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "font/KrArabicShaping.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"
#include "pdf/writer/PdfWriter.h"

namespace {

char* Name(const char* text) { return PdfMem::copyString(text); }

// A finite value for the formats below (NaN and infinities as 0, huge
// values kept within what readers hold).
double Finite(double v) {
  if (!std::isfinite(v)) return 0;
  return v > 1e9 ? 1e9 : (v < -1e9 ? -1e9 : v);
}

int32_t Trunc(double v) { return int32_t(Finite(v)); }

// The decimal digits of v at `at` (room for 20 characters); the end.
char* PutInt(char* at, int64_t v) { return std::to_chars(at, at + 20, v).ptr; }

// A number with at most two decimals and no trailing zeros (what "%.2f" of
// it rounded to hundredths writes, less the zeros: every text run writes
// some, so without printf).
struct Number {
  explicit Number(double v) {
    const int64_t hundredths = int64_t(std::round(Finite(v) * 100));
    const int64_t whole = hundredths / 100, part = hundredths % 100;
    char* end = text;
    if (hundredths < 0 && whole == 0) *end++ = '-';
    end = PutInt(end, whole);
    const int64_t cents = part < 0 ? -part : part;
    if (cents != 0) {
      *end++ = '.';
      *end++ = char('0' + cents / 10);
      if (cents % 10 != 0) *end++ = char('0' + cents % 10);
    }
    *end = 0;
  }
  char text[32];
};

double Channel(uint32_t color, int shift) { return double((color >> shift) & 0xFF) / 255.0; }

// "%.4f" of a colour channel, by its byte.
const char* ChannelText(uint32_t color, int shift) {
  struct Table {
    char text[256][8];
    Table() {
      for (int i = 0; i < 256; ++i) std::snprintf(text[i], sizeof text[i], "%.4f", double(i) / 255.0);
    }
  };
  static const Table table;
  return table.text[(color >> shift) & 0xFF];
}

// Pieces of an operator put together in a small buffer.
struct Line {
  char text[160];
  char* end = text;
  Line& put(const char* s) {
    const size_t n = std::strlen(s);
    std::memcpy(end, s, n);
    end += n;
    return *this;
  }
  Line& put(int64_t v) {
    end = PutInt(end, v);
    return *this;
  }
  int32_t length() const { return int32_t(end - text); }
};

constexpr const char* kStandardFonts[14] = {
    "Times-Roman",     "Times-Bold",           "Times-Italic",     "Times-BoldItalic",
    "Helvetica",       "Helvetica-Bold",       "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Courier",         "Courier-Bold",         "Courier-Oblique",  "Courier-BoldOblique",
    "Symbol",          "ZapfDingbats"};


// The Differences name of glyph g: the glyph list's, else uniXXXX of its
// character, which readers take as well (an empty name draws nothing).
const char* GlyphName(const PdfGlyphEntry* glyphs, int32_t g, char own[16]) {
  if (glyphs == nullptr) return "";
  if (glyphs[g].name != nullptr && glyphs[g].name[0] != 0) return glyphs[g].name;
  std::snprintf(own, 16, "uni%04X", glyphs[g].unicode);
  return own;
}

// An affine matrix a b c d e f (row vectors, as PDF).
struct Affine {
  double m[6] = {1, 0, 0, 1, 0, 0};
  // this := this * other
  void then(const double o[6]) {
    const double a = m[0] * o[0] + m[1] * o[2], b = m[0] * o[1] + m[1] * o[3];
    const double c = m[2] * o[0] + m[3] * o[2], d = m[2] * o[1] + m[3] * o[3];
    const double e = m[4] * o[0] + m[5] * o[2] + o[4], f = m[4] * o[1] + m[5] * o[3] + o[5];
    m[0] = a, m[1] = b, m[2] = c, m[3] = d, m[4] = e, m[5] = f;
  }
  void scale(double sx, double sy) {
    const double o[6] = {sx, 0, 0, sy, 0, 0};
    then(o);
  }
  void rotate(double degrees) {
    const double r = degrees * M_PI / 180.0, cs = std::cos(r), sn = std::sin(r);
    const double o[6] = {cs, sn, -sn, cs, 0, 0};
    then(o);
  }
  void translate(double x, double y) {
    const double o[6] = {1, 0, 0, 1, x, y};
    then(o);
  }
};

// The WinAnsi byte of a Unicode value (characters outside it as '?').
uint8_t WinAnsiByte(uint16_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return uint8_t(u);
  static const uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == u && u != 0) return uint8_t(0x80 + i);
  }
  return '?';
}

}  // namespace

bool PdfIsStandardFontName(const char* name) {
  if (name == nullptr) return false;
  for (const char* s : kStandardFonts) {
    if (std::strcmp(s, name) == 0) return true;
  }
  return false;
}

// ---- operators

int32_t PdfWriterStream::appendf(const char* format, ...) {
  char small[256];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0 || n >= int(sizeof small)) return kPdfWriteArgument;
  return append(small, n);
}

int32_t PdfWriterStream::concat(double a, double b, double c, double d, double e, double f) {
  return appendf("%.6f %.6f %.6f %.6f %d %d cm\n", Finite(a), Finite(b), Finite(c), Finite(d),
                 Trunc(e), Trunc(f));
}

int32_t PdfWriterStream::textMatrix(double a, double b, double c, double d, double e, double f) {
  if (a == 1 && b == 0 && c == 0 && d == 1) {
    Line l;
    l.put("1 0 0 1 ").put(Number(e).text).put(" ").put(Number(f).text).put(" Tm\n");
    return append(l.text, l.length());
  }
  return appendf("%.6f %.6f %.6f %.6f %s %s Tm\n", Finite(a), Finite(b), Finite(c), Finite(d),
                 Number(e).text, Number(f).text);
}

int32_t PdfWriterStream::drawXObject(const char* name) { return appendf("/%s Do ", name); }

int32_t PdfWriterStream::beginMarked(int32_t id) {
  Line l;
  l.put("/P <</MCID ").put(int64_t(id)).put(">> BDC \n");
  return append(l.text, l.length());
}

int32_t PdfWriterStream::beginActualText(const uint16_t* text, int32_t count) {
  int32_t r = append("/Span <</ActualText <FEFF", 25);
  for (int32_t i = 0; i < count && r == kPdfWriteOk; ++i) r = appendf("%04X", unsigned(text[i]));
  return r == kPdfWriteOk ? append(">>> BDC\n", 8) : r;
}

int32_t PdfWriterStream::font(const char* name, double size) {
  if (std::strlen(name) > 64) return appendf("/%s %s Tf\n", name, Number(size).text);
  Line l;
  l.put("/").put(name).put(" ").put(Number(size).text).put(" Tf\n");
  return append(l.text, l.length());
}

int32_t PdfWriterStream::textColor(uint32_t c) {
  Line l;
  l.put("/DeviceRGB cs ").put(ChannelText(c, 0)).put(" ").put(ChannelText(c, 8)).put(" ");
  l.put(ChannelText(c, 16)).put(" scn\n");
  return append(l.text, l.length());
}

int32_t PdfWriterStream::horizontalScale(int32_t percent) { return appendf("%d Tz\n", percent); }

int32_t PdfWriterStream::lineWidth(int32_t width) { return appendf("%d w\n", width); }

int32_t PdfWriterStream::strokeColor(uint32_t c) {
  return appendf("%.4f %.4f %.4f RG\n", Channel(c, 0), Channel(c, 8), Channel(c, 16));
}

int32_t PdfWriterStream::fillColor(uint32_t c) {
  return appendf("%.4f %.4f %.4f rg\n", Channel(c, 0), Channel(c, 8), Channel(c, 16));
}

int32_t PdfWriterStream::dash(int32_t on, int32_t off, int32_t phase) {
  if (on == 0) return appendf("[] %d d\n", phase);
  if (off == 0) return appendf("[%d] %d d\n", on, phase);
  return appendf("[%d %d] %d d\n", on, off, phase);
}

int32_t PdfWriterStream::dashStyle(int32_t style) {
  switch (style) {
    case 2:
    case 3:
      return dash(1, 1, 0);
    case 5:
    case 6:
      return dash(4, 2, 0);
    case 8:
    case 9:
    case 10:
    case 11:
      return dash(8, 2, 0);
    default:
      return dash(0, 0, 0);
  }
}

int32_t PdfWriterStream::graphicsState(const char* name) {
  if (name == nullptr || *name == 0) return kPdfWriteArgument;
  return appendf("/%s gs\n", name);
}

int32_t PdfWriterStream::moveTo(double x, double y) {
  return appendf("%.4f %.4f m\n", Finite(x), Finite(flipY(y)));
}

int32_t PdfWriterStream::lineTo(double x, double y, bool stroke) {
  return appendf(stroke ? "%.4f %.4f l S\n" : "%.4f %.4f l\n", Finite(x), Finite(flipY(y)));
}

int32_t PdfWriterStream::rectangle(double x1, double y1, double x2, double y2, bool fill) {
  const double left = x1 < x2 ? x1 : x2, top = y1 < y2 ? y1 : y2;
  const double w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
  const double bottom = double(box[3]) - double(box[1]) - top - h;
  if (fill) {
    return appendf("%.4f %.4f %.4f %.4f re %s\n", Finite(left), Finite(bottom), Finite(w),
                   Finite(h), fillOperator);
  }
  return appendf("%.4f %.4f %.4f %.4f re S\n", Finite(left), Finite(bottom), Finite(w), Finite(h));
}

int32_t PdfWriterStream::clipRectangle(double x1, double y1, double x2, double y2) {
  const double left = x1 < x2 ? x1 : x2, top = y1 < y2 ? y1 : y2;
  const double w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
  const double bottom = double(box[3]) - double(box[1]) - top - h;
  return appendf("%.4f %.4f %.4f %.4f re W n\n", Finite(left), Finite(bottom), Finite(w),
                 Finite(h));
}

int32_t PdfWriterStream::ellipse(double x1, double y1, double x2, double y2, bool fill) {
  const double cx = (x1 + x2) / 2, cy = double(box[3]) - double(box[1]) - (y1 + y2) / 2;
  const double rx = std::fabs(x2 - x1) / 2, ry = std::fabs(y2 - y1) / 2;
  const double kx = rx * 0.5522847498, ky = ry * 0.5522847498;
  int32_t r = appendf("%.4f %.4f m\n", Finite(cx + rx), Finite(cy));
  const double curves[4][6] = {
      {cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry},
      {cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy},
      {cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry},
      {cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy},
  };
  for (const auto& c : curves) {
    if (r != 0) return r;
    r = appendf("%.4f %.4f %.4f %.4f %.4f %.4f c\n", Finite(c[0]), Finite(c[1]), Finite(c[2]),
                Finite(c[3]), Finite(c[4]), Finite(c[5]));
  }
  if (r != 0) return r;
  return fill ? appendf("%s\n", fillOperator) : append("S\n", 2);
}

// ---- pages, resources

PdfWriterStream* PdfWriter::getContentStream() {
  closeText();
  return pageContent();
}

PdfWriterStream* PdfWriter::pageContent() {
  PageLookups& known = pageLookups();
  PdfWriterStream* s = known.contentNum != 0 ? objectStream(known.contentNum) : nullptr;
  if (s == nullptr) {
    PdfDict* page = pageDict(m_currentPage);
    if (page == nullptr) return nullptr;
    PdfObjectHolder contents;
    page->lookupNF("Contents", contents.get());
    if (contents->isRef()) {
      s = objectStream(contents->ref.num);
      if (s != nullptr) known.contentNum = contents->ref.num;
    } else {
      s = new PdfWriterStream(1);
      if (s == nullptr || addObject(s, true) != kPdfWriteOk) return nullptr;
      PdfObject ref;
      page->set("Contents", ref.initRef(m_lastObject, 0));
      known.contentNum = m_lastObject;
    }
  }
  if (s == nullptr) return nullptr;
  float box[4] = {0, 0, 612, 792};
  getMediaBox(m_currentPage, box);
  std::memcpy(s->box, box, sizeof box);
  std::strcpy(s->fillOperator, "B");
  return s;
}

PdfDict* PdfWriter::pageResources(int32_t index, const char* category) {
  PdfDict* page = pageDict(index);
  if (page == nullptr) return nullptr;
  PdfObjectHolder res;
  page->lookupNF("Resources", res.get());
  if (!res->isDict()) {
    PdfObject made;
    made.initDict(nullptr);
    if (!made.isDict()) {
      PdfSetError(-1);
      return nullptr;
    }
    page->set("Resources", &made);
    page->lookupNF("Resources", res.get());
  }
  PdfObjectHolder sub;
  res->dict->lookupNF(category, sub.get());
  if (!sub->isDict()) {
    PdfObject made;
    made.initDict(nullptr);
    if (!made.isDict()) {
      PdfSetError(-1);
      return nullptr;
    }
    res->dict->set(category, &made);
    res->dict->lookupNF(category, sub.get());
  }
  // The dictionaries live on in the page (the holders drop their shares).
  return sub->isDict() ? sub->dict : nullptr;
}

// ---- fonts

const char* PdfWriter::fontResourceName(int32_t fontNum, char out[32]) const {
  PageLookups& known = pageLookups();
  if (known.font == fontNum && fontNum > 0) {
    std::memcpy(out, known.fontName, sizeof known.fontName);
    return out;
  }
  PdfDict* page = pageDict(m_currentPage);
  if (page == nullptr) return nullptr;
  PdfObjectHolder res, fonts;
  page->lookupNF("Resources", res.get());
  if (!res->isDict()) return nullptr;
  res->dict->lookupNF("Font", fonts.get());
  if (!fonts->isDict()) return nullptr;
  for (int32_t i = 0; i < fonts->dict->getLength(); ++i) {
    PdfObjectHolder v;
    fonts->dict->getValNF(i, v.get());
    if (v->isRef() && v->ref.num == fontNum) {
      std::snprintf(out, 32, "%s", fonts->dict->getKey(i));
      std::memcpy(known.fontName, out, sizeof known.fontName);
      known.font = fontNum;
      return out;
    }
  }
  return nullptr;
}

int32_t PdfWriter::selectFontResource(int32_t fontNum) {
  char name[32];
  if (fontResourceName(fontNum, name) == nullptr) {
    PdfDict* fonts = pageResources(m_currentPage, "Font");
    if (fonts == nullptr) return kPdfWriteMemory;
    ++m_fontResources;
    std::snprintf(name, sizeof name, "FXF%d", m_fontResources);
    PdfObject ref;
    fonts->set(name, ref.initRef(fontNum, 0));
  }
  m_currentFont = fontNum;
  return kPdfWriteOk;
}

namespace {

// FNV-1a over a text and the byte that ends it.
uint64_t MixText(uint64_t h, const char* s) {
  for (; *s != 0; ++s) h = (h ^ uint8_t(*s)) * 0x100000001b3ull;
  return (h ^ 0xFFu) * 0x100000001b3ull;
}

// A custom-encoded record whose glyphs join a font shared among records: a
// simple font (a standard face is written in WinAnsiEncoding, a two-byte
// font by its CMap) of one-byte codes, with room left for a second code of
// each glyph (see PdfWriter::sharedCode).
bool Shared(const PdfFontRecord* f) {
  return (f->encodingFlags & 1) != 0 && !PdfIsStandardFontName(f->name) && f->kind != 5 && f->kind != 6 &&
         f->glyphCount >= 0 && f->glyphCount <= 127;
}

// What a font is found by: a standard face by its name alone (it is
// written in WinAnsiEncoding whatever was asked); a two-byte font or a
// simple one in a named encoding by its name and encoding; a custom-encoded
// one by its name, base encoding and the names of its glyphs. `made`: the
// key of the font the record made (a two-byte font takes its encoding by
// name even from a custom record). The shared fonts of custom encodings
// are found by name and base encoding under a key of their own.
uint64_t FontKeyOf(const PdfFontRecord* f, bool made) {
  uint64_t h = MixText(0xcbf29ce484222325ull, f->name);
  if (PdfIsStandardFontName(f->name)) return h;
  h = MixText(h, f->encoding);
  if (Shared(f)) return MixText(h, "S");
  const bool custom = (f->encodingFlags & 1) != 0 && !(made && (f->kind == 5 || f->kind == 6));
  if (!custom) return MixText(h, "N");
  h = MixText(h, "C");
  char count[16];
  std::snprintf(count, sizeof count, "%d", f->glyphCount);
  h = MixText(h, count);
  const auto* glyphs = static_cast<const PdfGlyphEntry*>(f->glyphs);
  for (int32_t g = 0; g < f->glyphCount; ++g) {
    char own[16];
    h = MixText(h, GlyphName(glyphs, g, own));
  }
  return h;
}

// The first slot of a glyph at a width in a shared font's table of codes.
uint32_t GlyphSlot(const char* name, uint16_t unicode, int32_t width) {
  const uint64_t h =
      MixText(0xcbf29ce484222325ull ^ unicode ^ (uint64_t(uint32_t(width)) << 16), name);
  return uint32_t(h ^ (h >> 32)) & (kPdfGlyphSlots - 1);
}

}  // namespace

bool PdfWriter::fontMatches(int32_t num, const PdfFontRecord* f) const {
  const PdfObject* font = objectValue(num);
  if (font == nullptr || !font->isDict()) return false;
  const PdfObject* base = font->dict->findValue("BaseFont");
  if (base == nullptr || !base->isName(f->name)) return false;
  const PdfObject* enc = font->dict->findValue("Encoding");
  if ((f->encodingFlags & 1) == 0) {
    return PdfIsStandardFontName(f->name) || (enc != nullptr && enc->isName(f->encoding));
  }
  if (enc == nullptr || !enc->isDict()) return false;
  const PdfObject* baseEnc = enc->dict->findValue("BaseEncoding");
  const PdfObject* diffs = enc->dict->findValue("Differences");
  if (baseEnc == nullptr || !baseEnc->isName(f->encoding) || diffs == nullptr ||
      !diffs->isArray()) {
    return false;
  }
  // A shared font: its name and base encoding; the glyphs it takes.
  if (Shared(f)) return true;
  if (diffs->array->getLength() != f->glyphCount + 1) return false;
  const auto* glyphs = static_cast<const PdfGlyphEntry*>(f->glyphs);
  for (int32_t g = 0; g < f->glyphCount; ++g) {
    const PdfObject* e = diffs->array->at(g + 1);
    char own[16];
    if (e == nullptr || !e->isName(GlyphName(glyphs, g, own))) return false;
  }
  return true;
}

int32_t PdfWriter::findFont(const PdfFontRecord* f, int32_t** slot) {
  if (slot != nullptr) *slot = nullptr;
  // A standard face is written without the custom encoding: no font made
  // answers a custom one.
  if ((f->encodingFlags & 1) != 0 && PdfIsStandardFontName(f->name)) return 0;
  // The fonts of the key's chain that match; the first made wins. A shared
  // font's key leads to the one open for more glyphs.
  int32_t found = 0;
  m_fontKeys.visit(FontKeyOf(f, false), [&](PdfKeyIndex::Entry& k) {
    if ((found == 0 || k.object < found) && fontMatches(k.object, f)) {
      found = k.object;
      if (slot != nullptr) *slot = &k.object;
    }
    return false;
  });
  return found;
}

int32_t PdfWriter::indexFont(int32_t num, const PdfFontRecord* f) {
  if (!m_fontKeys.add({FontKeyOf(f, true), 0, num})) {
    PdfSetError(-1);
    return kPdfWriteMemory;
  }
  return kPdfWriteOk;
}

int32_t PdfWriter::sharedCode(int32_t num, const char* name, uint16_t unicode, int32_t width,
                              bool add) {
  PdfObject* font = objectValue(num);
  PdfFontMetrics* m = metricsOf(num);
  PdfObject* enc = font != nullptr && font->isDict() ? font->dict->findValue("Encoding") : nullptr;
  PdfObject* diffs =
      enc != nullptr && enc->isDict() ? enc->dict->findValue("Differences") : nullptr;
  PdfObject* widths = font != nullptr && font->isDict() ? font->dict->findValue("Widths") : nullptr;
  if (m == nullptr || diffs == nullptr || !diffs->isArray() || widths == nullptr ||
      !widths->isArray()) {
    return -1;
  }
  // A code whose width was since taken from the page no longer answers
  // its slot's width: the search goes past it.
  uint32_t at = GlyphSlot(name, unicode, width);
  for (; m->slots[at] != 0; at = (at + 1) & (kPdfGlyphSlots - 1)) {
    const int32_t code = m->slots[at];
    const PdfObject* e = diffs->array->at(code);
    if (m->unicode[code] == unicode && m->widths[code] == width && e != nullptr &&
        e->isName(name)) {
      return code;
    }
  }
  if (!add || m->lastCode >= 255) return 0;
  char* glyphName = Name(name);
  if (glyphName == nullptr) {
    PdfSetError(-1);
    return -1;
  }
  const int32_t code = m->lastCode + 1;
  PdfObject v;
  diffs->array->add(v.initName(glyphName));
  widths->array->add(v.initInt(width));
  if (diffs->array->getLength() != code + 1 || widths->array->getLength() != code) {
    PdfSetError(-1);
    return -1;
  }
  m->lastCode = int16_t(code);
  m->widths[code] = int16_t(width);
  m->unicode[code] = unicode;
  m->adjustable = 1;
  m->slots[at] = uint8_t(code);
  font->dict->set("LastChar", v.initInt(code));
  return code;
}

int32_t PdfWriter::shareGlyphs(int32_t num, const PdfFontRecord* f, bool made) {
  PdfFontMetrics* m = metricsOf(num);
  if (m == nullptr) return -1;
  const auto* glyphs = static_cast<const PdfGlyphEntry*>(f->glyphs);
  auto find = [&](int32_t g, bool add) {
    char own[16];
    return sharedCode(num, GlyphName(glyphs, g, own), glyphs != nullptr ? glyphs[g].unicode : 0,
                      glyphs != nullptr ? glyphs[g].width : 0, add);
  };
  if (!made) {
    // Room for the glyphs the font lacks and for a second code of every
    // glyph; else the record takes a font of its own.
    int32_t missing = 0;
    for (int32_t g = 0; g < f->glyphCount; ++g) {
      const int32_t code = find(g, false);
      if (code < 0) return -1;
      missing += code == 0 ? 1 : 0;
    }
    if (m->lastCode + missing + f->glyphCount > 255) return 0;
  }
  for (int32_t g = 0; g < f->glyphCount; ++g) {
    int32_t code = g + 1;
    if (made) {
      // The font's codes as made: entered in its table.
      char own[16];
      uint32_t at = GlyphSlot(GlyphName(glyphs, g, own), m->unicode[code], m->widths[code]);
      while (m->slots[at] != 0) at = (at + 1) & (kPdfGlyphSlots - 1);
      m->slots[at] = uint8_t(code);
    } else {
      code = find(g, true);
      if (code <= 0) return -1;
    }
    m_glyphCodes[g] = uint8_t(code);
    m_glyphFresh[g] = 1;
  }
  return 1;
}

int32_t PdfWriter::makeDescriptor(const PdfFontRecord* f) {
  PdfObject d, v, box;
  d.initDict(nullptr);
  box.initArray(nullptr);
  if (!d.isDict() || !box.isArray()) {
    d.free(), box.free();
    PdfSetError(-1);
    return 0;
  }
  d.dict->add(Name("Type"), v.initName(Name("FontDescriptor")));
  d.dict->add(Name("FontName"), v.initName(Name(f->name)));
  d.dict->add(Name("Flags"), v.initInt(f->flags));
  for (int i = 0; i < 4; ++i) box.array->add(v.initInt(int32_t(f->bbox[i])));
  d.dict->add(Name("FontBBox"), &box);
  d.dict->add(Name("ItalicAngle"), v.initInt(f->italicAngle));
  d.dict->add(Name("Ascent"), v.initInt(f->ascent));
  d.dict->add(Name("Descent"), v.initInt(f->descent));
  d.dict->add(Name("CapHeight"), v.initInt(f->capHeight));
  d.dict->add(Name("StemV"), v.initInt(f->stemV));
  if (f->program != nullptr && f->programSize > 0) {
    if (m_programData != f->program || m_programObject == 0) {
      PdfWriterStream* s = new PdfWriterStream(1);
      if (s == nullptr || addObject(s, true) != kPdfWriteOk) {
        d.free();
        return 0;
      }
      const int32_t num = m_lastObject;
      int32_t r = s->append(reinterpret_cast<const char*>(f->program), f->programSize);
      if (r == kPdfWriteOk && s->dict() == nullptr) r = kPdfWriteMemory;
      if (r == kPdfWriteOk) s->dict()->add(Name("Length1"), v.initInt(f->programSize));
      if (r == kPdfWriteOk) r = placeDeflated(num);
      if (r != kPdfWriteOk) {
        d.free();
        return 0;
      }
      m_programData = f->program;
      m_programObject = num;
    }
    d.dict->add(Name("FontFile2"), v.initRef(m_programObject, 0));
  }
  return addValue(&d) == kPdfWriteOk ? m_lastObject : 0;
}

namespace {

// The text a reader takes for a glyph: an Arabic presentation form (the
// shaped letter a glyph font draws) is its letter, lam with alef the two;
// searches and copies find the word as it is written.
int32_t ReaderText(uint16_t c, uint16_t out[2]) {
  out[0] = c;
  if (c >= 0xFEF5 && c <= 0xFEFC) {
    static const uint16_t kAlef[] = {0x0622, 0x0623, 0x0625, 0x0627};
    out[0] = 0x0644;
    out[1] = kAlef[(c - 0xFEF5) / 2];
    return 2;
  }
  if ((c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC)) {
    for (uint32_t letter = 0x0621; letter <= 0x06D3; ++letter) {
      const int32_t index = ArabicLetterIndex(letter);
      if (index < 0) continue;
      for (ArabicForm form : {kArabicFinal, kArabicMedial, kArabicInitial, kArabicIsolated}) {
        if (ArabicFormOf(index, form) == c) {
          out[0] = uint16_t(letter);
          return 1;
        }
      }
    }
  }
  return 1;
}

// Text under twelve placement steps high, whose positions and advances
// the rounding to the step moves by a sizeable part of the em.
bool SmallText(double across, double step) { return across < 12 * step; }

// The CIDs of U+FF61..U+FF9F in the Japanese collection, and whether a
// font reaches them: the Japanese collection through a Unicode CMap.
constexpr int32_t kHalfWidthKanaCids[2] = {327, 389};
bool HalfWidthKana(const PdfFontRecord* f) {
  return (f->kind == 5 || f->kind == 6) && f->cidInfo != nullptr &&
         std::strcmp(f->cidInfo->ordering, "Japan1") == 0 &&
         std::strncmp(f->encoding, "Uni", 3) == 0;
}

}  // namespace

int32_t PdfWriter::writeToUnicode(PdfWriterStream* s, const uint16_t* unicode, int32_t count) {
  static const char kHead[] =
      "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo<</Registry(EE)/Ordering(UCS)/Supplement 0>>def\n/CMapName/EE def\n"
      "1 begincodespacerange\n<00><ff>\nendcodespacerange\n";
  static const char kTail[] = "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
  int32_t r = s->append(kHead, int32_t(sizeof kHead) - 1);
  // A CMap block holds at most 100 ranges; longer lists take several.
  if (count > 255) count = 255;
  for (int32_t first = 1; first <= count && r == kPdfWriteOk; first += 100) {
    const int32_t last = first + 99 < count ? first + 99 : count;
    r = s->appendf("%d beginbfrange\n", last - first + 1);
    for (int32_t i = first; i <= last && r == kPdfWriteOk; ++i) {
      uint16_t text[2] = {0, 0};
      const int32_t n = unicode != nullptr ? ReaderText(unicode[i], text) : 1;
      r = n == 2 ? s->appendf("<%02x> <%02x> <%04x%04x>\n", i, i, text[0], text[1])
                 : s->appendf("<%02x> <%02x> <%04x>\n", i, i, text[0]);
    }
    if (r == kPdfWriteOk) r = s->append("endbfrange\n", 11);
  }
  if (r == kPdfWriteOk) r = s->append(kTail, int32_t(sizeof kTail) - 1);
  return r;
}

void PdfWriter::writeGrownMaps() {
  for (int32_t i = 0; i < m_metricsCount; ++i) {
    const PdfFontMetrics& m = m_metrics[i];
    if (m.toUnicode == 0) continue;
    PdfWriterStream* s = objectStream(m.toUnicode);
    if (s == nullptr || s->contentLength() > 0) continue;
    if (writeToUnicode(s, m.glyphs != 0 ? m.unicode : nullptr, m.lastCode) != kPdfWriteOk) return;
  }
}

int32_t PdfWriter::makeSymbolToUnicode() {
  PdfWriterStream* s = new PdfWriterStream(1);
  if (s == nullptr || addObject(s, true) != kPdfWriteOk) return 0;
  const int32_t num = m_lastObject;
  static const char kMap[] =
      "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n/CMapName/EE-Symbol def\n"
      "/CMapType 2 def\n1 begincodespacerange\n<00><ff>\nendcodespacerange\n"
      "1 beginbfrange\n<20><ff><f020>\nendbfrange\n"
      "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
  int32_t r = s->append(kMap, int32_t(sizeof kMap) - 1);
  if (r == kPdfWriteOk) r = placeDeflated(num);
  return r == kPdfWriteOk ? num : 0;
}

int32_t PdfWriter::toUnicodeIdentity() {
  if (m_toUnicodeIdentity != 0) return m_toUnicodeIdentity;
  PdfWriterStream* s = new PdfWriterStream(1);
  if (s == nullptr || addObject(s, true) != kPdfWriteOk) return 0;
  const int32_t num = m_lastObject;
  static const char kHead[] =
      "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n/CMapName/Adobe-Identity-UCS def\n"
      "/CMapType 2 def\n1 begincodespacerange\n<0000><ffff>\nendcodespacerange\n";
  static const char kTail[] = "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
  int32_t r = s->append(kHead, int32_t(sizeof kHead) - 1);
  // A range keeps its first byte: one range a high byte (the surrogates
  // left out), at most 100 ranges a block.
  int32_t highs[256], n = 0;
  for (int32_t hi = 0; hi < 256; ++hi) {
    if (hi < 0xD8 || hi > 0xDF) highs[n++] = hi;
  }
  for (int32_t first = 0; first < n && r == kPdfWriteOk; first += 100) {
    const int32_t last = first + 100 < n ? first + 100 : n;
    r = s->appendf("%d beginbfrange\n", last - first);
    for (int32_t i = first; i < last && r == kPdfWriteOk; ++i) {
      r = s->appendf("<%02x00><%02xff><%02x00>\n", highs[i], highs[i], highs[i]);
    }
    if (r == kPdfWriteOk) r = s->append("endbfrange\n", 11);
  }
  if (r == kPdfWriteOk) r = s->append(kTail, int32_t(sizeof kTail) - 1);
  if (r == kPdfWriteOk) r = placeDeflated(num);
  if (r != kPdfWriteOk) return 0;
  m_toUnicodeIdentity = num;
  return num;
}

int32_t PdfWriter::makeFont(const PdfFontRecord* f) {
  PdfObject font, v;
  font.initDict(nullptr);
  if (!font.isDict()) {
    PdfSetError(-1);
    return 0;
  }
  PdfDict* d = font.dict;
  const bool custom = (f->encodingFlags & 1) != 0;
  if (PdfIsStandardFontName(f->name)) {
    d->add(Name("Type"), v.initName(Name("Font")));
    d->add(Name("Subtype"), v.initName(Name("Type1")));
    d->add(Name("BaseFont"), v.initName(Name(f->name)));
    d->add(Name("Encoding"), v.initName(Name("WinAnsiEncoding")));
    return addValue(&font) == kPdfWriteOk ? m_lastObject : 0;
  }
  auto widthOf = [&](int32_t g) -> int32_t {
    if (f->glyphs == nullptr) return f->defaultWidth > 0 ? f->defaultWidth : 0;
    return custom ? static_cast<const PdfGlyphEntry*>(f->glyphs)[g].width
                  : static_cast<const uint16_t*>(f->glyphs)[g];
  };
  if (f->kind == 5 || f->kind == 6) {
    PdfObject cid, info, w;
    cid.initDict(nullptr);
    info.initDict(nullptr);
    if (!cid.isDict() || !info.isDict()) {
      cid.free(), info.free(), font.free();
      PdfSetError(-1);
      return 0;
    }
    // The half-width katakana of a Japanese collection are half the em
    // (at the default em each stood half an em from the next).
    auto addKana = [&](PdfObject* list) {
      if (!HalfWidthKana(f)) return;
      list->array->add(v.initInt(kHalfWidthKanaCids[0]));
      list->array->add(v.initInt(kHalfWidthKanaCids[1]));
      list->array->add(v.initInt(500));
    };
    if (f->glyphCount == 0 || f->firstCode == 0) {
      if (f->glyphCount == 0 && f->defaultWidth != -1 && f->firstCode > 0) {
        w.initArray(nullptr);
        if (w.isArray()) {
          w.array->add(v.initInt(f->firstCode));
          w.array->add(v.initInt(f->lastCode));
          w.array->add(v.initInt(f->defaultWidth));
          addKana(&w);
          cid.dict->add(Name("W"), &w);
        }
      } else {
        const int32_t dw = f->defaultWidth > 0 ? f->defaultWidth : 1000;
        cid.dict->add(Name("DW"), v.initInt(dw));
        if (dw != 500 && HalfWidthKana(f)) {
          w.initArray(nullptr);
          if (w.isArray()) {
            addKana(&w);
            cid.dict->add(Name("W"), &w);
          }
        }
      }
    } else {
      PdfObject list;
      w.initArray(nullptr);
      list.initArray(nullptr);
      if (w.isArray() && list.isArray()) {
        for (int32_t g = 0; g < f->glyphCount; ++g) list.array->add(v.initInt(widthOf(g)));
        w.array->add(v.initInt(1));
        w.array->add(&list);
        addKana(&w);
        cid.dict->add(Name("W"), &w);
      } else {
        w.free(), list.free();
      }
    }
    cid.dict->add(Name("Type"), v.initName(Name("Font")));
    cid.dict->add(Name("Subtype"), v.initName(Name(f->kind == 5 ? "CIDFontType0" : "CIDFontType2")));
    cid.dict->add(Name("BaseFont"), v.initName(Name(f->name)));
    const PdfCidSystemInfo* ci = f->cidInfo;
    info.dict->add(Name("Registry"), v.initString(new PdfString(ci != nullptr ? ci->registry : "Adobe")));
    info.dict->add(Name("Ordering"), v.initString(new PdfString(ci != nullptr ? ci->ordering : "Identity")));
    info.dict->add(Name("Supplement"), v.initInt(ci != nullptr ? ci->supplement : 0));
    if (addValue(&info) != kPdfWriteOk) {
      cid.free(), font.free();
      return 0;
    }
    cid.dict->add(Name("CIDSystemInfo"), v.initRef(m_lastObject, 0));
    const int32_t desc = makeDescriptor(f);
    if (desc == 0) {
      cid.free(), font.free();
      return 0;
    }
    cid.dict->add(Name("FontDescriptor"), v.initRef(desc, 0));
    if (addValue(&cid) != kPdfWriteOk) {
      font.free();
      return 0;
    }
    const int32_t cidNum = m_lastObject;
    PdfObject kids;
    kids.initArray(nullptr);
    if (!kids.isArray()) {
      font.free();
      PdfSetError(-1);
      return 0;
    }
    kids.array->add(v.initRef(cidNum, 0));
    d->add(Name("Type"), v.initName(Name("Font")));
    d->add(Name("BaseFont"), v.initName(Name(f->name)));
    d->add(Name("Encoding"), v.initName(Name(f->encoding)));
    d->add(Name("Subtype"), v.initName(Name("Type0")));
    d->add(Name("DescendantFonts"), &kids);
    // Two-byte codes are UTF-16 through the Unicode CMaps; a reader without
    // those CMaps still extracts the text through this map.
    const int32_t cmap = toUnicodeIdentity();
    if (cmap != 0) d->add(Name("ToUnicode"), v.initRef(cmap, 0));
    return addValue(&font) == kPdfWriteOk ? m_lastObject : 0;
  }
  // A simple font with metrics.
  d->add(Name("Type"), v.initName(Name("Font")));
  d->add(Name("BaseFont"), v.initName(Name(f->name)));
  if (custom) {
    PdfObject enc, diffs;
    enc.initDict(nullptr);
    diffs.initArray(nullptr);
    if (!enc.isDict() || !diffs.isArray()) {
      enc.free(), diffs.free(), font.free();
      PdfSetError(-1);
      return 0;
    }
    enc.dict->add(Name("BaseEncoding"), v.initName(Name(f->encoding)));
    diffs.array->add(v.initInt(1));
    const auto* glyphs = static_cast<const PdfGlyphEntry*>(f->glyphs);
    for (int32_t g = 0; g < f->glyphCount; ++g) {
      char own[16];
      diffs.array->add(v.initName(Name(GlyphName(glyphs, g, own))));
    }
    enc.dict->add(Name("Differences"), &diffs);
    d->add(Name("Encoding"), &enc);
  } else {
    d->add(Name("Encoding"), v.initName(Name(f->encoding)));
  }
  const char* subtype = f->kind == 1 ? "Type1" : f->kind == 2 ? "MMType1" : f->kind == 3 ? "Type3"
                                                                                       : "TrueType";
  d->add(Name("Subtype"), v.initName(Name(subtype)));
  d->add(Name("FirstChar"), v.initInt(f->firstCode));
  d->add(Name("LastChar"), v.initInt(f->lastCode));
  PdfObject widths;
  widths.initArray(nullptr);
  if (widths.isArray()) {
    for (int32_t g = 0; g < f->glyphCount; ++g) widths.array->add(v.initInt(widthOf(g)));
    d->add(Name("Widths"), &widths);
  }
  const int32_t desc = makeDescriptor(f);
  if (desc == 0) {
    font.free();
    return 0;
  }
  d->add(Name("FontDescriptor"), v.initRef(desc, 0));
  // A symbol face's codes are its characters in the private area (U+F020
  // on), as its own character map has them: readers took them for the
  // letters of the same codes ("l" for a bullet).
  const bool symbolic = !custom && (f->flags & 4) != 0;
  if (custom || symbolic) {
    // A custom encoding's map is written when the document ends: the font
    // may grow by further glyphs until then.
    int32_t cmap = 0;
    if (!custom) {
      cmap = makeSymbolToUnicode();
    } else if (PdfWriterStream* s = new PdfWriterStream(1);
               s != nullptr&& addObject(s, true) == kPdfWriteOk) {
      cmap = m_lastObject;
    }
    if (cmap == 0) {
      font.free();
      return 0;
    }
    d->add(Name("ToUnicode"), v.initRef(cmap, 0));
  }
  return addValue(&font) == kPdfWriteOk ? m_lastObject : 0;
}

int32_t PdfWriter::setFont(const PdfFontRecord* f) {
  if (f == nullptr) return kPdfWriteArgument;
  // Glyph numbers of a custom encoding are the codes 1.. of its font,
  // unless the font is shared.
  for (int32_t g = 0; g < 255; ++g) m_glyphCodes[g] = uint8_t(g + 1);
  std::memset(m_glyphFresh, 0, sizeof m_glyphFresh);
  // Each selection of a shared font was a font of its own: its runs join
  // no text object of another.
  if (Shared(f)) ++m_textSelection;
  int32_t* open = nullptr;
  int32_t num = findFont(f, &open);
  if (num != 0 && Shared(f)) {
    // The glyphs join the font open for this face; a full one is closed
    // and the record starts the next.
    const int32_t shared = shareGlyphs(num, f, false);
    if (shared < 0) return kPdfWriteMemory;
    if (shared == 0) num = 0;
  }
  if (num == 0) {
    num = makeFont(f);
    if (num == 0) return kPdfWriteFont;
    int32_t kept = keepMetrics(num, f);
    if (kept == kPdfWriteOk && open != nullptr) {
      *open = num;  // the key now leads to the new font
    } else if (kept == kPdfWriteOk) {
      kept = indexFont(num, f);
    }
    if (kept == kPdfWriteOk && Shared(f)) {
      metricsOf(num)->shared = 1;
      if (shareGlyphs(num, f, true) < 0) kept = kPdfWriteMemory;
    }
    if (kept != kPdfWriteOk) return kept;
    const uint32_t at = m_fonts.size();
    if (!m_fonts.resize(at + sizeof(int32_t))) {
      PdfSetError(-1);
      return kPdfWriteMemory;
    }
    std::memcpy(m_fonts.at(at), &num, sizeof num);
  }
  const int32_t r = selectFontResource(num);
  if (r != kPdfWriteOk) return r;
  // The text mode: two bytes a character for custom encodings and the
  // Unicode CMaps (or when asked), else one.
  char upper[256];
  std::snprintf(upper, sizeof upper, "%s", f->encoding);
  for (char* p = upper; *p != 0; ++p) *p = char(std::toupper(uint8_t(*p)));
  m_twoByte = (f->encodingFlags & 1) != 0 || std::strstr(upper, "UCS") != nullptr ||
                      std::strstr(upper, "UTF") != nullptr || m_forcedTwoByte == 1
                  ? 1
                  : 0;
  return kPdfWriteOk;
}

// ---- text

int32_t PdfWriter::closeText() {
  if (!m_text.open) return kPdfWriteOk;
  m_text.open = false;
  PdfWriterStream* s = pageContent();
  if (s == nullptr) return kPdfWriteNoPage;
  int32_t r = s->append("] TJ\n", 5);
  if (r == kPdfWriteOk) r = s->endText();
  if (r == kPdfWriteOk) r = s->endMarked();
  return r;
}

PdfFontMetrics* PdfWriter::metricsOf(int32_t fontNum) const {
  if (fontNum < 0 || fontNum >= m_metricsAtSize || m_metricsAt[fontNum] == 0) return nullptr;
  return &m_metrics[m_metricsAt[fontNum] - 1];
}

int32_t PdfWriter::keepMetrics(int32_t fontNum, const PdfFontRecord* f) {
  if (m_metricsCount == m_metricsCapacity) {
    const int32_t capacity = m_metricsCapacity + 8;
    void* grown = PdfMem::reallocArray(m_metrics, capacity, sizeof(PdfFontMetrics));
    if (grown == nullptr) {
      PdfSetError(-1);
      return kPdfWriteMemory;
    }
    m_metrics = static_cast<PdfFontMetrics*>(grown);
    m_metricsCapacity = capacity;
  }
  if (fontNum >= m_metricsAtSize) {
    const int64_t size = std::max<int64_t>(int64_t(fontNum) + 1, int64_t(m_metricsAtSize) * 2);
    void* grown = size <= INT32_MAX ? PdfMem::reallocArray(m_metricsAt, size, sizeof(int32_t)) : nullptr;
    if (grown == nullptr) {
      PdfSetError(-1);
      return kPdfWriteMemory;
    }
    m_metricsAt = static_cast<int32_t*>(grown);
    std::fill(m_metricsAt + m_metricsAtSize, m_metricsAt + size, 0);
    m_metricsAtSize = int32_t(size);
  }
  // A font kept twice is found by its first metrics.
  if (fontNum >= 0 && m_metricsAt[fontNum] == 0) m_metricsAt[fontNum] = m_metricsCount + 1;
  PdfFontMetrics& m = m_metrics[m_metricsCount++];
  std::memset(&m, 0, sizeof m);
  m.font = fontNum;
  const bool custom = (f->encodingFlags & 1) != 0;
  const bool cid = f->kind == 5 || f->kind == 6;
  // As makeFont writes a two-byte font's widths: a W range of the ASCII
  // CIDs at the default width, else DW at it; CIDs W leaves out are 1000.
  const bool asciiRange = cid && f->glyphCount == 0 && f->defaultWidth != -1 && f->firstCode > 0;
  const bool allDefault = cid && !asciiRange && (f->glyphCount == 0 || f->firstCode == 0);
  m.defaultWidth = int16_t(allDefault && f->defaultWidth > 0 ? f->defaultWidth : cid ? 1000 : 0);
  m.halfWidthKana = HalfWidthKana(f) ? 1 : 0;
  auto widthOf = [&](int32_t g) -> int16_t {
    if (f->glyphs == nullptr) return int16_t(f->defaultWidth > 0 ? f->defaultWidth : 0);
    return int16_t(custom ? static_cast<const PdfGlyphEntry*>(f->glyphs)[g].width
                          : static_cast<const uint16_t*>(f->glyphs)[g]);
  };
  if (custom) {
    // Codes 1.. are the glyphs.
    for (int32_t g = 0; g < f->glyphCount && g < 255; ++g) m.widths[g + 1] = widthOf(g);
    const auto* glyphs = static_cast<const PdfGlyphEntry*>(f->glyphs);
    for (int32_t g = 0; g < f->glyphCount && g < 255 && glyphs != nullptr; ++g) {
      m.unicode[g + 1] = glyphs[g].unicode;
    }
    m.glyphs = glyphs != nullptr ? 1 : 0;
    if (!cid) {
      const PdfObject* font = objectValue(fontNum);
      const PdfObject* map =
          font != nullptr && font->isDict() ? font->dict->findValue("ToUnicode") : nullptr;
      m.toUnicode = map != nullptr && map->isRef() ? map->ref.num : 0;
    }
    m.adjustable = !cid && f->glyphCount > 0;
    m.firstCode = 1;
    m.lastCode = int16_t(f->glyphCount < 255 ? f->glyphCount : 255);
  } else if (cid) {
    // The width list covers space to tilde (CIDs 1 to 95), which the
    // Unicode CMaps give the ASCII codes.
    for (int32_t c = 0; c < 256; ++c) m.widths[c] = m.defaultWidth;
    if (asciiRange) {
      for (int32_t cidValue = f->firstCode; cidValue <= f->lastCode && cidValue <= 95; ++cidValue) {
        m.widths[0x1F + cidValue] = int16_t(f->defaultWidth);
      }
    } else if (!allDefault && f->glyphs != nullptr) {
      for (int32_t g = 0; g < f->glyphCount && g < 95; ++g) m.widths[0x20 + g] = widthOf(g);
    }
  } else if (f->glyphs != nullptr) {
    for (int32_t g = 0; g < f->glyphCount && f->firstCode + g < 256; ++g) {
      if (f->firstCode + g >= 0) m.widths[f->firstCode + g] = widthOf(g);
    }
    m.adjustable = !PdfIsStandardFontName(f->name) && f->glyphCount > 0 && f->firstCode >= 0 &&
                   f->firstCode + f->glyphCount <= 256;
    m.firstCode = int16_t(f->firstCode);
    m.lastCode = int16_t(f->firstCode + f->glyphCount - 1);
  }
  return kPdfWriteOk;
}

void PdfWriter::writeObservedWidths() {
  for (int32_t i = 0; i < m_metricsCount; ++i) {
    const PdfFontMetrics& m = m_metrics[i];
    if (!m.changed) continue;
    PdfObject* font = objectValue(m.font);
    if (font == nullptr || !font->isDict()) continue;
    PdfObject widths, v;
    widths.initArray(nullptr);
    if (!widths.isArray()) {
      PdfSetError(-1);
      return;
    }
    for (int32_t c = m.firstCode; c <= m.lastCode; ++c) widths.array->add(v.initInt(m.widths[c]));
    font->dict->set("Widths", &widths);
  }
}

bool PdfWriter::appendGlyphs(PdfString* op, int32_t kind, const uint16_t* text, int32_t count,
                             double* advance) const {
  const PdfFontMetrics* m = metricsOf(m_currentFont);
  double sum = 0;
  auto putByte = [&](uint8_t b) {
    if (b == '\r') {
      op->append("\\r", 2);
    } else {
      if (b == '(' || b == ')' || b == '\\') op->appendChar('\\');
      op->appendChar(char(b));
    }
  };
  for (int32_t i = 0; i < count; ++i) {
    if (kind == 1) {
      const uint8_t code = glyphCode(text[i]);
      char oct[8];
      std::snprintf(oct, sizeof oct, "\\%03o", code);
      op->append(oct, 4);
      if (m != nullptr) sum += m->widths[code];
    } else if (m_twoByte) {
      const uint16_t u = text[i];
      putByte(uint8_t(u >> 8));
      putByte(uint8_t(u));
      // A surrogate pair is one character, one code of the UTF-16 CMaps.
      const bool low =
          u >= 0xDC00 && u <= 0xDFFF && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF;
      if (m == nullptr || low) continue;
      if (u < 256) {
        sum += m->widths[u];
      } else {
        sum += m->halfWidthKana && u >= 0xFF61 && u <= 0xFF9F ? 500 : m->defaultWidth;
      }
    } else {
      const uint8_t b = WinAnsiByte(text[i]);
      putByte(b);
      if (m != nullptr) sum += m->widths[b];
    }
  }
  *advance = sum;
  return m != nullptr;
}

int32_t PdfWriter::drawOneRun(const PdfTextRun* run, int32_t kind, const uint16_t* text,
                              int32_t count, const float position[2], float advanceGiven) {
  PdfWriterStream* s = pageContent();
  if (s == nullptr) return kPdfWriteNoPage;
  char name[32];
  if (fontResourceName(m_currentFont, name) == nullptr) return kPdfWriteArgument;
  float box[4] = {0, 0, 612, 792};
  const int32_t boxStatus = getMediaBox(m_currentPage, box);
  const double height = double(box[3]) - double(box[1]);
  const double x = Finite(position[0]), y = Finite(height - double(position[1]));
  const double size = run->size;
  double across = size * (run->scale > 0 ? run->scale : 100) / 100.0;
  PdfTextRun stretched;
  if (PdfFontMetrics* fm = metricsOf(m_currentFont); fm != nullptr && (kind == 1 || !m_twoByte)) {
    // A glyph drawn alone for the first time: the page's advance is its width.
    auto codeOf = [&](uint16_t u) { return kind == 1 ? glyphCode(u) : WinAnsiByte(u); };
    uint8_t code = codeOf(text[0]);
    // A shared font's glyph is new to the text of each font selection, as
    // a font of its own was.
    const bool shared = kind == 1 && text[0] < 255 && fm->shared;
    const bool used = shared ? m_glyphFresh[text[0]] == 0 : (fm->used[code >> 3] >> (code & 7)) & 1;
    // In text a few placement steps high an advance within a step of the
    // width is that width, rounded: taken as the width, it set the reader's
    // pen off the letters until a gap read as a word break inside a word.
    const bool rounded =
        SmallText(across, m_placementStep) &&
        std::fabs(advanceGiven - fm->widths[code] * across / 1000.0) < m_placementStep;
    if (count == 1 && advanceGiven > 0 && fm->adjustable && !used && code >= fm->firstCode &&
        code <= fm->lastCode && (kind == 1 || code != '?') && !rounded) {
      const int32_t width = int32_t(std::lround(advanceGiven * 1000.0 / across));
      const bool drawn = (fm->used[code >> 3] >> (code & 7)) & 1;
      if (width > 0 && width < 4000 && width != fm->widths[code] && shared && drawn) {
        // Drawn before at its width: the glyph's code at this width.
        const PdfObject* font = objectValue(m_currentFont);
        const PdfObject* enc = font != nullptr ? font->dict->findValue("Encoding") : nullptr;
        const PdfObject* diffs =
            enc != nullptr && enc->isDict() ? enc->dict->findValue("Differences") : nullptr;
        const PdfObject* e =
            diffs != nullptr && diffs->isArray() ? diffs->array->at(code) : nullptr;
        const int32_t other =
            e != nullptr && e->isName()
                ? sharedCode(m_currentFont, e->name, fm->unicode[code], width, true)
                : 0;
        if (other < 0) return kPdfWriteMemory;
        if (other > 0) code = m_glyphCodes[text[0]] = uint8_t(other);
      } else if (width > 0 && width < 4000 && width != fm->widths[code]) {
        fm->widths[code] = int16_t(width);
        fm->changed = 1;
      }
    }
    for (int32_t i = 0; i < count; ++i) {
      const uint8_t c = codeOf(text[i]);
      fm->used[c >> 3] |= uint8_t(1u << (c & 7));
      if (kind == 1 && text[i] < 255) m_glyphFresh[text[i]] = 0;
    }
    // A dash's ink runs from edge to edge of its advance, and the page's
    // advance is its ink rounded out to whole pixels: where that is wider
    // than the font's width, the dash is drawn stretched to it, as the page
    // draws it, instead of leaving a gap that reads as a word break
    // ("style\u2014 Submitted").
    const uint16_t u = text[0];
    const double own = fm->widths[code] * across / 1000.0;
    if (kind == 0 && count == 1 && u >= 0x2012 && u <= 0x2015 && code != '?' && own > 0 &&
        advanceGiven > own * 1.02 && advanceGiven < own * 1.35 && run->rotation == 0) {
      stretched = *run;
      const int32_t percent = run->scale > 0 ? run->scale : 100;
      stretched.scale = int32_t(percent * double(advanceGiven) / own);
      run = &stretched;
      across = size * stretched.scale / 100.0;
    }
  }
  // The glyphs first: their string and the advance a reader gives them.
  PdfString op("");
  double advance = 0;
  const bool measured = appendGlyphs(&op, kind, text, count, &advance);
  const PdfFontMetrics* m = metricsOf(m_currentFont);
  // Characters above U+FFFF are four-byte codes of the UTF-16 CMaps, which
  // a ToUnicode map of two-byte codes cannot give readers: their text
  // object is a span that carries its text.
  bool actual = false;
  for (int32_t i = 0; i + 1 < count && kind == 0 && m_twoByte; ++i) {
    actual = actual || (text[i] >= 0xD800 && text[i] <= 0xDBFF && text[i + 1] >= 0xDC00 &&
                        text[i + 1] <= 0xDFFF);
  }
  int32_t r = kPdfWriteOk;
  if (actual) {
    r = closeText();
    if (r == kPdfWriteOk) r = s->beginActualText(text, count);
    if (r != kPdfWriteOk) return kPdfWriteMemory;
  }
  const bool join = !actual && m_text.open && measured && m_text.page == m_currentPage &&
                    m_text.font == m_currentFont && m_text.selection == m_textSelection &&
                    m_text.kind == kind && m_text.size == run->size && m_text.color == run->color &&
                    m_text.scale == run->scale && run->rotation == 0 &&
                    std::fabs(m_text.y - y) < 0.01 && x >= m_text.x - size * 0.5 &&
                    x <= m_text.x + size * 40;
  // Glyph strings follow one another in one string until a number has to
  // move the next glyph.
  auto putString = [&](const char* bytes, int32_t n) {
    int32_t w = m_text.lastString ? s->dropLast(1) : s->append("(", 1);
    if (w == kPdfWriteOk) w = s->append(bytes, n);
    if (w == kPdfWriteOk) w = s->append(")", 1);
    m_text.lastString = true;
    return w;
  };
  if (join) {
    const double gap = x - m_text.x;
    // A word's gap is written as a space glyph where the font has one, so
    // that readers find the word break; what remains is a number, left out
    // below a hundredth of the em (the next glyph takes up the difference,
    // so nothing adds up). In text a few placement steps high, glyphs
    // handed one at a time stand up to a step either side of the reader's
    // pen, rounded: such a gap left after the space is no number where it
    // is over a twentieth of the em (readers split the word into letters
    // there).
    const double step = count == 1 && SmallText(across, m_placementStep) ? m_placementStep : 0;
    const double space = m != nullptr && kind == 0 ? m->widths[0x20] * across / 1000.0 : 0;
    double rest = gap;
    if (space > 0 && gap >= space * 0.5) {
      r = m_twoByte ? putString("\\000 ", 5) : putString(" ", 1);
      rest = gap - space;
      m_text.x += space;
    }
    if (std::fabs(rest) < step && std::fabs(rest) * 20 > across) rest = 0;
    const double k = -rest * 1000.0 / across;
    if (r == kPdfWriteOk && std::fabs(k) >= 10) {
      char number[24];
      r = s->append(number, int32_t(PutInt(number, int32_t(std::lround(k))) - number));
      m_text.lastString = false;
      m_text.x = x;
    }
  } else {
    r = closeText();
    if (r == kPdfWriteOk) r = s->beginMarked(m_nextMarked++);
    if (r == kPdfWriteOk) r = s->beginText();
    if (r == kPdfWriteOk) r = s->font(name, size);
    if (r == kPdfWriteOk) r = s->textColor(run->color);
    Affine mat;
    mat.rotate(run->rotation);
    mat.translate(x, y);
    if (r == kPdfWriteOk) r = s->textMatrix(mat.m[0], mat.m[1], mat.m[2], mat.m[3], mat.m[4], mat.m[5]);
    if (r == kPdfWriteOk && (float(run->scale) != m_lastScale || run->scale == 0)) {
      r = s->horizontalScale(run->scale);
      m_lastScale = float(run->scale);
    }
    if (r == kPdfWriteOk) r = s->append("[", 1);
    if (r == kPdfWriteOk) {
      m_text.open = true;
      m_text.lastString = false;
      m_text.page = m_currentPage;
      m_text.font = m_currentFont;
      m_text.selection = m_textSelection;
      m_text.kind = kind;
      m_text.size = run->size;
      m_text.color = run->color;
      m_text.scale = run->scale;
      m_text.x = x;
      m_text.y = y;
    }
  }
  if (r == kPdfWriteOk) r = putString(op.getCString(), op.getLength());
  // Turned text and unmeasured fonts start a text object of their own.
  if (r == kPdfWriteOk && (!measured || run->rotation != 0 || actual)) r = closeText();
  if (r == kPdfWriteOk && actual) r = s->endMarked();
  // Where a reader's pen stands now (the glyphs' advances from where the
  // string went on).
  m_text.x += advance * across / 1000.0;
  if (r != kPdfWriteOk) return kPdfWriteMemory;
  return boxStatus == kPdfWriteOk ? kPdfWriteOk : boxStatus;
}

int32_t PdfWriter::drawTextRun(const PdfTextRun* run, int32_t kind, const uint16_t* text,
                               int32_t count, const float position[2], const float* shadow,
                               float advance) {
  if (m_currentPage < 0 || m_currentPage >= m_pageCount) return kPdfWritePageIndex;
  if (m_currentFont < 0) return kPdfWriteMissing;
  if (run == nullptr || run->size < 1 || text == nullptr || count < 0 || position == nullptr) {
    return kPdfWriteArgument;
  }
  if (pageDict(m_currentPage) == nullptr) return kPdfWriteNoPage;
  if (shadow != nullptr && run->shadowColor != 0xFFFFFFFFu) {
    PdfTextRun copy = *run;
    copy.color = run->shadowColor;
    const int32_t r = drawOneRun(&copy, kind, text, count, shadow, advance);
    if (r != kPdfWriteOk) return r;
  }
  return drawOneRun(run, kind, text, count, position, advance);
}

// ---- clipping

int32_t PdfWriter::beginClip(const float rect[4]) {
  if (rect == nullptr) return kPdfWriteArgument;
  if (m_currentPage < 0 || m_currentPage >= m_pageCount) return kPdfWritePageIndex;
  int32_t r = endClip();
  if (r != kPdfWriteOk) return r;
  // No text object may hold the state's save.
  r = closeText();
  PdfWriterStream* s = pageContent();
  if (s == nullptr) return kPdfWriteNoPage;
  if (r == kPdfWriteOk) r = s->save();
  if (r != kPdfWriteOk) return r;
  m_clipOpen = true;
  m_scaleBeforeClip = m_lastScale;
  return s->clipRectangle(rect[0], rect[1], rect[2], rect[3]);
}

int32_t PdfWriter::endClip() {
  if (!m_clipOpen) return kPdfWriteOk;
  m_clipOpen = false;
  int32_t r = closeText();
  PdfWriterStream* s = pageContent();
  if (s == nullptr) return kPdfWriteNoPage;
  if (r == kPdfWriteOk) r = s->restore();
  // The restore takes the text state back with it: a scale set inside is
  // gone.
  m_lastScale = m_scaleBeforeClip;
  return r;
}

// ---- transparency

int32_t PdfWriter::setAlpha(PdfWriterStream* stream, const int32_t alpha[2]) {
  if (stream == nullptr || alpha == nullptr) return kPdfWriteArgument;
  if (alpha[0] < 0 && alpha[1] < 0) return kPdfWriteOk;
  // One object a pair of values for the whole document, named by its place
  // in the list on every page that uses it.
  int32_t index = -1;
  for (int32_t i = 0; i < m_alphaCount; ++i) {
    if (m_alphaStates[i].stroke == alpha[0] && m_alphaStates[i].fill == alpha[1]) index = i;
  }
  PdfObject v;
  if (index < 0) {
    if (m_alphaCount == m_alphaCapacity) {
      const int32_t capacity = m_alphaCapacity + 16;
      void* grown = PdfMem::reallocArray(m_alphaStates, capacity, sizeof(AlphaState));
      if (grown == nullptr) {
        PdfSetError(-1);
        return kPdfWriteMemory;
      }
      m_alphaStates = static_cast<AlphaState*>(grown);
      m_alphaCapacity = capacity;
    }
    PdfObject gs;
    gs.initDict(nullptr);
    if (!gs.isDict()) {
      PdfSetError(-1);
      return kPdfWriteMemory;
    }
    if (alpha[0] >= 0) gs.dict->add(Name("CA"), v.initReal(alpha[0] / 255.0));
    if (alpha[1] >= 0) gs.dict->add(Name("ca"), v.initReal(alpha[1] / 255.0));
    const int32_t r = addValue(&gs);
    if (r != kPdfWriteOk) return r;
    ++m_stateCount;
    index = m_alphaCount++;
    m_alphaStates[index] = AlphaState{alpha[0], alpha[1], m_lastObject};
  }
  PdfDict* states = pageResources(m_currentPage, "ExtGState");
  if (states == nullptr) return kPdfWriteMemory;
  char name[32];
  std::snprintf(name, sizeof name, "FXE%d", index + 1);
  states->set(name, v.initRef(m_alphaStates[index].object, 0));
  return stream->graphicsState(name);
}
