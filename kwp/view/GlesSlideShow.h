// GlesSlideShow: the slide-show transition renderer the view owns, as the
// view and the viewer see it. The renderer itself lives in slideshow/, which
// installs its maker at start-up; until then (and in builds without it) the
// view gets this plain object, which plays no station: a start is refused
// and the slide simply changes.
//
// Every call runs on the thread that holds the host's current OpenGL ES 2.0
// context.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrBitmapInfoHeader.h"
#include "image/KrDib.h"

class KwpDoc;

// One animation record of an object-animation step, as the page code hands
// it to the renderer.
struct SlideAnimationItem {
  int32_t TargetId = 0;         // the target's shape id (the records' key)
  const void* Frame = nullptr;  // the target object (borrowed), or null
  int32_t Type = 0;             // effect kind 0 to 93; 16 random
  int32_t Subtype = 0;          // direction code
  int32_t PresetType = 0;       // 1 emphasis, 2 entrance, 3 exit, 4 media, 5 path, 6 verb
  int32_t Trigger = 0;          // 1 after the previous, 8 with it, 3 on click
  int32_t Duration = 0;         // milliseconds
  int32_t Delay = 0;            // milliseconds from the step's start
};

// Pictures of a step's objects: picture i shows object i and stands at
// position i: its left column and its bottom row, in pixels from the slide's
// top left (the renderer turns them into the y-up frame of the show).
struct PictureSet {
  struct Position {
    int32_t x;
    int32_t y;
  };
  std::vector<const void*> objects;  // borrowed
  std::vector<KrDib*> pictures;      // owned
  std::vector<Position> positions;
  std::vector<uint32_t> textures;  // GL names, empty when none were made

  PictureSet() = default;
  ~PictureSet() { clear(true); }
  PictureSet(const PictureSet&) = delete;
  PictureSet& operator=(const PictureSet&) = delete;

  // Deletes the pictures and empties the lists; the GL names themselves are
  // deleted by the caller first.
  void clear(bool freeTextures) {
    for (KrDib* picture : pictures) delete picture;
    pictures.clear();
    objects.clear();
    positions.clear();
    if (freeTextures) std::vector<uint32_t>().swap(textures);
  }
};

// What station control asks of the show that drives it. Every member may be
// null; `context` is handed back to each call.
struct GlesShowHost {
  void* context = nullptr;
  // The first entry of the first step of the shown slide, when the show moves
  // forward and no step of that slide has played yet: its class and its start
  // trigger. False when there is none.
  bool (*firstAnimation)(void* context, int32_t* entryClass, int32_t* trigger) = nullptr;
  // The viewer's slide-show navigation (2: next); 1 when something started.
  int32_t (*navigate)(void* context, int32_t direction) = nullptr;
  // The host repaints the slide area from the target picture; `hNotify` is
  // the host handle the station was started with (pointer-sized: the host
  // callback of the command that started the show).
  void (*notifyRedraw)(void* context, intptr_t hNotify, int32_t width, int32_t height) = nullptr;
  // The engine's slide-show play-state words go back to 0: the show is over.
  void (*clearPlayState)(void* context) = nullptr;
};

class GlesSlideShow {
 public:
  using Factory = GlesSlideShow* (*)();

  GlesSlideShow() = default;
  virtual ~GlesSlideShow() = default;
  GlesSlideShow(const GlesSlideShow&) = delete;
  GlesSlideShow& operator=(const GlesSlideShow&) = delete;

  // A new renderer from the installed maker (the plain object without one);
  // the caller owns it.
  static GlesSlideShow* create() {
    Factory f = factory();
    GlesSlideShow* made = f != nullptr ? f() : nullptr;
    return made != nullptr ? made : new GlesSlideShow();
  }
  // Installs the maker (null restores the plain object).
  static void setFactory(Factory f) { factory() = f; }
  // The layered transitions take each slide as two pictures: its background
  // and its objects over a transparent plane (texture slots below).
  static bool isLayered(int32_t id) { return (id >= 59 && id <= 62) || (id >= 104 && id <= 125); }

  // Starts the first station of a show on `target` (the host's screen
  // picture, borrowed) with the slide at (x, y); `slideBitmap` passes to the
  // renderer whatever the answer. 1 started, 0 refused.
  virtual uint8_t initStation(KrBitmapInfoHeader* target, int32_t x, int32_t y, KrDib* slideBitmap,
                              int32_t sfType, int32_t nDuration, uint8_t bAdvanceOnClick,
                              int32_t nAfterTime, uint8_t bAutoAdvance, intptr_t hNotify);
  // Starts a later station: the caller has painted the new slide into the
  // slide bitmap given to initStation. Direction 1 plays it backwards.
  virtual uint8_t updateStation(int32_t sfType, int32_t nDuration, uint8_t bAdvanceOnClick,
                                int32_t nAfterTime, uint8_t bAutoAdvance, int32_t direction) {
    return 0;
  }
  // One frame, one wait tick or one animation step; 0 when a wait could not
  // redraw.
  virtual uint8_t nextStation() { return 1; }
  // Breaks the station off (with `notify` the host repaints).
  virtual void stopStation(bool notify) {}
  // Releases pictures, textures and the program; harmless twice.
  virtual void destroy() {}
  // The timer goes on calling nextStation while this holds.
  virtual bool isEffect() const { return false; }
  // A station, its wait or an animation step is under way (isEffect goes on
  // holding after an effect, while the renderer idles).
  virtual bool isPlaying() const { return false; }
  // Whether a station can start: a GL context is current on this thread.
  virtual bool canPlay() const { return false; }
  // The slide bitmap given to initStation, into which the next slide is
  // painted before updateStation; borrowed, null before a show.
  virtual KrDib* slideBitmap() { return nullptr; }
  // The after-transition wait is nearly over.
  virtual bool isFinishWait() { return false; }
  // The four layer pictures of a layered transition (slots 0 and 2 the new
  // slide's background and objects, 1 and 3 the old slide's); borrowed.
  virtual void createTextureSlots() {}
  virtual void clearTextureSlots() {}
  virtual KrDib* textureSlot(int32_t index) { return nullptr; }
  // The show that drives the renderer (copied; null forgets it).
  virtual void setHost(const GlesShowHost* host) {}
  // The after-transition wait runs / the station plays backwards.
  virtual bool isWaiting() const { return false; }
  virtual bool isReverse() const { return false; }
  // Animated pictures that hold textures now.
  virtual int32_t animatedPictureCount() const { return 0; }
  // The host's choice of placing the show at the screen's left-top offset
  // (KrSetUseLeftTopScrOffset); kept for the renderer, 0 at first.
  void setUseLeftTopScrOffset(int32_t on) { m_nUseLeftTopScrOffset = on; }
  int32_t useLeftTopScrOffset() const { return m_nUseLeftTopScrOffset; }

  // ---- planning (GlesSlideShowPlan.cpp) ----
  // The bytes of the station of transition `id` between slides of w x h
  // pixels lasting d ms, with the back picture and a fixed reserve or
  // without; 64 bits, never negative.
  static int64_t stationBytes(int32_t id, int32_t w, int32_t h, int32_t d, bool withBack);
  // The bytes the station onto slide `slideNumber` (1-based) of the document
  // and its first animation step need, saturated at 2^31 - 1; 0 when there
  // is no such slide.
  int32_t estimateMemory(KwpDoc* doc, int32_t slideNumber, bool withBack) const;
  // 1 when the next advance of the document's show starts an effect by
  // itself, else 0.
  uint8_t isNextEffect(KwpDoc* doc) const;

  // ---- object-animation steps, in the order the viewer prepares one ----
  virtual void clearAnimation(bool freeTextures) {}
  virtual void setFrameAnimating() {}
  // The step's lists, filled by the viewer (null in the plain object).
  virtual std::vector<SlideAnimationItem>* animEntries() { return nullptr; }
  virtual PictureSet* animSet() { return nullptr; }
  virtual PictureSet* staticSet() { return nullptr; }
  virtual KrDib* bgPicture() { return nullptr; }
  virtual void prepareAnimation() {}
  virtual void buildGroups() {}
  // Appends n empty picture pairs (picture and changed look); answers the
  // animated pictures.
  virtual std::vector<KrDib*>* addPicturePairs(int32_t n) { return nullptr; }
  virtual KrDib* altPicture(int32_t index) { return nullptr; }
  virtual bool needsAltPicture(int32_t index) const { return false; }
  virtual bool isKind68Emphasis(int32_t index) const { return false; }
  // A further step follows by itself when this one ends.
  virtual void setToAnimation(bool on) {}
  // Starts the step: 1, or 0 when its textures cannot be made.
  virtual uint8_t startAnimation(int32_t sfType, int32_t nDuration, uint8_t bAdvanceOnClick,
                                 int32_t nAfterTime, uint8_t bAutoAdvance) {
    return 0;
  }

 private:
  int32_t m_nUseLeftTopScrOffset = 0;
  static Factory& factory() {
    static Factory installed = nullptr;
    return installed;
  }
};

// The plain object keeps no picture: the slide bitmap it is given goes.
inline uint8_t GlesSlideShow::initStation(KrBitmapInfoHeader*, int32_t, int32_t, KrDib* slideBitmap,
                                          int32_t, int32_t, uint8_t, int32_t, uint8_t, intptr_t) {
  delete slideBitmap;
  return 0;
}
