/*
 * Builds a formula's reverse Polish token chain from operands, operators and calls, and wires the
 * jumps by which IF and CHOOSE pass over choices. beginFormula must come first; the emit methods
 * then append through appendToken, which tracks a stack of token positions and the depth the
 * calculator needs. A jump whose landing place is not yet known waits in pendingJumps_ until the
 * next token arrives or finishFormula closes the chain. finishFormula and abandon both let go of
 * the target without deleting it.
 */
#include "sheet/formula/xlsFormulaBuilder.h"

#include <new>
#include <vector>

#include "sheet/formula/functions/xlsFunctionTable.h"

void xlsFormulaBuilder::beginFormula(xlsFormula* target, int32_t baseRow, int32_t baseColumn) {
  target_ = target;
  depth_ = 0;
  if (operandStarts_.empty()) operandStarts_.resize(kInitialEntries);
  if (pendingJumps_.empty()) pendingJumps_.resize(kInitialEntries);
  operandTop_ = -1;
  jumpTop_ = -1;
  target->tokens.clear();
  target->baseRow = baseRow;
  target->baseColumn = baseColumn;
  target->peakDepth = 0;
  target->flags = 0;
}

// Grows the array when top lies past its end, by half of top but at least far enough to hold it:
// size 4 and top 4 give 6, size 1 and top 1 give 2. False means nothing was stored.
bool xlsFormulaBuilder::storeAt(std::vector<int32_t>& array, int32_t top, int32_t value) {
  if (top < 0) return false;
  const int32_t count = static_cast<int32_t>(array.size());
  if (top >= count) {
    int32_t grown = count + top / 2;
    if (grown <= top) grown = top + 1;
    try {
      array.resize(static_cast<size_t>(grown));
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  array[static_cast<size_t>(top)] = value;
  return true;
}

// The size test covers an entry that storeAt could not make room for, since operandTop_ moves up
// even then.
int32_t xlsFormulaBuilder::operandStartAt(int32_t i) const {
  if (i < 0 || i > operandTop_ || static_cast<size_t>(i) >= operandStarts_.size()) return -1;
  return operandStarts_[static_cast<size_t>(i)];
}

void xlsFormulaBuilder::appendToken(const xlsToken& token, int32_t stackDelta) {
  if (target_ == nullptr) return;
  const int32_t at = static_cast<int32_t>(target_->tokens.size());
  target_->tokens.push_back(token);
  operandTop_ += stackDelta;
  if (operandTop_ < -1) operandTop_ = -1;  // more taken than given: the parser reports it
  // The entry records the token that completed it, not its first one: after 1+2 (tokens 0, 1, 2)
  // entry 0 holds 2, the operator. Position + 1 is therefore where the following operand begins.
  if (operandTop_ >= 0) storeAt(operandStarts_, operandTop_, at);
  // The values on the calculator's stack: a jump token holds none, a call
  // leaves one for its arguments.
  if (token.code == kPtgAttr)
    ;
  else if (token.code == kPtgFuncVar)
    depth_ += 1 - token.argCount;
  else
    depth_ += stackDelta;
  if (depth_ > target_->peakDepth) target_->peakDepth = depth_;
  // Waiting jumps belong to a call that ended just before this token, so this token is their
  // landing place.
  for (int32_t k = jumpTop_; k >= 0; --k)
    landJump(pendingJumps_[static_cast<size_t>(k)], at);
  jumpTop_ = -1;
}

void xlsFormulaBuilder::pushPendingJump(int32_t position) {
  if (storeAt(pendingJumps_, jumpTop_ + 1, position)) ++jumpTop_;
}

void xlsFormulaBuilder::landJump(int32_t position, int32_t to) {
  xlsToken* t = tokenAt(static_cast<size_t>(position));
  if (t == nullptr || t->code != kPtgAttr) return;
  if (t->attr == kAttrIf) {
    // Past the call; without an else value the false branch ends there too.
    t->jumps.assign(1, to);
    // A three-argument IF already had its else target set by emitFunctionVar, which must not be
    // overwritten.
    if (t->jump < 0) t->jump = to;
  } else {
    t->jump = to;
  }
}

// The token takes a stack entry although it yields no value, so emitFunctionVar can find it at a
// fixed distance from the top.
void xlsFormulaBuilder::emitAttribute(uint8_t kind) {
  xlsToken t;
  t.code = kPtgAttr;
  t.attr = kind;
  appendToken(t, 1);
}

xlsToken* xlsFormulaBuilder::attributeAt(int32_t i, uint8_t kind) {
  const int32_t at = operandStartAt(i);
  xlsToken* t = at < 0 ? nullptr : tokenAt(static_cast<size_t>(at));
  return t != nullptr && t->code == kPtgAttr && t->attr == kind ? t : nullptr;
}

void xlsFormulaBuilder::emitOperator(uint8_t code, int32_t stackDelta) {
  xlsToken t;
  t.code = code;
  appendToken(t, stackDelta);
}

// False leaves the chain untouched: the function is unknown or the argument count is out of its
// range.
bool xlsFormulaBuilder::emitFunctionVar(int32_t index, int32_t argc, const std::string& name) {
  const xlsFunctionInfo* f = xlsFunctionTable::instance().getByIndex(index);
  if (f == nullptr || argc < f->getMinArgs() || argc > f->getParseMaxArgs()) return false;
  xlsToken call;
  call.code = kPtgFuncVar;
  call.function = static_cast<int16_t>(index);
  call.argCount = static_cast<uint16_t>(argc);
  if (index == xlsFunctionInfo::kCallByName) call.text = name;
  const int32_t top = operandTop_;
  // IF over its jump tokens: condition, IF, then-value, goto[, else-value, goto].
  if (index == 1 && (argc == 2 || argc == 3) && top - 2 * argc + 1 >= 0 &&
      (attributeAt(top - 2, kAttrGoto) != nullptr || attributeAt(top - 2, kAttrIf) != nullptr)) {
    // IF(A1,1,2) has tokens A1, IF, 1, goto, 2, goto at 0 to 5 and the call at 6. IF's jump
    // becomes 4, and its jumps[0] and both gotos get 7. With two arguments firstGoto and lastGoto
    // are the same token.
    const int32_t ifAt = operandStartAt(top - 2 * argc + 2);
    const int32_t firstGoto = operandStartAt(top - 2 * argc + 4);
    const int32_t lastGoto = operandStartAt(top);
    xlsToken* attr = attributeAt(top - 2 * argc + 2, kAttrIf);
    if (attr != nullptr && attributeAt(top, kAttrGoto) != nullptr &&
        attributeAt(top - 2 * argc + 4, kAttrGoto) != nullptr) {
      if (argc == 3) attr->jump = firstGoto + 1;  // the else value's first token
      // Takes off 2 * argc entries and leaves one. attr is written before this because the append
      // may move the tokens; the jumps are queued after it, or they would land on the call itself.
      appendToken(call, 1 - 2 * argc);
      pushPendingJump(ifAt);
      if (argc == 3) pushPendingJump(lastGoto);
      pushPendingJump(firstGoto);
      return true;
    }
  }
  // CHOOSE over its jump tokens: index, CHOOSE, then (value, goto) per choice.
  if (index == 100 && argc >= 2 && top - 2 * argc + 1 >= 0 &&
      attributeAt(top - 2 * argc + 2, kAttrChoose) != nullptr) {
    const int32_t base = top - 2 * argc + 1;  // the index value's entry, the call's afterwards
    bool wired = true;
    for (int32_t i = 1; i < argc; ++i)
      wired = wired && attributeAt(base + 2 * i + 1, kAttrGoto) != nullptr;
    if (wired) {
      xlsToken* attr = attributeAt(base + 1, kAttrChoose);
      attr->jumps.clear();
      // Each choice starts right after the CHOOSE token (i = 0) or after the previous choice's
      // goto.
      for (int32_t i = 0; i + 1 < argc; ++i)
        attr->jumps.push_back(operandStartAt(base + 2 * i + 1) + 1);
      std::vector<int32_t> jumpers;
      // Entry i = 0 is the CHOOSE token itself, whose own jump also goes past the call.
      for (int32_t i = 0; i < argc; ++i) jumpers.push_back(operandStartAt(base + 2 * i + 1));
      appendToken(call, 1 - 2 * argc);
      for (int32_t at : jumpers) pushPendingJump(at);
      return true;
    }
  }
  appendToken(call, 1 - argc);
  return true;
}

xlsToken* xlsFormulaBuilder::lastToken() {
  if (target_ == nullptr || target_->tokens.empty()) return nullptr;
  return &target_->tokens.back();
}

xlsFormula* xlsFormulaBuilder::finishFormula() {
  xlsFormula* f = target_;
  target_ = nullptr;
  if (f == nullptr || f->tokens.empty()) return nullptr;
  // Jumps of a call that ends the formula go past its end.
  target_ = f;
  const int32_t end = static_cast<int32_t>(f->tokens.size());
  for (int32_t k = jumpTop_; k >= 0; --k)
    landJump(pendingJumps_[static_cast<size_t>(k)], end);
  target_ = nullptr;
  jumpTop_ = -1;
  ++formulaCount_;
  uint16_t flags = 0;
  for (const xlsToken& t : f->tokens) {
    switch (t.code) {
      case kPtgFuncVar: {
        const xlsFunctionInfo* info = xlsFunctionTable::instance().getByIndex(t.function);
        // 5 keeps just kFlagVolatile (1) and kFlagSubtotal (4) of the function's flags.
        if (info != nullptr) flags |= static_cast<uint16_t>(info->getFlags() & 5);
        break;
      }
      case kPtgRef:
      case kPtgArea:
        flags |= xlsFormula::kFlagReferences;
        break;
      case kPtgRef3d:
      case kPtgArea3d:
        flags |= xlsFormula::kFlagReferences | xlsFormula::kFlagSheetReferences;
        break;
      case kPtgName:
        flags |= xlsFormula::kFlagNames;
        break;
      default:
        break;
    }
  }
  f->flags = flags;
  return f;
}

// Empties the half-built chain; the stacks keep their contents until beginFormula resets their
// tops.
void xlsFormulaBuilder::abandon() {
  if (target_ != nullptr) {
    target_->tokens.clear();
    target_->peakDepth = 0;
    target_->flags = 0;
  }
  target_ = nullptr;
}
