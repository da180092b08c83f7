// Media renditions (play and screen parameters, the clip) and sounds that
// rendition and sound actions hand to the viewer's player.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/base/PdfObject.h"

class PdfDict;
class PdfMovieAnnot;
class PdfString;

struct PdfMediaParams {
  PdfMediaParams();
  void readPlay(PdfDict* dict);
  void readScreen(PdfDict* dict);
  void readFloatingWindow(PdfDict* dict);
  // The parameters a Movie annotation's activation gives (its floating
  // window, rate, volume, repeat, controls, start and duration).
  void fromMovie(const PdfMovieAnnot& movie);

  int32_t m_start, m_startScale;
  int32_t m_duration;  // seconds, -1 for ever
  int32_t m_durationScale;
  double m_rate;
  int32_t m_volume;
  int32_t m_fit;
  int32_t m_autoPlay;
  double m_repeatCount;  // 0 for ever
  double m_background[3];
  double m_opacity;
  int32_t m_showControls;
  int32_t m_windowType;  // 0 floating, 1 full screen, 2 hidden, 3 embedded
  int32_t m_fwWidth, m_fwHeight;
  int32_t m_fwRelativeTo;
  double m_fwPosX, m_fwPosY;
  int32_t m_fwTitleBar, m_fwUserCanClose, m_fwResize;
};

class PdfMediaRendition : public PdfHeapObject {
 public:
  PdfMediaRendition();
  ~PdfMediaRendition();
  PdfMediaRendition(const PdfMediaRendition&) = delete;
  PdfMediaRendition& operator=(const PdfMediaRendition&) = delete;

  // Reads a media rendition ("S" /MR); other renditions leave the defaults.
  void parse(PdfObject* rendition);
  // The clip of a Movie annotation: its file and poster, both parameter
  // sets from the annotation.
  void fromMovie(const PdfMovieAnnot& movie);
  // A new independent record (strings copied, streams shared), or null.
  PdfMediaRendition* copy() const;

  PdfMediaParams m_mustHonour;
  PdfMediaParams m_bestEffort;
  PdfObject m_poster;  // stream or none
  int32_t m_embedded;
  PdfString* m_contentType;
  PdfObject m_data;  // stream or none
  PdfString* m_fileName;
};

class PdfSound : public PdfHeapObject {
 public:
  // A stream with a number "R" makes a sound; anything else null.
  static PdfSound* make(PdfObject* obj);
  PdfSound(PdfObject* obj, bool readParams);
  ~PdfSound();
  PdfSound(const PdfSound&) = delete;
  PdfSound& operator=(const PdfSound&) = delete;

  PdfObject m_stream;
  int32_t m_external;
  PdfString* m_fileName;
  double m_samplingRate;
  int32_t m_channels;
  int32_t m_bitsPerSample;
  int32_t m_encoding;  // 0 Raw, 1 Signed, 2 muLaw, 3 ALaw
};
