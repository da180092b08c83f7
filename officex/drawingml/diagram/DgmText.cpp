// Text fitting of the text nodes: the texts of an instance's presOf
// sources become one text body with bullet levels, one font size is chosen
// for the whole group so that its widest run fits, and the insets, anchors,
// alignment and text rotation are kept for the shape builder.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "officex/docx/DmlTable.h"
#include "officex/docx/DocxDrawing.h"
#include "officex/drawingml/diagram/DgmLayoutDriver.h"

namespace {

// Compares what follows the last colon, so "a:p" matches "p" whatever prefix the document uses; a
// name without a colon is compared whole.
bool isLocal(const DocxDrawingNode& n, const char* local) {
  const std::string& q = n.node.name;
  const size_t colon = q.rfind(':');
  return std::strcmp(colon != std::string::npos ? q.c_str() + colon + 1 : q.c_str(), local) == 0;
}

// Counts direct children only; a missing source or one without text gives 0, so callers need no
// check of their own.
int32_t paragraphsOf(const DgmPoint* source) {
  if (source == nullptr || source->text == nullptr) return 0;
  int32_t n = 0;
  for (const auto& c : source->text->children) n += isLocal(*c, "p") ? 1 : 0;
  return n;
}

// A result of 0 makes place stop before any fitting. That covers a null point, a point with flag
// 0x200 and a point whose sources hold no paragraph.
int32_t paragraphCount(const DgmPoint* p) {
  if (p == nullptr || (p->flags & 0x200) != 0) return 0;
  int32_t n = 0;
  for (const DgmPoint* s : p->presOfSources) n += paragraphsOf(s);
  return n;
}

// The width of a run's text at a size (twips): measured with the font
// context when there is one, else half an em per character.
int32_t textWidth(DmlTextMeasure* measure, const DocxDrawingNode* rPr, const std::string& text, int32_t size) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  int64_t width = 0;
  // Sizes are twips here, but the font context is given whole points: 430 selects 21, and anything
  // below 20 still selects 1.
  if (measure != nullptr) measure->selectRun(rPr, std::max(1, size / 20));
  for (size_t i = 0; i < text.size();) {
    uint32_t c = s[i];
    // The lead byte tells the length of the UTF-8 sequence; a stray continuation byte counts as
    // one character.
    size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the string is read as a single byte, which keeps the loop
    // below inside the text.
    if (i + len > text.size()) len = 1;
    if (len > 1) {
      // Drops the length bits of the lead byte before the six-bit groups are joined: E2 82 AC
      // becomes 2, then 0x82, then 0x20AC.
      c &= len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07;
      for (size_t k = 1; k < len; ++k) c = (c << 6) | (s[i + k] & 0x3F);
    }
    i += len;
    width += measure != nullptr ? measure->advance(c) : size / 2;
  }
  // The sum is kept in 64 bits and capped here, so a very long text cannot wrap to a negative
  // width that would seem to fit.
  return static_cast<int32_t>(std::min<int64_t>(width, 2000000000));
}

// Both pointers are borrowed from the text trees of the data model.
struct Run {
  const DocxDrawingNode* rPr = nullptr;
  const std::string* text = nullptr;
};

// The widest run over the group's instances (a later run must be wider).
Run widestRun(const DgmPresGroup* g, DmlTextMeasure* measure, int32_t size, int32_t* width) {
  Run best;
  *width = 0;
  // Every instance of a group asks with the same size as a rule: the
  // group's texts are measured once per size.
  if (g->widest.size == size && g->widest.measure == measure) {
    // The remembered pointers outlive setBulletLevel, which hands paragraph nodes to another
    // parent without moving the nodes in memory.
    best.rPr = g->widest.rPr;
    best.text = g->widest.text;
    *width = g->widest.width;
    return best;
  }
  for (const DgmPoint* p : g->points) {
    if ((p->flags & 0x200) != 0) continue;
    for (const DgmPoint* s : p->presOfSources) {
      if (s == nullptr || s->text == nullptr) continue;
      for (const auto& para : s->text->children) {
        if (!isLocal(*para, "p")) continue;
        for (const auto& r : para->children) {
          if (!isLocal(*r, "r")) continue;
          const DocxDrawingNode* t = r->child("a:t");
          if (t == nullptr || t->text.empty()) continue;
          const int32_t w = textWidth(measure, r->child("a:rPr"), t->text, size);
          // The first non-empty run is taken even at width 0, so a null text means the group has
          // none; among equal widths the earlier run stays.
          if (w > *width || best.text == nullptr) {
            if (best.text != nullptr && w <= *width) continue;
            *width = w;
            best.rPr = r->child("a:rPr");
            best.text = &t->text;
          }
        }
      }
    }
  }
  // Stored even when no run was found, so a group without text is not searched again at the same
  // size.
  g->widest = DgmPresGroup::Widest{size, *width, measure, best.rPr, best.text};
  return best;
}

// Inputs of fit, with size and width in twips. Insets are ordered left, top, right, bottom; kind 2
// is a factor of the font size, kind 5 a fixed length in twips.
struct Work {
  int32_t size = 0;
  int32_t width = 0;
  uint8_t kinds[4] = {2, 2, 2, 2};
  double insets[4] = {0.42, 0.78, 0.42, 0.6};
};

// A factor inset grows with the text: 0.42 at size 400 is 168 twips. A fixed one ignores the size.
int32_t inset(const Work& w, int32_t i, int32_t size) {
  return w.kinds[i] == 2 ? DgmTwips(size * w.insets[i]) : DgmTwips(w.insets[i]);
}

// Only the run that is widest at the starting size is measured again while the size changes. A run
// that already fits keeps the starting size, since text is not enlarged to fill the box.
void fit(DgmPresGroup* g, Work* w, DmlTextMeasure* measure) {
  int32_t w0 = 0;
  Run run = widestRun(g, measure, w->size, &w0);
  int32_t size = w->size;
  if (run.text != nullptr && w0 > 0) {
    auto avail = [&](int32_t s) { return w->width - inset(*w, 0, s) - inset(*w, 2, s); };
    auto measureAt = [&](int32_t s) { return textWidth(measure, run.rPr, *run.text, s); };
    int32_t a = avail(size);
    if (a < w0) {
      // First guess by proportion, then steps of one point, because factor insets shrink with the
      // text. Twelve characters at half an em, size 600, width 3000: the run takes 3600 of 2496,
      // so the guess is 416. There 2496 is below about 2650, 436 still fits, 456 does not, and 436
      // is kept. Insets wider than the box make the guess negative, hence the floor of 20.
      size = std::max(20, DgmTwips(static_cast<double>(size) * a / w0));
      int32_t w1 = measureAt(size);
      a = avail(size);
      int32_t guard = 0;
      if (w1 > a) {
        // The guard bounds the steps, so a font whose widths hardly change with the size cannot
        // hold the loop.
        while (w1 > a && size > 20 && guard++ < 400) {
          size -= 20;
          w1 = measureAt(size);
          a = avail(size);
        }
      } else if (w1 < a) {
        while (w1 < a && guard++ < 400) {
          size += 20;
          w1 = measureAt(size);
          a = avail(size);
        }
        // The loop ended on the first size that no longer left room, so one step is taken back.
        size = std::max(20, size - 20);
      } else {
        size = std::max(20, size - 20);
      }
    }
  }
  // Twips to points, rounded to nearest: 436 gives 22. The insets below use the unrounded size.
  g->text.fontSize = std::max(1, (size + 10) / 20);
  for (int32_t i = 0; i < 4; ++i) g->text.insets[i] = inset(*w, i, size);
  // Flag 4 says fontSize is valid; place tests it before it caps one group by another.
  g->textFlags |= 4;
}

// A text node's value as a factor (answer 2) or a length in twips (5).
int32_t resolveValue(DgmLayoutDriver& d, DgmLayoutNode* n, DgmValue* v, double* out, bool vertical) {
  // An unknown reference name falls back to the node's own group.
  DgmPresGroup* q = d.model()->group(v->refName());
  if (q == nullptr) q = n->group;
  // A value that refers to itself has nothing to be measured from and counts as a factor of 0.
  if (v->refName() == n->presNameId && v->type == v->refType()) {
    *out = 0;
    return 2;
  }
  switch (v->refType()) {
    case kDgmH:
      *out = v->value * q->box.height;
      return 5;
    case kDgmW: {
      if (!n->group->arDivided && n->parent != nullptr && n->parent->algorithm != nullptr) {
        const double ar = n->parent->algorithm->aspect();
        // The value is changed in place, so the group's flag keeps a later call from dividing it
        // again.
        if (ar != 0) v->value /= ar;
        n->group->arDivided = true;
      }
      const DgmRect& own = n->group->box;
      *out = q->box.width * v->value - (vertical ? own.x - q->box.x : own.y - q->box.y);
      return 5;
    }
    default:
      if (v->refType() >= kDgmUserA && v->refType() <= kDgmUserC) {
        *out = d.length(v);
        return 5;
      }
      *out = v->value;
      return 2;
  }
}

// Gives the first paragraph of each source with text a level, then gathers the paragraphs under
// the first source. This edits the data model's own text trees. Without text in the first source
// nothing is changed.
void setBulletLevel(DgmPresGroup* g, int32_t b) {
  DgmPoint* p = g->currentPoint();
  if (p == nullptr || p->presOfSources.empty()) return;
  DgmPoint* d0 = p->presOfSources[0];
  if (d0 == nullptr || d0->text == nullptr) return;
  // 150000 EMU at 914400 per inch come to 236 twips, the indent per level.
  const int32_t indent = DgmTwips(150000.0 * 1440 / 914400);
  auto firstPara = [](DgmPoint* s) -> DocxDrawingNode* {
    for (auto& c : s->text->children) {
      if (isLocal(*c, "p")) return c.get();
    }
    return nullptr;
  };
  auto setLevel = [](DocxDrawingNode* para, int32_t level, int32_t margin) {
    DocxDrawingNode* pPr = nullptr;
    for (auto& c : para->children) {
      if (c->node.is("a:pPr")) pPr = c.get();
    }
    if (pPr == nullptr) {
      auto made = std::make_unique<DocxDrawingNode>();
      made->node.name = "a:pPr";
      pPr = made.get();
      // DrawingML expects a:pPr ahead of the runs, so a new one goes to the front.
      para->children.insert(para->children.begin(), std::move(made));
    }
    pPr->node.attributes.emplace_back("lvl", std::to_string(level));
    if (level != 0) {
      // Back to EMU, 635 per twip: a level 2 margin of 236 is written as 149860.
      pPr->node.attributes.emplace_back("marL", std::to_string(static_cast<int64_t>(margin) * 635));
      auto bu = std::make_unique<DocxDrawingNode>();
      bu->node.name = "a:buChar";
      bu->node.attributes.emplace_back("char", "\xE2\x80\xA2");
      pPr->children.push_back(std::move(bu));
    }
  };
  std::vector<int32_t> levels(p->presOfSources.size(), 0);
  if (DocxDrawingNode* first = firstPara(d0)) {
    levels[0] = b == 1 ? 1 : 0;
    setLevel(first, levels[0], 0);
  }
  for (size_t j = 1; j < p->presOfSources.size(); ++j) {
    DgmPoint* dj = p->presOfSources[j];
    if (dj == nullptr || dj->text == nullptr) continue;
    int32_t level = b == 1 ? 1 : 0;
    // Looks back for the nearest earlier source that is this one's parent. With b == 1 the first
    // source has level 1, its child 2 and a grandchild 3; a source whose parent is not listed
    // before it keeps the base level.
    for (size_t k = j; k-- > 0;) {
      const DgmPoint* dk = p->presOfSources[k];
      if (dk != nullptr && dj->hasParent && dk->modelId == dj->parentId) {
        level = levels[k] + 1;
        break;
      }
    }
    levels[j] = std::min(level, 9);
    // Level 1 gets margin 0. Level 0 yields a negative margin here, which setLevel does not write.
    if (DocxDrawingNode* para = firstPara(dj)) setLevel(para, levels[j], indent * (levels[j] - 1));
  }
  for (size_t j = 1; j < p->presOfSources.size(); ++j) {
    DgmPoint* dj = p->presOfSources[j];
    // A repeated first source must be skipped: appending to the list being walked would invalidate
    // the loop's iterators.
    if (dj == nullptr || dj->text == nullptr || dj == d0) continue;
    for (auto& c : dj->text->children) {
      // Paragraphs beyond the limit of 4096 children stay with their own source.
      if (isLocal(*c, "p") && d0->text->children.size() < 4096) d0->text->children.push_back(std::move(c));
    }
    auto& kids = dj->text->children;
    // Moved paragraphs leave null slots, which must go because the other walks over children
    // dereference each entry.
    kids.erase(std::remove(kids.begin(), kids.end(), nullptr), kids.end());
  }
  p->flags |= DgmPresGroup::kMerged;
}

}  // namespace

// Reads the alignment and margin settings, derives a starting size from the height, lets fit
// reduce it to the width, then records anchors and rotation. The group is placed before the
// paragraph check, so an instance without text is still placed.
void DgmText::place(DgmLayoutDriver& d, DgmLayoutNode* n, const DgmRect& R) {
  DgmPresGroup* G = n->group;
  const int32_t i = n->currentList;
  G->place(R);
  DgmPoint* P = G->instance(i);
  const int32_t paragraphs = paragraphCount(P);
  if (paragraphs == 0) return;
  const DgmLayoutShape* shape = G->shapeFor(i);
  const int32_t r = shape != nullptr ? DgmTwips(shape->rotation) : 0;
  // A negative value means not counted yet. The largest count in the group sets the size, so that
  // its instances share one.
  if (G->mostParagraphs < 0) {
    int32_t most = 0;
    for (const DgmPoint* p : G->points) most = std::max(most, paragraphCount(p));
    G->mostParagraphs = most;
  }
  const int32_t M = G->mostParagraphs;
  const size_t k = G->listIndex(i);

  int32_t mode = 0, align = 1, bullet = 0, hAnchor = 255, vAnchor = 3;
  if (const DgmAlgorithm* a = n->algorithm.get()) {
    for (const DgmAlgorithm::Param& p : a->params) {
      switch (p.id) {
        case DgmAlgorithm::kAutoTxRot:
          mode = p.value;
          break;
        case DgmAlgorithm::kParTxLTRAlign:
          // Only an align still at 1 is changed, so the first parameter that decides it wins.
          if (align == 1) align = p.value == 1 ? 5 : p.value == 2 ? 6 : 1;
          break;
        case DgmAlgorithm::kParTxRTRAlign:
          if (align == 1) align = p.value == 2 ? 5 : p.value == 1 ? 6 : 1;
          break;
        case DgmAlgorithm::kStBulletLvl:
          // A bullet level parameter clears the alignment whatever the order, and 0 also blocks
          // later alignment parameters.
          align = 0;
          if (n->vars.bulletEnabled != 0) bullet = p.value;
          break;
        case DgmAlgorithm::kTxAnchorHorz:
        case DgmAlgorithm::kTxAnchorHorzCh:
          if (p.value == 1) hAnchor = 1;
          break;
        case DgmAlgorithm::kTxAnchorVert:
        case DgmAlgorithm::kTxAnchorVertCh:
          vAnchor = p.value == 1 ? 3 : p.value == 2 ? 6 : 2;
          break;
        default:
          break;
      }
    }
  }
  const DgmValue* prim = G->findValue(k, kDgmPrimFontSz);
  const int32_t S0 = prim != nullptr ? d.length(prim) : 1300;
  Work w;
  int32_t width = R.width, height = R.height;
  bool vertical = false;
  // True for 90, 270 and -90 degrees; the added 180 brings a negative remainder into range. The
  // text box then lies across the shape, so its sides swap.
  if (mode == 1 && ((r % 180) + 180) % 180 == 90) {
    std::swap(width, height);
    vertical = !vertical;
  }
  double out = 0;
  if (DgmValue* v = G->findValue(k, kDgmTMarg)) {
    if (resolveValue(d, n, v, &out, vertical) == 2) {
      w.insets[1] = out;
    } else {
      // A top margin given as a length is taken off the height at once, so its inset becomes 0.
      height -= DgmTwips(out);
      vAnchor = 0;
      w.insets[1] = 0;
    }
  }
  int32_t finalAnchor = vAnchor;
  if (DgmValue* v = G->findValue(k, kDgmBMarg)) {
    if (resolveValue(d, n, v, &out, vertical) == 2) {
      w.insets[3] = out;
    } else {
      w.kinds[3] = 5;
      w.insets[3] = out;
      finalAnchor = 0;
    }
  }
  for (int32_t side : {0, 2}) {
    DgmValue* v = G->findValue(k, side == 0 ? kDgmLMarg : kDgmRMarg);
    if (v == nullptr) continue;
    if (resolveValue(d, n, v, &out, !vertical) == 2) {
      w.insets[side] = out;
    } else {
      w.kinds[side] = 5;
      w.insets[side] = out;
      // A fixed side margin drops the undecided alignment, while one set by a parameter stays.
      if (align == 1) align = 0;
    }
  }
  const double c = w.insets[1] == 0.05 ? 1.66 : 1.35;
  const double denominator = (w.insets[1] + 1.0 + w.insets[3]) * c * std::max(M, 1);
  // Height shared among the lines of the fullest instance. With the default insets the divisor is
  // (0.78 + 1 + 0.6) * 1.35 = 3.213 per paragraph, so height 3213 and two paragraphs give 500,
  // unless the constraint is smaller.
  w.size = std::min(S0, DgmTwips(height / denominator));
  w.width = width;
  fit(G, &w, d.measure());
  // A rule capping the size by another group's text.
  if (!G->rules.empty()) {
    const DgmConstraint& first = G->rules[0];
    if (first.type == kDgmPrimFontSz && first.op == kDgmLte) {
      DgmPresGroup* other = d.model()->group(first.refForName);
      // The cap works only if the other group was fitted earlier; the insets from fit are not
      // recomputed.
      if (other != nullptr && (other->textFlags & 4) != 0 && other->text.fontSize < G->text.fontSize)
        G->text.fontSize = other->text.fontSize;
    }
  }
  if (r != 0 && mode == 0 && r % 90 == 0) {
    // Turns the text back against a right-angle rotation of the shape, so it reads upright.
    G->textRotation = -r;
    G->textFlags |= 0x400;
  }
  if (bullet == 0 && P->presOfSources.size() > 1) {
    P->paragraphAlign = 5;
    P->flags |= DgmPresGroup::kAligned;
  } else if (align != 0) {
    P->paragraphAlign = static_cast<uint8_t>(align);
    P->flags |= DgmPresGroup::kAligned;
  }
  G->verticalAnchor = static_cast<uint8_t>(finalAnchor);
  G->horizontalAnchor = static_cast<uint8_t>(hAnchor);
  G->textFlags |= 2;
  // Comes last because it moves paragraphs between sources, and the counting and measuring above
  // read them where they were.
  setBulletLevel(G, bullet);
}
