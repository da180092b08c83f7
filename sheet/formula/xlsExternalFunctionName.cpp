/*
 * Binds a stored name to a defined name of the owner's workbook or to an add-in function, as the
 * owner's resolution mode decides. setName stores the name and flag and resolves at once. A copy
 * has no defined name until it is resolved again.
 */
#include "sheet/formula/xlsExternalFunctionName.h"

#include "sheet/formula/functions/xlsFunctionTable.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsSupBook.h"
#include "sheet/book/xlsBook.h"
#include "sheet/notes/xlsName.h"

xlsObj* xlsExternalFunctionName::clone(void* context) const {
  auto* copy = new xlsExternalFunctionName();
  copy->copyFrom(this, context);
  return copy;
}

void xlsExternalFunctionName::copyFrom(const xlsObj* source, void* context) {
  const auto* o = static_cast<const xlsExternalFunctionName*>(source);
  if (o == nullptr || o == this) return;
  flag_ = o->flag_;
  name_ = o->name_;
  definedName_ = nullptr;
  reserved.reset(o->reserved != nullptr ? o->reserved->clone(context) : nullptr);
}

int32_t xlsExternalFunctionName::compareTo(const xlsObj* other) const {
  const auto* o = static_cast<const xlsExternalFunctionName*>(other);
  if (o == nullptr || o->name_ != name_) return 1;
  // Any nonzero result means different, not an order: flags 1 and 3 give 2.
  return flag_ ^ o->flag_;
}

void xlsExternalFunctionName::setName(const std::string& name, uint8_t flag, xlsSupBook* owner) {
  name_ = name;
  flag_ = flag;
  resolve(owner);
}

void xlsExternalFunctionName::resolve(xlsSupBook* owner) {
  if (owner == nullptr) return;
  if (owner->resolutionMode == 0) {
    xlsBook* book = owner->getBook();
    definedName_ = book != nullptr ? book->findName(utf8ToKrString(name_.data(), name_.size()), -1)
                                   : nullptr;
    return;
  }
  xlsFunctionTable& table = xlsFunctionTable::instance();
  addIn_ = table.findAddIn(name_.data(), name_.size());
  if (addIn_ == nullptr && owner->lookupFlag == 0) {
    // Set before the repeated lookup, so while the flag stays set later misses under this owner
    // search the table once, not twice.
    owner->lookupFlag = 1;
    addIn_ = table.findAddIn(name_.data(), name_.size());
  }
}
