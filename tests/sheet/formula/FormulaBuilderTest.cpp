// The formula builder's work state: the operand starts a call reads its
// arguments from, the jumps of IF and CHOOSE wired when their call comes and
// landed on the token after it, and the text buffers formulas render on.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaBuilder.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/formula/xlsFormulaParser.h"
#include "sheet/book/xlsBook.h"

namespace {

// The jump tokens of a chain: "position:kind>jump[jumps]" for each, kind I
// (IF), C (CHOOSE) or G (goto).
std::string Jumps(const xlsFormula& f) {
  std::string out;
  for (size_t i = 0; i < f.tokens.size(); ++i) {
    const xlsToken& t = f.tokens[i];
    if (t.code != kPtgAttr) continue;
    if (!out.empty()) out += ' ';
    out += std::to_string(i) + ':';
    out += t.attr == kAttrIf ? 'I' : t.attr == kAttrChoose ? 'C' : 'G';
    out += '>' + std::to_string(t.jump);
    if (!t.jumps.empty()) {
      out += '[';
      for (size_t k = 0; k < t.jumps.size(); ++k)
        out += (k ? "," : "") + std::to_string(t.jumps[k]);
      out += ']';
    }
  }
  return out;
}

}  // namespace

TEST(FormulaBuilder, JumpsLandOnTheTokenAfterTheirCall) {
  struct Case {
    const char* text;
    const char* jumps;
  };
  const Case cases[] = {
      // A1, IF, 1, goto, 2, goto, IF(), 3, +: the IF jumps to its else value
      // and past the call, both gotos to the 3 that follows the call.
      {"IF(A1,1,2)+3", "1:I>4[7] 3:G>7 5:G>7"},
      // Without an else value the false branch ends past the call too; at the
      // end of the formula "past the call" is past the last token.
      {"IF(A1,1)", "1:I>5[5] 3:G>5"},
      // CHOOSE: the first token of each choice, and past the call.
      {"CHOOSE(2,\"a\",\"b\",\"c\")", "1:C>9[2,4,6] 3:G>9 5:G>9 7:G>9"},
      // The inner IF's gotos land on the outer IF's goto that follows it.
      {"IF(A1,IF(B1,1,2),3)", "1:I>10[13] 3:I>6[9] 5:G>9 7:G>9 9:G>13 11:G>13"},
      {"CHOOSE(1,IF(A1,2),4)*2", "1:C>11[2,8] 3:I>7[7] 5:G>7 7:G>11 9:G>11"},
      // Calls without jumps leave none pending.
      {"SUM(IF(A1,1,2),3)", "1:I>4[7] 3:G>7 5:G>7"},
  };
  xlsFormulaParser parser;
  for (const Case& c : cases) {
    xlsFormula f;
    ASSERT_EQ(parser.parse(c.text, 0, 0, &f), 0) << c.text;
    EXPECT_EQ(Jumps(f), c.jumps) << c.text;
    EXPECT_EQ(parser.getBuilder().pendingJumpCount(), 0) << c.text;
    EXPECT_EQ(f.toText(), c.text);
  }
}

TEST(FormulaBuilder, OperandStartsGrowWithoutLosingEntries) {
  xlsFormula f;
  xlsFormulaBuilder builder;
  builder.beginFormula(&f, 0, 0);
  EXPECT_EQ(builder.operandEntryCount(), xlsFormulaBuilder::kInitialEntries);
  EXPECT_EQ(builder.operandTop(), -1);
  xlsToken one;
  one.code = kPtgNum;
  one.number = 1;
  for (int i = 0; i < 40; ++i) builder.appendToken(one, 1);
  EXPECT_EQ(builder.operandTop(), 39);
  EXPECT_GE(builder.operandEntryCount(), 40);
  for (int32_t i = 0; i < 40; ++i) EXPECT_EQ(builder.operandStartAt(i), i) << i;
  EXPECT_EQ(builder.operandStartAt(40), -1);
  for (int i = 0; i < 39; ++i) builder.emitOperator(kPtgAdd, -1);
  EXPECT_EQ(builder.operandTop(), 0);
  EXPECT_EQ(builder.operandStartAt(0), 78);  // the last addition stands for the whole sum
  ASSERT_EQ(builder.finishFormula(), &f);
  EXPECT_EQ(f.peakDepth, 40);
  EXPECT_EQ(builder.getFormulaCount(), 1);

  // Nothing built: no formula, and nothing counted.
  xlsFormula empty;
  builder.beginFormula(&empty, 0, 0);
  EXPECT_EQ(builder.finishFormula(), nullptr);
  EXPECT_EQ(builder.getFormulaCount(), 1);

  // Released work arrays come back at the next formula.
  builder.releaseWork();
  EXPECT_EQ(builder.operandEntryCount(), 0);
  builder.beginFormula(&f, 0, 0);
  EXPECT_EQ(builder.operandEntryCount(), xlsFormulaBuilder::kInitialEntries);
  EXPECT_EQ(builder.jumpEntryCount(), xlsFormulaBuilder::kInitialEntries);
}

TEST(FormulaBuilder, CallsWithoutTheirJumpTokensAreLeftPlain) {
  // An IF or CHOOSE whose arguments carry no jump tokens (as a decoded
  // stream that dropped them) is appended as a plain call: no jump is wired
  // into its arguments and none is left pending.
  struct Case {
    int32_t index, argc;
  };
  const Case cases[] = {{1, 3}, {1, 2}, {100, 3}};
  for (const Case& c : cases) {
    xlsFormula f;
    xlsFormulaBuilder builder;
    builder.beginFormula(&f, 0, 0);
    xlsToken v;
    v.code = kPtgNum;
    for (int32_t i = 0; i < 2 * c.argc; ++i)
      builder.appendToken(v, 1);  // more entries than arguments
    ASSERT_TRUE(builder.emitFunctionVar(c.index, c.argc, std::string()));
    EXPECT_EQ(builder.operandTop(), c.argc) << c.index;  // 2 argc entries, less argc - 1
    EXPECT_EQ(builder.pendingJumpCount(), 0) << c.index;
    EXPECT_EQ(Jumps(*builder.finishFormula()), "") << c.index;
  }
  // A wrong argument count emits nothing.
  xlsFormula f;
  xlsFormulaBuilder builder;
  builder.beginFormula(&f, 0, 0);
  EXPECT_FALSE(builder.emitFunctionVar(1, 4, std::string()));
  EXPECT_EQ(builder.tokenCount(), 0u);
}

TEST(FormulaTextStack, TheManagerLendsItsBuffersToEachText) {
  xlsBook book(nullptr, false, false);
  book.reset(true);
  auto* manager = static_cast<xlsFormulaManager*>(book.getFormulaContext());
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->getTextStack(), nullptr);  // made at the first text
  auto compile = [&](const std::string& text) {
    int16_t error = -1;
    const xlsFormula* f = manager->compileFormula(&book, 0, 0, 0, text, &error);
    EXPECT_EQ(error, 0) << text;
    return f;
  };
  std::string deep = "1";
  for (int i = 0; i < 120; ++i) deep = "2+(" + deep + ")";
  // Each text starts on clean buffers, whatever the one before left: a long
  // text, a call without arguments on a fresh entry, a deep chain beyond
  // the buffers, a call by name.
  const char* texts[] = {"SUM(A1:B2,\"a long text to leave behind\",C3)*4",
                         "PI()",
                         "1+2",
                         "IF(A1,NOW(),TODAY())",
                         "ZZFUNC(1,2)&\"x\"",
                         "-A1%"};
  for (int round = 0; round < 2; ++round) {
    for (const char* text : texts) {
      const xlsFormula* f = compile(text);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(manager->formulaToText(f, 0, 0), text);
      ASSERT_NE(manager->getTextStack(), nullptr);
      EXPECT_EQ(manager->getTextStack()->size(), xlsFormulaTextFrame::kTextStackEntries);
    }
    const xlsFormula* f = compile(deep);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(manager->formulaToText(f, 0, 0), deep);
    // The entries a deep chain added are its own: the stack keeps its size.
    EXPECT_EQ(manager->getTextStack()->size(), xlsFormulaTextFrame::kTextStackEntries);
  }
  // Relative references are shown from the cell asked for.
  EXPECT_EQ(manager->formulaToText(compile("A1+$B$2"), 3, 2), "C4+$B$2");
  // The buffers go with the other work objects; the next text makes them again.
  manager->recalcAll(book.getBookSet());
  EXPECT_EQ(manager->getTextStack(), nullptr);
  EXPECT_EQ(manager->getBuilder().operandEntryCount(), 0);
  EXPECT_EQ(manager->formulaToText(compile("IF(A1,1,2)"), 0, 0), "IF(A1,1,2)");
  EXPECT_NE(manager->getTextStack(), nullptr);
}
