/*
 * Turns the sparkline groups found in an XML tree into sparklines on a sheet. A depth-bounded
 * search finds the groups elements; the options of a group are read once into a template
 * sparkline, and each listed sparkline that names a cell becomes a new object with its own
 * location and data range plus a copy of the template's options. Attributes that are absent or not
 * recognised leave the values of a freshly made sparkline in place. The counts of added sparklines
 * are summed on the way back up the search.
 */
#include "sheet/import/XlsxSparklines.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sheet/import/XlsxDrawingReader.h"
#include "sheet/import/XlsxReadHelpers.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSparkline.h"

namespace {

// "1" and "0" set a flag; anything else ("true" included) leaves it.
void ReadBool01(const char* text, uint8_t* flag) {
  if (text == nullptr) return;
  if (std::strcmp(text, "1") == 0) *flag = 1;
  if (std::strcmp(text, "0") == 0) *flag = 0;
}

// Writes `out` only when XlsxReadDouble succeeds, so the default already there survives unreadable
// text.
void ReadReal(const char* text, double* out) {
  double v = 0;
  if (XlsxReadDouble(text, &v)) *out = v;
}

// A name among `names`: its position, or leaves `out` as it was.
void ReadChoice(const char* text, const char* const* names, int32_t count, int32_t* out) {
  if (text == nullptr) return;
  for (int32_t i = 0; i < count; ++i)
    if (std::strcmp(text, names[i]) == 0) *out = i;
}

// The options and colours of one sparklineGroup, in a sparkline made to
// copy from.
xlsSparkline ReadGroup(const XlsxXmlNode& g, xlsPalette* palette) {
  // ReadChoice stores a name's position, so the order in these tables is the stored value:
  // "column" gives type 1, "zero" gives displayEmptyCellsAs 2.
  static const char* const kTypes[] = {"line", "column", "stacked"};
  static const char* const kEmpty[] = {"span", "gap", "zero"};
  static const char* const kAxis[] = {"individual", "group", "custom"};
  // The position here is the index into the sparkline's colours, and the loops over colours count
  // to 8; a new name needs all of them changed together.
  static const char* const kColours[] = {"colorSeries", "colorNegative", "colorAxis", "colorMarkers",
                                         "colorFirst",  "colorLast",     "colorHigh", "colorLow"};
  xlsSparkline s;
  if (const char* v = g.attr("manualMax")) {
    // The presence of the attribute sets the flag; the number is read separately and keeps its
    // default if it does not parse.
    s.manualMaxSet = 1;
    ReadReal(v, &s.manualMax);
  }
  if (const char* v = g.attr("manualMin")) {
    s.manualMinSet = 1;
    ReadReal(v, &s.manualMin);
  }
  ReadReal(g.attr("lineWeight"), &s.lineWeight);
  ReadChoice(g.attr("type"), kTypes, 3, &s.type);
  ReadBool01(g.attr("dateAxis"), &s.dateAxis);
  ReadChoice(g.attr("displayEmptyCellsAs"), kEmpty, 3, &s.displayEmptyCellsAs);
  ReadBool01(g.attr("markers"), &s.markers);
  ReadBool01(g.attr("high"), &s.high);
  ReadBool01(g.attr("low"), &s.low);
  ReadBool01(g.attr("first"), &s.first);
  ReadBool01(g.attr("last"), &s.last);
  ReadBool01(g.attr("negative"), &s.negative);
  ReadBool01(g.attr("displayXAxis"), &s.displayXAxis);
  ReadBool01(g.attr("displayHidden"), &s.displayHidden);
  ReadChoice(g.attr("minAxisType"), kAxis, 3, &s.minAxisType);
  ReadChoice(g.attr("maxAxisType"), kAxis, 3, &s.maxAxisType);
  ReadBool01(g.attr("rightToLeft"), &s.rightToLeft);
  for (const auto& c : g.children) {
    for (int32_t i = 0; i < 8; ++i) {
      if (c->name == kColours[i] && palette != nullptr) {
        const std::vector<const char*> a = c->attributeArray();
        s.colours[i] = XlsxReadColorAttr(palette, a.data());
      }
    }
  }
  return s;
}

// Copies the group options alone, so the target's location, data range and sheet stay its own. An
// option newly read in ReadGroup must be added here too, or it never reaches the sheet.
void CopyOptions(const xlsSparkline& from, xlsSparkline* to) {
  to->manualMax = from.manualMax, to->manualMin = from.manualMin, to->lineWeight = from.lineWeight;
  to->type = from.type, to->displayEmptyCellsAs = from.displayEmptyCellsAs;
  to->markers = from.markers, to->high = from.high, to->low = from.low, to->first = from.first;
  to->last = from.last, to->negative = from.negative, to->displayXAxis = from.displayXAxis;
  to->displayHidden = from.displayHidden;
  to->minAxisType = from.minAxisType, to->maxAxisType = from.maxAxisType, to->rightToLeft = from.rightToLeft;
  for (int32_t i = 0; i < 8; ++i) to->colours[i] = from.colours[i];
  to->dateAxis = from.dateAxis, to->manualMaxSet = from.manualMaxSet, to->manualMinSet = from.manualMinSet;
}

int32_t ReadGroups(const XlsxXmlNode& groups, xlsPalette* palette, xlsSheet* sheet) {
  int32_t added = 0;
  for (const auto& g : groups.children) {
    if (g->name != "sparklineGroup") continue;
    const xlsSparkline options = ReadGroup(*g, palette);
    for (const auto& list : g->children) {
      if (list->name != "sparklines") continue;
      for (const auto& item : list->children) {
        if (item->name != "sparkline") continue;
        const XlsxXmlNode* f = item->child("f");
        const XlsxXmlNode* sqref = item->child("sqref");
        // Without a cell to sit in there is nothing to place; the entry is skipped and not
        // counted.
        if (sqref == nullptr || sqref->text.empty()) continue;
        auto s = std::make_unique<xlsSparkline>(sheet);
        s->location = sqref->text;
        // A data range that names no area leaves the sparkline without points.
        s->setDataRange(f != nullptr ? f->text : std::string());
        CopyOptions(options, s.get());
        // The list takes ownership, so location, range and options are all set before this call. A
        // null result ends the reading of this groups element with the count so far.
        if (sheet->sparklines().add(std::move(s)) == nullptr) return added;
        ++added;
      }
    }
  }
  return added;
}

// The name is tested before the depth, so a groups element at depth 8 is still read while nothing
// below that level is searched. A groups element that was found is not searched for nested ones.
int32_t Walk(const XlsxXmlNode& node, xlsPalette* palette, xlsSheet* sheet, int32_t depth) {
  if (node.name == "sparklineGroups") return ReadGroups(node, palette, sheet);
  int32_t added = 0;
  if (depth >= 8) return 0;
  for (const auto& c : node.children) added += Walk(*c, palette, sheet, depth + 1);
  return added;
}

}  // namespace

int32_t XlsxReadSparklineGroups(const XlsxXmlNode& extLst, xlsPalette* palette, xlsSheet* sheet) {
  if (sheet == nullptr) return 0;
  return Walk(extLst, palette, sheet, 0);
}
