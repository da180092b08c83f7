// SlideMediaObject: the media a DrawingML picture plays (an audio,
// QuickTime or video link) as the embedded-object record of its frame: a
// media object (type 2) of a package part, named by its target (a part of
// the package, or an address outside it, which is never opened). The
// frame shows the picture as the poster.
#pragma once

#include <cstdint>
#include <string>

#include "ppt/model/SlideEmbeddedObject.h"

class SlideMediaObject : public SlideEmbeddedObject {
 public:
  // kind: 1 audio, 2 QuickTime, 3 video.
  SlideMediaObject(int32_t kind, std::u16string target, bool external)
      : m_nKind(kind), m_target(std::move(target)), m_bExternal(external) {}
  // A record of the package-part kind: type 2 (media), the media kind in its
  // second word, named by the target.
  OleObject* createRecord() const override;
  int32_t kind() const { return m_nKind; }
  const std::u16string& target() const { return m_target; }
  bool external() const { return m_bExternal; }

 private:
  int32_t m_nKind;
  std::u16string m_target;
  bool m_bExternal;
};
