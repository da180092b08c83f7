// KwpFrameList: the owning ring of frames. Frames are never kept in arrays:
// each is linked into exactly one list through its own owner/next/prev
// fields, and the ring is closed by a sentinel frame that navigation never
// returns (null at both ends). The list owns its frames and deletes them on
// clear(), remove() and destruction. The sentinel is made with the first
// frame: a long document's pages each have a list that mostly stays empty.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "kwp/base/KwpObject.h"

class KrPainter;
class KwpFrame;
class KwpPage;
class KwpView;
class KrVector;

// The append value of order keys everywhere in the model.
constexpr int32_t kKwpOrderAppend = -99999;

class KwpFrameList : public KwpObject {
 public:
  KwpFrameList();
  ~KwpFrameList() override;
  KwpFrameList(const KwpFrameList&) = delete;
  KwpFrameList& operator=(const KwpFrameList&) = delete;

  // Deletes every frame.
  void clear();
  // Takes the frame out of the ring; its own links and owner stay as they were.
  void unlink(KwpFrame* frame);
  // Unlinks and deletes the frame.
  void remove(KwpFrame* frame);
  void prepend(KwpFrame* frame);
  void insertBefore(KwpFrame* ref, KwpFrame* frame);
  void insertAfter(KwpFrame* ref, KwpFrame* frame);
  // -99999 appends and keeps the frame's key; otherwise stable by key.
  void insertByOrder(KwpFrame* frame, int32_t orderKey);
  // table: items point at records whose second 32-bit word is a stamp.
  void insertByStampOrder(KwpFrame* frame, const KrVector* table);
  // Moves every frame of other, in order, to the end.
  void takeAll(KwpFrameList* other);

  // Navigation; null instead of the sentinel.
  KwpFrame* first() const;
  KwpFrame* last() const;
  KwpFrame* next(const KwpFrame* frame) const;
  KwpFrame* prev(const KwpFrame* frame) const;
  int32_t getCount() const;
  // By the low 16 bits of the frame ids, entering groups.
  KwpFrame* findById(int32_t id) const;

  // Walks over all frames.
  void setPage(KwpPage* page, void* holder, int32_t mode);
  bool isBlank() const;
  bool containsKind(int32_t kind) const;
  int32_t getMaxStamp(int32_t pageNumber) const;
  void releaseCaches(int32_t a, int32_t b);
  void releasePictures();
  void getBounds(KrRect* outRect, int32_t mode) const;

  // Paint passes (KwpFramePaint.cpp). layer selects frames by their
  // behind-text bit (0 in front, 1 behind); drawGuarded takes -1 for all.
  // progressive draws each frame on a layer and may end the pass between
  // frames when the time slice is spent; excludeSet skips the frames of the
  // document's selection; effects draws through the slide-show effects.
  // spare is accepted and not read.
  void draw(KwpView* view, KrPainter* painter, KwpPage* page, const KrRect* clip, int32_t layer,
            bool progressive, int32_t spare, bool excludeSet, bool effects);
  void drawGuarded(KwpView* view, KrPainter* painter, const KrRect* clip, int32_t layer,
                   bool progressive);
  void drawInk(KwpView* view, KrPainter* painter, KwpPage* page, const KrRect* clip);
  // Whether the frame is painted on the page; hands objects anchored in the
  // page's header or footer that page (mode 7).
  static bool isOnPage(KwpPage* page, KwpFrame* frame);

  // The sentinel (null while no frame was ever added); for ring walks of
  // the model only.
  KwpFrame* head() const { return m_pHead; }
  // Group frame or page that holds the list; borrowed.
  void* holder() const { return m_pHolder; }

 private:
  void linkBetween(KwpFrame* before, KwpFrame* frame, KwpFrame* after);
  KwpFrame* ensureHead();
  KwpFrame* findByIdIn(int32_t id, bool forward) const;

  KwpFrame* m_pHead = nullptr;     // owned sentinel, made with the first frame
  KwpPage* m_pHeadPage = nullptr;  // the page setPage gave the sentinel
  void* m_pHolder = nullptr;       // borrowed
};
