// The equation tree, the node base (the horizontal row on one baseline) and
// the text runs.
#include "equation/MathTree.h"

#include <algorithm>
#include <new>

#include "common/geometry/KrMath.h"
#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"
#include "font/KrFontContext.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"

// Builds, owns, measures and paints an equation held as a tree of nodes. Sizes are worked out in
// twips: a node measures its own content and its children, then layout arranges both and leaves
// m_baseline for the parent's layout to read. Drawing repeats this at the final position, paints
// the node and hands the placed rects to the children. Text runs also keep m_ascent and m_advances
// from measuring, so measuring has to come before layout and painting. MathTree owns the root, and
// deletion works through a list of pending nodes.
const uint16_t kMathFaceName[] = {'S', 'T', 'I', 'X', ' ', 'M', 'a', 't', 'h', 0};

namespace {

// 14400000 is 1440 twips per inch times 10000 for a zoom of 100 percent. At 96 dpi and zoom 10000,
// 200 twips give 13.33 and so 13 pixels; at zoom 5000, 15 twips give 0.5, rounded to 1, and -15
// give -1.
int32_t mapLength(int64_t twips, int32_t dpi, int32_t zoom) {
  const int64_t n = twips * dpi * zoom;
  const int64_t d = 14400000;
  const int64_t q = n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
  // The limit of about 2^30 leaves room in an int32_t for the scroll and origin offsets that
  // MathToDevice applies to the result.
  if (q > 0x3FFFFFFF) return 0x3FFFFFFF;
  if (q < -0x3FFFFFFF) return -0x3FFFFFFF;
  return static_cast<int32_t>(q);
}

KrRect zero() { return KrRect(0, 0, 0, 0); }

struct KindInfo {
  const char* name;
  const char* label;
};

// Indexed by the MathKind value, so the order must follow that enum. Entry 0 is the blank one the
// node constructor uses for a kind outside the table.
const KindInfo kKinds[] = {
    {"", ""},
    {"MT_EQUATION", "Equation"},
    {"MT_VARIABLE", "variable"},
    {"MT_FRACTION", "fraction"},
    {"MT_RADICAL", "radical"},
    {"MT_ACCENT", "accent"},
    {"MT_BAR", "bar"},
    {"MT_BORDERBOX", "borderbox"},
    {"MT_BOX", "box"},
    {"MT_GROUPCHR", "groupchr"},
    {"MT_DELIMITER", "delimiters"},
    {"MT_FUNC", "func"},
    {"MT_NARY", "n-ary"},
    {"MT_EQARR", "eqArr"},
    {"MT_LIMIT", "limits"},
    {"MT_PHANTOM", "phantom"},
    {"MT_MATRIX", "matrix"},
    {"MT_MATRIXROW", ""},
    {"MT_SUBSUP", "subsup"},
    {"MT_TEXTRUN", "textrun"},
    {"MT_EQRUN", "EqArrRun"},
};

}  // namespace

// The engine draws every face on the default face's baseline: the shift it
// gives a character's glyph (device pixels), which measured boxes do not
// carry. 0 without an engine.
int32_t MathFaceShift(KrFontContext* ctx, uint16_t c) {
  if (ctx == nullptr || ctx->engine == nullptr || ctx->engine->engine == nullptr) return 0;
  ctx->realize();
  int32_t box[4] = {0, 0, 0, 0};
  // The box itself is not used. The glyph is asked for so that the engine has dealt with this
  // character before its baselineOffset is read.
  ctx->glyphBox(box, c);
  return ctx->engine->engine->baselineOffset;
}

KrPoint MathToDevice(const MathDevice& d, int32_t x, int32_t y, bool withOrigin) {
  // The position is rounded before the whole-pixel scroll and origin come in, so scrolling moves a
  // point without changing how it rounds.
  int32_t px = mapLength(x, d.dpiX, d.zoom) - d.scrollX;
  int32_t py = mapLength(y, d.dpiY, d.zoom) - d.scrollY;
  if (withOrigin) {
    px += d.originX;
    py += d.originY;
  }
  return KrPoint(px, py);
}

// A length is rounded on its own, so it can differ by a pixel from the distance between two mapped
// points. At 96 dpi and zoom 10000, x = 10 and x = 20 both map to pixel 1, while the length 10
// maps to 1.
int32_t MathLengthToDevice(const MathDevice& d, int32_t twips, bool horizontal) {
  return mapLength(twips, horizontal ? d.dpiX : d.dpiY, d.zoom);
}

// ---- tree ------------------------------------------------------------------

MathTree::MathTree(int32_t hostKind) : m_name("MathTree"), m_nHostKind(hostKind) {}

// Inside the destructor this call reaches MathTree's own clear(), not an override in a derived
// class.
MathTree::~MathTree() { clear(); }

void MathTree::clear() {
  MathDeleteSubtree(m_pRoot);
  m_pRoot = nullptr;
}

MathNode* MathTree::createNode(int32_t kind) {
  MathNode* n = nullptr;
  switch (kind) {
    case MT_EQUATION: n = new (std::nothrow) MathEquation(); break;
    case MT_VARIABLE: case MT_FUNC: n = new (std::nothrow) MathNode(kind); break;
    case MT_FRACTION: n = new (std::nothrow) MathFraction(); break;
    case MT_RADICAL: n = new (std::nothrow) MathRadical(); break;
    case MT_ACCENT: n = new (std::nothrow) MathAccent(); break;
    case MT_BAR: n = new (std::nothrow) MathBar(); break;
    case MT_BORDERBOX: n = new (std::nothrow) MathBorderBox(); break;
    case MT_BOX: n = new (std::nothrow) MathBox(); break;
    case MT_GROUPCHR: n = new (std::nothrow) MathGroupChr(); break;
    case MT_DELIMITER: n = new (std::nothrow) MathDelimiter(); break;
    case MT_NARY: n = new (std::nothrow) MathNary(); break;
    case MT_EQARR: n = new (std::nothrow) MathEqArray(); break;
    case MT_LIMIT: n = new (std::nothrow) MathLimit(); break;
    case MT_PHANTOM: n = new (std::nothrow) MathPhantom(); break;
    case MT_MATRIX: n = new (std::nothrow) MathMatrix(); break;
    case MT_MATRIXROW: n = new (std::nothrow) MathMatrixRow(); break;
    case MT_SUBSUP: n = new (std::nothrow) MathSubSup(); break;
    case MT_TEXTRUN: case MT_EQRUN: n = new (std::nothrow) MathTextRun(kind); break;
    // A kind the table does not know is a plain node (the base row).
    default: n = new (std::nothrow) MathNode(kind); break;
  }
  if (n != nullptr) {
    // The host mode sets the size, so it must run before the default size replaces it. A node
    // whose host mode leaves the size at -1 does not take the default.
    n->setHostMode(m_nHostKind);
    if (m_nDefaultSize > 0 && n->m_size > 0) n->setFontSize(m_nDefaultSize);
  }
  return n;
}

MathNode* MathTree::createRoot(int32_t kind) {
  // The old tree goes first, so when createNode fails the tree is left empty and not with its
  // earlier root.
  clear();
  m_pRoot = createNode(kind);
  return m_pRoot;
}

// The tree owns the node from here on. The node must not be part of the current tree, because
// clear() deletes that before the new root is stored.
void MathTree::adoptRoot(MathNode* node) {
  clear();
  m_pRoot = node;
}

void MathTree::measure(KrRect* out) {
  if (out == nullptr) return;
  if (m_pRoot == nullptr) {
    *out = zero();
    return;
  }
  m_pRoot->measure(out);
  // Measuring leaves m_box alone in the base node, so the root's box is stored here.
  // MathNode::draw later replaces it with the placed box.
  m_pRoot->m_box = *out;
}

void MathTree::draw(KrPainter* painter, const MathDevice& device, const KrRect& rect) {
  if (m_pRoot == nullptr || painter == nullptr) return;
  // A raster device's painter draws the equation in mode 2, as the shape
  // print route does its second pass.
  const bool modal = (painter->m_nFlags & KrPainter::kFlagLayerOverWhite) != 0;
  const uint8_t savedMode = painter->m_nDrawingMode;
  if (modal) painter->m_nDrawingMode = 2;
  m_pRoot->draw(painter, device, rect);
  if (modal) painter->m_nDrawingMode = savedMode;
}

// Each node's children and owned nodes move to the pending list before the node is deleted. Its
// destructor then finds no children and does not start another deletion, which keeps stack use
// flat for a tree of any depth.
void MathDeleteSubtree(MathNode* node) {
  if (node == nullptr) return;
  std::vector<MathNode*> pending;
  pending.push_back(node);
  while (!pending.empty()) {
    MathNode* n = pending.back();
    pending.pop_back();
    for (MathNode* c : n->m_children) pending.push_back(c);
    n->m_children.clear();
    n->releaseOwned(&pending);
    delete n;
  }
}

// ---- node base -------------------------------------------------------------

MathNode::MathNode(int32_t kind) : m_nKind(kind) {
  // A kind outside 1 to MT_EQRUN gets blank names, but m_nKind keeps the value passed in.
  const int32_t k = kind >= 1 && kind <= MT_EQRUN ? kind : 0;
  m_kindName = KrString(kKinds[k].name);
  m_label = KrString(kKinds[k].label);
  // Starting text for the kinds that show something of their own. The other kinds start with an
  // empty text, for which the base measureSelf leaves an empty self box, so their row holds just
  // the children.
  switch (kind) {
    case MT_FRACTION: m_text = KrString("Fraction"); break;
    case MT_RADICAL: m_text = KrString(static_cast<KrChar>(0x221A)); break;
    case MT_ACCENT: m_text = KrString(static_cast<KrChar>(0x0302)); break;
    case MT_BAR: m_text = KrString("Bar"); break;
    case MT_TEXTRUN: m_text = KrString("TextRun"); break;
    case MT_GROUPCHR: m_text = KrString(static_cast<KrChar>(0x23DF)); break;
    case MT_DELIMITER: m_text = KrString("|"); break;
    case MT_NARY: m_text = KrString(static_cast<KrChar>(0x222B)); break;
    case MT_EQRUN: m_text = KrString("EqArrRun"); break;
    default: break;
  }
}

MathNode::~MathNode() {
  // Normally emptied by MathDeleteSubtree; a node deleted directly still
  // takes its subtree with it.
  if (!m_children.empty()) {
    std::vector<MathNode*> rest;
    rest.swap(m_children);
    for (MathNode* c : rest) MathDeleteSubtree(c);
  }
}

// Returns 1 when the child is attached. On 0 the child is unchanged and still belongs to the
// caller.
int32_t MathNode::addChild(MathNode* child) {
  if (child == nullptr) return 0;
  try {
    m_children.push_back(child);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  child->m_pParent = this;
  // Just the child itself takes the level. Nodes already below it keep theirs, so a subtree built
  // before it is attached is not updated.
  child->m_scriptLevel = m_scriptLevel;
  return 1;
}

// Finds direct children by pointer and returns 0 for anything else. With destroy false the caller
// owns the detached child, which keeps its script level.
int32_t MathNode::removeChild(MathNode* child, bool destroy) {
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (child == nullptr || it == m_children.end()) return 0;
  m_children.erase(it);
  child->m_pParent = nullptr;
  if (destroy) MathDeleteSubtree(child);
  return 1;
}

// Copies names, text, colour and the last box and baseline. Kind, size, italic and bold, script
// level, parent and children stay as they are.
void MathNode::assign(const MathNode& o) {
  m_kindName = o.m_kindName;
  m_text = o.m_text;
  m_label = o.m_label;
  m_colour = o.m_colour;
  m_box = o.m_box;
  m_baseline = o.m_baseline;
}

// Overwrites size and italic, so call it before setFontSize or setItalic. With size -1 a text run
// measures as empty until a real size is set.
void MathNode::setHostMode(int32_t hostKind) {
  m_hostKind = hostKind;
  switch (hostKind) {
    case 15: m_size = 10; m_italic = 1; break;
    case 19: m_size = 11; m_italic = 0; break;
    case 20: m_size = 18; m_italic = 0; break;
    default: m_size = -1; m_italic = 0; break;
  }
}

// At 10 points the full size is 200 twips; level -1 gives 133 and level -2 gives 100. Levels of 0
// and above use the full size.
int32_t MathNode::effectiveSize() const {
  const int32_t twips = m_size * 20;
  if (m_scriptLevel == -1) return KrRound(static_cast<float>(twips) * 2.0f / 3.0f);
  // Deeper levels than -2 stay at the -2 size.
  if (m_scriptLevel <= -2) return twips / 2;
  return twips;
}

bool MathNode::applyDeviceGlyphFont(KrFontContext* ctx, const MathDevice& device, int32_t sizeTwips) const {
  if (!applyFontTo(ctx, sizeTwips)) return false;
  // applyFontTo falls back to the node's size when sizeTwips is 0, but the pixel size here comes
  // from sizeTwips alone, so 0 ends in false. At 96 dpi and zoom 10000, 200 twips become 13
  // pixels.
  const int32_t px = MathLengthToDevice(device, sizeTwips, false);
  if (px <= 0) return false;
  ctx->setDeviceScale(0, device.zoom, device.dpiX, device.dpiY);
  ctx->setSize(px, 1000);
  ctx->setItalic(0);
  ctx->realize();
  return true;
}

bool MathNode::applyFontTo(KrFontContext* ctx, int32_t sizeTwips) const {
  if (ctx == nullptr) return false;
  // The fallback is the node's full size without its script level. Callers that want the script
  // size pass effectiveSize().
  const int32_t size = sizeTwips > 0 ? sizeTwips : m_size * 20;
  ctx->setDeviceScale(1, 10000, 96, 96);
  ctx->setFontBasic(size, m_bold, m_italic, 0, 0, 0, 1000);
  ctx->setFaceName(kMathFaceName, kMathFaceNameLength);
  ctx->setSize(size, 1000);
  ctx->setColor(drawColour());
  return true;
}

KrRect MathNode::textBox(int32_t sizeTwips) const {
  KrFontContext ctx;
  if (m_text.length() == 0 || !applyFontTo(&ctx, sizeTwips)) return KrRect(0, 0, 0, 0);
  ctx.setItalic(0);
  return KrRect(0, 0, ctx.textWidth(&m_text), ctx.height());
}

// A colour whose top byte is not zero is drawn as 0, so a colour given to setColour shows only
// when that byte is clear: 0x00FF0000 is used as it is.
uint32_t MathNode::drawColour() const {
  // The initial colour stands for the host's text colour.
  return (m_colour & 0xFF000000u) != 0 ? 0 : m_colour;
}

// Moves the rect by half the difference in width from where it stands, so both rects must start at
// the same left edge. A rect 0..40 in a reference 0..100 moves to 30..70; a wider rect moves left.
void MathNode::centreIn(KrRect* rect, const KrRect* reference) {
  if (rect == nullptr || reference == nullptr) return;
  const int32_t dx = ((reference->right - reference->left) - (rect->right - rect->left)) / 2;
  rect->left += dx;
  rect->right += dx;
}

// Needs a common left edge, as centreIn does: 0..40 in 0..100 moves to 60..100.
void MathNode::rightIn(KrRect* rect, const KrRect* reference) {
  if (rect == nullptr || reference == nullptr) return;
  const int32_t dx = (reference->right - reference->left) - (rect->right - rect->left);
  rect->left += dx;
  rect->right += dx;
}

void MathNode::moveTo(KrRect* r, int32_t x, int32_t y) {
  const int32_t w = r->right - r->left, h = r->bottom - r->top;
  *r = KrRect(x, y, x + w, y + h);
}

// MathNode::measure runs the child's layout, which also refreshes the m_baseline that baseRow
// reads. The rects keep the order of m_children, and later steps pair the two by index.
void MathNode::measureChildren(std::vector<KrRect>* rects) {
  rects->assign(m_children.size(), zero());
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->measure(&(*rects)[i]);
}

// The child rects are dropped once the size is known; draw works them out again at the real
// position.
void MathNode::measure(KrRect* out) {
  KrRect self = zero();
  measureSelf(&self);
  std::vector<KrRect> rects;
  measureChildren(&rects);
  *out = zero();
  layout(out, rects, self);
}

// The base layout uses only the left and top of the rect and finds the right and bottom itself.
// Because everything is measured again here, drawing needs no earlier measure() call.
void MathNode::draw(KrPainter* painter, const MathDevice& device, const KrRect& rect) {
  KrRect self = zero();
  measureSelf(&self);
  std::vector<KrRect> rects;
  measureChildren(&rects);
  KrRect out = rect;
  layout(&out, rects, self);
  m_box = out;
  // Comes after measureSelf, since a text run draws from the advances stored there, and before the
  // children, which are painted over the node's own content.
  drawSelf(painter, device, self, 0);
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->draw(painter, device, rects[i]);
  if (m_deleted) drawStrike(painter, device, m_box.top + (m_box.bottom - m_box.top) / 2);
}

// Lays the node's own text and then its children from left to right. A baseline is a distance down
// from the top of a box, and the own text counts as centred on the row's line. With no own text
// and children of height 200 (baseline 100) and 300 (baseline 180), the ascent is 180, the descent
// 120 and the height 300, and the first child's top lies 80 below the row's top.
void MathNode::baseRow(KrRect* out, std::vector<KrRect>& rects, KrRect& self) {
  const int32_t left = out->left, top = out->top;
  const int32_t selfH = self.bottom - self.top;
  const int32_t half = selfH / 2;
  int32_t ascent = half, descent = half, b = 0;
  for (size_t i = 0; i < rects.size(); ++i) {
    const int32_t h = rects[i].bottom - rects[i].top;
    // A child without height keeps the previous value of b, which is already counted, so it cannot
    // make the row taller.
    if (h != 0) b = m_children[i]->m_baseline;
    ascent = std::max(ascent, b);
    descent = std::max(descent, h - b);
  }
  const int32_t baseY = top + ascent;
  moveTo(&self, left, baseY - half);
  int32_t x = left + (self.right - self.left);
  for (size_t i = 0; i < rects.size(); ++i) {
    KrRect& r = rects[i];
    const int32_t w = r.right - r.left;
    // A child without height sits at the row's top but still takes up its width.
    if (r.bottom == r.top) {
      moveTo(&r, x, baseY - ascent);
    } else {
      moveTo(&r, x, baseY - m_children[i]->m_baseline);
    }
    x += w;
  }
  out->right = x;
  out->bottom = top + ascent + descent;
  m_baseline = ascent;
}

void MathNode::layout(KrRect* out, std::vector<KrRect>& rects, KrRect& self) {
  baseRow(out, rects, self);
}

void MathNode::measureSelf(KrRect* out) {
  if (m_text.length() == 0) return;
  KrFontContext ctx;
  // Uses the node's full size, not the size at its script level; drawSelf passes the same m_size *
  // 20, so the text fits the measured box.
  if (!applyFontTo(&ctx)) return;
  m_ascent = ctx.ascent() * 15;  // pixels at 96 dpi to twips
  m_metric = ctx.metric() * 15;
  *out = KrRect(0, 0, ctx.textWidth(&m_text), ctx.height());
}

void MathNode::drawSelf(KrPainter* painter, const MathDevice& device, const KrRect& self,
                        int32_t) {
  if (self.right == self.left && self.bottom == self.top) return;
  drawText(painter, device, m_text, self.left, self.top, m_size * 20, false);
}

void MathNode::drawText(KrPainter* painter, const MathDevice& device, const KrString& text,
                        int32_t x, int32_t y, int32_t sizeTwips, bool upright,
                        int32_t scalePercent) const {
  if (painter == nullptr || text.length() == 0) return;
  KrFontContext ctx;
  if (!applyFontTo(&ctx, sizeTwips)) return;
  const int32_t px = MathLengthToDevice(device, sizeTwips, false);
  // Text smaller than half a pixel rounds to 0 and is not drawn.
  if (px <= 0) return;
  ctx.setDeviceScale(0, device.zoom, device.dpiX, device.dpiY);
  ctx.setSize(px, 1000);
  if (upright) ctx.setItalic(0);
  if (scalePercent != 100) ctx.setScale(scalePercent);
  const KrPoint at = MathToDevice(device, x, y, true);
  // The first character's shift serves the whole string. The length check above ensures there is
  // one.
  const int32_t shift = MathFaceShift(&ctx, text.unicode()[0].ucs);
  KrFontContext* old = painter->selectFont(&ctx);
  painter->drawText(&text, at.x, at.y + shift, 0);
  if (old != nullptr) painter->selectFont(old);
}

void MathNode::drawGlyphAt(KrPainter* painter, const MathDevice& device, uint16_t c, int32_t x,
                           int32_t y, int32_t sizeTwips, int32_t centreInHeight) const {
  if (painter == nullptr) return;
  KrFontContext ctx;
  if (!applyDeviceGlyphFont(&ctx, device, sizeTwips)) return;
  // The ink's offset from the drawing origin, in device pixels.
  int32_t box[4] = {0, 0, 0, 0};
  ctx.glyphBox(box, c);
  const int32_t shift = MathFaceShift(&ctx, c);
  KrPoint at = MathToDevice(device, x, y, true);
  at.y += shift;
  if (centreInHeight > 0) {
    // With a height of 20 pixels and ink 12 pixels tall, the glyph moves down by 4.
    at.y += (MathLengthToDevice(device, centreInHeight, false) - (box[3] - box[1])) / 2;
  }
  const KrString one{KrChar(c)};
  KrFontContext* old = painter->selectFont(&ctx);
  // Taking off the ink's offset puts the ink, not the text origin, at the requested point.
  painter->drawText(&one, at.x - box[0], at.y - box[1], 0);
  if (old != nullptr) painter->selectFont(old);
}

void MathNode::drawGlyphCentredAt(KrPainter* painter, const MathDevice& device, uint16_t c,
                                  int32_t x, int32_t y, int32_t below, int32_t sizeTwips) const {
  if (painter == nullptr) return;
  KrFontContext ctx;
  if (!applyDeviceGlyphFont(&ctx, device, sizeTwips)) return;
  int32_t box[4] = {0, 0, 0, 0};
  ctx.glyphBox(box, c);
  // The painter sets the text the face's shift lower than asked.
  const int32_t shift = MathFaceShift(&ctx, c);
  const KrPoint at = MathToDevice(device, x, y, true);
  // Half the ink height is taken off to get from the middle to the top: with below = 3 and ink 12
  // pixels tall, the ink starts 3 pixels above the mapped y.
  const int32_t inkTop = at.y + below - (box[3] - box[1]) / 2;
  const KrString one{KrChar(c)};
  KrFontContext* old = painter->selectFont(&ctx);
  painter->drawText(&one, at.x - box[0], inkTop - box[1] + shift, 0);
  if (old != nullptr) painter->selectFont(old);
}

int32_t MathNode::inkMiddleBelowLineMiddle(const MathDevice& device, uint16_t c, int32_t sizeTwips,
                                           int32_t lineHeight) const {
  KrFontContext ctx;
  if (!applyDeviceGlyphFont(&ctx, device, sizeTwips)) return 0;
  int32_t box[4] = {0, 0, 0, 0};
  ctx.glyphBox(box, c);
  // Set as text at the line's top (drawText), the ink starts the box's top
  // below it.
  return box[1] + (box[3] - box[1]) / 2 - MathLengthToDevice(device, lineHeight, false) / 2;
}

void MathNode::drawLine(KrPainter* painter, const MathDevice& device, int32_t x1, int32_t y1,
                        int32_t x2, int32_t y2) const {
  if (painter == nullptr) return;
  // The point size is read as twips, so the line is a twentieth of the font size thick: 10 points
  // give 10 twips, which is 2 pixels at 300 dpi and zoom 10000. At least one pixel is kept so that
  // thin lines stay visible.
  int32_t w = MathLengthToDevice(device, m_size, true);
  if (w < 1) w = 1;
  KrPen pen(0, w, drawColour());
  KrPen* old = painter->selectPen(&pen);
  const KrPoint a = MathToDevice(device, x1, y1, true);
  const KrPoint b = MathToDevice(device, x2, y2, true);
  painter->drawLine(a.x, a.y, b.x, b.y);
  painter->selectPen(old);
}

// Spans m_box, which must already hold the placed box, as it does once draw has stored it.
void MathNode::drawStrike(KrPainter* painter, const MathDevice& device, int32_t y) const {
  drawLine(painter, device, m_box.left, y, m_box.right, y);
}

void MathNode::glyphBox(uint32_t c, int32_t sizeTwips, int32_t* w, int32_t* h, int32_t* inkX,
                        int32_t* inkY) const {
  *w = 0;
  *h = 0;
  if (inkX != nullptr) *inkX = 0;
  if (inkY != nullptr) *inkY = 0;
  KrFontContext ctx;
  if (!applyFontTo(&ctx, sizeTwips)) return;
  ctx.setItalic(0);
  ctx.realize();
  int32_t box[4] = {0, 0, 0, 0};
  if (ctx.glyphBox(box, c) == 0 && box[2] == box[0]) {
    // No outline box: the advance and the font height stand for it.
    *w = ctx.charAdvance(c);
    *h = ctx.height();
    return;
  }
  *w = std::abs(box[2] - box[0]);
  *h = std::abs(box[3] - box[1]);
  if (inkX != nullptr) *inkX = box[0];
  if (inkY != nullptr) *inkY = box[1];
  // Each flat side is replaced on its own, so a glyph with height but no width keeps its height
  // and takes its advance as the width.
  if (*w == 0) *w = ctx.charAdvance(c);
  if (*h == 0) *h = ctx.height();
}

// ---- text runs -------------------------------------------------------------

MathTextRun::MathTextRun(int32_t kind) : MathNode(kind) {}

// Looks at the direct parent only; a flagged variable further up has no effect.
bool MathTextRun::zeroAscentParent() const {
  return m_pParent != nullptr && m_pParent->m_nKind == MT_VARIABLE && m_pParent->m_zeroAscent;
}

namespace {
bool asciiLetter(uint16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
}  // namespace

// Fills m_advances with the pen position before each character and one more after the last, n + 1
// entries in all. drawSelf places the characters from them.
void MathTextRun::measureSelf(KrRect* out) {
  // Gives every early return a valid list with one position.
  m_advances.assign(1, 0);
  const int32_t size = effectiveSize();
  KrFontContext ctx;
  if (size <= 0 || !applyFontTo(&ctx, size)) return;
  m_ascent = ctx.ascent() * 15;  // pixels at 96 dpi to twips
  m_metric = ctx.metric() * 15;
  int32_t height = ctx.height();
  // The box loses the ascent; layout and drawSelf make up for it by moving the run by half the
  // ascent.
  if (zeroAscentParent()) height -= m_ascent;
  int32_t pen = 0;
  const KrChar* u = m_text.unicode();
  const int32_t n = m_text.length();
  try {
    m_advances.reserve(static_cast<size_t>(n) + 1);
    for (int32_t i = 0; i < n; ++i) {
      const uint16_t c = u[i].ucs;
      // In an italic run only A-Z and a-z slant: in "x2" the x is italic and the 2 upright.
      // drawSelf makes the same choice, so widths match what is drawn.
      if (m_italic) ctx.setItalic(asciiLetter(c) ? 1 : 0);
      pen += ctx.charAdvance(c);
      // A no-break space is widened by the advance of an ordinary space.
      if (c == 0x00A0) pen += ctx.charAdvance(0x20);
      m_advances.push_back(pen);
    }
  } catch (const std::bad_alloc&) {
    // One entry fits the storage already held, so this cannot run out of memory again. drawSelf
    // takes 0 for the missing positions.
    m_advances.assign(1, 0);
    pen = 0;
  }
  *out = KrRect(0, 0, pen, height);
}

void MathTextRun::drawSelf(KrPainter* painter, const MathDevice& device, const KrRect& self,
                           int32_t) {
  if (painter == nullptr || (self.right == self.left && self.bottom == self.top)) return;
  const int32_t size = effectiveSize();
  KrFontContext ctx;
  if (size <= 0 || !applyFontTo(&ctx, size)) return;
  const int32_t px = MathLengthToDevice(device, size, false);
  if (px <= 0) return;
  int32_t y = self.top;
  // Uses the m_ascent stored by measureSelf, so the run must have been measured first.
  if (zeroAscentParent()) y -= m_ascent / 2;
  ctx.setDeviceScale(0, device.zoom, device.dpiX, device.dpiY);
  ctx.setSize(px, 1000);
  const KrPoint origin = MathToDevice(device, self.left, y, true);
  KrFontContext* old = painter->selectFont(&ctx);
  const KrChar* u = m_text.unicode();
  const int32_t n = m_text.length();
  // Every character is placed from the measured pen positions, so runs of
  // any length land where they were measured.
  int32_t shift = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (m_italic) ctx.setItalic(asciiLetter(u[i].ucs) ? 1 : 0);
    const int32_t at = static_cast<size_t>(i) < m_advances.size() ? m_advances[i] : 0;
    const KrString one(u[i]);
    // The shift depends on the character's face; runs repeat characters.
    if (i == 0 || u[i].ucs != u[i - 1].ucs) shift = MathFaceShift(&ctx, u[i].ucs);
    // The whole advance is mapped each time, so rounding errors do not add up. With 100 twips per
    // character at 96 dpi and zoom 10000, the positions are 0, 7, 13 and 20 pixels, not 0, 7, 14
    // and 21.
    painter->drawText(&one, origin.x + MathLengthToDevice(device, at, true), origin.y + shift, 0);
  }
  if (old != nullptr) painter->selectFont(old);
}

void MathTextRun::layout(KrRect* out, std::vector<KrRect>& rects, KrRect& self) {
  const int32_t left = out->left, top = out->top;
  const int32_t h = self.bottom - self.top;
  int32_t half = h / 2;
  // The result can be negative: a font height of 240 with ascent 160 leaves h = 80 and half = 40 -
  // 80 = -40, a baseline above the box's top.
  if (zeroAscentParent()) half -= m_ascent / 2;
  // Without split characters the box is just the run's own text, with no row to build.
  if (rects.empty()) {
    moveTo(&self, left, top);
    out->right = left + (self.right - self.left);
    out->bottom = top + h;
    m_baseline = half;
    return;
  }
  // A run of an equation array holding its split characters: a row on the
  // run's own middle (raised as above), as deep as the run's own text below
  // that line or the tallest child below the largest child baseline.
  int32_t ascent = half, b = 0, tallest = 0, largestBaseline = 0;
  for (size_t i = 0; i < rects.size(); ++i) {
    const int32_t ch = rects[i].bottom - rects[i].top;
    if (ch != 0) b = m_children[i]->m_baseline;
    ascent = std::max(ascent, b);
    tallest = std::max(tallest, ch);
    largestBaseline = std::max(largestBaseline, m_children[i]->m_baseline);
  }
  const int32_t baseY = top + ascent;
  moveTo(&self, left, baseY - half);
  int32_t x = left + (self.right - self.left);
  for (size_t i = 0; i < rects.size(); ++i) {
    KrRect& r = rects[i];
    const int32_t w = r.right - r.left;
    moveTo(&r, x, r.bottom == r.top ? baseY - ascent : baseY - m_children[i]->m_baseline);
    x += w;
  }
  out->right = x;
  // With h = 200, half = 100 and children of height 240 (baseline 120) and 300 (baseline 180), the
  // ascent is 180. The own text needs 180 + 100 = 280 and the children 300 - 180 + 180 = 300, so
  // the row is 300 high.
  out->bottom = top + std::max(ascent + (h - half), tallest - largestBaseline + ascent);
  m_baseline = ascent;
}
