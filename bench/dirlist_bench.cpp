// Speed of the directory list: a scan of a full directory, the rebuild of
// every display line, a sort, and the matching of file patterns.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/globals.h"
#include "dirlist/entry_lines.h"
#include "dirlist/file_spec.h"
#include "dirlist/sorting.h"
#include "textutil/matching.h"
#include "textutil/strings.h"

namespace {

// A directory of 512 files of varied names and sizes, made once.
class BenchDir {
 public:
  BenchDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "zenlo-bench-XXXXXX").string();
    path_ = mkdtemp(templ.data());
    for (int i = 0; i < MAX_ENTRIES; ++i) {
      const std::string name =
          path_ + "/file_" + std::to_string((i * 7919) % MAX_ENTRIES) + (i % 3 ? ".txt" : ".c");
      const int fd = open(name.c_str(), O_WRONLY | O_CREAT, 0644);
      if (fd >= 0) {
        if (ftruncate(fd, i * 37) != 0) perror("ftruncate");
        close(fd);
      }
    }
  }
  ~BenchDir() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

const BenchDir& bench_dir() {
  static BenchDir dir;
  return dir;
}

void enter_bench_dir() {
  std::string spec = bench_dir().path() + "/*.*";
  set_file_spec(spec.data());
}

void BM_ScanDirectory(benchmark::State& state) {
  enter_bench_dir();
  for (auto _ : state) {
    scan_directory();
    benchmark::DoNotOptimize(file_count);
  }
}
BENCHMARK(BM_ScanDirectory);

void BM_RebuildLines(benchmark::State& state) {
  enter_bench_dir();
  scan_directory();
  for (auto _ : state) {
    rebuild_lines();
    benchmark::DoNotOptimize(line_table[0][0]);
  }
}
BENCHMARK(BM_RebuildLines);

void BM_SortByExtension(benchmark::State& state) {
  enter_bench_dir();
  scan_directory();
  for (auto _ : state) {
    state.PauseTiming();
    scan_directory();
    state.ResumeTiming();
    sort_compare = compare_by_extension;
    sort_entries();
  }
}
BENCHMARK(BM_SortByExtension);

void BM_MatchSelection(benchmark::State& state) {
  char expression[] = "*.TXT+F*E_?3*.C!*9.*";
  const char* names[] = {"FILE_123.C", "README.TXT", "MAKEFILE.", "FILE_999.C",
                         "A_VERY_LONG_NAME_OF_A_FILE.DOC"};
  for (auto _ : state) {
    for (const char* name : names) benchmark::DoNotOptimize(match_selection(name, expression));
  }
}
BENCHMARK(BM_MatchSelection);

}  // namespace
