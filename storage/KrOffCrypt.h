// KrOffCrypt: decryption of OOXML packages kept in an OLE compound file
// ("EncryptionInfo" and "EncryptedPackage" streams). The decryptors are not
// built yet: every package is reported as an encryption that cannot be
// handled (error word -25).
#pragma once

class KrStorage;
class OoxmlPackage;

class KrOffCrypt {
 public:
  // Decrypts the storage's "EncryptedPackage" into a temporary package file
  // and opens `package` on it. False with the engine error word set: -5 no
  // password, -22 wrong password, -25 an encryption that cannot be handled.
  static bool openEncryptedPackage(KrStorage* storage, OoxmlPackage* package);
};
