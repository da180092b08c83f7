/*
 * Reads conditionalFormatting element trees into an xlsxCondFormatSet and later turns that set
 * into the sheet's list of model formats. XlsxReadCondFormatting builds one format: ranges from
 * the sqref text, rules from ReadRule, with RuleComplete deciding which rules stay. Worksheet and
 * extension-list elements take the same path into sets that differ in their extension flag.
 * XlsxConvertCondFormats runs last, carries details from the extension set to the main one and
 * hands the rules to the model through XlsxRuleGetters. It moves rules out of the extension set,
 * so that set is not to be read again afterwards.
 */
#include "sheet/import/XlsxCondFormat.h"

#include <algorithm>
#include <cstring>

#include "sheet/import/XlsxDrawingReader.h"
#include "sheet/import/XlsxReadHelpers.h"
#include "sheet/book/xlsBook.h"
#include "sheet/edits/xlsCondRuleGetters.h"
#include "sheet/book/xlsSheet.h"

namespace {
const char* Attr(const XlsxXmlNode& n, const char* name) { return n.attr(name); }

// An absent flag is off. Both spellings of an XML boolean work: "true" by name, "1" as a number
// that is not 0.
bool ReadOn(const char* v) {
  if (v == nullptr) return false;
  if (std::strcmp(v, "true") == 0) return true;
  double d = 0;
  return XlsxReadDouble(v, &d) && d != 0;
}

xlsxCondValue ValueOf(const XlsxXmlNode& cfvo) {
  xlsxCondValue v;
  v.kind = xlsCondValueKindOf(Attr(cfvo, "type"));
  const char* gte = Attr(cfvo, "gte");
  // An absent gte means greater-or-equal, so it is tested for null before ReadOn, which would
  // answer false for it.
  v.gte = gte == nullptr || ReadOn(gte) ? 1 : 0;
  const char* val = Attr(cfvo, "val");
  std::string text = val != nullptr ? val : "";
  // The extension list's form keeps the value in an `f` child.
  if (const XlsxXmlNode* f = cfvo.child("f")) text = f->text;
  double d = 0;
  // A number goes to value and leaves formula empty; other text becomes the formula. A percent
  // point whose text is "$B$2" thus changes its kind to formula, since a reference has no number
  // to keep under the old kind. XlsxRuleGetters::points later compiles exactly the points whose
  // formula is not empty.
  if (!text.empty() && XlsxReadDouble(text.c_str(), &d)) {
    v.value = d;
  } else if (!text.empty()) {
    v.formula = text;
    if (v.kind != kCondValueFormula && v.kind != kCondValueOther) v.kind = kCondValueFormula;
  }
  return v;
}

void ReadColour(const XlsxXmlNode& colour, xlsBook* book, std::vector<int32_t>* out) {
  if (out->size() >= xlsxCondRule::kMaxPoints) return;
  const std::vector<const char*> a = colour.attributeArray();
  xlsPalette* palette = book == nullptr ? nullptr : book->getPalette();
  // A colour with none of the three attributes adds no entry. A colour scale is then one colour
  // short of its points, and RuleComplete drops the rule instead of pairing colours with the wrong
  // points.
  if (Attr(colour, "rgb") == nullptr && Attr(colour, "theme") == nullptr && Attr(colour, "indexed") == nullptr)
    return;
  out->push_back(XlsxReadColorAttr(palette, a.data()));
}

void ReadPart(const XlsxXmlNode& part, xlsBook* book, xlsxCondRule* rule) {
  for (const auto& c : part.children) {
    if (c->name == "cfvo") {
      // Points and colours are capped separately, so children past the cap are passed over without
      // ending the loop.
      if (rule->points.size() < xlsxCondRule::kMaxPoints) rule->points.push_back(ValueOf(*c));
    } else if (c->name == "color") {
      ReadColour(*c, book, &rule->colours);
    }
  }
}

// A cfRule element. Attributes are looked up by name: their order carries
// no meaning in XML.
std::unique_ptr<xlsxCondRule> ReadRule(const XlsxXmlNode& e, xlsBook* book) {
  auto r = std::make_unique<xlsxCondRule>();
  r->type = xlsCondRuleTypeOf(Attr(e, "type"));
  r->op = xlsCondOperatorOf(Attr(e, "operator"));
  r->priority = static_cast<int32_t>(e.attrInt("priority", 0));
  // Without the attribute dxfId stays -1, which keeps "no format" apart from index 0.
  if (const char* dxf = Attr(e, "dxfId")) r->dxfId = XlsxReadInt(dxf);
  r->stopIfTrue = ReadOn(Attr(e, "stopIfTrue")) ? 1 : 0;
  if (const char* t = Attr(e, "text")) r->text = t;
  if (const char* t = Attr(e, "timePeriod")) r->timePeriod = t;
  if (r->type == kCondAboveAverage) {
    const char* above = Attr(e, "aboveAverage");
    // The default is on here, unlike the flags around it: a plain aboveAverage rule means above,
    // and only an explicit off value turns it to below.
    r->aboveAverage = above == nullptr || ReadOn(above) ? 1 : 0;
    r->equalAverage = ReadOn(Attr(e, "equalAverage")) ? 1 : 0;
  }
  if (r->type == kCondTop10) {
    r->bottom = ReadOn(Attr(e, "bottom")) ? 1 : 0;
    r->percent = ReadOn(Attr(e, "percent")) ? 1 : 0;
    r->rank = std::max(0, XlsxReadInt(Attr(e, "rank")));
  }
  if (r->type == kCondDataBar) {
    if (const char* id = Attr(e, "id")) r->id = id;
  }
  for (const auto& c : e.children) {
    const std::string& n = c->name;
    if (n == "formula") {
      // Two formulas are enough for a "between" comparison; further ones are ignored.
      if (r->formulas.size() < 2) r->formulas.push_back(c->text);
    } else if (n == "colorScale") {
      r->hasColorScale = true;
      ReadPart(*c, book, r.get());
    } else if (n == "dataBar") {
      r->hasDataBar = true;
      const char* gradient = Attr(*c, "gradient");
      // gradient starts at 1, so only an attribute that is present and off clears it.
      if (gradient != nullptr && !ReadOn(gradient)) r->gradient = 0;
      ReadPart(*c, book, r.get());
    } else if (n == "iconSet") {
      r->hasIconSet = true;
      const char* name = Attr(*c, "iconSet");
      r->iconSetCode = name != nullptr ? xlsCondIconSetOf(name) : xlsCondIconSetOf("3TrafficLights1");
      r->reverse = ReadOn(Attr(*c, "reverse")) ? 1 : 0;
      ReadPart(*c, book, r.get());
    } else if (n == "extLst") {
      // A data bar's link to its extension-list details.
      for (const auto& ext : c->children) {
        // This id replaces one taken from the rule's own attribute. It is the key
        // XlsxConvertCondFormats uses to find the extension-list rule with the same id.
        if (const XlsxXmlNode* id = ext->child("id")) r->id = id->text;
      }
    }
  }
  return r;
}

// A rule whose part lacks what it needs is dropped: a colour scale of two
// or three points and as many colours, an icon set with a point per icon,
// a data bar with its two points and a colour.
bool RuleComplete(const xlsxCondRule& r) {
  // The type attribute picks the test, not the part that was found: a rule typed as an icon set
  // without an iconSet child fails. An icon set of three icons needs at least three points, and
  // more are allowed, while a colour scale needs exactly as many colours as points.
  switch (r.type) {
    case kCondColorScale:
      return r.hasColorScale && (r.points.size() == 2 || r.points.size() == 3) && r.colours.size() == r.points.size();
    case kCondIconSet:
      return r.hasIconSet && xlsCondIsIconSet(r.iconSetCode) &&
             r.points.size() >= static_cast<size_t>(xlsCondIconCount(r.iconSetCode));
    case kCondDataBar:
      return r.hasDataBar && r.points.size() >= 2;
    default:
      return true;
  }
}
}  // namespace

void xlsxCondFormat::parseRanges() {
  ranges.clear();
  size_t at = 0;
  while (at < sqref.size() && ranges.size() < 8192) {
    while (at < sqref.size() && sqref[at] == ' ') ++at;
    size_t end = at;
    while (end < sqref.size() && sqref[end] != ' ') ++end;
    // No characters between at and end means only blanks were left, so the walk is over.
    if (end == at) break;
    const std::string token = sqref.substr(at, end - at);
    at = end;
    const size_t colon = token.find(':');
    int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    // A token whose first corner does not parse is skipped and the rest of the text is still read.
    if (!XlsxParseCellRef(token.substr(0, colon).c_str(), &r1, &c1)) continue;
    // A single cell, or a second corner that does not parse, gives a range of one cell. Reversed
    // corners are put in order next: "B2:A1" and "A1:B2" give the same range.
    if (colon == std::string::npos || !XlsxParseCellRef(token.substr(colon + 1).c_str(), &r2, &c2)) r2 = r1, c2 = c1;
    xlsRange r(std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2));
    // A range that starts off the grid has nothing to show and is dropped. One that starts inside
    // has its far corner cut to the last row and column.
    if (r.row1 > xlsLastRow() || r.col1 > xlsLastColumn()) continue;
    r.row2 = std::min(r.row2, xlsLastRow());
    r.col2 = std::min(r.col2, xlsLastColumn());
    ranges.push_back(r);
  }
}

void XlsxReadCondFormatting(const XlsxXmlNode& element, xlsBook* book, xlsxCondFormatSet* set) {
  if (set == nullptr || set->items.size() >= xlsxCondFormatSet::kMaxFormats) return;
  auto format = std::make_unique<xlsxCondFormat>();
  if (const char* sqref = element.attr("sqref")) format->sqref = sqref;
  // The child's text wins over the attribute, as the extension list writes the ranges in a child
  // element.
  if (const XlsxXmlNode* sqref = element.child("sqref")) format->sqref = sqref->text;
  format->parseRanges();
  // A format that would take the set past its range limit is refused whole, not cut to the ranges
  // that fit.
  if (format->ranges.empty() || set->rangeCount + format->ranges.size() > xlsxCondFormatSet::kMaxRanges) return;
  for (const auto& c : element.children) {
    if (c->name != "cfRule" || format->rules.size() >= 1024) continue;
    std::unique_ptr<xlsxCondRule> rule = ReadRule(*c, book);
    // The extension list adds icon sets and data-bar details only.
    if (RuleComplete(*rule) || (set->extension && rule->type == kCondDataBar)) format->rules.push_back(std::move(rule));
  }
  set->rangeCount += format->ranges.size();
  set->items.push_back(std::move(format));
}

void XlsxReadCondFormattingExtensions(const XlsxXmlNode& extLst, xlsBook* book, xlsxCondFormatSet* set) {
  for (const auto& ext : extLst.children) {
    if (ext->name != "ext") continue;
    for (const auto& list : ext->children) {
      if (list->name != "conditionalFormattings") continue;
      for (const auto& cf : list->children) {
        if (cf->name == "conditionalFormatting") XlsxReadCondFormatting(*cf, book, set);
      }
    }
  }
}

namespace {

// Stores null for an unanswered interface, so the caller's pointer is set in both cases; out
// itself may be null.
bool Answer(void** out, void* table) {
  if (out != nullptr) *out = table;
  return table != nullptr;
}

// The item at the walk's position (the one `next` answers next) goes; the
// later ones move down, so the position then holds the one after it.
template <typename Items>
void RemoveAt(Items* items, const size_t* position) {
  if (*position >= items->size()) return;
  items->erase(items->begin() + static_cast<std::ptrdiff_t>(*position));
}

}  // namespace

bool xlsxCondRule::query(int32_t id, void** out) {
  if (id == kXlsxCondSelf) return Answer(out, this);
  if (id == kXlsxCondPartFill && hasPart()) return Answer(out, this);
  return Answer(out, nullptr);
}

bool xlsxCondFormat::query(int32_t id, void** out) {
  return Answer(out, id == kXlsxCondSelf || id == kXlsxCondIterator ? this : nullptr);
}

// After next has answered the first rule the position is 1, so the second rule is the one deleted.
void xlsxCondFormat::removeCurrent() { RemoveAt(&rules, &position); }

bool xlsxCondFormatSet::query(int32_t id, void** out) {
  return Answer(out, id == kXlsxCondSelf || id == kXlsxCondList || id == kXlsxCondIterator ? this : nullptr);
}

bool xlsxCondFormatSet::add(std::unique_ptr<xlsxCondFormat> item) {
  if (item == nullptr || items.size() >= kMaxFormats) return false;
  items.push_back(std::move(item));
  return true;
}

void xlsxCondFormatSet::removeCurrent() { RemoveAt(&items, &position); }

namespace {

// A cfRule record read through the rule getters; formulas and formula
// points compile at the format's first cell.
class XlsxRuleGetters : public xlsCondRuleGetters {
 public:
  // Keeps a reference to the rule and a borrowed sheet, so the object must not outlive either; the
  // conversion makes one for each rule and drops it after makeRule.
  XlsxRuleGetters(const xlsxCondRule& r, xlsSheet* sheet, int32_t row0, int32_t col0)
      : r_(r), sheet_(sheet), row0_(row0), col0_(col0) {}
  uint8_t bottom() const override { return r_.bottom; }
  uint8_t percent() const override { return r_.percent; }
  uint8_t aboveAverage() const override { return r_.aboveAverage; }
  int32_t type() const override { return r_.type; }
  int32_t op() const override { return r_.op; }
  int32_t priority() const override { return r_.priority; }
  int32_t rank() const override { return r_.rank; }
  uint8_t stopIfTrue() const override { return r_.stopIfTrue; }
  int32_t dxfId() const override { return r_.dxfId; }
  uint8_t equalAverage() const override { return r_.equalAverage; }
  int32_t stdDev() const override { return 0; }
  KrString text() const override {
    // A UTF-16 unit takes at most three bytes of UTF-8, so four bytes per unit never cut the text
    // below the model's limit, while a huge attribute is not converted in full.
    return Utf8ToKrString(r_.text.c_str(),
                          static_cast<int32_t>(std::min<size_t>(r_.text.size(), 4 * xlsCondRule::kMaxTextUnits)));
  }
  KrString timePeriod() const override { return Utf8ToKrString(r_.timePeriod.c_str()); }
  void copyFormulasTo(xlsCondRule* rule) const override {
    // The kinds that carry formulas: compared values, expressions, and the
    // text and period rules (whose match is built from their text).
    if (r_.type != kCondCellIs && r_.type != kCondExpression && r_.type != kCondContainsText &&
        r_.type != kCondTimePeriod)
      return;
    for (const std::string& t : r_.formulas) rule->addFormulaText(sheet_, row0_, col0_, t);
  }
  bool fillColorScale(xlsCondColorScale* out) const override {
    out->colours = r_.colours;
    out->points = points();
    return true;
  }
  bool fillDataBar(xlsCondDataBar* out) const override {
    out->colours = r_.colours;
    out->points = points();
    out->gradient = r_.gradient;
    return true;
  }
  bool fillIconSet(xlsCondIconSet* out) const override {
    out->iconSetCode = r_.iconSetCode;
    out->points = points();
    out->reverse = r_.reverse;
    return true;
  }
  std::string dataBarId() const override { return r_.hasDataBar ? r_.id : std::string(); }

 private:
  std::vector<xlsCondValuePoint> points() const {
    std::vector<xlsCondValuePoint> out;
    for (const xlsxCondValue& v : r_.points) {
      xlsCondValuePoint p;
      p.kind = v.kind;
      p.value = v.value;
      p.gte = v.gte;
      if (!v.formula.empty()) {
        // A throwaway rule compiles the point's text, so points follow the same path as rule
        // formulas and relative references count from the same first cell. A text that adds no
        // formula leaves the point's formula null.
        xlsCondRule probe(sheet_->getBook());
        probe.addFormulaText(sheet_, row0_, col0_, v.formula);
        p.formula = probe.formulas.empty() ? nullptr : probe.formulas[0];
      }
      out.push_back(p);
    }
    return out;
  }
  const xlsxCondRule& r_;
  xlsSheet* sheet_;
  int32_t row0_, col0_;
};

}  // namespace

void XlsxConvertCondFormats(xlsSheet* sheet, xlsxCondFormatSet* main, xlsxCondFormatSet* extension) {
  if (sheet == nullptr || (main == nullptr && extension == nullptr)) return;
  xlsxCondFormatSet own(false);
  // The local set stands in for a missing main set, so that extension icon sets can still join and
  // be converted.
  if (main == nullptr) main = &own;
  // Data-bar details of the extension list, matched by id.
  if (extension != nullptr) {
    // This pass has to come before the icon sets are moved: moving leaves null entries in the
    // extension rules, and the search below reads each entry's type.
    for (const auto& f : main->items) {
      for (const auto& r : f->rules) {
        if (r->type != kCondDataBar || r->id.empty()) continue;
        for (const auto& ef : extension->items) {
          auto match = std::find_if(ef->rules.begin(), ef->rules.end(), [&](const std::unique_ptr<xlsxCondRule>& e) {
            return e->type == kCondDataBar && e->id == r->id;
          });
          if (match != ef->rules.end()) {
            r->gradient = (*match)->gradient;
            break;
          }
        }
      }
    }
    // Icon sets of the extension list join as formats of their own.
    for (const auto& ef : extension->items) {
      auto copy = std::make_unique<xlsxCondFormat>();
      copy->sqref = ef->sqref;
      copy->ranges = ef->ranges;
      for (auto& r : ef->rules) {
        // The rule itself moves and the ranges are copied, so the new format needs nothing from
        // the extension set any more.
        if (r->type == kCondIconSet && RuleComplete(*r)) copy->rules.push_back(std::move(r));
      }
      if (!copy->rules.empty()) main->add(std::move(copy));
    }
  }
  xlsBook* book = sheet->getBook();
  xlsCondFormatList* list = xlsCondFormatHolder::getHolder(sheet)->getList();
  for (const auto& f : main->items) {
    if (f->ranges.empty() || f->rules.empty()) continue;
    auto format = std::make_unique<xlsCondFormat>(book);
    format->ranges = f->ranges;
    // Formulas are relative to the top left cell of the first range as written: for "C3:D9 A1"
    // that is C3, not A1.
    const int32_t row0 = f->ranges[0].row1, col0 = f->ranges[0].col1;
    for (const auto& r : f->rules) {
      XlsxRuleGetters getters(*r, sheet, row0, col0);
      std::unique_ptr<xlsCondRule> rule = xlsCondRuleGetters::makeRule(getters, book);
      // release passes the rule on to the format, as the format is passed on to the list below.
      format->addRule(rule.release());
    }
    list->appendFormat(format.release());
  }
}
