// Runs the annotated PDF writer on a document and marks read from files, as the
// pdf service does, and prints its times and the process's memory as one JSON line.
//   kest_export_bench DOCUMENT.pdf MARKS.json OUTPUT.pdf RUNS [painted|annotations]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "config/app_config.h"
#include "services/pdf/pdf_writer.h"

namespace {

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

long resident_kib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long peak_resident_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string form = argc == 6 ? argv[5] : "painted";
  if ((argc != 5 && argc != 6) || (form != "painted" && form != "annotations")) {
    std::cerr << "usage: kest_export_bench DOCUMENT.pdf MARKS.json OUTPUT.pdf RUNS "
                 "[painted|annotations]\n";
    return 2;
  }
  kest::PdfWriterOptions options = kest::pdf_writer_options(kest::builtin_config());
  options.form = form == "annotations" ? kest::MarksForm::annotations : kest::MarksForm::painted;
  const std::string document = read_file(argv[1]);
  const kest::Json marks = kest::Json::parse(read_file(argv[2]));
  const int runs = std::stoi(argv[4]);
  // The service holds the received document too: memory is counted from here.
  const long start_kib = resident_kib();

  kest::Json times = kest::Json::array();
  std::size_t output_bytes = 0;
  for (int run = 0; run < runs; ++run) {
    const auto begun = std::chrono::steady_clock::now();
    auto annotated = kest::annotate_pdf(document, marks, options);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - begun;
    if (!annotated) {
      std::cerr << "kest_export_bench: " << annotated.error() << "\n";
      return 1;
    }
    times.push_back(took.count());
    output_bytes = annotated.value().size();
    if (run == runs - 1) std::ofstream(argv[3], std::ios::binary) << annotated.value();
  }
  std::cout << kest::Json{{"timesMs", times},
                          {"startKiB", start_kib},
                          {"peakKiB", peak_resident_kib()},
                          {"outputBytes", output_bytes}}
                   .dump()
            << "\n";
  return 0;
}
