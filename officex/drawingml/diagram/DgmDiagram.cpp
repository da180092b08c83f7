// The shape builder: after the layout, every presentation point with a
// drawable layout shape becomes an ordinary DrawingML shape (its style,
// fill, line, geometry, rotation, flips and text), in drawing order.
#include "officex/drawingml/diagram/DgmDiagram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "image/KrHsl.h"
#include "officex/docx/DmlShapeProps.h"
#include "officex/docx/DocxDrawing.h"
#include "officex/drawingml/diagram/DgmLayoutCodes.h"
#include "officex/drawingml/diagram/DgmLayoutDriver.h"

namespace {

// Runs the layout engine once, then walks the presentation points and assembles one dsp:sp node
// for each that was placed and has something to draw. The helpers build, search and deep-copy
// XML-like nodes, so whatever is taken from the data model, a style label or a background is
// cloned and the model stays intact. DgmFitRotatedBox adjusts the boxes of turned shapes, and
// DgmColourFor picks or mixes the colour for an instance's place in its group. Finished shapes
// wait in a list kept in drawing order and move into the tree at the end, so the member tree is
// null until a build succeeds.
std::unique_ptr<DocxDrawingNode> element(const char* name) {
  auto n = std::make_unique<DocxDrawingNode>();
  n->node.name = name;
  return n;
}

// The returned pointer is borrowed from the parent. It stays valid while siblings are added,
// because the vector holds owning pointers and growing it does not move the nodes.
DocxDrawingNode* add(DocxDrawingNode* parent, const char* name) {
  parent->children.push_back(element(name));
  return parent->children.back().get();
}

// Overwriting an existing attribute keeps each name unique on the node.
void setAttr(DocxDrawingNode* n, const char* name, const std::string& value) {
  for (auto& a : n->node.attributes) {
    if (a.first == name) {
      a.second = value;
      return;
    }
  }
  n->node.attributes.emplace_back(name, value);
}

// The depth bound limits the recursion: a node 64 levels below the start is still copied, but
// without its children.
std::unique_ptr<DocxDrawingNode> clone(const DocxDrawingNode& n, int32_t depth = 0) {
  auto c = std::make_unique<DocxDrawingNode>();
  c->node = n.node;
  c->text = n.text;
  if (depth < 64) {
    for (const auto& k : n.children) c->children.push_back(clone(*k, depth + 1));
  }
  return c;
}

// Matching by local name makes the prefix irrelevant: "a:ln" gives "ln", and a name without a
// colon comes back whole. The result points into q, so it must not outlive that string or a change
// to it.
const char* localOf(const std::string& q) {
  const size_t colon = q.rfind(':');
  return colon != std::string::npos ? q.c_str() + colon + 1 : q.c_str();
}

// An outline ("ln") does not count as a fill, so stripping fills from a property list leaves the
// line alone.
bool isFill(const std::string& q) {
  const char* l = localOf(q);
  return std::strcmp(l, "noFill") == 0 || std::strcmp(l, "solidFill") == 0 || std::strcmp(l, "gradFill") == 0 ||
         std::strcmp(l, "pattFill") == 0 || std::strcmp(l, "blipFill") == 0 || std::strcmp(l, "grpFill") == 0;
}

bool isColour(const std::string& q) {
  static const char* const kNames[] = {"hslClr", "prstClr", "schemeClr", "scrgbClr", "srgbClr", "sysClr"};
  const char* l = localOf(q);
  for (const char* n : kNames) {
    if (std::strcmp(l, n) == 0) return true;
  }
  return false;
}

// Accepts a null node, so callers can pass optional properties without testing them first.
const DocxDrawingNode* childLocal(const DocxDrawingNode* n, const char* local) {
  if (n == nullptr) return nullptr;
  for (const auto& c : n->children) {
    if (std::strcmp(localOf(c->node.name), local) == 0) return c.get();
  }
  return nullptr;
}

// Components are fractions of 1, so 0.5 becomes 128 and is written as "80". Alpha is in
// thousandths of a percent; 100000 (opaque) and negative values write no alpha child.
std::unique_ptr<DocxDrawingNode> srgb(double r, double g, double b, int32_t alpha) {
  auto c = element("a:srgbClr");
  char hex[8];
  auto byte = [](double v) {
    // Clamping keeps each component to two hex digits, so the six digits and the terminator fit
    // the buffer.
    const int32_t x = DgmTwips(v * 255 + 0.5);
    return x < 0 ? 0 : x > 255 ? 255 : x;
  };
  std::snprintf(hex, sizeof hex, "%02X%02X%02X", byte(r), byte(g), byte(b));
  setAttr(c.get(), "val", hex);
  if (alpha >= 0 && alpha < 100000) {
    DocxDrawingNode* a = add(c.get(), "a:alpha");
    setAttr(a, "val", std::to_string(alpha));
  }
  return c;
}

int32_t alphaOf(const DocxDrawingNode& c) {
  const DocxDrawingNode* a = c.child("a:alpha");
  return a != nullptr ? static_cast<int32_t>(a->attrInt("val", 100000)) : 100000;
}

// The colours of a list's colour elements (borrowed).
std::vector<const DocxDrawingNode*> coloursOf(const DgmColorList* list) {
  std::vector<const DocxDrawingNode*> out;
  if (list == nullptr || list->node == nullptr) return out;
  for (const auto& c : list->node->children) {
    if (isColour(c->node.name)) out.push_back(c.get());
  }
  return out;
}

// On failure `out` is not written, so callers must test the result; DgmColourFor then falls back
// to a copy of the first colour.
bool hsl(const DocxDrawingNode& c, const DmlTheme* theme, double out[3]) {
  uint32_t rgb = 0;
  if (!DmlReadColourElement(c, theme, &rgb)) return false;
  // 0x00BBGGRR
  RgbToHsl(static_cast<int32_t>(rgb & 0xFF), static_cast<int32_t>((rgb >> 8) & 0xFF),
           static_cast<int32_t>((rgb >> 16) & 0xFF), &out[0], &out[1], &out[2]);
  return true;
}

// Each HSL component moves in a straight line from a (t = 0) to b (t = 1). Hue is treated likewise
// and does not take the shorter way round the colour circle.
std::unique_ptr<DocxDrawingNode> mixed(const double a[3], const double b[3], double t, int32_t alpha) {
  double r = 0, g = 0, bl = 0;
  HslToRgb(a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2]), &r, &g, &bl);
  return srgb(r, g, bl, alpha);
}

}  // namespace

void DgmFitRotatedBox(DgmRect* box, int32_t degrees) {
  // Brings negative and oversized angles into 0 to 359, so -90 is handled as 270.
  const int32_t d = ((degrees % 360) + 360) % 360;
  if (d % 180 == 0) return;
  // The centre is taken before the size changes, and the origin is worked out from it again at the
  // end. A 200 by 100 box at (0, 0) turned by 90 degrees becomes 100 by 200 at (50, -50).
  const int32_t cx = box->x + box->width / 2, cy = box->y + box->height / 2;
  if (d % 180 == 90) {
    std::swap(box->width, box->height);
  } else {
    // The top edge turned about the centre (a square always by 45
    // degrees); the new box has its corner where the line of that edge
    // crosses a diagonal of the turned box's bounds, the nearer one.
    const double hw = box->width / 2.0, hh = box->height / 2.0;
    const double a = (box->width == box->height ? 45 : d) * 0.017453292519943295;
    const double c = std::cos(a), s = std::sin(a);
    const double ax = -hw * c + hh * s, ay = -hw * s - hh * c;  // (-hw, -hh) turned
    const double ex = c, ey = s;                                 // the edge's direction
    const double bw = hw * std::fabs(c) + hh * std::fabs(s), bh = hw * std::fabs(s) + hh * std::fabs(c);
    double best = -1, px = 0, py = 0;
    // Both diagonals are tried. For a 200 by 200 box one is parallel to the turned edge and is
    // skipped as its determinant is zero; the other meets the edge 70.7 from the centre on each
    // axis, giving a box of 141 by 141.
    for (const double sign : {1.0, -1.0}) {
      // a + t e = u (bw, sign bh)
      const double qx = bw, qy = sign * bh;
      const double det = ex * -qy - ey * -qx;
      if (std::fabs(det) < 1e-9) continue;
      const double u = (ey * ax - ex * ay) / det;
      if (!std::isfinite(u) || u == 0) continue;
      const double lx = std::fabs(u * qx), ly = std::fabs(u * qy);
      if (best < 0 || lx * lx + ly * ly < best) {
        best = lx * lx + ly * ly;
        px = lx;
        py = ly;
      }
    }
    // When no crossing was found the size stays as it was. The minimum with the half extents means
    // the fitted box does not grow past the original.
    if (best > 0) {
      box->width = DgmTwips(2 * std::min(px, hw));
      box->height = DgmTwips(2 * std::min(py, hh));
    }
  }
  box->x = cx - box->width / 2;
  box->y = cy - box->height / 2;
}

std::unique_ptr<DocxDrawingNode> DgmColourFor(const DgmColorList* list, int32_t i, int32_t n, const DmlTheme* theme) {
  const std::vector<const DocxDrawingNode*> colours = coloursOf(list);
  if (colours.empty()) return nullptr;
  if (i < 0) i = 0;
  // Repeats the list: with three colours, instance 4 takes the second one (4 % 3 = 1). A negative
  // index was raised to 0 above, since the cast to size_t would turn it into a huge number.
  if (list->method == 0) return clone(*colours[static_cast<size_t>(i) % colours.size()]);
  const DocxDrawingNode& first = *colours[0];
  // Both mixing methods use just the first two colours; a single colour serves as both ends.
  const DocxDrawingNode& last = colours.size() > 1 ? *colours[1] : *colours[0];
  double h1[3], h2[3];
  const int32_t a1 = alphaOf(first), a2 = alphaOf(last);
  if (list->method == 2) {
    // The ends are copied rather than mixed, so a theme colour there stays a theme reference.
    // Testing 0 first also settles a group of one.
    if (i == 0) return clone(first);
    if (i == n - 1) return clone(last);
    if (n < 2 || !hsl(first, theme, h1) || !hsl(last, theme, h2)) return clone(first);
    const double t = static_cast<double>(i) / (n - 1);
    // For n = 4 and i = 1 the mix is one third of the way; alphas of 100000 and 40000 then give
    // 100000 + 1 * -60000 / 3 = 80000.
    return mixed(h1, h2, t, a1 + i * (a2 - a1) / (n - 1));
  }
  // Cycle: out to the second colour at the middle and back.
  if (i == 0) return clone(first);
  // An even count has one middle instance, which gets the second colour itself. With n = 4 the
  // weights run 0, 0.5, 1, 0.5.
  if (n % 2 == 0 && i == n / 2) return clone(last);
  // The n < 2 test also protects the divisions by h below, which would be 0 for n = 1.
  if (n < 2 || !hsl(first, theme, h1) || !hsl(last, theme, h2)) return clone(first);
  double alpha2 = a2;
  // An odd count has two instances sharing the peak, and that peak is pulled back by 1/n towards
  // the first colour. With n = 5 the weights are 0, 0.5, 1, 1, 0.5, and a weight of 1 means four
  // fifths of the way to the second colour.
  if (n % 2 == 1) {
    for (int32_t k = 0; k < 3; ++k) h2[k] -= (h2[k] - h1[k]) / n;
    alpha2 -= (alpha2 - a1) / n;
  }
  const int32_t h = n / 2;
  double weight;
  if (i < h) {
    weight = static_cast<double>(i) / h;
  } else if (n % 2 == 1 && (i == h || i == h + 1)) {
    weight = 1.0;
  } else {
    weight = static_cast<double>(n - i) / h;
  }
  return mixed(h1, h2, weight, DgmTwips(a1 + weight * (alpha2 - a1)));
}

// Members are constructed in the order the header declares them, not the order written here. The
// data model has to stay first and the styles ahead of the colours, because the later members are
// handed pointers to the earlier ones.
DgmDiagram::DgmDiagram(int64_t widthEmu, int64_t heightEmu)
    : m_layout(&m_data), m_styles(&m_data), m_colours(&m_styles) {
  m_data.setFrameRect(0, 0, widthEmu, heightEmu);
}

// Defined here because the header forward-declares DocxDrawingNode, and deleting the shape tree
// through unique_ptr needs the complete type.
DgmDiagram::~DgmDiagram() = default;

size_t DgmDiagram::shapeCount() const { return m_shapes != nullptr ? m_shapes->children.size() : 0; }

// The four parts must be read before the first call. That call settles the result: later ones
// return the same outcome, ignore their arguments and do not retry a failed layout.
bool DgmDiagram::build(const DmlTheme* theme, DmlTextMeasure* measure) {
  if (m_built) return m_shapes != nullptr;
  m_built = true;
  DgmLayoutDriver driver(&m_layout, measure);
  if (!driver.run()) return false;

  auto tree = element("dsp:spTree");
  struct Ordered {
    int32_t z = 0;
    std::unique_ptr<DocxDrawingNode> shape;
  };
  std::vector<Ordered> ordered;
  bool background = false;
  const bool zOrder = m_data.m_zOrder != 0;
  // One twip is 635 EMU (914400 / 1440), so 1440 twips give "914400". The 64-bit parameter keeps
  // the product from overflowing.
  auto emu = [](int64_t twips) { return std::to_string(twips * 635); };

  for (const auto& owned : m_data.m_presPoints) {
    DgmPoint* P = owned.get();
    // The data point is the first one this point presents, else the one its properties associate
    // with it. Style, fill and ordering accept either, whereas the text step below accepts just
    // the first kind.
    DgmPoint* D = !P->presOfSources.empty() && P->presOfSources[0] != nullptr ? P->presOfSources[0]
                  : P->props != nullptr                                      ? P->props->associated
                                                                             : nullptr;
    DgmPresGroup* G = P->props != nullptr ? m_data.group(P->props->presNameId) : nullptr;
    DgmLayoutNode* N = G != nullptr ? G->node : nullptr;
    const int32_t algorithm = N != nullptr ? N->algType() : 0;
    const bool textMode = algorithm == kDgmAlgTx;
    // The first document point stands for the diagram background and gets no shape of its own,
    // even when there is no background to draw. Later document points go through the ordinary
    // path.
    if (D != nullptr && D->type == DgmPoint::kDoc && !background) {
      background = true;
      const DocxDrawingNode* bg = m_data.m_background.get();
      if (bg != nullptr && !bg->children.empty()) {
        auto sp = element("dsp:sp");
        DocxDrawingNode* spPr = add(sp.get(), "dsp:spPr");
        DocxDrawingNode* xfrm = add(spPr, "a:xfrm");
        DocxDrawingNode* off = add(xfrm, "a:off");
        setAttr(off, "x", "0");
        setAttr(off, "y", "0");
        DocxDrawingNode* ext = add(xfrm, "a:ext");
        setAttr(ext, "cx", emu(m_data.m_frameWidth));
        setAttr(ext, "cy", emu(m_data.m_frameHeight));
        setAttr(add(spPr, "a:prstGeom"), "prst", "rect");
        for (const auto& c : bg->children) spPr->children.push_back(clone(*c));
        // From the whole-diagram formatting just the outline is taken; the fill comes from the
        // background.
        if (const DocxDrawingNode* whole = m_data.m_whole.get()) {
          for (const auto& c : whole->children) {
            if (std::strcmp(localOf(c->node.name), "ln") == 0) spPr->children.push_back(clone(*c));
          }
        }
        ordered.push_back(Ordered{zOrder ? -90000 : 0, std::move(sp)});
      }
      continue;
    }
    if (G == nullptr || N == nullptr || G->current < 0) continue;
    // The position in the group decides whether the point was placed, which layout shape it gets
    // and which colour of a list it takes.
    int32_t index = -1;
    for (size_t k = 0; k < G->points.size(); ++k) {
      if (G->points[k] == P) index = static_cast<int32_t>(k);
    }
    if (index < 0 || index > G->current) continue;  // never placed
    const int32_t count = P->props != nullptr ? P->props->presStyleCount : -1;
    // Text points pass this test and the hidden-geometry test below, because their text must still
    // appear when there is no outline to draw.
    if (count == 0 && !textMode) continue;
    const DgmLayoutShape* L = G->shapeFor(index);
    if (L == nullptr || L->kind == -1 || L->kind == kDgmKindConn) continue;
    if (L->hideGeometry != 0 && !textMode) continue;

    const DgmStyleLabel* label =
        P->props != nullptr ? m_styles.findLabel(P->props->styleLabelId) : nullptr;
    const int32_t n = G->styleCount() > 0 ? G->styleCount() : G->instanceCount();
    const int32_t i = index;  // the instance's place in its group
    auto sp = element("dsp:sp");

    // Style: the data point's own, else the label's with its colours.
    std::unique_ptr<DocxDrawingNode> style;
    // A style set on the data point is copied unchanged; the label's colour lists apply just to
    // the label's own style.
    if (D != nullptr && D->props != nullptr && D->props->style != nullptr) {
      style = clone(*D->props->style);
    } else if (label != nullptr && label->style != nullptr) {
      style = clone(*label->style);
      // Swaps the colour inside one style reference for this instance's colour. With an empty list
      // or no such reference, the label's style keeps the colour it had.
      auto recolour = [&](const char* ref, const DgmColorList* list) {
        std::unique_ptr<DocxDrawingNode> colour = DgmColourFor(list, i, n, theme);
        if (colour == nullptr) return;
        DocxDrawingNode* target = nullptr;
        for (auto& c : style->children) {
          if (std::strcmp(localOf(c->node.name), ref) == 0) target = c.get();
        }
        if (target == nullptr) return;
        auto& kids = target->children;
        kids.erase(std::remove_if(kids.begin(), kids.end(), [](const std::unique_ptr<DocxDrawingNode>& k) {
                     return isColour(k->node.name);
                   }),
                   kids.end());
        kids.push_back(std::move(colour));
      };
      recolour("fillRef", label->lists[DgmStyleLabel::kFill].get());
      recolour("lnRef", label->lists[DgmStyleLabel::kLine].get());
    }
    if (style != nullptr) {
      style->node.name = "dsp:style";
      sp->children.push_back(std::move(style));
    }

    // Shape properties.
    auto spPr = element("dsp:spPr");
    // The position is the point's own in both cases, but a point without a size borrows that of
    // its group.
    DgmRect box{P->x, P->y, P->hasSize ? P->width : G->box.width, P->hasSize ? P->height : G->box.height};
    const DocxDrawingNode* ownPr = P->spPr.get();
    const DocxDrawingNode* geometry = childLocal(ownPr, "prstGeom");
    bool noFill = (P->flags & DgmPresGroup::kNoFill) != 0;
    if (L->hideGeometry == 0) {
      const DocxDrawingNode* source = ownPr;
      // A text point without properties of its own takes the fill and line of its data point.
      if ((source == nullptr || source->children.empty()) && textMode && D != nullptr) source = D->spPr.get();
      if (source != nullptr) {
        for (const auto& c : source->children) {
          const char* l = localOf(c->node.name);
          // Transform and preset geometry are inserted further down from the layout result, so
          // copying them here would put them in twice.
          if (std::strcmp(l, "xfrm") == 0 || std::strcmp(l, "prstGeom") == 0 || std::strcmp(l, "custGeom") == 0)
            continue;
          if (noFill && isFill(c->node.name)) continue;
          spPr->children.push_back(clone(*c));
        }
      }
      // An explicit noFill on the data point wins over a fill copied from the presentation point,
      // which is stripped below.
      if (D != nullptr && childLocal(D->spPr.get(), "noFill") != nullptr) noFill = true;
    } else {
      // Just text points get here with hidden geometry. Explicit noFill on shape and line stops
      // the style references from painting, so the text alone shows.
      noFill = true;
      DocxDrawingNode* ln = add(spPr.get(), "a:ln");
      add(ln, "a:noFill");
    }
    if (noFill) {
      auto& kids = spPr->children;
      kids.erase(std::remove_if(kids.begin(), kids.end(),
                                [](const std::unique_ptr<DocxDrawingNode>& k) { return isFill(k->node.name); }),
                 kids.end());
      // Old fills go first so that exactly one remains, and it stands at the front because
      // DrawingML wants the fill ahead of the line.
      kids.insert(kids.begin(), element("a:noFill"));
    }
    // Line ends of connector lines.
    if ((G->hasHead || G->hasTail) && (L->kind == 20 || L->kind == 32 || L->kind == 34 || L->kind == 19)) {
      DocxDrawingNode* ln = nullptr;
      for (auto& c : spPr->children) {
        if (std::strcmp(localOf(c->node.name), "ln") == 0) ln = c.get();
      }
      // Arrowheads join an existing line element, so its colour and width are kept.
      if (ln == nullptr) ln = add(spPr.get(), "a:ln");
      if (G->hasHead) setAttr(add(ln, "a:headEnd"), "type", "triangle");
      if (G->hasTail) setAttr(add(ln, "a:tailEnd"), "type", "triangle");
    }

    // Rotation and the box it turns.
    int32_t rotation = 0;
    // A point marked as rotated brings its own angle and its box is used as it is; an angle from
    // the layout shape refits the box.
    if ((P->flags & DgmPresGroup::kRotated) != 0) {
      rotation = P->rotation;
    } else {
      int32_t r = DgmTwips(L->rotation);
      if (r < 0) r += 360;
      rotation = r;
      if (r != 0) DgmFitRotatedBox(&box, r);
    }
    // The custom angle is in 60000ths of a degree, so 2700000 adds 45. It is added after the refit
    // and turns the shape without changing its box.
    if (P->props != nullptr) rotation += P->props->customAngle / 60000;
    rotation = ((rotation % 360) + 360) % 360;
    // Custom sizes.
    if (P->props != nullptr) {
      // Entries 4 and 5 scale width and height, with 100000 meaning 100% and 0 meaning unset. A
      // width of 1000 with 150000 becomes 1500 and x moves left by 250, which keeps the centre.
      const int32_t* cu = P->props->custom;
      const int32_t w0 = box.width, h0 = box.height;
      if (cu[4] != 0) {
        const int32_t w = DgmTwips(static_cast<float>(w0) * (static_cast<float>(cu[4]) / 1000 / 100));
        box.x -= (w - w0) / 2;
        box.width = w;
      }
      if (cu[5] != 0) {
        const int32_t h = DgmTwips(static_cast<float>(h0) * (static_cast<float>(cu[5]) / 1000 / 100));
        box.y -= (h - h0) / 2;
        box.height = h;
      }
      // Offsets are fractions of the size before custom scaling, so scaling a shape does not alter
      // how far it is moved.
      if (cu[0] != 0 || cu[2] != 0)
        box.x += DgmTwips(static_cast<float>(w0) * (static_cast<float>(cu[0]) + cu[2]) / 100000);
      if (cu[1] != 0 || cu[3] != 0)
        box.y += DgmTwips(static_cast<float>(h0) * (static_cast<float>(cu[1]) + cu[3]) / 100000);
    }
    auto xfrm = element("a:xfrm");
    if (rotation != 0) setAttr(xfrm.get(), "rot", std::to_string(static_cast<int64_t>(rotation) * 60000));
    if ((P->flags & DgmPresGroup::kFlipH) != 0) setAttr(xfrm.get(), "flipH", "1");
    if ((P->flags & DgmPresGroup::kFlipV) != 0) setAttr(xfrm.get(), "flipV", "1");
    DocxDrawingNode* off = add(xfrm.get(), "a:off");
    // Layout positions include the frame's origin; subtracting it makes the shape relative to the
    // frame.
    setAttr(off, "x", emu(box.x - m_data.m_frameX));
    setAttr(off, "y", emu(box.y - m_data.m_frameY));
    DocxDrawingNode* ext = add(xfrm.get(), "a:ext");
    // DrawingML extents may not be negative.
    setAttr(ext, "cx", emu(std::max(0, box.width)));
    setAttr(ext, "cy", emu(std::max(0, box.height)));
    // The transform must go in before the geometry, which is inserted at the second place. That
    // gives the order DrawingML expects: transform, geometry, fill, line.
    spPr->children.insert(spPr->children.begin(), std::move(xfrm));
    if (geometry != nullptr) {
      spPr->children.insert(spPr->children.begin() + 1, clone(*geometry));
    } else {
      auto prst = element("a:prstGeom");
      // The preset named by the layout wins, then the name for its kind, then a plain rectangle.
      const char* name = !L->preset.empty() ? L->preset.c_str() : DgmPresetName(L->kind);
      setAttr(prst.get(), "prst", name != nullptr ? name : "rect");
      DocxDrawingNode* av = add(prst.get(), "a:avLst");
      static const char* const kNames[] = {"adj1", "adj2", "adj3", "adj4", "adj5", "adj6", "adj7", "adj8"};
      const size_t adjustments = std::min<size_t>(L->adjustments.size(), 8);
      for (size_t k = 0; k < adjustments; ++k) {
        DocxDrawingNode* gd = add(av, "a:gd");
        // Presets with one adjustment call it "adj", the others number theirs. Two values 25000
        // and 50000 become adj1 and adj2; values past the eighth are dropped.
        setAttr(gd, "name", adjustments == 1 ? "adj" : kNames[k]);
        setAttr(gd, "fmla", "val " + std::to_string(L->adjustments[k]));
      }
      spPr->children.insert(spPr->children.begin() + 1, std::move(prst));
    }
    // The style is already in the list, so inserting at the front gives the order properties,
    // style, text body.
    sp->children.insert(sp->children.begin(), std::move(spPr));

    // Text.
    DgmPoint* source = !P->presOfSources.empty() ? P->presOfSources[0] : nullptr;
    if (source != nullptr && source->text != nullptr && textMode && (P->flags & 0x200) == 0) {
      auto body = clone(*source->text);
      body->node.name = "dsp:txBody";
      DocxDrawingNode* bodyPr = nullptr;
      for (auto& c : body->children) {
        if (std::strcmp(localOf(c->node.name), "bodyPr") == 0) bodyPr = c.get();
      }
      if (bodyPr == nullptr) {
        body->children.insert(body->children.begin(), element("a:bodyPr"));
        bodyPr = body->children.front().get();
      }
      // Layout settings for anchor and insets just fill gaps: an attribute already in the text
      // body stays.
      if ((G->textFlags & 2) != 0 && bodyPr->attr("anchor") == nullptr) {
        const uint8_t v = G->verticalAnchor;
        setAttr(bodyPr, "anchor", v == 3 ? "ctr" : v == 2 ? "b" : "t");
        if (G->horizontalAnchor == 1) setAttr(bodyPr, "anchorCtr", "1");
      }
      if ((G->textFlags & 4) != 0) {
        static const char* const kInsets[4] = {"lIns", "tIns", "rIns", "bIns"};
        for (int32_t k = 0; k < 4; ++k) {
          if (bodyPr->attr(kInsets[k]) == nullptr) setAttr(bodyPr, kInsets[k], emu(std::max(0, G->text.insets[k])));
        }
      }
      // Unlike anchor and insets, a text rotation from the layout replaces one already present.
      if ((G->textFlags & 0x400) != 0 && G->textRotation != 0)
        setAttr(bodyPr, "rot", std::to_string(static_cast<int64_t>(G->textRotation) * 60000));
      const DgmColorList* textFill = label != nullptr ? label->lists[DgmStyleLabel::kTextFill].get() : nullptr;
      for (auto& para : body->children) {
        if (std::strcmp(localOf(para->node.name), "p") != 0) continue;
        DocxDrawingNode* pPr = nullptr;
        for (auto& c : para->children) {
          if (std::strcmp(localOf(c->node.name), "pPr") == 0) pPr = c.get();
        }
        // This insertion has to come before the loop over the runs, since it would invalidate that
        // loop's iterators.
        if (pPr == nullptr) {
          para->children.insert(para->children.begin(), element("a:pPr"));
          pPr = para->children.front().get();
        }
        if ((P->flags & DgmPresGroup::kAligned) != 0 && pPr->attr("algn") == nullptr) {
          const uint8_t a = P->paragraphAlign;
          if (a == 1 || a == 5 || a == 6) setAttr(pPr, "algn", a == 1 ? "ctr" : a == 5 ? "l" : "r");
        }
        for (auto& run : para->children) {
          const char* l = localOf(run->node.name);
          if (std::strcmp(l, "r") != 0 && std::strcmp(l, "endParaRPr") != 0) continue;
          DocxDrawingNode* rPr = nullptr;
          // The end-of-paragraph element is itself a set of run properties, while a run holds them
          // in a child that may have to be created.
          if (std::strcmp(l, "endParaRPr") == 0) {
            rPr = run.get();
          } else {
            for (auto& c : run->children) {
              if (std::strcmp(localOf(c->node.name), "rPr") == 0) rPr = c.get();
            }
            if (rPr == nullptr) {
              run->children.insert(run->children.begin(), element("a:rPr"));
              rPr = run->children.front().get();
            }
          }
          // Sizes are written in hundredths of a point, so 18 becomes "1800". A size already on
          // the run wins.
          if ((G->textFlags & 4) != 0 && rPr->attr("sz") == nullptr && G->text.fontSize > 0)
            setAttr(rPr, "sz", std::to_string(static_cast<int64_t>(std::min(G->text.fontSize, 4000)) * 100));
          bool hasFill = false;
          for (auto& c : rPr->children) hasFill = hasFill || isFill(c->node.name);
          // A fill on the run, noFill included, keeps the label's text colour out. Without a label
          // or list colours nothing is added and the text inherits its colour.
          if (!hasFill) {
            if (std::unique_ptr<DocxDrawingNode> colour = DgmColourFor(textFill, i, n, theme)) {
              auto fill = element("a:solidFill");
              fill->children.push_back(std::move(colour));
              rPr->children.insert(rPr->children.begin(), std::move(fill));
            }
          }
        }
      }
      sp->children.push_back(std::move(body));
    }

    // Order.
    int32_t z = L->zOrderOffset;
    // A document point without an offset of its own sorts at the same depth as the background.
    if (D != nullptr && D->type == DgmPoint::kDoc && z == 0) z = -90000;
    if (!zOrder) {
      // Without z-ordering the first shape stays at the bottom and a "behind" shape goes directly
      // above it. With A, B in the list, C marked behind gives A, C, B, and a further D gives A,
      // D, C, B.
      if ((P->flags & DgmPresGroup::kBehind) != 0 && !ordered.empty()) {
        ordered.insert(ordered.begin() + 1, Ordered{0, std::move(sp)});
      } else {
        ordered.push_back(Ordered{0, std::move(sp)});
      }
    } else {
      // Inserting before the first greater value keeps equal offsets in the order of their points:
      // a new 0 among 0, 0, 5 lands third.
      auto at = std::find_if(ordered.begin(), ordered.end(), [z](const Ordered& o) { return o.z > z; });
      ordered.insert(at, Ordered{z, std::move(sp)});
    }
  }
  for (Ordered& o : ordered) tree->children.push_back(std::move(o.shape));
  // The tree is handed over once it is complete. A layout that yields no drawable point still
  // counts as success, with an empty tree.
  m_shapes = std::move(tree);
  return true;
}
