/*
 * Wraps one file handle and remembers the name it was opened under. Calls on a closed object
 * answer 0 or false without reaching the file layer. Renaming and removing work on names alone,
 * first converted to slash paths, and touch no open handle.
 */
#include "common/streams/KrFileObject.h"

#include "common/context/KrSlashPath.h"
#include "platform/BFile.h"

bool KrFileObject::open(const KrString& name, const char* mode) {
  close();
  KrFile* handle = KrFileOpen(name.latin1(), mode, 0, 1, 0);
  if (handle == nullptr) return false;
  m_handle = handle;
  // Set only on success and kept by close(), so after a failed open the object is closed but still
  // has its earlier name.
  m_name = name;
  return true;
}

void KrFileObject::close() {
  if (m_handle != nullptr) KrFileClose(m_handle);
  m_handle = nullptr;
}

int32_t KrFileObject::read(void* buffer, int32_t count) {
  return m_handle != nullptr ? KrFileRead(m_handle, buffer, count) : 0;
}

int32_t KrFileObject::write(int32_t count, const void* buffer) {
  return m_handle != nullptr ? KrFileWrite(m_handle, buffer, count) : 0;
}

bool KrFileObject::seek(int32_t origin, int32_t offset) {
  if (m_handle == nullptr) return false;
  if (origin < 0 || origin > 2) origin = 1;
  // The file layer takes offset before origin, the reverse of this method.
  return KrFileSeek(m_handle, offset, origin) == 0;
}

int32_t KrFileObject::tell() { return m_handle != nullptr ? KrFileTell(m_handle) : 0; }

int32_t KrFileObject::size() {
  if (m_handle == nullptr) return 0;
  int32_t position = KrFileTell(m_handle);
  KrFileSeek(m_handle, 0, 2);
  int32_t end = KrFileTell(m_handle);
  KrFileSeek(m_handle, position, 0);
  return end;
}

bool KrFileObject::rename(const KrString& oldName, const KrString& newName) {
  KrSlashPath from(oldName.latin1());
  KrSlashPath to(newName.latin1());
  // Both conversions must have succeeded before either path is used.
  return from.ok() && to.ok() && BRename(from.c_str(), to.c_str()) == 0;
}

int32_t KrFileObject::remove(const KrString& name) {
  KrSlashPath path(name.latin1());
  if (path.ok()) BRemove(path.c_str());
  return 1;
}
