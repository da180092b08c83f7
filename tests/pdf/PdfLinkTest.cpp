// Destinations, actions, media renditions and sounds, and named
// destinations through the catalog.
#include <gtest/gtest.h>

#include <string>

#include "PdfTestPdf.h"
#include "common/KrTestHeap.h"
#include "pdf/annot/PdfAnnotKinds.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfString.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/doc/PdfLink.h"
#include "pdf/doc/PdfMedia.h"
#include "pdf/parse/PdfXRef.h"

namespace {

// Objects given as bodies (object 1 first) in a file with a table.
struct Objects {
  // Bodies are numbered by position, so bodies[0] is object 1 and "2 0 R" inside a body means
  // bodies[1]. finish() has to come before the stream is made, because the reader needs the
  // complete bytes, and the table is then read through that stream.
  explicit Objects(const std::vector<std::string>& bodies) {
    for (const std::string& b : bodies) f.add(b);
    f.finish();
    str = PdfTestStream(f.bytes);
    xref = new PdfXRef(str);
  }
  ~Objects() {
    // The table was built on the stream, so it goes first; f is a member and lives until both are
    // gone.
    delete xref;
    delete str;
  }
  // Fetches with generation 0 and passes on what fetch returns, so a call can stand directly as
  // the argument of a parse. The value lands in the caller's obj, which the caller frees.
  PdfObject* get(int num, PdfObject* obj) { return xref->fetch(num, 0, obj); }
  PdfTestFile f;
  PdfMemStream* str;
  PdfXRef* xref;
};

class PdfLinkTest : public KrTestHeap {};

// The rows pin how forgiving the parser is. A bad page, an unknown kind or a missing coordinate
// rejects the array, while a coordinate of the wrong type turns /FitH and /FitR into a plain
// destFit. So [1 /FitR 0 0 100] fails, but [1 /FitR 0 0 100 (x)] fits page 2. /XYZ has no such
// fallback: [0 /XYZ /a] is rejected.
TEST_F(PdfLinkTest, DestinationArrays) {
  struct Case {
    const char* array;
    bool ok;
    // page holds the object number when isRef is set, otherwise the page counted from 1, so index
    // 0 in the array gives page 1. Index 2147483647 plus one does not fit in 32 bits, and that row
    // expects a rejection.
    int kind = 0, isRef = 0, page = 0;
    // A change flag is 1 where the array gives a number and 0 where it says null: [3 0 R /XYZ null
    // 700 null] sets changeTop alone, with top 700.
    int changeLeft = 0, changeTop = 0, changeZoom = 0;
    double left = 0, top = 0;
  } cases[] = {
      {"[3 0 R /XYZ null 700 null]", true, destXYZ, 1, 3, 0, 1, 0, 0, 700},
      {"[0 /XYZ 10 20 2]", true, destXYZ, 0, 1, 1, 1, 1, 10, 20},
      {"[0 /XYZ /a]", false},
      {"[0 /Fit]", true, destFit, 0, 1},
      {"[2 /FitH /foo]", true, destFit, 0, 3},
      {"[2 /FitH 50]", true, destFitH, 0, 3, 0, 1, 0, 0, 50},
      {"[2 /FitBV 7]", true, destFitBV, 0, 3, 1, 0, 0, 7, 0},
      {"[2 /FitV]", false},
      {"[1 /FitR 0 0 100]", false},
      {"[1 /FitR 0 0 100 (x)]", true, destFit, 0, 2},
      {"[1 /FitB]", true, destFitB, 0, 2},
      {"[1 /Zoom]", false},
      {"[1 (Fit)]", false},
      {"[/a /Fit]", false},
      {"[2147483647 /Fit]", false},
      {"[1]", false},
  };
  for (const Case& c : cases) {
    Objects o({c.array});
    PdfObject a;
    o.get(1, &a);
    ASSERT_TRUE(a.isArray()) << c.array;
    PdfLinkDest d(a.array);
    EXPECT_EQ(d.isOk(), c.ok) << c.array;
    // The fields are compared once both the row and the parser say ok; for a rejected array the
    // row states no values.
    if (c.ok && d.isOk()) {
      EXPECT_EQ(d.m_kind, c.kind) << c.array;
      EXPECT_EQ(d.m_isPageRef, c.isRef) << c.array;
      EXPECT_EQ(c.isRef ? d.m_pageRef.num : d.m_pageNum, c.page) << c.array;
      EXPECT_EQ(d.m_changeLeft, c.changeLeft) << c.array;
      EXPECT_EQ(d.m_changeTop, c.changeTop) << c.array;
      EXPECT_EQ(d.m_changeZoom, c.changeZoom) << c.array;
      EXPECT_EQ(d.m_left, c.left) << c.array;
      EXPECT_EQ(d.m_top, c.top) << c.array;
    }
    a.free();
  }
}

// One slash ends up between base and URI whichever side brings it: "docs" with "a" and "docs/"
// with "/a" both give "docs/a". A base ending in "?" takes no slash, and the URI loses its own, so
// "q?" with "/x" is "q?x". A colon before any slash marks an absolute URI that ignores the base
// ("note:1"), while in "a/b:c" the colon comes too late to count.
TEST_F(PdfLinkTest, UriActionsJoinTheBase) {
  struct Case {
    const char* base;
    const char* uri;
    const char* result;
  } cases[] = {
      {"docs/", "page.html", "docs/page.html"}, {"docs/", "/a", "docs/a"},
      {"docs", "a", "docs/a"},                  {"docs", "/a", "docs/a"},
      {"q?", "/x", "q?x"},                      {"docs/", "note:1", "note:1"},
      {"docs/", "a/b:c", "docs/a/b:c"},         {nullptr, "rel", "rel"},
      {"", "rel", "rel"},
  };
  for (const Case& c : cases) {
    Objects o({std::string("<< /S /URI /URI (") + c.uri + ") >>"});
    PdfObject a;
    o.get(1, &a);
    // The base stays the test's own: parse is lent the pointer, and the test deletes it after the
    // action. A null base leaves a relative URI as it was.
    PdfString* base = c.base != nullptr ? new PdfString(c.base) : nullptr;
    PdfLinkAction* act = PdfLinkAction::parse(&a, base);
    ASSERT_NE(act, nullptr) << c.uri;
    // The cast on the next line is unchecked, so a wrong kind has to stop the test here.
    ASSERT_EQ(act->getKind(), actionURI);
    EXPECT_STREQ(static_cast<PdfLinkURI*>(act)->m_uri->getCString(), c.result) << c.uri;
    delete act;
    delete base;
    a.free();
  }
}

// An action whose required part is missing or of the wrong type yields null, not a half-filled
// object: /GoToR without /F, /Named with a string for /N, /Launch with nothing but a /Win entry. A
// type the parser has no class for, such as /SetOCGState, still comes back as actionOther, but
// /JavaScript gives null.
TEST_F(PdfLinkTest, ActionKinds) {
  struct Case {
    const char* action;
    int kind;  // -1: no action
  } cases[] = {
      {"<< /S /GoTo /D (chapter1) >>", actionGoTo},
      {"<< /S /GoTo /D /chap >>", actionGoTo},
      {"<< /S /GoTo /D [0 /Fit] >>", actionGoTo},
      {"<< /S /GoTo /D [0 /Nope] >>", -1},
      {"<< /S /GoToR /F (other.pdf) /D [0 /Fit] >>", actionGoToR},
      {"<< /S /GoToR /F << /UF (u.pdf) >> /D (x) >>", actionGoToR},
      {"<< /S /GoToR /D [0 /Fit] >>", -1},
      {"<< /S /Launch /F (app) >>", actionLaunch},
      {"<< /S /Launch /Unix << /F (run.sh) /P (-x) >> >>", actionLaunch},
      {"<< /S /Launch /Win << /F (a.exe) >> >>", -1},
      {"<< /S /URI /URI 5 >>", -1},
      {"<< /S /Named /N /NextPage >>", actionNamed},
      {"<< /S /Named /N (NextPage) >>", -1},
      {"<< /S /Movie /T (clip) /Operation /Stop >>", actionMovie},
      {"<< /S /Movie >>", -1},
      {"<< /S /Rendition /JS (x) >>", actionRendition},
      {"<< /S /Sound /Sound 2 0 R >>", actionSound},
      {"<< /S /Sound /Sound 3 0 R >>", -1},
      {"<< /S /JavaScript /JS (app.alert(1)) >>", -1},
      {"<< /S /SetOCGState >>", actionOther},
      {"<< /S (GoTo) >>", -1},
      {"[/GoTo]", -1},
  };
  for (const Case& c : cases) {
    // Objects 2 and 3 serve the two /Sound rows and differ in the /R entry alone, so those rows
    // show that a sound stream without a sampling rate gives no action.
    Objects o({c.action, "<< /R 8000 /Length 0 >>\nstream\n\nendstream", "<< /Length 0 >>\nstream\n\nendstream"});
    PdfObject a;
    o.get(1, &a);
    PdfLinkAction* act = PdfLinkAction::parse(&a, nullptr);
    // Null is mapped to -1 so that one comparison covers both outcomes; the delete below is
    // harmless on null.
    EXPECT_EQ(act == nullptr ? -1 : act->getKind(), c.kind) << c.action;
    delete act;
    a.free();
  }
  // The fields of a few of them.
  Objects o({"<< /S /Launch /Unix << /F (run.sh) /P (-x) >> >>", "<< /S /Movie /T (clip) /Operation /Pause >>",
             "<< /S /Rendition /JS (x) >>", "<< /S /GoTo /D (chapter1) >>"});
  PdfObject a;
  // The same a is used for the four objects in turn, so each block frees it before the next fetch
  // writes over it.
  PdfLinkAction* act = PdfLinkAction::parse(o.get(1, &a), nullptr);
  ASSERT_NE(act, nullptr);
  EXPECT_STREQ(static_cast<PdfLinkLaunch*>(act)->m_fileName->getCString(), "run.sh");
  EXPECT_STREQ(static_cast<PdfLinkLaunch*>(act)->m_params->getCString(), "-x");
  delete act;
  a.free();
  act = PdfLinkAction::parse(o.get(2, &a), nullptr);
  ASSERT_NE(act, nullptr);
  // /Pause is operation 1. The earlier loop checked the kind alone, so the value is read here.
  EXPECT_EQ(static_cast<PdfLinkMovie*>(act)->m_operation, 1);
  delete act;
  a.free();
  act = PdfLinkAction::parse(o.get(3, &a), nullptr);
  ASSERT_NE(act, nullptr);
  // With a script but no /OP and no /R, the action exists with operation -1 and no media.
  EXPECT_EQ(static_cast<PdfLinkRendition*>(act)->m_operation, -1);
  EXPECT_EQ(static_cast<PdfLinkRendition*>(act)->m_media, nullptr);
  delete act;
  a.free();
  act = PdfLinkAction::parse(o.get(4, &a), nullptr);
  ASSERT_NE(act, nullptr);
  EXPECT_EQ(static_cast<PdfLinkGoTo*>(act)->m_namedDest->cmp("chapter1"), 0);
  delete act;
  a.free();
}

// Object 1 sets different entries in /MH and /BE, under both /P and /SP, so a value read into the
// wrong parameter set shows up. Object 2 is the embedded clip, object 3 a rendition without a
// clip, and object 4 a sound that names a file.
TEST_F(PdfLinkTest, RenditionsAndSounds) {
  Objects o({
      "<< /S /Rendition /OP 0 /AN 5 0 R /R << /S /MR /C << /S /MCD /CT (video/mp4) /D << /F (clip.mp4) "
      "/EF << /F 2 0 R >> >> >> /P << /MH << /V 40 /F 9 /D << /S /F >> >> /BE << /RC 0 /D << /S /T /T << "
      "/V 12.7 >> >> >> >> /SP << /BE << /W 0 /B [1 0.5 0] /F << /D [320 240] /P 9 /RT 2 /R 0 >> >> /MH "
      "<< /W 0 /F << /P 2 >> >> >> >> >>",
      "<< /Length 4 >>\nstream\nabcd\nendstream",
      "<< /S /Rendition /OP 1 /R << /S /SR >> >>",
      "<< /R 8000 /E /muLaw /F (s.au) /Length 0 >>\nstream\n\nendstream",
  });
  PdfObject a;
  PdfLinkAction* act = PdfLinkAction::parse(o.get(1, &a), nullptr);
  ASSERT_NE(act, nullptr);
  PdfLinkRendition* r = static_cast<PdfLinkRendition*>(act);
  EXPECT_EQ(r->m_operation, 0);
  EXPECT_EQ(r->m_annotRef.num, 5);
  ASSERT_NE(r->m_media, nullptr);
  PdfMediaRendition* m = r->m_media;
  EXPECT_EQ(m->m_mustHonour.m_volume, 40);
  EXPECT_EQ(m->m_mustHonour.m_fit, 5);  // 9 is out of range
  // A duration dictionary with /S /F gives -1, while the /S /T one in /BE has its 12.7 cut to 12,
  // not rounded to 13.
  EXPECT_EQ(m->m_mustHonour.m_duration, -1);
  EXPECT_EQ(m->m_bestEffort.m_repeatCount, 0);
  EXPECT_EQ(m->m_bestEffort.m_duration, 12);
  EXPECT_EQ(m->m_bestEffort.m_windowType, 0);
  EXPECT_EQ(m->m_bestEffort.m_background[1], 0.5);
  EXPECT_EQ(m->m_bestEffort.m_fwWidth, 320);
  EXPECT_EQ(m->m_bestEffort.m_fwPosX, 0.5);  // position 9 ignored
  EXPECT_EQ(m->m_bestEffort.m_fwRelativeTo, 2);
  EXPECT_EQ(m->m_bestEffort.m_fwResize, 0);
  // Position 2 is in range and gives x 1, y 0, unlike the ignored 9 above, which left x at 0.5.
  EXPECT_EQ(m->m_mustHonour.m_fwPosX, 1);
  EXPECT_EQ(m->m_mustHonour.m_fwPosY, 0);
  EXPECT_EQ(m->m_embedded, 1);
  // /EF points at object 2, and m_data already holds the fetched stream rather than the reference.
  EXPECT_TRUE(m->m_data.isStream());
  EXPECT_EQ(m->m_contentType->cmp("video/mp4"), 0);
  EXPECT_EQ(m->m_fileName->cmp("clip.mp4"), 0);
  PdfMediaRendition* c = m->copy();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->m_fileName->cmp("clip.mp4"), 0);
  EXPECT_TRUE(c->m_data.isStream());
  delete act;
  a.free();
  delete c;  // the copy outlives the original and still owns its share

  act = PdfLinkAction::parse(o.get(3, &a), nullptr);
  ASSERT_NE(act, nullptr);
  // An /SR rendition still gets a media object, with no file name and the default volume of 100.
  ASSERT_NE(static_cast<PdfLinkRendition*>(act)->m_media, nullptr);
  EXPECT_EQ(static_cast<PdfLinkRendition*>(act)->m_media->m_fileName, nullptr);
  EXPECT_EQ(static_cast<PdfLinkRendition*>(act)->m_media->m_mustHonour.m_volume, 100);
  delete act;
  a.free();

  PdfSound* s = PdfSound::make(o.get(4, &a));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_encoding, 2);
  // Object 4 has neither a channel count nor a sample size, so 1 and 8 are defaults; encoding 2
  // comes from /muLaw, and /F makes the sound external.
  EXPECT_EQ(s->m_channels, 1);
  EXPECT_EQ(s->m_bitsPerSample, 8);
  EXPECT_EQ(s->m_samplingRate, 8000);
  EXPECT_EQ(s->m_external, 1);
  EXPECT_EQ(s->m_fileName->cmp("s.au"), 0);
  delete s;
  a.free();
  // Object 2 is a stream too, but has no /R, so no sound is made from it.
  EXPECT_EQ(PdfSound::make(o.get(2, &a)), nullptr);
  a.free();
}

// A Movie annotation's activation becomes the player's parameters: the
// floating window scaled from the movie's aspect, full screen at 999/1,
// the volume from -1..1 to 0..100, Repeat for ever.
TEST_F(PdfLinkTest, MovieAnnotationsGiveTheirRenditionAndParameters) {
  // With the aspect [320 240], scale [2 1] gives 640 by 480 and [999 1] gives 319680 by 239760.
  // Volume 0.5 becomes (0.5 + 1) * 50 = 75. A zero denominator gives -1 for both sides instead of
  // a division, and without /A the window type is 3 at the movie's own size.
  struct Case {
    const char* activation;
    int32_t window, width, height, volume;
    double repeat, x, y;
    int32_t controls, start, duration, durationScale;
  } cases[] = {
      {"/A << /FWScale [2 1] /Volume -1.0 /Mode /Repeat /ShowControls true /Start 5 /Duration [30 10] "
       "/FWPosition [0 1] >>",
       0, 640, 480, 0, 0, 0, 1, 1, 5, 30, 10},
      {"/A << /FWScale [999 1] /Volume 0.5 >>", 1, 319680, 239760, 75, 1, 0.5, 0.5, 0, 0, 0, 0},
      {"/A << /FWScale [1 0] >>", 0, -1, -1, 100, 1, 0.5, 0.5, 0, 0, 0, 0},
      {"", 3, 320, 240, 100, 1, 0.5, 0.5, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    PdfObject d = PdfTestParse(std::string("<< /Subtype /Movie /Rect [0 0 10 10] /Movie << /F (clip.mov) "
                                           "/Aspect [320 240] >> ") + c.activation + " >>");
    ASSERT_TRUE(d.isDict());
    PdfAnnot* a = PdfAnnot::createFromDict(nullptr, nullptr, d.dict, nullptr, nullptr);
    ASSERT_NE(a, nullptr) << c.activation;
    ASSERT_EQ(a->kind(), kPdfAnnotMovie);
    PdfMediaRendition r;
    r.fromMovie(*static_cast<PdfMovieAnnot*>(a));
    // fromMovie has to fill both sets alike, so each row is checked against the two of them.
    for (const PdfMediaParams* p : {&r.m_mustHonour, &r.m_bestEffort}) {
      EXPECT_EQ(p->m_windowType, c.window) << c.activation;
      EXPECT_EQ(p->m_fwRelativeTo, 2);
      EXPECT_EQ(p->m_fwWidth, c.width) << c.activation;
      EXPECT_EQ(p->m_fwHeight, c.height) << c.activation;
      EXPECT_EQ(p->m_volume, c.volume) << c.activation;
      EXPECT_EQ(p->m_repeatCount, c.repeat) << c.activation;
      EXPECT_EQ(p->m_fwPosX, c.x) << c.activation;
      EXPECT_EQ(p->m_fwPosY, c.y) << c.activation;
      EXPECT_EQ(p->m_showControls, c.controls);
      EXPECT_EQ(p->m_start, c.start);
      EXPECT_EQ(p->m_duration, c.duration);
      EXPECT_EQ(p->m_durationScale, c.durationScale);
      EXPECT_EQ(p->m_rate, 1.0);
    }
    EXPECT_EQ(r.m_embedded, 0);
    ASSERT_NE(r.m_fileName, nullptr);
    EXPECT_EQ(r.m_fileName->cmp("clip.mov"), 0);
    EXPECT_FALSE(r.m_poster.isStream());
    // The annotation was made from d's dictionary, so it is released before d is freed.
    a->release();
    d.free();
  }
}

// "both" stands in the old dictionary as /Fit and in the name tree as /XYZ; getting destFit shows
// that the dictionary is asked first. A value may be the array itself or a dictionary with the
// array under /D, and one without /D counts as no destination.
TEST_F(PdfLinkTest, NamedDestinationsFromDictionaryThenTree) {
  Objects o({
      "<< /Type /Catalog /Pages 2 0 R /Dests << /both [0 /Fit] /dictOnly << /D [0 /FitB] >> /noD << /X 1 >> "
      ">> /Names << /Dests << /Names [(both) [0 /XYZ null null null] (treeOnly) 4 0 R] >> >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page >>",
      "<< /D [3 0 R /FitH 10] >>",
  });
  PdfCatalog cat;
  cat.load(o.xref);
  ASSERT_TRUE(cat.isOk());
  struct {
    const char* name;
    int kind;  // -1: none
  } cases[] = {{"both", destFit}, {"dictOnly", destFitB}, {"treeOnly", destFitH}, {"noD", -1}, {"absent", -1}};
  for (const auto& c : cases) {
    PdfString name(c.name);
    // findDest hands over a new object, or null for none; the caller deletes it.
    PdfLinkDest* d = cat.findDest(&name);
    EXPECT_EQ(d == nullptr ? -1 : d->m_kind, c.kind) << c.name;
    delete d;
  }
}

}  // namespace
