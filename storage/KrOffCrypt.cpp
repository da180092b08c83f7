#include "storage/KrOffCrypt.h"

#include <unistd.h>

#include "common/context/KrSetErrorCode.h"
#include "storage/KrDecryptContext.h"
#include "storage/KrStorage.h"
#include "storage/KrStream.h"
#include "storage/OffCryptCipher.h"
#include "storage/OffCryptPrimitives_p.h"

namespace {

KrOpenDecryptedPackageFn g_openPackage = nullptr;

bool tryDefaultPassword(OffCryptCipher* cipher) {
  uint16_t units[256];
  const int32_t n = offcrypt::utf8ToUtf16(KrOffCryptDefaultPassword(), units, 256);
  const bool ok = n >= 0 && cipher->verifyPassword(units, static_cast<uint32_t>(n));
  offcrypt::wipe(units, sizeof units);
  return ok;
}

bool decrypt(KrStream* info, KrStream* data, OoxmlPackage* package) {
  KrDecryptContext* ctx = KrGetDecryptContext(0);
  if (ctx == nullptr) {
    KrSetErrorCode(-4);
    return false;
  }
  // Every open starts afresh: a decryptor left by an earlier document is dropped.
  ctx->resetDecryptor();
  OffCryptCipher* cipher = ctx->decryptor(OffCryptDetectKind(info));
  if (cipher == nullptr || !cipher->readEncryptionInfo(info) || !cipher->isSupported()) {
    KrSetErrorCode(-25);
    return false;
  }
  if (!tryDefaultPassword(cipher)) {
    if (!ctx->hasPassword()) {
      KrSetErrorCode(-5);
      return false;
    }
    if (!cipher->verifyPassword(ctx->password(), ctx->passwordLength())) {
      KrSetErrorCode(-22);
      ctx->destroy();
      return false;
    }
  }
  // The decryptor holds its keys: the password is no longer needed.
  ctx->dropPassword();
  const int fd = ctx->createPackageFile();
  if (fd < 0) {
    KrSetErrorCode(-4);
    return false;
  }
  const bool written = cipher->decryptPackage(fd, data);
  const bool closed = ::close(fd) == 0;
  ctx->setVerified(1);
  if (!written || !closed || g_openPackage == nullptr ||
      !g_openPackage(package, ctx->packagePath())) {
    ctx->removePackageFile();
    KrSetErrorCode(-4);
    return false;
  }
  return true;
}

}  // namespace

bool KrOffCrypt::openEncryptedPackage(KrStorage* storage, OoxmlPackage* package) {
  if (storage == nullptr || package == nullptr) return false;
  // Both streams are the storage's own (borrowed).
  KrStream* info = storage->openStream("EncryptionInfo");
  KrStream* data = info != nullptr ? storage->openStream("EncryptedPackage") : nullptr;
  if (info == nullptr || data == nullptr) return false;
  return decrypt(info, data, package);
}

void KrOffCrypt::setPackageOpener(KrOpenDecryptedPackageFn fn) { g_openPackage = fn; }
