// PresentationLoader: the one loader of an open presentation. It owns the
// PPTX reader and turns its page records into document pages: one KwpPage
// per slide in the document's slide list and one per layout and master in
// its master list, every shape a frame on its page.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "kwp/base/KwpObject.h"
#include "ppt/model/SlidePageRecord.h"

class KwpDoc;
class KwpFrameList;
class KwpPage;
class OoxmlPackage;
class PptImporter;
class PptxLoader;
struct PptxTransition;
class SlidePictureSource;

class PresentationLoader : public KwpObject {
 public:
  PresentationLoader();
  ~PresentationLoader() override;
  PresentationLoader(const PresentationLoader&) = delete;
  PresentationLoader& operator=(const PresentationLoader&) = delete;

  // Opens the package at the path: 1, or a failure code (-4 not a
  // presentation package, -1 out of memory).
  int32_t open(const char* path);
  // Opens an encrypted package (a compound file holding "EncryptedPackage").
  int32_t openEncrypted(const char* path);
  // Opens a binary presentation: 1, or a failure code (-4 no PPT document,
  // -2 unreadable, -5 encrypted, -1 out of memory).
  int32_t openPpt(const char* path);
  // A deck without slides is complete at once.
  void markComplete() { m_bComplete = true; }
  // Builds slides into the document up to the 1-based page limit (all when
  // it passes the count); false on failure.
  bool loadUpTo(KwpDoc* doc, int32_t pageLimit);
  bool isComplete() const;
  int32_t slideCount() const;
  PptxLoader* pptx() const { return m_pptx.get(); }
  PptImporter* ppt() const { return m_ppt.get(); }
  // The presentation carries write-protection data.
  bool modifyProtected() const;
  // The slide show uses the slides' timings.
  bool useTimings() const;
  // The presentation was decrypted on opening.
  bool encryptedSource() const;
  // The slide size in twips.
  int32_t slideWidth() const;
  int32_t slideHeight() const;

  // Makes the frames of a page record on a page; frames go to the ring
  // (slide frames to the document's floating frames, layout and master
  // frames to its master frames). The number of frames made.
  // Pictures are read from the package (null: pictures stay empty frames).
  static int32_t buildPage(KwpDoc* doc, const SlidePageRecord& record, KwpPage* page,
                           KwpFrameList* ring, OoxmlPackage* package);
  // The same with pictures from any source.
  static int32_t buildPageFrom(KwpDoc* doc, const SlidePageRecord& record, KwpPage* page,
                               KwpFrameList* ring, SlidePictureSource* pictures);

  // The paper kind of a page of that size (twips): the eight standard
  // portrait sizes 1 to 8, anything else 11.
  static int32_t paperKind(int32_t width, int32_t height);
  // The page layout code of a slide's layout type: a PPTX layout type 1-35
  // or a binary slide atom's 0-18 through their tables, anything else 10.
  static int32_t layoutCode(int32_t layoutType, bool fromPptx);

  // A PPTX transition as the show's effect id (0: none, the slide shows at
  // once) and its duration in ms.
  static int32_t transitionEffect(const PptxTransition& transition);
  static int32_t transitionDuration(const PptxTransition& transition);
  // A binary slide's transition type and direction as the effect id.
  static int32_t pptTransitionEffect(uint8_t effectType, uint8_t effectDirection);
  // A binary slide's transition speed (0 slow, 1 medium, 2 fast) in ms.
  static int32_t pptTransitionDuration(uint8_t speed);

 private:
  // The master-list index of a layout or master, built on first use; 0 when
  // it cannot be read.
  int32_t masterPageIndex(KwpDoc* doc, const std::string& key, bool layout,
                          const std::string& masterKey);

  // The master-list index of a binary presentation's master.
  int32_t pptMasterPageIndex(KwpDoc* doc, int32_t master);
  bool loadPptUpTo(KwpDoc* doc, int32_t pageLimit);
  // The page of slide n (the first slide takes the document's page), numbered and
  // marked hidden as the slide says; null when it cannot be added.
  KwpPage* slidePage(KwpDoc* doc, int32_t n, bool hidden);

  std::unique_ptr<PptxLoader> m_pptx;
  std::unique_ptr<PptImporter> m_ppt;
  int32_t m_nNextSlide = 1;
  std::map<std::string, int32_t> m_masterPages;
  std::unique_ptr<KwpObject> m_decrypted;  // the decrypted package, when any
  bool m_bComplete = false;
};
