#include "sheet/formula/xlsFormulaBuilder.h"

#include "sheet/formula/functions/xlsFunctionTable.h"

void xlsFormulaBuilder::beginFormula(xlsFormula* target, int32_t baseRow, int32_t baseColumn) {
  target_ = target;
  depth_ = 0;
  target->tokens.clear();
  target->baseRow = baseRow;
  target->baseColumn = baseColumn;
  target->peakDepth = 0;
  target->flags = 0;
}

void xlsFormulaBuilder::appendToken(const xlsToken& token, int32_t stackDelta) {
  if (target_ == nullptr) return;
  target_->tokens.push_back(token);
  depth_ += stackDelta;
  if (depth_ > target_->peakDepth) target_->peakDepth = depth_;
}

void xlsFormulaBuilder::emitOperator(uint8_t code, int32_t stackDelta) {
  xlsToken t;
  t.code = code;
  appendToken(t, stackDelta);
}

bool xlsFormulaBuilder::emitFunctionVar(int32_t index, int32_t argc, const std::string& name) {
  const xlsFunctionInfo* f = xlsFunctionTable::instance().getByIndex(index);
  if (f == nullptr || argc < f->getMinArgs() || argc > f->getParseMaxArgs()) return false;
  xlsToken call;
  call.code = kPtgFuncVar;
  call.function = static_cast<int16_t>(index);
  call.argCount = static_cast<uint16_t>(argc);
  if (index == xlsFunctionInfo::kCallByName) call.text = name;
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
  uint16_t flags = 0;
  for (const xlsToken& t : f->tokens) {
    switch (t.code) {
      case kPtgFuncVar: {
        const xlsFunctionInfo* info = xlsFunctionTable::instance().getByIndex(t.function);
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

void xlsFormulaBuilder::abandon() {
  if (target_ != nullptr) {
    target_->tokens.clear();
    target_->peakDepth = 0;
    target_->flags = 0;
  }
  target_ = nullptr;
}
