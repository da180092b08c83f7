/*
 * Collects the children of a paragraph property element while the XML is read, and later writes
 * them onto a model paragraph record. During reading, the state in the frame's binding tells which
 * parent an element belongs to. Applying runs from general to specific: the style chain, a list
 * level where one is given, then the record's own elements, each layer overwriting only what it
 * names. The stored nodes are replayed in file order, and several of them read what is already in
 * the target, so both the layer order and the node order affect the result.
 */
#include "officex/docx/DocxParaProps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/geometry/KrMath.h"
#include "common/text/KrCString.h"
#include "kwp/model/text/KwpParaProps.h"
#include "officex/docx/DocxConv.h"
#include "officex/docx/DocxStyles.h"

namespace {

// Lengths above this are taken as damage and ignored.
constexpr int32_t kMaxIndent = 15000;


}  // namespace

DocxParaProps::~DocxParaProps() { delete m_mark; }

// Leaf elements are marked to be skipped once their attributes are taken; containers instead set
// the state their children will arrive with. Unknown elements are no error: the result is 1 in
// every case.
int32_t DocxParaProps::CallbackStartElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  const char* name = e->name;
  const uintptr_t state = frame->binding.user1;
  frame->binding.handler = this;
  if (state == kTabs) {
    frame->flags |= kXmlSkip;
    if (std::strcmp(name, "w:tab") != 0) return 1;
    const char* v = DocxAttr(e, "w:val");
    const char* l = DocxAttr(e, "w:leader");
    DocxTab tab{v != nullptr ? v : "", l != nullptr ? l : "", DocxAttrTwips(e, "w:pos", 0)};
    size_t i = 0;
    while (i < m_tabs.size() && m_tabs[i].pos < tab.pos) ++i;
    // The list stays ascending by position, with i at the first entry not left of the new one. A
    // second stop at a position replaces the first, but a "clear" is put in front of it, so
    // applyTabs first removes the inherited stop and then sets this record's own.
    if (i < m_tabs.size() && m_tabs[i].pos == tab.pos && tab.kind != "clear") {
      m_tabs[i] = tab;
    } else {
      m_tabs.insert(m_tabs.begin() + static_cast<std::ptrdiff_t>(i), tab);
    }
    return 1;
  }
  if (state == kBorders) {
    frame->flags |= kXmlSkip;
    // Border elements for anything but the four sides are passed over and do not set m_hasBorders.
    const int32_t side = DocxBorder::sideOf(name);
    if (side < 0) return 1;
    m_borders[side].read(e);
    m_hasBorders = true;
    return 1;
  }
  if (state == kNumPr) {
    frame->flags |= kXmlSkip;
    const char* v = DocxAttr(e, "w:val");
    int32_t n = 0;
    // An unreadable number leaves its has-flag off, so merge keeps the value from elsewhere
    // instead of taking a 0, which would mean "no list".
    if (v == nullptr || !AttrToInt(v, &n)) return 1;
    if (std::strcmp(name, "w:ilvl") == 0) {
      m_numRef.ilvl = n;
      m_numRef.hasIlvl = true;
    } else if (std::strcmp(name, "w:numId") == 0) {
      m_numRef.numId = n;
      m_numRef.hasNumId = true;
    }
    return 1;
  }
  // The children of w:pPr.
  frame->binding.user1 = kProps;
  if (std::strcmp(name, "w:pStyle") == 0) {
    const char* v = DocxAttr(e, "w:val");
    m_styleId = v != nullptr ? v : "";
    frame->flags |= kXmlSkip;
  } else if (std::strcmp(name, "w:sectPr") == 0) {
    m_sectPr = true;
    frame->flags |= kXmlSkip;
  } else if (std::strcmp(name, "w:tabs") == 0) {
    m_hasTabs = true;
    // The node only marks the place of w:tabs among the other elements; the stops themselves are
    // in m_tabs, and applyNode calls applyTabs when it reaches the node.
    m_nodes.push_back(DocxNode::capture(e));
    frame->binding.user1 = kTabs;
  } else if (std::strcmp(name, "w:pBdr") == 0) {
    frame->binding.user1 = kBorders;
  } else if (std::strcmp(name, "w:numPr") == 0) {
    frame->binding.user1 = kNumPr;
  } else if (std::strcmp(name, "w:framePr") == 0) {
    // A refused value is left at its default; the rest of the frame holds.
    if (m_frame == nullptr) m_frame = std::make_unique<DocxFramePr>();
    m_frame->read(e);
    frame->flags |= kXmlSkip;
  } else if (std::strcmp(name, "w:rPr") == 0) {
    // From here the mark's own record handles the children. A repeated w:rPr adds to the same
    // record.
    if (m_mark == nullptr) m_mark = new DocxRunProps();
    frame->binding.handler = m_mark;
  } else {
    if (std::strcmp(name, "w:pageBreakBefore") == 0) {
      // Recorded as a flag for callers and also kept as a node below, which sets the model's bit
      // when applied.
      m_pageBreakBefore = DocxOnOff(DocxAttr(e, "w:val"));
    }
    if (std::strcmp(name, "w:spacing") == 0) {
      const char* a = DocxAttr(e, "w:afterAutospacing");
      // An absent attribute must count as off here, hence the null test before DocxOnOff. A later
      // w:spacing without it turns the flag off again.
      m_autoSpaceAfter = a != nullptr && DocxOnOff(a);
      const char* b = DocxAttr(e, "w:beforeAutospacing");
      m_autoSpaceBefore = b != nullptr && DocxOnOff(b);
    }
    m_nodes.push_back(DocxNode::capture(e));
    frame->flags |= kXmlSkip;
  }
  return 1;
}

void DocxParaProps::apply(KwpParaProps* props, const DocxApplyEnv& env, int32_t defaultTab) const {
  apply(props, env, defaultTab, nullptr);
}

// The level is applied exactly once, either here or inside the style chain. With an own numbering
// id the chain gets null and the level follows it, so it overrides the style's indents. Without
// one, the level goes into the chain and is dropped here. With no style name or no style table, it
// is applied directly before the own elements.
void DocxParaProps::apply(KwpParaProps* props, const DocxApplyEnv& env, int32_t defaultTab,
                          const DocxParaProps* level) const {
  const bool ownList = m_numRef.hasNumId;
  if (!m_styleId.empty() && env.styles != nullptr) {
    env.styles->applyParaStyle(m_styleId.c_str(), props, env, defaultTab,
                               ownList ? nullptr : level);
    if (!ownList) level = nullptr;
  }
  if (level != nullptr) level->applyOwn(props, env, defaultTab);
  applyOwn(props, env, defaultTab);
}

void DocxParaProps::applyOwn(KwpParaProps* props, const DocxApplyEnv& env,
                             int32_t defaultTab) const {
  // A record with its own w:tabs leaves the target's default tab as it is.
  if (!m_hasTabs) props->defaultTab = defaultTab;
  // Without own borders the target keeps those of the style. A record that holds section
  // properties never applies its borders.
  if (m_hasBorders && !m_sectPr) applyBorders(props, env);
  for (const DocxNode& n : m_nodes) applyNode(n, props, env);
}

void DocxParaProps::applyNode(const DocxNode& node, KwpParaProps* p,
                              const DocxApplyEnv& env) const {
  const char* name = node.name.c_str();
  const char* val = node.attr("w:val");
  const bool on = DocxOnOff(val);
  // Read from the target, not from this record: a w:bidi applied earlier, by the style or by a
  // preceding node, already counts for the alignment and indents that follow.
  const bool rtl = (p->paraFlags & 0x01) != 0;
  if (std::strcmp(name, "w:jc") == 0) {
    if (val == nullptr) return;
    int32_t align = -1;
    if (std::strcmp(val, "both") == 0) align = 3;
    if (std::strcmp(val, "center") == 0) align = 2;
    if (std::strcmp(val, "right") == 0 || std::strcmp(val, "end") == 0) align = 1;
    if (std::strcmp(val, "distribute") == 0) align = 6;
    if (std::strcmp(val, "left") == 0 || std::strcmp(val, "start") == 0) align = 0;
    if (align < 0) return;
    // In a right-to-left paragraph right becomes 0, and left or justified becomes 1; center and
    // distribute stay as they are.
    if (rtl) align = align == 1 ? 0 : (align == 0 || align == 3 ? 1 : align);
    // The alignment takes the low four bits only. The high bits must survive, since 0x80 is the
    // w:wordWrap switch.
    p->align = static_cast<uint8_t>((p->align & 0xF0) | align);
  } else if (std::strcmp(name, "w:bidi") == 0) {
    // A paragraph turning right to left mirrors its alignment (right becomes
    // left, left and justified become right), and turning back restores it.
    // One already right to left (from its style) is not mirrored again.
    if (on == rtl) return;
    const uint8_t align = p->align & 0x0F;
    if (on) {
      p->paraFlags |= 0x01;
      if (align == 1 || align == 0 || align == 3)
        p->align = static_cast<uint8_t>((p->align & 0xF0) | (align == 1 ? 0 : 1));
    } else {
      p->paraFlags &= static_cast<uint8_t>(~0x01);
      if (align == 0 || align == 1)
        p->align = static_cast<uint8_t>((p->align & 0xF0) | (align == 0 ? 1 : 0));
    }
  } else if (std::strcmp(name, "w:contextualSpacing") == 0) {
    p->paraFlags = static_cast<uint8_t>(on ? p->paraFlags | 0x10 : p->paraFlags & ~0x10);
  } else if (std::strcmp(name, "w:ind") == 0) {
    const char* firstLine = node.attr("w:firstLine");
    const char* hanging = node.attr("w:hanging");
    const char* left = node.attr("w:left");
    if (left == nullptr) left = node.attr("w:start");
    const char* right = node.attr("w:right");
    if (right == nullptr) right = node.attr("w:end");
    // Answers false for a missing or out-of-range length and leaves the output alone, so the
    // inherited indent stays in force.
    auto accept = [](const char* v, int32_t* out) {
      if (v == nullptr) return false;
      int32_t n = DocxMeasure(v, 20);
      if (n > kMaxIndent || n < -kMaxIndent) return false;
      *out = n;
      return true;
    };
    int32_t v = 0;
    // Start and end are stored as the paragraph's own sides; a
    // right-to-left paragraph has them exchanged.
    int32_t start = rtl ? p->rightIndent : p->leftIndent;
    int32_t end = rtl ? p->leftIndent : p->rightIndent;
    // The start indent the stored first-line indent was added to.
    int32_t first = p->firstIndent;
    // The stored start includes a negative first-line indent, which is taken out here and added
    // again below. With left 720 and hanging 360 the record holds start 360 and first -360. If a
    // later layer gives only firstLine 200, the plain start is again 360 + 360 = 720, and the
    // result is start 720, first 200. Without this step the old hanging would stay in the start
    // indent.
    int32_t plainStart = start - (first < 0 ? first : 0);
    if (accept(left, &v)) plainStart = v;
    if (accept(right, &v)) end = v;
    // Hanging wins over firstLine when both are given; a refused hanging lets firstLine through.
    if (accept(hanging, &v)) {
      first = -v;
    } else if (accept(firstLine, &v)) {
      first = v;
    }
    start = plainStart + (first < 0 ? first : 0);
    p->firstIndent = first;
    p->leftIndent = rtl ? end : start;
    p->rightIndent = rtl ? start : end;
  } else if (std::strcmp(name, "w:spacing") == 0) {
    const char* before = node.attr("w:before");
    const char* after = node.attr("w:after");
    // Three sources are tried in rising priority: twips, then lines, then automatic spacing, each
    // overwriting the one before. Negative values are ignored.
    if (before != nullptr && DocxMeasure(before, 20) >= 0) p->spaceBefore = DocxMeasure(before, 20);
    if (after != nullptr && DocxMeasure(after, 20) >= 0) p->spaceAfter = DocxMeasure(after, 20);
    // Hundredths of a line of 12 points, in place of the twips.
    const char* beforeLines = node.attr("w:beforeLines");
    const char* afterLines = node.attr("w:afterLines");
    if (beforeLines != nullptr && KrAtoi(beforeLines) >= 0 && KrAtoi(beforeLines) <= 10000) {
      // 50 hundredths of a line give 50 * 240 / 100 = 120 twips.
      p->spaceBefore = KrAtoi(beforeLines) * 240 / 100;
    }
    if (afterLines != nullptr && KrAtoi(afterLines) >= 0 && KrAtoi(afterLines) <= 10000) {
      p->spaceAfter = KrAtoi(afterLines) * 240 / 100;
    }
    // The null test keeps an absent attribute from switching automatic spacing on.
    if (DocxOnOff(node.attr("w:beforeAutospacing")) &&
        node.attr("w:beforeAutospacing") != nullptr) {
      // Automatic space is 280 twips (14 points), but nothing before the first paragraph of a
      // story.
      p->spaceBefore = env.storyStart ? 0 : 280;
    }
    if (DocxOnOff(node.attr("w:afterAutospacing")) && node.attr("w:afterAutospacing") != nullptr) {
      p->spaceAfter = 280;
    }
    const char* line = node.attr("w:line");
    if (line != nullptr) {
      const char* rule = node.attr("w:lineRule");
      int32_t n = KrAbs(DocxMeasure(line, 20));
      if (rule != nullptr && std::strcmp(rule, "exact") == 0) {
        p->lineRule = 2;
        p->lineValue = n;
      } else if (rule != nullptr && std::strcmp(rule, "atLeast") == 0) {
        p->lineRule = 3;
        p->lineValue = n;
      } else if (rule != nullptr && *rule != '\0' && std::strcmp(rule, "auto") != 0) {
        // A rule of no known kind: the model's own spacing of 130 percent,
        // whatever the line value says.
        p->lineRule = 1;
        p->lineValue = 130.0;
      } else {
        // Here the value counts 240ths of a line and is scaled by the face's percentage. With the
        // factor 115, 480 gives 230, while 360 gives 172.5 + 0.5 = 173; the half is added only
        // where the value is not a whole number of lines.
        const double m = n / 240.0;
        const double f = env.lineFactor > 0 ? env.lineFactor : kDocxLineFactor;
        p->lineRule = 1;
        p->lineValue = n % 240 == 0 ? f * m : f * m + 0.5;
      }
    }
  } else if (std::strcmp(name, "w:shd") == 0) {
    const char* colour = node.attr("w:color");
    const char* fill = node.attr("w:fill");
    uint32_t c = 0;
    // A theme fill that resolves wins over the pattern and the plain fill. If it does not resolve,
    // the val decides.
    const char* themeFill = node.attr("w:themeFill");
    if (themeFill != nullptr &&
        DocxRunProps::resolveColour(fill, themeFill, node.attr("w:themeFillTint"),
                                    node.attr("w:themeFillShade"), env.theme, &c)) {
      p->shadeColour = c;
    } else if (val != nullptr && std::strcmp(val, "clear") == 0) {
      uint32_t f = 0;
      // 0xFFFFFFFF means no shading, the same value a "nil" or missing val gives below.
      p->shadeColour = fill != nullptr && DocxParseHexColour(fill, &f) ? f : 0xFFFFFFFFu;
    } else if (val != nullptr && std::strcmp(val, "solid") == 0) {
      uint32_t f = 0;
      // Solid shading shows the pattern colour, not the fill; without a readable colour it is
      // black.
      p->shadeColour = colour != nullptr && DocxParseHexColour(colour, &f) ? f : 0;
    } else if (val != nullptr && std::strcmp(val, "nil") != 0) {
      p->shadeColour = DocxRunProps::shadingColour(val, colour, fill);
      // A pattern in a colour of its own is drawn as dots of that colour over
      // the fill, not as a block of it.
      uint32_t fore = 0;
      const int32_t pattern = DocxConv::shadingPattern(val, true);
      if (pattern >= 0 && colour != nullptr && DocxParseHexColour(colour, &fore)) {
        // White is the ground when the fill is missing or "auto".
        uint32_t back = 0xFFFFFF;
        if (fill != nullptr && std::strcmp(fill, "auto") != 0) DocxParseHexColour(fill, &back);
        p->shadeColour = fore;
        p->shadeBackColour = back;
        p->shadePattern = static_cast<uint8_t>(pattern);
        // Leaving here matters: the lines after the chain would set the pattern back to 255.
        return;
      }
    } else {
      p->shadeColour = 0xFFFFFFFFu;
    }
    // Shading without a pattern resets both pattern fields, so that a pattern from the style does
    // not show through.
    p->shadeBackColour = 0xFFFFFF;
    p->shadePattern = 255;
  } else if (std::strcmp(name, "w:textAlignment") == 0) {
    if (val == nullptr) return;
    if (std::strcmp(val, "top") == 0) p->vertAlign = 3;
    if (std::strcmp(val, "center") == 0) p->vertAlign = 2;
    if (std::strcmp(val, "bottom") == 0) p->vertAlign = 0;
    if (std::strcmp(val, "baseline") == 0 || std::strcmp(val, "auto") == 0) p->vertAlign = 1;
  } else if (std::strcmp(name, "w:tabs") == 0) {
    applyTabs(p);
  } else if (std::strcmp(name, "w:wordWrap") == 0) {
    p->align = static_cast<uint8_t>(on ? p->align | 0x80 : p->align & ~0x80);
  } else {
    // Plain switches, each one bit of breakFlags. An element that is present but off clears its
    // bit, which lets a paragraph undo its style's setting.
    static const struct {
      const char* name;
      uint8_t bit;
    } kFlags[] = {{"w:snapToGrid", 0x01},   {"w:kinsoku", 0x02},        {"w:overflowPunct", 0x04},
                  {"w:topLinePunct", 0x08}, {"w:widowControl", 0x10},   {"w:keepNext", 0x20},
                  {"w:keepLines", 0x40},    {"w:pageBreakBefore", 0x80}};
    for (const auto& f : kFlags) {
      if (std::strcmp(name, f.name) != 0) continue;
      p->breakFlags = static_cast<uint8_t>(on ? p->breakFlags | f.bit : p->breakFlags & ~f.bit);
    }
  }
}

// Merges the record's stops into those the target already has from its styles.
void DocxParaProps::applyTabs(KwpParaProps* p) const {
  for (const DocxTab& t : m_tabs) {
    // A stop at 0 would end the model's stop list; one left of the margin
    // (a hanging first line's) is kept.
    if (t.pos == 0) continue;
    // Counted anew for each stop, since the previous one may have added or removed an entry.
    int32_t n = p->tabCount();
    if (t.kind == "clear") {
      for (int32_t i = 0; i < n; ++i) {
        if (p->tabPos[i] == t.pos) {
          p->removeTab(i);
          break;
        }
      }
      continue;
    }
    // A stop at the same position is replaced.
    int32_t at = -1;
    for (int32_t i = 0; i < n; ++i) {
      if (p->tabPos[i] == t.pos) at = i;
    }
    const bool replacing = at >= 0;
    if (at < 0) {
      // The model takes ten stops. Further new ones are dropped, but replacing and clearing still
      // work on a full list.
      if (n >= 10) continue;
      at = n;
      // Kept in ascending order.
      while (at > 0 && p->tabPos[at - 1] > t.pos) {
        // Larger stops move up one slot with their leader and kind. Adding 1440 to 720 and 2160
        // moves 2160 to slot 2 and leaves slot 1 free.
        p->tabPos[at] = p->tabPos[at - 1];
        p->tabLeader[at] = p->tabLeader[at - 1];
        p->tabKind[at] = p->tabKind[at - 1];
        --at;
      }
    }
    p->tabPos[at] = t.pos;
    // Leaders are stored as character codes, such as 46 for a dot. Unlike the kind, an unknown or
    // missing leader is not kept from a replaced stop but becomes 0.
    int32_t leader = 0;
    if (t.leader == "dot" || t.leader == "heavy") leader = 46;
    if (t.leader == "hyphen") leader = 45;
    if (t.leader == "underscore") leader = 95;
    if (t.leader == "middleDot") leader = 41382;
    p->tabLeader[at] = leader;
    // An alignment of no known name keeps the one of the stop it replaces
    // (a new stop is left aligned).
    uint8_t kind = replacing ? p->tabKind[at] : 0;
    if (t.kind == "left" || t.kind == "start") kind = 0;
    if (t.kind == "right" || t.kind == "end") kind = 1;
    if (t.kind == "center") kind = 2;
    if (t.kind == "decimal") kind = 3;
    if (t.kind == "bar") kind = 4;
    p->tabKind[at] = kind;
  }
}

// Replaces the target's borders as a set: a side this record does not draw is not inherited. The
// model has one colour, width and line style for all sides, so each drawn side overwrites them and
// the last in kOrder decides. With all four drawn, the bottom border's look is used; only the
// spacing is kept per side.
void DocxParaProps::applyBorders(KwpParaProps* p, const DocxApplyEnv& env) const {
  static const struct {
    int32_t side;
    uint32_t flag;
    int32_t word;  // borderWords slot: the space on that side
  } kOrder[] = {{kLeft, 4, 0}, {kRight, 8, 2}, {kTop, 1, 1}, {kBottom, 2, 3}};
  p->borderSides = 0;
  // Without a drawn side the shared line words are cleared, so that a style's
  // border leaves no colour or width behind.
  p->borderLine2 = 0;
  p->borderLine1 = 1;
  p->borderWidth = 0;
  p->borderAttrB = 0;
  for (const auto& o : kOrder) {
    const DocxBorder& b = m_borders[o.side];
    if (!b.drawsLine()) continue;
    p->borderSides |= o.flag;
    uint32_t c = 0;
    // A colour that does not resolve is drawn black.
    if (!DocxRunProps::resolveColour(b.colour.c_str(), nullptr, nullptr, nullptr, env.theme, &c)) {
      c = 0;
    }
    p->borderAttrB = static_cast<int32_t>(c);
    // Eighths of a point to twips: size 4 gives 4 * 20 / 8 = 10. Size 0 is raised to 1, so a drawn
    // border keeps a width.
    p->borderWidth = b.size * 20 / 8;
    if (p->borderWidth < 1) p->borderWidth = 1;
    int32_t dash = 1, lines = 1;
    DocxConv::borderStyle(b.val.c_str(), &dash, &lines);
    p->borderLine1 = static_cast<uint8_t>(lines);
    p->borderLine2 = static_cast<uint8_t>(dash);
    p->borderWords[o.word] = b.space * 20;
  }
}

// The numbers are indices into m_borders and must match the Side enum.
int32_t DocxBorder::sideOf(const char* name) {
  if (std::strcmp(name, "w:top") == 0) return 0;
  if (std::strcmp(name, "w:left") == 0 || std::strcmp(name, "w:start") == 0) return 1;
  if (std::strcmp(name, "w:bottom") == 0) return 2;
  if (std::strcmp(name, "w:right") == 0 || std::strcmp(name, "w:end") == 0) return 3;
  return -1;
}

// The limits keep the later conversions in range: 8191 eighths make 20477 twips and 1584 points
// make 31680. Negative values become 0.
void DocxBorder::setSizeAndSpace(int32_t eighths, int32_t points) {
  size = std::clamp(eighths, 0, 8191);
  space = std::clamp(points, 0, 1584);  // 22 inches
}

// A border without w:val gets an empty style, which drawsLine() still counts as a line; only "nil"
// and "none" suppress it.
void DocxBorder::read(const XmlElementInfo* e) {
  const char* v = DocxAttr(e, "w:val");
  const char* c = DocxAttr(e, "w:color");
  present = true;
  val = v != nullptr ? v : "";
  setSizeAndSpace(DocxAttrInt(e, "w:sz", 0), DocxAttrInt(e, "w:space", 0));
  colour = c != nullptr ? c : "";
}
