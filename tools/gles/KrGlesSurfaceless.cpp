/*
 * Sets up an OpenGL ES 2.0 context with no window or EGL surface, drawing into a framebuffer
 * object whose pixels can be read back into memory. A successful open() leaves the context current
 * on the calling thread and the framebuffer bound. Reading and closing do not make it current
 * again, so they belong on that thread while both are still in place.
 */
#include "tools/gles/KrGlesSurfaceless.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

KrGlesSurfaceless::~KrGlesSurfaceless() { close(); }

bool KrGlesSurfaceless::open(int32_t width, int32_t height) {
  close();
  if (width < 1 || height < 1) {
    m_error = "empty framebuffer";
    return false;
  }
  auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getDisplay == nullptr) {
    m_error = "no eglGetPlatformDisplayEXT";
    return false;
  }
  EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    m_error = "no surfaceless EGL display";
    return false;
  }
  m_display = display;
  eglBindAPI(EGL_OPENGL_ES_API);
  const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  // No config is needed because nothing is drawn to an EGL surface; the renderbuffers below fix
  // the colour and depth formats.
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT ||
      !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    // The context is not yet in m_context, so close() would not free it; this also covers a
    // context that was created but could not be made current.
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    m_display = nullptr;
    m_error = "no ES 2.0 context";
    return false;
  }
  m_context = context;
  glGenFramebuffers(1, &m_framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  glGenRenderbuffers(1, &m_colour);
  glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
  glGenRenderbuffers(1, &m_depth);
  glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    close();
    m_error = "incomplete framebuffer";
    return false;
  }
  // Stored only once the framebuffer is complete, so a failed open() leaves both sizes at 0.
  m_width = width;
  m_height = height;
  glViewport(0, 0, width, height);
  return true;
}

void KrGlesSurfaceless::close() {
  if (m_context != nullptr) {
    // GL names are deleted while their context is still current, hence before the unbinding below.
    if (m_framebuffer != 0) glDeleteFramebuffers(1, &m_framebuffer);
    if (m_colour != 0) glDeleteRenderbuffers(1, &m_colour);
    if (m_depth != 0) glDeleteRenderbuffers(1, &m_depth);
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_display, m_context);
  }
  // The display stays initialised for the process: terminating it unloads
  // Mesa's driver, after which its few lasting allocations could no longer
  // be told apart from the engine's by the leak checker.
  m_framebuffer = m_colour = m_depth = 0;
  m_context = nullptr;
  m_display = nullptr;
  m_width = m_height = 0;
}

std::vector<uint8_t> KrGlesSurfaceless::readPixels() const {
  // Four bytes per pixel, bottom row first: 2 by 3 gives 24 bytes. After close() the sizes are 0
  // and the result is empty.
  std::vector<uint8_t> pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4);
  if (m_context == nullptr || pixels.empty()) return pixels;
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}
