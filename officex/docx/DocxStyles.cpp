/*
 * Reads the style definitions and applies them to character and paragraph properties. Reading is a
 * state machine: user1 of the binding holds the state and user2 the style being filled, while
 * property elements are handed to the property objects or captured as nodes. Base styles are kept
 * as ids and resolved when a style is used, so a style may name a base that comes later. The apply
 * methods need the reading finished; they go through chain(), which puts the farthest base first
 * and the named style last.
 */
#include "officex/docx/DocxStyles.h"

#include <algorithm>
#include <cstring>

#include "common/text/KrCString.h"

int32_t DocxStyles::CallbackStartElement(XmlCallbackFrame* frame) {
  const XmlElementInfo* e = frame->element;
  const char* name = e->name;
  const uintptr_t state = frame->binding.user1;
  frame->binding.handler = this;
  switch (state) {
    case kRoot:
      if (std::strcmp(name, "w:docDefaults") == 0) {
        frame->binding.user1 = kDefaults;
      } else if (std::strcmp(name, "w:style") == 0 && m_styles.size() < 0xFFFF) {
        // The size test above keeps the index below 0xFFFF, because user2 shares it with the
        // conditional slot from bit 16 up.
        auto style = std::make_unique<DocxStyle>();
        const char* id = DocxAttr(e, "w:styleId");
        const char* type = DocxAttr(e, "w:type");
        style->id = id != nullptr ? id : "";
        style->type = type != nullptr ? type : "paragraph";
        const char* isDefault = DocxAttr(e, "w:default");
        style->isDefault = isDefault != nullptr && (std::strcmp(isDefault, "1") == 0 ||
                                                    std::strcmp(isDefault, "on") == 0 ||
                                                    std::strcmp(isDefault, "true") == 0);
        // The pointer is taken before the move below empties `style`. It stays good as the list
        // grows, since only the owning pointers move.
        m_byId.emplace(style->id, style.get());
        m_styles.push_back(std::move(style));
        frame->binding.user1 = kStyle;
        frame->binding.user2 = m_styles.size() - 1;
      } else if (std::strcmp(name, "w:styles") != 0) {
        // The root element passes unskipped and leaves the state at kRoot for its children. A
        // style past the size limit also ends here.
        frame->flags |= kXmlSkip;
      }
      break;
    case kDefaults:
      DocxEnterChild(frame, {{"w:rPrDefault", kRunDefault}, {"w:pPrDefault", kParaDefault}});
      break;
    case kRunDefault:
      if (std::strcmp(name, "w:rPr") == 0) {
        frame->binding.handler = &m_defaultRun;
      } else {
        frame->flags |= kXmlSkip;
      }
      break;
    case kParaDefault:
      if (std::strcmp(name, "w:pPr") == 0) {
        frame->binding.handler = &m_defaultPara;
        frame->binding.user1 = 7;
      } else {
        frame->flags |= kXmlSkip;
      }
      break;
    case kTableNodes:
    case kRowNodes:
    case kCellNodes: {
      // user2: the style index, and the conditional slot + 1 above bit 16.
      std::vector<DocxNode>* list =
          nodeList(state, frame->binding.user2 & 0xFFFF, frame->binding.user2 >> 16);
      DocxCapturePropertyNode(frame, list);
      break;
    }
    case kCondFormat: {
      // This state is entered only from w:tblStylePr, after the slot has been filled and slot + 1
      // stored, so the subtraction cannot wrap and the format exists. For style 5 and firstCol,
      // slot 2, user2 is 0x30005.
      const uintptr_t index = frame->binding.user2 & 0xFFFF;
      const uintptr_t slot = (frame->binding.user2 >> 16) - 1;
      DocxCondFormat* format = m_styles[index]->conditional[slot].get();
      if (std::strcmp(name, "w:rPr") == 0) {
        frame->binding.handler = &format->runProps;
      } else if (std::strcmp(name, "w:pPr") == 0) {
        frame->binding.handler = &format->paraProps;
        frame->binding.user1 = 7;
      } else if (std::strcmp(name, "w:tblPr") == 0) {
        frame->binding.user1 = kTableNodes;
      } else if (std::strcmp(name, "w:trPr") == 0) {
        frame->binding.user1 = kRowNodes;
      } else if (std::strcmp(name, "w:tcPr") == 0) {
        frame->binding.user1 = kCellNodes;
      } else {
        frame->flags |= kXmlSkip;
      }
      break;
    }
    case kStyle: {
      DocxStyle* style = m_styles[frame->binding.user2].get();
      const char* v = DocxAttr(e, "w:val");
      std::string value = v != nullptr ? v : "";
      // Children are skipped unless a branch below clears the flag; name, base and link need only
      // their attribute.
      frame->flags |= kXmlSkip;
      if (std::strcmp(name, "w:name") == 0) {
        style->name = value;
      } else if (std::strcmp(name, "w:basedOn") == 0) {
        style->basedOn = value;
      } else if (std::strcmp(name, "w:link") == 0) {
        style->link = value;
      } else if (std::strcmp(name, "w:pPr") == 0) {
        frame->flags &= static_cast<uint8_t>(~kXmlSkip);
        frame->binding.handler = &style->paraProps;
        frame->binding.user1 = 7;
      } else if (std::strcmp(name, "w:rPr") == 0) {
        frame->flags &= static_cast<uint8_t>(~kXmlSkip);
        frame->binding.handler = &style->runProps;
      } else if (std::strcmp(name, "w:tblPr") == 0 || std::strcmp(name, "w:trPr") == 0 ||
                 std::strcmp(name, "w:tcPr") == 0) {
        frame->flags &= static_cast<uint8_t>(~kXmlSkip);
        // name[3] is the second letter after the prefix: 'b' in w:tblPr, 'r' in w:trPr and 'c' in
        // w:tcPr.
        frame->binding.user1 = name[3] == 'b'   ? kTableNodes
                               : name[3] == 'r' ? kRowNodes
                                                : kCellNodes;
      } else if (std::strcmp(name, "w:tblStylePr") == 0) {
        // An unknown or missing type gives -1, and the element stays skipped.
        const int32_t slot = DocxStyle::condSlotOf(DocxAttr(e, "w:type"));
        if (slot >= 0) {
          style->hasConditionalFormats = true;
          // A repeated type starts from an empty format and discards the earlier one.
          style->conditional[slot] = std::make_unique<DocxCondFormat>();
          // The attribute cannot be null here, since a null type has no slot.
          style->conditional[slot]->type = DocxAttr(e, "w:type");
          frame->flags &= static_cast<uint8_t>(~kXmlSkip);
          frame->binding.user1 = kCondFormat;
          frame->binding.user2 |= static_cast<uintptr_t>(slot + 1) << 16;
        }
      }
      break;
    }
    default:
      frame->flags |= kXmlSkip;
      break;
  }
  return 1;
}

// Slot 0 means the style's own lists, and a higher one the conditional format at slot - 1. The
// result is null when the index is out of range or that format does not exist.
std::vector<DocxNode>* DocxStyles::nodeList(uintptr_t state, uintptr_t styleIndex, uintptr_t slot) {
  if (styleIndex >= m_styles.size()) return nullptr;
  DocxStyle* style = m_styles[styleIndex].get();
  if (slot > 0) {
    DocxCondFormat* f =
        slot <= DocxStyle::kCondSlots ? style->conditional[slot - 1].get() : nullptr;
    if (f == nullptr) return nullptr;
    return state == kTableNodes ? &f->tableNodes
           : state == kRowNodes ? &f->rowNodes
                                : &f->cellNodes;
  }
  return state == kTableNodes ? &style->tableNodes
         : state == kRowNodes ? &style->rowNodes
                              : &style->cellNodes;
}

// The position in kNames is the index into conditional[], so this order must agree with the slot
// constants such as kFirstRow.
int32_t DocxStyle::condSlotOf(const char* type) {
  static const char* const kNames[kCondSlots] = {"firstRow",  "lastRow",   "firstCol",  "lastCol",
                                                 "band1Vert", "band2Vert", "band1Horz", "band2Horz",
                                                 "neCell",    "nwCell",    "seCell",    "swCell"};
  if (type == nullptr) return -1;
  for (int32_t i = 0; i < kCondSlots; ++i) {
    if (std::strcmp(kNames[i], type) == 0) return i;
  }
  return -1;
}

namespace {

// The last matching node wins, and one without a value sets the size back to 1.
int32_t bandSize(const std::vector<DocxNode>& nodes, const char* name) {
  int32_t size = 1;
  for (const DocxNode& n : nodes) {
    if (n.is(name)) {
      const char* v = n.attr("w:val");
      size = v != nullptr ? KrAtoi(v) : 1;
    }
  }
  // A band of no rows would divide by zero below: it counts as one row.
  return size < 1 ? 1 : size;
}

}  // namespace

int32_t DocxStyle::rowBandSize() const { return bandSize(tableNodes, "w:tblStyleRowBandSize"); }
int32_t DocxStyle::colBandSize() const { return bandSize(tableNodes, "w:tblStyleColBandSize"); }

// Writes the formats for a cell to `out`, weakest first, and returns how many. There are at most
// two: a row band and the first column, or the first column and the first row. A negative position
// or no capacity gives none.
int32_t DocxStyle::formatsForCell(int32_t row, int32_t col, const DocxCondFormat** out,
                                  int32_t capacity, int32_t look) const {
  int32_t n = 0;
  if (row < 0 || col < 0 || capacity <= 0) return 0;
  const int32_t r = rowBandSize();
  // The first row counts only where the table shows it; the bands start
  // below it.
  const int32_t f = conditional[kFirstRow] != nullptr && (look & kLookFirstRow) != 0 ? 1 : 0;
  // With a band size of 2 and a header row, rows 1 and 2 give 0 and 1 and fall in the first band,
  // rows 3 and 4 give 2 and 3 and fall in the second, and row 5 starts over. Adding 2 * r keeps
  // the result from being negative for row 0, where row - f is -1.
  const bool firstBand = r > ((row - f) % (2 * r) + 2 * r) % (2 * r);
  const bool header = row == 0 && f != 0;
  const DocxCondFormat* rowFormat = nullptr;
  if (header) {
    rowFormat = conditional[kFirstRow].get();
  } else if ((look & kLookNoRowBands) == 0) {
    rowFormat = firstBand ? conditional[kBand1Horz].get() : conditional[kBand2Horz].get();
  }
  // A band goes under the first column's format; the first row's goes over
  // it.
  if (rowFormat != nullptr && !header) out[n++] = rowFormat;
  // The first column: the table's first cell of every row.
  if (n < capacity && col == 0 && conditional[kFirstCol] != nullptr && (look & kLookFirstColumn) != 0) {
    out[n++] = conditional[kFirstCol].get();
  }
  // Written last so that in the top left cell the first row's format goes over the first column's.
  if (rowFormat != nullptr && header && n < capacity) out[n++] = rowFormat;
  return n;
}

// Gives the first band's format for row 0 when the table shows its header row and row bands but
// the header format has no cell properties. The result is null otherwise, and also when the style
// has no such band.
const DocxCondFormat* DocxStyle::headerCellBand(int32_t row, int32_t look) const {
  const DocxCondFormat* header = conditional[kFirstRow].get();
  if (row != 0 || header == nullptr || (look & kLookFirstRow) == 0 || !header->cellNodes.empty() ||
      (look & kLookNoRowBands) != 0) {
    return nullptr;
  }
  return conditional[kBand1Horz].get();
}

const DocxStyle* DocxStyles::find(const char* id) const {
  if (id == nullptr) return nullptr;
  const auto found = m_byId.find(id);
  return found != m_byId.end() ? found->second : nullptr;
}

// `type` must not be null, because it is compared with a std::string.
const DocxStyle* DocxStyles::defaultStyle(const char* type) const {
  // Of several marked default, the last one is.
  for (auto it = m_styles.rbegin(); it != m_styles.rend(); ++it) {
    if ((*it)->isDefault && (*it)->type == type) return it->get();
  }
  return nullptr;
}

// Walks from the style towards its bases and stops at an unknown id, a repeated style or
// kMaxChain. An unknown starting id gives an empty list. Styles A and B based on each other give
// B, A when asked for A.
std::vector<const DocxStyle*> DocxStyles::chain(const char* id) const {
  std::vector<const DocxStyle*> out;
  const DocxStyle* s = find(id);
  while (s != nullptr && static_cast<int32_t>(out.size()) < kMaxChain) {
    if (std::find(out.begin(), out.end(), s) != out.end()) break;
    out.push_back(s);
    s = s->basedOn.empty() ? nullptr : find(s->basedOn.c_str());
  }
  // Turned round so that callers apply bases first. A chain cut at the limit has lost its farthest
  // bases, not the named style.
  std::reverse(out.begin(), out.end());
  return out;
}

void DocxStyles::applyRunStyle(const char* id, KwpCharProps* props, const DocxApplyEnv& env) const {
  // The chain's own w:rStyle references are not followed again: a run
  // style's properties are its nodes.
  for (const DocxStyle* s : chain(id)) {
    DocxApplyEnv flat = env;
    flat.styles = nullptr;
    s->runProps.apply(props, flat);
  }
}

void DocxStyles::applyParaStyle(const char* id, KwpParaProps* props, const DocxApplyEnv& env,
                                int32_t defaultTab, const DocxParaProps* level) const {
  // The list level goes in just before the style that names the list, so that style and those
  // nearer the paragraph are applied over it. If the second of three styles names it, the order is
  // first, level, second, third.
  const std::vector<const DocxStyle*> styles = chain(id);
  // The style nearest the paragraph that names the list.
  size_t naming = styles.size();
  // Without a level the search does not run and `naming` stays past the end, which is why the loop
  // below can use `level` unchecked. The test i-- > 0 lets the unsigned index reach 0 without
  // wrapping.
  for (size_t i = styles.size(); level != nullptr && i-- > 0;) {
    if (styles[i]->paraProps.numRef().hasNumId) {
      naming = i;
      break;
    }
  }
  DocxApplyEnv flat = env;
  flat.styles = nullptr;
  for (size_t i = 0; i < styles.size(); ++i) {
    if (i == naming) level->applyOwn(props, flat, defaultTab);
    styles[i]->paraProps.apply(props, flat, defaultTab);
  }
  // No style in the chain names the list, so the level is applied last, over all of them. This
  // also covers an empty chain.
  if (level != nullptr && naming == styles.size()) level->applyOwn(props, flat, defaultTab);
}

// Merges from the farthest base to the style itself. An unknown id gives a default reference.
DocxNumRef DocxStyles::numRef(const char* id) const {
  DocxNumRef ref;
  for (const DocxStyle* s : chain(id)) ref.merge(s->paraProps.numRef());
  return ref;
}

void DocxStyles::applyParaStyleRuns(const char* id, KwpCharProps* props,
                                    const DocxApplyEnv& env) const {
  // Run properties of a paragraph style sit in the same runProps and follow the same chain, and
  // one id map serves both kinds, so the run style path does the work.
  applyRunStyle(id, props, env);
}
