// The typed tokens on their own: their kinds along the class path, their
// hash and equality, their text, and the number fusions the optimizing
// manager does not make.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sheet/formula/xlsCalculator.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaParser.h"
#include "sheet/formula/xlsOptimizedFormulaManager.h"
#include "sheet/formula/xlsTypedToken.h"

namespace {

// The typed token laid over position i of text's chain, parsed at A1.
std::unique_ptr<xlsTypedToken> typedOf(const std::string& text, size_t i) {
  xlsFormula f;
  xlsFormulaParser parser;
  if (parser.parse(text, 0, 0, &f) != 0) return nullptr;
  xlsOptimizedFormulaManager::optimize(&f);
  if (i >= f.typed.size() || f.typed[i] == nullptr) return nullptr;
  return f.typed[i]->clone();
}

}  // namespace

TEST(TypedTokens, AreOfTheKindsAlongTheirBasePath) {
  const struct {
    const char* text;
    size_t at;
    int32_t id;
    std::vector<int32_t> kinds;  // besides the own id, 11 and 47
    std::vector<int32_t> notKinds;
  } cases[] = {
      {"A1+B1", 1, 116, {108, 107, 15}, {17, 110, 87, 101}},
      {"A1/$B$1", 1, 112, {107, 15}, {122, 17}},
      {"SQRT(A1)", 0, 120, {113, 107, 15}, {95, 87}},
      {"A1", 0, 0, {}, {}},  // the result alone: the generic reference stays
      {"-A1*2", 0, 119, {111, 107, 15}, {79}},
      {"SQRT($A$1)", 0, 107, {15}, {17, 113}},
      {"SQRT($A$1)", 1, 95, {87}, {15, 113}},
      {"1+2", 0, 101, {}, {102, 104, 87}},
      {"\"x\"&1", 2, 78, {}, {85}},
  };
  for (const auto& c : cases) {
    std::unique_ptr<xlsTypedToken> t = typedOf(c.text, c.at);
    if (c.id == 0) {
      EXPECT_EQ(t, nullptr) << c.text;
      continue;
    }
    ASSERT_NE(t, nullptr) << c.text;
    EXPECT_EQ(t->getClassId(), c.id) << c.text;
    EXPECT_TRUE(t->isKindOf(c.id) && t->isKindOf(11) && t->isKindOf(47)) << c.text;
    for (int32_t k : c.kinds) EXPECT_TRUE(t->isKindOf(k)) << c.text << " kind " << k;
    for (int32_t k : c.notKinds) EXPECT_FALSE(t->isKindOf(k)) << c.text << " not kind " << k;
  }
  // The number fusions, which the manager does not make, sit under the number constant.
  xlsNumberFusionToken div(kPtgDiv, 2, 0);
  EXPECT_EQ(div.getClassId(), 102);
  EXPECT_TRUE(div.isKindOf(101) && div.isKindOf(11));
  EXPECT_EQ(xlsNumberFusionToken(kPtgAdd, 2, 0).getClassId(), 104);
}

TEST(TypedTokens, HashAndEqualityFollowTheirPayload) {
  // Text: h = tag x 128 + 0x17, then each unit from the last: h x 31 + unit
  // (0 for a unit above one byte).
  auto ab = xlsConstantToken::makeText("ab", 2);
  EXPECT_EQ(ab->hashCode(), ((2 * 128 + 0x17) * 31 + 'b') * 31 + 'a');
  auto wide = xlsConstantToken::makeText("a\xD0\x96", 2);  // a, U+0416
  EXPECT_EQ(wide->hashCode(), ((2 * 128 + 0x17) * 31 + 0) * 31 + 'a');
  EXPECT_TRUE(ab->isEqual(*ab->clone()));
  EXPECT_FALSE(ab->isEqual(*xlsConstantToken::makeText("ab", 3)));  // another tag
  EXPECT_FALSE(ab->isEqual(*xlsConstantToken::makeText("ba", 2)));
  // Numbers: (tag x 128 + 0x1F) x 31 + the number truncated.
  EXPECT_EQ(xlsConstantToken::makeNumber(2.7, 1)->hashCode(), (128 + 0x1F) * 31 + 2);
  EXPECT_EQ(xlsConstantToken::makeNumber(-2.7, 1)->hashCode(), (128 + 0x1F) * 31 - 2);
  EXPECT_FALSE(
      xlsConstantToken::makeNumber(2.7, 1)->isEqual(*xlsConstantToken::makeNumber(2.5, 1)));
  // A number fusion folds in its operator.
  EXPECT_EQ(xlsNumberFusionToken(kPtgMul, 3, 0).hashCode(), (0x1F * 31 + 3) * 31 + kPtgMul);
  EXPECT_FALSE(xlsNumberFusionToken(kPtgMul, 3, 0).isEqual(xlsNumberFusionToken(kPtgAdd, 3, 0)));
  // A value reference: ((code + tag x 128) x 31 + row) x 31 + column; two
  // that differ only in their relative flags hash alike and still differ.
  xlsValueRefToken rel(4, 2, true, true, 0), abs(4, 2, false, false, 0);
  EXPECT_EQ(rel.hashCode(), (0x44 * 31 + 4) * 31 + 2);
  EXPECT_EQ(rel.hashCode(), abs.hashCode());
  EXPECT_FALSE(rel.isEqual(abs));
  EXPECT_TRUE(rel.isEqual(*rel.clone()));
  // A reference fusion starts from the reference's hash.
  std::unique_ptr<xlsTypedToken> sum = typedOf("A1+C5", 1), dif = typedOf("A1-C5", 1);
  ASSERT_TRUE(sum && dif);
  const int32_t head = 0x44 + sum->getTag() * 128;  // the formula's tag
  EXPECT_EQ(sum->hashCode(), ((head * 31 + 4) * 31 + 2) * 31 + kPtgAdd);
  EXPECT_FALSE(sum->isEqual(*dif));
  EXPECT_TRUE(sum->isEqual(*sum->clone()));
}

TEST(TypedTokens, RenderAsTheTokensTheyStandFor) {
  std::string out;
  xlsConstantToken::makeText("a\"b", 0)->toText(&out, 0, 0);
  EXPECT_EQ(out, "\"a\"\"b\"");  // the quote doubled
  const struct {
    const char* text;
    size_t at;
    const char* rendered;
  } cases[] = {
      {"A1+B1", 1, "+B1"},    {"-$C$3", 0, "-$C$3"},   {"SQRT(B2)", 0, "SQRT(B2)"},
      {"1.5+TRUE", 0, "1.5"}, {"1.5+TRUE", 1, "TRUE"}, {"#N/A&1", 0, "#N/A"},
      {"1<>2", 2, "<>"},      {"ABS(2)", 1, "ABS"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<xlsTypedToken> t = typedOf(c.text, c.at);
    ASSERT_NE(t, nullptr) << c.text;
    out.clear();
    t->toText(&out, 0, 0);
    EXPECT_EQ(out, c.rendered) << c.text;
  }
  // Relative references move with the cell they are shown at.
  out.clear();
  typedOf("A1+B1", 1)->toText(&out, 2, 1);
  EXPECT_EQ(out, "+C3");
}

TEST(TypedTokens, NumberFusionsApplyTheConstantToTheTop) {
  const struct {
    uint8_t op;
    double constant;
    const char* top;  // the operand below, as formula text
    const char* want;
  } cases[] = {
      {kPtgDiv, 2, "6", "3"},           {kPtgDiv, 0, "6", "#DIV/0!"}, {kPtgSub, 1, "\"4\"", "3"},
      {kPtgMul, 2, "\"x\"", "#VALUE!"}, {kPtgAdd, 1, "#N/A", "#N/A"}, {kPtgAdd, 1, "TRUE", "2"},
      {kPtgMul, 1e308, "10", "#NUM!"},
  };
  xlsFormulaParser parser;
  for (const auto& c : cases) {
    xlsFormula below;
    ASSERT_EQ(parser.parse(c.top, 0, 0, &below), 0) << c.top;
    xlsCalculator calc(nullptr);
    xlsOperand r;
    calc.evaluate(below, 0, 0, &r);
    calc.push(r);
    xlsNumberFusionToken t(c.op, c.constant, 0);
    xlsFormula chain;  // the fusion stands for a constant and an operator
    chain.tokens.resize(2);
    EXPECT_EQ(t.evaluate(calc, chain, 0), 2u);
    ASSERT_EQ(calc.getDepth(), 1u);
    const xlsOperand& v = *calc.top();
    std::string got = v.type == xlsOperand::kError ? errorText(static_cast<int32_t>(v.number))
                                                   : numberText(v.number);
    EXPECT_EQ(got, c.want) << c.top << " op " << int(c.op);
  }
}
