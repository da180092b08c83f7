// The object-animation station: one step of a slide's object animations.
// The background is one texture, every object of the slide one RGBA texture
// of its own size, and each animated object is drawn by the effects of its
// records in order (only its last record really draws it, at the offset the
// earlier ones left). The step shares the clock, the wait and the ending of
// station control: while m_bFrameAnimating is set, nextStation hands every
// tick to animationStep.
#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdlib>

#include "image/KrDib.h"
#include "platform/BTime.h"
#include "slideshow/GlesSlideShowRenderer.h"

namespace {

// Leaves `name` bound, so the glTexImage2D that follows fills it. No mipmaps are uploaded, and
// GLES2 samples a texture of non-power-of-two size as black unless it has a filter without mipmaps
// and clamped edges. Alignment 1 makes GL read rows back to back.
void bindForUpload(GLuint name) {
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// Accepts what the 565 converters are fed here: 16 bits per pixel and positive sizes within the GL
// limit. A null picture or one without pixels answers false, so callers need no check of their
// own.
bool uploadable(const KrDib* picture, GLint maxSize) {
  const KrBitmapInfoHeader* dib = picture != nullptr ? picture->dib() : nullptr;
  return dib != nullptr && dib->biBitCount == 16 && dib->biWidth > 0 && dib->biHeight > 0 &&
         dib->biWidth <= maxSize && dib->biHeight <= maxSize;
}

}  // namespace

// Drops everything that belongs to one slide's animation. The records, the groups that index them
// and m_pCurEntry, which points into them, have to go together, or a later step would follow stale
// references.
void GlesSlideShowRenderer::clearAnimation(bool freeTextures) {
  for (KrDib* picture : m_altPictures) delete picture;
  m_altPictures.clear();
  m_animEntries.clear();
  m_bgPicture.release();
  // Runs ahead of m_animSet.clear, because the names and their count are still needed here: two
  // textures per record, the main one and the alternative.
  if (!m_animSet.textures.empty() && m_nAnimPictures > 0) {
    glDeleteTextures(2 * m_nAnimPictures, m_animSet.textures.data());
  }
  m_animSet.clear(freeTextures);
  if (freeTextures) {
    m_nAnimPictures = 0;
    m_animUploaded.clear();
  }
  if (!m_staticSet.textures.empty()) {
    glDeleteTextures(static_cast<GLsizei>(m_staticSet.textures.size()),
                     m_staticSet.textures.data());
  }
  m_staticSet.clear(true);
  m_staticUploaded.clear();
  m_groups.clear();
  m_pCurEntry = nullptr;
}

void GlesSlideShowRenderer::prepareAnimation() {
  const int32_t height = m_pBackDib != nullptr ? m_pBackDib->biHeight : 0;
  // Turns rows counted from one edge into rows counted from the opposite one: with height 480, row
  // 0 becomes 479. The flip undoes itself when repeated, so it must run once per loaded set of
  // positions.
  for (PictureSet::Position& at : m_animSet.positions) at.y = height - at.y - 1;
  for (size_t i = 0; i < m_staticSet.positions.size(); ++i) {
    m_staticSet.positions[i].y = height - m_staticSet.positions[i].y - 1;
    // A zero Duration would make drawEntry jump from progress 0 straight to 1, so such a record is
    // given a default length.
    if (i < m_animEntries.size() && m_animEntries[i].Duration == 0) {
      m_animEntries[i].Duration = i == 0 ? 1000 : 800;
    }
  }
}

// Gathers the record indexes by target: targets A, B, A give the groups {0, 2} and {1}. Groups
// follow first appearance and the indexes inside a group ascend, so back() is the largest;
// animationStep uses that for its range check.
void GlesSlideShowRenderer::buildGroups() {
  m_groups.clear();
  // A record's key is its target object when it names one (each member of
  // an animated group is its own object), else its target's shape id.
  auto sameTarget = [](const SlideAnimationItem& a, const SlideAnimationItem& b) {
    // A record with an object never matches one without, even when their shape ids are equal.
    if (a.Frame != nullptr || b.Frame != nullptr) return a.Frame == b.Frame;
    return a.TargetId == b.TargetId;
  };
  for (size_t i = 0; i < m_animEntries.size(); ++i) {
    auto group = std::find_if(m_groups.begin(), m_groups.end(), [&](const std::vector<int32_t>& g) {
      // Comparing with the first member is enough, since all members of a group share its target.
      return sameTarget(m_animEntries[static_cast<size_t>(g.front())], m_animEntries[i]);
    });
    if (group == m_groups.end()) {
      m_groups.emplace_back();
      // Taken afresh from the end, because emplace_back may have moved the vector's storage and
      // invalidated the iterator.
      group = m_groups.end() - 1;
    }
    group->push_back(static_cast<int32_t>(i));
  }
}

// Grows both lists in step, so that one index names a record's main and alternative picture. The
// returned list is the member itself, for the caller to fill; a later call may reallocate it. The
// alternative pictures are deleted by clearAnimation.
std::vector<KrDib*>* GlesSlideShowRenderer::addPicturePairs(int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    m_animSet.pictures.push_back(KrDibNew());
    m_altPictures.push_back(KrDibNew());
  }
  return &m_animSet.pictures;
}

// Null for an index out of range, which the upload then records as a picture not to draw.
KrDib* GlesSlideShowRenderer::altPicture(int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < m_altPictures.size()
             ? m_altPictures[static_cast<size_t>(index)]
             : nullptr;
}

bool GlesSlideShowRenderer::needsAltPicture(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_animEntries.size()) return false;
  const SlideAnimationItem& r = m_animEntries[static_cast<size_t>(index)];
  // The types below count for PresetType 1 alone; the same numbers under another preset answer
  // false.
  if (r.PresetType != 1) return false;
  return r.Type == 69 || r.Type == 78 || r.Type == 79 || r.Type == 86 || r.Type == 87 ||
         r.Type == 92;
}

bool GlesSlideShowRenderer::isKind68Emphasis(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_animEntries.size()) return false;
  const SlideAnimationItem& r = m_animEntries[static_cast<size_t>(index)];
  return r.PresetType == 1 && r.Type == 68;
}

// Replaces the type by a random one from 1 to 50 together with a matching subtype; a draw of 5,
// for instance, gives type 6 with subtype 3. The choice is written into the record itself, so
// starting the same list again keeps it.
void GlesSlideShowRenderer::randomEntryKind(SlideAnimationItem* record) {
  const int32_t r = static_cast<int32_t>(lrand48() % 50);
  // Type 16 is the one startAnimation sends here to be replaced, so drawing it again would leave
  // the record unresolved; 63 stands in for it.
  if (r + 1 == 16) {
    record->Type = 63;
    record->Subtype = 0;
    return;
  }
  record->Type = r + 1;
  switch (record->Type) {
    case 1:
      record->Subtype = 1;
      break;
    case 6:
      record->Subtype = 3;
      break;
    case 7:
      record->Subtype = 7;
      break;
    case 8:
      record->Subtype = 17;
      break;
    case 10:
      record->Subtype = 7;
      break;
    case 11:
      record->Subtype = 1;
      break;
    case 12:
      record->Subtype = 23;
      break;
    case 32:
      record->Subtype = 11;
      break;
    case 47:
      record->Subtype = 9;
      break;
    default:
      record->Subtype = 0;
      break;
  }
}

// Stores the settings, uploads the textures, works out the total length and draws the first step
// through nextStation. When the upload fails the show is stopped and 0 returned, before the clock
// is touched.
uint8_t GlesSlideShowRenderer::startAnimation(int32_t sfType, int32_t nDuration,
                                              uint8_t bAdvanceOnClick, int32_t nAfterTime,
                                              uint8_t bAutoAdvance) {
  m_tEffect = {sfType, nDuration, bAdvanceOnClick, nAfterTime, bAutoAdvance};
  if (m_pSlideBitmap != nullptr) m_pNewDib = m_pSlideBitmap->dib();
  m_bReverse = 0;
  m_fLandingProgress = 0;
  if (!uploadAnimationTextures()) {
    stopInternal(0);
    return 0;
  }
  m_nAnimTotal = 0;
  for (SlideAnimationItem& record : m_animEntries) {
    if (record.Type == 16) randomEntryKind(&record);
    // Records may overlap, so the length is the latest end and not the sum: (delay 0, duration
    // 1000) and (delay 500, duration 800) give 1300.
    m_nAnimTotal = std::max(m_nAnimTotal, record.Delay + record.Duration);
  }
  m_nStepCount = m_nAnimTotal;
  m_nIndex = 0;
  // Read after the uploads, so the time they take does not eat into the animation.
  m_nStartTick = BGetTickCount();
  g_isFirstPlay = false;
  nextStation();
  return 1;
}

// Uploads the background, then each record's main and alternative picture, then the static
// objects. A background that cannot be used makes the whole call fail; an object that cannot is
// just marked 0 in its uploaded list and skipped when drawing.
bool GlesSlideShowRenderer::uploadAnimationTextures() {
  const KrBitmapInfoHeader* background = m_bgPicture.dib();
  // -1 means there is no background texture; it has to be caught before the cast to GLuint below.
  if (background == nullptr || background->biBitCount != 16 || m_texBack == -1) return false;
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (!uploadable(&m_bgPicture, maxSize)) return false;
  const size_t bgW = static_cast<size_t>(background->biWidth),
               bgH = static_cast<size_t>(background->biHeight);
  // Rows are sized up to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16.
  uint8_t* buffer = pixelBuffer(((bgW * 3 + 3) & ~static_cast<size_t>(3)) * bgH);
  if (buffer == nullptr) return false;
  bindForUpload(static_cast<GLuint>(m_texBack));
  convertRgb565(buffer, background, background->biWidth, background->biHeight);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, background->biWidth, background->biHeight, 0, GL_RGB,
               GL_UNSIGNED_BYTE, buffer);

  // One RGBA upload: false when the picture is never to be drawn.
  auto upload = [&](GLuint name, const KrDib* picture) {
    if (!uploadable(picture, maxSize)) return false;
    const KrBitmapInfoHeader* dib = picture->dib();
    uint8_t* rgba =
        pixelBuffer(static_cast<size_t>(dib->biWidth) * static_cast<size_t>(dib->biHeight) * 4);
    if (rgba == nullptr) return false;
    bindForUpload(name);
    convertRgb565Alpha(rgba, dib, dib->biWidth, dib->biHeight, picture->maskBits(), 255);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, dib->biWidth, dib->biHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba);
    return true;
  };

  const int32_t n = static_cast<int32_t>(m_animEntries.size());
  // The names are kept while they suffice, so m_nAnimPictures can exceed n. Main pictures start at
  // 0 and alternatives at m_nAnimPictures, not at n: with room for 5 and 3 records they use slots
  // 0 to 2 and 5 to 7.
  if (m_animSet.textures.empty() || n > m_nAnimPictures) {
    if (!m_animSet.textures.empty()) {
      glDeleteTextures(static_cast<GLsizei>(m_animSet.textures.size()), m_animSet.textures.data());
    }
    m_nAnimPictures = n;
    m_animSet.textures.assign(static_cast<size_t>(2 * n), 0);
    if (n > 0) glGenTextures(2 * n, m_animSet.textures.data());
  }
  // Reset over all slots, so those left unused by a shorter list read as not uploaded.
  m_animUploaded.assign(static_cast<size_t>(2 * m_nAnimPictures), 0);
  for (int32_t i = 0; i < n; ++i) {
    const KrDib* picture =
        static_cast<size_t>(i) < m_animSet.pictures.size() ? m_animSet.pictures[i] : nullptr;
    m_animUploaded[static_cast<size_t>(i)] =
        upload(m_animSet.textures[static_cast<size_t>(i)], picture) ? 1 : 0;
  }
  for (int32_t i = 0; i < n; ++i) {
    const size_t at = static_cast<size_t>(m_nAnimPictures + i);
    m_animUploaded[at] = upload(m_animSet.textures[at], altPicture(i)) ? 1 : 0;
  }

  if (!m_staticSet.textures.empty()) {
    glDeleteTextures(static_cast<GLsizei>(m_staticSet.textures.size()),
                     m_staticSet.textures.data());
  }
  // Sized by the objects and not by the pictures: an object without a picture still gets a slot,
  // and its flag stays 0.
  m_staticSet.textures.assign(m_staticSet.objects.size(), 0);
  m_staticUploaded.assign(m_staticSet.objects.size(), 0);
  if (!m_staticSet.textures.empty()) {
    glGenTextures(static_cast<GLsizei>(m_staticSet.textures.size()), m_staticSet.textures.data());
    for (size_t i = 0; i < m_staticSet.textures.size(); ++i) {
      const KrDib* picture = i < m_staticSet.pictures.size() ? m_staticSet.pictures[i] : nullptr;
      m_staticUploaded[i] = upload(m_staticSet.textures[i], picture) ? 1 : 0;
    }
  }
  return true;
}

// Paints back to front: the background without blending, then the slide's objects in list order.
// An object with animation records is drawn by them at its own place in that order, so it keeps
// its depth among the static ones.
uint8_t GlesSlideShowRenderer::animationStep() {
  setPosOffset(0, 0, 0);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texBack));
  drawFullSlide();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (size_t i = 0; i < m_staticSet.objects.size(); ++i) {
    // Puts the drawing state back to neutral for every object, so that the alpha, scale, colour or
    // camera of one effect does not carry over to the next object.
    m_bObjectShown = 1;
    m_fObjectOffsetX = m_fObjectOffsetY = 0;
    m_b3DCamera = 0;
    glUniform1f(u_alpha, 1);
    set2DScale(1, 1, 0, 0);
    glUniform3f(u_inccolour, 0, 0, 0);
    glUniform1f(u_cmratio, 0);
    const void* object = m_staticSet.objects[i];
    bool animated = false;
    for (const std::vector<int32_t>& group : m_groups) {
      // Groups name records by index: a list changed since they were built
      // is not read past its end.
      if (group.empty() || static_cast<size_t>(group.back()) >= m_animEntries.size()) continue;
      if (m_animEntries[static_cast<size_t>(group.front())].Frame != object) continue;
      animated = true;
      const size_t n = group.size();
      for (size_t k = 0; k < n; ++k) {
        const size_t j = static_cast<size_t>(group[k]);
        // The group's first record supplies the starting offset; later records build on what the
        // earlier ones left and must not reset it.
        if (k == 0 && j < m_animSet.positions.size()) {
          m_fObjectOffsetX = static_cast<float>(m_animSet.positions[j].x);
          m_fObjectOffsetY = static_cast<float>(m_animSet.positions[j].y);
        }
        // Earlier records run with this at 0: drawCurrentObject then takes over their offset but
        // paints nothing.
        m_bObjectShown = k == n - 1 ? 1 : 0;
        if (j < m_animSet.objects.size() && m_animSet.objects[j] == object)
          drawEntry(static_cast<int32_t>(j));
      }
    }
    if (!animated) drawStaticObject(static_cast<int32_t>(i));
  }
  glDisable(GL_BLEND);
  // Tested after drawing, so the final state reaches the screen before the show moves on. A slide
  // without groups ends at its first step.
  if (m_nIndex >= m_nAnimTotal || m_groups.empty()) {
    // A host that takes over navigation is asked to move on, and the show is then not stopped
    // here.
    if (m_bToAnimation != 0 && m_host.navigate != nullptr) {
      m_host.navigate(m_host.context, 2);
    } else {
      stopInternal(0);
    }
  }
  return 1;
}

// Makes record i the current one, derives its progress from the clock and runs its effect. The
// answer is 0 for a bad index or when there are no textures, else 1, even if nothing was painted.
uint8_t GlesSlideShowRenderer::drawEntry(int32_t i) {
  if (i < 0 || static_cast<size_t>(i) >= m_animEntries.size()) {
    m_pCurEntry = nullptr;
    return 0;
  }
  m_pCurEntry = &m_animEntries[static_cast<size_t>(i)];
  m_nCurPicture = i;
  const size_t at = static_cast<size_t>(i);
  if (at < m_animSet.positions.size()) {
    // The record's own position, kept apart from the running object offset; drawCurrentObject
    // compares against it to see whether an effect moved the object.
    m_fObjectOffset3DX = static_cast<float>(m_animSet.positions[at].x);
    m_fObjectOffset3DY = static_cast<float>(m_animSet.positions[at].y);
  }
  const KrDib* picture = at < m_animSet.pictures.size() ? m_animSet.pictures[at] : nullptr;
  // The size stays 0 by 0 without a picture, rather than keeping that of the record drawn before.
  int32_t pw = 0, ph = 0;
  if (picture != nullptr && picture->dib() != nullptr) picture->size(&pw, &ph);
  m_fObjectW = static_cast<float>(pw);
  m_fObjectH = static_cast<float>(ph);

  const SlideAnimationItem& r = *m_pCurEntry;
  const int32_t elapsed = m_nIndex - r.Delay;
  float p;
  // Avoids dividing by zero: such a record switches from 0 to 1 the moment its delay is over.
  if (r.Duration <= 0) {
    p = elapsed < 0 ? 0.0f : 1.0f;
  } else {
    // With delay 500 and duration 800, index 900 gives 400 / 800 = 0.5. The clamp holds the record
    // at 0 before its delay and at 1 after its end.
    p = static_cast<float>(elapsed) / static_cast<float>(r.Duration);
    p = std::min(std::max(p, 0.0f), 1.0f);
  }
  m_fProgress = p;
  // An exit that has played out leaves its object off the slide.
  if (r.PresetType == 3 && p >= 1.0f) return 1;
  if (m_animSet.textures.empty()) return 0;
  // Raised just for the duration of the effect, so drawing outside runObjectEffect sees it at 0.
  m_bObjectOffset = 1;
  runObjectEffect();
  m_bObjectOffset = 0;
  return 1;
}

void GlesSlideShowRenderer::drawCurrentObject(float x, float y) {
  // A position other than the record's own means the effect moved the object, and it becomes the
  // running offset. If it is the same, the offset left by earlier records stands: after a move
  // from (100, 50) to (140, 50), a last record passing (100, 50) still draws at 140. This must
  // come before the m_bObjectShown test, because hidden records pass their move on this way.
  if (x != m_fObjectOffset3DX || y != m_fObjectOffset3DY) {
    m_fObjectOffsetX = x;
    m_fObjectOffsetY = y;
  }
  if (m_bObjectShown == 0) return;
  // With the 3D camera on, the record's own position is used and the running offset is left out.
  if (m_b3DCamera != 0) {
    setPosOffset(m_fObjectOffset3DX, m_fObjectOffset3DY, 0);
  } else {
    setPosOffset(m_fObjectOffsetX, m_fObjectOffsetY, 0);
  }
  const size_t at = static_cast<size_t>(m_nCurPicture);
  // A picture that never reached the GL (no pixels, or too large) is not
  // drawn: its texture would show as a black box.
  if (at >= m_animUploaded.size() || m_animUploaded[at] == 0) return;
  glBindTexture(GL_TEXTURE_2D, m_animSet.textures[at]);
  drawRect(0, 0, m_fObjectW, m_fObjectH);
}

void GlesSlideShowRenderer::drawAlt(float a, float w, float h) {
  // Alternatives fill the second half of the texture list. No position is set here, so the quad
  // lands at the offset already in force, and u_alpha keeps `a` until it is set again.
  const size_t at = static_cast<size_t>(m_nAnimPictures + m_nCurPicture);
  if (at >= m_animUploaded.size() || m_animUploaded[at] == 0) return;
  glBindTexture(GL_TEXTURE_2D, m_animSet.textures[at]);
  glUniform1f(u_alpha, a);
  drawRect(0, 0, w, h);
}

void GlesSlideShowRenderer::drawStaticObject(int32_t i) {
  const size_t at = static_cast<size_t>(i);
  // A negative index turns into a huge size_t and fails the first test. A set flag also proves
  // that the picture exists, which is why it is used below without a null check.
  if (at >= m_staticUploaded.size() || m_staticUploaded[at] == 0 ||
      at >= m_staticSet.positions.size())
    return;
  int32_t w = 0, h = 0;
  m_staticSet.pictures[at]->size(&w, &h);
  setPosOffset(static_cast<float>(m_staticSet.positions[at].x),
               static_cast<float>(m_staticSet.positions[at].y), 0);
  glBindTexture(GL_TEXTURE_2D, m_staticSet.textures[at]);
  drawRect(0, 0, static_cast<float>(w), static_cast<float>(h));
}
