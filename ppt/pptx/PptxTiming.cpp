/*
 * Turns a slide's p:timing tree into records of time nodes, conditions, behaviours and their
 * targets. PptxTimeRoot::read starts the descent: a node list builds par and seq records, their
 * cTn elements become common time nodes, and a childTnLst inside one of those leads back to
 * PptxTimeNodeList::read. The recursion ends where the XML nesting does. Many readers pass a
 * field's current value as the fallback, so an absent attribute keeps the default or what an
 * earlier element gave. Records own their parts, except a colour animation's to, which points into
 * the XML tree and needs it alive.
 */
#include "ppt/pptx/PptxTiming.h"

#include <cstdlib>
#include <cstring>
#include <functional>

#include "ppt/pptx/PptxTransition.h"
#include "ppt/pptx/PptxXmlNode.h"

namespace {

bool is(const std::string& name, const char* wanted) { return name == wanted; }

// The fallback is for a missing attribute. A value that is there but has no leading number reads
// as 0, so dur="indefinite" gives 0, while no dur at all keeps what the caller passed.
int32_t decimalAttr(const PptxXmlNode* n, const char* name, int32_t fallback) {
  const char* v = n->attr(name);
  return v != nullptr ? PptxTransition::decimal(v) : fallback;
}

// An attribute's value as its position in a list of names (1-based), 0 for
// any other value, `fallback` when absent.
int32_t codeAttr(const PptxXmlNode* n, const char* name, std::initializer_list<const char*> names,
                 int32_t fallback) {
  // With the names freeze, hold, remove and transition, "hold" misses at code 1 and returns 2;
  // "Hold" returns 0, as case counts. The order of each list is thus part of the records' meaning:
  // a name inserted in the middle renumbers those after it.
  const char* v = n->attr(name);
  if (v == nullptr) return fallback;
  int32_t code = 1;
  for (const char* each : names) {
    if (std::strcmp(each, v) == 0) return code;
    ++code;
  }
  return 0;
}

// Calls fn for each child, going into the children of the elements named
// as read-through instead of handing those to fn.
void eachChild(const PptxXmlNode* n, std::initializer_list<const char*> through,
               const std::function<void(const PptxXmlNode*)>& fn) {
  // Goes in document order, so the children of a read-through element reach fn as if they stood in
  // its place. The names stay in force on deeper levels, and nested read-through elements dissolve
  // too.
  for (const auto& c : n->children) {
    bool into = false;
    for (const char* t : through) into = into || c->name == t;
    if (into) {
      eachChild(c.get(), through, fn);
    } else {
      fn(c.get());
    }
  }
}

// Bounds that aren't given keep their value, -1 in a new target: a txEl with just a pRg leaves the
// character range at -1.
void readTextTarget(const PptxXmlNode* n, PptxTextTarget* t) {
  for (const auto& c : n->children) {
    if (is(c->name, "charRg")) {
      t->charStart = decimalAttr(c.get(), "st", t->charStart);
      t->charEnd = decimalAttr(c.get(), "end", t->charEnd);
    } else if (is(c->name, "pRg")) {
      t->paraStart = decimalAttr(c.get(), "st", t->paraStart);
      t->paraEnd = decimalAttr(c.get(), "end", t->paraEnd);
    }
  }
}

void readShapeTarget(const PptxXmlNode* n, PptxShapeTarget* s) {
  s->spid = decimalAttr(n, "spid", s->spid);
  // An oleChartEl, subSp or txEl is found whether it sits inside graphicEl or directly under the
  // shape target. The subSp's spid goes to its own field and doesn't replace the shape's.
  eachChild(n, {"graphicEl"}, [s](const PptxXmlNode* c) {
    if (is(c->name, "bg")) {
      s->background = 1;
    } else if (is(c->name, "oleChartEl")) {
      s->chartLevel = decimalAttr(c, "lvl", s->chartLevel);
    } else if (is(c->name, "subSp")) {
      s->subShape = decimalAttr(c, "spid", s->subShape);
    } else if (is(c->name, "txEl")) {
      if (s->textElement == nullptr) s->textElement.reset(new PptxTextTarget());
      readTextTarget(c, s->textElement.get());
    }
  });
}

void readTarget(const PptxXmlNode* n, PptxTargetElement* t) {
  for (const auto& c : n->children) {
    if (is(c->name, "sldTgt")) {
      t->slideTarget = 1;
    } else if (is(c->name, "sndTgt")) {
      if (const char* e = c->attr("embed")) t->soundEmbed = e;
      if (const char* l = c->attr("link")) t->soundLink = l;
    } else if (is(c->name, "spTgt")) {
      // Made on first need, so a null shape means that no spTgt was met; a repeated one merges
      // into the same record.
      if (t->shape == nullptr) t->shape.reset(new PptxShapeTarget());
      readShapeTarget(c.get(), t->shape.get());
    }
  }
}

// Creates the list even when n holds no cond, so a non-null slot tells that the element was there,
// not that it has conditions. A second element read into the same slot continues the same record.
void readConditions(const PptxXmlNode* n, int32_t kind, std::unique_ptr<PptxConditionList>* slot) {
  if (*slot == nullptr) slot->reset(new PptxConditionList());
  PptxConditionList* list = slot->get();
  list->kind = kind;
  for (const auto& cond : n->children) {
    if (!is(cond->name, "cond")) continue;
    // Each cond overwrites what the one before gave.
    list->evt = codeAttr(cond.get(), "evt",
                         {"begin", "end", "onBegin", "onClick", "onDblClick", "onEnd", "onMouseOut",
                          "onMouseOver", "onNext", "onPrev", "onStopAudio"},
                         list->evt);
    // Overwriting goes field by field: after a cond with delay 500, one without a delay leaves 500
    // in place, while "indefinite" gives 0. Without a delay on any cond the field stays -1.
    list->delay = decimalAttr(cond.get(), "delay", list->delay);
    for (const auto& c : cond->children) {
      if (is(c->name, "tgtEl")) {
        if (list->target == nullptr) list->target.reset(new PptxTargetElement());
        readTarget(c.get(), list->target.get());
      } else if (is(c->name, "tn")) {
        list->tn = decimalAttr(c.get(), "val", list->tn);
      } else if (is(c->name, "rtn")) {
        list->rtn = codeAttr(c.get(), "val", {"all", "first", "last"}, list->rtn);
      }
    }
  }
}

// Reuses the record in the slot, so a second cBhvr under one element merges into the first.
void readBehaviour(const PptxXmlNode* n, std::unique_ptr<PptxBehaviour>* slot) {
  if (*slot == nullptr) slot->reset(new PptxBehaviour());
  PptxBehaviour* b = slot->get();
  // The field starts at 1, the code for "always", so a missing attribute and "always" look the
  // same; another value, such as "none", gives 0.
  b->accumulate = codeAttr(n, "accumulate", {"always"}, b->accumulate);
  b->additive = codeAttr(n, "additive", {"base", "mult", "repl", "sum"}, b->additive);
  b->override = codeAttr(n, "override", {"childStyle"}, b->override);
  b->xfrmType = codeAttr(n, "xfrmType", {"pt", "img"}, b->xfrmType);
  eachChild(n, {"attrNameLst"}, [b](const PptxXmlNode* c) {
    if (is(c->name, "attrName")) {
      // Joined without a separator: the names ppt_x and ppt_y come out as ppt_xppt_y.
      b->attributeNames += c->text;
    } else if (is(c->name, "cTn")) {
      // Replaces the node instead of merging into it, so the last cTn counts.
      b->node.reset(new PptxCommonTimeNode(c, 0));
    } else if (is(c->name, "tgtEl")) {
      if (b->target == nullptr) b->target.reset(new PptxTargetElement());
      readTarget(c, b->target.get());
    }
  });
}

// The children every behaviour element reads: its cBhvr.
void readBehaviourOnly(const PptxXmlNode* n, PptxBehaviourRecord* r) {
  for (const auto& c : n->children) {
    if (is(c->name, "cBhvr")) readBehaviour(c.get(), &r->behaviour);
  }
}

std::string stringAttr(const PptxXmlNode* n, const char* name) {
  const char* v = n->attr(name);
  return v != nullptr ? std::string(v) : std::string();
}

}  // namespace

// The member defaults are in place before the body runs, so a field passed as its own fallback
// keeps its default: without spd it stays 100000, without presetID it stays -1.
PptxCommonTimeNode::PptxCommonTimeNode(const PptxXmlNode* n, int32_t marker)
    : parentMarker(marker) {
  autoRev = n->attr("autoRev") != nullptr ? 1 : 0;
  afterEffect = n->attr("afterEffect") != nullptr ? 1 : 0;
  display = n->attr("display") != nullptr ? 1 : 0;
  nodePh = n->attr("nodePh") != nullptr ? 1 : 0;
  id = decimalAttr(n, "id", id);
  grpId = decimalAttr(n, "grpId", grpId);
  presetID = decimalAttr(n, "presetID", presetID);
  presetSubtype = decimalAttr(n, "presetSubtype", presetSubtype);
  bldLvl = decimalAttr(n, "bldLvl", bldLvl);
  dur = decimalAttr(n, "dur", dur);
  accel = decimalAttr(n, "accel", accel);
  decel = decimalAttr(n, "decel", decel);
  spd = decimalAttr(n, "spd", spd);
  fill = codeAttr(n, "fill", {"freeze", "hold", "remove", "transition"}, fill);
  masterRel = codeAttr(n, "masterRel", {"lastClick", "nextClick", "sameClick"}, masterRel);
  nodeType = codeAttr(n, "nodeType",
                      {"afterEffect", "afterGroup", "clickEffect", "clickPar", "interactiveSeq",
                       "mainSeq", "tmRoot", "withEffect", "withGroup"},
                      nodeType);
  presetClass = codeAttr(n, "presetClass", {"emph", "entr", "exit", "mediacall", "path", "verb"},
                         presetClass);
  restart = codeAttr(n, "restart", {"always", "never", "whenNotActive"}, restart);
  syncBehavior = codeAttr(n, "syncBehavior", {"canSlip", "locked"}, syncBehavior);
  repeatCount = decimalAttr(n, "repeatCount", repeatCount);
  repeatDur = decimalAttr(n, "repeatDur", repeatDur);
  eachChild(n, {"endSync", "iterate", "subTnLst"}, [this](const PptxXmlNode* c) {
    if (is(c->name, "childTnLst")) {
      // Several childTnLst elements feed one list, since read appends. A node without any keeps
      // children null, so test the pointer before following it.
      if (children == nullptr) children.reset(new PptxTimeNodeList());
      children->read(c);
    } else if (is(c->name, "stCondLst")) {
      readConditions(c, PptxConditionList::kStart, &startConditions);
    } else if (is(c->name, "endCondLst")) {
      readConditions(c, PptxConditionList::kEnd, &endConditions);
    }
  });
}

// Defined here because the header declares the node before PptxTimeNodeList is complete, and the
// unique_ptr to that list needs the full type to delete it.
PptxCommonTimeNode::~PptxCommonTimeNode() = default;

int32_t PptxBehaviourRecord::dur() const {
  return behaviour != nullptr && behaviour->node != nullptr ? behaviour->node->dur : 0;
}

int32_t PptxBehaviourRecord::durWithDelay() const {
  if (behaviour == nullptr || behaviour->node == nullptr) return 0;
  const PptxCommonTimeNode& n = *behaviour->node;
  // An unset delay is -1 and must not shorten the result, so values up to 0 count as no delay.
  // With dur 500 and delay 250 the result is 750; with delay -1 it is 500.
  const int32_t delay =
      n.startConditions != nullptr && n.startConditions->delay > 0 ? n.startConditions->delay : 0;
  // Added in 64 bits so that two large values can't overflow. Just the upper end needs a clamp,
  // because the delay is never negative and the sum can't fall below dur.
  const int64_t sum = int64_t(n.dur) + delay;
  return sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
}

int32_t PptxBehaviourRecord::targetShape() const {
  if (behaviour == nullptr || behaviour->target == nullptr || behaviour->target->shape == nullptr)
    return 0;
  const int32_t spid = behaviour->target->shape->spid;
  // A missing spid is held as -1; it and other values below 1 become 0, which leaves callers one
  // value to test for no shape.
  return spid > 0 ? spid : 0;
}

// Appends to the vectors without clearing them. Elements are sorted by kind, so order is kept
// among the pars or among the sets, but not between a par and a set.
void PptxTimeNodeList::read(const PptxXmlNode* list) {
  eachChild(list, {"audio", "video", "excl"}, [this](const PptxXmlNode* c) {
    const std::string& name = c->name;
    if (is(name, "par")) {
      std::unique_ptr<PptxPar> par(new PptxPar());
      for (const auto& k : c->children) {
        // A par keeps all its cTn nodes, marked -1. A seq has room for one, marked 0, and a later
        // cTn replaces the earlier.
        if (is(k->name, "cTn")) par->nodes.emplace_back(new PptxCommonTimeNode(k.get(), -1));
      }
      pars.push_back(std::move(par));
    } else if (is(name, "seq")) {
      std::unique_ptr<PptxSeq> seq(new PptxSeq());
      if (c->attr("concurrent") != nullptr) seq->concurrent = 1;
      if (c->attr("prevAc") != nullptr) seq->prevAc = 1;
      if (c->attr("nextAc") != nullptr) seq->nextAc = 1;
      for (const auto& k : c->children) {
        if (is(k->name, "cTn")) seq->node.reset(new PptxCommonTimeNode(k.get(), 0));
        if (is(k->name, "prevCondLst"))
          readConditions(k.get(), PptxConditionList::kPrev, &seq->prevConditions);
        if (is(k->name, "nextCondLst"))
          readConditions(k.get(), PptxConditionList::kNext, &seq->nextConditions);
      }
      seqs.push_back(std::move(seq));
    } else if (is(name, "anim")) {
      std::unique_ptr<PptxAnim> anim(new PptxAnim());
      anim->valueType = codeAttr(c, "valueType", {"clr", "num", "str"}, 0);
      anim->calcMode = codeAttr(c, "calcmode", {"discrete", "fmla", "lin"}, 0);
      for (const auto& k : c->children) {
        if (is(k->name, "cBhvr")) readBehaviour(k.get(), &anim->behaviour);
        if (!is(k->name, "tavLst")) continue;
        for (const auto& tav : k->children) {
          if (!is(tav->name, "tav")) continue;
          PptxTimeValue v;
          if (const char* tm = tav->attr("tm")) {
            const double t = std::strtod(tm, nullptr);
            // The range test comes before the cast because converting an out-of-range double to
            // int32_t is undefined. "50000.7" is cut to 50000; "3e9" gives 0, and so does NaN,
            // which fails both comparisons.
            v.time = t > -2147483648.0 && t < 2147483648.0 ? static_cast<int32_t>(t) : 0;
          }
          for (const auto& val : tav->children) {
            // The text sits two levels below tav, in a strVal inside one of its children. Without
            // a strVal the string stays empty, but the time is still recorded.
            for (const auto& s : val->children) {
              if (is(s->name, "strVal")) v.value = stringAttr(s.get(), "val");
            }
          }
          anim->values.push_back(std::move(v));
        }
      }
      anims.push_back(std::move(anim));
    } else if (is(name, "animClr")) {
      std::unique_ptr<PptxColourAnim> clr(new PptxColourAnim());
      clr->colourSpace = codeAttr(c, "clrSpc", {"hsl", "rgb"}, 0);
      clr->direction = codeAttr(c, "dir", {"ccw", "cw"}, 0);
      for (const auto& k : c->children) {
        if (is(k->name, "cBhvr")) readBehaviour(k.get(), &clr->behaviour);
        if (is(k->name, "to")) clr->to = k.get();
      }
      colourAnims.push_back(std::move(clr));
    } else if (is(name, "animEffect")) {
      std::unique_ptr<PptxAnimEffect> e(new PptxAnimEffect());
      e->transition = codeAttr(c, "transition", {"in", "out"}, 0);
      e->filter = stringAttr(c, "filter");
      readBehaviourOnly(c, e.get());
      effects.push_back(std::move(e));
    } else if (is(name, "animMotion")) {
      std::unique_ptr<PptxAnimMotion> m(new PptxAnimMotion());
      m->origin = codeAttr(c, "origin", {"layout", "parent"}, 0);
      m->path = stringAttr(c, "path");
      m->pathEditMode = codeAttr(c, "pathEditMode", {"fixed", "relative"}, 0);
      m->ptsTypes = stringAttr(c, "ptsTypes");
      m->rAng = decimalAttr(c, "rAng", 0);
      readBehaviourOnly(c, m.get());
      // There is a single slot for motion, so a second animMotion in the list frees the first
      // record.
      motion = std::move(m);
    } else if (is(name, "animRot") || is(name, "animScale")) {
      std::unique_ptr<PptxBehaviourRecord> r(new PptxBehaviourRecord());
      readBehaviourOnly(c, r.get());
      (is(name, "animRot") ? rotations : scales).push_back(std::move(r));
    } else if (is(name, "cmd")) {
      // A later cmd reuses this record: its command text replaces the earlier one, even with an
      // empty string when the attribute is absent, while type changes just when given. The
      // behaviours merge.
      if (command == nullptr) command.reset(new PptxCommand());
      command->command = stringAttr(c, "cmd");
      command->type = codeAttr(c, "type", {"call", "evt", "verb"}, command->type);
      readBehaviourOnly(c, command.get());
    } else if (is(name, "set")) {
      std::unique_ptr<PptxSet> set(new PptxSet());
      for (const auto& k : c->children) {
        if (is(k->name, "cBhvr")) readBehaviour(k.get(), &set->behaviour);
        // The value's strVal, whether inside to (read through) or not.
        if (is(k->name, "strVal")) set->value = stringAttr(k.get(), "val");
        if (!is(k->name, "to")) continue;
        for (const auto& s : k->children) {
          if (is(s->name, "strVal")) set->value = stringAttr(s.get(), "val");
        }
      }
      sets.push_back(std::move(set));
    }
  });
}

// A null element gives null; otherwise the root exists, but its nodes stay null when there is no
// tnLst. Several tnLst elements append to one node list.
std::unique_ptr<PptxTimeRoot> PptxTimeRoot::read(const PptxXmlNode* timing) {
  if (timing == nullptr) return nullptr;
  std::unique_ptr<PptxTimeRoot> root(new PptxTimeRoot());
  eachChild(timing, {"extLst"}, [&root](const PptxXmlNode* c) {
    if (is(c->name, "tnLst")) {
      if (root->nodes == nullptr) root->nodes.reset(new PptxTimeNodeList());
      root->nodes->read(c);
    } else if (is(c->name, "bldLst")) {
      root->hasBuildList = true;
    }
  });
  return root;
}
