// KrDecryptContext: the engine-wide state of opening one encrypted document:
// the decryptor of its kind, the user's password (UTF-16, wiped when dropped)
// and the decrypted temporary package, removed when the context goes.
//
// The default password tried before the user's is a setting ("VelvetSweatshop"
// unless the host sets another); it is never traced or written anywhere.
#pragma once

#include <cstddef>
#include <cstdint>

class OffCryptCipher;
class KrStream;

// Decryptor kinds: 1 PPT (RC4 CryptoAPI), 2 XLS (its reader's own, none
// yet), 3 standard and 4 agile package encryption.
OffCryptCipher* OffCryptNewCipher(int32_t kind);
// 4 when "EncryptionInfo" starts with version 4.4 (agile), else 3; 0 when
// the stream is shorter than its version.
int32_t OffCryptDetectKind(KrStream* info);

constexpr uint32_t kKrPasswordCapacity = 1024;  // UTF-16 code units

class KrDecryptContext {
 public:
  ~KrDecryptContext();

  // The context's decryptor, made for `kind` on first request; later
  // requests answer the same object whatever kind they name.
  OffCryptCipher* decryptor(int32_t kind);
  // Drops the decryptor (and any temporary package) for a fresh attempt.
  void resetDecryptor();

  // Stores the user's password (UTF-8); false when it is malformed or too long.
  bool setPassword(const char* utf8);
  bool hasPassword() const { return m_password != nullptr; }
  const uint16_t* password() const { return m_password; }
  uint32_t passwordLength() const { return m_passwordLength; }
  // Wipes and frees the password.
  void dropPassword();

  void setVerified(int32_t flag);
  bool verified() const { return m_verified != 0; }

  // The temporary package: made in the engine's temporary folder, owner
  // only, under a name no other file has. The open descriptor, or -1.
  int createPackageFile();
  const char* packagePath() const { return m_packagePath[0] != 0 ? m_packagePath : nullptr; }
  void removePackageFile();

  // Removes the temporary package, destroys the decryptor and the context.
  void destroy();

 private:
  friend KrDecryptContext* KrGetDecryptContext(int32_t lookupOnly);
  KrDecryptContext() = default;

  OffCryptCipher* m_decryptor = nullptr;  // owned
  char m_packagePath[1100] = {};
  uint16_t* m_password = nullptr;  // owned, wiped before it is freed
  uint32_t m_passwordLength = 0;
  uint8_t m_verified = 0;
};

// With lookupOnly 0 makes the context when none exists; otherwise only
// answers the existing one (or null).
KrDecryptContext* KrGetDecryptContext(int32_t lookupOnly);
// Destroys the context if there is one (document close).
void KrDestroyDecryptContext();

// The default password setting (UTF-8, at most 255 bytes; null or longer
// text changes nothing). Never logged.
void KrOffCryptSetDefaultPassword(const char* utf8);
const char* KrOffCryptDefaultPassword();
