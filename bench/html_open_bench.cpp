// Figures for a generated HTML page of about 5 MB (styled paragraphs,
// headings and nested lists): the parse (tokenize, build, style passes) in
// MB/s against a floor taken in the same run, one pass over the page's
// UTF-16 text that counts '<'; then, through the shipped library as a host
// drives it, the time to the first painted page, the whole-load time and the
// peak resident memory.
//
//   bench_html_open [--lib LIB] [--mb N]
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/KrBenchClock.h"
#include "html/HtmlElement.h"
#include "html/HtmlSource.h"
#include "html/HtmlText.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvSession.h"

namespace {

using Clock = KrBenchClock;

std::string pageOf(size_t bytes) {
  std::string page =
      "<html><head><meta charset=utf-8><style>"
      "body{font-family:Arial;font-size:11pt} p.note{margin:0 0 6pt 0;color:#333333}"
      "h2{color:navy;margin-top:18pt} li.done{text-decoration:line-through} .big b{font-size:14pt}"
      "</style></head><body>";
  int n = 0;
  while (page.size() < bytes) {
    ++n;
    if (n % 40 == 1) page += "<h2>Section " + std::to_string(n / 40 + 1) + "</h2>";
    page += "<p class=note style='text-indent:0.25in'>Paragraph " + std::to_string(n) +
            " of the generated page with <b>bold</b>, <i>italic</i> and <span style='color:red'>red"
            "</span> runs &amp; an entity.</p>";
    if (n % 10 == 0) {
      page += "<ol start=" + std::to_string(n) + "><li>first item<li class=done>second item<ul>"
              "<li>nested one<li>nested two</ul><li>third item</ol>";
    }
  }
  return page + "</body></html>";
}

}  // namespace

int main(int argc, char** argv) {
  std::string lib = KR_BENCH_LIBRARY;
  double mb = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--lib")) lib = argv[i + 1];
    if (!std::strcmp(argv[i], "--mb")) mb = std::atof(argv[i + 1]);
  }
  const std::string page = pageOf(static_cast<size_t>(mb * 1e6));
  std::u16string text;
  HtmlDecodePage(reinterpret_cast<const uint8_t*>(page.data()), static_cast<int32_t>(page.size()), &text);

  // The floor: one pass over the UTF-16 text.
  auto at = Clock::now();
  size_t tags = 0;
  for (char16_t c : text) tags += c == u'<';
  const double floorSeconds = KrSecondsSince(at);

  at = Clock::now();
  HtmlParseDriver driver;
  const HtmlElement* root = driver.parseText(text);
  const double parseSeconds = KrSecondsSince(at);
  if (root == nullptr) return 1;

  const std::string folder = KrBenchTempRoot();
  const std::string path = folder + "/bench_html_open_" + std::to_string(getpid()) + ".html";
  std::ofstream(path, std::ios::binary) << page;
  KmvEngine engine;
  if (!KrBenchLoadEngine(engine, lib)) return 1;
  double firstPage = -1, load = 0;
  int pages = 0;
  const bool ok = KrBenchSessionOpen(engine, folder, path, &firstPage, &load, &pages);
  if (!ok) return 1;  // the file is removed by the session helper

  const double megabytes = page.size() / 1e6;
  std::printf("| page | '<' | parse | parse MB/s | floor MB/s | floor / ours | pages | first page | whole load |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  std::printf("| %.1f MB | %zu | %.3f s | %.1f | %.1f | %.1f | %d | %.3f s | %.3f s |\n", megabytes, tags,
              parseSeconds, megabytes / parseSeconds, megabytes / floorSeconds,
              parseSeconds / floorSeconds, pages, firstPage, load);
  std::printf("peak resident memory: %.1f MiB\n", KrPeakRssKiB() / 1024.0);
  return 0;
}
