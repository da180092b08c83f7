/*
 * Reads the Encrypt dictionary once, in the constructor, and reduces its many forms to a few pairs
 * of version and revision that the key derivation is called with. The flag ok is set last, when
 * the strings needed for such a pair are there, and authorize refuses to work without it.
 * checkEncryption drives the password check: it wraps the passwords in a PdfAuthData, passes it to
 * authorize and frees it again. A successful authorize leaves the file key and the owner flag in
 * the handler, so the key is to be read after that call.
 */
#include "pdf/parse/PdfSecurityHandler.h"

#include <cstring>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfString.h"
#include "pdf/crypt/PdfDecrypt.h"
#include "pdf/parse/PdfDocument.h"
#include "pdf/parse/PdfXRef.h"

// A handler whose constructor rejected the dictionary is still returned; its authorize then
// answers false. The caller owns the result.
PdfSecurityHandler* PdfSecurityHandler::make(PdfDocument* doc, PdfObject* encryptDictObj) {
  if (!encryptDictObj->isDict()) return nullptr;
  PdfObject filter;
  encryptDictObj->dict->lookup("Filter", &filter);
  PdfSecurityHandler* h = nullptr;
  if (filter.isName("Standard")) h = new PdfStandardSecurityHandler(doc, encryptDictObj);
  filter.free();
  return h;
}

// The given passwords are tried first; with neither given, authorize gets null and tries without a
// password. After a failure getAuthData may supply up to three more attempts. The standard handler
// answers null there, so for it the loop ends at once.
bool PdfSecurityHandler::checkEncryption(const PdfString* ownerPassword,
                                         const PdfString* userPassword) {
  bool ok;
  if (ownerPassword != nullptr || userPassword != nullptr) {
    PdfAuthData* auth = makeAuthData(ownerPassword, userPassword);
    ok = authorize(auth);
    freeAuthData(auth);
  } else {
    ok = authorize(nullptr);
  }
  for (int i = 0; !ok && i < 3; ++i) {
    PdfAuthData* auth = getAuthData();
    if (auth == nullptr) break;
    ok = authorize(auth);
    freeAuthData(auth);
  }
  return ok;
}

namespace {

// The result is a new string owned by the caller, so fileID can be deleted whatever the ID looked
// like.
PdfString* CopyOf(const PdfObject& o) { return o.isString() ? o.string->copy() : new PdfString(); }

}  // namespace

PdfStandardSecurityHandler::PdfStandardSecurityHandler(PdfDocument* docA, PdfObject* encryptDictObj)
    : PdfSecurityHandler(docA),
      permFlags(0),
      ownerPasswordOk(false),
      fileKeyLength(0),
      encVersion(0),
      encRevision(0),
      encryptMetadata(true),
      encAlgorithm(cryptRC4),
      ownerKey(nullptr),
      userKey(nullptr),
      ownerEnc(nullptr),
      userEnc(nullptr),
      fileID(nullptr),
      identityFilters(false),
      ok(false) {
  std::memset(fileKey, 0, sizeof(fileKey));
  PdfDict* dict = encryptDictObj->dict;
  PdfObject v, r, p, o, u, oe, ue, len, id;
  dict->lookup("V", &v);
  dict->lookup("R", &r);
  dict->lookup("P", &p);
  dict->lookup("O", &o);
  dict->lookup("U", &u);
  dict->lookup("OE", &oe);
  dict->lookup("UE", &ue);
  dict->lookup("Length", &len);
  PdfObject* trailer = doc->getXRef()->getTrailerDict();
  if (trailer->isDict()) {
    trailer->dict->lookup("ID", &id);
  } else {
    id.initNull();
  }
  bool good = v.isInt() && r.isInt() && p.isInt() && o.isString() && u.isString();
  if (good) {
    encVersion = v.intg;
    encRevision = r.intg;
    int32_t oLen = o.string->getLength(), uLen = u.string->getLength();
    if (encRevision == 2) {
      good = oLen == 32 && uLen == 32;
    } else if (encRevision == 3 || encRevision == 4) {
      // Only the first 16 bytes of U are compared from revision 3 on; some
      // writers leave out the 16 arbitrary ones after them.
      good = oLen == 32 && uLen >= 16 && uLen <= 32;
    } else if (encRevision == 5 || encRevision == 6) {
      // Revision 6 (ISO 32000-2) is read like revision 5 with its own hash.
      good = oLen >= 48 && uLen >= 48 && oe.isString() && oe.string->getLength() == 32 &&
             ue.isString() && ue.string->getLength() == 32;
    } else {
      good = false;
    }
  }
  if (good) {
    // Length is in bits here: 128 gives 16 bytes. Revision 2 is fixed at 5 bytes (40 bits), which
    // is also the default for a missing Length.
    fileKeyLength = encRevision == 2 ? 5 : (len.isInt() ? len.intg / 8 : 5);
    // Crypt filters are followed when streams and strings name the same one. If a version 4
    // dictionary names two different filters, or a CFM not listed here, encVersion stays 4,
    // neither branch at the end accepts it and ok stays false.
    if ((encVersion == 4 || encVersion == 5) && (encRevision >= 4 && encRevision <= 6)) {
      PdfObject cf, stmF, strF;
      dict->lookup("CF", &cf);
      dict->lookup("StmF", &stmF);
      dict->lookup("StrF", &strF);
      if (cf.isDict() && stmF.isName() && strF.isName() && !std::strcmp(stmF.name, strF.name)) {
        if (!std::strcmp(stmF.name, "Identity")) {
          // Strings and streams are not encrypted. The passwords are still
          // checked with the algorithms of the revision (RC4 for 4, SHA-2
          // for 5 and 6); only the decryption is left out.
          identityFilters = true;
          // Version 4 has no branch of its own below, so it is mapped to the pair 2 and 3, which
          // also loads the file ID.
          if (encVersion == 4) {
            encVersion = 2;
            encRevision = 3;
          }
        } else {
          PdfObject filter;
          cf.dict->lookup(stmF.name, &filter);
          if (filter.isDict()) {
            PdfObject cfm, cfLen, meta;
            filter.dict->lookup("CFM", &cfm);
            filter.dict->lookup("Length", &cfLen);
            // A crypt filter Length of 40 and above is in bits.
            if (cfLen.isInt()) fileKeyLength = cfLen.intg >= 40 ? cfLen.intg / 8 : cfLen.intg;
            if (cfm.isName("V2")) {
              encVersion = 2;
              encRevision = 3;
            } else if (cfm.isName("AESV2")) {
              // AESV2 shares its key derivation with V2, hence the same pair; encAlgorithm alone
              // tells the two apart. The key length is fixed at 16 whatever the filter's Length
              // said.
              encVersion = 2;
              encRevision = 3;
              encAlgorithm = cryptAES;
              fileKeyLength = 16;
            } else if (cfm.isName("AESV3")) {
              encVersion = 5;
              // Revision 6 must survive here because makeFileKey is told the revision and 6 has a
              // different hash.
              if (encRevision != 6) encRevision = 5;
              encAlgorithm = cryptAES256;
              fileKeyLength = 32;
            }
            cfm.free();
            cfLen.free();
            filter.dict->lookup("EncryptMetadata", &meta);
            if (meta.isBool()) encryptMetadata = meta.booln != 0;
            meta.free();
          }
          filter.free();
        }
      }
      cf.free();
      stmF.free();
      strF.free();
    }
    // Read after the crypt filter's own EncryptMetadata, so a value at this level wins over that
    // one.
    PdfObject meta;
    dict->lookup("EncryptMetadata", &meta);
    if (meta.isBool()) encryptMetadata = meta.booln != 0;
    meta.free();
    permFlags = p.intg;
    ownerKey = o.string->copy();
    userKey = u.string->copy();
    while (userKey != nullptr && userKey->getLength() < 32) userKey->appendChar('\0');
    // A missing ID array does not fail the dictionary: first is then null and CopyOf turns it into
    // an empty string.
    if ((encVersion == 1 || encVersion == 2) && (encRevision == 2 || encRevision == 3)) {
      PdfObject first;
      if (id.isArray()) {
        id.array->get(0, &first);
      } else {
        first.initNull();
      }
      fileID = CopyOf(first);
      first.free();
      if (fileKeyLength < 0 || fileKeyLength > 16) fileKeyLength = 16;
      ok = ownerKey != nullptr && userKey != nullptr && fileID != nullptr;
    } else if (encVersion == 5 && (encRevision == 5 || encRevision == 6)) {
      fileID = new PdfString();
      ownerEnc = oe.string->copy();
      userEnc = ue.string->copy();
      // The length must not exceed the 32 bytes of fileKey, so a Length of 512 bits (64 bytes) is
      // brought down to 32.
      if (fileKeyLength < 0 || fileKeyLength > 32) fileKeyLength = 32;
      ok = ownerKey != nullptr && userKey != nullptr && fileID != nullptr && ownerEnc != nullptr &&
           userEnc != nullptr;
    }
  }
  v.free();
  r.free();
  p.free();
  o.free();
  u.free();
  oe.free();
  ue.free();
  len.free();
  id.free();
}

PdfStandardSecurityHandler::~PdfStandardSecurityHandler() {
  delete ownerKey;
  delete userKey;
  delete ownerEnc;
  delete userEnc;
  delete fileID;
}

// The passwords are copied, so the caller keeps its own strings and freeAuthData can delete these.
// A null result is tolerated: authorize treats it as no passwords and freeAuthData ignores it.
PdfAuthData* PdfStandardSecurityHandler::makeAuthData(const PdfString* ownerPassword,
                                                      const PdfString* userPassword) {
  PdfAuthData* a = new PdfAuthData;
  if (a == nullptr) return nullptr;
  a->ownerPassword = ownerPassword != nullptr ? ownerPassword->copy() : nullptr;
  a->userPassword = userPassword != nullptr ? userPassword->copy() : nullptr;
  return a;
}

void PdfStandardSecurityHandler::freeAuthData(PdfAuthData* authData) {
  if (authData == nullptr) return;
  delete authData->ownerPassword;
  delete authData->userPassword;
  delete authData;
}

// The test of ok comes first because it vouches for the strings passed on. ownerEnc and userEnc
// are null except for version 5. The key and the owner flag are written straight into the members.
bool PdfStandardSecurityHandler::authorize(PdfAuthData* authData) {
  if (!ok) return false;
  const PdfString* owner = authData != nullptr ? authData->ownerPassword : nullptr;
  const PdfString* user = authData != nullptr ? authData->userPassword : nullptr;
  return PdfDecrypt::makeFileKey(encVersion, encRevision, fileKeyLength, ownerKey, userKey,
                                 ownerEnc, userEnc, permFlags, fileID, owner, user, fileKey,
                                 encryptMetadata, &ownerPasswordOk);
}
