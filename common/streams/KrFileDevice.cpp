/*
 * Implements the device interface over one file handle, which open() takes and close() clears.
 * Reads, writes and seeks pass the handle on without testing it, so open() must have answered 1
 * first. The unit methods go through the byte calls, two bytes at a time, and answer bytes, not
 * units.
 */
#include "common/streams/KrFileDevice.h"

#include "common/streams/KrStreamIO.h"

int32_t KrFileDevice::open(const char* mode, int32_t flag) {
  // Gives back a handle still held from an earlier open, which the assignment below would lose.
  close();
  m_pFile = KrFileOpen(m_name.latin1(), mode, flag, 1, 0);
  return m_pFile != nullptr ? 1 : 0;
}

void KrFileDevice::close() {
  if (m_pFile != nullptr) KrFileClose(m_pFile);
  m_pFile = nullptr;
}

int32_t KrFileDevice::finish() {
  close();
  return 0;
}

int32_t KrFileDevice::size() {
  if (m_pFile == nullptr) return 0;
  int32_t position = KrFileTell(m_pFile);
  KrFileSeek(m_pFile, 0, 2);
  int32_t end = KrFileTell(m_pFile);
  KrFileSeek(m_pFile, position, 0);
  return end > 0 ? end : 0;
}

int32_t KrFileDevice::readBlock(void* buffer, int32_t n) { return KrFileRead(m_pFile, buffer, n); }

int32_t KrFileDevice::readUnits(uint16_t* buffer, int32_t n) {
  if (n < 1 || buffer == nullptr) return 0;
  int32_t units = 0;
  for (; units < n; ++units) {
    uint8_t bytes[2];
    // With five bytes left, two units are read and 4 is answered; the odd byte is not stored.
    if (readBlock(bytes, 2) != 2) break;  // short file: report what was read
    buffer[units] = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
  }
  return 2 * units;
}

int32_t KrFileDevice::writeBlock(const void* buffer, int32_t n) {
  return KrFileWrite(m_pFile, buffer, n);
}

int32_t KrFileDevice::writeUnits(const uint16_t* buffer, int32_t n) {
  if (n < 1 || buffer == nullptr) return 0;
  int32_t written = 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t w = KrWriteU16(this, buffer[i]);
    // A short write still adds its bytes to the answer before the loop stops.
    written += w;
    if (w != 2) break;
  }
  return written;
}

int32_t KrFileDevice::seek(int32_t position) {
  KrFileSeek(m_pFile, position, 0);
  // Answers where the file really stands, which need not be the position asked for.
  return KrFileTell(m_pFile);
}

int32_t KrFileDevice::tell() { return KrFileTell(m_pFile); }
