// The one program of the slide show. The vertex shader takes positions in
// slide pixels (y up) through a 2-D scale about a point, a 3-D transform
// about a pivot and the camera term; the fragment shader samples the bound
// texture (transparent outside 0..1) and applies the colour operations of the
// effects: added colour, greyscale, colour rotation, complement, brightness
// and opacity.
#include <GLES2/gl2.h>

#include "common/context/KrHeap.h"
#include "slideshow/GlesSlideShowRenderer.h"

namespace {

// A vertex is moved by u_posoffset first, so the 2-D scale acts on the offset too, and the pivot
// is measured against the moved and scaled position. Dividing by the slide height gives x and y
// the same unit, so a rotation does not distort; the later factor height / width makes x fill the
// viewport. The pivot is added back times u_cameradist because the divide by w is still to come. A
// vertex on a pivot at x = W / 2 gets 2 * d / 2 - d = 0, the centre. The pivot is subtracted as a
// vec4, so its w has to be 0.
const char kVertexShader[] =
    "attribute vec4 a_Position;\n"
    "attribute vec2 a_texCoord;\n"
    "uniform mat4 u_MVPMatrix;\n"
    "uniform float u_fWidth;\n"
    "uniform float u_fHeight;\n"
    "uniform float u_cameradist;\n"
    "uniform vec2 u_2DScale;\n"
    "uniform vec2 u_2DScalePosition;\n"
    "uniform vec4 u_3DRotPosition;\n"
    "uniform vec3 u_posoffset;\n"
    "varying vec2 v_texCoord;\n"
    "void main() {\n"
    "  vec4 p = a_Position + vec4(u_posoffset, 0.0);\n"
    "  p.xy = (p.xy - u_2DScalePosition) * u_2DScale + u_2DScalePosition;\n"
    "  p = p - u_3DRotPosition;\n"
    "  p.xyz = p.xyz / u_fHeight;\n"
    "  p = u_MVPMatrix * p;\n"
    "  p.xy += u_3DRotPosition.xy / u_fHeight * u_cameradist;\n"
    "  p.x = p.x * u_fHeight / u_fWidth;\n"
    "  p.xy = p.xy * 2.0 - vec2(u_cameradist);\n"
    "  gl_Position = p;\n"
    "  v_texCoord = a_texCoord;\n"
    "}\n";

// Written without a default precision of its own would not compile on ES 2.0:
// the fragment shader names mediump.
const char kFragmentShader[] =
    "precision mediump float;\n"
    "uniform sampler2D u_tex0Map;\n"
    "uniform sampler2D u_tex1Map;\n"
    "uniform vec3 u_inccolour;\n"
    "uniform float u_mulcolour;\n"
    "uniform float u_alpha;\n"
    "uniform float u_blratio;\n"
    "uniform float u_bwratio;\n"
    "uniform float u_cmratio;\n"
    "uniform float u_cnratio;\n"
    "varying vec2 v_texCoord;\n"
    "float sumMinMax(float r, float g, float b) {\n"
    "  return min(r, min(g, b)) + max(r, max(g, b));\n"
    "}\n"
    "float comp(float basic, float new, float ratio) {\n"
    "  if (ratio < 0.5) return basic + (max(basic, new) - basic) * ratio * 2.0;\n"
    "  return new + (max(basic, new) - new) * (1.0 - ratio) * 2.0;\n"
    "}\n"
    "vec3 rotate(vec3 c, float ratio) {\n"
    "  return vec3(comp(c.r, c.b, ratio), comp(c.g, c.r, ratio), comp(c.b, c.g, ratio));\n"
    "}\n"
    "void main() {\n"
    "  vec4 c;\n"
    "  if (v_texCoord.x < 0.0 || v_texCoord.x > 1.0 || v_texCoord.y < 0.0 || v_texCoord.y > 1.0) "
    "{\n"
    "    c = vec4(0.0);\n"
    "  } else {\n"
    "    c = texture2D(u_tex0Map, v_texCoord);\n"
    "  }\n"
    "  c.rgb += u_inccolour;\n"
    "  if (u_bwratio > 0.0) {\n"
    "    float grey = 0.301 * c.r + 0.497 * c.g + 0.202 * c.b;\n"
    "    c.rgb = c.rgb * (1.0 - u_bwratio) + vec3(grey) * u_bwratio;\n"
    "  }\n"
    "  if (u_cmratio > 0.0) {\n"
    "    c.rgb = rotate(c.rgb, u_cmratio);\n"
    "  } else if (u_cmratio < -0.5) {\n"
    "    float k = 2.0 * (1.0 + u_cmratio);\n"
    "    c.rgb = vec3(comp(c.g, c.b, k), comp(c.b, c.r, k), comp(c.r, c.g, k));\n"
    "  } else if (u_cmratio < 0.0) {\n"
    "    c.rgb = rotate(c.rgb, 2.0 * -u_cmratio);\n"
    "  }\n"
    "  if (u_cnratio > 0.0) {\n"
    "    float s = sumMinMax(c.r, c.g, c.b);\n"
    "    c.rgb = c.rgb * (1.0 - u_cnratio) + (vec3(s) - c.rgb) * u_cnratio;\n"
    "  }\n"
    "  c.rgb *= u_mulcolour;\n"
    "  c.a *= u_alpha;\n"
    "  if (u_blratio > 0.0) {\n"
    "    vec4 t = texture2D(u_tex1Map, v_texCoord);\n"
    "    c.a = t.a;\n"
    "    c = mix(c, t, u_blratio);\n"
    "  }\n"
    "  gl_FragColor = c;\n"
    "}\n";

}  // namespace

// Returns the name of a compiled shader, which the caller then has to delete, or 0 after cleaning
// up. GL never uses 0 as a shader name, so 0 can stand for failure.
uint32_t GlesSlideShowRenderer::GlesCompileShader(uint32_t type, const char* source) {
  const GLuint shader = glCreateShader(type);
  if (shader == 0) return 0;
  // With no length array GL reads the source up to its terminating zero.
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint compiled = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled != 0) return shader;
  GLint length = 0;
  // The reported length counts the terminating zero, so a length of 1 holds no text and is skipped
  // like 0.
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  if (length > 1) {
    // The log is read and dropped: the engine has no place to show it.
    auto* log = static_cast<char*>(KrMallocOrNull(length));
    // Running out of memory here only skips the log; the failed shader is still deleted below.
    if (log != nullptr) {
      glGetShaderInfoLog(shader, length, nullptr, log);
      KrFree(log);
    }
  }
  glDeleteShader(shader);
  return 0;
}

// Needs a current GL context. The old program goes before the new one is tried, so after a false
// return there is no program at all and the three names stay -1. The new names are stored only
// once the link has succeeded; until then each failing exit deletes what it has made so far.
bool GlesSlideShowRenderer::initGLES2() {
  // A program of an earlier show is let go first: every show builds its own.
  if (m_program != -1) {
    // GL only marks an attached shader for deletion and keeps it until it is detached, so
    // detaching comes first.
    if (m_vertexShader != -1)
      glDetachShader(static_cast<GLuint>(m_program), static_cast<GLuint>(m_vertexShader));
    if (m_fragmentShader != -1)
      glDetachShader(static_cast<GLuint>(m_program), static_cast<GLuint>(m_fragmentShader));
    glDeleteProgram(static_cast<GLuint>(m_program));
    m_program = -1;
  }
  if (m_vertexShader != -1) glDeleteShader(static_cast<GLuint>(m_vertexShader));
  if (m_fragmentShader != -1) glDeleteShader(static_cast<GLuint>(m_fragmentShader));
  // With the names back at -1, a failure further down cannot leave destroy() or a second call
  // deleting names that are already gone.
  m_vertexShader = m_fragmentShader = -1;

  // Both shaders are compiled before either result is looked at, so when one fails the other may
  // exist and has to be deleted.
  const uint32_t vertex = GlesCompileShader(GL_VERTEX_SHADER, kVertexShader);
  const uint32_t fragment = GlesCompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
  // A shader that does not compile would leave a program that draws nothing
  // while the station reports success: refuse instead.
  if (vertex == 0 || fragment == 0) {
    if (vertex != 0) glDeleteShader(vertex);
    if (fragment != 0) glDeleteShader(fragment);
    return false;
  }
  const GLuint program = glCreateProgram();
  if (program == 0) {
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return false;
  }
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked == 0) {
    // A failed link still leaves both shaders attached, and the local names are the only record of
    // these objects, so all three are released here.
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    glDeleteProgram(program);
    return false;
  }
  // The members are signed so that -1 can mean "none"; GL calls cast them back to GLuint.
  m_program = static_cast<int32_t>(program);
  m_vertexShader = static_cast<int32_t>(vertex);
  m_fragmentShader = static_cast<int32_t>(fragment);

  // Locations belong to this one link and have to be fetched again whenever the program is
  // rebuilt. The strings must match the shader text exactly: a misspelt or unused name gives -1,
  // and glUniform calls silently ignore that location, so a mistake shows only as an effect that
  // does nothing.
  a_Position = glGetAttribLocation(program, "a_Position");
  a_texCoord = glGetAttribLocation(program, "a_texCoord");
  u_MVPMatrix = glGetUniformLocation(program, "u_MVPMatrix");
  u_2DScale = glGetUniformLocation(program, "u_2DScale");
  u_2DScalePosition = glGetUniformLocation(program, "u_2DScalePosition");
  u_3DRotPosition = glGetUniformLocation(program, "u_3DRotPosition");
  u_posoffset = glGetUniformLocation(program, "u_posoffset");
  u_tex0Map = glGetUniformLocation(program, "u_tex0Map");
  u_tex1Map = glGetUniformLocation(program, "u_tex1Map");
  u_alpha = glGetUniformLocation(program, "u_alpha");
  u_inccolour = glGetUniformLocation(program, "u_inccolour");
  u_blratio = glGetUniformLocation(program, "u_blratio");
  u_mulcolour = glGetUniformLocation(program, "u_mulcolour");
  u_bwratio = glGetUniformLocation(program, "u_bwratio");
  u_cmratio = glGetUniformLocation(program, "u_cmratio");
  u_cnratio = glGetUniformLocation(program, "u_cnratio");
  u_cameradist = glGetUniformLocation(program, "u_cameradist");
  u_fWidth = glGetUniformLocation(program, "u_fWidth");
  u_fHeight = glGetUniformLocation(program, "u_fHeight");

  // glUniform calls write to the program in use, so this has to come before the sizes are set.
  glUseProgram(program);
  // Linking sets sampler uniforms to 0, so u_tex0Map reads unit 0, the unit that later
  // glBindTexture calls address.
  glActiveTexture(GL_TEXTURE0);
  glUniform1f(u_fWidth, m_fWidth);
  glUniform1f(u_fHeight, m_fHeight);
  // Records the size that the program's uniforms now hold, separately from the current slide size.
  m_fProgramWidth = m_fWidth;
  m_fProgramHeight = m_fHeight;
  return true;
}
