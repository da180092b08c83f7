/*
 * Builds service objects by class id for the registries; a failed allocation yields the same null
 * as an unknown id.
 */
#include "sheet/frame/xlsServices.h"

#include <new>

#include "sheet/base/xlsServiceRegistry.h"
#include "sheet/book/xlsBook.h"

xlsObj* xlsCreateService(int32_t id, void* owner) {
  switch (id) {
    case xlsBookSet::kClassId:
      return new (std::nothrow) xlsBookSet(owner);
    default:
      return nullptr;
  }
}

void xlsInstallServiceFactory() { xlsServiceRegistry::installFactory(&xlsCreateService); }
