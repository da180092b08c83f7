// The byte-exact expectations of the container tests (written by
// make_container_expectations.py from olefile and `unzip -p`), and a listing
// helper for the corpus' hostile folders.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"

struct ContainerExpectation {
  std::string file;                // relative to the corpus
  std::vector<std::string> names;  // storage/stream path of a compound file, or the entry name
  uint32_t size = 0;
  uint32_t crc = 0;
};

inline std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
  }
  return out;
}

// The folder of the container tests' own data (set by the build).
inline std::string ContainerTestData(const std::string& name) {
  return std::string(KR_CONTAINER_TEST_DATA) + "/" + name;
}

inline std::vector<ContainerExpectation> LoadContainerExpectations(const std::string& kind) {
  std::ifstream in(ContainerTestData("container_expectations.tsv"));
  std::vector<ContainerExpectation> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string k, file, names, size, crc;
    std::getline(fields, k, '\t');
    std::getline(fields, file, '\t');
    std::getline(fields, names, '\t');
    std::getline(fields, size, '\t');
    std::getline(fields, crc, '\t');
    if (k != kind) continue;
    ContainerExpectation row;
    row.file = file;
    std::istringstream parts(names);
    std::string part;
    while (std::getline(parts, part, '/')) row.names.push_back(FromHex(part));
    row.size = static_cast<uint32_t>(std::strtoul(size.c_str(), nullptr, 10));
    row.crc = static_cast<uint32_t>(std::strtoul(crc.c_str(), nullptr, 16));
    rows.push_back(row);
  }
  return rows;
}

// The regular files of a corpus folder (relative path), sorted.
inline std::vector<std::string> KrCorpusFilesIn(const std::string& folder) {
  std::vector<std::string> out;
  const std::string base = KrCorpusDir() + "/" + folder;
  DIR* dir = opendir(base.c_str());
  if (dir == nullptr) return out;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    const std::string path = base + "/" + e->d_name;
    std::ifstream probe(path, std::ios::binary);
    if (probe.good() && e->d_type != DT_DIR) out.push_back(path);
  }
  closedir(dir);
  std::sort(out.begin(), out.end());
  return out;
}
