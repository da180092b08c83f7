#include "officex/drawingml/diagram/DgmCondition.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "officex/docx/DocxDrawing.h"
#include "officex/drawingml/diagram/DgmLayoutCodes.h"

namespace {

bool hasDigit(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Data points after `from` (in order) whose parent is `id`.
int32_t countChildren(const DgmDataModel* model, const std::string& id, size_t from) {
  int32_t n = 0;
  for (size_t i = from; i < model->m_points.size(); ++i) {
    const DgmPoint* p = model->m_points[i].get();
    if (p->hasParent && p->parentId == id) ++n;
  }
  return n;
}

const DgmPoint* associated(const DgmPresGroup* g) {
  const DgmPoint* first = g != nullptr ? g->instance(0) : nullptr;
  return first != nullptr && first->props != nullptr ? first->props->associated : nullptr;
}

int32_t countFor(const DgmDataModel* model, const DgmPoint* p) {
  if (p == nullptr) return 0;
  int32_t total = 0;
  for (size_t i = 0; i < model->m_points.size(); ++i) {
    if (model->m_points[i]->modelId == p->modelId) total += countChildren(model, p->modelId, i + 1);
  }
  return total;
}

}  // namespace

int32_t DgmChildCount(DgmDataModel* model, int32_t id) {
  DgmPresGroup* g = model->group(id);
  if (g == nullptr) return 0;
  const std::string& name = model->m_presNames[static_cast<size_t>(id)];
  const DgmPoint* p = associated(g);
  if (!hasDigit(name)) {
    const int32_t n = countFor(model, p);
    if (n != 0) return n;
    DgmPresGroup* next = model->group(id + 1);
    return next != nullptr ? countFor(model, associated(next)) : 0;
  }
  int32_t n = 0;
  if (p != nullptr) n = countChildren(model, p->modelId, 0);
  if (n != 0 || model->m_groups.size() < 2) return n;
  // Names numbered like this one: the same text before the first digit,
  // and the same text after the first run of digits (or a digit last).
  const size_t digit = name.find_first_of("0123456789");
  const std::string prefix = name.substr(0, digit);
  size_t after = digit;
  while (after < name.size() && std::isdigit(static_cast<unsigned char>(name[after]))) ++after;
  const std::string suffix = name.substr(after);
  int32_t similar = 0;
  for (size_t i = 1; i < model->m_presNames.size(); ++i) {
    if (i == static_cast<size_t>(id)) continue;  // the others only
    const std::string& other = model->m_presNames[i];
    if (other.compare(0, prefix.size(), prefix) != 0) continue;
    const bool ends = !suffix.empty()
                          ? other.size() >= suffix.size() && other.compare(other.size() - suffix.size(), suffix.size(), suffix) == 0
                          : !other.empty() && std::isdigit(static_cast<unsigned char>(other.back()));
    if (ends) ++similar;
  }
  return similar != 0 ? similar + 1 : 0;
}

void DgmCondition::read(const DocxDrawingNode& e) {
  *this = DgmCondition();
  for (const auto& a : e.node.attributes) {
    const char* n = a.first.c_str();
    const char* v = a.second.c_str();
    const size_t len = std::strlen(v);
    if (std::strcmp(n, "arg") == 0) {
      switch (v[0]) {
        case 'a':
          argument = len > 4 && v[4] == 'L' ? kAnimLvl : kAnimOne;
          break;
        case 'b':
          argument = kBulletEnabled;
          break;
        case 'c':
          argument = len > 2 && v[2] == 'M' ? kChMax : kChPref;
          break;
        case 'd':
          argument = kDir;
          break;
        case 'h':
          argument = kHierBranch;
          break;
        case 'o':
          argument = kOrgChart;
          break;
        case 'r':
          argument = kResizeHandles;
          break;
        default:
          argument = kNone;
          break;
      }
    } else if (std::strcmp(n, "func") == 0) {
      switch (v[0]) {
        case 'c':
          function = kCnt;
          break;
        case 'd':
          function = kDepth;
          break;
        case 'm':
          function = kMaxDepth;
          break;
        case 'p':
          function = len == 3 ? kPos : len > 3 && v[3] == 'E' ? kPosEven : kPosOdd;
          break;
        case 'r':
          function = kRevPos;
          break;
        default:
          function = kVar;
          break;
      }
    } else if (std::strcmp(n, "op") == 0) {
      switch (v[0]) {
        case 'e':
          op = kDgmEqu;
          break;
        case 'g':
          op = len == 2 ? kDgmGt : kDgmGte;
          break;
        case 'l':
          op = len == 2 ? kDgmLt : kDgmLte;
          break;
        case 'n':
          op = kDgmNeq;
          break;
        default:
          break;
      }
    } else if (std::strcmp(n, "val") == 0) {
      const char c = v[0];
      switch (argument) {
        case kAnimLvl:
          value = c == 'c' ? 1 : c == 'l' ? 2 : value;
          break;
        case kAnimOne:
          value = c == 'b' ? 1 : c == 'o' ? 2 : value;
          break;
        case kDir:
        case kResizeHandles:
          value = c == 'r' ? 1 : value;
          break;
        case kHierBranch:
          value = c == 'h' ? 1 : c == 'i' ? 2 : c == 'l' ? 3 : c == 'r' ? 4 : c == 's' ? 5 : value;
          break;
        default:
          value = DgmScanInt(v);
          break;
      }
    } else {
      // The iteration attributes.
      if (std::strcmp(n, "axis") == 0) iteration.axis = DgmAxisCode(v, iteration.axis);
      if (std::strcmp(n, "ptType") == 0) iteration.pointType = DgmPointTypeCode(v, iteration.pointType);
      if (std::strcmp(n, "st") == 0) iteration.start = DgmScanInt(v);
      if (std::strcmp(n, "cnt") == 0) iteration.count = DgmScanInt(v);
      if (std::strcmp(n, "step") == 0) iteration.step = DgmScanInt(v);
      if (std::strcmp(n, "hideLastTrans") == 0) iteration.hideLastTrans = DgmScanInt(v) != 0 ? 1 : 0;
    }
  }
}

bool DgmCondition::alternation(DgmLayoutNode* node, uint8_t* matched) {
  if (node->group != nullptr && node->group->instanceCount() >= 2) {
    node->alternation = true;
    *matched = 0;
  } else {
    *matched = 1;
  }
  return true;
}

bool DgmCondition::childAxis(DgmDataModel* model, DgmLayoutNode* node, const DgmIteration* forEach,
                             uint8_t* matched) {
  // The child groups the node's constraints name.
  const uint8_t wanted = forEach != nullptr ? forEach->pointType : iteration.pointType;
  std::vector<int32_t> ids;
  int32_t m = 0;
  if (!node->constraints.empty()) {
    for (const DgmConstraint& c : node->constraints[0]) {
      if (c.forWhat != 0 || c.forName >= kDgmNameAbsent) continue;
      DgmPresGroup* g = model->group(c.forName);
      if (g == nullptr) continue;
      const uint8_t kind = g->kind();
      if (!(kind == wanted || wanted == 255 || kind == DgmPoint::kDoc)) continue;
      if (std::find(ids.begin(), ids.end(), c.forName) != ids.end()) continue;
      int32_t count = g->styleCount();
      if (count == 0 && hasDigit(model->m_presNames[c.forName]) && model->group(c.forName + 1) != nullptr)
        count = model->group(c.forName + 1)->styleCount();
      m = std::max(m, count);
      ids.push_back(c.forName);
    }
    if (!ids.empty()) {
      for (const auto& child : node->children) {
        if (std::find(ids.begin(), ids.end(), child->presNameId) == ids.end()) ids.push_back(child->presNameId);
      }
    }
  }
  const int32_t k = static_cast<int32_t>(ids.size());
  if (k > 0) {
    switch (function) {
      case kCnt:
        if (iteration.start == 0 || iteration.start >= k) {
          if (node->parent == nullptr && !node->children.empty()) {
            int32_t index = static_cast<int32_t>(node->children.size()) + 1;
            for (const auto& c : node->children) index += static_cast<int32_t>(c->children.size());
            m = DgmChildCount(model, index);
          }
          *matched = DgmCompare(m, value, op) ? 1 : 0;
          return *matched != 0;
        }
        if (*matched != 0) return false;
        for (int32_t i = iteration.start - 1; i < std::min(iteration.start - 1 + iteration.count, k); ++i) {
          if (i < 0) continue;
          DgmPresGroup* g = model->group(ids[static_cast<size_t>(i)]);
          const DgmPoint* first = g != nullptr ? g->instance(0) : nullptr;
          int32_t idx = first != nullptr && first->props != nullptr ? first->props->presStyleIndex : 0;
          if (idx == 0) idx = m;
          *matched = DgmCompare(idx, value, op) ? 1 : 0;
          if (*matched != 0) return true;
        }
        return false;
      case kMaxDepth:
        *matched = DgmCompare(node->vars.chMax, value, op) ? 1 : 0;
        return *matched != 0;
      case kPos:
        return true;
      case kPosOdd:
        if (k == 1) *matched = 1;
        return true;
      case kRevPos: {
        int32_t sum = 0;
        for (int32_t id : ids) {
          if (DgmPresGroup* g = model->group(id)) sum += g->instanceCount();
        }
        return DgmCompareLoose(sum, value, op, matched);
      }
      default:
        return false;
    }
  }
  // No child groups: by the node's own group among the groups.
  int32_t g = -1;
  for (size_t i = 0; i < model->m_groups.size(); ++i) {
    if (&model->m_groups[i] == node->group) g = static_cast<int32_t>(i);
  }
  if (g < 0) return false;
  const int32_t groups = static_cast<int32_t>(model->m_groups.size());
  if (function == kRevPos) return DgmCompareLoose(groups - g, value, op, matched);
  if (function == kCnt && iteration.start != 0) {
    bool any = false;
    for (int32_t i = g + 1 + iteration.start; i < std::min(g + 2 + iteration.start + iteration.count, groups); ++i) {
      DgmPresGroup* other = model->group(i);
      int32_t count = other->styleCount();
      if (count == -1) continue;
      if (count == 0) count = other->instanceCount();
      if ((other->kind() == wanted) && DgmCompare(count, value, op)) {
        any = true;
        break;
      }
    }
    *matched = any ? 1 : 0;
    return any;
  }
  if (function == kCnt) {
    *matched = DgmCompare(DgmChildCount(model, g), value, op) ? 1 : 0;
    return *matched != 0;
  }
  // Every later group as its own: a position past the group's count is not
  // decided by it, any other comparison is.
  int32_t holds = 0, total = 0;
  for (int32_t i = g + 1; i < groups; ++i) {
    const int32_t count = model->group(i)->styleCount();
    double v = function == kPos || function == kRevPos || function == kCnt ? count : 0;
    bool definite = true;
    if (function == kPos && value < count) {
      v = value;
      definite = false;
    }
    const bool r = DgmCompare(v, value, op);
    if (definite) *matched = r ? 1 : 0;
    ++total;
    if (r) ++holds;
  }
  if (total > 0 && holds == total) *matched = 1;
  if (holds == 0) *matched = 0;
  return holds > 0;
}

bool DgmCondition::evaluate(DgmDataModel* model, DgmLayoutNode* node, const DgmIteration* forEach,
                            uint8_t* matched) {
  DgmPresGroup* group = node->group;
  const int32_t n = group != nullptr ? group->instanceCount() : 0;
  switch (iteration.axis) {
    case 0:
    case 13: {
      if (forEach != nullptr && forEach->axis == 3) return childAxis(model, node, forEach, matched);
      double v = 0;
      bool definite = true;
      const int32_t count = group != nullptr ? group->styleCount() : -1;
      switch (function) {
        case kVar:
          switch (argument) {
            case kBulletEnabled:
              v = node->vars.bulletEnabled;
              break;
            case kChMax:
              v = node->vars.chMax;
              break;
            case kChPref:
              v = node->vars.chPref;
              break;
            case kDir:
              v = node->vars.direction;
              break;
            case kHierBranch:
              v = node->vars.hierBranch;
              break;
            case kResizeHandles:
              v = node->vars.resizeHandles;
              break;
            default:
              v = 0;
              break;
          }
          break;
        case kCnt:
          v = count;
          break;
        case kPos:
        case kRevPos:
          v = count;
          if (function == kPos ? value < count : value <= count) {
            v = value;
            definite = false;
          }
          break;
        default:
          v = 0;
          break;
      }
      const bool r = DgmCompare(v, value, op);
      if (definite) *matched = r ? 1 : 0;
      if (r && function == kPos) {
        node->selected = value - 1;
        return r;
      }
      if (function == kPosOdd) return alternation(node, matched);
      return r;
    }
    case 3:
      return childAxis(model, node, forEach, matched);
    case 5: {
      const DgmPoint* first = group != nullptr ? group->instance(0) : nullptr;
      const auto& pres = model->m_presPoints;
      int32_t sum = 0;
      if (first != nullptr && pres.size() >= 2) {
        for (size_t i = 1; i < pres.size(); ++i) {
          const DgmPoint* p = pres[i].get();
          if (!p->hasParent || p->parentId != first->modelId) continue;
          for (size_t j = i + 1; j < pres.size(); ++j) {
            if (pres[j]->hasParent && pres[j]->parentId == p->modelId) ++sum;
          }
        }
      }
      *matched = DgmCompare(sum, value, op) ? 1 : 0;
      return *matched != 0;
    }
    case 6:
      return function == kPosOdd ? alternation(node, matched) : false;
    case 8: {
      if (group == nullptr) return false;
      bool anyA = false;
      for (const DgmPoint* p : group->points) anyA = anyA || p->markA != 0;
      if (!anyA) {
        for (int32_t j = 0; j < n; ++j) {
          DgmPoint* p = group->points[static_cast<size_t>(j)];
          if (p->markC == 0 && n - 1 - j == value) {
            p->markB = 1;
            node->selected = node->algType() == kDgmAlgTx ? j : 0;
            return true;
          }
        }
        return false;
      }
      for (int32_t k = 0; k < n; ++k) {
        if (group->points[static_cast<size_t>(k)]->markA != 0 && n - 1 - k == value) {
          *matched = 1;
          node->selected = k;
          return true;
        }
      }
      return false;
    }
    case 11: {
      if (group == nullptr || n == 0) return false;
      bool anyB = false, anyC = false;
      for (const DgmPoint* p : group->points) {
        anyB = anyB || p->markB != 0;
        anyC = anyC || p->markC != 0;
      }
      if (anyB) {
        for (int32_t k = 0; k < n; ++k) {
          if (group->points[static_cast<size_t>(k)]->markB != 0 && k == value) {
            *matched = 1;
            node->selected = k;
            return true;
          }
        }
        return false;
      }
      if (value + 1 == n) *matched = 1;
      for (int32_t k = 0; k < n; ++k) {
        DgmPoint* p = group->points[static_cast<size_t>(k)];
        if (p->markC == 0 && k == value) {
          p->markA = 1;
          if (anyC) node->selected = k;
          return true;
        }
      }
      return false;
    }
    case 12: {
      if (function == kMaxDepth) {
        const auto& pts = model->m_points;
        int32_t count = 0;
        // Follow the first child found below each point, in order.
        for (size_t i = 1; i < pts.size(); ++i) {
          for (size_t j = i + 1; j < pts.size(); ++j) {
            if (pts[j]->hasParent && pts[j]->parentId == pts[i]->modelId) {
              ++count;
              i = j - 1;
              break;
            }
          }
        }
        *matched = DgmCompare(pts.size() < 2 ? 1 : count + 1, value, op) ? 1 : 0;
        return *matched != 0;
      }
      *matched = DgmCompare(static_cast<double>(node->children.size()) - 1, value, op) ? 1 : 0;
      return *matched != 0;
    }
    case 14: {
      int32_t s = 0;
      for (const auto& c : node->children) {
        if (c->group != nullptr) s += c->group->instanceCount();
      }
      const bool r = DgmCompare(s, value, op);
      *matched = r ? 1 : 0;
      if (s == 1 && !r) {
        *matched = 1;
        return true;
      }
      return r;
    }
    case 4: {
      if (model->m_groups.size() < 2) return false;
      const DgmPoint* p = associated(model->group(1));
      if (p == nullptr) return false;
      const DgmPoint* remembered = nullptr;
      int32_t count = 0;
      for (size_t i = 1; i < model->m_points.size(); ++i) {
        const DgmPoint* d = model->m_points[i].get();
        if (!d->hasParent || d->parentId != p->modelId) continue;
        ++count;
        if (d->sourceOrder + 1 == iteration.start) remembered = d;
      }
      const DgmPoint* a0 = associated(model->group(0));
      if (remembered != nullptr && a0 != nullptr && a0->modelId == p->modelId) {
        count = 0;
        for (size_t i = 0; i < model->m_points.size(); ++i) {
          const DgmPoint* d = model->m_points[i].get();
          if (d->hasParent && d->parentId == remembered->modelId) ++count;
        }
      }
      if (count == value) {
        *matched = 1;
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}
