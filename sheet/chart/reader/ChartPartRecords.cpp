/*
 * Turns the XML of a chart part into a tree of records held by space_. The reader's callbacks run
 * it as a state machine: a frame arrives with its parent's binding, a mode and a record pointer,
 * and CallbackStartElement picks the handler by mode, which fills the record and either rebinds
 * the frame for the element's children or skips them. Values in attributes are taken at the start
 * callback, element text at the end callback. Formatting and other subtrees are kept whole as
 * ChartXmlFragment trees, which replay can later feed to another handler as if they were being
 * parsed.
 */
#include "sheet/chart/reader/ChartPartRecords.h"

#include <cstring>
#include <new>

#include "common/streams/KrMemStream.h"
#include "sheet/seams/ChartTagTable.h"
#include "sheet/chart/reader/ChartAttr.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Modes of the reader (the binding's second word); the first word points
// at the record the element's children fill.
enum ReaderMode : uintptr_t {
  // The starting mode; readXml and readPart pair it with a null record, since there is nothing to
  // fill before chartSpace opens.
  kDocument = 0,
  kSpace,
  kChart,
  kTitle,
  kTx,
  kSource,
  kCache,
  kPoint,
  // The first word is a std::string here, filled when the element ends.
  kText,
  kFragment,
  kLayout,
  kManualLayout,
  kLegend,
  kLegendEntry,
  kView3D,
  kWall,
  kDataTable,
  kPlotArea,
  kChartType,
  kSeries,
  kDataPoint,
  kAxis,
  // Scaling, display units and units label have no record of their own: the first word stays the
  // ChartAxisRecord of the axis around them.
  kScaling,
  kDisplayUnits,
  // The first word is the address of an empty or filled fragment slot, not of a record; reading it
  // with recordOf and a record type would be wrong.
  kGridlines,
  // Markup-compatibility wrappers: the first word is still the ChartSpaceRecord, so their children
  // are read as if they stood directly in chartSpace.
  kAlternate,
  kSourceHolder,  // cat, val and the like: the source element comes next
  kUnitsLabel,
  kExternalData,
};

// Element names that startPlotArea accepts as chart groups. A group whose name is not in this list
// is skipped with all its series.
const char* const kChartTypeNames[] = {"barChart",     "bar3DChart",   "lineChart",      "line3DChart",
                                       "radarChart",   "pieChart",     "ofPieChart",     "pie3DChart",
                                       "areaChart",    "area3DChart",  "bubbleChart",    "doughnutChart",
                                       "scatterChart", "surface3DChart", "surfaceChart", "stockChart"};

bool isChartType(const char* local) {
  for (const char* n : kChartTypeNames)
    if (is(n, local)) return true;
  return false;
}

// An unchecked cast: T has to be the type that bind stored for the frame's current mode, so a
// change of record in a bind call needs the same change in the case that reads it.
template <typename T>
T* recordOf(const XmlCallbackFrame* frame) {
  return reinterpret_cast<T*>(frame->binding.user1);
}

// Sets what the children of this element will see. The handler in the binding is left alone, so
// they come back to the same reader. The record must stay at its address until the element closes.
void bind(XmlCallbackFrame* frame, uintptr_t mode, const void* record) {
  frame->binding.user2 = mode;
  frame->binding.user1 = reinterpret_cast<uintptr_t>(record);
}

// Drops the element's whole subtree. Leaf elements whose value sits in an attribute are skipped
// too once it has been read, as nothing below them is wanted.
void skip(XmlCallbackFrame* frame) { frame->flags |= kXmlSkip; }

int32_t readEnum(const XmlElementInfo* info, int32_t table, int32_t* out) { return ChartAttr::readEnum(info, table, out); }

}  // namespace

// ---- fragments -----------------------------------------------------------------

const ChartXmlFragment* ChartXmlFragment::child(const char* local) const {
  // Looks at direct children only and gives the first match, or null when there is none. The
  // fragment keeps ownership of what it returns.
  for (const auto& c : children)
    if (is(ChartAttr::localName(c->name.c_str()), local)) return c.get();
  return nullptr;
}

namespace {

// What an element hands down to its children in a replay: the flags and binding as its start
// callback left them.
struct ReplayRecord {
  uint8_t flags;
  XmlHandlerBinding binding;
};

// Plays one fragment and its subtree in document order: start callback, children, then end
// callback. The start callback works on a copy of the parent's binding, so a rebind reaches the
// element's own children and not its siblings.
void replayElement(const ChartXmlFragment& f, const ReplayRecord& parent, int32_t depth) {
  // The reader bounds the depth of what it keeps; the replay keeps to it too.
  if (depth > 256) return;
  // Rebuilds the flat name, value, name, value array that handlers expect. The pointers borrow
  // from the strings of the fragment, which must therefore outlive the callbacks.
  std::vector<const char*> attributes;
  attributes.reserve(f.attributes.size() + 2);
  for (const std::string& a : f.attributes) attributes.push_back(a.c_str());
  // Two nulls end the list, so a loop that steps by pairs finds an empty name and an empty value.
  // Without attributes the array is just these two, never a null pointer.
  attributes.push_back(nullptr);
  attributes.push_back(nullptr);
  XmlElementInfo info = {f.name.c_str(), attributes.data(), nullptr, 0};
  XmlCallbackFrame frame;
  frame.element = &info;
  frame.flags = parent.flags & kXmlSkip;
  frame.userData = nullptr;
  frame.binding = parent.binding;
  if (!(parent.flags & kXmlSkip) && parent.binding.handler != nullptr) parent.binding.handler->CallbackStartElement(&frame);
  // Taken after the start callback, because that call may have rebound the frame or asked for a
  // skip.
  ReplayRecord record = {frame.flags, frame.binding};
  if (!(record.flags & kXmlSkip))
    for (const auto& c : f.children) replayElement(*c, record, depth + 1);
  // An element without text gets an end callback only if its handler asked for one with
  // kXmlAlwaysEnd.
  if (f.text.empty() && !(record.flags & kXmlAlwaysEnd)) return;
  XmlElementInfo end = {f.name.c_str(), nullptr, f.text.c_str(), static_cast<int32_t>(f.text.size())};
  XmlCallbackFrame endFrame;
  endFrame.element = &end;
  endFrame.flags = record.flags;
  endFrame.userData = nullptr;
  endFrame.binding = record.binding;
  // The end goes to the handler that saw the start, but carries the binding the element set for
  // itself; this is how a reader finds the record to finish.
  if (!(record.flags & kXmlSkip) && parent.binding.handler != nullptr) parent.binding.handler->CallbackEndElement(&endFrame);
}

}  // namespace

// The fragment's own root is delivered as an element too, so the binding passed in must be the one
// its parent element would have had, not one meant for the root's children.
void ChartXmlFragment::replay(const XmlHandlerBinding& binding) const {
  ReplayRecord parent = {0, binding};
  replayElement(*this, parent, 0);
}

// ---- reading -------------------------------------------------------------------

ChartPartReader::ChartPartReader() = default;

ChartPartReader::~ChartPartReader() = default;

// Parses a chart from memory. The previous result and the fragment budget are cleared before the
// arguments are checked, so a null, empty or oversized input leaves space_ empty and returns
// false. After a failure during parsing, space_ may still hold the part read so far, so go by the
// return value.
bool ChartPartReader::readXml(const char* bytes, size_t size) {
  space_.reset();
  fragmentElements_ = 0;
  if (bytes == nullptr || size == 0 || size > kMaxPartSize) return false;
  XmlReader* context = new (std::nothrow) XmlReader();
  if (context == nullptr) return false;
  XmlReader::reset(context);
  // The stream wants a mutable pointer and a 32-bit size, hence the casts; the size was checked
  // against kMaxPartSize above.
  KrMemStream stream(reinterpret_cast<uint8_t*>(const_cast<char*>(bytes)), static_cast<int32_t>(size));
  XmlHandlerBinding binding = {this, 0, kDocument};
  bool ok = false;
  // Allocations in the callbacks can throw; catching here turns that into a plain failure and lets
  // the context below be released on every path.
  try {
    ok = XmlReader::parse(&stream, &binding, context);
  } catch (...) {
    ok = false;
  }
  // The stream is a local of this function, so the context lets go of it before it is released.
  context->stream = nullptr;
  XmlReader::release(context);
  delete context;
  return ok;
}

// Reads the chart from a package part through the same callbacks. A null package or name returns
// false with space_ already cleared.
bool ChartPartReader::readPart(OoxmlPackage* package, const char* name) {
  space_.reset();
  fragmentElements_ = 0;
  if (package == nullptr || name == nullptr) return false;
  // Must be set before parsing starts: startSpace copies it into the external data record while
  // the part is being read.
  partName_ = name;
  XmlHandlerBinding binding = {this, 0, kDocument};
  return package->readPart(name, binding, false);
}

// Begins keeping an element and everything below it as a fragment tree in the slot, replacing what
// the slot held. The count runs over all fragments of a document, nested ones included; once
// kMaxFragmentElements is reached the element is skipped and the slot stays as it was.
void ChartPartReader::startFragment(XmlCallbackFrame* frame, std::unique_ptr<ChartXmlFragment>* slot) {
  if (fragmentElements_ >= kMaxFragmentElements) {
    skip(frame);
    return;
  }
  ++fragmentElements_;
  auto f = std::make_unique<ChartXmlFragment>();
  f->name = frame->element->name;
  // Names and values are stored alternately in one list, the layout the replay turns back into
  // pairs. A missing value becomes an empty string so that the pairs stay aligned.
  for (const char* const* a = frame->element->attributes; a != nullptr && a[0] != nullptr; a += 2) {
    f->attributes.emplace_back(a[0]);
    f->attributes.emplace_back(a[1] != nullptr ? a[1] : "");
  }
  // Bound before the move below, which is fine because moving the unique_ptr does not move the
  // fragment itself.
  bind(frame, kFragment, f.get());
  frame->flags |= kXmlAlwaysEnd;
  *slot = std::move(f);
}

// Collects an element's text into target, which CallbackEndElement fills. The has flag is set at
// the start, so an element that is present but empty can be told from one that is absent; pass
// null where that does not matter.
void ChartPartReader::startText(XmlCallbackFrame* frame, std::string* target, uint8_t* has) {
  if (has != nullptr) *has = 1;
  target->clear();
  bind(frame, kText, target);
  // Asks for the end callback even when the element holds no text.
  frame->flags |= kXmlAlwaysEnd;
}

// Recognises the element that says where data comes from and records its kind. References go on to
// kSource, where a formula and a cache may follow; literals hold their points directly, so they go
// straight to kCache and count as cached. On false nothing has been touched and the caller still
// has to deal with the frame.
bool ChartPartReader::startSource(XmlCallbackFrame* frame, const char* local, ChartDataSourceRecord* source) {
  if (is(local, "numRef")) {
    source->kind = ChartDataSourceRecord::kNumRef;
  } else if (is(local, "strRef")) {
    source->kind = ChartDataSourceRecord::kStrRef;
  } else if (is(local, "multiLvlStrRef")) {
    source->kind = ChartDataSourceRecord::kMultiLevel;
  } else if (is(local, "numLit") || is(local, "strLit")) {
    source->kind = is(local, "numLit") ? ChartDataSourceRecord::kNumLit : ChartDataSourceRecord::kStrLit;
    source->hasCache = 1;
    bind(frame, kCache, source);
    return true;
  } else {
    return false;
  }
  bind(frame, kSource, source);
  return true;
}

// Returns true when it has taken the frame, and the caller must then leave the frame alone. The
// present flag is set for an empty tx as well.
bool ChartPartReader::startTx(XmlCallbackFrame* frame, const char* local, ChartTextRecord* tx) {
  if (!is(local, "tx")) return false;
  tx->present = 1;
  bind(frame, kTx, tx);
  return true;
}

// Same contract as startTx: on true the frame is already bound for the children of layout.
bool ChartPartReader::startLayout(XmlCallbackFrame* frame, const char* local, ChartLayoutRecord* layout) {
  if (!is(local, "layout")) return false;
  bind(frame, kLayout, layout);
  return true;
}

// The mode tells which element the parent is, so one local name can mean different things in
// different places: idx is read separately for points, legend entries, data points and series.
// Each case must end with the frame bound to a new mode, skipped, or deliberately left as it is;
// in the last case the children are read in the parent's mode.
int32_t ChartPartReader::CallbackStartElement(XmlCallbackFrame* frame) {
  const char* local = ChartAttr::localName(frame->element->name);
  const XmlElementInfo* info = frame->element;
  switch (frame->binding.user2) {
    case kDocument:
      // Only the first chartSpace is taken; a root of another name leaves space_ empty.
      if (is(local, "chartSpace") && !space_) {
        space_ = std::make_unique<ChartSpaceRecord>();
        bind(frame, kSpace, space_.get());
      } else {
        skip(frame);
      }
      return 1;
    case kSpace:
    case kAlternate:
      startSpace(frame, local);
      return 1;
    case kChart:
      startChart(frame, local);
      return 1;
    case kTitle:
      startTitle(frame, local);
      return 1;
    // A title or series text comes in one of three shapes: rich text kept as a fragment, a literal
    // v, or a reference with its cache.
    case kTx: {
      auto* tx = recordOf<ChartTextRecord>(frame);
      if (is(local, "rich")) {
        startFragment(frame, &tx->rich);
      } else if (is(local, "v")) {
        startText(frame, &tx->v, &tx->hasV);
      } else if (!startSource(frame, local, &tx->ref)) {
        skip(frame);
      }
      return 1;
    }
    case kSourceHolder: {
      auto* source = recordOf<ChartDataSourceRecord>(frame);
      if (is(local, "numCache") || is(local, "strCache")) {
        // A cache without its reference is read as the streaming road reads it.
        source->hasCache = 1;
        bind(frame, kCache, source);
      } else if (!startSource(frame, local, source)) {
        skip(frame);
      }
      return 1;
    }
    // Children of a reference: the formula text and the cached values. Both write into the same
    // source record.
    case kSource: {
      auto* source = recordOf<ChartDataSourceRecord>(frame);
      if (is(local, "f")) {
        startText(frame, &source->formula, &source->hasFormula);
      } else if (is(local, "numCache") || is(local, "strCache") || is(local, "multiLvlStrCache")) {
        source->hasCache = 1;
        bind(frame, kCache, source);
      } else {
        skip(frame);
      }
      return 1;
    }
    // A lvl element leaves the binding untouched, so its points join the same list. Two levels of
    // three points each give six points with idx 0, 1, 2, 0, 1, 2; readers of the list cannot take
    // idx as unique or as a position.
    case kCache: {
      auto* source = recordOf<ChartDataSourceRecord>(frame);
      if (is(local, "ptCount")) {
        // hasPtCount is set only for a readable number. The count is kept as stated and need not
        // equal the number of points, since empty points may be left out.
        if (ChartAttr::readUInt(info, &source->ptCount)) source->hasPtCount = 1;
        skip(frame);
      } else if (is(local, "formatCode")) {
        startText(frame, &source->formatCode, &source->hasFormatCode);
      } else if (is(local, "lvl")) {
        // The levels of multi-level categories, their points in reading order.
      } else if (is(local, "pt")) {
        // A point without an index stands at 0.
        const char* v = ChartAttr::find(info->attributes, "idx");
        const int32_t idx = v != nullptr ? ChartAttr::atoiLoose(v) : 0;
        // The limit is on how many points are kept, over all levels together; the index itself is
        // only refused when negative.
        if (idx < 0 || static_cast<int32_t>(source->points.size()) >= kMaxPoints) {
          skip(frame);
          return 1;
        }
        source->points.emplace_back();
        source->points.back().idx = static_cast<uint32_t>(idx);
        // A point's own format code is looked up for kinds that are not text; for text sources the
        // attribute is ignored.
        const bool texts = source->kind == ChartDataSourceRecord::kStrRef ||
                           source->kind == ChartDataSourceRecord::kStrLit ||
                           source->kind == ChartDataSourceRecord::kMultiLevel;
        if (const char* code = texts ? nullptr : ChartAttr::find(info->attributes, "formatCode"))
          source->points.back().formatCode = code;
        // The pointer goes into the list's last element. That holds because the next pt can be
        // appended only after this one has closed.
        bind(frame, kPoint, &source->points.back());
      } else {
        skip(frame);
      }
      return 1;
    }
    case kPoint:
      if (is(local, "v")) {
        startText(frame, &recordOf<ChartPointRecord>(frame)->v, nullptr);
      } else {
        skip(frame);
      }
      return 1;
    // Elements nested in a text element are not read; only the text given at the end counts.
    case kText:
      skip(frame);
      return 1;
    // Reserves the child's place first and takes it back if the fragment budget is used up.
    // Children therefore never hold a null pointer, which child and the replay rely on when they
    // dereference them.
    case kFragment: {
      auto* parent = recordOf<ChartXmlFragment>(frame);
      parent->children.emplace_back();
      startFragment(frame, &parent->children.back());
      if (!parent->children.back()) parent->children.pop_back();
      return 1;
    }
    case kLayout:
      if (is(local, "manualLayout")) {
        auto* layout = recordOf<ChartLayoutRecord>(frame);
        // A repeated manualLayout starts over with a fresh record.
        layout->manual = std::make_unique<ChartManualLayoutRecord>();
        bind(frame, kManualLayout, layout->manual.get());
      } else {
        skip(frame);
      }
      return 1;
    // Each value has its own flag, set when the value could be read, so that a given 0 differs
    // from a missing one. All of these are leaves, hence the shared skip at the end.
    case kManualLayout: {
      auto* m = recordOf<ChartManualLayoutRecord>(frame);
      if (is(local, "layoutTarget")) {
        if (readEnum(info, ChartValueNames::kLayoutTargets, &m->layoutTarget)) m->hasLayoutTarget = 1;
      } else if (is(local, "xMode")) {
        if (readEnum(info, ChartValueNames::kLayoutModes, &m->xMode)) m->hasXMode = 1;
      } else if (is(local, "yMode")) {
        if (readEnum(info, ChartValueNames::kLayoutModes, &m->yMode)) m->hasYMode = 1;
      } else if (is(local, "wMode")) {
        if (readEnum(info, ChartValueNames::kLayoutModes, &m->wMode)) m->hasWMode = 1;
      } else if (is(local, "hMode")) {
        if (readEnum(info, ChartValueNames::kLayoutModes, &m->hMode)) m->hasHMode = 1;
      } else if (is(local, "x")) {
        m->hasX = static_cast<uint8_t>(ChartAttr::readDouble(info, &m->x));
      } else if (is(local, "y")) {
        m->hasY = static_cast<uint8_t>(ChartAttr::readDouble(info, &m->y));
      } else if (is(local, "w")) {
        m->hasW = static_cast<uint8_t>(ChartAttr::readDouble(info, &m->w));
      } else if (is(local, "h")) {
        m->hasH = static_cast<uint8_t>(ChartAttr::readDouble(info, &m->h));
      }
      skip(frame);
      return 1;
    }
    case kLegend:
      startLegend(frame, local);
      return 1;
    // Both spellings of the delete element set the same field. Only txPr has children to keep and
    // returns before the skip.
    case kLegendEntry: {
      auto* e = recordOf<ChartLegendEntryRecord>(frame);
      if (is(local, "idx")) {
        ChartAttr::readInt(info, &e->idx);
      } else if (is(local, "delete") || is(local, "KrDELETE")) {
        ChartAttr::readBool(info, &e->deleted);
      } else if (is(local, "txPr")) {
        startFragment(frame, &e->txPr);
        return 1;
      }
      skip(frame);
      return 1;
    }
    // The mask records which elements were present, even if their value could not be read: 1 for
    // rotY, 2 for rotX, 4 for perspective or rAngAx, 8 for hPercent and 16 for depthPercent. A
    // view with rotX, rotY and rAngAx gives 1 + 2 + 4 = 7.
    case kView3D: {
      auto* v = recordOf<ChartView3DRecord>(frame);
      uint32_t n = 0;
      if (is(local, "rotX")) {
        v->mask |= 2;
        int32_t x = 0;
        // Clamped rather than wrapped: 120 becomes 90 and -100 becomes -90.
        if (ChartAttr::readInt(info, &x)) v->rotX = static_cast<int16_t>(x < -90 ? -90 : x > 90 ? 90 : x);
      } else if (is(local, "rotY")) {
        v->mask |= 1;
        if (ChartAttr::readUInt(info, &n)) {
          // The remainder is by 361 so that 360 stays 360; 361 becomes 0.
          v->rotY = static_cast<uint16_t>(n % 361);
          v->rotYGiven = 1;
        }
      } else if (is(local, "perspective")) {
        v->mask |= 4;
        if (ChartAttr::readUInt(info, &n)) v->perspective = static_cast<uint8_t>(n > 255 ? 255 : n);
      } else if (is(local, "rAngAx")) {
        v->mask |= 4;
        ChartAttr::readBool(info, &v->rAngAx);
      } else if (is(local, "hPercent") || is(local, "depthPercent")) {
        // Kept within what the format allows: 5..500 and 20..2000 per cent.
        const bool height = is(local, "hPercent");
        int32_t x = 0;
        if (ChartAttr::readInt(info, &x)) {
          // A hPercent of 3 is raised to 5, and a depthPercent of 5000 is lowered to 2000.
          const int32_t lo = height ? 5 : 20, hi = height ? 500 : 2000;
          (height ? v->hPercent : v->depthPercent) = static_cast<uint32_t>(x < lo ? lo : x > hi ? hi : x);
        }
        v->mask |= height ? 8 : 16;
      }
      skip(frame);
      return 1;
    }
    // Serves floor, side wall and back wall alike; startChart has bound the record of the one
    // being read.
    case kWall: {
      auto* w = recordOf<ChartWallRecord>(frame);
      if (is(local, "thickness")) {
        ChartAttr::readUInt(info, &w->thickness);
      } else if (is(local, "spPr")) {
        startFragment(frame, &w->spPr);
        return 1;
      }
      skip(frame);
      return 1;
    }
    case kDataTable: {
      auto* d = recordOf<ChartDataTableRecord>(frame);
      if (is(local, "showHorzBorder")) {
        ChartAttr::readBool(info, &d->showHorzBorder);
      } else if (is(local, "showVertBorder")) {
        ChartAttr::readBool(info, &d->showVertBorder);
      } else if (is(local, "showOutline")) {
        ChartAttr::readBool(info, &d->showOutline);
      } else if (is(local, "showKeys")) {
        ChartAttr::readBool(info, &d->showKeys);
      } else if (is(local, "spPr")) {
        startFragment(frame, &d->spPr);
        return 1;
      } else if (is(local, "txPr")) {
        startFragment(frame, &d->txPr);
        return 1;
      }
      skip(frame);
      return 1;
    }
    case kPlotArea:
      startPlotArea(frame, local);
      return 1;
    case kChartType:
      startChartType(frame, local);
      return 1;
    case kSeries:
      startSeries(frame, local);
      return 1;
    case kDataPoint: {
      auto* p = recordOf<ChartDataPointRecord>(frame);
      uint32_t n = 0;
      if (is(local, "idx")) {
        // An index that is unreadable or not below kMaxPoints leaves the record's default in
        // place; the data point itself is kept.
        if (ChartAttr::readUInt(info, &n) && n < static_cast<uint32_t>(kMaxPoints)) p->idx = static_cast<int32_t>(n);
      } else if (is(local, "invertIfNegative")) {
        p->hasInvertIfNegative = static_cast<uint8_t>(ChartAttr::readBool(info, &p->invertIfNegative));
      } else if (is(local, "explosion")) {
        p->hasExplosion = static_cast<uint8_t>(ChartAttr::readUInt(info, &p->explosion));
      } else if (is(local, "spPr")) {
        startFragment(frame, &p->spPr);
        return 1;
      } else if (is(local, "marker") && !p->marker) {
        startFragment(frame, &p->marker);
        return 1;
      }
      skip(frame);
      return 1;
    }
    case kAxis:
      startAxis(frame, local);
      return 1;
    // Writes straight into the axis record. Minimum, maximum and log base have flags because a
    // missing one has to be told from a given number.
    case kScaling: {
      auto* a = recordOf<ChartAxisRecord>(frame);
      if (is(local, "orientation")) {
        if (readEnum(info, ChartValueNames::kOrientations, &a->orientation)) a->hasOrientation = 1;
      } else if (is(local, "logBase")) {
        a->hasLogBase = static_cast<uint8_t>(ChartAttr::readDouble(info, &a->logBase));
      } else if (is(local, "max")) {
        a->hasMax = static_cast<uint8_t>(ChartAttr::readDouble(info, &a->max));
      } else if (is(local, "min")) {
        a->hasMin = static_cast<uint8_t>(ChartAttr::readDouble(info, &a->min));
      }
      skip(frame);
      return 1;
    }
    case kDisplayUnits: {
      auto* a = recordOf<ChartAxisRecord>(frame);
      if (is(local, "builtInUnit")) {
        readEnum(info, ChartValueNames::kDisplayUnits, &a->builtInUnit);
      } else if (is(local, "custUnit")) {
        a->hasCustUnit = static_cast<uint8_t>(ChartAttr::readDouble(info, &a->custUnit));
      } else if (is(local, "dispUnitsLbl")) {
        // The flag notes that a label element exists, even if it brings no text of its own.
        a->hasUnitsLabel = 1;
        bind(frame, kUnitsLabel, a);
        return 1;
      }
      skip(frame);
      return 1;
    }
    case kExternalData:
      if (is(local, "autoUpdate")) ChartAttr::readBool(info, &recordOf<ChartExternalDataRecord>(frame)->autoUpdate);
      skip(frame);
      return 1;
    case kUnitsLabel: {
      auto* a = recordOf<ChartAxisRecord>(frame);
      if (is(local, "tx")) {
        startFragment(frame, &a->unitsLabelTx);
        return 1;
      }
      skip(frame);
      return 1;
    }
    case kGridlines:
      if (is(local, "spPr")) {
        // The binding holds the address of the axis's major or minor slot as startAxis chose it,
        // so this case need not know which of the two it fills.
        startFragment(frame, reinterpret_cast<std::unique_ptr<ChartXmlFragment>*>(frame->binding.user1));
      } else {
        skip(frame);
      }
      return 1;
    // A mode without a case here: nothing below the element is read.
    default:
      skip(frame);
      return 0;
  }
}

// Also called in kAlternate mode, so it sees the children of AlternateContent, Choice and Fallback
// with the same space record. Both branches are read, and for a simple value such as the style the
// later accepted one wins.
void ChartPartReader::startSpace(XmlCallbackFrame* frame, const char* local) {
  ChartSpaceRecord* s = recordOf<ChartSpaceRecord>(frame);
  const XmlElementInfo* info = frame->element;
  if (is(local, "chart")) {
    // A second chart element adds to the record of the first.
    if (!s->chart) s->chart = std::make_unique<ChartRecord>();
    bind(frame, kChart, s->chart.get());
  } else if (is(local, "date1904")) {
    s->hasDate1904 = static_cast<uint8_t>(ChartAttr::readBool(info, &s->date1904));
    skip(frame);
  } else if (is(local, "roundedCorners")) {
    s->hasRoundedCorners = static_cast<uint8_t>(ChartAttr::readBool(info, &s->roundedCorners));
    skip(frame);
  } else if (is(local, "style")) {
    uint32_t style = 0;
    // The fallback's c:style counts; c14:style values lie past 48.
    if (ChartAttr::readUInt(info, &style) && style >= 1 && style <= 48) s->style = style, s->hasStyle = 1;
    skip(frame);
  } else if (is(local, "AlternateContent") || is(local, "Choice") || is(local, "Fallback")) {
    // Changes only the mode; the record pointer must stay that of the chart space for the children
    // to land in it.
    frame->binding.user2 = kAlternate;
  } else if (is(local, "externalData")) {
    // The first attribute names the relationship when it is the r:id.
    s->externalData = std::make_unique<ChartExternalDataRecord>();
    const char* const* a = info->attributes;
    if (a != nullptr && a[0] != nullptr && is(a[0], "r:id") && a[1] != nullptr) {
      s->externalData->relationshipId = a[1];
      // A relationship id has meaning only within the part that declares it, so the part's name is
      // kept beside it.
      s->externalData->sourcePart = partName_;
    }
    bind(frame, kExternalData, s->externalData.get());
  } else if (is(local, "lang")) {
    if (const char* v = ChartAttr::val(info)) s->lang = v;
    skip(frame);
  } else if (is(local, "spPr")) {
    startFragment(frame, &s->spPr);
  } else if (is(local, "txPr")) {
    startFragment(frame, &s->txPr);
  } else {
    skip(frame);
  }
}

// Children of the chart element. A repeated title, view3D, wall or legend replaces the earlier
// record, but only the first plotArea is kept and later ones are skipped.
void ChartPartReader::startChart(XmlCallbackFrame* frame, const char* local) {
  ChartRecord* c = recordOf<ChartRecord>(frame);
  const XmlElementInfo* info = frame->element;
  // Gives the chosen slot a new wall record and binds it, so the three wall elements differ only
  // in the slot they pass.
  auto wall = [&](std::unique_ptr<ChartWallRecord>* slot) {
    *slot = std::make_unique<ChartWallRecord>();
    bind(frame, kWall, slot->get());
  };
  if (is(local, "title")) {
    c->title = std::make_unique<ChartTitleRecord>();
    bind(frame, kTitle, c->title.get());
  } else if (is(local, "autoTitleDeleted")) {
    c->hasAutoTitleDeleted = static_cast<uint8_t>(ChartAttr::readBool(info, &c->autoTitleDeleted));
    skip(frame);
  } else if (is(local, "view3D")) {
    c->view3D = std::make_unique<ChartView3DRecord>();
    bind(frame, kView3D, c->view3D.get());
  } else if (is(local, "floor")) {
    wall(&c->floor);
  } else if (is(local, "sideWall")) {
    wall(&c->sideWall);
  } else if (is(local, "backWall")) {
    wall(&c->backWall);
  } else if (is(local, "plotArea")) {
    if (c->plotArea) {
      skip(frame);
      return;
    }
    c->plotArea = std::make_unique<ChartPlotAreaRecord>();
    bind(frame, kPlotArea, c->plotArea.get());
  } else if (is(local, "legend")) {
    c->legend = std::make_unique<ChartLegendRecord>();
    bind(frame, kLegend, c->legend.get());
  } else if (is(local, "plotVisOnly")) {
    c->hasPlotVisOnly = static_cast<uint8_t>(ChartAttr::readBool(info, &c->plotVisOnly));
    skip(frame);
  } else if (is(local, "dispBlanksAs")) {
    // Stored as 0 for gap, 1 for zero and 2 for span; any other text leaves the field as it was.
    const char* v = ChartAttr::val(info);
    if (v != nullptr) {
      if (is(v, "gap")) c->dispBlanksAs = 0;
      if (is(v, "zero")) c->dispBlanksAs = 1;
      if (is(v, "span")) c->dispBlanksAs = 2;
    }
    skip(frame);
  } else {
    skip(frame);
  }
}

// Used for the chart's title and for axis titles, as both are bound in kTitle mode with a
// ChartTitleRecord. The two helpers come first because they bind the frame themselves when they
// match.
void ChartPartReader::startTitle(XmlCallbackFrame* frame, const char* local) {
  ChartTitleRecord* t = recordOf<ChartTitleRecord>(frame);
  if (startTx(frame, local, &t->tx) || startLayout(frame, local, &t->layout)) return;
  if (is(local, "overlay")) {
    t->hasOverlay = static_cast<uint8_t>(ChartAttr::readBool(frame->element, &t->overlay));
    skip(frame);
  } else if (is(local, "spPr")) {
    startFragment(frame, &t->spPr);
  } else if (is(local, "txPr")) {
    startFragment(frame, &t->txPr);
  } else {
    skip(frame);
  }
}

void ChartPartReader::startLegend(XmlCallbackFrame* frame, const char* local) {
  ChartLegendRecord* l = recordOf<ChartLegendRecord>(frame);
  if (startLayout(frame, local, &l->layout)) return;
  if (is(local, "legendPos")) {
    if (readEnum(frame->element, ChartValueNames::kLegendPositions, &l->legendPos)) l->hasLegendPos = 1;
    skip(frame);
  } else if (is(local, "legendEntry")) {
    // Entries past the limit are dropped with their content; the rest of the legend is still read.
    if (static_cast<int32_t>(l->entries.size()) >= kMaxEntries) {
      skip(frame);
      return;
    }
    l->entries.emplace_back();
    bind(frame, kLegendEntry, &l->entries.back());
  } else if (is(local, "overlay")) {
    l->hasOverlay = static_cast<uint8_t>(ChartAttr::readBool(frame->element, &l->overlay));
    skip(frame);
  } else if (is(local, "spPr")) {
    startFragment(frame, &l->spPr);
  } else if (is(local, "txPr")) {
    startFragment(frame, &l->txPr);
  } else {
    skip(frame);
  }
}

// Collects chart groups and axes in document order. They are tied to each other only by the ids
// they store; nothing is matched up or checked here.
void ChartPartReader::startPlotArea(XmlCallbackFrame* frame, const char* local) {
  ChartPlotAreaRecord* p = recordOf<ChartPlotAreaRecord>(frame);
  if (startLayout(frame, local, &p->layout)) return;
  if (isChartType(local)) {
    if (static_cast<int32_t>(p->chartTypes.size()) >= kMaxChartTypes) {
      skip(frame);
      return;
    }
    // Groups are held by pointer, so a record keeps its address when the list grows.
    p->chartTypes.push_back(std::make_unique<ChartTypeRecord>());
    p->chartTypes.back()->element = local;
    bind(frame, kChartType, p->chartTypes.back().get());
  } else if (is(local, "valAx") || is(local, "catAx") || is(local, "dateAx") || is(local, "serAx")) {
    if (static_cast<int32_t>(p->axes.size()) >= kMaxAxes) {
      skip(frame);
      return;
    }
    auto axis = std::make_unique<ChartAxisRecord>();
    // The kind codes: 0 category, 1 value, 2 series, 3 date axis.
    axis->kind = is(local, "valAx") ? 1 : is(local, "catAx") ? 0 : is(local, "serAx") ? 2 : 3;
    bind(frame, kAxis, axis.get());
    p->axes.push_back(std::move(axis));
  } else if (is(local, "dTable")) {
    p->dTable = std::make_unique<ChartDataTableRecord>();
    bind(frame, kDataTable, p->dTable.get());
  } else if (is(local, "spPr")) {
    startFragment(frame, &p->spPr);
  } else {
    skip(frame);
  }
}

// Reads one chart group. Branches that keep children return early; the others fall through to the
// skip at the end, which also drops whatever was recognised but not wanted, such as a second
// dLbls.
void ChartPartReader::startChartType(XmlCallbackFrame* frame, const char* local) {
  ChartTypeRecord* t = recordOf<ChartTypeRecord>(frame);
  const XmlElementInfo* info = frame->element;
  if (is(local, "ser")) {
    if (static_cast<int32_t>(t->series.size()) >= kMaxSeries) {
      skip(frame);
      return;
    }
    t->series.push_back(std::make_unique<ChartSeriesRecord>());
    bind(frame, kSeries, t->series.back().get());
    return;
  }
  if (is(local, "barDir")) {
    readEnum(info, ChartValueNames::kBarDirections, &t->barDir);
  } else if (is(local, "grouping")) {
    readEnum(info, ChartValueNames::kGroupings, &t->grouping);
  } else if (is(local, "varyColors")) {
    t->hasVaryColors = static_cast<uint8_t>(ChartAttr::readBoolLoose(info, &t->varyColors));
  } else if (is(local, "overlap")) {
    // The flag is set only along with a value, as both assignments hang on the if.
    if (const char* v = ChartAttr::val(info)) t->overlap = ChartAttr::atoiLoose(v), t->hasOverlap = 1;
  } else if (is(local, "gapWidth")) {
    if (const char* v = ChartAttr::val(info)) t->gapWidth = ChartAttr::atoiLoose(v), t->hasGapWidth = 1;
  } else if (is(local, "gapDepth")) {
    if (const char* v = ChartAttr::val(info)) t->gapDepth = ChartAttr::atoiLoose(v), t->hasGapDepth = 1;
  } else if (is(local, "shape")) {
    readEnum(info, ChartValueNames::kBarShapes, &t->shape);
  } else if (is(local, "upDownBars")) {
    // Set by the element's presence, apart from the fragment, which is taken from the first
    // upDownBars only.
    t->upDownBars = 1;
    if (!t->upDownBarsXml) {
      startFragment(frame, &t->upDownBarsXml);
      return;
    }
  } else if (is(local, "axId")) {
    uint32_t id = 0;
    // At most eight ids are kept, and an unreadable one is left out rather than stored as 0.
    if (ChartAttr::readAxisId(info, &id) && t->axIds.size() < 8) t->axIds.push_back(id);
  } else if (is(local, "dLbls") || is(local, "dlbls")) {
    // Some writers spell the group's labels in lower case.
    if (!t->dLbls) {
      startFragment(frame, &t->dLbls);
      return;
    }
  } else if (!is(local, "extLst") && t->options.size() < kMaxOptions) {
    // Whatever has no branch of its own, other than extLst, is kept as a fragment under its own
    // name, up to kMaxOptions. Giving an element a branch above therefore takes it out of this
    // list, and code that looks for it here would no longer find it.
    t->options.emplace_back();
    startFragment(frame, &t->options.back());
    return;
  }
  skip(frame);
}

// Reads one series. Unlike a chart group, it keeps only a fixed set of elements as option
// fragments; other unknown children are skipped.
void ChartPartReader::startSeries(XmlCallbackFrame* frame, const char* local) {
  ChartSeriesRecord* s = recordOf<ChartSeriesRecord>(frame);
  const XmlElementInfo* info = frame->element;
  if (startTx(frame, local, &s->tx)) return;
  if (is(local, "idx")) {
    s->hasIdx = static_cast<uint8_t>(ChartAttr::readUInt(info, &s->idx));
  } else if (is(local, "order")) {
    s->hasOrder = static_cast<uint8_t>(ChartAttr::readUInt(info, &s->order));
  } else if (is(local, "cat") || is(local, "xVal")) {
    // Keeps the value of whichever attribute comes first, without its name.
    if (info->attributes != nullptr && info->attributes[0] != nullptr && info->attributes[1] != nullptr)
      s->catFirstAttribute = info->attributes[1];
    // Categories and x values share the cat field, and values and y values share val below, so
    // code using a series need not care which pair the chart type writes.
    bind(frame, kSourceHolder, &s->cat);
    return;
  } else if (is(local, "val") || is(local, "yVal")) {
    bind(frame, kSourceHolder, &s->val);
    return;
  } else if (is(local, "spPr")) {
    startFragment(frame, &s->spPr);
    return;
  } else if (is(local, "invertIfNegative")) {
    s->hasInvertIfNegative = static_cast<uint8_t>(ChartAttr::readBool(info, &s->invertIfNegative));
  } else if (is(local, "explosion")) {
    s->hasExplosion = static_cast<uint8_t>(ChartAttr::readUInt(info, &s->explosion));
  } else if (is(local, "shape")) {
    readEnum(info, ChartValueNames::kBarShapes, &s->shape);
  } else if (is(local, "dLbls")) {
    if (!s->dLbls) {
      startFragment(frame, &s->dLbls);
      return;
    }
  } else if (is(local, "dPt")) {
    // Data points past kMaxEntries reach the skip at the end, so the series keeps its first ones.
    if (static_cast<int32_t>(s->dPts.size()) < kMaxEntries) {
      s->dPts.emplace_back();
      bind(frame, kDataPoint, &s->dPts.back());
      return;
    }
  } else if ((is(local, "marker") || is(local, "smooth") || is(local, "bubble3D") || is(local, "bubbleSize") ||
              is(local, "trendline") || is(local, "errBars")) &&
             s->options.size() < kMaxOptions) {
    s->options.emplace_back();
    startFragment(frame, &s->options.back());
    return;
  }
  skip(frame);
}

// Reads one axis of any kind into the same record. Elements that belong to one kind only, such as
// the time units, are accepted on all of them; kind tells which the axis is.
void ChartPartReader::startAxis(XmlCallbackFrame* frame, const char* local) {
  ChartAxisRecord* a = recordOf<ChartAxisRecord>(frame);
  const XmlElementInfo* info = frame->element;
  if (is(local, "axId")) {
    a->hasAxId = static_cast<uint8_t>(ChartAttr::readAxisId(info, &a->axId));
  } else if (is(local, "scaling")) {
    // The same axis record is passed on, as the scaling values are fields of the axis.
    bind(frame, kScaling, a);
    return;
  } else if (is(local, "delete")) {
    a->hasDeleted = static_cast<uint8_t>(ChartAttr::readBool(info, &a->deleted));
  } else if (is(local, "axPos")) {
    readEnum(info, ChartValueNames::kAxisPositions, &a->axPos);
  } else if (is(local, "majorGridlines") || is(local, "minorGridlines")) {
    // The element alone switches the gridlines on; its line format is optional. What is bound is
    // the address of the fragment slot, which the kGridlines case expects.
    const bool major = is(local, "majorGridlines");
    (major ? a->majorGridlines : a->minorGridlines) = 1;
    bind(frame, kGridlines, major ? &a->majorGridlinesSpPr : &a->minorGridlinesSpPr);
    return;
  } else if (is(local, "title")) {
    a->title = std::make_unique<ChartTitleRecord>();
    bind(frame, kTitle, a->title.get());
    return;
  } else if (is(local, "numFmt")) {
    if (const char* code = ChartAttr::find(info->attributes, "formatCode")) a->formatCode = code, a->hasFormatCode = 1;
    // The linked flag is kept as the text of the attribute, not turned into a bool here.
    if (const char* linked = ChartAttr::find(info->attributes, "sourceLinked")) a->sourceLinked = linked, a->hasSourceLinked = 1;
  } else if (is(local, "majorTickMark")) {
    readEnum(info, ChartValueNames::kTickMarks, &a->majorTickMark);
  } else if (is(local, "minorTickMark")) {
    readEnum(info, ChartValueNames::kTickMarks, &a->minorTickMark);
  } else if (is(local, "tickLblPos")) {
    readEnum(info, ChartValueNames::kTickLabelPositions, &a->tickLblPos);
  } else if (is(local, "spPr")) {
    startFragment(frame, &a->spPr);
    return;
  } else if (is(local, "txPr")) {
    startFragment(frame, &a->txPr);
    return;
  } else if (is(local, "crossAx")) {
    a->hasCrossAx = static_cast<uint8_t>(ChartAttr::readAxisId(info, &a->crossAx));
  } else if (is(local, "crosses")) {
    readEnum(info, ChartValueNames::kCrossings, &a->crosses);
  } else if (is(local, "crossesAt")) {
    a->hasCrossesAt = static_cast<uint8_t>(ChartAttr::readDouble(info, &a->crossesAt));
  } else if (is(local, "crossBetween")) {
    readEnum(info, ChartValueNames::kCrossModes, &a->crossBetween);
  } else if (is(local, "majorUnit")) {
    a->hasMajorUnit = static_cast<uint8_t>(ChartAttr::readDouble(info, &a->majorUnit));
  } else if (is(local, "minorUnit")) {
    a->hasMinorUnit = static_cast<uint8_t>(ChartAttr::readDouble(info, &a->minorUnit));
  } else if (is(local, "dispUnits")) {
    bind(frame, kDisplayUnits, a);
    return;
  } else if (is(local, "lblOffset")) {
    if (const char* v = ChartAttr::val(info)) a->lblOffset = v, a->hasLblOffset = 1;
  } else if (is(local, "lblAlgn")) {
    if (const char* v = ChartAttr::val(info)) a->lblAlgn = v;
  } else if (is(local, "auto")) {
    ChartAttr::readBool(info, &a->autoLabels);
  } else if (is(local, "noMultiLvlLbl")) {
    ChartAttr::readBool(info, &a->noMultiLvlLbl);
  } else if (is(local, "tickLblSkip")) {
    ChartAttr::readInt(info, &a->tickLblSkip);
  } else if (is(local, "tickMarkSkip")) {
    ChartAttr::readInt(info, &a->tickMarkSkip);
  } else if (is(local, "baseTimeUnit")) {
    readEnum(info, ChartValueNames::kTimeUnits, &a->baseTimeUnit);
  } else if (is(local, "majorTimeUnit")) {
    readEnum(info, ChartValueNames::kTimeUnits, &a->majorTimeUnit);
  } else if (is(local, "minorTimeUnit")) {
    readEnum(info, ChartValueNames::kTimeUnits, &a->minorTimeUnit);
  }
  skip(frame);
}

// Finishes the two modes whose content is known only once the element closes. The binding seen
// here is the one the element got at its start, so the record is the string or fragment itself.
// All other modes have stored their values already and need nothing.
int32_t ChartPartReader::CallbackEndElement(XmlCallbackFrame* frame) {
  const uintptr_t mode = frame->binding.user2;
  if (mode == kText) {
    auto* target = recordOf<std::string>(frame);
    target->assign(frame->element->text, static_cast<size_t>(frame->element->textLength));
  } else if (mode == kFragment) {
    // A fragment keeps the text as one string next to its children, so where text stood between
    // child elements is not recorded.
    recordOf<ChartXmlFragment>(frame)->text.assign(frame->element->text,
                                                   static_cast<size_t>(frame->element->textLength));
  }
  return 0;
}
