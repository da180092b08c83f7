// KrOffCrypt: decryption of OOXML packages kept in an OLE compound file
// ("EncryptionInfo" and "EncryptedPackage" streams): standard and agile
// encryption, the default password first, then the user's (KrDecryptContext).
#pragma once

class KrStorage;
class OoxmlPackage;

// Opens `package` on the decrypted file at `path`; installed by the package
// layer (the containers sit below it).
using KrOpenDecryptedPackageFn = bool (*)(OoxmlPackage* package, const char* path);

class KrOffCrypt {
 public:
  // Decrypts the storage's "EncryptedPackage" into a temporary package file
  // and opens `package` on it. False with the engine error word set: -4 the
  // package could not be written or opened, -5 no password, -22 wrong
  // password (the decryption context is gone then), -25 an encryption that
  // cannot be handled. Without either stream: false, the word unchanged.
  // Every failure leaves no temporary file.
  static bool openEncryptedPackage(KrStorage* storage, OoxmlPackage* package);

  static void setPackageOpener(KrOpenDecryptedPackageFn fn);
};
