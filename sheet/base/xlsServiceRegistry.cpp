/*
 * Looks a service up with isKindOf and, on a miss, has the factory make one and keeps it for later
 * calls. The factory is shared by all registries; the services belong to one.
 */
#include "sheet/base/xlsServiceRegistry.h"

namespace {
xlsServiceFactory gFactory = nullptr;
}

void xlsServiceRegistry::installFactory(xlsServiceFactory factory) { gFactory = factory; }

xlsServiceRegistry::~xlsServiceRegistry() {
  for (int32_t i = 0; i < services_.getCount(); ++i) services_.deleteAt(i);
}

xlsObj* xlsServiceRegistry::getService(int32_t id) {
  for (int32_t i = 0; i < services_.getCount(); ++i) {
    xlsObj* s = services_.getAt(i);
    if (s != nullptr && s->isKindOf(id)) return s;
  }
  xlsObj* made = gFactory == nullptr ? nullptr : gFactory(id, owner_);
  if (made != nullptr) services_.add(made);
  return made;
}

void xlsServiceRegistry::removeService(int32_t id) {
  for (int32_t i = 0; i < services_.getCount(); ++i) {
    xlsObj* s = services_.getAt(i);
    if (s != nullptr && s->isKindOf(id)) {
      // The slot stays as a null that getService passes over, so a later request can make a new
      // service.
      services_.setAt(i, nullptr);
      return;
    }
  }
}
