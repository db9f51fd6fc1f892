// Shared ground for tests: a virtual platform installed over freshly reset
// state, temporary directories, and the bytes that terminals send for keys.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/virtual_file_system.h"
#include "platform/virtual_platform.h"
#include "support/screen_case.h"

// A test with reset globals, a 25-row (or chosen) virtual platform and the
// virtual file services (vfs), which pass through to the real file system
// until the test asks for a fault. The working directory is restored
// afterwards.
class ZenloTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the virtual platform by one of this size.
  void use_screen(int rows, int cols = 80);

  // Every name of the directory where, listed and painted as starting
  // Zenlo on "where/*" shows it.
  void list(const std::string& where);

  // Zenlo started in the directory where (no words, no profile beside the
  // program) with keys queued as typed bytes; returns when it has used them
  // up or quit. The virtual screen is then what the user sees.
  void run_zenlo_on_keys(const std::string& where, const std::string& keys);

  // Runs the case (support/screen_case.h) on the virtual screen, of the
  // case's size, and checks it; the directory is removed afterwards, the
  // screen and the state stay for more checks.
  void run_case(const ScreenCase& c);

  // Every host command run so far, each with its reserved variables'
  // references read as their values: what the command means, for checks
  // of which piece went where (the shells themselves are tested elsewhere).
  std::vector<std::string> ran() const;

  std::unique_ptr<VirtualPlatform> vp;
  VirtualFileSystem vfs;

 private:
  std::string saved_cwd_;
};

// A temporary directory, removed with everything in it at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  // A regular file with this size (sparse) and, when mtime >= 0, this
  // modification time (seconds since the epoch).
  void make_file(const std::string& name, long long size = 0, long long mtime = -1) const;
  void make_dir(const std::string& name, long long mtime = -1) const;

 private:
  std::string path_;
};

// The bytes that a terminal sends for a key name of keys.tsv: column 0 is
// xterm, 1 tmux, 2 the Linux console; for a cell with two forms, which
// picks one ("a | b"). Fails the test for an unknown name or "none".
std::string key_bytes(const std::string& name, int terminal = 0, int which = 0);

// Every row of keys.tsv: name, code, and the three byte cells as written.
struct KeyRow {
  std::string name;
  int code;
  std::string cells[3];
};
const std::vector<KeyRow>& key_rows();

// Text padded with blanks, or cut, to width characters.
std::string padded(std::string text, size_t width);

// The whole content of a file (empty when it cannot be read), and a file
// made or replaced with exactly this content.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);

// The index in file_table of the listed entry of this name, or -1.
int index_of(const std::string& name);
// The same for a name the test expects to be listed: a failure of the test
// (and 0) when it is not.
int listed_index(const std::string& name);

// Turns "\x1b[A"-style escapes of keys.tsv into bytes.
std::string unescape_bytes(const std::string& text);

// Writes text over display line index from column col (1-based) and marks it
// typed, as typing it in overstrike mode does.
void type_over(int index, int col, const std::string& text);

// Sizes file_table and line_table for a list of count blank entries (no
// line read yet) and sets file_count.
void make_list(int count);

// text with each reference to a reserved variable ('"${ZNL_k}"' inside
// single quotes, "${ZNL_k}" outside quotes, ${ZNL_k} inside double quotes)
// replaced by the value of piece k.
std::string with_pieces(const std::string& text, const CommandPieces& pieces);
