// Speed of the directory list: scan, sort and rebuild at growing sizes
// (the cost must grow as n log n, no worse), and their parts at 512 entries.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "core/globals.h"
#include "dirlist/entry_lines.h"
#include "dirlist/file_spec.h"
#include "dirlist/sorting.h"
#include "textutil/matching.h"
#include "textutil/strings.h"

namespace {

// A directory of count files of varied names and sizes, made once per size
// (empty files: their size is set without writing any data).
class BenchDir {
 public:
  explicit BenchDir(int count) {
    std::string templ = (std::filesystem::temp_directory_path() / "zenlo-bench-XXXXXX").string();
    path_ = mkdtemp(templ.data());
    for (int i = 0; i < count; ++i) {
      const std::string name =
          path_ + "/file_" + std::to_string((i * 7919) % count) + (i % 3 ? ".txt" : ".c");
      const int fd = open(name.c_str(), O_WRONLY | O_CREAT, 0644);
      if (fd >= 0) {
        if (ftruncate(fd, (i % 1000) * 37) != 0) perror("ftruncate");
        close(fd);
      }
    }
  }
  ~BenchDir() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

const BenchDir& bench_dir(int count) {
  static std::map<int, std::unique_ptr<BenchDir>> dirs;
  std::unique_ptr<BenchDir>& dir = dirs[count];
  if (!dir) dir = std::make_unique<BenchDir>(count);
  return *dir;
}

void enter_bench_dir(int count) {
  install_line_format();
  std::string spec = bench_dir(count).path() + "/*.*";
  set_file_spec(spec.data());
}

// What a user waits for on a list of this size: the scan, a sort by name
// and the rebuild of the display lines, with the first page read.
void BM_ScanSortRebuild(benchmark::State& state) {
  enter_bench_dir(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    scan_directory();
    sort_compare = compare_by_name;
    sort_entries();
    rebuild_lines();
    for (int i = 0; i < 21 && i < file_count; ++i) benchmark::DoNotOptimize(line_table[i][0]);
  }
  state.counters["entries"] = file_count;
}
BENCHMARK(BM_ScanSortRebuild)->Arg(512)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ScanDirectory(benchmark::State& state) {
  enter_bench_dir(512);
  for (auto _ : state) {
    scan_directory();
    benchmark::DoNotOptimize(file_count);
  }
}
BENCHMARK(BM_ScanDirectory);

void BM_FormatEveryLine(benchmark::State& state) {
  enter_bench_dir(512);
  scan_directory();
  for (auto _ : state) {
    rebuild_lines();
    for (int i = 0; i < file_count; ++i) benchmark::DoNotOptimize(line_table[i][0]);
  }
}
BENCHMARK(BM_FormatEveryLine);

void BM_SortByExtension(benchmark::State& state) {
  enter_bench_dir(512);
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
