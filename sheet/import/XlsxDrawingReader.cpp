/*
 * Turns the drawing, comment and comment-shape parts of a worksheet into sheet objects, working on
 * element trees instead of parser events. XlsxTreeBuilder builds the tree of XlsxXmlNode;
 * XlsxReadDrawing then walks its anchors and ReadObject makes the object of each, going through
 * ReadGroup for nested groups. Lengths arrive in EMU and are kept in twips. Pictures go through
 * CachePicture, which remembers the ids of parts already loaded. XlsxReadComments has to run
 * before XlsxReadCommentShapes, which looks its notes up in the sheet's comment list.
 */
#include "sheet/import/XlsxDrawingReader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/context/KrHeap.h"
#include "common/text/KrUtf8.h"
#include "equation/OmmlMarkup.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrPresetGeometry.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeGeometryData.h"
#include "image/PictureCache.h"
#include "kwp/base/KwpPenStroke.h"
#include "kwp/view/KwpInkContent.h"
#include "officex/docx/DmlColor.h"
#include "officex/docx/DmlEffects.h"
#include "officex/docx/DmlShapeProps.h"
#include "officex/docx/DmlTheme.h"
#include "officex/docx/DocxDrawing.h"
#include "officex/package/OoxmlPictureCache.h"
#include "sheet/import/XlsxReadHelpers.h"
#include "sheet/import/XlsxVmlShapes.h"
#include "sheet/book/xlsBook.h"
#include "sheet/notes/xlsComment.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetObjFactory.h"
#include "storage/KrContainerTimeCheck.h"
#include "xml_parser/OoxmlPackage.h"

// ---- element trees ------------------------------------------------------------------------

const char* XlsxXmlNode::attr(const char* local) const {
  // attrs is a flat list of name, value, name, value; the step of two keeps a value from being
  // taken for a name.
  for (size_t i = 0; i + 1 < attrs.size(); i += 2) {
    if (attrs[i] == local) return attrs[i + 1].c_str();
  }
  return nullptr;
}

int64_t XlsxXmlNode::attrInt(const char* local, int64_t fallback) const {
  // Absent, empty and non-numeric text give the fallback. Digits followed by other text count up
  // to the first other character, so "12pt" reads as 12.
  const char* v = attr(local);
  if (v == nullptr || *v == '\0') return fallback;
  char* end = nullptr;
  const long long n = std::strtoll(v, &end, 10);
  return end == v ? fallback : static_cast<int64_t>(n);
}

const XlsxXmlNode* XlsxXmlNode::child(const char* local) const {
  for (const auto& c : children) {
    if (c->name == local) return c.get();
  }
  return nullptr;
}

const XlsxXmlNode* XlsxXmlNode::path(const char* p) const {
  // Goes down one level per part of the path and takes the first child of that name each time:
  // "blipFill/blip" looks for blip in the first blipFill only and does not try a second one.
  const XlsxXmlNode* n = this;
  std::string part;
  for (const char* s = p;; ++s) {
    if (*s == '/' || *s == '\0') {
      n = n->child(part.c_str());
      if (n == nullptr || *s == '\0') return n;
      part.clear();
    } else {
      part.push_back(*s);
    }
  }
}

std::vector<const char*> XlsxXmlNode::attributeArray() const {
  // The pointers lead into this node's own strings, so the array is good only while the node lives
  // unchanged. Two nulls close it, which ends a reader that steps by pairs as well as one that
  // looks at the value too.
  std::vector<const char*> out;
  for (const std::string& a : attrs) out.push_back(a.c_str());
  out.push_back(nullptr);
  out.push_back(nullptr);
  return out;
}

std::unique_ptr<XlsxXmlNode> XlsxTreeBuilder::nodeOf(const XmlElementInfo* e) {
  auto n = std::make_unique<XlsxXmlNode>();
  n->name = XlsxLocalName(e->name);
  const size_t localAt = static_cast<size_t>(n->name.size());
  const size_t qualified = std::strlen(e->name);
  // For "xdr:sp" the local name has 2 characters of 6, so the first 3 are the prefix. A name
  // without a colon has equal lengths and leaves the prefix empty.
  if (qualified > localAt + 1) n->prefix.assign(e->name, qualified - localAt - 1);
  for (const char* const* a = e->attributes; a != nullptr && a[0] != nullptr; a += 2) {
    n->attrs.emplace_back(XlsxLocalName(a[0]));
    n->attrs.emplace_back(a[1] != nullptr ? a[1] : "");
  }
  return n;
}

// Starts a new tree and makes this builder the element's handler. The always-end flag is needed
// because CallbackEndElement is where text is stored and the stack is popped.
void XlsxTreeBuilder::begin(XmlCallbackFrame* f) {
  root_ = nodeOf(f->element);
  stack_.assign(1, root_.get());
  nodes_ = 1;
  cut_ = false;
  f->binding.handler = this;
  f->flags |= kXmlAlwaysEnd;
}

int32_t XlsxTreeBuilder::CallbackStartElement(XmlCallbackFrame* f) {
  if (root_ == nullptr) {
    // A part read with this builder as its handler: its root starts the tree.
    begin(f);
    return 1;
  }
  // An empty stack with a root present means the tree is finished. In that case, and at the node
  // or depth limit, the element is skipped together with its content, so the stack holds only
  // elements that were added. The depth limit also bounds the recursive readers that walk the tree
  // later.
  if (stack_.empty() || nodes_ >= kMaxNodes || stack_.size() >= kMaxDepth) {
    // Only a limit reached inside the tree marks it as cut; an element after the root's end does
    // not.
    cut_ = cut_ || !stack_.empty();
    f->flags |= kXmlSkip;
    return 1;
  }
  std::unique_ptr<XlsxXmlNode> n = nodeOf(f->element);
  // The parent owns the node and the stack keeps a plain pointer to it. That pointer stays good
  // when the children vector grows, because the vector moves the owners and not the nodes.
  XlsxXmlNode* raw = n.get();
  stack_.back()->children.push_back(std::move(n));
  stack_.push_back(raw);
  ++nodes_;
  f->flags |= kXmlAlwaysEnd;
  return 1;
}

int32_t XlsxTreeBuilder::CallbackEndElement(XmlCallbackFrame* f) {
  if (stack_.empty()) return 1;
  // Text is taken at the end of the element and goes to the top of the stack, so the pop must come
  // after it.
  if (f->element->text != nullptr && f->element->textLength > 0) {
    stack_.back()->text.assign(f->element->text, static_cast<size_t>(f->element->textLength));
  }
  stack_.pop_back();
  return 1;
}

// ---- small conversions --------------------------------------------------------------------

int64_t XlsxEmuToTwips(int64_t emu) {
  // 1440 / 914400 = 1 / 635.
  if (emu >= 0) return (emu + 317) / 635;
  return -((-emu + 317) / 635);
}

std::string XlsxResolveThemeFont(const char* name, const DmlTheme* theme) {
  if (name == nullptr) return std::string();
  // A theme name has the form "+mn-lt": plus, two letters for the collection, a dash, two for the
  // script. Other names are faces in their own right and come back unchanged. A name of this form
  // that cannot be resolved gives an empty string, which ReadText replaces with the body font.
  if (name[0] != '+' || std::strlen(name) != 6 || name[3] != '-') return name;
  if (theme == nullptr) return std::string();
  const bool major = std::strncmp(name + 1, "mj", 2) == 0;
  if (!major && std::strncmp(name + 1, "mn", 2) != 0) return std::string();
  const DmlTheme::FontCollection& fonts = major ? theme->major() : theme->minor();
  const char* script = name + 4;
  if (std::strcmp(script, "lt") == 0) return fonts.latin;
  if (std::strcmp(script, "ea") == 0) return fonts.eastAsian;
  if (std::strcmp(script, "cs") == 0) return fonts.complex;
  return std::string();
}

int32_t XlsxHyperlinkKind(const std::string& t, std::string* address, std::string* location) {
  address->clear();
  location->clear();
  auto starts = [&t](const char* p) { return t.compare(0, std::strlen(p), p) == 0; };
  if (starts("http://")) {
    *address = t;
    return 3;
  }
  if (starts("file:///")) {
    *address = t.substr(8);
    return 7;
  }
  if (starts("mailto:")) {
    *address = t;
    return 15;
  }
  if (starts("tel:")) {
    *address = t;
    return 31;
  }
  const size_t hash = t.find('#');
  // "#Sheet2!A1" gives the location "Sheet2!A1" and leaves the address empty.
  if (hash != std::string::npos) {
    *location = t.substr(hash + 1);
    return 32;
  }
  *address = t;
  return 1;
}

namespace {

// Limits a 64-bit length to 2^30 twips either way, so that a huge coordinate in the file is cut
// instead of wrapping when it is narrowed.
int32_t ClampTwips(int64_t v) {
  return static_cast<int32_t>(std::max<int64_t>(-(int64_t{1} << 30), std::min<int64_t>(v, int64_t{1} << 30)));
}

// An offset inside a cell is stored in 16 bits and cannot be negative; values outside 0 to 32767
// move to the nearer end.
int16_t ClampOffset(int64_t v) {
  return static_cast<int16_t>(std::max<int64_t>(0, std::min<int64_t>(v, 32767)));
}

KrString FromUtf8(const std::string& s) { return Utf8ToKrString(s.c_str(), static_cast<int32_t>(s.size())); }

std::u16string Utf8ToU16(const std::string& s) {
  KrString k = FromUtf8(s);
  // The length is passed along so that the copy does not depend on a terminator; a string without
  // a buffer gives an empty result.
  const auto* u = reinterpret_cast<const char16_t*>(k.unicode());
  return u != nullptr ? std::u16string(u, static_cast<size_t>(k.length())) : std::u16string();
}

// A transform as written, still in EMU apart from the rotation in whole degrees. has tells a
// missing element from one at the origin without size, and hasChild does the same for a group's
// child space.
struct Xfrm {
  bool has = false;
  int64_t x = 0, y = 0, cx = 0, cy = 0;
  bool hasChild = false;
  int64_t chx = 0, chy = 0, chcx = 0, chcy = 0;
  int32_t rotation = 0;
  bool flipH = false, flipV = false;
};

Xfrm ReadXfrm(const XlsxXmlNode* xfrm) {
  Xfrm out;
  if (xfrm == nullptr) return out;
  out.has = true;
  if (const XlsxXmlNode* off = xfrm->child("off")) {
    out.x = off->attrInt("x", 0);
    out.y = off->attrInt("y", 0);
  }
  if (const XlsxXmlNode* ext = xfrm->child("ext")) {
    out.cx = std::max<int64_t>(0, ext->attrInt("cx", 0));
    out.cy = std::max<int64_t>(0, ext->attrInt("cy", 0));
  }
  const XlsxXmlNode* choff = xfrm->child("chOff");
  const XlsxXmlNode* chext = xfrm->child("chExt");
  // The child space counts only with both its origin and its extent; with one of them missing
  // ReadGroup uses the group's own box.
  if (choff != nullptr && chext != nullptr) {
    out.hasChild = true;
    out.chx = choff->attrInt("x", 0);
    out.chy = choff->attrInt("y", 0);
    out.chcx = std::max<int64_t>(0, chext->attrInt("cx", 0));
    out.chcy = std::max<int64_t>(0, chext->attrInt("cy", 0));
  }
  // Angles come in 60000ths of a degree and the fraction is cut. A turn of -5400000 gives -90,
  // which the two steps below bring into 0 to 359 as 270.
  int64_t rot = xfrm->attrInt("rot", 0) / 60000;
  rot %= 360;
  if (rot < 0) rot += 360;
  out.rotation = static_cast<int32_t>(rot);
  out.flipH = XlsxReadBool(xfrm->attr("flipH"));
  out.flipV = XlsxReadBool(xfrm->attr("flipV"));
  return out;
}

KrRect TwipsRect(int64_t x, int64_t y, int64_t cx, int64_t cy) {
  const int32_t l = ClampTwips(XlsxEmuToTwips(x)), t = ClampTwips(XlsxEmuToTwips(y));
  // The size is rounded on its own and added to the rounded corner. Objects of equal size in the
  // file thus stay equal in twips wherever they lie, which rounding the far corner would not
  // ensure.
  return KrRect(l, t, ClampTwips(int64_t{l} + XlsxEmuToTwips(cx)), ClampTwips(int64_t{t} + XlsxEmuToTwips(cy)));
}

// The first colour element under `holder` (solidFill, a style reference, a
// gradient stop), resolved; alpha 0..255.
bool ResolveColour(const XlsxXmlNode* holder, const DmlTheme* theme, uint32_t* out, int32_t* alpha) {
  if (holder == nullptr) return false;
  // Children that are not colours are passed over, so the holder may have other elements before
  // its colour.
  for (const auto& c : holder->children) {
    // The tree keeps local names while DmlColor is handed qualified ones, so the prefix is put
    // back. The string and the array must live as long as info, which only points to them.
    const std::string qualified = "a:" + c->name;
    std::vector<const char*> attrs = c->attributeArray();
    XmlElementInfo info{qualified.c_str(), attrs.data(), nullptr, 0};
    DmlColor colour;
    if (!colour.readColour(&info)) continue;
    int32_t a = 255;
    for (const auto& t : c->children) {
      if (t->name == "alpha") {
        // Opacity is kept apart from the colour: 50000 of 100000 gives 127 of 255. The other
        // children are handed to the colour as transforms, in their order in the file.
        a = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(t->attrInt("val", 100000), 100000)) * 255 / 100000);
        continue;
      }
      const std::string tq = "a:" + t->name;
      std::vector<const char*> ta = t->attributeArray();
      XmlElementInfo ti{tq.c_str(), ta.data(), nullptr, 0};
      colour.readTransform(&ti);
    }
    // The first colour found decides. If it does not resolve, later siblings are not tried and the
    // caller's alpha is left as it was.
    if (!colour.resolve(theme, out)) return false;
    if (alpha != nullptr) *alpha = a;
    return true;
  }
  return false;
}

int32_t DashStyle(const char* v) {
  static const struct {
    const char* name;
    int32_t style;
  } kDashes[] = {{"dash", 5},    {"dashDot", 6},    {"dot", 2},           {"lgDash", 8},
                 {"lgDashDot", 9}, {"lgDashDotDot", 10}, {"solid", 1}, {"sysDash", 4},
                 {"sysDashDot", 6}, {"sysDashDotDot", 11}, {"sysDot", 2}};
  // Without a value, or with one not in the table, the line is solid.
  if (v == nullptr) return 1;
  for (const auto& d : kDashes) {
    if (std::strcmp(v, d.name) == 0) return d.style;
  }
  return 1;
}

int32_t LineEndKind(const XlsxXmlNode* end) { return end != nullptr ? DmlLineEndKind(end->attr("type")) : 0; }

// The width and length classes of a line end; an end without them is of
// medium width and length.
int32_t LineEndSize(const XlsxXmlNode* end) {
  return end != nullptr ? DmlLineEndSize(end->attr("w"), end->attr("len")) : 0;
}

// Loads the image part named by a relationship of the drawing part into the
// workbook's picture cache: its id, 0 when the part is missing or no picture.
uint32_t CachePicture(const XlsxDrawingContext& cx, xlsBook* book, const char* rid) {
  // The answer 0 stands for "no picture" throughout, and callers test for it before they use an
  // id.
  if (cx.package == nullptr || book == nullptr || rid == nullptr || *rid == '\0') return 0;
  KrString path;
  // The relationship is resolved against the drawing part, so the same rid in another drawing may
  // name another picture. The map is therefore keyed by the part's path, with leading slashes
  // removed.
  cx.package->getImagePathById(&path, cx.drawingPart.c_str(), rid);
  std::string name;
  KrAppendUtf16AsUtf8(&name, reinterpret_cast<const uint16_t*>(path.unicode()), static_cast<size_t>(path.length()));
  while (!name.empty() && name[0] == '/') name.erase(0, 1);
  if (name.empty()) return 0;
  const auto known = cx.pictures.find(name);
  // A part that gave 0 is remembered as well and is not tried again. The map holds ids of one
  // workbook's cache, so a context must not be shared between workbooks.
  if (known != cx.pictures.end()) return known->second;
  const uint32_t id = OoxmlCachePartPicture(book->getPictures(), cx.package, path);
  // Past this size the map stops growing; pictures still load, but their ids are no longer
  // remembered.
  if (cx.pictures.size() < 100000) cx.pictures[name] = id;
  return id;
}

// Tries the fills of the shape's own properties in a fixed order and returns at the first one
// present; the style reference is used only when there is none. An own fill that cannot be read
// mostly ends as no fill, and the solid fill alone falls back to the colour of the style.
void ApplyFill(const XlsxXmlNode* spPr, const XlsxXmlNode* style, const XlsxDrawingContext& cx, xlsBook* book,
               KrShape* shape) {
  uint32_t c = 0;
  int32_t alpha = 255;
  if (spPr != nullptr) {
    if (spPr->child("noFill") != nullptr) {
      shape->m_fill.reset(kFillNone);
      return;
    }
    if (const XlsxXmlNode* solid = spPr->child("solidFill")) {
      // A colour that does not resolve gives way to the style reference's.
      const XlsxXmlNode* ref = style != nullptr ? style->child("fillRef") : nullptr;
      if (ResolveColour(solid, cx.theme, &c, &alpha) || ResolveColour(ref, cx.theme, &c, &alpha)) {
        shape->m_fill.reset(kFillSolid);
        shape->m_fill.setColor(c);
        shape->m_fill.m_nAlpha = alpha;
      } else {
        shape->m_fill.reset(kFillNone);
      }
      return;
    }
    if (const XlsxXmlNode* grad = spPr->child("gradFill")) {
      const XlsxXmlNode* list = grad->child("gsLst");
      std::vector<std::pair<int32_t, uint32_t>> stops;
      for (size_t i = 0; list != nullptr && i < list->children.size() && stops.size() < 64; ++i) {
        const XlsxXmlNode* gs = list->children[i].get();
        if (gs->name != "gs" || !ResolveColour(gs, cx.theme, &c, nullptr)) continue;
        const int64_t pos = std::max<int64_t>(0, std::min<int64_t>(gs->attrInt("pos", 0), 100000));
        // Stops are placed in percent of the way.
        stops.emplace_back(static_cast<int32_t>((pos + 500) / 1000), c);
      }
      // A gradient needs two colours: without stops there is no fill, and a single stop is shown
      // as a solid fill.
      if (stops.empty()) {
        shape->m_fill.reset(kFillNone);
      } else if (stops.size() == 1) {
        shape->m_fill.reset(kFillSolid);
        shape->m_fill.setColor(stops[0].second);
      } else {
        // Stops may be listed in any order in the file. Sorting comes first because the front and
        // back colours below are taken from the two ends.
        std::sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        shape->m_fill.reset(kFillGradient);
        for (const auto& s : stops) shape->m_fill.addGradientStop(static_cast<uint8_t>(s.first), s.second, 0, 0);
        shape->m_fill.m_nGradientStyle = 60;
        const XlsxXmlNode* lin = grad->child("lin");
        // An angle of 5400000 gives 90 degrees, which is also the direction used without a lin
        // element.
        shape->m_fill.m_nAngle = lin != nullptr ? static_cast<int32_t>((lin->attrInt("ang", 0) / 60000) % 360) : 90;
        if (const XlsxXmlNode* path = grad->child("path")) {
          // Circles or rectangles growing from the focus.
          int32_t sides[4];
          shape->m_fill.setPathGradient(path->attr("path"), KrFillFormat::readFillToRect(path->child("fillToRect"), sides));
        }
        shape->m_fill.m_crColor = stops.front().second;
        shape->m_fill.m_crBackColor = stops.back().second;
      }
      return;
    }
    if (const XlsxXmlNode* patt = spPr->child("pattFill")) {
      // A hatch: the pattern's dots in its foreground colour on its
      // background (black and white where the pattern names none, as the
      // slides' reader takes them); an unknown preset shows its foreground.
      uint32_t back = 0xFFFFFF;
      const bool fore = ResolveColour(patt->child("fgClr"), cx.theme, &c, &alpha);
      const bool ground = ResolveColour(patt->child("bgClr"), cx.theme, &back, nullptr);
      const int32_t pattern = KrHatchPatternFromPreset(patt->attr("prst"));
      // One missing colour is replaced by black or white below, but a pattern with neither colour
      // is treated as no fill.
      if (!fore && !ground) {
        shape->m_fill.reset(kFillNone);
      } else if (pattern < 1) {
        shape->m_fill.reset(fore ? kFillSolid : kFillNone);
        if (fore) shape->m_fill.setColor(c);
      } else {
        shape->m_fill.reset(kFillPattern);
        shape->m_fill.setPattern(pattern);
        shape->m_fill.setColor(fore ? c : 0x000000);
        shape->m_fill.setBackColor(back);
        shape->m_fill.m_nAlpha = alpha;
      }
      return;
    }
    if (const XlsxXmlNode* blip = spPr->path("blipFill/blip")) {
      const uint32_t id = CachePicture(cx, book, blip->attr("embed"));
      shape->m_fill.reset(id != 0 ? kFillPicture : kFillNone);
      if (id != 0) {
        shape->m_fill.picture()->m_nPictureId = id;
        // A tiled picture repeats at its own size.
        shape->m_fill.picture()->m_bTiled = spPr->path("blipFill/tile") != nullptr ? 1 : 0;
        // Runs after the id is set and needs the workbook's pictures, where CachePicture has put
        // the part.
        shape->preparePictures(book->getPictures());
      }
      return;
    }
  }
  const XlsxXmlNode* ref = style != nullptr ? style->child("fillRef") : nullptr;
  const int64_t idx = ref != nullptr ? ref->attrInt("idx", 0) : 0;
  // Indexes 0 and 1000 both mean no fill in a style reference, and a reference without a usable
  // colour counts as none too.
  if (idx > 0 && idx != 1000 && ResolveColour(ref, cx.theme, &c, &alpha)) {
    // The theme's fill style of that index, in the reference's colour; a
    // theme picture names a part of the theme, so the colour stands for it.
    DmlFill themed;
    const DocxDrawingNode* entry = cx.theme != nullptr ? cx.theme->fillStyleFor(idx) : nullptr;
    if (entry != nullptr) {
      // While scope lives, the theme's placeholder colour stands for the reference's colour, so it
      // must be made before the fill is read and last until that is done. A failed read is put
      // back to unset, which ends in the plain solid fill with c.
      const DmlTheme::Placeholder scope(cx.theme, c);
      if (!DmlReadFillElement(*entry, cx.theme, &themed)) themed.kind = DmlFill::kUnset;
    }
    if (themed.kind == DmlFill::kGradient && themed.stops.size() >= 2) {
      shape->m_fill.reset(kFillGradient);
      for (const DmlFill::Stop& stop : themed.stops)
        shape->m_fill.addGradientStop(static_cast<uint8_t>(std::clamp(stop.position, 0, 100)), stop.colour, 0, 0);
      shape->m_fill.m_nGradientStyle = 60;
      shape->m_fill.m_nAngle = themed.angle;
      if (!themed.path.empty())
        shape->m_fill.setPathGradient(themed.path.c_str(), themed.hasFillToRect ? themed.fillToRect : nullptr);
      shape->m_fill.m_crColor = themed.stops.front().colour;
      shape->m_fill.m_crBackColor = themed.stops.back().colour;
    } else if (themed.kind == DmlFill::kPattern) {
      shape->m_fill.reset(kFillPattern);
      shape->m_fill.setPattern(themed.pattern);
      shape->m_fill.setColor(themed.colour);
      shape->m_fill.setBackColor(themed.backColour);
    } else if (themed.kind == DmlFill::kNone) {
      shape->m_fill.reset(kFillNone);
    } else {
      // Reached for a solid theme style and for whatever gave nothing usable, such as a gradient
      // with fewer than two stops; the latter shows the reference's own colour.
      shape->m_fill.reset(kFillSolid);
      shape->m_fill.setColor(themed.kind == DmlFill::kSolid ? themed.colour : c);
    }
  } else {
    shape->m_fill.reset(kFillNone);
  }
}

// An element of the drawing as the DrawingML effect readers take it
// (qualified names, attributes, children); deeper than `depth` levels the
// children are left out.
std::unique_ptr<DocxDrawingNode> ToDrawingNode(const XlsxXmlNode& n, int32_t depth) {
  auto out = std::make_unique<DocxDrawingNode>();
  // The prefix is joined to the name again, since the nodes handed to the DrawingML readers carry
  // qualified names, unlike this tree.
  out->node.name = n.prefix.empty() ? n.name : n.prefix + ":" + n.name;
  for (size_t i = 0; i + 1 < n.attrs.size(); i += 2) out->node.attributes.emplace_back(n.attrs[i], n.attrs[i + 1]);
  out->text = n.text;
  // At depth 0 the node itself is still copied with its text and attributes, which bounds the
  // recursion by the depth passed in.
  if (depth > 0) {
    for (const auto& c : n.children) out->children.push_back(ToDrawingNode(*c, depth - 1));
  }
  return out;
}

// The shape's DrawingML effects: its own effect list, else the theme's
// effect style its style reference names (in the reference's colour).
void ApplyEffects(const XlsxXmlNode* spPr, const XlsxXmlNode* style, const XlsxDrawingContext& cx, bool picture,
                  KrShape* shape) {
  // Effect lists are a few levels deep: effect, colour, colour changes.
  constexpr int32_t kEffectDepth = 8;
  DmlEffects effects;
  const XlsxXmlNode* list = spPr != nullptr ? spPr->child("effectLst") : nullptr;
  if (list == nullptr && spPr != nullptr) list = spPr->child("effectDag");
  // An effect list that is present but empty also takes this branch. It then yields no effects and
  // so switches off the theme's effect style, which a missing list would let through.
  if (list != nullptr) {
    DmlReadEffects(ToDrawingNode(*list, kEffectDepth).get(), cx.theme, picture, &effects);
  } else {
    const XlsxXmlNode* ref = style != nullptr ? style->child("effectRef") : nullptr;
    const int64_t idx = ref != nullptr ? ref->attrInt("idx", 0) : 0;
    uint32_t placeholder = 0;
    // Without a positive index and a resolved colour there is no theme style to apply.
    if (idx <= 0 || !ResolveColour(ref, cx.theme, &placeholder, nullptr)) return;
    DmlReadEffectStyle(cx.theme, idx, placeholder, &effects);
  }
  if (effects.any()) DmlApplyEffects(effects, shape);
}

// The shape's 3-D scene and body (bevels, extrusion, camera).
void Apply3D(const XlsxXmlNode* spPr, const XlsxDrawingContext& cx, KrShape* shape) {
  if (spPr == nullptr || (spPr->child("scene3d") == nullptr && spPr->child("sp3d") == nullptr)) return;
  // A scene is a few levels deep: camera, rotation; body, bevels, colours.
  constexpr int32_t k3DDepth = 6;
  Dml3D threeD;
  // The whole property element is converted, not just the two children, because the scene and the
  // body are read together from their common parent.
  DmlRead3D(ToDrawingNode(*spPr, k3DDepth).get(), cx.theme, &threeD);
  DmlApply3D(threeD, shape);
}

// Builds the outline in layers: defaults, then the theme style named by the reference, then the
// shape's own ln element. A value missing in one layer stays as the layer before left it.
// Attributes such as compound kind, cap and corners are written only for a line that turns out
// visible.
void ApplyLine(const XlsxXmlNode* spPr, const XlsxXmlNode* style, const XlsxDrawingContext& cx, KrShape* shape,
               bool textBox) {
  bool visible = false;
  uint32_t colour = 0;
  int64_t width = 9525;
  const XlsxXmlNode* ref = style != nullptr ? style->child("lnRef") : nullptr;
  const int64_t idx = ref != nullptr ? ref->attrInt("idx", 0) : 0;
  uint32_t c = 0;
  // The theme's line style the reference names gives what the shape's own
  // line leaves out (its width, dash and compound kind, or no line at all).
  const DocxDrawingNode* themed = nullptr;
  if (idx > 0 && idx != 1000 && ResolveColour(ref, cx.theme, &c, nullptr)) {
    // A style alone does not give a text box an outline; it shows one only when its own ln names a
    // colour. The style's colour and width are still kept as defaults for that case.
    visible = !textBox;
    colour = c;
    themed = cx.theme != nullptr ? cx.theme->formatStyle(DmlTheme::kLineStyles, idx) : nullptr;
    // Widths for the first, second and further line styles, 15, 40 and 60 twips, used when the
    // theme entry is missing or gives no valid width.
    width = idx == 1 ? 9525 : idx == 2 ? 25400 : 38100;
    if (themed != nullptr) {
      const int64_t w = themed->attrInt("w", -1);
      if (w >= 0 && w <= 20116800) width = w;
    }
  }
  const XlsxXmlNode* ln = spPr != nullptr ? spPr->child("ln") : nullptr;
  const bool ownFill = ln != nullptr && (ln->child("noFill") != nullptr || ln->child("solidFill") != nullptr ||
                                         ln->child("gradFill") != nullptr || ln->child("pattFill") != nullptr);
  // The theme entry may say "no line", but a fill in the shape's own ln overrules that. Children
  // of the theme's nodes are looked up with their prefix, children of this tree without it.
  if (themed != nullptr && !ownFill && themed->child("a:noFill") != nullptr) visible = false;
  int32_t dash = 1;
  const char* themedCompound = nullptr;
  if (themed != nullptr) {
    if (const DocxDrawingNode* d = themed->child("a:prstDash")) dash = DashStyle(d->attr("val"));
    themedCompound = themed->attr("cmpd");
  }
  if (ln != nullptr) {
    const int64_t w = ln->attrInt("w", -1);
    // A missing width reads as -1 and fails the test like one out of range, so the style's width
    // stays.
    if (w >= 0 && w <= 20116800) width = w;
    if (ln->child("noFill") != nullptr) {
      visible = false;
    } else if (const XlsxXmlNode* solid = ln->child("solidFill")) {
      // If the colour does not resolve, visibility and colour stay as the style set them; the line
      // is not hidden.
      if (ResolveColour(solid, cx.theme, &c, nullptr)) {
        visible = true;
        colour = c;
      }
    } else if (const XlsxXmlNode* grad = ln->child("gradFill")) {
      // The line takes one colour, so a gradient is represented by its first stop.
      const XlsxXmlNode* gs = grad->path("gsLst/gs");
      if (ResolveColour(gs, cx.theme, &c, nullptr)) {
        visible = true;
        colour = c;
      }
    }
    // An own dash element replaces the theme's dash even when its value is unknown, because
    // DashStyle then answers solid.
    if (const XlsxXmlNode* d = ln->child("prstDash")) dash = DashStyle(d->attr("val"));
  }
  if (!visible) {
    // Style 0 is the invisible line; the return leaves the other line fields untouched.
    shape->m_line.m_nStyle = 0;
    return;
  }
  shape->m_line.m_nStyle = static_cast<uint8_t>(dash);
  if (ln != nullptr || themed != nullptr) {
    // Double, thick-thin, thin-thick and triple lines; single otherwise.
    const char* cmpd = ln != nullptr ? ln->attr("cmpd") : nullptr;
    if (cmpd == nullptr) cmpd = themedCompound;
    shape->m_line.m_nCompound = static_cast<uint8_t>(cmpd == nullptr                      ? 1
                                                     : std::strcmp(cmpd, "dbl") == 0       ? 2
                                                     : std::strcmp(cmpd, "thickThin") == 0 ? 3
                                                     : std::strcmp(cmpd, "thinThick") == 0 ? 4
                                                     : std::strcmp(cmpd, "tri") == 0       ? 5
                                                                                           : 1);
    // Round and square caps; flat otherwise.
    const char* cap = ln != nullptr ? ln->attr("cap") : nullptr;
    if (cap == nullptr && themed != nullptr) cap = themed->attr("cap");
    if (cap != nullptr)
      shape->m_line.m_nCap = static_cast<uint16_t>(std::strcmp(cap, "rnd") == 0 ? 2 : std::strcmp(cap, "sq") == 0 ? 1 : 0);
    // Bevelled, mitred or round corners, in that order; none keeps the default.
    int32_t join = 0;
    if (ln != nullptr)
      join = ln->child("bevel") != nullptr ? 4 : ln->child("miter") != nullptr ? 1 : ln->child("round") != nullptr ? 3 : 0;
    if (join == 0 && themed != nullptr)
      join = themed->child("a:bevel") != nullptr   ? 4
             : themed->child("a:miter") != nullptr ? 1
             : themed->child("a:round") != nullptr ? 3
                                                   : 0;
    if (join != 0) shape->m_line.m_nJoin = static_cast<uint16_t>(join);
  }
  shape->m_line.m_crColor = colour;
  // A line thinner than half a twip would round to 0, so a visible line gets at least 1. A width
  // of 6350 gives 10 twips.
  shape->m_line.m_nWidth = std::max<int32_t>(1, static_cast<int32_t>(XlsxEmuToTwips(width)));
  shape->m_line.m_bHasWidth = 1;
  if (ln != nullptr) {
    const XlsxXmlNode* headEnd = ln->child("headEnd");
    const XlsxXmlNode* tailEnd = ln->child("tailEnd");
    const int32_t head = LineEndKind(headEnd), tail = LineEndKind(tailEnd);
    if (head != 0 || tail != 0) {
      shape->m_line.setEndKinds(head, tail);
      // Without its size an arrowhead is not drawn at all.
      shape->m_line.setStartSize(head != 0 ? LineEndSize(headEnd) : 0);
      shape->m_line.setEndSize(tail != 0 ? LineEndSize(tailEnd) : 0);
    }
  }
}

void ReadText(const XlsxXmlNode* txBody, const XlsxXmlNode* style, const XlsxDrawingContext& cx,
              xlsShapeText* out) {
  if (txBody == nullptr) return;
  uint32_t defaultColour = 0;
  bool hasDefault = false;
  // The body centred across: every paragraph centres.
  bool centred = false;
  // The colour of the style's font reference is the default for runs; it comes before a
  // paragraph's default and after a run's own colour.
  if (style != nullptr) hasDefault = ResolveColour(style->child("fontRef"), cx.theme, &defaultColour, nullptr);
  if (const XlsxXmlNode* body = txBody->child("bodyPr")) {
    static const char* const kInsets[4] = {"lIns", "tIns", "rIns", "bIns"};
    for (int i = 0; i < 4; ++i) {
      const int64_t v = body->attrInt(kInsets[i], -1);
      // A missing inset reads as -1 and, like one out of range, leaves the value already in out.
      // An inset of 91440 becomes 144 twips.
      if (v >= 0 && v <= 51206400) out->insets[i] = static_cast<int32_t>(XlsxEmuToTwips(v));
    }
    const char* anchor = body->attr("anchor");
    // Justified and distributed blocks sit in the middle.
    if (anchor != nullptr)
      out->anchor = std::strcmp(anchor, "b") == 0                                                   ? 2
                    : std::strcmp(anchor, "t") == 0                                                 ? 0
                    : std::strcmp(anchor, "ctr") == 0 || std::strcmp(anchor, "dist") == 0 ||
                              std::strcmp(anchor, "just") == 0
                        ? 1
                        : 0;
    centred = XlsxReadBool(body->attr("anchorCtr"));
    const char* wrap = body->attr("wrap");
    // Text wraps unless the attribute says "none", so a body without the attribute wraps.
    out->wrap = wrap != nullptr && std::strcmp(wrap, "none") == 0 ? 0 : 1;
    const char* vert = body->attr("vert");
    out->vertical = XlsxVerticalTextKind(vert);
    // A body turned a quarter either way runs as turned text. The turn is
    // taken in whole degrees and only within a quarter either way: 270
    // degrees is no turn, not a quarter back.
    int64_t turn = body->attrInt("rot", 0) / 60000;
    if (turn < -90 || turn > 90) turn = 0;
    // The turn counts only for text that still runs across; a direction given by vert wins. The
    // division above cuts fractions, so 5430000, or 90.5 degrees, is still a quarter turn.
    if (out->vertical == xlsShapeText::kAcross && turn == 90) out->vertical = xlsShapeText::kTurnedRight;
    if (out->vertical == xlsShapeText::kAcross && turn == -90) out->vertical = xlsShapeText::kTurnedLeft;
  }
  // These totals run over the whole body, not over one paragraph, and so limit the text of the
  // shape altogether.
  size_t units = 0, runs = 0;
  // A run without a face of its own takes the theme's minor (body) font;
  // without a theme, the workbook's default font.
  const std::string bodyFace = XlsxResolveThemeFont("+mn-lt", cx.theme);
  for (const auto& p : txBody->children) {
    if (p->name != "p") continue;
    if (out->paragraphs.size() >= xlsShapeText::kMaxParagraphs) break;
    xlsShapeParagraph para;
    // The paragraph's default colour, for runs that have none of their own
    // when the shape's style gives none either.
    uint32_t paraColour = 0;
    bool hasParaColour = false;
    if (const XlsxXmlNode* pPr = p->child("pPr")) {
      const char* algn = pPr->attr("algn");
      if (algn != nullptr) {
        // Left, right and the two justified forms by name; "ctr", "dist"
        // and any other value centre the paragraph.
        para.align = std::strcmp(algn, "l") == 0 ? 0 : std::strcmp(algn, "r") == 0 ? 2
                     : (std::strcmp(algn, "just") == 0 || std::strcmp(algn, "justLow") == 0)
                         ? 3
                         : 1;
      }
      if (const XlsxXmlNode* def = pPr->child("defRPr")) {
        // Its colour only: a run without a size of its own is 11 points.
        hasParaColour = ResolveColour(def->child("solidFill"), cx.theme, &paraColour, nullptr);
      }
    }
    for (const auto& r : p->children) {
      const bool isBreak = r->name == "br";
      if (r->name != "r" && r->name != "fld" && !isBreak) continue;
      // Leaves the run loop only: later paragraphs are still added, without runs, and keep their
      // line count. The test comes before a run is added, so the last run may carry the total past
      // the limit.
      if (runs >= xlsShapeText::kMaxRuns || units >= xlsShapeText::kMaxUnits) break;
      xlsShapeTextRun run;
      run.hasColour = hasDefault || hasParaColour ? 1 : 0;
      run.colour = hasDefault ? defaultColour : paraColour;
      if (const XlsxXmlNode* rPr = r->child("rPr")) {
        const int64_t sz = rPr->attrInt("sz", 0);
        // Sizes come in hundredths of a point and a twip is a twentieth, hence the division by 5:
        // 1800, or 18 points, gives 360. A missing or extreme size leaves the run's default.
        if (sz >= 100 && sz <= 400000) run.sizeTwips = static_cast<int32_t>(sz / 5);
        run.bold = XlsxReadBool(rPr->attr("b")) ? 1 : 0;
        run.italic = XlsxReadBool(rPr->attr("i")) ? 1 : 0;
        const char* u = rPr->attr("u");
        // Double (2), any other line single (1).
        run.underline = u == nullptr || std::strcmp(u, "none") == 0 ? 0 : std::strcmp(u, "dbl") == 0 ? 2 : 1;
        const char* strike = rPr->attr("strike");
        run.strikeout = strike != nullptr && (std::strcmp(strike, "sngStrike") == 0 || std::strcmp(strike, "dblStrike") == 0);
        // An outer shadow as the run's first effect shades the letters in
        // its colour (themed colours need the workbook's theme).
        const XlsxXmlNode* effects = rPr->child("effectLst");
        const XlsxXmlNode* first = effects != nullptr && !effects->children.empty() ? effects->children.front().get() : nullptr;
        uint32_t shade = 0;
        if (first != nullptr && first->name == "outerShdw" && cx.theme != nullptr &&
            ResolveColour(first, cx.theme, &shade, nullptr))
          run.shadowColour = static_cast<int32_t>(shade & 0xFFFFFF);
        uint32_t c = 0;
        if (ResolveColour(rPr->child("solidFill"), cx.theme, &c, nullptr)) {
          run.hasColour = 1;
          run.colour = c;
        }
        if (const XlsxXmlNode* latin = rPr->child("latin")) {
          if (const char* face = latin->attr("typeface")) run.face = XlsxResolveThemeFont(face, cx.theme);
        }
      }
      // Covers a run without a face and one whose theme name did not resolve.
      if (run.face.empty()) run.face = bodyFace;
      if (isBreak) {
        run.text = u"\n";
      } else if (const XlsxXmlNode* t = r->child("t")) {
        // A field is read like a run, from the text saved in its t child.
        run.text = Utf8ToU16(t->text);
      }
      if (r->name == "fld") {
        // A slide number saved as anything but digits stands for a number
        // a sheet never gives it.
        const char* type = r->attr("type");
        if (type != nullptr && std::strcmp(type, "slidenum") == 0 &&
            (run.text.empty() || run.text.back() < u'0' || run.text.back() > u'9')) {
          run.text = u"*";
        }
      }
      // Counted after a slide number may have been replaced, so the total matches the text that is
      // stored.
      units += run.text.size();
      ++runs;
      para.runs.push_back(std::move(run));
    }
    // Comes last so that centring the body overrules the paragraph's own alignment.
    if (centred) para.align = 1;
    out->paragraphs.push_back(std::move(para));
  }
}

// The element written back as markup. Attributes were kept by local name:
// those of math (and word-processing) elements are qualified again.
void AppendMarkup(const XlsxXmlNode& n, std::string* out) {
  const std::string name = n.prefix.empty() ? n.name : n.prefix + ":" + n.name;
  // An attribute val of an m element is written as m:val again. For other prefixes the name stays
  // bare, as the tree no longer knows whether it had a prefix.
  const bool qualify = n.prefix == "m" || n.prefix == "w";
  *out += '<';
  *out += name;
  for (size_t i = 0; i + 1 < n.attrs.size(); i += 2) {
    *out += ' ';
    if (qualify) *out += n.prefix + ":";
    *out += n.attrs[i];
    *out += "=\"";
    OmmlAppendEscaped(out, n.attrs[i + 1]);
    *out += '"';
  }
  *out += '>';
  // Text and attribute values are escaped again, because the parser handed them over decoded and a
  // bare '<' or '&' would spoil the markup.
  OmmlAppendEscaped(out, n.text);
  for (const auto& c : n.children) AppendMarkup(*c, out);
  *out += "</";
  *out += name;
  *out += '>';
}

// The first equation (a14:m) of a text body's paragraphs, or null.
std::shared_ptr<OmmlEquation> ReadEquation(const XlsxXmlNode* txBody) {
  if (txBody == nullptr) return nullptr;
  for (const auto& p : txBody->children) {
    if (p->name != "p") continue;
    for (const auto& m : p->children) {
      if (m->name != "m") continue;
      for (const auto& e : m->children) {
        // The first element of either name decides the result, which is null if the markup gives
        // no equation. Text runs in the same paragraph are read separately by ReadText.
        if (e->name != "oMathPara" && e->name != "oMath") continue;
        std::string markup;
        AppendMarkup(*e, &markup);
        return std::shared_ptr<OmmlEquation>(OmmlEquationFromMarkup(markup, 19).release());
      }
    }
  }
  return nullptr;
}

// The non-visual properties: id, name, description, hidden, hyperlink.
void ReadNonVisual(const XlsxXmlNode& n, const XlsxDrawingContext& cx, xlsSheetObj* obj) {
  const XlsxXmlNode* nv = nullptr;
  for (const auto& c : n.children) {
    // The wrapper is named after the kind of object (nvSpPr, nvPicPr, nvGrpSpPr and so on), so it
    // is found by its first two letters; the length test keeps a bare "nv" out.
    if (c->name.size() > 2 && c->name.compare(0, 2, "nv") == 0) {
      nv = c.get();
      break;
    }
  }
  if (nv == nullptr) return;
  if (const XlsxXmlNode* c = nv->child("cNvPr")) {
    const int64_t id = c->attrInt("id", 0);
    // The id is a 32-bit number and others become 0. XlsxApplyInk finds the strokes of a pen
    // drawing by this id, so it has to be set before that call.
    obj->setId(static_cast<uint32_t>(id >= 0 && id <= 0xFFFFFFFFLL ? id : 0));
    if (const char* name = c->attr("name")) obj->name = Utf8ToKrString(name);
    if (const char* d = c->attr("descr")) obj->description = Utf8ToKrString(d);
    if (XlsxReadBool(c->attr("hidden"))) obj->visible = 0;
    if (const XlsxXmlNode* link = c->child("hlinkClick")) {
      const char* rid = link->attr("id");
      if (rid != nullptr && *rid != '\0' && cx.package != nullptr) {
        KrString target;
        // The link holds only a relationship id; the target text is in the drawing part's
        // relationships. Without a package or with an empty target the object gets no hyperlink.
        cx.package->getTargetTextById(&target, cx.drawingPart.c_str(), rid);
        std::string t;
        KrAppendUtf16AsUtf8(&t, reinterpret_cast<const uint16_t*>(target.unicode()), static_cast<size_t>(target.length()));
        if (!t.empty()) {
          auto* h = new xlsObjHyperlink();
          std::string address, location;
          h->kind = XlsxHyperlinkKind(t, &address, &location);
          h->address = FromUtf8(address);
          h->location = FromUtf8(location);
          if (const char* tip = link->attr("tooltip")) h->tooltip = Utf8ToKrString(tip);
          obj->setHyperlink(h);
        }
      }
    }
  }
  for (const auto& c : nv->children) {
    // ReadObject reads this flag when it chooses the shape type and when it applies the line, so
    // the non-visual properties are read before both.
    if (c->name == "cNvSpPr" && XlsxReadBool(c->attr("txBox"))) obj->isTextBoxShape = 1;
  }
}

// `scale` multiplies the coordinates first: the factor the parent group
// gives its child space (1 outside groups); saturated, never wrapped.
int64_t ScaleUnits(int64_t v, int64_t scale) {
  constexpr int64_t kMax = INT64_MAX / 2;
  if (scale <= 1) return v;
  // The test divides the limit instead of multiplying the value, so the check itself cannot
  // overflow. Stopping at half the range leaves room for the rounding term XlsxEmuToTwips adds.
  if (v > kMax / scale) return kMax;
  if (v < -kMax / scale) return -kMax;
  return v * scale;
}

void ApplyXfrm(const Xfrm& x, xlsSheetObj* obj, int64_t scale = 1) {
  // Without a transform the object keeps the rectangle, rotation and flips it was made with.
  if (!x.has) return;
  obj->logical = TwipsRect(ScaleUnits(x.x, scale), ScaleUnits(x.y, scale), ScaleUnits(x.cx, scale),
                           ScaleUnits(x.cy, scale));
  obj->setRotation(x.rotation);
  obj->setFlips(x.flipH, x.flipV);
}

// A custom outline (custGeom): the points of its paths as constants in the
// first path's coordinate box; moves, lines, cubic and quadratic curves and
// closes. Arcs are drawn as lines to the point they end at when it is
// known; false (nothing handed) for an outline without points.
bool AddCustomGeometry(const XlsxXmlNode* custGeom, KrShape* shape) {
  const XlsxXmlNode* list = custGeom != nullptr ? custGeom->child("pathLst") : nullptr;
  if (list == nullptr) return false;
  auto* vertices = new KrTypedArray<GeometryVertex>();
  auto* segments = new KrTypedArray<GeometrySegment>();
  int64_t boxW = 0, boxH = 0;
  constexpr uint32_t kMaxPoints = 100000;
  // Appends one vertex and tells whether it did. A missing point or a full list gives false, and
  // the caller then writes no command for it. Coordinates are limited to 0 to 0x3FFFFFFF so that
  // they fit the operand.
  auto point = [&](const XlsxXmlNode* pt) {
    if (pt == nullptr || vertices->count() >= kMaxPoints) return false;
    const int64_t x = std::max<int64_t>(0, std::min<int64_t>(pt->attrInt("x", 0), 0x3FFFFFFF));
    const int64_t y = std::max<int64_t>(0, std::min<int64_t>(pt->attrInt("y", 0), 0x3FFFFFFF));
    GeometryVertex v{};
    v.x = GeometryOperand{0, static_cast<uint32_t>(x)};
    v.y = GeometryOperand{0, static_cast<uint32_t>(y)};
    return vertices->append(v);
  };
  // Joins runs of the same command: three lnTo steps in a row become one line segment with a count
  // of 3. Only lines and cubic curves are joined, and a count that would reach 0xFFF starts a new
  // segment.
  auto command = [&](uint16_t c, uint16_t n) {
    GeometrySegment* last = segments->count() > 0 ? segments->elementAt(segments->count() - 1) : nullptr;
    if (last != nullptr && last->command == c && (c == kSegLineTo || c == kSegCurveTo) && last->count + n < 0xFFF) {
      last->count = static_cast<uint16_t>(last->count + n);
    } else {
      segments->append(GeometrySegment{c, n, 0});
    }
  };
  for (const auto& path : list->children) {
    if (path->name != "path") continue;
    // The first path that names a width or height sets the box for the whole outline.
    if (boxW == 0 && boxH == 0) {
      boxW = std::max<int64_t>(0, std::min<int64_t>(path->attrInt("w", 0), 0x3FFFFFFF));
      boxH = std::max<int64_t>(0, std::min<int64_t>(path->attrInt("h", 0), 0x3FFFFFFF));
    }
    bool open = false;
    for (const auto& step : path->children) {
      const std::string& n = step->name;
      if (n == "moveTo" && point(step->child("pt"))) {
        command(kSegMoveTo, 1);
        open = true;
      } else if (n == "lnTo" && point(step->child("pt"))) {
        command(kSegLineTo, 1);
      } else if (n == "cubicBezTo" || n == "quadBezTo") {
        int32_t got = 0;
        for (const auto& pt : step->children) got += pt->name == "pt" && point(pt.get()) ? 1 : 0;
        if (n == "cubicBezTo" && got == 3) command(kSegCurveTo, 1);
        if (n == "quadBezTo" && got == 2) command(kSegQuadTo, 1);
      } else if (n == "close" && open) {
        // Closing needs a move since the last close, so repeated close steps add nothing.
        command(kSegClose, 0);
        open = false;
      }
    }
    // The markers for "no fill" and "no line" belong to this path, so they go in before its end
    // command.
    if (path->attr("fill") != nullptr && std::strcmp(path->attr("fill"), "none") == 0) command(kSegNoFill, 0);
    if (path->attr("stroke") != nullptr && !XlsxReadBool(path->attr("stroke"))) command(kSegNoLine, 0);
    command(kSegEnd, 0);
  }
  // Nothing has been handed to the shape yet, so both lists are deleted here. MakeShape then falls
  // back to a preset.
  if (vertices->count() == 0) {
    delete vertices;
    delete segments;
    return false;
  }
  auto* rect = static_cast<int32_t*>(KrMalloc(16));
  if (rect == nullptr) {
    delete vertices;
    delete segments;
    return false;
  }
  rect[0] = 0;
  rect[1] = 0;
  // Each side is at least 1, so the box has an extent even when no path names its size.
  rect[2] = static_cast<int32_t>(std::max<int64_t>(1, boxW));
  rect[3] = static_cast<int32_t>(std::max<int64_t>(1, boxH));
  // The box, the vertices and the segments go to the shape here and are not freed by this function
  // any more.
  shape->addCustomProp(1, rect);
  shape->addCustomProp(3, vertices);
  shape->addCustomProp(4, segments);
  return true;
}

// Tries a custom outline first, then the named preset, then the fallback the caller passes for its
// kind of object. The result belongs to the caller; null means that no shape could be made.
KrShape* MakeShape(const XlsxXmlNode* spPr, int32_t fallbackPreset) {
  int32_t preset = fallbackPreset;
  const XlsxXmlNode* custom = spPr != nullptr ? spPr->child("custGeom") : nullptr;
  if (custom != nullptr) {
    KrShape* shape = KrShape::create(0, KrRect(0, 0, 0, 0));
    if (shape == nullptr) return nullptr;
    shape->m_bOoxmlSource = 1;
    if (AddCustomGeometry(custom, shape)) return shape;
    // An outline without points leaves nothing to draw, so the empty shape goes and the preset
    // path below takes over.
    delete shape;
  }
  const XlsxXmlNode* geom = spPr != nullptr ? spPr->child("prstGeom") : nullptr;
  if (geom != nullptr) {
    const int32_t n = PresetNumberFromName(geom->attr("prst") != nullptr ? geom->attr("prst") : "rect");
    // A preset name that is not known is drawn as preset 1; the fallback is for shapes without a
    // prstGeom element.
    preset = n > 0 ? n : 1;
  }
  KrShape* shape = KrShape::create(preset, KrRect(0, 0, 0, 0));
  if (shape == nullptr) return nullptr;
  shape->m_bOoxmlSource = 1;
  if (geom != nullptr) {
    if (const XlsxXmlNode* av = geom->child("avLst")) {
      ShapeAdjustValues adjust{};
      bool any = false;
      for (const auto& gd : av->children) {
        // The call stands before "|| any" on purpose: the other way round, the first guide taken
        // would keep the later ones from being read.
        if (gd->name == "gd") any = PresetTakeAdjustGuide(gd->attr("name"), gd->attr("fmla"), &adjust) || any;
      }
      if (any) shape->setAdjustValues(adjust);
    }
  }
  return shape;
}

xlsSheetObj* ReadObject(const XlsxXmlNode& n, const XlsxDrawingContext& cx, xlsSheet* sheet, int32_t depth,
                        int64_t scale = 1);

// The factor a group's child space is taken at: its members' places are
// kept in twips, and a child space of a few hundred units (as groups carried
// over from older files have) would round to nothing; such a space is
// enlarged until its shorter side spans an inch. Its members are laid out
// over the group's box by their proportions, which the factor keeps.
int64_t ChildSpaceScale(const Xfrm& x) {
  constexpr int64_t kInchEmu = 914400, kMaxScale = 1000000;
  // With both sides given the shorter one counts; with one side 0 the other is used, so a flat
  // group is still enlarged.
  const int64_t side = x.chcx > 0 && x.chcy > 0 ? std::min(x.chcx, x.chcy) : std::max(x.chcx, x.chcy);
  if (!x.hasChild || side <= 0 || side >= kInchEmu) return 1;
  // Rounded up so that the side reaches the inch: 200 units give (914400 + 199) / 200 = 4572, and
  // 200 * 4572 is 914400.
  return std::min(kMaxScale, (kInchEmu + side - 1) / side);
}

// The group's child space refitted to its children: it starts at the least
// of its old far corner and each child's start and ends at the largest of 0
// and each child's far corner; a child turned about a quarter (45 to 134 or
// 225 to 314 degrees) counts with its sides exchanged about its centre.
void FitGroupToChildren(xlsGroup* group) {
  if (group->childCount() == 0) return;
  // left and top start at the old far corner and right and bottom at 0, so the children's edges
  // can only pull them outwards from there.
  int64_t left = group->childBox.right, top = group->childBox.bottom, right = 0, bottom = 0;
  for (int32_t i = 0; i < group->childCount(); ++i) {
    const xlsSheetObj* child = group->childAt(i);
    if (child == nullptr) continue;
    int64_t x = child->logical.left, y = child->logical.top;
    int64_t w = static_cast<int64_t>(child->logical.right) - x, h = static_cast<int64_t>(child->logical.bottom) - y;
    const int32_t turn = child->getRotation();
    if ((turn >= 45 && turn <= 134) || (turn >= 225 && turn <= 314)) {
      // Exchanges the sides about the centre: a child at 0, 0 of 100 by 40 moves to 30, -30 and
      // becomes 40 by 100, with its centre still at 50, 20.
      x += (w + 1) / 2 - (h + 1) / 2;
      y += (h + 1) / 2 - (w + 1) / 2;
      std::swap(w, h);
    }
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x + w);
    bottom = std::max(bottom, y + h);
  }
  // Children that span no area leave the box as it was read, which avoids an empty child space.
  if (right <= left || bottom <= top) return;
  group->childBox = KrRect(ClampTwips(left), ClampTwips(top), ClampTwips(right), ClampTwips(bottom));
}

xlsSheetObj* ReadGroup(const XlsxXmlNode& n, const XlsxDrawingContext& cx, xlsSheet* sheet, int32_t depth,
                       int64_t scale) {
  auto* group = new xlsGroup(sheet);
  ReadNonVisual(n, cx, group);
  const Xfrm x = ReadXfrm(n.path("grpSpPr/xfrm"));
  // The group's own place lies in its parent's space and takes the parent's factor. The factor
  // computed next is for the members only and is passed down to them in the loop; mixing the two
  // would misplace nested groups.
  ApplyXfrm(x, group, scale);
  const int64_t childScale = ChildSpaceScale(x);
  if (x.hasChild) {
    group->childBox = TwipsRect(ScaleUnits(x.chx, childScale), ScaleUnits(x.chy, childScale),
                                ScaleUnits(x.chcx, childScale), ScaleUnits(x.chcy, childScale));
  } else {
    // Without a child space of its own the group's box serves for the members too.
    group->childBox = group->logical;
  }
  // Past the nesting bound a group is read as empty.
  if (depth + 1 >= xlsGroup::kMaxDepth) return group;
  for (const auto& c : n.children) {
    if (xlsSheetObj* child = ReadObject(*c, cx, sheet, depth + 1, childScale)) group->addChild(child);
  }
  // Needs the members' rectangles and turns, so it comes after they have been added.
  FitGroupToChildren(group);
  return group;
}

xlsSheetObj* ReadObject(const XlsxXmlNode& n, const XlsxDrawingContext& cx, xlsSheet* sheet, int32_t depth,
                        int64_t scale) {
  // AlternateContent passes depth + 1 like a group does, so wrappers nested in one another also
  // end at this bound. The caller owns the object that comes back, and null means the element
  // gives none.
  if (depth >= xlsGroup::kMaxDepth) return nullptr;
  xlsBook* book = sheet->getBook();
  if (n.name == "AlternateContent") {
    // The first choice that gives an object, else the fallback: a choice
    // holding only what the engine does not read (an ink content part)
    // leaves the fallback's picture.
    for (const char* branch : {"Choice", "Fallback"}) {
      for (const auto& part : n.children) {
        if (part->name != branch) continue;
        for (const auto& c : part->children) {
          if (xlsSheetObj* o = ReadObject(*c, cx, sheet, depth + 1, scale)) return o;
        }
      }
    }
    return nullptr;
  }
  if (n.name == "grpSp") return ReadGroup(n, cx, sheet, depth, scale);
  if (n.name == "graphicFrame") {
    // The chart itself is not read here: the frame only records the path of its part, without
    // leading slashes.
    const XlsxXmlNode* data = n.path("graphic/graphicData");
    const XlsxXmlNode* chart = data != nullptr ? data->child("chart") : nullptr;
    xlsSheetObj* obj = nullptr;
    if (chart != nullptr) {
      auto* frame = new xlsxChartFrame(sheet);
      const char* rid = chart->attr("id");
      if (rid != nullptr && cx.package != nullptr) {
        KrString path;
        cx.package->getTargetPathById(&path, cx.drawingPart.c_str(), rid);
        KrAppendUtf16AsUtf8(&frame->chartPart, reinterpret_cast<const uint16_t*>(path.unicode()),
                            static_cast<size_t>(path.length()));
        while (!frame->chartPart.empty() && frame->chartPart[0] == '/') frame->chartPart.erase(0, 1);
      }
      obj = frame;
    } else {
      // Other graphic frames (tables, diagrams) keep their place without content.
      obj = new xlsSheetObj(sheet);
      obj->setShapeType(xlsSheetObj::kRect);
    }
    ReadNonVisual(n, cx, obj);
    // A graphic frame has its transform as a direct child, unlike shapes and pictures, which keep
    // it in spPr.
    ApplyXfrm(ReadXfrm(n.child("xfrm")), obj, scale);
    return obj;
  }
  const bool pic = n.name == "pic";
  const bool connector = n.name == "cxnSp";
  // Other elements of an anchor, such as from, to and clientData, end here, which lets
  // XlsxReadDrawing try each child in turn.
  if (!pic && !connector && n.name != "sp") return nullptr;
  const XlsxXmlNode* spPr = n.child("spPr");
  const XlsxXmlNode* style = n.child("style");
  if (n.name == "sp" && XlsxIsPenDrawing(n)) {
    // A pen drawing: its strokes stand in for the shape.
    if (spPr == nullptr) return nullptr;
    xlsSheetObj* ink = xlsCreateInkObj(sheet, 0);
    if (ink == nullptr) return nullptr;
    ReadNonVisual(n, cx, ink);
    ApplyXfrm(ReadXfrm(spPr->child("xfrm")), ink, scale);
    // Looks the strokes up by object id, so it has to follow ReadNonVisual. Its answer is not
    // used: the object stays even when no strokes are found for it.
    XlsxApplyInk(cx, ink);
    return ink;
  }
  auto* obj = new xlsSheetObj(sheet);
  ReadNonVisual(n, cx, obj);
  const Xfrm placed = ReadXfrm(spPr != nullptr ? spPr->child("xfrm") : nullptr);
  ApplyXfrm(placed, obj, scale);
  KrShape* shape = MakeShape(spPr, connector ? 20 : 1);
  if (shape == nullptr) {
    delete obj;
    return nullptr;
  }
  // From here the object holds the shape, so the failure path for pictures below deletes just the
  // object.
  obj->setShape(shape);
  const int32_t preset = shape->presetNumber();
  // A picture or text box is typed by its role, whatever its outline. Preset 0 is what a custom
  // outline was made with and becomes the freeform type.
  obj->setShapeType(pic ? xlsSheetObj::kPictureFrame
                        : obj->isTextBoxShape ? xlsSheetObj::kTextBox
                                              : preset == 0 ? xlsSheetObj::kFreeform : preset);
  // The object got its rotation and flips from ApplyXfrm before the shape existed, so they are
  // copied to the shape now.
  shape->m_nRotation = obj->getRotation();
  shape->m_bFlipH = obj->isFlippedH() ? 1 : 0;
  shape->m_bFlipV = obj->isFlippedV() ? 1 : 0;
  if (pic) {
    obj->pictureFlag = 1;
    shape->m_fill.reset(kFillNone);
    const XlsxXmlNode* blipFill = n.child("blipFill");
    const XlsxXmlNode* blip = blipFill != nullptr ? blipFill->child("blip") : nullptr;
    const uint32_t id = blip != nullptr ? CachePicture(cx, book, blip->attr("embed")) : 0;
    if (id == 0) {
      // A picture whose part is missing, outside the package or no picture is left out.
      delete obj;
      return nullptr;
    }
    {
      obj->pictureId = id;
      shape->picture()->m_nPictureId = id;
      shape->picture()->m_nMode = 0;
      if (const XlsxXmlNode* src = blipFill->child("srcRect")) {
        KrCropRect crop{};
        crop.set = 1;
        // Crops come in 100000ths of the picture's side: 25000 gives 0.25. A missing side is 0 and
        // cuts nothing.
        crop.left = static_cast<double>(src->attrInt("l", 0)) / 100000.0;
        crop.top = static_cast<double>(src->attrInt("t", 0)) / 100000.0;
        crop.right = static_cast<double>(src->attrInt("r", 0)) / 100000.0;
        crop.bottom = static_cast<double>(src->attrInt("b", 0)) / 100000.0;
        shape->picture()->setCrop(&crop);
      }
      shape->preparePictures(book->getPictures());
    }
    ApplyLine(spPr, style, cx, shape, false);
    ApplyEffects(spPr, style, cx, true, shape);
    Apply3D(spPr, cx, shape);
    return obj;
  }
  ApplyFill(spPr, style, cx, book, shape);
  ApplyLine(spPr, style, cx, shape, obj->isTextBoxShape != 0);
  ApplyEffects(spPr, style, cx, false, shape);
  Apply3D(spPr, cx, shape);
  if (!connector) {
    // ReadText assigns the insets of the text body, so it must run before the custom text
    // rectangle adds its own to them.
    ReadText(n.child("txBody"), style, cx, &obj->text);
    // A custom outline's own text rectangle (over the shape's extent): the
    // text is set inside it.
    const XlsxXmlNode* rect = spPr != nullptr ? spPr->path("custGeom/rect") : nullptr;
    // The rectangle is worked out over the shape's extent in EMU as placed in the file, so both
    // sides must be known and positive.
    if (rect != nullptr && placed.cx > 0 && placed.cy > 0) {
      const char* values[4] = {rect->attr("l"), rect->attr("t"), rect->attr("r"), rect->attr("b")};
      const double w = static_cast<double>(placed.cx), h = static_cast<double>(placed.cy);
      double edges[4];
      if (ShapeCustomTextRect(values, w, h, nullptr, nullptr, edges)) {
        int32_t inside[4];
        const auto twips = [](int64_t emu) {
          return static_cast<int32_t>(std::min<int64_t>(XlsxEmuToTwips(emu), 0x7FFFFFFF));
        };
        ShapeTextRectInsets(edges, w, h, twips(placed.cx), twips(placed.cy), inside);
        // The space outside the text rectangle is added to the body's insets, so both margins
        // count.
        for (int i = 0; i < 4; ++i) obj->text.insets[i] += inside[i];
      }
    }
    // Comes after the reading, since text without content must not mark the object as having text.
    obj->hasText = obj->text.isEmpty() ? 0 : 1;
    obj->equation = ReadEquation(n.child("txBody"));
  }
  return obj;
}

}  // namespace

bool XlsxIsPenDrawing(const XlsxXmlNode& shape) {
  const XlsxXmlNode* nv = shape.child("nvSpPr");
  const XlsxXmlNode* c = nv != nullptr ? nv->child("cNvPr") : nullptr;
  const char* name = c != nullptr ? c->attr("name") : nullptr;
  // Compares just the first seven characters, so numbered names such as "PenDraw 3" match too.
  return name != nullptr && std::strncmp(name, "PenDraw", 7) == 0;
}

bool XlsxApplyInk(const XlsxDrawingContext& cx, xlsSheetObj* obj) {
  KwpInkContent* ink = obj != nullptr ? obj->ink() : nullptr;
  if (ink == nullptr || cx.penStrokes == nullptr) return false;
  const KwpPenStroke* stroke = nullptr;
  for (const auto& s : *cx.penStrokes) {
    // Strokes were read elsewhere and are tied to the shape only by the drawing's object id; the
    // first match is used.
    if (static_cast<uint32_t>(s->strokeId) == obj->getId()) {
      stroke = s.get();
      break;
    }
  }
  if (stroke == nullptr || !ink->takeStroke(*stroke)) return false;
  ink->m_nOwnerWord = obj->getId();
  return true;
}

namespace {

// The cell and offset (twips) of a position in twips from the sheet's origin.
void PlaceAt(const xlsRowColInfoList* list, int64_t twips, int32_t* index, int16_t* offset) {
  int32_t i = 0, off = 0;
  // A position left of or above the origin counts as 0, so an object is placed in the first cell
  // at the earliest.
  xlsSheet::positionToIndex(list, std::max<int64_t>(0, twips), 1, &i, &off, true);
  *index = i;
  *offset = ClampOffset(off);
}

void ReadMarker(const XlsxXmlNode* m, int32_t* col, int16_t* colOff, int32_t* row, int16_t* rowOff) {
  // A missing marker leaves the caller's fields alone, while a missing child of it reads as 0.
  // Columns and rows are zero-based and limited to 16383 and 1048575, the last of an XLSX sheet.
  if (m == nullptr) return;
  auto num = [m](const char* name) -> int64_t {
    const XlsxXmlNode* c = m->child(name);
    return c != nullptr ? std::strtoll(c->text.c_str(), nullptr, 10) : 0;
  };
  *col = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(num("col"), 16383)));
  *row = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(num("row"), 1048575)));
  *colOff = ClampOffset(XlsxEmuToTwips(num("colOff")));
  *rowOff = ClampOffset(XlsxEmuToTwips(num("rowOff")));
}

}  // namespace

// ReadText uses this for a body's direction and lets a quarter turn of the body count only when
// the answer is kAcross.
uint8_t XlsxVerticalTextKind(const char* vert) {
  if (vert == nullptr || std::strcmp(vert, "horz") == 0) return xlsShapeText::kAcross;
  if (std::strcmp(vert, "vert270") == 0) return xlsShapeText::kTurnedLeft;
  if (std::strcmp(vert, "wordArtVert") == 0 || std::strcmp(vert, "wordArtVertRtl") == 0) return xlsShapeText::kStacked;
  // "vert", "eaVert", "mongolianVert" read top to bottom.
  return xlsShapeText::kTurnedRight;
}

uint32_t XlsxCachePicture(const XlsxDrawingContext& cx, xlsBook* book, const char* rid) {
  return CachePicture(cx, book, rid);
}

// Adds one object for each anchor that gives one and answers how many were added. Anchors that
// start at a cell or are placed absolutely are worked out from the column and row lists, so the
// sheet's widths and heights must be set before. A full object list ends the reading and sets
// truncated.
int32_t XlsxReadDrawing(const XlsxXmlNode& wsDr, const XlsxDrawingContext& cx, xlsSheet* sheet, bool* truncated) {
  if (sheet == nullptr) return 0;
  xlsSheetObjList* list = sheet->getObjects();
  int32_t added = 0;
  std::vector<const XlsxXmlNode*> anchors;
  auto gather = [&anchors](const XlsxXmlNode* a) {
    if (a->name != "twoCellAnchor" && a->name != "oneCellAnchor" && a->name != "absoluteAnchor") return;
    // The vector keeps pointers into the tree, so wsDr has to stay unchanged until the second loop
    // is done.
    anchors.push_back(a);
    if (anchors.size() % 100 == 0) KrContainerTimeCheck();
  };
  for (const auto& c : wsDr.children) {
    if (c->name == "AlternateContent") {
      // Only the first Choice is used at this level, so the same anchor is not added again from
      // the fallback.
      const XlsxXmlNode* choice = c->child("Choice");
      if (choice == nullptr) continue;
      for (const auto& a : choice->children) gather(a.get());
    } else {
      gather(c.get());
    }
  }
  XlsxAnchorTimeSlice slice;
  int64_t n = 0;
  for (const XlsxXmlNode* a : anchors) {
    if (slice.checkBefore(++n)) KrContainerTimeCheck();
    const bool two = a->name == "twoCellAnchor", one = a->name == "oneCellAnchor";
    xlsSheetObj* obj = nullptr;
    for (const auto& c : a->children) {
      // The first child that yields an object is the anchor's content; the rest of the children
      // are not tried.
      obj = ReadObject(*c, cx, sheet, 0);
      if (obj != nullptr) break;
    }
    if (obj == nullptr) continue;
    xlsAnchor& an = obj->anchor;
    obj->ooxmlOffsets = true;
    if (two) {
      const char* editAs = a->attr("editAs");
      obj->editMode = editAs == nullptr                          ? 0
                      : std::strcmp(editAs, "absolute") == 0 ? 1
                      : std::strcmp(editAs, "oneCell") == 0  ? 2
                      : std::strcmp(editAs, "twoCell") == 0  ? 3
                                                             : 0;
      ReadMarker(a->child("from"), &an.col1, &an.dx1, &an.row1, &an.dy1);
      ReadMarker(a->child("to"), &an.col2, &an.dx2, &an.row2, &an.dy2);
      // An anchor of no extent (its corners at one place) shows nothing.
      if (an.col1 == an.col2 && an.dx1 == an.dx2 && an.row1 == an.row2 && an.dy1 == an.dy2) {
        delete obj;
        continue;
      }
      // A far corner that lies before the near one is pulled onto it, each axis for itself: from
      // row 5 to row 3 ends with both at row 5 and the same offset. The object stays in the list
      // with no height.
      if (an.row2 < an.row1 || (an.row2 == an.row1 && an.dy2 < an.dy1)) {
        an.row2 = an.row1;
        an.dy2 = an.dy1;
      }
      if (an.col2 < an.col1 || (an.col2 == an.col1 && an.dx2 < an.dx1)) {
        an.col2 = an.col1;
        an.dx2 = an.dx1;
      }
    } else {
      const XlsxXmlNode* ext = a->child("ext");
      const int64_t cx2 = ext != nullptr ? XlsxEmuToTwips(std::max<int64_t>(0, ext->attrInt("cx", 0))) : 0;
      const int64_t cy2 = ext != nullptr ? XlsxEmuToTwips(std::max<int64_t>(0, ext->attrInt("cy", 0))) : 0;
      int64_t left = 0, top = 0;
      if (one) {
        ReadMarker(a->child("from"), &an.col1, &an.dx1, &an.row1, &an.dy1);
        // Left and top are kept as twips from the sheet's origin because the far corner is found
        // from them by adding the extent. getColumnPosition serves the rows too when it is given
        // the row list.
        left = xlsSheet::getColumnPosition(sheet->getColumnInfoList(), an.col1) + an.dx1;
        top = xlsSheet::getColumnPosition(sheet->getRowInfoList(), an.row1) + an.dy1;
      } else {
        const XlsxXmlNode* pos = a->child("pos");
        left = pos != nullptr ? XlsxEmuToTwips(std::max<int64_t>(0, pos->attrInt("x", 0))) : 0;
        top = pos != nullptr ? XlsxEmuToTwips(std::max<int64_t>(0, pos->attrInt("y", 0))) : 0;
        PlaceAt(sheet->getColumnInfoList(), left, &an.col1, &an.dx1);
        PlaceAt(sheet->getRowInfoList(), top, &an.row1, &an.dy1);
      }
      obj->anchorKind = one ? 1 : 0;
      obj->editMode = one ? 3 : 1;
      obj->extWidth = ClampTwips(cx2);
      obj->extHeight = ClampTwips(cy2);
      // The far cell is derived from the near corner and the extent: a left edge at 1000 twips and
      // a width of 1440 look up the column at 2440. The extent itself is kept as well.
      PlaceAt(sheet->getColumnInfoList(), left + cx2, &an.col2, &an.dx2);
      PlaceAt(sheet->getRowInfoList(), top + cy2, &an.row2, &an.dy2);
      // Dropped only when both sides are 0, since a horizontal or vertical line has one side of 0
      // and is still drawn.
      if (cx2 == 0 && cy2 == 0) {
        delete obj;
        continue;
      }
    }
    if (const XlsxXmlNode* client = a->child("clientData")) {
      const char* prints = client->attr("fPrintsWithSheet");
      // Without the attribute the object keeps its default for printing.
      if (prints != nullptr) obj->printsWithSheet = XlsxReadInt(prints) != 0 ? 1 : 0;
    }
    if (!list->add(obj)) {
      if (truncated != nullptr) *truncated = true;
      break;
    }
    ++added;
  }
  return added;
}

int32_t XlsxReadComments(const XlsxXmlNode& root, xlsSheet* sheet) {
  if (sheet == nullptr) return 0;
  std::vector<KrString> authors;
  if (const XlsxXmlNode* list = root.child("authors")) {
    for (const auto& a : list->children) {
      // An author with no text is added too, because comments refer to authors by position and a
      // gap would shift the later ones.
      if (a->name == "author" && authors.size() < 65536) authors.push_back(FromUtf8(a->text));
    }
  }
  const XlsxXmlNode* list = root.child("commentList");
  if (list == nullptr) return 0;
  xlsCommentList* comments = sheet->getComments();
  comments->setAuthors(authors);
  int32_t read = 0;
  for (const auto& c : list->children) {
    if (c->name != "comment") continue;
    int32_t row = 0, col = 0;
    // A comment needs a cell: one whose reference does not parse is left out and the others are
    // still read.
    if (!XlsxParseCellRef(c->attr("ref"), &row, &col) || row < 0 || col < 0) continue;
    xlsComment comment(row, col);
    const int64_t author = c->attrInt("authorId", -1);
    // An author index outside the list leaves the comment without an author instead of failing it.
    if (author >= 0 && author < static_cast<int64_t>(authors.size())) comment.author = authors[static_cast<size_t>(author)];
    std::u16string text;
    if (const XlsxXmlNode* t = c->child("text")) {
      for (const auto& part : t->children) {
        if (part->name == "t") {
          // Text placed directly under the comment's text element.
          text += Utf8ToU16(part->text);
        } else if (part->name == "r") {
          xlsCommentRun run;
          // A run is stored as its start in UTF-16 units and reaches to the next one, so it must
          // be noted before its text is appended.
          run.start = static_cast<int32_t>(text.size());
          if (const XlsxXmlNode* pr = part->child("rPr")) {
            run.bold = pr->child("b") != nullptr ? 1 : 0;
            run.italic = pr->child("i") != nullptr ? 1 : 0;
          }
          comment.runs.push_back(run);
          if (const XlsxXmlNode* rt = part->child("t")) text += Utf8ToU16(rt->text);
        }
        if (text.size() > 32767) {
          // The text is cut at 32767 units and the remaining parts are not read, so each run
          // recorded starts within the text that is kept.
          text.resize(32767);
          break;
        }
      }
    }
    comment.text = KrString(reinterpret_cast<const KrChar*>(text.data()), static_cast<uint32_t>(text.size()));
    // Counts only the comments the list accepted.
    if (comments->set(comment)) ++read;
  }
  return read;
}

namespace {
// The visibility property of a VML style ("visibility: visible"), blanks
// around the colon allowed; the last one given wins.
bool StyleSaysVisible(const char* style) {
  if (style == nullptr) return false;
  bool visible = false;
  for (const char* p = std::strstr(style, "visibility"); p != nullptr; p = std::strstr(p, "visibility")) {
    // Steps over the ten letters of "visibility", so the next search starts behind this match and
    // the loop moves on.
    p += 10;
    const char* q = p;
    while (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\n') ++q;
    if (*q != ':') continue;
    ++q;
    while (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\n') ++q;
    // Each match overwrites the one before: "visibility:hidden;visibility: visible" ends as
    // visible. A word with no colon after it changes nothing.
    visible = std::strncmp(q, "visible", 7) == 0;
  }
  return visible;
}
}  // namespace

int32_t XlsxReadCommentShapes(const XlsxXmlNode& vml, xlsSheet* sheet) {
  xlsCommentList* comments = sheet != nullptr ? sheet->getComments() : nullptr;
  // Shapes are matched to comments by cell, so without comments there is nothing to do.
  if (comments == nullptr || comments->count() == 0) return 0;
  int32_t added = 0;
  for (const auto& shape : vml.children) {
    if (shape->name != "shape") continue;
    const XlsxXmlNode* data = shape->child("ClientData");
    const char* type = data != nullptr ? data->attr("ObjectType") : nullptr;
    // Other controls share the same kind of part; only shapes marked as notes belong to comments.
    if (type == nullptr || std::strcmp(type, "Note") != 0) continue;
    const XlsxXmlNode* row = data->child("Row");
    const XlsxXmlNode* col = data->child("Column");
    if (row == nullptr || col == nullptr) continue;
    // Row and Column are zero-based, as are the cells of the comment list. A shape whose cell has
    // no comment is passed over.
    xlsComment* c = comments->find(static_cast<int32_t>(std::strtol(row->text.c_str(), nullptr, 10)),
                                   static_cast<int32_t>(std::strtol(col->text.c_str(), nullptr, 10)));
    if (c == nullptr) continue;
    // A note shows all the time when its client data says so, or when the
    // shape's own style makes it visible (writers that set only the style).
    c->visible = data->child("Visible") != nullptr || StyleSaysVisible(shape->attr("style")) ? 1 : 0;
    const XlsxXmlNode* anchor = data->child("Anchor");
    // A hidden note ends here with only its flag set; a box is made just for notes that show all
    // the time.
    if (c->visible == 0 || anchor == nullptr) continue;
    // Left column, its offset, top row, its offset, then the right and
    // bottom ones; offsets in pixels at 96 dpi.
    int64_t v[8] = {};
    if (!XlsxParseVmlAnchor(anchor->text, v)) continue;
    auto* box = new xlsSheetObj(sheet);
    box->commentFlag = 1;
    box->commentRow = c->row;
    box->commentCol = c->col;
    box->setShapeType(xlsSheetObj::kTextBox);
    box->ooxmlOffsets = true;
    box->anchor.col1 = static_cast<int32_t>(std::min<int64_t>(v[0], 16383));
    // At 96 dpi a pixel is 1440 / 96 = 15 twips.
    box->anchor.dx1 = ClampOffset(v[1] * 15);
    box->anchor.row1 = static_cast<int32_t>(v[2]);
    box->anchor.dy1 = ClampOffset(v[3] * 15);
    box->anchor.col2 = static_cast<int32_t>(std::min<int64_t>(v[4], 16383));
    box->anchor.dx2 = ClampOffset(v[5] * 15);
    box->anchor.row2 = static_cast<int32_t>(v[6]);
    box->anchor.dy2 = ClampOffset(v[7] * 15);
    KrShape* s = KrShape::create(1, KrRect(0, 0, 0, 0));
    if (s != nullptr) {
      // The tooltip colours of a comment box.
      // The tooltip colour unless the box says otherwise.
      s->m_fill.reset(kFillSolid);
      s->m_fill.setColor(XlsxVmlColour(shape->attr("fillcolor"), 0xE1FFFF));
      s->m_line.m_nStyle = 1;
      s->m_line.m_crColor = 0;
      s->m_line.m_nWidth = 10;
      s->m_line.m_bHasWidth = 1;
      // A comment box casts a black shadow one pixel to the right and down.
      KrShadowFormat shadow;
      shadow.reset(kFillSolid);
      shadow.setColor(0);
      shadow.m_nShadowType = 0;
      shadow.m_nOffsetX = 15;
      shadow.m_nOffsetY = 15;
      s->setShadow(shadow);
    }
    box->setShape(s);
    // The comment's runs keep their weight and slant (the author in bold).
    xlsShapeParagraph para;
    const auto* u = reinterpret_cast<const char16_t*>(c->text.unicode());
    const size_t length = u != nullptr ? static_cast<size_t>(c->text.length()) : 0;
    std::vector<xlsCommentRun> runs = c->runs;
    // Text written directly under the comment comes before the first run's start; a default run in
    // front covers it, and also a comment with no runs at all.
    if (runs.empty() || runs[0].start > 0) runs.insert(runs.begin(), xlsCommentRun{});
    for (size_t i = 0; i < runs.size(); ++i) {
      // Starts are limited to the text length, and the end is the next run's start or the end of
      // the text. With 7 characters and runs at 0 and 5 the pieces are 0 to 5 and 5 to 7; empty
      // pieces are skipped.
      const size_t from = std::min<size_t>(static_cast<size_t>(std::max(0, runs[i].start)), length);
      const size_t to = i + 1 < runs.size() ? std::min<size_t>(static_cast<size_t>(std::max(0, runs[i + 1].start)), length)
                                            : length;
      if (to <= from) continue;
      xlsShapeTextRun run;
      // The box text is set at 9 points, or 180 twips, whatever the comment's own runs said, since
      // only weight and slant were kept.
      run.sizeTwips = 180;
      run.bold = runs[i].bold;
      run.italic = runs[i].italic;
      run.text.assign(u + from, to - from);
      para.runs.push_back(std::move(run));
    }
    box->text.paragraphs.push_back(std::move(para));
    box->text.insets[0] = box->text.insets[2] = 60;
    box->text.insets[1] = box->text.insets[3] = 30;
    box->hasText = box->text.isEmpty() ? 0 : 1;
    // A full object list ends the loop, so the notes after it get neither a box nor their visible
    // flag.
    if (!sheet->getObjects()->add(box)) break;
    ++added;
  }
  return added;
}
