// A path copied into slash form on the stack, so a caller's text can be
// normalised before a platform call without being changed.
#pragma once

#include <cstddef>
#include <cstring>

class KrSlashPath {
 public:
  // Longest path the engine hands to the platform (the host's clipboard
  // folder buffer is this large too).
  static constexpr size_t kCapacity = 4096;

  // A path that does not fit is refused (ok() false) rather than cut, since a
  // cut path names another file.
  explicit KrSlashPath(const char* path) {
    m_text[0] = '\0';
    if (path == nullptr) return;
    size_t n = std::strlen(path);
    if (n >= kCapacity) return;
    for (size_t i = 0; i < n; ++i) m_text[i] = path[i] == '\\' ? '/' : path[i];
    m_text[n] = '\0';
    m_ok = true;
  }

  bool ok() const { return m_ok; }
  const char* c_str() const { return m_text; }

 private:
  char m_text[kCapacity];
  bool m_ok = false;
};
