// Destinations and actions: where links, outline items and widgets lead.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfObject.h"

class PdfArray;
class PdfMediaRendition;
class PdfSound;
class PdfString;

// The kind decides which coordinates count: XYZ uses left, top and zoom, FitH and FitBH top, FitV
// and FitBV left, and FitR all four edges. Fit and FitB use none.
enum PdfLinkDestKind : int32_t {
  destXYZ = 0,
  destFit = 1,
  destFitH = 2,
  destFitV = 3,
  destFitR = 4,
  destFitB = 5,
  destFitBH = 6,
  destFitBV = 7,
};

// An explicit destination: a page plus the way to show it. Test isOk() before using the other
// fields.
class PdfLinkDest : public PdfHeapObject {
 public:
  explicit PdfLinkDest(PdfArray* a);
  bool isOk() const { return m_ok != 0; }

  int32_t m_kind;
  int32_t m_isPageRef;
  int32_t m_pageNum;  // 1-based, when not m_isPageRef
  PdfRef m_pageRef;   // when m_isPageRef
  double m_left, m_bottom, m_right, m_top, m_zoom;
  // 1 when the array gave a number, 0 when it was null or missing, so an explicit 0 can be told
  // from no value. FitR stores its edges without setting these.
  int32_t m_changeLeft, m_changeTop, m_changeZoom;
  int32_t m_ok;
};

// Returned by getKind() so that a caller holding a PdfLinkAction pointer can choose the right
// subclass to cast to.
enum PdfLinkActionKind : int32_t {
  actionGoTo = 0,
  actionGoToR = 1,
  actionLaunch = 2,
  actionURI = 3,
  actionNamed = 4,
  actionMovie = 5,
  actionRendition = 6,
  actionSound = 7,
  actionOther = 9,
};

class PdfLinkAction : public PdfHeapObject {
 public:
  // Virtual because actions are deleted through base pointers, as parse does with an invalid one.
  virtual ~PdfLinkAction() {}
  virtual bool isOk() const = 0;
  virtual int32_t getKind() const = 0;
  // A new action from an action dictionary, or null (JavaScript actions are
  // not made).
  static PdfLinkAction* parse(PdfObject* obj, const PdfString* baseURI);
};

// Jumps within the same document. It owns whichever of the two targets was read and leaves the
// other null.
class PdfLinkGoTo : public PdfLinkAction {
 public:
  explicit PdfLinkGoTo(PdfObject* destObj);
  ~PdfLinkGoTo() override;
  static PdfLinkGoTo* make(PdfObject* destObj);
  bool isOk() const override { return m_dest != nullptr || m_namedDest != nullptr; }
  int32_t getKind() const override { return actionGoTo; }

  PdfLinkDest* m_dest;
  PdfString* m_namedDest;
};

class PdfLinkGoToR : public PdfLinkAction {
 public:
  PdfLinkGoToR(PdfObject* fileSpec, PdfObject* destObj);
  ~PdfLinkGoToR() override;
  bool isOk() const override {
    // Both parts are required: a target without a file, or a file without a target, is not a
    // usable action.
    return m_fileName != nullptr && (m_dest != nullptr || m_namedDest != nullptr);
  }
  int32_t getKind() const override { return actionGoToR; }

  PdfString* m_fileName;
  PdfLinkDest* m_dest;
  PdfString* m_namedDest;
};

class PdfLinkLaunch : public PdfLinkAction {
 public:
  explicit PdfLinkLaunch(PdfObject* action);
  ~PdfLinkLaunch() override;
  bool isOk() const override { return m_fileName != nullptr; }
  int32_t getKind() const override { return actionLaunch; }

  PdfString* m_fileName;
  // Filled only from the "P" string of the "Unix" dictionary; otherwise null, which is still a
  // valid action.
  PdfString* m_params;
};

class PdfLinkURI : public PdfLinkAction {
 public:
  PdfLinkURI(PdfObject* uri, const PdfString* base);
  ~PdfLinkURI() override;
  bool isOk() const override { return m_uri != nullptr; }
  int32_t getKind() const override { return actionURI; }

  // Already joined with the base URI when the written one was relative and a base was given.
  PdfString* m_uri;
};

class PdfLinkNamed : public PdfLinkAction {
 public:
  explicit PdfLinkNamed(PdfObject* name);
  ~PdfLinkNamed() override;
  bool isOk() const override { return m_name != nullptr; }
  int32_t getKind() const override { return actionNamed; }

  PdfString* m_name;
};

class PdfLinkMovie : public PdfLinkAction {
 public:
  explicit PdfLinkMovie(PdfObject* action);
  ~PdfLinkMovie() override;
  // Either way of naming the movie is enough, the annotation reference or the title.
  bool isOk() const override { return m_annotRef.num >= 0 || m_title != nullptr; }
  int32_t getKind() const override { return actionMovie; }

  PdfRef m_annotRef;  // num -1: none
  PdfString* m_title;
  int32_t m_operation;  // 0 Play, 1 Pause, 2 Resume, 3 Stop
};

class PdfLinkRendition : public PdfLinkAction {
 public:
  explicit PdfLinkRendition(PdfObject* action);
  ~PdfLinkRendition() override;
  // Nothing is mandatory, so parse keeps the action even when "OP" was missing and the other
  // fields hold their defaults.
  bool isOk() const override { return true; }
  int32_t getKind() const override { return actionRendition; }

  PdfRef m_annotRef;  // num -1: none
  PdfObject m_rendition;
  int32_t m_operation;  // -1: none
  // Owned; null unless "OP" was present and "R" was a dictionary. It exists with default values
  // when that rendition is not a media one.
  PdfMediaRendition* m_media;
};

class PdfLinkSound : public PdfLinkAction {
 public:
  explicit PdfLinkSound(PdfObject* action);
  ~PdfLinkSound() override;
  bool isOk() const override { return m_sound != nullptr; }
  int32_t getKind() const override { return actionSound; }

  double m_volume;
  int32_t m_synchronous, m_repeat, m_mix;
  PdfSound* m_sound;
};

// Keeps only the type name of an action that has no class of its own, so a caller can still tell
// what it was.
class PdfLinkOther : public PdfLinkAction {
 public:
  explicit PdfLinkOther(const char* type);
  ~PdfLinkOther() override;
  bool isOk() const override { return m_action != nullptr; }
  int32_t getKind() const override { return actionOther; }

  PdfString* m_action;
};
