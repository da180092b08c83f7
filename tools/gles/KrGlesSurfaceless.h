// A surfaceless OpenGL ES 2.0 context for the slide-show tests and the
// command-line host: Mesa's surfaceless EGL platform, an ES 2.0 context made
// current without a surface, and a framebuffer of RGBA8 colour and 16-bit
// depth that the renderer draws into. The engine itself never makes a
// context; a real host hands it its own current one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class KrGlesSurfaceless {
 public:
  KrGlesSurfaceless() = default;
  ~KrGlesSurfaceless();
  KrGlesSurfaceless(const KrGlesSurfaceless&) = delete;
  KrGlesSurfaceless& operator=(const KrGlesSurfaceless&) = delete;

  // Makes the context current with a width x height framebuffer bound;
  // false (with the reason in error()) when there is no such platform.
  bool open(int32_t width, int32_t height);
  void close();
  bool isOpen() const { return m_context != nullptr; }
  const std::string& error() const { return m_error; }

  // The framebuffer as RGBA rows, bottom row first (as glReadPixels gives).
  std::vector<uint8_t> readPixels() const;
  int32_t width() const { return m_width; }
  int32_t height() const { return m_height; }

 private:
  void* m_display = nullptr;
  void* m_context = nullptr;
  uint32_t m_framebuffer = 0;
  uint32_t m_colour = 0;
  uint32_t m_depth = 0;
  int32_t m_width = 0;
  int32_t m_height = 0;
  std::string m_error;
};
