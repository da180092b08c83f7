// The save request: what it records for a path (the open document's path
// when none is given), the document type the path's extension names, and the
// new document that takes that type while the request stands.
#include <gtest/gtest.h>

#include <cstring>

#include "common/KrTestHeap.h"
#include "common/context/KrEngineContext.h"
#include "kwp/base/KwpEngineLinks.h"
#include "kwp/model/document/KwpDoc.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/session/DocLoadSession.h"
#include "viewer/screen/session/KwpSession.h"
#include "viewer/state/KrDocView.h"

namespace {

class KrSaveRequestTest : public KrTestHeap {
 protected:
  void TearDown() override {
    KwpSession::release();
    KrTestHeap::TearDown();
  }
  const KrSaveRequest& request() { return context()->m_saveRequest; }
};

TEST_F(KrSaveRequestTest, ARequestRecordsThePathAndTheTypeItsExtensionNames) {
  struct Case {
    const char* path;
    int32_t type;
  } const cases[] = {{"/tmp/a.docx", 15}, {"/tmp/b.PPTX", 20}, {"/tmp/c.txt", 4},
                     {"/tmp/d.doc", 3},   {"/tmp/e.xyz", 0},   {"/tmp/noext", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(KrRequestSave(c.path, 0, 7), 1);
    EXPECT_EQ(request().nState, kKrSaveRequested);
    EXPECT_EQ(request().nResult, 255);
    EXPECT_EQ(request().nFormat[0], 1) << "format 0 is asked for as 1";
    EXPECT_EQ(request().nFormat[1], 1);
    EXPECT_EQ(request().nOption, 7);
    EXPECT_STREQ(request().szPath, c.path);
    EXPECT_EQ(request().nDocType, c.type);
    EXPECT_EQ(KwpRequestedDocType(), c.type);
  }
  ASSERT_EQ(KrRequestSave("/tmp/f.pptx", 20, 0), 1);
  EXPECT_EQ(request().nFormat[0], 20);
  EXPECT_EQ(request().nFormat[1], 20);
}

// Without a path the open document's path is the target; with neither an
// open document nor a path nothing is requested.
TEST_F(KrSaveRequestTest, AnEmptyPathNeedsAnOpenDocument) {
  std::strcpy(context()->m_docOptions.szPath, "/tmp/open.docx");
  EXPECT_EQ(KrRequestSave("", 0, 0), 0);
  EXPECT_EQ(KrRequestSave(nullptr, 0, 0), 0);
  EXPECT_EQ(request().nState, kKrSaveRequestIdle);
  EXPECT_EQ(KwpRequestedDocType(), 0) << "nothing requested";

  KrDocView open;
  open.m_bLoaded = 1;
  context()->m_pDocument = &open;
  EXPECT_EQ(KrRequestSave("", 0, 0), 1);
  context()->m_pDocument = nullptr;
  EXPECT_STREQ(request().szPath, "/tmp/open.docx");
  EXPECT_EQ(KwpRequestedDocType(), 15);
}

// A new document made while the request stands takes the requested type;
// once the requests are reset it takes its kind's own.
TEST_F(KrSaveRequestTest, ANewDocumentTakesTheRequestedType) {
  ASSERT_EQ(KrRequestSave("/tmp/new.docx", 0, 0), 1);
  ASSERT_EQ(KwpSession::createNew(nullptr, nullptr, false, -1), 1);
  ASSERT_NE(KwpSession::current(), nullptr);
  EXPECT_EQ(KwpSession::current()->document()->m_nDocType, kKwpDocDocx);
  KwpSession::release();

  KrResetRequests();
  EXPECT_EQ(request().nState, kKrSaveRequestIdle);
  EXPECT_EQ(KwpRequestedDocType(), 0);
  ASSERT_EQ(KwpSession::createNew(nullptr, nullptr, false, -1), 1);
  EXPECT_EQ(KwpSession::current()->document()->m_nDocType, kKwpDocDoc);
}

}  // namespace
