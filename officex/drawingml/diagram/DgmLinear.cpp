// The linear layout: the children of a node in a row or a column inside
// the node's box. One unit length (the size driver's value) is worked out
// so that the children's relative sizes along the driving dimension fill
// the box; the children are then placed side by side, aligned across the
// row, with connector children placed last.
#include <algorithm>
#include <cmath>
#include <memory>

#include "officex/drawingml/diagram/DgmLayoutDriver.h"

namespace {

int32_t trunc32(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(v < -2e9 ? -2e9 : v > 2e9 ? 2e9 : v);
}

uint8_t across(uint8_t t) { return t == kDgmW ? kDgmH : kDgmW; }

int32_t linDir(const DgmLayoutNode* n) {
  const DgmAlgorithm* a = n->algorithm.get();
  const DgmAlgorithm::Param* p = a != nullptr ? a->last(DgmAlgorithm::kLinDir) : nullptr;
  return p != nullptr ? p->value : 0;
}

}  // namespace

static void placeRow(DgmLayoutDriver& d, DgmLayoutNode* n, int32_t H, int32_t W, DgmSizeDriver* D, DgmExtent* X,
                     bool equalShare);

void DgmLinear::layout(DgmLayoutDriver& d, DgmLayoutNode* n, DgmSizeDriver* C, DgmExtent* E) {
  DgmPresGroup* G = n->group;
  if (G == nullptr) return;
  const std::vector<int16_t>* list = n->currentChildList();
  if (list == nullptr || list->empty()) return;
  const DgmRect B = G->box;

  // The driver.
  std::unique_ptr<DgmSizeDriver> temporary;
  DgmSizeDriver* D = nullptr;
  DgmSizeDriver* O = n->driver.get();
  if (C == nullptr && O == nullptr) {
    const int32_t dir = linDir(n);
    n->driver = DgmLayoutDriver::makeDriver(n, dir == 1 || dir == 4 ? kDgmH : kDgmW, nullptr);
    D = n->driver.get();
  } else if (O == nullptr) {
    const uint8_t t = DgmLayoutDriver::driverType(n);
    if (t != 0) {
      n->driver = DgmLayoutDriver::makeDriver(n, t, nullptr);
      D = n->driver.get();
    } else {
      D = C;
    }
  } else if (n->parent != nullptr && n->parent->algType() == kDgmAlgComposite) {
    D = O;
  } else if (n->parent != nullptr && n->parent->algType() == kDgmAlgLin && O->refType == kDgmPrimFontSz) {
    D = O;
  } else if (C != nullptr && O->type != C->type) {
    if (C->type == O->refType) O->value = C->value;
    D = O;
  } else if (C != nullptr && C->refType != kDgmPrimFontSz) {
    const uint8_t t = DgmLayoutDriver::driverType(n);
    if (t == 0 || t == C->type) {
      D = C;
    } else if (O->type == t) {
      D = O;
    } else {
      O->type = O->refType = O->type3 = t;
      O->source = n->presNameId;
      O->value = n->hasRatio && n->ratio != 0 ? trunc32((t == kDgmW ? B.height : B.width) / n->ratio) : 0;
      D = O;
    }
  } else {
    D = C != nullptr ? C : O;
  }
  if (D == nullptr) return;
  if (D->refType == kDgmPrimFontSz) {
    const uint8_t t = DgmLayoutDriver::driverType(n);
    if (t != 0 && t != D->type) {
      temporary = DgmLayoutDriver::makeDriver(n, t, nullptr);
      D = temporary.get();
    }
  }

  DgmExtent X;
  X.type = across(D->type == kDgmPrimFontSz ? kDgmW : D->type);
  X.extent = D->refType == kDgmPrimFontSz ? 1 : 0;
  const uint8_t along = D->type == kDgmH ? kDgmH : kDgmW;

  // Sums over the list.
  double s = 0, held = 0, m = 0;
  int32_t F = 0;
  if (D->value == 0) {
    for (int16_t i : *list) {
      DgmLayoutNode* c = n->child(i);
      if (c == nullptr || c->group == nullptr) continue;
      DgmValue* V = c->group->findValue(0, along);
      if (V == nullptr) continue;
      if (c->algType() == kDgmAlgLin && c->children.empty()) V->value = 0;
      if (V->kind == DgmValue::kRelative) {
        const double f = V->value;
        const uint8_t rt = V->refType();
        if (rt != kDgmH && rt != kDgmW && rt != kDgmPrimFontSz) {
          DgmPresGroup* rg = d.model()->group(V->refName());
          const DgmValue* rv = rg != nullptr ? rg->findValue(0, rt) : nullptr;
          if (rv != nullptr && rv->refType() == kDgmH) s += f;
        } else if (f < 0) {
          held += f;
        } else if (held != 0) {
          held += f;
          if (held > 0) {
            s += held;
            held = 0;
          }
        } else {
          s += f;
        }
      } else if (V->kind == DgmValue::kExplicit) {
        F += trunc32(V->value * 24);
      } else if (V->kind == DgmValue::kInfinite) {
        s += d.sumChildFactors(c, along);
      }
    }
  }
  for (int16_t i : *list) {
    DgmLayoutNode* c = n->child(i);
    const DgmValue* Wv = d.listValue(c, X.type);
    if (Wv == nullptr) continue;
    if (Wv->kind == DgmValue::kRelative) {
      m = std::max(m, Wv->value);
    } else if (Wv->kind == DgmValue::kExplicit && !n->explicitCross) {
      n->explicitCross = true;
      m = Wv->value;
    }
  }
  // A list without relative sizes shares the box out equally.
  bool equalShare = false;
  if (s <= 0) {
    s = static_cast<double>(list->size());
    equalShare = true;
  }

  int32_t H = 0, W = 0;
  if (along == kDgmH) {
    if (D->value == 0) {
      if (s >= 1) {
        D->value = trunc32((B.height - F) / s);
      } else {
        D->value = B.height;
        H = trunc32(s * (B.height - F));
      }
    }
    if (m == 0 || m == 1) {
      X.extent = B.width;
    } else if (n->explicitCross) {
      X.extent = trunc32(std::floor(m * 14400.0 / 254.0 + 0.5));
    } else {
      X.extent = D->value;
    }
    W = E != nullptr && E->type == kDgmW ? B.width : n->explicitCross ? X.extent : trunc32(X.extent * m);
    if (W == 0) W = B.width;
    if (H == 0) H = B.height;
    if (W > B.width && m != 0) {
      X.extent = D->value = trunc32(B.width / m);
      W = B.width;
      H = D->value * trunc32(s);
    }
  } else {
    if (D->value == 0) D->value = trunc32((B.width - F) / s);
    X.extent = m == 0 || m == 1 ? B.height : D->value;
    H = E != nullptr && E->type == kDgmH ? B.height : trunc32(X.extent * (m == 0 ? 1.0 : m));
    if (W == 0) W = B.width;
    if (n->aspectLocked) H = X.extent = D->value;
  }
  placeRow(d, n, H, W, D, &X, equalShare);
  n->hasRatio = false;
  n->ratio = 0;
}

static void placeRow(DgmLayoutDriver& d, DgmLayoutNode* n, int32_t H, int32_t W, DgmSizeDriver* D, DgmExtent* X,
                     bool equalShare) {
  DgmPresGroup* G = n->group;
  const DgmRect B = G->box;
  const std::vector<int16_t> list = *n->currentChildList();
  DgmRect R;
  const DgmPoint* at = G->currentPoint();
  R.x = at != nullptr ? at->x : B.x;
  R.y = at != nullptr ? at->y : B.y;
  R.width = B.width;
  R.height = B.height;

  // Settings.
  int32_t horz = 1, vert = 2, direction = 2, nodeHorz = 0, nodeVert = 0, fallback = 0;
  bool reversed = false, locked = false, horzSeen = false, vertSeen = false;
  if (const DgmAlgorithm* a = n->algorithm.get()) {
    for (const DgmAlgorithm::Param& p : a->params) {
      switch (p.id) {
        case DgmAlgorithm::kFallback:
          fallback = p.value;
          break;
        case DgmAlgorithm::kHorzAlign:
          horz = p.value;
          horzSeen = true;
          break;
        case DgmAlgorithm::kVertAlign:
          vert = p.value;
          vertSeen = true;
          break;
        case DgmAlgorithm::kLinDir:
          direction = p.value;
          if (p.value == 1) {
            horz = 1, vert = 1, reversed = true;
          } else if (p.value == 2) {
            horz = 2, vert = 2;
          } else if (p.value == 3) {
            horz = 3, vert = 2, reversed = true;
          } else if (p.value == 4) {
            horz = 1, vert = 3;
          }
          break;
        case DgmAlgorithm::kNodeHorzAlign:
          if (horzSeen) {
            locked = true;
          } else if (reversed || vertSeen) {
            locked = true;
            nodeHorz = p.value;
          } else {
            nodeHorz = p.value;
          }
          break;
        case DgmAlgorithm::kNodeVertAlign:
          if (!vertSeen) nodeVert = p.value;
          break;
        default:
          break;
      }
    }
  }
  const bool byWidth = D->type != kDgmH;
  int32_t crossStart, crossSpan, crossMode;
  if (byWidth) {
    crossStart = R.y;
    crossSpan = B.height;
    if (horz == 1) {
      R.x += (B.width - W) / 2;
    } else if (horz == 3) {
      R.x += B.width - W;
    } else if (!locked && W < B.width) {
      R.x += (B.width - W) / 2;
    }
    crossMode = vert;
    if (fallback == 1 && nodeVert == 3 && horz == 1) R.y = crossStart + (B.height - H) / 2;
  } else {
    crossStart = R.x;
    crossSpan = B.width;
    if (vert == 2) {
      R.y += (B.height - H) / 2;
    } else if (vert == 1) {
      R.y += B.height - H;
    } else if (H != 0 && nodeHorz == 2 && B.height > H) {
      R.y += (B.height - H) / 2;
    }
    crossMode = horz == 1 ? 2 : horz == 3 ? 1 : 3;
  }
  int32_t* alongPos = byWidth ? &R.x : &R.y;
  int32_t* alongSize = byWidth ? &R.width : &R.height;
  int32_t* crossPos = byWidth ? &R.y : &R.x;
  int32_t* crossSize = byWidth ? &R.height : &R.width;
  if (reversed) *alongPos += byWidth ? W : H;
  const uint8_t along = byWidth ? kDgmW : kDgmH;

  std::vector<DgmDeferred> deferred;
  for (size_t k = 0; k < list.size(); ++k) {
    DgmLayoutNode* c = n->child(list[k]);
    if (c == nullptr || c->group == nullptr) continue;
    DgmPresGroup* cg = c->group;
    const DgmValue* V = d.listValue(c, along);
    const bool connector = c->algType() == kDgmAlgConn;
    if (V == nullptr && !equalShare) {
      R.x = B.x;
      R.y = B.y;
      if (!connector) d.placeInstance(c, &R, D, nullptr, direction, nullptr);
      continue;
    }
    const DgmValue* Wv = d.listValue(c, X->type);
    int32_t rules = 0;
    if (c->currentList != 0 && cg->current >= 0) {
      R.width = cg->box.width;
      R.height = cg->box.height;
    } else {
      if (V == nullptr || equalShare) {
        *alongSize = D->value;
      } else if ((V->kind == DgmValue::kFactor && V->refType() == V->type && V->refName() == c->presNameId) ||
                 V->value == 0) {
        *alongSize = 0;
      } else if (V->kind == DgmValue::kExplicit) {
        *alongSize = trunc32(V->value * 24);
      } else if (V->kind == DgmValue::kRelative || V->kind == DgmValue::kFactor) {
        *alongSize = trunc32(V->value * D->value);
      }
      if (Wv == nullptr) {
        *crossSize = n->perpendicular ? X->extent : byWidth ? B.height : B.width;
      } else if (Wv->refType() == X->type) {
        const int32_t v = trunc32(Wv->value * D->value);
        if (v < (byWidth ? B.height : B.width) || Wv->value == 1.0) {
          *crossSize = v;
        } else {
          n->aspectLocked = true;
          *crossSize = v;
        }
      } else if (Wv->refName() != n->presNameId && Wv->refName() != c->presNameId &&
                 d.model()->group(Wv->refName()) != nullptr) {
        DgmPresGroup* other = d.model()->group(Wv->refName());
        *crossSize = other->current >= 0 ? trunc32(Wv->value * (byWidth ? other->box.height : other->box.width))
                                         : trunc32(Wv->value * X->extent);
      } else {
        *crossSize = n->explicitCross ? X->extent : trunc32(Wv->value * X->extent);
      }
      if (!n->aspectLocked) rules = cg->applyRules(&R, d.model());
    }
    if (reversed) *alongPos -= *alongSize;
    if (k == 0 || D->type3 != X->type) {
      if (crossMode == 2) {
        *crossPos = crossStart + (crossSpan - *crossSize) / 2;
      } else if (crossMode == 1) {
        *crossPos = crossStart + crossSpan - *crossSize;
      } else {
        *crossPos = crossStart;
      }
    }
    const bool advance = !(V != nullptr && V->kind == DgmValue::kFactor) && !reversed;
    if (connector) {
      std::unique_ptr<DgmConnEntry> entry = DgmConnector::addEntry(d.model(), c, direction);
      if (entry != nullptr) {
        DgmConnParams* p = entry->params;
        if (p != nullptr && p->namesSource) {
          if (n->currentList == 0) c->endsAcross = true;
          DgmConnector::resolveEnds(d.model(), c, entry.get(), direction, p->source, p->destination);
        } else {
          DgmConnector::resolveEnds(d.model(), c, entry.get(), direction, DgmEntryGroup(n, list, int32_t(k) - 1),
                                    DgmEntryGroup(n, list, int32_t(k) + 1));
        }
        DgmDeferred item;
        item.node = c;
        item.rect = R;
        item.entry = std::move(entry);
        deferred.push_back(std::move(item));
      }
      if (advance) *alongPos += *alongSize;
    } else {
      if (R.height > B.height) {
        R.height = R.width = B.height;
        R.y = B.y;
        R.x += (B.width - B.height) / 2;
      }
      d.placeInstance(c, &R, D, nullptr, direction, nullptr);
      if (advance) *alongPos += *alongSize;
    }
    if (Wv != nullptr && !(rules == 0 && Wv->value == 1.0) && D->type3 == X->type) *crossPos += *crossSize;
  }
  for (DgmDeferred& item : deferred) {
    d.placeInstance(item.node, &item.rect, D, nullptr, direction, item.entry.get());
  }
}
