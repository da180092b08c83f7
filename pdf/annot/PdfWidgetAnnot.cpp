// Form-field widgets: the field's values read from the widget and its
// Parent chain (the AcroForm's DA, Q and DR as defaults), and the
// appearance built from them on every draw: background and border, the
// text of text fields and combo boxes, the options of list boxes, check
// boxes and radio buttons. The appearance stays in memory.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pdf/annot/PdfAnnotKinds.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/doc/PdfLink.h"
#include "pdf/font/PdfFont.h"
#include "pdf/font/PdfFontDict.h"
#include "pdf/font/PdfToUnicodeMap.h"
#include "pdf/gfx/PdfGfx.h"
#include "pdf/parse/PdfLexer.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/stream/PdfMemStream.h"

namespace {

using Obj = PdfObjectHolder;

// Gives each dictionary key and name its own heap copy of a literal. Callers hand the result
// straight to add or initName and do not free it themselves, so a plain string literal must not be
// passed there instead.
char* Key(const char* text) { return PdfMem::copyString(text); }

// PDFDocEncoding bytes 0x18..0x1F and 0x80..0xAD where they differ from
// Latin-1 (0 where undefined).
const uint16_t kDocEncodingLow[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
const uint16_t kDocEncodingHigh[46] = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212, 0x2030,
    0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152, 0x0160,
    0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0,      0x20AC, 0x00A1, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0};

// Turns one byte of a string without a Unicode marker into a Unicode value. The two tables cover
// only the ranges that differ; any other byte except 0x7F is its own value, so 0x41 stays 0x41.
uint32_t DocEncoding(uint8_t b) {
  if (b >= 0x18 && b <= 0x1F) return kDocEncodingLow[b - 0x18];
  if (b >= 0x80 && b <= 0xAD) {
    const uint16_t u = kDocEncodingHigh[b - 0x80];
    // A zero entry means the byte has no character, and U+FFFD stands in for it. Byte 0x9F, for
    // example, reaches index 0x1F (31), which holds 0.
    return u != 0 ? u : 0xFFFD;
  }
  if (b == 0x7F) return 0xFFFD;
  return b;
}

// DA split at white space; the positions of the font name (before "Tf")
// and of the matrix (before "Tm"), -1 when absent.
struct DaTokens {
  std::vector<PdfString*> tokens;
  int32_t font = -1, matrix = -1;
  // In "0 g /Helv 12 Tf" the tokens are numbered 0 to 4. Tf is found at 4, so font becomes 2 and
  // the size is the token at font + 1, which is 3. A null string leaves no tokens and both
  // positions at -1.
  explicit DaTokens(const PdfString* da) {
    if (da != nullptr) {
      const char* p = da->getCString();
      const int32_t n = da->getLength();
      for (int32_t i = 0; i < n;) {
        while (i < n && PdfLexer::isSpace(uint8_t(p[i]))) ++i;
        const int32_t start = i;
        while (i < n && !PdfLexer::isSpace(uint8_t(p[i]))) ++i;
        // Tokens beyond the 256th are dropped, which bounds the memory a very long string can
        // take. The operators behind them are then neither found nor written out.
        if (i > start && tokens.size() < 256) tokens.push_back(new PdfString(p + start, i - start));
      }
    }
    if (tokens.size() >= 3) {
      // The scan runs to the end without stopping, so the last Tf and the last Tm win, as they
      // would when the operators are executed. Tm needs six operands before it, hence the test for
      // i >= 6.
      for (int32_t i = 2; i < int32_t(tokens.size()); ++i) {
        if (tokens[size_t(i)] != nullptr && tokens[size_t(i)]->cmp("Tf") == 0) font = i - 2;
        if (i >= 6 && tokens[size_t(i)] != nullptr && tokens[size_t(i)]->cmp("Tm") == 0) matrix = i - 6;
      }
    }
  }
  ~DaTokens() {
    for (PdfString* t : tokens) delete t;
  }
  DaTokens(const DaTokens&) = delete;
  DaTokens& operator=(const DaTokens&) = delete;
  PdfString* at(int32_t i) { return i >= 0 && i < int32_t(tokens.size()) ? tokens[size_t(i)] : nullptr; }
  // Rewrites the token in place, so a pointer obtained earlier from at() stays valid and sees the
  // new text. An index out of range, such as one built on an absent operator, does nothing.
  void replace(int32_t i, const char* text) {
    if (PdfString* t = at(i)) t->clear()->append(text);
  }
  void replacef(int32_t i, double v) {
    if (PdfString* t = at(i)) t->clear()->appendf("{0:.2f}", v);
  }
  // Puts the operators back with one space after each token, which separates the last of them from
  // whatever the caller appends next.
  void writeTo(PdfString* out) {
    for (PdfString* t : tokens) {
      if (t == nullptr) continue;
      out->appendString(t);
      out->appendChar(' ');
    }
  }
};

// One character of the field text at *pos (advanced); false at the end.
bool NextChar(const PdfString* text, int32_t* pos, bool force, uint32_t* u) {
  const auto* b = reinterpret_cast<const uint8_t*>(text->getCString());
  const int32_t n = text->getLength();
  // With a marker the text is big-endian 16-bit units after two marker bytes. A position of 0 is
  // moved past the marker, so callers can start at 0 for both kinds of text. Bytes 0x20 0xAC give
  // 0x20AC.
  if (text->hasUnicodeMarker()) {
    if (*pos < 2) *pos = 2;
    if (*pos + 1 >= n) return false;
    *u = uint32_t(b[*pos] << 8 | b[*pos + 1]);
    *pos += 2;
    return true;
  }
  if (*pos >= n) return false;
  *u = force ? b[*pos] : DocEncoding(b[*pos]);
  *pos += 1;
  return true;
}

// The codes of a font for Unicode values, found through its ToUnicode map.
class CodeFinder {
 public:
  // getToUnicode hands over a reference that the destructor gives back. The map can therefore
  // outlast the font, which matters in drawText and drawListBox: they let go of the font before
  // this object leaves scope.
  explicit CodeFinder(PdfFont* font) : m_font(font) {
    m_map = font != nullptr ? font->getToUnicode() : nullptr;
    m_wide = font != nullptr && font->isCIDFont();
  }
  ~CodeFinder() {
    if (m_map != nullptr) m_map->decRefCnt();
  }
  CodeFinder(const CodeFinder&) = delete;
  CodeFinder& operator=(const CodeFinder&) = delete;
  // The bytes of `u` in the font into out (0, 1 or 2 of them).
  int32_t bytes(uint32_t u, bool force, uint8_t out[2]) {
    // Forced text is already in the font's own codes, as with the ZapfDingbats marks of buttons,
    // so the byte goes through without any look-up.
    if (force) {
      out[0] = uint8_t(u);
      return 1;
    }
    if (m_map == nullptr) {
      out[0] = uint8_t(u >> 8), out[1] = uint8_t(u);
      return 2;
    }
    uint32_t code = 0;
    // A result of 0 tells LayoutText that the font has no code for the character; it then leaves
    // the character out and goes on with the next one.
    if (!find(u, &code)) return 0;
    if (m_wide) {
      out[0] = uint8_t(code >> 8), out[1] = uint8_t(code);
      return 2;
    }
    out[0] = uint8_t(code);
    return 1;
  }

 private:
  // Searches the map backwards: it tries codes from 0 up until one maps to `u`, so the lowest
  // matching code is taken. This can take up to 65536 steps for a CID font and 256 for others,
  // which is why results are cached.
  bool find(uint32_t u, uint32_t* code) {
    for (const auto& seen : m_cache) {
      if (seen.first == u) {
        *code = seen.second;
        return seen.second != 0xFFFFFFFFu;
      }
    }
    const uint32_t limit = m_wide ? 0x10000u : 0x100u;
    uint32_t found = 0xFFFFFFFFu;
    for (uint32_t c = 0; c < limit && c < m_map->getLength(); ++c) {
      uint32_t v[kPdfMaxUnicodeUnits];
      if (m_map->mapToUnicode(c, v, kPdfMaxUnicodeUnits) >= 1 && v[0] == u) {
        found = c;
        break;
      }
    }
    // Misses are stored too, as 0xFFFFFFFF, so a character the font lacks does not cost a full
    // scan each time it occurs. After 512 entries new characters are still found, just no longer
    // remembered.
    if (m_cache.size() < 512) m_cache.emplace_back(u, found);
    *code = found;
    return found != 0xFFFFFFFFu;
  }
  PdfFont* m_font;
  PdfToUnicodeMap* m_map = nullptr;
  bool m_wide = false;
  std::vector<std::pair<uint32_t, uint32_t>> m_cache;
};

// The advance of `bytes` in the font at size 1, and their character count.
double Measure(PdfFont* font, const PdfString* bytes, int32_t* count) {
  double w = 0;
  int32_t n = 0;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes->getCString());
  int32_t left = bytes->getLength();
  while (left > 0 && font != nullptr) {
    uint32_t code, units[8];
    int32_t nUnits = 0;
    float dx = 0, dy = 0, ox = 0, oy = 0;
    const int32_t used = font->getNextChar(p, left, &code, units, 8, &nUnits, &dx, &dy, &ox, &oy);
    // A font that consumes nothing would keep this loop running for ever, so the measure ends with
    // what it has so far.
    if (used <= 0) break;
    w += dx;
    ++n;
    p += used;
    left -= used;
  }
  if (count != nullptr) *count = n;
  return w;
}

// Takes the next line of `text` from *pos into `out` (the font's bytes).
void LayoutText(const PdfString* text, PdfString* out, int32_t* pos, PdfFont* font,
                CodeFinder* codes, double* width, double maxWidth, int32_t* count, bool force) {
  // Both maxWidth and the returned width are for size 1, so callers divide the room they have by
  // the font size: 94 units at size 10 give a limit of 9.4. A maxWidth of 0 or less means no
  // wrapping, and the line ends only at CR, LF or the end of the text.
  out->clear();
  double w = 0;
  int32_t breakLength = -1, breakPos = -1;
  bool lastSpace = false;
  int32_t before = *pos;
  bool endedByWidth = false;
  uint32_t u = 0;
  const int32_t n = text->getLength();
  // A marked text of odd length has half a character at its end, which NextChar would refuse
  // without moving on. Setting the position to the end gives an empty line and lets the callers'
  // loops finish.
  if (text->hasUnicodeMarker() && (n % 2) != 0) {
    *pos = n;
    if (width != nullptr) *width = 0;
    if (count != nullptr) *count = 0;
    return;
  }
  while (true) {
    before = *pos;
    if (!NextChar(text, pos, force, &u)) break;
    if (u == 13 || u == 10) {
      // CR followed by LF is one line end. The look ahead uses a copy of the position, so a CR
      // followed by something else leaves that next character for the following line.
      if (u == 13) {
        int32_t peek = *pos;
        uint32_t next = 0;
        if (NextChar(text, &peek, force, &next) && next == 10) *pos = peek;
      }
      break;
    }
    if (u == ' ') {
      // Only the first space of a run sets the length to cut back to, while each space moves the
      // place to resume. For "ab  cd" the cut is after 2 bytes (one byte a character) and the next
      // line starts at position 4, so the line carries no trailing spaces.
      if (!lastSpace) breakLength = out->getLength();
      breakPos = *pos;
      lastSpace = true;
    } else {
      lastSpace = false;
    }
    uint8_t b[2];
    const int32_t k = codes->bytes(u, force, b);
    if (k == 0) continue;
    const int32_t lengthBefore = out->getLength();
    out->append(reinterpret_cast<const char*>(b), k);
    PdfString piece(reinterpret_cast<const char*>(b), k);
    w += Measure(font, &piece, nullptr);
    if (maxWidth > 0 && w > maxWidth) {
      // Three cases when the line is too wide: cut at the last space if there is text before it;
      // otherwise break inside the word, before this character; and if this is the first character
      // on the line, keep it although it is too wide. The last case ensures that each call moves
      // forward, without which wrapping in a very narrow box would not end.
      if (breakLength >= 1) {
        out->del(breakLength, out->getLength() - breakLength);
        *pos = breakPos;
      } else if (lengthBefore > 0) {
        out->del(lengthBefore, out->getLength() - lengthBefore);
        *pos = before;
      }
      endedByWidth = true;
      break;
    }
  }
  // When the width ended the line just before a typed line end, that line end is used up here.
  // Otherwise the next call would return an extra empty line for it.
  if (endedByWidth) {
    // Spaces after a break go, then one line end.
    int32_t peek = *pos;
    while (NextChar(text, &peek, force, &u) && u == ' ') *pos = peek;
    peek = *pos;
    if (NextChar(text, &peek, force, &u) && u == 13) {
      *pos = peek;
      int32_t again = peek;
      if (NextChar(text, &again, force, &u) && u == 10) *pos = again;
    } else if (NextChar(text, &(peek = *pos), force, &u) && u == 10) {
      *pos = peek;
    }
  }
  if (width != nullptr || count != nullptr) {
    int32_t c = 0;
    // Measured afresh because the running width `w` may still include characters that were cut off
    // again.
    const double measured = Measure(font, out, &c);
    if (width != nullptr) *width = measured;
    if (count != nullptr) *count = c;
  }
}

}  // namespace

// ---- the field

PdfWidgetField::~PdfWidgetField() {
  // Everything here is owned by the field: ReadField stores copies of the strings and its own
  // references, so nothing is shared with the dictionaries it read.
  value.free();
  delete da;
  for (int32_t i = 0; i < optionCount; ++i) delete options[i];
  PdfMem::free(options);
  PdfMem::free(selected);
  delete formDA;
  formDR.free();
}

// 1 is a push button, 2 a radio button and 0 a check box. The push button flag is tested first and
// wins if both are set. The answer means something only for fields of type 0.
int32_t PdfWidgetField::buttonKind() const {
  if (flags & (1u << 16)) return 1;
  if (flags & (1u << 15)) return 2;
  return 0;
}

// The first selected option that has a text wins. If there is none, a string V is used as it is,
// so a combo box can also show a typed value that is not among its options. Null means there is
// nothing to show; the result belongs to the field.
const PdfString* PdfWidgetField::selectedText() const {
  for (int32_t i = 0; i < optionCount; ++i) {
    if (selected[i] && options[i] != nullptr) return options[i];
  }
  return value.isString() ? value.string : nullptr;
}

namespace {

// Reads the field values of `widget` with inheritance; null when the
// widget belongs to no field (no FT on it or its parents).
PdfWidgetField* ReadField(PdfXRef* xref, PdfDict* widget, PdfCatalog* catalog) {
  // Each step up holds its dictionary, so the chain stays alive; a chain
  // that loops or runs too deep ends.
  std::vector<PdfObject> chain;
  // The chain starts with the widget itself and goes up through its parents. Each entry carries
  // one reference, released in the loop at the end of the function, so no return may be added
  // between here and there without freeing them.
  PdfObject self;
  self.initDictRef(widget);
  chain.push_back(self);
  for (int32_t depth = 0; depth < PdfWidgetField::kMaxDepth; ++depth) {
    PdfObject parent;
    chain.back().dict->lookup("Parent", &parent);
    bool loop = !parent.isDict();
    // Meeting a dictionary already in the chain means that the Parent links form a circle. The new
    // reference is then freed here, as it does not enter the chain.
    for (const PdfObject& seen : chain) loop = loop || seen.dict == parent.dict;
    if (loop) {
      parent.free();
      break;
    }
    chain.push_back(parent);
  }
  // The nearest dictionary that has the key decides, even if its value is of the wrong type; the
  // search does not go on to a parent in that case. On failure `out` becomes null, so callers can
  // test its type without looking at the result.
  auto lookup = [&](const char* key, PdfObject* out) {
    for (const PdfObject& d : chain) {
      if (d.dict->hasKey(key)) {
        d.dict->lookup(key, out);
        return true;
      }
    }
    out->initNull();
    return false;
  };
  PdfWidgetField* f = nullptr;
  Obj ft;
  lookup("FT", ft.get());
  if (ft->isName()) {
    f = new PdfWidgetField();
    if (f != nullptr) {
      // Other field types, such as signatures, get -1. They still have a field object, and
      // generateAppearance draws just their background and border.
      f->type = ft->isName("Btn") ? 0 : ft->isName("Tx") ? 1 : ft->isName("Ch") ? 2 : -1;
      Obj ff, da, q, maxLen, opt, ti;
      lookup("Ff", ff.get());
      if (ff->isInt()) f->flags = uint32_t(ff->intg);
      lookup("V", &f->value);
      lookup("DA", da.get());
      if (da->isString()) f->da = da->string->copy();
      // hasQ keeps an explicit 0 (left) apart from a missing Q. Only a missing one falls back to
      // the form's Q when text is drawn.
      if (lookup("Q", q.get()) && q->isInt()) f->hasQ = 1, f->q = q->intg;
      lookup("MaxLen", maxLen.get());
      if (maxLen->isInt() && maxLen->intg > 0) f->maxLen = maxLen->intg;
      lookup("TI", ti.get());
      if (ti->isInt() && ti->intg > 0) f->topIndex = ti->intg;
      lookup("Opt", opt.get());
      if (opt->isArray()) {
        int32_t n = opt->array->getLength();
        if (n > PdfWidgetField::kMaxOptions) n = PdfWidgetField::kMaxOptions;
        // At least one element is requested, so an empty Opt array does not ask for a block of
        // size zero and a null result means that memory ran out.
        f->options = static_cast<PdfString**>(PdfMem::allocArray(n > 0 ? n : 1, sizeof(PdfString*)));
        f->selected = static_cast<uint8_t*>(PdfMem::alloc(n > 0 ? n : 1));
        if (f->options != nullptr && f->selected != nullptr) {
          bool anySelected = false;
          for (int32_t i = 0; i < n; ++i) {
            Obj e;
            opt->array->get(i, e.get());
            PdfString* text = nullptr;
            Obj exported;  // an [export display] pair's export value
            if (e->isString()) {
              text = e->string->copy();
            } else if (e->isArray() && e->array->getLength() >= 2) {
              Obj display;
              e->array->get(1, display.get());
              if (display->isString()) text = display->string->copy();
              e->array->get(0, exported.get());
            }
            f->options[i] = text;
            // Selected: V (or one of V's strings) names the option by its
            // text or its export value.
            auto names = [&](const PdfString* v) {
              return (text != nullptr && text->cmpString(v) == 0) ||
                     (exported->isString() && exported->string->cmpString(v) == 0);
            };
            bool sel = false;
            if (f->value.isString()) sel = names(f->value.string);
            if (f->value.isArray()) {
              for (int32_t k = 0; k < f->value.array->getLength() && !sel; ++k) {
                Obj v;
                f->value.array->get(k, v.get());
                sel = v->isString() && names(v->string);
              }
            }
            f->selected[i] = sel ? 1 : 0;
            anySelected = anySelected || sel;
          }
          // Set only once both arrays exist and every slot is filled, since the destructor, the
          // drawing code and selectedText loop up to this count without checking the arrays.
          f->optionCount = n;
          // Without a selection by V, the option indices of I say which are
          // selected; where both select, V's choice stands.
          Obj indices;
          lookup("I", indices.get());
          if (!anySelected && indices->isArray()) {
            const int32_t count = indices->array->getLength();
            for (int32_t k = 0; k < count && k < PdfWidgetField::kMaxOptions; ++k) {
              Obj index;
              indices->array->get(k, index.get());
              // The upper bound is the capped option count, not the length of Opt, so an index
              // can't write past the end of `selected`.
              if (index->isInt() && index->intg >= 0 && index->intg < n) {
                f->selected[index->intg] = 1;
              }
            }
          }
        }
      }
      // The form's defaults.
      f->formDR.initNull();
      Obj root;
      if (xref != nullptr) xref->fetch(xref->getRootNum(), xref->getRootGen(), root.get());
      if (root->isDict()) {
        Obj form;
        root->dict->lookup("AcroForm", form.get());
        if (form->isDict()) {
          Obj fda, fq, need;
          form->dict->lookup("NeedAppearances", need.get());
          f->needAppearances = need->isBool() && need->booln ? 1 : 0;
          form->dict->lookup("DA", fda.get());
          if (fda->isString()) f->formDA = fda->string->copy();
          form->dict->lookup("Q", fq.get());
          if (fq->isInt()) f->formQ = fq->intg;
          form->dict->lookup("DR", &f->formDR);
          // Anything but a dictionary is dropped, so later code needs only isDict() to know
          // whether there are resources.
          if (!f->formDR.isDict()) {
            f->formDR.free();
            f->formDR.initNull();
          }
        }
      }
    }
  }
  (void)catalog;
  for (PdfObject& d : chain) d.free();
  return f;
}

}  // namespace

// ---- the widget

PdfWidgetAnnot::PdfWidgetAnnot(PdfXRef* xref, PdfDict* dict, PdfCatalog* catalog,
                               const PdfObject* ref)
    : PdfAnnot(xref, dict, catalog, ref) {
  m_kind = kPdfAnnotWidget;
  // Without a dictionary the widget stays without field, look and action; drawing checks the first
  // two before it uses them.
  if (dict == nullptr) return;
  Obj h, mk, a, aa, parent;
  dict->lookup("H", h.get());
  // H names other than these four leave m_highlight at the value it already has.
  if (h->isName("N")) m_highlight = 0;
  if (h->isName("O")) m_highlight = 2;
  if (h->isName("P") || h->isName("T")) m_highlight = 3;
  dict->lookup("MK", mk.get());
  if (mk->isDict()) m_look = new PdfWidgetLook(mk.get());
  dict->lookup("A", a.get());
  if (a->isDict()) {
    m_action = PdfLinkAction::parse(a.get(), catalog != nullptr ? catalog->getBaseURI() : nullptr);
  }
  dict->lookup("AA", aa.get());
  dict->lookup("Parent", parent.get());
  m_field = ReadField(xref, dict, catalog);
}

PdfWidgetAnnot::~PdfWidgetAnnot() {
  delete m_action;
  delete m_look;
  delete m_field;
}

// Writes the bytes as a PDF string in parentheses. Bytes outside 32 to 127 become three octal
// digits, so 233 is written as \351 and a zero byte as \000. That keeps zero bytes out of the
// content, whose length generateAppearance takes with strlen.
void PdfWidgetAnnot::writeLiteralString(const PdfString* bytes, PdfString* buffer) {
  buffer->appendChar('(');
  const auto* b = reinterpret_cast<const uint8_t*>(bytes->getCString());
  for (int32_t i = 0; i < bytes->getLength(); ++i) {
    const uint8_t c = b[i];
    if (c == '(' || c == ')' || c == '\\') {
      buffer->appendChar('\\');
      buffer->appendChar(char(c));
    } else if (c >= 32 && c <= 127) {
      buffer->appendChar(char(c));
    } else {
      buffer->appendf("\\{0:03o}", int32_t(c));
    }
  }
  buffer->appendChar(')');
}

void PdfWidgetAnnot::draw(PdfGfx* gfx, bool printing) {
  if (gfx == nullptr || !isVisible(printing)) return;
  // drawText sets this again while the appearance is built, if the form's resources have no ZaDb
  // font. It must be cleared before generateAppearance and read after it.
  m_needZaDb = 0;
  // The file's own appearance is kept (it holds what a generated one
  // lacks: MK rotation, a state drawn its own way) unless the form asks
  // for new ones.
  const bool own = m_appearance.isRef();
  if (!own || (m_field != nullptr && m_field->needAppearances)) generateAppearance();
  PdfObject res;
  res.initNull();
  // The content then names /ZaDb, which the form's resources cannot resolve, so a small resource
  // dictionary with that font is pushed for the time of drawing. It stays owned by `res` and must
  // outlive the drawing.
  if (m_needZaDb) {
    PdfObject fonts, zadb, v;
    res.initDict(m_xref);
    fonts.initDict(m_xref);
    zadb.initDict(m_xref);
    if (res.isDict() && fonts.isDict() && zadb.isDict()) {
      zadb.dict->add(Key("BaseFont"), v.initName(Key("ZapfDingbats")));
      zadb.dict->add(Key("Subtype"), v.initName(Key("Type1")));
      fonts.dict->add(Key("ZaDb"), &zadb);
      res.dict->add(Key("Font"), &fonts);
      gfx->pushResources(res.dict);
    } else {
      fonts.free(), zadb.free(), res.free();
      res.initNull();
    }
  }
  try {
    // Drawing may throw. The pushed resources are popped and freed on that path as well, so that
    // the graphics object does not keep a pointer to a freed dictionary.
    drawAppearance(gfx, &m_appearance, false);
  } catch (...) {
    if (res.isDict()) gfx->popResources();
    res.free();
    throw;
  }
  if (res.isDict()) gfx->popResources();
  res.free();
}

void PdfWidgetAnnot::generateAppearance() {
  // Builds the content in m_content and wraps it as a form stream. Coordinates start at 0 0 in the
  // lower left corner of the widget, not on the page, which is why only the width and height of
  // the rectangle are used. Each exit after startContent has to call dropContent.
  if (m_field == nullptr || !startContent()) return;
  const float w = m_rect[2] - m_rect[0], h = m_rect[3] - m_rect[1];
  // The order matters, as later marks cover earlier ones: background, border, then the field's
  // contents. Without an MK dictionary neither background nor border is drawn.
  if (m_look != nullptr) {
    if (m_look->backgroundColor != nullptr && m_look->backgroundColor->count > 0) {
      appendColorOp(m_look->backgroundColor, true);
      m_content->appendf("0 0 {0:.2f} {1:.2f} re f\n", double(w), double(h));
    }
    if (m_border != nullptr && m_border->width() > 0) drawBorder();
  }
  // The field's own or inherited DA goes before the form's. Both may be missing; the text
  // functions then find no font name and draw nothing.
  const PdfString* da = m_field->da != nullptr ? m_field->da : m_field->formDA;
  PdfDict* fonts = nullptr;
  Obj fontDict;
  if (m_field->formDR.isDict()) {
    m_field->formDR.dict->lookup("Font", fontDict.get());
    if (fontDict->isDict()) fonts = fontDict->dict;
  }
  switch (m_field->type) {
    case 0:
      drawButton(fonts, da);
      break;
    case 1:
      drawTextField(fonts, da);
      break;
    case 2:
      drawChoiceField(fonts, da);
      break;
    default:
      break;
  }
  PdfObject d, v, box;
  d.initDict(m_xref);
  box.initArray(m_xref);
  if (!d.isDict() || !box.isArray()) {
    d.free(), box.free();
    dropContent();
    PdfSetError(-1);
    return;
  }
  const int32_t length = int32_t(std::strlen(m_content->getCString()));
  d.dict->add(Key("Length"), v.initInt(length));
  d.dict->add(Key("Subtype"), v.initName(Key("Form")));
  box.array->add(v.initReal(0));
  box.array->add(v.initReal(0));
  box.array->add(v.initReal(w));
  box.array->add(v.initReal(h));
  d.dict->add(Key("BBox"), &box);
  if (m_field->formDR.isDict()) {
    PdfObject dr;
    // The resources are added to the new stream as a copy with its own reference, so the field
    // keeps its formDR for the next draw.
    m_field->formDR.copy(&dr);
    d.dict->add(Key("Resources"), &dr);
  }
  // The stream needs a buffer that outlives m_content, which is dropped just below.
  // setNeedFree(true) then makes the stream the owner of this copy.
  char* copy = static_cast<char*>(PdfMem::alloc(length > 0 ? length : 1));
  if (copy == nullptr) {
    d.free();
    dropContent();
    PdfSetError(-1);
    return;
  }
  std::memcpy(copy, m_content->getCString(), size_t(length));
  dropContent();
  PdfMemStream* s = new PdfMemStream(copy, 0, length, &d);
  if (s == nullptr) {
    PdfMem::free(copy);
    return;
  }
  s->setNeedFree(true);
  PdfObject form;
  form.initStream(s);
  setAppearance(&form);
}

void PdfWidgetAnnot::drawBorder() {
  const float w = m_rect[2] - m_rect[0], h = m_rect[3] - m_rect[1];
  const float b = m_border->width();
  // Without a usable border colour the background colour is taken, which keeps beveled and inset
  // borders visible through their lighter and darker shades. With neither, no border is drawn and
  // no clip is set.
  const PdfColorSpec* colour = m_look->borderColor != nullptr && m_look->borderColor->count > 0
                                   ? m_look->borderColor
                                   : m_look->backgroundColor;
  if (colour == nullptr || colour->count == 0) return;
  const int32_t style = m_border->style();
  auto dashes = [&]() {
    m_content->append("[");
    for (int32_t i = 0; i < m_border->dashCount(); ++i) {
      m_content->appendf(" {0:.2f}", double(m_border->dashes()[i]));
    }
    m_content->append("] 0 d\n");
  };
  // A radio button without a caption gets a round border, matching the round dot drawButton puts
  // in it. With a caption it gets a rectangular one.
  const bool circular = m_field->type == 0 && m_field->buttonKind() == 2 &&
                        (m_look->caption == nullptr || m_look->caption->getLength() == 0);
  if (circular) {
    const float cx = w / 2, cy = h / 2, r = std::fmin(w / 2, h / 2);
    switch (style) {
      case kPdfBorderDashed:
        dashes();
        [[fallthrough]];
      case kPdfBorderSolid:
      case kPdfBorderUnderline:
        m_content->appendf("{0:.2f} w\n", double(b));
        appendColorOp(colour, false);
        // A stroke lies half on each side of its path, so the radius is reduced by half the width.
        // With r = 10 and b = 2 the path is at 9 and the ring covers 8 to 10.
        appendCircle(cx, cy, r - b / 2, false);
        break;
      case kPdfBorderBeveled:
      case kPdfBorderInset: {
        // The border is split into two rings of half its width. With r = 10 and b = 2 the plain
        // outer ring covers 9 to 10, and the shaded arcs at 8.5 cover 8 to 9.
        m_content->appendf("{0:.2f} w\n", double(b / 2));
        appendColorOp(colour, false);
        appendCircle(cx, cy, r - b / 4, false);
        // shade() changes the colour in place, so it works on a copy; otherwise the look's colour
        // would drift with every draw. A fresh copy is made for the second arc, so that it starts
        // from the plain colour and not from the first shade.
        PdfColorSpec* shade = colour->copy();
        if (shade == nullptr) break;
        // Beveled is lighter at the top and darker at the bottom, as if raised; inset swaps the
        // two.
        const int32_t dir = style == kPdfBorderBeveled ? 1 : -1;
        shade->shade(dir);
        appendColorOp(shade, false);
        appendUpperArc(cx, cy, r - 0.75f * b);
        delete shade;
        shade = colour->copy();
        if (shade == nullptr) break;
        shade->shade(-dir);
        appendColorOp(shade, false);
        appendLowerArc(cx, cy, r - 0.75f * b);
        delete shade;
        break;
      }
      default:
        break;
    }
    return;
  }
  switch (style) {
    case kPdfBorderDashed:
      dashes();
      [[fallthrough]];
    case kPdfBorderSolid:
      m_content->appendf("{0:.2f} w\n", double(b));
      appendColorOp(colour, false);
      // Inset by half the line width so that the stroke stays inside the box. For a box of 100 by
      // 20 with b = 2 the path is 1 1 98 18, and the line covers the outer 2 units.
      m_content->appendf("{0:.2f} {0:.2f} {1:.2f} {2:.2f} re s\n", double(b / 2), double(w - b),
                         double(h - b));
      break;
    case kPdfBorderBeveled:
    case kPdfBorderInset: {
      const int32_t dir = style == kPdfBorderBeveled ? 1 : -1;
      PdfColorSpec* shade = colour->copy();
      if (shade == nullptr) break;
      shade->shade(dir);
      appendColorOp(shade, true);
      // This polygon is the left and top edge, with slanted ends where it meets the other one at
      // the lower left and upper right corners. The second polygon below fills the bottom and
      // right edge in the opposite shade.
      m_content->append("0 0 m\n");
      m_content->appendf("0 {0:.2f} l\n", double(h));
      m_content->appendf("{0:.2f} {1:.2f} l\n", double(w), double(h));
      m_content->appendf("{0:.2f} {1:.2f} l\n", double(w - b), double(h - b));
      m_content->appendf("{0:.2f} {1:.2f} l\n", double(b), double(h - b));
      m_content->appendf("{0:.2f} {0:.2f} l\n", double(b));
      m_content->append("f\n");
      delete shade;
      shade = colour->copy();
      if (shade == nullptr) break;
      shade->shade(-dir);
      appendColorOp(shade, true);
      m_content->append("0 0 m\n");
      m_content->appendf("{0:.2f} 0 l\n", double(w));
      m_content->appendf("{0:.2f} {1:.2f} l\n", double(w), double(h));
      m_content->appendf("{0:.2f} {1:.2f} l\n", double(w - b), double(h - b));
      m_content->appendf("{0:.2f} {1:.2f} l\n", double(w - b), double(b));
      m_content->appendf("{0:.2f} {0:.2f} l\n", double(b));
      m_content->append("f\n");
      delete shade;
      break;
    }
    case kPdfBorderUnderline:
      m_content->appendf("{0:.2f} w\n", double(b));
      appendColorOp(colour, false);
      m_content->appendf("0 0 m {0:.2f} 0 l s\n", double(w));
      break;
    default:
      return;
  }
  // Clips to the area inside the border, so the text that follows can't paint over it. A box of
  // 100 by 20 with b = 2 leaves 2 2 96 16. Round borders return earlier and set no clip.
  m_content->appendf("{0:.2f} {0:.2f} {1:.2f} {2:.2f} re W n\n", double(b), double(w - 2 * b),
                     double(h - 2 * b));
}

void PdfWidgetAnnot::drawButton(PdfDict* fonts, const PdfString* da) {
  const float w = m_rect[2] - m_rect[0], h = m_rect[3] - m_rect[1];
  const PdfString* caption = m_look != nullptr ? m_look->caption : nullptr;
  switch (m_field->buttonKind()) {
    case 1:
      if (caption != nullptr) drawText(caption, da, fonts, false, 0, 1, false, false, false);
      break;
    case 2: {
      // A radio button is marked only if the field's value names this widget's own appearance
      // state. The widgets of a group share V through their parent, and this comparison picks the
      // one that is on.
      if (!m_field->value.isName() || m_appearanceState == nullptr ||
          m_appearanceState->cmp(m_field->value.name) != 0 || m_appearanceState->cmp("Off") == 0) {
        break;
      }
      if (caption == nullptr) {
        if (m_look != nullptr && m_look->borderColor != nullptr) {
          appendColorOp(m_look->borderColor, true);
          // The dot's radius is a fifth of the shorter side: 2.4 in a box of 20 by 12.
          appendCircle(w / 2, h / 2, 0.2f * std::fmin(w, h), true);
        }
      } else {
        drawText(caption, da, fonts, false, 0, 1, false, true, false);
      }
      break;
    }
    default: {
      if (m_appearanceState == nullptr || m_appearanceState->cmp("Off") == 0) break;
      // In ZapfDingbats the character "3" is a check mark. A caption from MK replaces it with
      // another character of the same font.
      PdfString check("3");
      drawText(caption != nullptr ? caption : &check, da, fonts, false, 0, 1, false, true, false);
      break;
    }
  }
}

void PdfWidgetAnnot::drawTextField(PdfDict* fonts, const PdfString* da) {
  const PdfString* value = m_field->textValue();
  if (value == nullptr) return;
  const int32_t quadding = m_field->hasQ ? m_field->q : m_field->formQ;
  // A comb needs the number of cells, which is MaxLen. The value 0 tells drawText to lay the text
  // out as an ordinary line.
  const int32_t comb = m_field->comb() ? m_field->maxLen : 0;
  drawText(value, da, fonts, m_field->multiline(), comb, quadding, true, false,
           m_field->password());
}

void PdfWidgetAnnot::drawChoiceField(PdfDict* fonts, const PdfString* da) {
  const int32_t quadding = m_field->hasQ ? m_field->q : m_field->formQ;
  if (m_field->combo()) {
    const PdfString* text = m_field->selectedText();
    if (text != nullptr) drawText(text, da, fonts, false, 0, quadding, true, false, false);
    return;
  }
  drawListBox(da, fonts, quadding);
}

void PdfWidgetAnnot::drawText(const PdfString* text, const PdfString* da, PdfDict* fonts,
                              bool multiline, int32_t comb, int32_t quadding, bool textField,
                              bool forceZapf, bool password) {
  const float W = m_rect[2] - m_rect[0], H = m_rect[3] - m_rect[1];
  const float b = m_border != nullptr ? m_border->width() : 0.0f;
  DaTokens tok(da);
  // Marks are always drawn in ZapfDingbats, whatever font DA names. Since the token is changed in
  // place, the operators written later select /ZaDb too.
  if (forceZapf && tok.font >= 0 && tok.at(tok.font)->cmp("/ZaDb") != 0) tok.replace(tok.font, "/ZaDb");
  PdfString* fontName = tok.at(tok.font);
  // The name token keeps its slash in DA. It must have at least one character after it, because
  // the font look-up below skips the slash.
  if (fontName == nullptr || fontName->getLength() < 2 || fontName->getChar(0) != '/') return;
  PdfFont* font = nullptr;
  PdfFontDict* fontDict = nullptr;
  PdfFont* temporary = nullptr;
  if (fonts != nullptr) {
    fontDict = new PdfFontDict(m_xref, nullptr, fonts);
    if (fontDict != nullptr) font = fontDict->lookup(fontName->getCString() + 1);
  }
  // The form has no ZaDb font, so a temporary one is made for measuring. m_needZaDb tells draw()
  // to supply the same font while the content is being drawn.
  if (font == nullptr && forceZapf) {
    PdfObject zd, v;
    zd.initDict(m_xref);
    if (zd.isDict()) {
      zd.dict->add(Key("BaseFont"), v.initName(Key("ZapfDingbats")));
      zd.dict->add(Key("Subtype"), v.initName(Key("Type1")));
      temporary = PdfFont::makeFont(m_xref, "ZaDb", 0, 0, zd.dict);
      zd.free();
    }
    font = temporary;
    m_needZaDb = 1;
  }
  if (font == nullptr) {
    delete fontDict;
    return;
  }
  PdfString* sizeToken = tok.at(tok.font + 1);
  double s = sizeToken != nullptr ? std::atof(sizeToken->getCString()) : 0;
  // Size 0 means automatic: each layout below then picks a size that fits. Negative and non-finite
  // sizes are treated the same way.
  if (!std::isfinite(s) || s < 0) s = 0;
  PdfString stars;
  if (password) {
    // One star for each character, not for each byte: a marked text of 10 bytes has 4 characters
    // after the 2 marker bytes. `stars` is declared outside the block because `text` points to it
    // for the rest of the function.
    const int32_t n = text->hasUnicodeMarker() ? (text->getLength() - 2) / 2 : text->getLength();
    for (int32_t i = 0; i < n && i < 4096; ++i) stars.appendChar('*');
    text = &stars;
  }
  CodeFinder codes(font);
  if (textField) m_content->append("/Tx BMC\n");
  m_content->append("q\nBT\n");
  PdfString line;
  // The width passed in is already multiplied by the font size. Left and right aligned text keeps
  // 2 units from the border; the 4 units taken off the available widths below are these two
  // margins.
  auto xFor = [&](double width) {
    return quadding == 1 ? (W - width) / 2 : quadding == 2 ? W - b - 2 - width : b + 2;
  };
  if (multiline) {
    const double wMax = W - 2 * b - 4;
    if (s == 0) {
      s = 1;
      // Tries sizes from 20 down to 2 and takes the first at which the wrapped text leaves a third
      // of a line below its last baseline. With H = 50, two lines at 20 leave 10 and fit (6.6 is
      // needed), while three lines leave -10 and the next size is tried. If nothing fits, the size
      // stays 1.
      for (int32_t size = 20; size >= 2; --size) {
        double y = H;
        int32_t pos = 0;
        for (int32_t guard = 0; pos < text->getLength() && guard < 10000; ++guard) {
          LayoutText(text, &line, &pos, font, &codes, nullptr, wMax / size, nullptr, forceZapf);
          y -= size;
        }
        if (y >= 0.33 * size) {
          s = size;
          break;
        }
      }
      // The chosen size has to replace the 0 in DA, since the tokens are written out as they are
      // and would otherwise select size 0.
      tok.replacef(tok.font + 1, s);
    }
    if (tok.matrix >= 0) {
      // A matrix in DA keeps its scale and slant; only its last two numbers, the position, are
      // replaced. Without one, a plain Tm is appended after the DA operators.
      tok.replace(tok.matrix + 4, "0");
      tok.replacef(tok.matrix + 5, H);
    }
    tok.writeTo(m_content);
    if (tok.matrix < 0) m_content->appendf("1 0 0 1 0 {0:.2f} Tm\n", double(H));
    double previous = 0;
    int32_t pos = 0;
    for (int32_t guard = 0; pos < text->getLength() && guard < 10000; ++guard) {
      double width = 0;
      LayoutText(text, &line, &pos, font, &codes, &width, wMax / s, nullptr, forceZapf);
      const double x = xFor(s * width);
      // Td moves from the start of the previous line, not from the end of its text, so the
      // horizontal step is the difference between the two starts. The first step goes down from
      // the top edge by one line.
      m_content->appendf("{0:.2f} {1:.2f} Td\n", x - previous, -s);
      previous = x;
      writeLiteralString(&line, m_content);
      m_content->append(" Tj\n");
    }
  } else if (comb > 0) {
    const double c = (W - 2 * b) / comb;
    if (s == 0) {
      s = std::floor(std::fmin(c, H - 2 * b));
      tok.replacef(tok.font + 1, s);
    }
    int32_t pos = 0, n = 0;
    LayoutText(text, &line, &pos, font, &codes, nullptr, 0, &n, forceZapf);
    if (n > comb) n = comb;
    double x = b;
    // Alignment moves the text by whole cells, so characters stay inside the comb's cells. With 10
    // cells and 3 characters, centring skips 3 cells (7 / 2 rounded down) and right alignment
    // skips 7.
    if (quadding == 1) x += c * ((comb - n) / 2);
    if (quadding == 2) x += c * (comb - n);
    const double y = H / 2 - 0.4 * s;
    if (tok.matrix >= 0) {
      tok.replacef(tok.matrix + 4, x);
      tok.replacef(tok.matrix + 5, y);
    }
    tok.writeTo(m_content);
    if (tok.matrix < 0) m_content->appendf("1 0 0 1 {0:.2f} {1:.2f} Tm\n", x, y);
    // One character a cell, centred in it.
    const auto* p = reinterpret_cast<const uint8_t*>(line.getCString());
    int32_t left = line.getLength();
    double previousWidth = 0;
    for (int32_t i = 0; i < n && left > 0; ++i) {
      uint32_t code, units[8];
      int32_t nUnits = 0;
      float dx = 0, dy = 0, ox = 0, oy = 0;
      const int32_t used = font->getNextChar(p, left, &code, units, 8, &nUnits, &dx, &dy, &ox, &oy);
      if (used <= 0) break;
      const double g = s * dx;
      // Steps run from the start of one character to the start of the next. With cells of 20, a
      // first character 10 wide starts at 5. A second one 6 wide steps by 20 + 7 - 5 = 22 to 27,
      // which is 7 into the second cell.
      const double step = i == 0 ? (c - g) / 2 : c + (c - g) / 2 - (c - previousWidth) / 2;
      m_content->appendf("{0:.2f} 0 Td\n", step);
      PdfString one(reinterpret_cast<const char*>(p), used);
      writeLiteralString(&one, m_content);
      m_content->append(" Tj\n");
      previousWidth = g;
      p += used;
      left -= used;
    }
  } else {
    int32_t pos = 0;
    double L = 0;
    LayoutText(text, &line, &pos, font, &codes, &L, 0, nullptr, forceZapf);
    if (s == 0) {
      // The largest whole size that fits both ways. With W = 100, H = 20, b = 1 and a text 8 wide
      // at size 1, the width allows 94 / 8 = 11.75 and the height 18, so the size is 11. An empty
      // text has no width to divide by and uses the height alone.
      s = L > 0 ? std::floor(std::fmin((W - 4 - 2 * b) / L, H - 2 * b)) : std::floor(H - 2 * b);
      if (s < 1) s = 1;
      tok.replacef(tok.font + 1, s);
    }
    // The baseline lies 0.4 of the size below the middle, which roughly centres the letters: with
    // H = 20 and size 12 it is at 5.2.
    const double x = xFor(s * L), y = H / 2 - 0.4 * s;
    if (tok.matrix >= 0) {
      tok.replacef(tok.matrix + 4, x);
      tok.replacef(tok.matrix + 5, y);
    }
    tok.writeTo(m_content);
    if (tok.matrix < 0) m_content->appendf("1 0 0 1 {0:.2f} {1:.2f} Tm\n", x, y);
    writeLiteralString(&line, m_content);
    m_content->append(" Tj\n");
  }
  m_content->append("ET\nQ\n");
  if (textField) m_content->append("EMC\n");
  // The fonts are released last, because laying out and measuring the text above used them.
  if (temporary != nullptr) temporary->decRefCnt();
  delete fontDict;
}

void PdfWidgetAnnot::drawListBox(const PdfString* da, PdfDict* fonts, int32_t quadding) {
  const float W = m_rect[2] - m_rect[0], H = m_rect[3] - m_rect[1];
  const float b = m_border != nullptr ? m_border->width() : 0.0f;
  DaTokens tok(da);
  PdfString* fontName = tok.at(tok.font);
  if (fontName == nullptr || fontName->getLength() < 2 || fontName->getChar(0) != '/' ||
      fonts == nullptr) {
    return;
  }
  PdfFontDict* fontDict = new PdfFontDict(m_xref, nullptr, fonts);
  PdfFont* font = fontDict != nullptr ? fontDict->lookup(fontName->getCString() + 1) : nullptr;
  if (font == nullptr) {
    delete fontDict;
    return;
  }
  CodeFinder codes(font);
  PdfString* sizeToken = tok.at(tok.font + 1);
  double s = sizeToken != nullptr ? std::atof(sizeToken->getCString()) : 0;
  if (!std::isfinite(s) || s < 0) s = 0;
  PdfString line;
  if (s == 0) {
    double L = 0;
    // One size serves the whole list, so the widest option decides it. Options above the top index
    // count as well, which keeps the size the same when the list is scrolled.
    for (int32_t i = 0; i < m_field->optionCount; ++i) {
      if (m_field->options[i] == nullptr) continue;
      int32_t pos = 0;
      double width = 0;
      LayoutText(m_field->options[i], &line, &pos, font, &codes, &width, 0, nullptr, false);
      L = std::fmax(L, width);
    }
    s = L > 0 ? std::floor(std::fmin((W - 4 - 2 * b) / L, H - 2 * b)) : std::floor(H - 2 * b);
    if (s < 1) s = 1;
    tok.replacef(tok.font + 1, s);
  }
  // Lines are 1.1 times the size apart. With H = 50 and size 10 the baselines are at 39, 28, 17, 6
  // and so on, and the first band reaches from 37 to 48.
  double y = H - 1.1 * s;
  for (int32_t i = m_field->topIndex; i < m_field->optionCount; ++i) {
    const PdfString* option = m_field->options[i];
    // A selected option is shown on a band, unless its line lies below the
    // box: then only the band's top would show, as a stray bar along the
    // bottom edge.
    const bool sel = m_field->selected[i] != 0 && y >= b;
    // Each option has its own q and Q, so the white text of a selected one does not carry over to
    // the next. The position tokens are overwritten for each line.
    m_content->append("q\n");
    if (sel) {
      m_content->append("0 g f\n");
      m_content->appendf("{0:.2f} {1:.2f} {2:.2f} {3:.2f} re f\n", double(b), y - 0.2 * s,
                         double(W - 2 * b), 1.1 * s);
    }
    m_content->append("BT\n");
    double width = 0;
    int32_t pos = 0;
    if (option != nullptr) {
      LayoutText(option, &line, &pos, font, &codes, &width, 0, nullptr, false);
    } else {
      line.clear();
    }
    const double x = quadding == 1 ? (W - s * width) / 2
                     : quadding == 2 ? W - b - 2 - s * width
                                     : b + 2;
    if (tok.matrix >= 0) {
      tok.replacef(tok.matrix + 4, x);
      tok.replacef(tok.matrix + 5, y);
    }
    tok.writeTo(m_content);
    if (tok.matrix < 0) m_content->appendf("1 0 0 1 {0:.2f} {1:.2f} Tm\n", x, y);
    // Must follow the DA operators, which usually set a text colour of their own; white set before
    // them would be lost and the text might vanish on the black band.
    if (sel) m_content->append("1 g\n");
    writeLiteralString(&line, m_content);
    m_content->append(" Tj\nET\nQ\n");
    y -= 1.1 * s;
  }
  delete fontDict;
}
