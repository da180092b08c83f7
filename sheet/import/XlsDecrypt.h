// Deciphering an encrypted workbook stream: the FILEPASS parameters, the
// password check (the default password first, then the user's) and the
// plain copy of the stream. Record headers are never enciphered, nor the
// BOF, FILEPASS, INTERFACEHDR and a few sharing records, nor a BOUNDSHEET's
// stream position; every other data byte is. The RC4 key stream stays
// aligned with stream offsets (1,024-byte blocks); the XOR array index of a
// record's first byte is (its stream offset + the record length) mod 16.
#pragma once

#include <cstdint>
#include <vector>

struct XlsFilePass {
  int32_t method = 0;  // 1 XOR obfuscation, 2 RC4
  uint16_t xorKey = 0, xorVerifier = 0;
  uint8_t salt[16] = {};
  uint8_t verifier[16] = {};
  uint8_t verifierHash[16] = {};
};

// Checks a password (UTF-16 units, `length` of them) against the
// parameters: a password of 0 or 16 and more characters never matches.
bool XlsPasswordMatches(const XlsFilePass& params, const uint16_t* password, uint32_t length);

// Deciphers `stream` in place: 1 on success; -5 when the default password
// does not open it and no password was given, -22 for a wrong password, -4
// when the cipher cannot be set up. The user's password comes from the
// engine's decryption context; it is never copied beyond this call.
int32_t XlsDecipherStream(std::vector<uint8_t>* stream, bool biff8, const XlsFilePass& params);

// Deciphers with a known password (tests, tools): 1, or -22.
int32_t XlsDecipherStreamWith(std::vector<uint8_t>* stream, bool biff8, const XlsFilePass& params,
                              const uint16_t* password, uint32_t length);
