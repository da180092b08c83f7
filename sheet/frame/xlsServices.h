// The objects the model's service registries make on request.
#pragma once

#include <cstdint>

class xlsObj;

// A new object of the class that answers `id` (owned by the caller), or
// null for an identifier no service has: 3 makes the workbook set.
xlsObj* xlsCreateService(int32_t id, void* owner);

// Makes xlsCreateService the factory of every service registry.
void xlsInstallServiceFactory();
