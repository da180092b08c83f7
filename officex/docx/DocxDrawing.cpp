/*
 * Builds a small tree from a drawing element while the XML is read, then reads the object out of
 * it. The capture makes a node per element and passes the parent node and its depth along in the
 * frame's binding; begin() starts the tree and finish() hands it over. DocxReadDrawing then picks
 * the inline or anchored holder and turns sizes, position, wrapping and picture into twips and
 * small codes. Its result points into the tree, so the tree must outlive any use of those
 * pointers.
 */
#include "officex/docx/DocxDrawing.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// EMU (1/914,400 inch) to twips, held in 32 bits.
int32_t emuToTwips(int64_t emu) {
  // An inch is 914,400 EMU or 1,440 twips, so 635 EMU make one twip; the remainder is dropped
  // towards zero. The limit of 134,217,727 leaves room to add several results within 32 bits.
  int64_t t = emu / 635;
  if (t > 0x7FFFFFF) t = 0x7FFFFFF;
  if (t < -0x7FFFFFF) t = -0x7FFFFFF;
  return static_cast<int32_t>(t);
}

int32_t relativeFrom(const char* v, bool horizontal) {
  if (v == nullptr) return horizontal ? 2 : 3;
  if (std::strcmp(v, "page") == 0) return 0;
  if (std::strcmp(v, "margin") == 0) return 1;
  // The margin areas: from the page's edge to its margin (4), from the
  // margin to the far edge (5). They were taken as the text's area, so an
  // offset in the bottom margin stood below the top margin.
  if (std::strcmp(v, horizontal ? "leftMargin" : "topMargin") == 0 || std::strcmp(v, "insideMargin") == 0) {
    return 4;
  }
  if (std::strcmp(v, horizontal ? "rightMargin" : "bottomMargin") == 0 || std::strcmp(v, "outsideMargin") == 0) {
    return 5;
  }
  // Only a margin name of the other axis gets this far, such as topMargin on a horizontal
  // position; it counts as the plain margin.
  if (std::strcmp(v, "leftMargin") == 0 || std::strcmp(v, "rightMargin") == 0 ||
      std::strcmp(v, "topMargin") == 0 || std::strcmp(v, "bottomMargin") == 0) {
    return 1;
  }
  if (std::strcmp(v, "column") == 0) return 2;
  return horizontal ? (std::strcmp(v, "character") == 0 ? 3 : 2) : 3;
}

int32_t alignment(const std::string& v) {
  if (v == "left" || v == "top") return 1;
  if (v == "center") return 2;
  if (v == "right" || v == "bottom") return 3;
  if (v == "inside") return 4;
  if (v == "outside") return 5;
  return 0;
}

// The offset or alignment of a wp:positionH / wp:positionV element.
void readPosition(const DocxDrawingNode* p, bool horizontal, int32_t* offset, int32_t* align,
                  int32_t* relative) {
  if (p == nullptr) return;
  *relative = relativeFrom(p->attr("relativeFrom"), horizontal);
  // An alignment wins over an offset: with wp:align present the offset is not read, even if the
  // alignment's text is unknown and gives 0.
  if (const DocxDrawingNode* a = p->child("wp:align")) {
    *align = alignment(a->text);
  } else if (const DocxDrawingNode* o = p->child("wp:posOffset")) {
    // strtoll sets errno only on failure, so an old value has to be cleared first; a number out of
    // range then leaves the offset as it was.
    errno = 0;
    const long long v = std::strtoll(o->text.c_str(), nullptr, 10);
    if (errno == 0) *offset = emuToTwips(v);
  }
}

// A holder's child that may sit in alternate content (positions written
// both as percentages and as offsets): the element itself, else the
// fallback's, else the first choice's.
const DocxDrawingNode* childOrAlternate(const DocxDrawingNode* holder, const char* name) {
  if (const DocxDrawingNode* direct = holder->child(name)) return direct;
  for (const auto& c : holder->children) {
    if (!c->node.is("mc:AlternateContent")) continue;
    // The fallback comes first because readPosition knows only wp:align and wp:posOffset; a choice
    // holding a percentage would leave the offset at 0.
    if (const DocxDrawingNode* f = c->path({"mc:Fallback", name})) return f;
    if (const DocxDrawingNode* f = c->path({"mc:Choice", name})) return f;
  }
  return nullptr;
}

}  // namespace

const DocxDrawingNode* DocxDrawingNode::child(const char* qualified) const {
  for (const auto& c : children) {
    if (c->node.is(qualified)) return c.get();
  }
  return nullptr;
}

// Takes the first match at each step and does not go back: if the first a:graphic has no
// a:graphicData, a second a:graphic is not tried.
const DocxDrawingNode* DocxDrawingNode::path(std::initializer_list<const char*> names) const {
  const DocxDrawingNode* n = this;
  for (const char* name : names) {
    n = n->child(name);
    if (n == nullptr) return nullptr;
  }
  return n;
}

int64_t DocxDrawingNode::attrInt(const char* qualified, int64_t fallback) const {
  const char* v = attr(qualified);
  if (v == nullptr || *v == '\0') return fallback;
  char* end = nullptr;
  errno = 0;
  const long long n = std::strtoll(v, &end, 10);
  // No digits, or a number beyond 64 bits, gives the fallback; text after the digits is ignored,
  // so "12pt" reads as 12.
  if (errno != 0 || end == v) return fallback;
  return n;
}

int64_t DocxDrawingNode::attrPercent(const char* qualified, int64_t fallback) const {
  const char* v = attr(qualified);
  return v == nullptr || *v == '\0' ? fallback : DocxPercent(v, fallback);
}

bool DocxReadDrawing(const DocxDrawingNode& drawing, DocxDrawingInfo* out) {
  *out = DocxDrawingInfo();
  const DocxDrawingNode* holder = drawing.child("wp:inline");
  if (holder == nullptr) {
    holder = drawing.child("wp:anchor");
    if (holder == nullptr) return false;
    out->inlineObject = false;
  }
  if (const DocxDrawingNode* extent = holder->child("wp:extent")) {
    const int64_t cx = extent->attrInt("cx", 0), cy = extent->attrInt("cy", 0);
    out->width = cx > 0 ? emuToTwips(cx) : 0;
    out->height = cy > 0 ? emuToTwips(cy) : 0;
  }
  if (const DocxDrawingNode* pr = holder->child("wp:docPr")) {
    const char* hidden = pr->attr("hidden");
    out->hidden = hidden != nullptr && DocxOnOff(hidden);
    // A pen drawing's stand-in names its stroke: "PenDraw" as the first
    // word, the number from the ninth character.
    const char* descr = pr->attr("descr");
    // A match of seven characters proves that descr[7] can be read. "PenDraw 12" gives 12 and
    // "PenDraw" gives 0, while "PenDrawing" is no match and leaves -1.
    if (descr != nullptr && std::strncmp(descr, "PenDraw", 7) == 0 && (descr[7] == 0 || descr[7] == ' ')) {
      int64_t n = 0;
      const char* p = descr[7] == ' ' ? descr + 8 : descr + 7;
      // Stops at the first digit that takes n past INT32_MAX, long before 64 bits could overflow;
      // such a number becomes -1.
      for (; *p >= '0' && *p <= '9' && n <= INT32_MAX; ++p) n = n * 10 + (*p - '0');
      out->penDrawing = n <= INT32_MAX ? static_cast<int32_t>(n) : -1;
    }
  }
  if (!out->inlineObject) {
    readPosition(childOrAlternate(holder, "wp:positionH"), true, &out->x, &out->hAlign,
                 &out->hRelative);
    readPosition(childOrAlternate(holder, "wp:positionV"), false, &out->y, &out->vAlign,
                 &out->vRelative);
    static const char* const kDistances[4] = {"distL", "distT", "distR", "distB"};
    for (int i = 0; i < 4; ++i) {
      const int64_t d = holder->attrInt(kDistances[i], 0);
      out->distance[i] = d > 0 ? emuToTwips(d) : 0;
      if (out->distance[i] > 14400) out->distance[i] = 14400;
    }
    const int64_t height = holder->attrInt("relativeHeight", 0);
    // Clamped while still 64 bits wide: 4294967295 becomes kDocxMaxStackHeight instead of turning
    // negative in the cast.
    out->relativeHeight = static_cast<int32_t>(std::clamp<int64_t>(height, 0, kDocxMaxStackHeight));
    const char* behind = holder->attr("behindDoc");
    // The first wrap element found in this order decides. behindDoc counts only when none of them
    // is there, so a square wrap with behindDoc set stays 1.
    if (holder->child("wp:wrapSquare") != nullptr) {
      out->wrap = 1;
    } else if (holder->child("wp:wrapTight") != nullptr || holder->child("wp:wrapThrough") != nullptr) {
      out->wrap = 2;
      const DocxDrawingNode* wrap = holder->child("wp:wrapTight");
      if (wrap == nullptr) wrap = holder->child("wp:wrapThrough");
      const DocxDrawingNode* polygon = wrap->child("wp:wrapPolygon");
      if (polygon != nullptr && polygon->children.size() <= DocxDrawingInfo::kMaxWrapPoints) {
        for (const auto& p : polygon->children) {
          if (!p->node.is("wp:start") && !p->node.is("wp:lineTo")) continue;
          // Outside the object's box by at most its own size either way.
          auto coordinate = [&](const char* name) {
            // The box spans 0 to 21600 on each axis, so 50000 becomes 43200 and -30000 becomes
            // -21600.
            const int64_t v = p->attrInt(name, 0);
            return static_cast<int32_t>(v < -21600 ? -21600 : v > 43200 ? 43200 : v);
          };
          out->wrapOutline.push_back(KrPoint(coordinate("x"), coordinate("y")));
        }
        // Fewer than three points enclose no area; the wrap code stays 2 with an empty outline.
        if (out->wrapOutline.size() < 3) out->wrapOutline.clear();
      }
    } else if (holder->child("wp:wrapTopAndBottom") != nullptr) {
      out->wrap = 3;
    } else {
      out->wrap = behind != nullptr && DocxOnOff(behind) ? 4 : 0;
    }
  }
  out->holder = holder;
  out->graphic = holder->path({"a:graphic", "a:graphicData"});
  const DocxDrawingNode* pic = holder->path({"a:graphic", "a:graphicData", "pic:pic"});
  if (pic != nullptr) {
    if (const DocxDrawingNode* blip = pic->path({"pic:blipFill", "a:blip"})) {
      const char* id = blip->attr("r:embed");
      if (id != nullptr) out->pictureId = id;
    }
    if (const DocxDrawingNode* src = pic->path({"pic:blipFill", "a:srcRect"})) {
      static const char* const kSides[4] = {"l", "t", "r", "b"};
      for (int i = 0; i < 4; ++i) {
        int64_t v = src->attrPercent(kSides[i], 0);
        if (v < -100000) v = -100000;
        if (v > 100000) v = 100000;
        out->crop[i] = static_cast<int32_t>(v);
      }
    }
  }
  return true;
}

// The frame gets plain pointers to the root and to this capture, so neither may go away before the
// end frame has been handled. The root counts as node 1 at depth 1.
void DocxDrawingCapture::begin(XmlCallbackFrame* frame) {
  m_root = std::make_unique<DocxDrawingNode>();
  m_root->node = DocxNode::capture(frame->element);
  m_nodes = 1;
  frame->binding.handler = this;
  frame->binding.user1 = 1;  // depth
  frame->binding.user2 = reinterpret_cast<uintptr_t>(m_root.get());
  frame->flags = static_cast<uint8_t>((frame->flags & ~kXmlSkip) | kXmlAlwaysEnd);
}

int32_t DocxDrawingCapture::CallbackStartElement(XmlCallbackFrame* frame) {
  auto* parent = reinterpret_cast<DocxDrawingNode*>(frame->binding.user2);
  const uintptr_t depth = frame->binding.user1;
  // The root is included in both limits: a parent at depth 63 may still take a child, at 64, but
  // one at 64 may not.
  if (parent == nullptr || m_nodes >= kMaxNodes || depth >= static_cast<uintptr_t>(kMaxDepth)) {
    frame->flags |= kXmlSkip;
    return 1;
  }
  auto node = std::make_unique<DocxDrawingNode>();
  node->node = DocxNode::capture(frame->element);
  // Taken before the move; the node stays at this address however much the parent's vector grows.
  DocxDrawingNode* raw = node.get();
  parent->children.push_back(std::move(node));
  ++m_nodes;
  if (raw->node.is("w:txbxContent")) {
    // The text box's paragraphs go to a converter of their own.
    raw->story = m_opener != nullptr ? m_opener->openStory() : nullptr;
    if (raw->story == nullptr) {
      frame->flags |= kXmlSkip;
      return 1;
    }
    // From here the content goes to the story's handler, so it adds no nodes to this tree.
    frame->binding = raw->story->binding;
    return 1;
  }
  frame->binding.handler = this;
  frame->binding.user1 = depth + 1;
  frame->binding.user2 = reinterpret_cast<uintptr_t>(raw);
  frame->flags |= kXmlAlwaysEnd;
  return 1;
}

void DocxDrawingCapture::keepText(XmlCallbackFrame* frame, DocxDrawingNode* node) {
  const XmlElementInfo* e = frame->element;
  // Only short values (offsets, alignments) are worth keeping.
  if (e->text != nullptr && e->textLength > 0 && e->textLength < 256) {
    node->text.assign(e->text, static_cast<size_t>(e->textLength));
  }
}

int32_t DocxDrawingCapture::CallbackEndElement(XmlCallbackFrame* frame) {
  auto* node = reinterpret_cast<DocxDrawingNode*>(frame->binding.user2);
  if (node != nullptr && node != m_root.get()) keepText(frame, node);
  return 1;
}

// Gives the tree away: the caller owns it, and a second call with the same frame returns null
// because m_root is empty by then.
std::unique_ptr<DocxDrawingNode> DocxDrawingCapture::finish(XmlCallbackFrame* frame) {
  auto* node = reinterpret_cast<DocxDrawingNode*>(frame->binding.user2);
  if (!owns(frame) || node == nullptr || node != m_root.get()) return nullptr;
  m_nodes = 0;
  return std::move(m_root);
}
