// The service registry of an owner object (the workbook, the drawing
// context): service objects found by class identifier and made on first
// request by the factory the sheet frame installs.
#pragma once

#include <cstdint>

#include "sheet/base/xlsCollection.h"

// Makes the service of an identifier (owned by the registry), or null.
using xlsServiceFactory = xlsObj* (*)(int32_t id, void* owner);

class xlsServiceRegistry {
 public:
  explicit xlsServiceRegistry(void* owner) : owner_(owner) {}
  ~xlsServiceRegistry();
  // The frame's factory; without one no service is made.
  static void installFactory(xlsServiceFactory factory);
  // The first service whose isKindOf(id) holds, else a new one from the factory.
  xlsObj* getService(int32_t id);
  // Forgets the first matching service (it is not deleted here).
  void removeService(int32_t id);

 private:
  void* owner_;  // borrowed
  xlsCollection services_;
};
