/*
 * Turns VML elements into plain records, reading attributes and inline style through a few small
 * text helpers. The reader keeps two things between calls: the shape types read so far, for lookup
 * by id, and the current group. readGroup sets that group, so it has to run before readShape for
 * the shapes inside if their bare numbers are to be mapped through the group's coordinate space
 * and box; endGroup ends this. Shadows, fills, picture data and polylines depend on nothing but
 * their own element, so their readers are static.
 */
#include "html/VmlRecords.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "html/CssUnits.h"
#include "html/HtmlElement.h"
#include "html/HtmlStrings.h"
#include "html/HtmlValues.h"

namespace {

// An attribute's text, and whether the tag has it.
struct Attr {
  // Tells an absent attribute from one present with an empty value; many record fields keep their
  // default only when the attribute is absent.
  bool given = false;
  std::string text;
  // Null stands for an absent attribute. The pointer looks into `text`, so it must not outlive
  // this Attr.
  const char* c() const { return given ? text.c_str() : nullptr; }
};

// Converts the attribute's UTF-16 value to UTF-8, since the parsers and comparisons below work on
// 8-bit text. An absent attribute gives empty text, so callers that need no distinction can use
// `.text` directly.
Attr Get(const HtmlElement& e, const char* name) {
  Attr a;
  if (const std::u16string* v = e.attribute(name)) {
    a.given = true;
    a.text = HtmlToUtf8(*v);
  }
  return a;
}

bool IsNoCase(const std::string& a, const char* b) { return AsciiStrICmp(a.c_str(), b) == 0; }

// Folds A-Z alone and leaves bytes above 127 as they are, so UTF-8 sequences survive; the
// comparison with the Korean pattern names in readFill relies on this.
std::string Lower(std::string s) {
  for (char& c : s) c = HtmlLowerAscii(c);
  return s;
}

std::string Trim(const std::string& s) {
  const char* ws = " \t\r\n\f\v";
  const size_t a = s.find_first_not_of(ws);
  // Text of nothing but blanks has to leave here, because substr with npos as its start would
  // throw. Past this point the backward search surely finds a character: "  a b " has its first at
  // 2 and its last at 4, giving 3 characters.
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(ws) - a + 1);
}

// Field n of a text split at one character; a field past the last
// separator is empty.
std::string Field(const std::string& text, int32_t n, char separator) {
  RcString out;
  if (HtmlExtractField(&out, text.c_str(), n, separator) == 0) return std::string();
  // Built from the pointer and the length, so the copy does not depend on a terminating zero.
  return std::string(out.c_str(), static_cast<size_t>(out.length()));
}

int32_t Length(const std::string& text, int32_t fallback) { return HtmlParseLength(text.c_str(), fallback); }

// A length that may carry a minus sign (angles and focus of gradients).
int32_t SignedLength(const std::string& text, int32_t fallback) {
  // Trimmed first so that a minus sign after leading blanks is still seen at index 0.
  const std::string t = Trim(text);
  if (!t.empty() && t[0] == '-') {
    // INT32_MIN marks "no number" here, so that a failed parse answers the caller's fallback as it
    // is and not negated: "-90" gives -90, while "-x" with fallback 0 gives 0.
    const int32_t v = HtmlParseLength(t.c_str() + 1, INT32_MIN);
    return v == INT32_MIN ? fallback : -v;
  }
  return HtmlParseLength(t.c_str(), fallback);
}

// Answers the 1-based place in the list, so "classic" is 3. An unknown word gives 0, which differs
// from the -1 a shape record keeps when the arrow attribute is absent. The comparison is
// case-sensitive.
int32_t ArrowKind(const std::string& v) {
  static const char* const kNames[] = {"block", "open", "classic", "diamond", "oval"};
  for (int32_t i = 0; i < 5; ++i) {
    if (v == kNames[i]) return i + 1;
  }
  return 0;
}

// An absent attribute does not count as false, so shapes stay stroked and filled unless the tag
// says otherwise.
bool IsFalse(const Attr& a) { return a.given && (IsNoCase(a.text, "f") || IsNoCase(a.text, "false")); }

// The declarations of an inline style, in order, names and values trimmed.
template <typename Fn>
void ScanStyle(const std::string& style, Fn fn) {
  size_t at = 0;
  while (at < style.size()) {
    // The name runs up to the first colon and the value up to the next semicolon, so further
    // colons stay in the value. "left:5pt; top : 3pt" calls fn("left", "5pt") and then fn("top",
    // "3pt"). A tail with no colon ends the scan.
    const size_t colon = style.find(':', at);
    if (colon == std::string::npos) break;
    size_t end = style.find(';', colon + 1);
    // The last declaration needs no semicolon; `at` then becomes one past the size, which ends the
    // loop.
    if (end == std::string::npos) end = style.size();
    fn(Trim(style.substr(at, colon - at)), Trim(style.substr(colon + 1, end - colon - 1)));
    at = end + 1;
  }
}

// "absolute" floats, "relative" floats placed relative, anything else flows
// with the text.
void Position(const std::string& value, uint8_t* inlineFlag, uint8_t* mode) {
  const std::string v = Lower(value);
  // Compares the first eight characters, so text after the keyword does not matter. The mode goes
  // to wrapMode for a shape and to relativeAnchor for a group, where 2 means "relative" and "full"
  // respectively.
  if (v.compare(0, 8, "absolute") == 0) {
    *inlineFlag = 0, *mode = 0;
  } else if (v.compare(0, 8, "relative") == 0) {
    *inlineFlag = 0, *mode = 2;
  } else {
    *inlineFlag = 1, *mode = 0;
  }
}

// The group's space for the group-aware lengths.
CssVmlGroup SpaceOf(const VmlGroupRecord& g) {
  CssVmlGroup s;
  s.originX = g.coordOriginX;
  s.originY = g.coordOriginY;
  s.sizeX = g.coordWidth;
  s.sizeY = g.coordHeight;
  s.left = g.box.left;
  s.top = g.box.top;
  s.right = g.box.right;
  s.bottom = g.box.bottom;
  return s;
}

// One row per tag that readShape accepts; the flags switch its attribute blocks on and off. Rows
// are filled by position, so a flag added or moved here must be matched in every row of the table.
struct ShapeTag {
  const char* name;
  int32_t kind;
  // The attributes the tag reads.
  bool from, fill, spt, src, adjType, strokeAttrs, shapeStyle;
};
// Names are matched exactly, with the "v:" prefix and in lower case. The inline style is scanned
// for each of these tags and has no flag.
const ShapeTag kShapeTags[] = {
    {"v:image", kVmlTagImage, false, true, true, true, false, false, true},
    {"v:line", kVmlTagLine, true, false, false, false, false, false, true},
    {"v:oval", kVmlTagOval, false, true, true, false, false, false, true},
    {"v:rect", kVmlTagRect, false, true, true, false, false, false, true},
    {"v:roundrect", kVmlTagRoundRect, false, true, true, false, false, false, true},
    {"v:shape", kVmlTagShape, false, true, true, false, true, false, true},
    {"v:stroke", kVmlTagStroke, false, false, false, false, false, true, false},
    {"v:textbox", kVmlTagTextBox, false, false, false, false, false, false, false},
};

// Pattern names of the fill titles, in index order.
const char* const kPatternNames[48] = {
    "5%", "10%", "20%", "25%", "30%", "40%", "50%", "60%", "70%", "75%", "80%", "90%",
    "\xeb\xb0\x9d\xec\x9d\x80 \xed\x95\x98\xed\x96\xa5 \xeb\x8c\x80\xea\xb0\x81\xec\x84\xa0",
    "\xeb\xb0\x9d\xec\x9d\x80 \xec\x83\x81\xed\x96\xa5 \xeb\x8c\x80\xea\xb0\x81\xec\x84\xa0",
    "\xec\x96\xb4\xeb\x91\x90\xec\x9a\xb4 \xed\x95\x98\xed\x96\xa5 \xeb\x8c\x80\xea\xb0\x81\xec\x84\xa0",
    "\xec\x96\xb4\xeb\x91\x90\xec\x9a\xb4 \xec\x83\x81\xed\x96\xa5 \xeb\x8c\x80\xea\xb0\x81\xec\x84\xa0",
    "\xeb\x84\x93\xec\x9d\x80 \xed\x95\x98\xed\x96\xa5 \xeb\x8c\x80\xea\xb0\x81\xec\x84\xa0",
    "\xeb\x84\x93\xec\x9d\x80 \xec\x83\x81\xed\x96\xa5 \xeb\x8c\x80\xea\xb0\x81\xec\x84\xa0",
    "\xeb\xb0\x9d\xec\x9d\x80 \xec\x88\x98\xec\xa7\x81\xec\x84\xa0",
    "\xeb\xb0\x9d\xec\x9d\x80 \xec\x88\x98\xed\x8f\x89\xec\x84\xa0",
    "\xec\xa2\x81\xec\x9d\x80 \xec\x88\x98\xec\xa7\x81\xec\x84\xa0",
    "\xec\xa2\x81\xec\x9d\x80 \xec\x88\x98\xed\x8f\x89\xec\x84\xa0",
    "\xec\x96\xb4\xeb\x91\x90\xec\x9a\xb4 \xec\x88\x98\xec\xa7\x81\xec\x84\xa0",
    "\xec\x96\xb4\xeb\x91\x90\xec\x9a\xb4 \xec\x88\x98\xed\x8f\x89\xec\x84\xa0",
    "\xec\x88\x98\xed\x8f\x89 \xed\x95\x98\xed\x96\xa5 \xeb\x8c\x80\xea\xb0\x81\xec\x84\xa0",
    "\xec\x88\x98\xed\x8f\x89 \xec\x83\x81\xed\x96\xa5 \xeb\x8c\x80\xea\xb0\x81\xec\x84\xa0",
    "\xec\xa0\x90\xec\x84\xa0 \xec\x88\x98\xed\x8f\x89\xec\x84\xa0",
    "\xec\xa0\x90\xec\x84\xa0 \xec\x88\x98\xec\xa7\x81\xec\x84\xa0",
    "\xec\x9e\x91\xec\x9d\x80 \xec\x83\x89\xec\xa2\x85\xec\x9d\xb4 \xec\xa1\xb0\xea\xb0\x81",
    "\xec\x83\x89\xec\xa2\x85\xec\x9d\xb4 \xec\xa1\xb0\xea\xb0\x81",
    "\xec\xa7\x80\xea\xb7\xb8\xec\x9e\xac\xea\xb7\xb8",
    "\xeb\xac\xbc\xea\xb2\xb0",
    "\xeb\xb2\xbd\xeb\x8f\x8c \xec\x82\xac\xec\x84\xa0 \xeb\xac\xb4\xeb\x8a\xac",
    "\xec\x88\x98\xed\x8f\x89 \xeb\xb2\xbd\xeb\x8f\x8c \xeb\xac\xb4\xeb\x8a\xac",
    "\xed\x8f\x89\xec\xa7\x81",
    "\xea\xb2\xa9\xec\x9e\x90 \xeb\xac\xb4\xeb\x8a\xac",
    "\xec\x96\x91\xeb\xb0\xa9\xed\x96\xa5 \xec\x82\xac\xec\x84\xa0",
    "\xec\xa0\x90\xec\x84\xa0 \xeb\x88\x88\xea\xb8\x88",
    "\xec\xa0\x90\xec\x84\xa0 \xeb\x8b\xa4\xec\x9d\xb4\xec\x95\x84\xeb\xaa\xac\xeb\x93\x9c",
    "\xec\xa7\x80\xeb\xb6\x95 \xeb\x84\x90",
    "\xea\xb2\xa9\xec\x9e\x90 \xec\x9a\xb8\xed\x83\x80\xeb\xa6\xac",
    "\xed\x83\x80\xec\x9b\x90 \xeb\xac\xb4\xeb\x8a\xac",
    "\xec\xa2\x81\xec\x9d\x80 \xeb\x88\x88\xea\xb8\x88",
    "\xeb\x84\x93\xec\x9d\x80 \xeb\x88\x88\xea\xb8\x88",
    "\xec\xa2\x81\xec\x9d\x80 \xec\xb2\xb4\xed\x81\xac \xeb\xb3\xb4\xeb\x93\x9c",
    "\xeb\x84\x93\xec\x9d\x80 \xec\xb2\xb4\xed\x81\xac \xeb\xb3\xb4\xeb\x93\x9c",
    "\xec\xb2\xb4\xed\x81\xac \xeb\xac\xb4\xeb\x8a\xac",
    "\xed\x81\xb0 \xeb\x8b\xa4\xec\x9d\xb4\xec\x95\x84\xeb\xaa\xac\xeb\x93\x9c",
};

}  // namespace

// Starts from a record of defaults and overwrites what the tag gives. Attributes come first and
// the style last, because the style's offsets add to, or give way to, a box that the attributes
// may have set. The caller owns the result.
std::unique_ptr<VmlShapeRecord> VmlRecordReader::readShape(const HtmlElement& e) const {
  const ShapeTag* tag = nullptr;
  for (const ShapeTag& t : kShapeTags) {
    if (e.name == t.name) tag = &t;
  }
  if (tag == nullptr) return nullptr;
  auto r = std::make_unique<VmlShapeRecord>();
  // `space` is a copy that lives as long as this call, so `group` can point to it. Outside a group
  // the pointer is null and no mapping space is passed on.
  const CssVmlGroup space = m_group != nullptr ? SpaceOf(*m_group) : CssVmlGroup();
  const CssVmlGroup* group = m_group != nullptr ? &space : nullptr;
  auto len = [&](const std::string& v, int32_t property) { return CssVmlLengthToTwips(v, property, group); };

  r->shapeKind = tag->kind;
  if (tag->adjType) {
    r->typeRef = Get(e, "type").text;
    const Attr adj = Get(e, "adj");
    if (adj.given) {
      size_t at = 0;
      for (;;) {
        // Each comma makes one more entry, empty fields included, so later values keep their
        // index: "10,,20" gives 10, 0, 20.
        const size_t comma = adj.text.find(',', at);
        r->adjustValues.push_back(Length(adj.text.substr(at, comma == std::string::npos ? std::string::npos : comma - at), 0));
        if (comma == std::string::npos) break;
        at = comma + 1;
      }
    }
  }
  if (tag->shapeStyle || tag->strokeAttrs || tag->kind == kVmlTagTextBox) {
    const Attr size = Get(e, "coordsize");
    if (size.given) {
      // A coordsize that is present replaces both defaults: with "1000" alone the height becomes 0
      // and does not stay 21600.
      r->coordWidth = Length(Field(size.text, 0, ','), 0);
      r->coordHeight = Length(Field(size.text, 1, ','), 0);
    }
  }
  // Kept beyond the next block because the style scan below asks whether `from` was given.
  const Attr from = tag->from ? Get(e, "from") : Attr();
  if (tag->from) {
    // "x y" when the value holds a blank, else "x,y".
    auto corner = [&](const Attr& a, int32_t* x, int32_t* y) {
      // A missing end leaves its two box values at 0.
      if (!a.given) return;
      const char cut = a.text.find(' ') != std::string::npos ? ' ' : ',';
      *x = len(Field(a.text, 0, cut), kCssFormatLeft);
      *y = len(Field(a.text, 1, cut), kCssFormatTop);
    };
    // The ends are stored as given, without sorting, so right may be less than left for a line
    // drawn leftwards; the box keeps the line's direction.
    corner(from, &r->box.left, &r->box.top);
    corner(Get(e, "to"), &r->box.right, &r->box.bottom);
  }
  if (tag->strokeAttrs) {
    const Attr start = Get(e, "startarrow"), end = Get(e, "endarrow");
    if (start.given) r->startArrow = ArrowKind(start.text);
    if (end.given) r->endArrow = ArrowKind(end.text);
    const Attr size = Get(e, "k:arrowsize");
    if (size.given) r->arrowSize = Length(size.text, 0);
  }
  if (tag->shapeStyle) {
    const Attr stroke = Get(e, "strokecolor");
    if (stroke.given) r->strokeColor = HtmlParseColor(stroke.c());
    if (IsFalse(Get(e, "stroked"))) r->stroked = 0;
  }
  if (tag->fill) {
    const Attr fill = Get(e, "fillcolor");
    if (fill.given) r->fillColor = HtmlParseColor(fill.c());
    if (IsFalse(Get(e, "filled"))) r->filled = 0;
  }
  if (tag->shapeStyle) {
    const Attr weight = Get(e, "strokeweight");
    if (weight.given) {
      r->strokeWeight = Length(weight.text, 0);
      // A hairline (".75pt", "0.5pt") is a line still, the thinnest one:
      // read as its whole digits it would be 0, no line at all.
      if (r->strokeWeight == 0 && std::strtod(weight.text.c_str(), nullptr) > 0) r->strokeWeight = 1;
    }
  }
  if (tag->strokeAttrs) {
    // An absent attribute gives an empty text that matches no word, so dashStyle stays at its
    // default of 1, as it does for words not listed here. linestyle works the same way.
    const std::string dash = Lower(Get(e, "dashstyle").text);
    if (dash == "dash") r->dashStyle = 5;
    if (dash == "longdash") r->dashStyle = 8;
    if (dash == "dot") r->dashStyle = 2;
    if (dash == "dashdot") r->dashStyle = 6;
    if (dash == "longdashdotdot") r->dashStyle = 10;
    const std::string line = Lower(Get(e, "linestyle").text);
    if (line == "thinthin") r->compoundStyle = 2;
    if (line == "thickthin") r->compoundStyle = 3;
    if (line == "thinthick") r->compoundStyle = 4;
    if (line == "thickbetweenthin") r->compoundStyle = 5;
  }
  if (tag->spt) {
    const Attr spt = Get(e, "o:spt");
    if (spt.given) r->spt = Length(spt.text, 0);
  }
  // The box's size is laid from the final left and top, whatever order the
  // declarations come in.
  bool widthGiven = false, heightGiven = false;
  int32_t width = 0, height = 0;
  ScanStyle(Get(e, "style").text, [&](const std::string& name, const std::string& value) {
    // flip and rotation are taken before the name lookup, so they are kept whether or not it knows
    // them. Both are stored as lower-case text and not interpreted here.
    if (IsNoCase(name, "flip")) {
      r->flip = Lower(value);
      return;
    }
    if (IsNoCase(name, "rotation")) {
      r->rotation = Lower(value);
      return;
    }
    // Declarations whose name the lookup answers with a negative number are dropped, even if a
    // branch below would match them.
    if (HtmlNameLookup(name.c_str(), 0) < 0) return;
    if (IsNoCase(name, "left")) {
      // The start point of a line wins over the style's left.
      if (!from.given) r->box.left = len(value, kCssFormatLeft);
    } else if (IsNoCase(name, "top")) {
      r->box.top = len(value, kCssFormatTop);
    } else if (IsNoCase(name, "width")) {
      width = len(value, kCssFormatWidth), widthGiven = true;
    } else if (IsNoCase(name, "height")) {
      height = len(value, kCssFormatHeight), heightGiven = true;
    } else if (IsNoCase(name, "margin-left")) {
      // Added to the left found so far, which for a line may come from its `from` point.
      r->box.left += len(value, kCssFormatMarginLeft);
    } else if (IsNoCase(name, "margin-top")) {
      r->box.top += len(value, kCssFormatMarginTop);
    } else if (IsNoCase(name, "position")) {
      Position(value, &r->inlineFlag, &r->wrapMode);
    } else if (IsNoCase(name, "z-index")) {
      // Signed: the shapes behind the text stack below zero.
      r->zIndex = SignedLength(value, 0);
    } else if (IsNoCase(name, "underbasic")) {
      r->underbasic = 1;
    } else if (IsNoCase(name, "valign")) {
      r->valign = Length(value, 0);
    }
  });
  // Done after the scan so that margins count: left 100, margin-left 20 and width 300 give left
  // 120 and right 420. Without a width the right edge set by `to` stays.
  if (widthGiven) r->box.right = r->box.left + width;
  if (heightGiven) r->box.bottom = r->box.top + height;
  if (tag->src) r->imageSrc = Get(e, "src").text;
  return r;
}

const VmlShapeTypeRecord* VmlRecordReader::readShapeType(const HtmlElement& e) {
  auto r = std::make_unique<VmlShapeTypeRecord>();
  r->typeId = Get(e, "id").text;
  r->path = Get(e, "path").text;
  // A missing or unreadable number gives -1, the record's "none", where readShape turns an
  // unreadable one into 0.
  r->spt = Length(Get(e, "o:spt").text, -1);
  const Attr size = Get(e, "coordsize");
  if (size.given) {
    r->coordWidth = Length(Field(size.text, 0, ','), 0);
    r->coordHeight = Length(Field(size.text, 1, ','), 0);
  }
  // The reader owns the record. It sits behind a unique_ptr, so the returned pointer stays valid
  // when the vector grows.
  m_shapeTypes.push_back(std::move(r));
  return m_shapeTypes.back().get();
}

// Strips one leading '#' and compares the rest exactly. If two types share an id, the one read
// first is found.
const VmlShapeTypeRecord* VmlRecordReader::findShapeType(const std::string& reference) const {
  const std::string id = !reference.empty() && reference[0] == '#' ? reference.substr(1) : reference;
  for (const auto& t : m_shapeTypes) {
    // Types without an id are passed over; otherwise an empty reference, or "#" alone, would match
    // the first of them.
    if (!t->typeId.empty() && t->typeId == id) return t.get();
  }
  return nullptr;
}

VmlShadowRecord VmlRecordReader::readShadow(const HtmlElement& e) {
  VmlShadowRecord r;
  const Attr colour = Get(e, "color");
  // A shadow without a colour gets 0, not the 0xFFFFFFFF that shadowColor starts with in a shape
  // record.
  r.color = colour.given ? HtmlParseColor(colour.c()) : 0;
  return r;
}

// The focus picks the column and the angle the row, both by exact match: angle -45 with focus 50
// gives 15. Style 0 is a real answer (angle -90, focus 100), which is why failure is -1.
int32_t VmlGradientStyleOf(int32_t angle, int32_t focus) {
  static const struct {
    int32_t angle;
    int32_t styles[3];  // focus 0, 50, 100
  } kStyles[] = {{-90, {1, 5, 0}}, {0, {3, 7, 2}}, {-135, {9, 13, 8}}, {-45, {10, 15, 11}}};
  const int32_t column = focus == 0 ? 0 : focus == 50 ? 1 : focus == 100 ? 2 : -1;
  if (column < 0) return -1;
  for (const auto& s : kStyles) {
    if (s.angle == angle) return s.styles[column];
  }
  return -1;
}

VmlFillRecord VmlRecordReader::readFill(const HtmlElement& e) {
  VmlFillRecord r;
  const Attr second = Get(e, "color2");
  if (second.given) r.color2 = HtmlParseColor(second.c());
  const Attr gradid = Get(e, "k:gradid");
  r.gradientStyle = HtmlParseLength(gradid.c(), -1);
  const Attr title = Get(e, "o:title");
  if (title.given) {
    // Only A-Z are folded, so the stored names must have their Latin letters in lower case to be
    // found. The index is set whatever the fill type; an unknown title leaves -1.
    const std::string t = Lower(title.text);
    for (int32_t i = 0; i < 48; ++i) {
      if (t == kPatternNames[i]) {
        r.patternIndex = i;
        break;
      }
    }
  }
  const std::string type = Lower(Get(e, "type").text);
  // A missing or unknown type counts as solid; "frame" and "tile" both become picture.
  r.fillType = type == "gradient" ? 3 : type == "pattern" ? 2 : type == "frame" || type == "tile" ? 4 : 1;
  // An explicit gradient id takes precedence: angle and focus are then not read and keep -1. Other
  // fill types leave here too.
  if (gradid.given || r.fillType != 3) return r;
  const Attr focus = Get(e, "focus"), angle = Get(e, "angle");
  // The sign of the focus is dropped, so "-50" and "50" choose the same column of the style table.
  if (focus.given) r.focus = std::abs(SignedLength(focus.text, 0));
  if (angle.given) r.angle = SignedLength(angle.text, 0);
  if (!focus.given || !angle.given) return r;
  const int32_t style = VmlGradientStyleOf(r.angle, r.focus);
  // With both values given, a pair outside the table falls back to style 0: angle -60 with focus
  // 50 looks up -1 and stores 0.
  r.gradientStyle = style >= 0 ? style : 0;
  return r;
}

// The group's own box is read with plain lengths, without any group space. The reader keeps the
// record, so the returned pointer stays valid after endGroup.
VmlGroupRecord* VmlRecordReader::readGroup(const HtmlElement& e) {
  m_groups.push_back(std::make_unique<VmlGroupRecord>());
  VmlGroupRecord* g = m_groups.back().get();
  // These give the starting flags; a position declaration in the style, scanned later, overwrites
  // both inlineFlag and relativeAnchor.
  const Attr anchor = Get(e, "k:anchor"), ra = Get(e, "k:ra");
  g->inlineFlag = anchor.given && anchor.text == "on" ? 1 : 0;
  if (ra.text == "no") g->relativeAnchor = 0;
  if (ra.text == "part") g->relativeAnchor = 1;
  if (ra.text == "full") g->relativeAnchor = 2;
  g->box = KrRect(0, 0, 0, 0);
  bool widthGiven = false, heightGiven = false;
  int32_t width = 0, height = 0;
  ScanStyle(Get(e, "style").text, [&](const std::string& name, const std::string& value) {
    if (HtmlNameLookup(name.c_str(), 0) < 0) return;
    if (IsNoCase(name, "left")) {
      g->box.left = CssLengthToTwips(value);
    } else if (IsNoCase(name, "top")) {
      g->box.top = CssLengthToTwips(value);
    } else if (IsNoCase(name, "width")) {
      width = CssLengthToTwips(value), widthGiven = true;
    } else if (IsNoCase(name, "height")) {
      height = CssLengthToTwips(value), heightGiven = true;
    } else if (IsNoCase(name, "margin-left")) {
      g->box.left += CssLengthToTwips(value);
    } else if (IsNoCase(name, "margin-top")) {
      g->box.top += CssLengthToTwips(value);
    } else if (IsNoCase(name, "position")) {
      Position(value, &g->inlineFlag, &g->relativeAnchor);
    } else if (IsNoCase(name, "z-index")) {
      // An unreadable z-index gives -1, the group's default, where a shape falls back to 0.
      g->zIndex = SignedLength(value, -1);
    } else if (IsNoCase(name, "underbasic")) {
      g->underbasic = 1;
    } else if (IsNoCase(name, "valign")) {
      g->valign = Length(value, 0);
    }
  });
  // Laid after the scan, as for shapes, so that margin offsets move the right and bottom edges
  // too.
  if (widthGiven) g->box.right = g->box.left + width;
  if (heightGiven) g->box.bottom = g->box.top + height;
  const Attr origin = Get(e, "coordorigin"), size = Get(e, "coordsize");
  if (origin.given) {
    g->coordOriginX = Length(Field(origin.text, 0, ','), 0);
    g->coordOriginY = Length(Field(origin.text, 1, ','), 0);
  }
  // Without coordsize the space stays 1000 by 1000; when it is given, a missing second number
  // makes the height 0.
  if (size.given) {
    g->coordWidth = Length(Field(size.text, 0, ','), 0);
    g->coordHeight = Length(Field(size.text, 1, ','), 0);
  }
  // From here on readShape maps through this record. SpaceOf copies its fields on each call, so
  // later changes to the record affect the shapes read after them.
  m_group = g;
  return g;
}

VmlImageDataRecord VmlRecordReader::readImageData(const HtmlElement& e) {
  VmlImageDataRecord r;
  r.src = Get(e, "src").text;
  return r;
}

// Reads numbers one at a time and pairs them as x, then y. Being static, it has no group to map
// through, so the points are plain twips.
VmlPolylineRecord VmlRecordReader::readPolyline(const HtmlElement& e) {
  VmlPolylineRecord r;
  const Attr stroke = Get(e, "strokecolor"), fill = Get(e, "fillcolor");
  if (stroke.given) r.strokeColor = HtmlParseColor(stroke.c());
  if (fill.given) r.fillColor = HtmlParseColor(fill.c());
  const std::string points = Get(e, "points").text;
  bool haveX = false;
  float x = 0;
  size_t at = 0;
  while (at < points.size()) {
    // Commas and blanks count alike and runs of them are skipped, so "1pt,2pt 3pt,4pt" and "1pt
    // 2pt, 3pt 4pt" give the same two points.
    const size_t a = points.find_first_not_of(", \t\r\n", at);
    if (a == std::string::npos) break;
    size_t b = points.find_first_of(", \t\r\n", a);
    if (b == std::string::npos) b = points.size();
    // Moved on before the value is tested, so that the `continue` lines below cannot read the same
    // piece again.
    at = b;
    const int32_t v = CssLengthToTwips(points.substr(a, b - a));
    // A piece without a value takes no place in a pair; the next number is used in its stead.
    if (v == -1) continue;  // no value
    // The x is held until its y arrives. An x left over at the end adds no point: "10pt,20pt 30pt"
    // gives just (200, 400).
    if (!haveX) {
      x = static_cast<float>(v);
      haveX = true;
      continue;
    }
    VmlPointF p;
    p.x = x;
    p.y = static_cast<float>(v);
    r.points.push_back(p);
    haveX = false;
  }
  return r;
}
