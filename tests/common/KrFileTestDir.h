// A fresh temporary folder per test, removed with everything in it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Creates a uniquely named directory under the system temp path and deletes it recursively on
// destruction; write() and read() move whole files as raw bytes through file().
class KrFileTestDir {
 public:
  KrFileTestDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "krfile-XXXXXX").string();
    // mkdtemp fills in the six X characters in place, so it needs a writable buffer; on failure it
    // returns null and m_path stays empty.
    char* made = mkdtemp(pattern.data());
    if (made != nullptr) m_path = made;
  }
  ~KrFileTestDir() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }

  const std::string& path() const { return m_path; }
  std::string file(const std::string& name) const { return m_path + "/" + name; }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary);
    out << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string m_path;
};
