// Shared by the fuzz tests: the shipped library loaded once, a private
// folder per test, and the replay folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/KrCorpusFiles.h"
#include "tests/fuzz/FuzzHost.h"
#include "tools/kmvhost/KmvEngine.h"

// The initialiser runs on the first call only, so later calls share one engine; once loaded it is
// never deleted and lives until the process ends.
inline KmvEngine& FuzzEngine() {
  static KmvEngine* engine = [] {
    auto* e = new KmvEngine;
    std::string error;
    if (!e->load(KR_ENGINE_LIBRARY, error)) {
      ADD_FAILURE() << error;
      delete e;
      return static_cast<KmvEngine*>(nullptr);
    }
    return e;
  }();
  return *engine;
}

inline std::string FuzzReplayDir() { return KR_FUZZ_REPLAY_DIR; }

class FuzzTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* t = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset: /var/t gives /var/t/kr-fuzz-XXXXXX, an empty value
    // /tmp/kr-fuzz-XXXXXX.
    std::string pattern = std::string(t && *t ? t : "/tmp") + "/kr-fuzz-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, zero-terminated copy.
    std::vector<char> b(pattern.begin(), pattern.end());
    b.push_back('\0');
    ASSERT_NE(mkdtemp(b.data()), nullptr);
    m_dir = b.data();
    m_cases = m_dir + "/cases";
    ASSERT_EQ(std::system(("mkdir -p '" + m_cases + "'").c_str()), 0);
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp; m_dir is still empty if mkdtemp failed.
    if (!m_dir.empty()) std::system(("rm -rf '" + m_dir + "'").c_str());
  }

  // Each call makes a new host over the shared engine, with its files in m_cases, apart from those
  // a test writes straight into dir().
  FuzzHost host() { return FuzzHost(FuzzEngine(), m_cases); }
  const std::string& dir() const { return m_dir; }

 private:
  std::string m_dir;
  std::string m_cases;
};

// A scratch folder for a test over the corpus, which skips without one.
class FuzzScratch : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* t = std::getenv("TMPDIR");
    std::string pattern = std::string(t && *t ? t : "/tmp") + "/kr-corpus-fuzz-XXXXXX";
    std::vector<char> b(pattern.begin(), pattern.end());
    b.push_back('\0');
    ASSERT_NE(mkdtemp(b.data()), nullptr);
    m_dir = b.data();
    // The folder already exists here, but a skip still reaches TearDown, which removes it.
    if (KrReadFile(KrCorpusDir() + "/pdf/MANIFEST.tsv").empty()) {
      GTEST_SKIP() << "no corpus at " << KrCorpusDir();
    }
  }
  void TearDown() override {
    if (!m_dir.empty()) std::system(("rm -rf '" + m_dir + "'").c_str());
  }
  std::string m_dir;
};
