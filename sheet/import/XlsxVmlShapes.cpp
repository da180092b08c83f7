/*
 * Builds sheet objects from the shapes of a VML drawing. XlsxReadVmlShapes goes through the
 * top-level elements, keeps those with client data and a full anchor, and takes one of three
 * paths: a picture, perhaps with an embedded object behind it, a form control, or a plain shape or
 * text box. Small helpers read single aspects such as flags, numbers, alignment, fill and outline,
 * mostly with a fallback the caller chooses for its path. Text goes through TextCollector, which
 * folds the nested markup into paragraphs and runs under fixed limits.
 */
#include "sheet/import/XlsxVmlShapes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrPresetGeometry.h"
#include "graphics/shape/KrShape.h"
#include "image/KrOleObject.h"
#include "image/PictureCache.h"
#include "officex/vml/VmlColor.h"
#include "sheet/import/XlsxReadHelpers.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

// Bounds the recursion of TextCollector::walk; elements nested deeper are dropped with everything
// inside them.
constexpr int32_t kMaxTextDepth = 32;

// Takes 64 bits so that the scaled offset is limited before it is narrowed: 1000 * 15 = 15000
// fits, 3000 * 15 = 45000 is held at 32767.
int16_t ClampOffset(int64_t v) { return static_cast<int16_t>(std::max<int64_t>(0, std::min<int64_t>(v, 32767))); }

std::u16string ToU16(const std::string& s) {
  KrString k = Utf8ToKrString(s.c_str(), static_cast<int32_t>(s.size()));
  const auto* u = reinterpret_cast<const char16_t*>(k.unicode());
  return u != nullptr ? std::u16string(u, static_cast<size_t>(k.length())) : std::u16string();
}

uint32_t ColourOf(const char* text, uint32_t fallback) { return XlsxVmlColour(text, fallback); }

}  // namespace

// Cuts "window [65]" down to "window" and looks that up, case included, before handing other text
// to VmlParseColor. The fallback serves only null or empty text; an unknown name gets whatever
// VmlParseColor returns.
uint32_t XlsxVmlColour(const char* text, uint32_t fallback) {
  if (text == nullptr || *text == '\0') return fallback;
  std::string v(text);
  const size_t bracket = v.find(" [");
  if (bracket != std::string::npos) v.erase(bracket);
  // Blue is the high byte: 0xE1FFFF is blue E1, green FF, red FF, a pale yellow.
  static const struct {
    const char* name;
    uint32_t bgr;
  } kSystem[] = {{"window", 0xFFFFFF},         {"windowText", 0x000000}, {"buttonFace", 0xF0F0F0},
                 {"buttonText", 0x000000},     {"infoBackground", 0xE1FFFF}, {"infoText", 0x000000},
                 {"buttonShadow", 0xA0A0A0},   {"auto", 0x000000}};
  for (const auto& s : kSystem) {
    if (v == s.name) return s.bgr;
  }
  return VmlParseColor(v.c_str());
}

namespace {

// "t", "true" and "on" are true; "f", "false", "off" false; absent: fallback.
bool FlagOf(const char* text, bool fallback) {
  // The fallback covers absent or empty text only. Text that is present but not in the list below
  // counts as false, and "1" counts as true.
  if (text == nullptr || *text == '\0') return fallback;
  return std::strcmp(text, "t") == 0 || std::strcmp(text, "true") == 0 || std::strcmp(text, "on") == 0 ||
         std::strcmp(text, "1") == 0;
}

// A plain substring search: `what` must appear in the style exactly, spacing and case included.
bool StyleHas(const char* style, const char* what) { return style != nullptr && std::strstr(style, what) != nullptr; }

// The fallback is for a missing element; one that is present without a number gives 0. Values are
// limited to plus or minus 2147483647, so a result can be negated without overflow.
int32_t IntOf(const XlsxXmlNode* data, const char* child, int32_t fallback) {
  const XlsxXmlNode* n = data != nullptr ? data->child(child) : nullptr;
  if (n == nullptr) return fallback;
  const long long v = std::strtoll(n->text.c_str(), nullptr, 10);
  return static_cast<int32_t>(std::max<long long>(-2147483647LL, std::min<long long>(v, 2147483647LL)));
}

// The text of a text box: each div (or p) a paragraph, font elements give
// face, size and colour, b/i/u the weight, slant and underline.
struct RunStyle {
  std::string face;
  // 0 means that no font element gave a size.
  int32_t sizeTwips = 0;
  bool hasColour = false;
  uint32_t colour = 0;
  uint8_t bold = 0, italic = 0, underline = 0;
};

// The codes are 0 left, 1 centre, 2 right, 3 justified, the same ones HorizontalOf returns, so its
// result can serve as the fallback here.
uint8_t AlignOf(const char* style, uint8_t fallback) {
  if (StyleHas(style, "text-align:center")) return 1;
  if (StyleHas(style, "text-align:right")) return 2;
  if (StyleHas(style, "text-align:justify")) return 3;
  if (StyleHas(style, "text-align:left")) return 0;
  return fallback;
}

// Appends to `out` while the markup tree is walked. `units` counts the UTF-16 units accepted over
// all paragraphs against kMaxUnits, and `align` is the alignment of paragraphs that state none. A
// paragraph is trimmed when the next one starts, so the caller has to trim the last one itself.
struct TextCollector {
  xlsShapeText* out;
  size_t units = 0;
  uint8_t align = 0;

  // Opens the first paragraph on demand, so text outside any div or p still has a place to go.
  xlsShapeParagraph& current() {
    if (out->paragraphs.empty()) {
      out->paragraphs.emplace_back();
      out->paragraphs.back().align = align;
    }
    return out->paragraphs.back();
  }
  // A paragraph ends without the space its markup left at its end.
  void trimEnd() {
    // Works back across runs: after the runs "Total" and " " the second becomes empty and is
    // removed, and "Total" stays as it is.
    if (out->paragraphs.empty()) return;
    auto& runs = out->paragraphs.back().runs;
    while (!runs.empty()) {
      std::u16string& t = runs.back().text;
      while (!t.empty() && t.back() == u' ') t.pop_back();
      if (!t.empty()) break;
      runs.pop_back();
    }
  }
  void newParagraph(uint8_t a) {
    trimEnd();
    // At the limit no paragraph is opened, and later text continues in the last one.
    if (out->paragraphs.size() >= xlsShapeText::kMaxParagraphs) return;
    // A paragraph still without runs is reused and only takes the new alignment. A div that
    // directly holds another div therefore yields one paragraph, not an empty one followed by a
    // full one.
    if (!out->paragraphs.empty() && out->paragraphs.back().runs.empty()) {
      out->paragraphs.back().align = a;
      return;
    }
    out->paragraphs.emplace_back();
    out->paragraphs.back().align = a;
  }
  void add(const std::string& utf8, const RunStyle& s) {
    if (utf8.empty() || units >= xlsShapeText::kMaxUnits) return;
    // Spaces as HTML sets them: line ends and tabs of the markup and runs
    // of them are one space, none at a paragraph's start or after a space.
    std::u16string t;
    // The state carries over from the previous run, so "A " in one font followed by " B" in
    // another keeps a single space between the letters.
    const xlsShapeParagraph* open = out->paragraphs.empty() ? nullptr : &out->paragraphs.back();
    bool afterSpace = open == nullptr || open->runs.empty() ||
                      (!open->runs.back().text.empty() && open->runs.back().text.back() == u' ');
    for (char16_t c : ToU16(utf8)) {
      const bool space = c == u' ' || c == u'\n' || c == u'\r' || c == u'\t';
      if (space && afterSpace) continue;
      t.push_back(space ? u' ' : c);
      afterSpace = space;
    }
    if (t.empty()) return;
    // Cuts the piece to what is left of the budget: with 10 units left, a piece of 25 keeps its
    // first 10. The check at the top ensures that something is left, so the subtraction cannot
    // wrap.
    if (units + t.size() > xlsShapeText::kMaxUnits) t.resize(xlsShapeText::kMaxUnits - units);
    units += t.size();
    xlsShapeParagraph& p = current();
    // Further text of a paragraph that already has this many runs is dropped.
    if (p.runs.size() >= 4096) return;
    xlsShapeTextRun run;
    run.text = std::move(t);
    run.sizeTwips = s.sizeTwips;
    run.face = s.face;
    run.bold = s.bold;
    run.italic = s.italic;
    run.underline = s.underline;
    run.hasColour = s.hasColour ? 1 : 0;
    run.colour = s.colour;
    p.runs.push_back(std::move(run));
  }
  // `style` is passed by value: what a font, b, i or u element changes holds for its own text and
  // descendants and is gone again for its siblings.
  void walk(const XlsxXmlNode& n, RunStyle style, int32_t depth) {
    if (depth > kMaxTextDepth) return;
    if (n.name == "div" || n.name == "p") newParagraph(AlignOf(n.attr("style"), align));
    if (n.name == "br") {
      // The new paragraph keeps the alignment of the one the break ends; current() supplies one if
      // none is open yet.
      newParagraph(current().align);
      return;
    }
    if (n.name == "font") {
      if (const char* face = n.attr("face")) style.face = face;
      if (const char* size = n.attr("size")) {
        // Sizes above 72 are twentieths of a point (controls write 160).
        const long v = std::strtol(size, nullptr, 10);
        // A size of 10 gives 10 * 20 = 200 twips, while 160 is already in twips and stays 160,
        // which is 8 points. Zero, negative or unreadable sizes keep the inherited one, and 8000
        // twips is the ceiling.
        if (v > 0) style.sizeTwips = static_cast<int32_t>(v > 72 ? std::min<long>(v, 8000) : v * 20);
      }
      const char* colour = n.attr("color");
      // "auto" changes nothing, so a colour set by an enclosing font element stays in force.
      if (colour != nullptr && std::strcmp(colour, "auto") != 0) {
        style.hasColour = true;
        style.colour = ColourOf(colour, 0);
      }
    }
    if (n.name == "b") style.bold = 1;
    if (n.name == "i") style.italic = 1;
    if (n.name == "u") style.underline = 1;
    add(n.text, style);
    for (const auto& c : n.children) walk(*c, style, depth + 1);
  }
};

void ReadTextBox(const XlsxXmlNode* textbox, uint8_t align, xlsShapeText* out) {
  if (textbox == nullptr) return;
  // "layout-flow:vertical" runs the lines top to bottom; with the
  // alternative flow "bottom-to-top" they read upwards.
  const char* flow = textbox->attr("style");
  if (StyleHas(flow, "layout-flow:vertical")) {
    out->vertical = StyleHas(flow, "bottom-to-top") ? xlsShapeText::kTurnedLeft : xlsShapeText::kTurnedRight;
  }
  // Each child starts from a fresh RunStyle, so formatting does not leak from one to the next,
  // while paragraphs and the unit count run on through the shared collector.
  TextCollector c{out, 0, align};
  for (const auto& child : textbox->children) c.walk(*child, RunStyle(), 0);
  // No further paragraph follows to trigger the trimming of the last one. Trimming can leave it
  // without runs, so empty paragraphs are removed from the end afterwards.
  c.trimEnd();
  while (!out->paragraphs.empty() && out->paragraphs.back().runs.empty()) out->paragraphs.pop_back();
}

// A missing element gives the fallback, but one with an unlisted value gives 0, left.
// "Distributed" shares the code of "Justify".
uint8_t HorizontalOf(const XlsxXmlNode* data, uint8_t fallback) {
  const XlsxXmlNode* h = data != nullptr ? data->child("TextHAlign") : nullptr;
  if (h == nullptr) return fallback;
  if (h->text == "Center") return 1;
  if (h->text == "Right") return 2;
  if (h->text == "Justify" || h->text == "Distributed") return 3;
  return 0;
}

// 1 is centre and 2 is bottom; any other written value, "Top" among them, gives 0. The fallback
// applies only when the element is missing.
uint8_t VerticalOf(const XlsxXmlNode* data, uint8_t fallback) {
  const XlsxXmlNode* v = data != nullptr ? data->child("TextVAlign") : nullptr;
  if (v == nullptr) return fallback;
  if (v->text == "Center") return 1;
  if (v->text == "Bottom") return 2;
  return 0;
}

// The number at the end of a shape id ("_x0000_s1025" -> 1025).
uint32_t IdOf(const char* id) {
  if (id == nullptr) return 0;
  const char* end = id + std::strlen(id);
  const char* p = end;
  while (p > id && p[-1] >= '0' && p[-1] <= '9') --p;
  // 0 stands for no number: either no digit ends the id, or more than nine do. Nine digits at most
  // keep the value within 32 bits.
  if (p == end || end - p > 9) return 0;
  return static_cast<uint32_t>(std::strtoul(p, nullptr, 10));
}

// The preset a shape's element or its shape type reference gives.
int32_t PresetOf(const XlsxXmlNode& shape) {
  if (shape.name == "oval") return 3;
  if (shape.name == "roundrect") return 2;
  if (shape.name == "rect") return 1;
  const char* type = shape.attr("type");
  if (type != nullptr && std::strncmp(type, "#_x0000_t", 9) == 0) {
    const int32_t n = static_cast<int32_t>(std::strtol(type + 9, nullptr, 10));
    // "#_x0000_t13" gives 13 if that preset is supported. The three numbers excluded here, and
    // unsupported ones, end as 1, the same as a rect element.
    if (n > 0 && n != 202 && n != 201 && n != 75 && IsSupportedPresetNumber(n)) return n;
  }
  return 1;
}

// The "on" of the fill or stroke child overrides the shape's own attribute, which overrides the
// caller's default: filled="f" together with a fill child whose "on" is "t" comes out filled.
void ApplyFillAndLine(const XlsxXmlNode& shape, KrShape* s, bool defaultFilled, bool defaultStroked) {
  const XlsxXmlNode* fill = shape.child("fill");
  const XlsxXmlNode* stroke = shape.child("stroke");
  bool filled = FlagOf(shape.attr("filled"), defaultFilled);
  if (fill != nullptr) filled = FlagOf(fill->attr("on"), filled);
  if (filled) {
    s->m_fill.reset(kFillSolid);
    s->m_fill.setColor(ColourOf(shape.attr("fillcolor"), 0xFFFFFF));
  } else {
    s->m_fill.reset(kFillNone);
  }
  bool stroked = FlagOf(shape.attr("stroked"), defaultStroked);
  if (stroke != nullptr) stroked = FlagOf(stroke->attr("on"), stroked);
  if (stroked) {
    s->m_line.m_nStyle = 1;
    s->m_line.m_crColor = ColourOf(shape.attr("strokecolor"), 0);
    // "0.75pt" and the like: points to twips.
    const char* weight = shape.attr("strokeweight");
    double pt = weight != nullptr ? std::strtod(weight, nullptr) : 0.75;
    // Written as a negated comparison so that a NaN from strtod also ends as 0.75.
    if (!(pt > 0) || pt > 100) pt = 0.75;
    // Rounds to the nearest twip: 0.75 * 20 + 0.5 = 15.5 becomes 15. A very thin line such as
    // 0.01pt would round to 0 and is raised to 1.
    s->m_line.m_nWidth = std::max<int32_t>(1, static_cast<int32_t>(pt * 20 + 0.5));
    s->m_line.m_bHasWidth = 1;
  } else {
    s->m_line.m_nStyle = 0;
  }
}

}  // namespace

// Steps over each character that cannot start a number, so commas, spaces and line breaks all
// separate. When it returns false, the leading entries of `v` may already have been overwritten.
bool XlsxParseVmlAnchor(const std::string& text, int64_t v[8]) {
  const char* p = text.c_str();
  int32_t n = 0;
  while (n < 8 && *p != '\0') {
    char* end = nullptr;
    const long long x = std::strtoll(p, &end, 10);
    if (end == p) {
      ++p;
      continue;
    }
    // The limit is the last 0-based row, 1048575, and is applied to all eight values; a negative
    // number becomes 0.
    v[n++] = std::max<long long>(0, std::min<long long>(x, 1048575));
    p = end;
  }
  if (n < 8) return false;
  // Entries 0 and 4 are columns and need the tighter limit, 16383 being the last one.
  v[0] = std::min<int64_t>(v[0], 16383);
  v[4] = std::min<int64_t>(v[4], 16383);
  return true;
}

int32_t XlsxReadVmlShapes(const XlsxXmlNode& vml, const XlsxDrawingContext& cx,
                          const std::vector<XlsxOleObject>& oleObjects, xlsSheet* sheet, bool* truncated) {
  if (sheet == nullptr) return 0;
  xlsBook* book = sheet->getBook();
  int32_t added = 0;
  // The embedded objects by their shape (the first one named wins).
  std::unordered_map<std::string, const XlsxOleObject*> oleByShape;
  // The map points into `oleObjects`, which must stay unchanged while the map is in use. The keys
  // carry the "_x0000_s" prefix added by XlsxReadOleObjects and so compare directly with a shape's
  // id.
  for (const XlsxOleObject& ole : oleObjects) oleByShape.emplace(ole.shapeId, &ole);
  for (const auto& node : vml.children) {
    const XlsxXmlNode& shape = *node;
    if (shape.name != "shape" && shape.name != "rect" && shape.name != "roundrect" && shape.name != "oval") continue;
    const XlsxXmlNode* data = shape.child("ClientData");
    const char* type = data != nullptr ? data->attr("ObjectType") : nullptr;
    // Without an object type there is no way to choose a path below; "Note" marks a comment box,
    // which is not read here.
    if (type == nullptr || std::strcmp(type, "Note") == 0) continue;
    const XlsxXmlNode* anchorNode = data->child("Anchor");
    int64_t v[8] = {};
    if (anchorNode == nullptr || !XlsxParseVmlAnchor(anchorNode->text, v)) continue;
    const char* style = shape.attr("style");
    const uint8_t control = xlsControlState::kindOfObjectType(type);
    const bool picture = std::strcmp(type, "Pict") == 0;

    auto* obj = new xlsSheetObj(sheet);
    obj->ooxmlOffsets = true;
    obj->anchorKind = 2;
    obj->anchor.col1 = static_cast<int32_t>(v[0]);
    // Pixels at 96 dpi become twips, 1440 / 96 = 15 to the pixel, so an offset of 15 pixels is
    // stored as 225.
    obj->anchor.dx1 = ClampOffset(v[1] * 15);
    obj->anchor.row1 = static_cast<int32_t>(v[2]);
    obj->anchor.dy1 = ClampOffset(v[3] * 15);
    obj->anchor.col2 = static_cast<int32_t>(v[4]);
    obj->anchor.dx2 = ClampOffset(v[5] * 15);
    obj->anchor.row2 = static_cast<int32_t>(v[6]);
    obj->anchor.dy2 = ClampOffset(v[7] * 15);
    obj->setId(IdOf(shape.attr("id")));
    if (StyleHas(style, "visibility:hidden")) obj->visible = 0;
    if (const char* alt = shape.attr("alt")) obj->description = Utf8ToKrString(alt);
    // Without the element the object keeps its own default; an empty element counts as true.
    if (data->child("PrintObject") != nullptr) obj->printsWithSheet = FlagOf(data->child("PrintObject")->text.c_str(), true);

    // A picture is given the plain rectangle whatever its type reference says. The empty rectangle
    // passed here is no position; that comes from the anchor.
    KrShape* s = KrShape::create(picture ? 1 : PresetOf(shape), KrRect(0, 0, 0, 0));
    if (s == nullptr) {
      delete obj;
      continue;
    }
    s->m_bOoxmlSource = 0;
    obj->setShape(s);
    if (picture) {
      const XlsxXmlNode* image = shape.child("imagedata");
      const char* rid = image != nullptr ? image->attr("relid") : nullptr;
      // The relationship is looked for under "relid" first, and "id" serves only when that is
      // absent.
      if (rid == nullptr && image != nullptr) rid = image->attr("id");
      const uint32_t id = rid != nullptr ? XlsxCachePicture(cx, book, rid) : 0;
      if (id == 0) {
        // A picture whose image part is missing or no picture is left out.
        delete obj;
        continue;
      }
      obj->setShapeType(xlsSheetObj::kPictureFrame);
      obj->pictureFlag = 1;
      obj->pictureId = id;
      // The picture frame's own fill and outline (an embedded object's
      // frame); the picture shape type itself is neither filled nor stroked.
      ApplyFillAndLine(shape, s, false, false);
      s->picture()->m_nPictureId = id;
      s->picture()->m_nMode = 0;
      s->preparePictures(book->getPictures());
      const char* shapeId = shape.attr("id");
      const auto ole = shapeId != nullptr ? oleByShape.find(shapeId) : oleByShape.end();
      if (ole != oleByShape.end()) {
        obj->oleFlag = 1;
        obj->embedded.part = ole->second->part;
        obj->embedded.progId = ole->second->progId;
        // An object whose relationship named no part keeps its flag and program id but gets no
        // data object.
        if (!obj->embedded.part.empty() && cx.package != nullptr) {
          // A ".bin" part is a compound file holding the native data; any
          // other part is the embedded file itself.
          const std::string& part = obj->embedded.part;
          // The length test must come first: for a name under four characters size() - 4 would
          // wrap round, and compare would throw.
          const bool native = part.size() >= 4 && part.compare(part.size() - 4, 4, ".bin") == 0;
          obj->setOleObject(new OlePackageObject(KrOleObject::kPackagePart, KrOleObject::kNothing, 0, cx.package,
                                                 KrString(part.c_str()), native ? 0 : 3, false));
        }
      }
    } else if (control != xlsControlState::kNone) {
      // A form control draws its own look; its shape stays empty.
      obj->setShapeType(xlsSheetObj::kRect);
      s->m_fill.reset(kFillNone);
      s->m_line.m_nStyle = 0;
      xlsControlState& c = obj->control;
      c.kind = control;
      // The file's number is limited to 0 to 2 before it is narrowed to a byte; otherwise 256
      // would turn into 0.
      c.checked = static_cast<uint8_t>(std::max(0, std::min(IntOf(data, "Checked", 0), 2)));
      c.minimum = IntOf(data, "Min", 0);
      c.maximum = IntOf(data, "Max", 100);
      c.value = IntOf(data, "Val", 0);
      c.horizontal = data->child("Horiz") != nullptr ? 1 : 0;
      c.flat = data->child("NoThreeD") != nullptr || data->child("NoThreeD2") != nullptr ? 1 : 0;
      // Min, Max and Val are stored as read, without comparing them to each other, so this call
      // has to follow all of the assignments.
      c.normalise();
      obj->text.insets[0] = obj->text.insets[2] = 30;
      obj->text.insets[1] = obj->text.insets[3] = 15;
      // The default when the client data gives no TextHAlign: buttons are centred, other controls
      // start at the left.
      const uint8_t across = control == xlsControlState::kButton ? 1 : 0;
      ReadTextBox(shape.child("textbox"), HorizontalOf(data, across), &obj->text);

      // The default is the top for a group box and the middle for other controls; a TextVAlign
      // element overrides both.
      obj->text.anchor = VerticalOf(data, control == xlsControlState::kGroupBox ? 0 : 1);
      obj->text.wrap = control == xlsControlState::kButton || control == xlsControlState::kLabel ? 1 : 0;
      XlsControlLabelSize(&obj->text);
    } else {
      // Plain shapes and text boxes.
      const bool textBox = std::strcmp(type, "Text") == 0 || StyleHas(shape.attr("type"), "_x0000_t202");
      // A reference to type 202 makes PresetOf answer 1, so such a shape has rectangle geometry
      // while the object itself is marked as a text box.
      obj->setShapeType(textBox ? xlsSheetObj::kTextBox : s->presetNumber());
      obj->isTextBoxShape = textBox ? 1 : 0;
      // Unlike a picture frame, a shape that says nothing about it is filled white and outlined in
      // black at 0.75pt.
      ApplyFillAndLine(shape, s, true, true);
      ReadTextBox(shape.child("textbox"), HorizontalOf(data, 0), &obj->text);
      obj->text.anchor = VerticalOf(data, 0);
    }
    // Set after the three paths have joined, since the text is complete only then.
    obj->hasText = obj->text.isEmpty() ? 0 : 1;
    // A refusal ends the whole loop, not just this shape; the count returned covers the objects
    // accepted before it.
    if (!sheet->getObjects()->add(obj)) {
      if (truncated != nullptr) *truncated = true;
      break;
    }
    ++added;
  }
  return added;
}
