// Security handlers named by a trailer's Encrypt dictionary. Only the
// standard handler exists: it reads the dictionary, checks the passwords
// and derives the file key that the cross-reference table then holds.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfObject.h"
#include "pdf/parse/PdfParser.h"

class PdfDocument;
class PdfString;

struct PdfAuthData : PdfHeapObject {
  PdfString* ownerPassword;  // owned, may be null
  PdfString* userPassword;   // owned, may be null
};

class PdfSecurityHandler : public PdfHeapObject {
 public:
  // A handler for a dictionary whose Filter is /Standard, else null.
  static PdfSecurityHandler* make(PdfDocument* doc, PdfObject* encryptDictObj);
  explicit PdfSecurityHandler(PdfDocument* doc) : doc(doc) {}
  virtual ~PdfSecurityHandler() = default;
  PdfSecurityHandler(const PdfSecurityHandler&) = delete;
  PdfSecurityHandler& operator=(const PdfSecurityHandler&) = delete;

  // True when the passwords (either may be null) open the file.
  bool checkEncryption(const PdfString* ownerPassword, const PdfString* userPassword);

  virtual PdfAuthData* makeAuthData(const PdfString* ownerPassword,
                                    const PdfString* userPassword) = 0;
  virtual PdfAuthData* getAuthData() = 0;
  virtual void freeAuthData(PdfAuthData* authData) = 0;
  virtual bool authorize(PdfAuthData* authData) = 0;
  virtual int32_t getPermissionFlags() = 0;
  virtual bool getOwnerPasswordOk() = 0;
  virtual const uint8_t* getFileKey() = 0;
  virtual int32_t getFileKeyLength() = 0;
  virtual int32_t getEncVersion() = 0;
  virtual int32_t getEncRevision() = 0;
  virtual PdfCryptAlgorithm getEncAlgorithm() = 0;
  // True when strings and streams are stored in the clear (the "Identity"
  // crypt filter): the passwords are checked, nothing is decrypted.
  virtual bool hasIdentityFilters() { return false; }

 protected:
  PdfDocument* doc;  // borrowed
};

class PdfStandardSecurityHandler : public PdfSecurityHandler {
 public:
  PdfStandardSecurityHandler(PdfDocument* doc, PdfObject* encryptDictObj);
  ~PdfStandardSecurityHandler() override;

  bool isOk() const { return ok; }
  PdfAuthData* makeAuthData(const PdfString* ownerPassword, const PdfString* userPassword) override;
  PdfAuthData* getAuthData() override { return nullptr; }
  void freeAuthData(PdfAuthData* authData) override;
  bool authorize(PdfAuthData* authData) override;
  int32_t getPermissionFlags() override { return permFlags; }
  bool getOwnerPasswordOk() override { return ownerPasswordOk; }
  const uint8_t* getFileKey() override { return fileKey; }
  int32_t getFileKeyLength() override { return fileKeyLength; }
  int32_t getEncVersion() override { return encVersion; }
  int32_t getEncRevision() override { return encRevision; }
  PdfCryptAlgorithm getEncAlgorithm() override { return encAlgorithm; }
  bool hasIdentityFilters() override { return identityFilters; }

 private:
  int32_t permFlags;
  bool ownerPasswordOk;
  uint8_t fileKey[32];
  int32_t fileKeyLength;
  int32_t encVersion;
  int32_t encRevision;
  bool encryptMetadata;
  PdfCryptAlgorithm encAlgorithm;
  PdfString* ownerKey;
  PdfString* userKey;
  PdfString* ownerEnc;
  PdfString* userEnc;
  PdfString* fileID;
  bool identityFilters;
  bool ok;
};
