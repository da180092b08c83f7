#include "tests/fuzz/FuzzCorpus.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/KrCorpusFiles.h"

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  const int n = v != nullptr ? std::atoi(v) : 0;
  return n > 0 ? n : fallback;
}

std::vector<CorpusFile> CorpusFiles() {
  std::vector<CorpusFile> files;
  const std::string root = KrCorpusDir();
  std::vector<std::string> folders;
  if (FILE* ls = popen(("ls '" + root + "' 2>/dev/null").c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, ls) != nullptr) {
      std::string name(line);
      while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
      folders.push_back(name);
    }
    pclose(ls);
  }
  std::sort(folders.begin(), folders.end());
  for (const std::string& folder : folders) {
    std::istringstream manifest(KrReadFile(root + "/" + folder + "/MANIFEST.tsv"));
    std::string row;
    std::getline(manifest, row);  // column names
    while (std::getline(manifest, row)) {
      const std::string name = row.substr(0, row.find('\t'));
      if (name.empty()) continue;
      CorpusFile f;
      f.path = folder + "/" + name;
      const char* only = std::getenv("KR_FUZZ_ONLY");
      if (only != nullptr && *only && f.path.find(only) == std::string::npos) continue;
      f.hostile = name.rfind("hostile/", 0) == 0;
      const size_t word = row.find("password");
      const size_t open = word == std::string::npos ? word : row.find('"', word);
      const size_t close = open == std::string::npos ? open : row.find('"', open + 1);
      if (close != std::string::npos) f.password = row.substr(open + 1, close - open - 1);
      files.push_back(f);
    }
  }
  return files;
}

std::string Extension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(dot)
                                                                                 : "";
}

bool IsPicture(const std::string& path) {
  return path.rfind("images/", 0) == 0 || path.rfind("metafiles/", 0) == 0;
}

std::string PictureDocument(const std::string& path, const std::string& picture) {
  std::string ext = Extension(path);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext.empty()) ext = ".bin";
  static const std::pair<const char*, const char*> kTypes[] = {
      {".png", "image/png"},   {".jpg", "image/jpeg"},  {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},   {".bmp", "image/bmp"},   {".wmf", "image/x-wmf"},
      {".emf", "image/x-emf"}, {".tif", "image/tiff"},  {".tiff", "image/tiff"}};
  std::string type = "application/octet-stream";
  for (const auto& t : kTypes) {
    if (ext == t.first) type = t.second;
  }
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/"
      "package/2006/content-types\"><Default Extension=\"rels\" ContentType=\"application/"
      "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
      "ContentType=\"application/xml\"/><Default Extension=\"" + ext.substr(1) +
      "\" ContentType=\"" + type + "\"/><Override PartName=\"/word/document.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document."
      "main+xml\"/></Types>";
  const std::string packageRels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas."
      "openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + rel +
      "/officeDocument\" Target=\"word/document.xml\"/></Relationships>";
  const std::string documentRels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas."
      "openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + rel +
      "/image\" Target=\"media/image1" + ext + "\"/></Relationships>";
  const std::string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"http://schemas."
      "openxmlformats.org/wordprocessingml/2006/main\" xmlns:r=\"" + rel + "\" xmlns:wp=\"http://"
      "schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"><w:body><w:p><w:r>"
      "<w:drawing><wp:inline><wp:extent cx=\"1828800\" cy=\"1828800\"/><wp:docPr id=\"1\" "
      "name=\"Picture 1\"/><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/"
      "main\"><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
      "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr>"
      "<pic:cNvPr id=\"1\" name=\"Picture 1\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill>"
      "<a:blip r:embed=\"rId1\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr>"
      "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"1828800\"/></a:xfrm>"
      "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
      "</a:graphic></wp:inline></w:drawing></w:r></w:p></w:body></w:document>";
  return CorpusMutator::writeZip({{"[Content_Types].xml", types, 8},
                                  {"_rels/.rels", packageRels, 8},
                                  {"word/document.xml", document, 8},
                                  {"word/_rels/document.xml.rels", documentRels, 8},
                                  {"word/media/image1" + ext, picture, 0}});
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string Keep(const std::string& dir, const CorpusFile& f, uint32_t seed, const Mutant& m,
                 const std::string& why) {
  std::string base = f.path;
  std::replace(base.begin(), base.end(), '/', '-');
  const size_t dot = base.find_last_of('.');
  if (dot != std::string::npos) base = base.substr(0, dot);
  std::system(("mkdir -p '" + dir + "'").c_str());
  const std::string path = dir + "/" + base + "-seed" + std::to_string(seed) +
                           (IsPicture(f.path) ? ".docx" : Extension(f.path));
  WriteFile(path, m.bytes);
  std::ostringstream note;
  note << "file\t" << f.path << "\nseed\t" << seed << "\nmutation\t" << m.mutation
       << "\nfault\t" << why << "\n";
  if (!f.password.empty()) note << "password\t" << f.password << "\n";
  WriteFile(path + ".seed", note.str());
  return path;
}

std::string ReapChild(pid_t pid, int seconds, int* exitCode, const std::string& progress) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point start = Clock::now();
  std::string on;
  int status = 0;
  for (int tick = 0;; ++tick) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (!progress.empty() && tick % 16 == 0) {
      const std::string now = KrReadFile(progress);
      if (now != on) {
        on = now;
        start = Clock::now();
      }
    }
    if (Clock::now() - start > std::chrono::seconds(seconds)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return "did not end within " + std::to_string(seconds) + " s";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return {};
}
