// The reader's conditional-format records hand out their operations by
// interface number, and walk their formats and rules.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sheet/import/XlsxCondFormat.h"
#include "sheet/book/xlsCondFormat.h"
#include "sheet/edits/xlsCondRuleGetters.h"

namespace {

// Checks the XLSX reader's conditional-format records built by hand, without any workbook. One
// test asks a set, a format and two rules for their interfaces by number; two more walk and fill a
// set, and the last turns a stub getter record into a rule and reads it back. The walk position
// lives in the set or the format itself, so reset() comes before a fresh walk. This helper numbers
// priorities from 1 in order, which lets the removal checks tell which rule went.
std::unique_ptr<xlsxCondFormat> Format(const std::string& sqref, int32_t rules) {
  auto f = std::make_unique<xlsxCondFormat>();
  f->sqref = sqref;
  for (int32_t i = 0; i < rules; ++i) {
    f->rules.push_back(std::make_unique<xlsxCondRule>());
    f->rules.back()->priority = i + 1;
  }
  return f;
}

TEST(CondFormatQuery, RecordsAnswerTheirInterfacesAndNullForOthers) {
  xlsxCondFormatSet set(false);
  xlsxCondFormat format;
  xlsxCondRule plain, scale;
  // The two rules differ in this flag alone, so interface 5 is answered by one and refused by the
  // other because of what the record holds, not because of its type.
  scale.hasColorScale = true;
  const struct {
    const char* what;
    // The lambdas capture nothing, so they convert to this one pointer type; a row picks which of
    // the four records it asks while the loop passes them all.
    bool (*ask)(xlsxCondFormatSet&, xlsxCondFormat&, xlsxCondRule&, xlsxCondRule&, int32_t, void**);
    int32_t id;
    bool answers;
  } cases[] = {
      {"set self", [](auto& s, auto&, auto&, auto&, int32_t id, void** o) { return s.query(id, o); }, 1, true},
      {"set list", [](auto& s, auto&, auto&, auto&, int32_t id, void** o) { return s.query(id, o); }, 2, true},
      {"set walk", [](auto& s, auto&, auto&, auto&, int32_t id, void** o) { return s.query(id, o); }, 3, true},
      {"set children", [](auto& s, auto&, auto&, auto&, int32_t id, void** o) { return s.query(id, o); }, 4, false},
      {"format self", [](auto&, auto& f, auto&, auto&, int32_t id, void** o) { return f.query(id, o); }, 1, true},
      {"format list", [](auto&, auto& f, auto&, auto&, int32_t id, void** o) { return f.query(id, o); }, 2, false},
      {"format walk", [](auto&, auto& f, auto&, auto&, int32_t id, void** o) { return f.query(id, o); }, 3, true},
      {"rule self", [](auto&, auto&, auto& r, auto&, int32_t id, void** o) { return r.query(id, o); }, 1, true},
      {"rule without a part", [](auto&, auto&, auto& r, auto&, int32_t id, void** o) { return r.query(id, o); }, 5,
       false},
      {"colour scale part", [](auto&, auto&, auto&, auto& r, int32_t id, void** o) { return r.query(id, o); }, 5,
       true},
      {"unknown", [](auto& s, auto&, auto&, auto&, int32_t id, void** o) { return s.query(id, o); }, 99, false},
  };
  for (const auto& c : cases) {
    // Starting from a non-null pointer proves that a refusal clears the output. With a null start,
    // an output left untouched would pass the second check too.
    void* out = &set;  // something to overwrite
    EXPECT_EQ(c.ask(set, format, plain, scale, c.id, &out), c.answers) << c.what;
    EXPECT_EQ(out != nullptr, c.answers) << c.what;
  }
  void* out = nullptr;
  ASSERT_TRUE(set.query(kXlsxCondIterator, &out));
  EXPECT_EQ(out, &set);
  EXPECT_TRUE(set.query(kXlsxCondSelf, nullptr));  // nowhere to store it: still answered
}

TEST(CondFormatQuery, WalksRemoveAtTheirPositionAndTheRestMovesDown) {
  xlsxCondFormatSet set(true);
  ASSERT_TRUE(set.add(Format("A1", 3)));
  ASSERT_TRUE(set.add(Format("B2", 0)));
  ASSERT_TRUE(set.add(Format("C3:D4", 1)));
  EXPECT_FALSE(set.add(nullptr));
  EXPECT_EQ(set.count(), 3);
  // Drop the format without rules while walking.
  std::string kept;
  set.reset();
  while (set.hasNext()) {
    // The format is looked at in place because next() would step past it, and removeCurrent()
    // would then take the one after it.
    if (set.items[set.position]->ruleCount() == 0) {
      // The position stays where it is: with B2 gone from position 1, C3:D4 moves down into it and
      // is the next one looked at.
      set.removeCurrent();
      continue;
    }
    kept += set.next()->sqref + ";";
  }
  EXPECT_EQ(kept, "A1;C3:D4;");
  EXPECT_EQ(set.count(), 2);
  EXPECT_EQ(set.next(), nullptr);
  set.removeCurrent();  // at the end: nothing goes
  EXPECT_EQ(set.count(), 2);
  // The rules of a format: the middle one out.
  xlsxCondFormat* first = set.items[0].get();
  first->reset();
  // next() hands out the rule of priority 1 and leaves the position at 1, so the removal below
  // takes priority 2, and priority 3 moves down to be the next one handed out.
  ASSERT_NE(first->next(), nullptr);
  first->removeCurrent();
  ASSERT_EQ(first->ruleCount(), 2);
  EXPECT_EQ(first->rules[0]->priority, 1);
  EXPECT_EQ(first->rules[1]->priority, 3);
  EXPECT_EQ(first->next()->priority, 3);
  EXPECT_FALSE(first->hasNext());
}

TEST(CondFormatQuery, AFullSetTakesNoMoreFormats) {
  xlsxCondFormatSet set(false);
  // Null entries bring the set to its limit without going through add(), since the refusal depends
  // on the count alone.
  for (size_t i = 0; i < xlsxCondFormatSet::kMaxFormats; ++i) set.items.push_back(nullptr);
  EXPECT_FALSE(set.add(Format("A1", 1)));
  EXPECT_EQ(static_cast<size_t>(set.count()), xlsxCondFormatSet::kMaxFormats);
}

// A rule record that answers from fields, as either reader's records do.
struct FieldGetters : xlsCondRuleGetters {
  uint8_t bottom() const override { return b; }
  uint8_t percent() const override { return pc; }
  uint8_t aboveAverage() const override { return above; }
  int32_t type() const override { return t; }
  int32_t op() const override { return o; }
  int32_t priority() const override { return pr; }
  int32_t rank() const override { return rk; }
  uint8_t stopIfTrue() const override { return stop; }
  // The part is filled in even when the answer is false, so a maker that ignored the answer would
  // show up as a rule with a part it should not have.
  bool fillColorScale(xlsCondColorScale* out) const override {
    out->colours = {1, 2};
    return hasPart;
  }
  int32_t dxfId() const override { return dxf; }
  uint8_t equalAverage() const override { return eq; }
  int32_t stdDev() const override { return sd; }
  KrString text() const override { return KrString("abc"); }
  KrString timePeriod() const override { return KrString("today"); }
  // One null entry is enough to show that the formulas were asked for: the rule ends up with
  // exactly one.
  void copyFormulasTo(xlsCondRule* rule) const override { rule->formulas.push_back(nullptr), ++copied; }
  bool fillIconSet(xlsCondIconSet* out) const override {
    out->iconSetCode = 519;
    return hasPart;
  }
  bool fillDataBar(xlsCondDataBar* out) const override {
    out->gradient = 0;
    return hasPart;
  }
  std::string dataBarId() const override { return ""; }
  // Priority 3, rank 5 and format 2 differ from one another, so a getter wired to the wrong field
  // of the rule is noticed.
  int32_t t = kCondCellIs, o = kCondOpNone, pr = 3, rk = 5, dxf = 2, sd = 1;
  uint8_t b = 1, pc = 1, above = 0, eq = 1, stop = 1;
  bool hasPart = true;
  mutable int copied = 0;
};

TEST(CondRuleGetters, ARuleIsMadeFromEitherRecordAlike) {
  FieldGetters g;
  std::unique_ptr<xlsCondRule> rule = xlsCondRuleGetters::makeRule(g, nullptr);
  EXPECT_EQ(rule->type, kCondCellIs);
  EXPECT_EQ(rule->priority, 3);
  EXPECT_EQ(rule->rank, 5);
  EXPECT_EQ(rule->dxfIndex, 2);
  EXPECT_EQ(rule->bottom, 1);
  EXPECT_EQ(rule->percent, 1);
  EXPECT_EQ(rule->aboveAverage, 0);
  EXPECT_EQ(rule->equalAverage, 1);
  EXPECT_EQ(rule->stdDev, 1);
  EXPECT_EQ(rule->stopIfTrue, 1);
  EXPECT_TRUE(rule->text == KrString("abc"));
  EXPECT_TRUE(rule->timePeriod == KrString("today"));
  EXPECT_EQ(rule->formulas.size(), 1u);
  EXPECT_EQ(rule->colorScale, nullptr);  // no part for a cell-value rule
  EXPECT_EQ(rule->dataBar, nullptr);
  EXPECT_EQ(rule->iconSet, nullptr);
  // Each part-carrying type gets its part, and only when the record gives one.
  const int32_t types[] = {kCondColorScale, kCondDataBar, kCondIconSet};
  for (bool given : {true, false}) {
    // Six combinations in all: a part is expected only when the record gives one and only in the
    // slot of the rule's own type, the other two staying null.
    for (int32_t type : types) {
      g.t = type;
      g.hasPart = given;
      rule = xlsCondRuleGetters::makeRule(g, nullptr);
      EXPECT_EQ(rule->colorScale != nullptr, given && type == kCondColorScale) << type;
      EXPECT_EQ(rule->dataBar != nullptr, given && type == kCondDataBar) << type;
      EXPECT_EQ(rule->iconSet != nullptr, given && type == kCondIconSet) << type;
      if (rule->colorScale != nullptr) EXPECT_EQ(rule->colorScale->colours.size(), 2u);
      if (rule->dataBar != nullptr) EXPECT_EQ(rule->dataBar->gradient, 0);
      if (rule->iconSet != nullptr) EXPECT_EQ(rule->iconSet->iconSetCode, 519);
    }
  }
}

}  // namespace
