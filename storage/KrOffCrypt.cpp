#include "storage/KrOffCrypt.h"

#include "common/KrSetErrorCode.h"

bool KrOffCrypt::openEncryptedPackage(KrStorage* storage, OoxmlPackage* package) {
  (void)storage;
  (void)package;
  KrSetErrorCode(-25);
  return false;
}
