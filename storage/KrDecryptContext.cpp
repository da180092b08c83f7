/*
 * Builds the decryptor for an encryption kind and keeps it, the password and the temporary package
 * path in a single shared context. KrGetDecryptContext makes that context on demand, and destroy()
 * clears the shared pointer before deleting it. A non-empty package path stands for a file this
 * context made, so dropping the decryptor also unlinks that file.
 */
#include "storage/KrDecryptContext.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "common/context/KrFileSystem.h"
#include "storage/KrStream.h"
#include "storage/OffCryptAgile.h"
#include "storage/OffCryptPrimitives_p.h"
#include "storage/OffCryptStandard.h"
#include "storage/PptRc4CryptoApi.h"

namespace {

KrDecryptContext* g_context = nullptr;
std::atomic<uint32_t> g_packageSerial{0};
char g_defaultPassword[256] = "VelvetSweatshop";

}  // namespace

OffCryptCipher* OffCryptNewCipher(int32_t kind) {
  switch (kind) {
    case 1:
      return new (std::nothrow) PptRc4CryptoApiCipher();
    case 3:
      return new (std::nothrow) OffCryptStandard();
    case 4:
      return new (std::nothrow) OffCryptAgile();
    default:
      return nullptr;  // 2 belongs to the XLS reader
  }
}

int32_t OffCryptDetectKind(KrStream* info) {
  uint8_t version[4];
  if (info == nullptr || info->seek(0) != 1 || info->read(version, 4) != 4) return 0;
  // Bytes 0 and 2 are the low bytes of two little-endian 16-bit numbers: 04 00 04 00 gives 4, and
  // 03 00 02 00 gives 3.
  return version[0] == 4 && version[2] == 4 ? 4 : 3;
}

KrDecryptContext::~KrDecryptContext() {
  removePackageFile();
  delete m_decryptor;
  dropPassword();
}

OffCryptCipher* KrDecryptContext::decryptor(int32_t kind) {
  // Kind 2 or an unknown kind leaves the pointer null, so a later call tries again.
  if (m_decryptor == nullptr) m_decryptor = OffCryptNewCipher(kind);
  return m_decryptor;
}

void KrDecryptContext::resetDecryptor() {
  removePackageFile();
  delete m_decryptor;
  m_decryptor = nullptr;
  m_verified = 0;
}

bool KrDecryptContext::setPassword(const char* utf8) {
  // The old password goes first, so after a failure none is set; null or empty text just clears
  // it.
  dropPassword();
  if (utf8 == nullptr || *utf8 == 0) return true;
  auto* units = static_cast<uint16_t*>(std::malloc(kKrPasswordCapacity * sizeof(uint16_t)));
  if (units == nullptr) return false;
  const int32_t n = offcrypt::utf8ToUtf16(utf8, units, kKrPasswordCapacity);
  if (n <= 0) {
    offcrypt::wipe(units, kKrPasswordCapacity * sizeof(uint16_t));
    std::free(units);
    return false;
  }
  m_password = units;
  m_passwordLength = static_cast<uint32_t>(n);
  return true;
}

void KrDecryptContext::dropPassword() {
  if (m_password != nullptr) {
    offcrypt::wipe(m_password, kKrPasswordCapacity * sizeof(uint16_t));
    std::free(m_password);
  }
  m_password = nullptr;
  m_passwordLength = 0;
}

void KrDecryptContext::setVerified(int32_t flag) {
  if (m_decryptor != nullptr && flag != 0) {
    // With a decryptor present, a nonzero flag is only a request to ask it; its own answer is
    // stored.
    m_verified = m_decryptor->isPasswordVerified() ? 1 : 0;
  } else {
    m_verified = flag != 0 ? 1 : 0;
  }
}

int KrDecryptContext::createPackageFile() {
  removePackageFile();
  const char* dir = KrGetTempDir();
  if (dir == nullptr || *dir == 0) return -1;
  size_t dirLength = strlen(dir);
  while (dirLength > 1 && dir[dirLength - 1] == '/') --dirLength;
  for (int attempt = 0; attempt < 64; ++attempt) {
    const uint32_t serial = g_packageSerial.fetch_add(1) + 1;
    const int n =
        std::snprintf(m_packagePath, sizeof m_packagePath, "%.*s/DecryptedPackage-%u.krzip",
                      static_cast<int>(dirLength), dir, static_cast<unsigned>(serial));
    if (n <= 0 || static_cast<size_t>(n) >= sizeof m_packagePath) break;
    const int fd = ::open(m_packagePath, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd >= 0) return fd;
    // O_EXCL fails on a name already taken, and the next serial is tried; any other error ends the
    // loop.
    if (errno != EEXIST) break;
  }
  // Cleared so that removePackageFile cannot unlink a file this context did not make.
  m_packagePath[0] = 0;
  return -1;
}

void KrDecryptContext::removePackageFile() {
  if (m_packagePath[0] != 0) ::unlink(m_packagePath);
  m_packagePath[0] = 0;
}

void KrDecryptContext::destroy() {
  if (g_context == this) g_context = nullptr;
  delete this;
}

KrDecryptContext* KrGetDecryptContext(int32_t lookupOnly) {
  if (g_context == nullptr && lookupOnly == 0) g_context = new (std::nothrow) KrDecryptContext();
  return g_context;
}

void KrDestroyDecryptContext() {
  if (g_context != nullptr) g_context->destroy();
}

void KrOffCryptSetDefaultPassword(const char* utf8) {
  if (utf8 == nullptr) return;
  const size_t n = strlen(utf8);
  // The text and its terminator must fit in 256 bytes; the old setting is wiped first, so no tail
  // of a longer one remains.
  if (n >= sizeof g_defaultPassword) return;
  offcrypt::wipe(g_defaultPassword, sizeof g_defaultPassword);
  memcpy(g_defaultPassword, utf8, n + 1);
}

const char* KrOffCryptDefaultPassword() { return g_defaultPassword; }
