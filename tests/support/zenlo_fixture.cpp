/*
 * Gives a test its program state, runs the program on queued keys, and supplies temporary
 * directories, the key table and helpers for the entry and line tables. SetUp puts the test's own
 * platform and file services behind the global ones, so what the helpers list, paint or run goes
 * through vp and vfs. run_case sizes the screen, makes the files, queues the keys and sets the
 * locale, then hands over to run_zenlo_on_keys, which takes the end of the input as the end of the
 * run. Key names become bytes through key_bytes, which looks in the rows read by key_rows and
 * decodes the cell with unescape_bytes.
 */
#include "support/zenlo_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/globals.h"
#include "dirlist/entry_lines.h"
#include "dirlist/file_spec.h"
#include "keyboard/read_key.h"
#include "screen/painting.h"
#include "startup.h"
#include "support/test_environment.h"
#include "textutil/display_text.h"

namespace {
// Longer than the key decoder waits after an ESC (50 ms).
constexpr int LONE_ESC_PAUSE_MS = 150;
}  // namespace

void ZenloTest::SetUp() {
  char buf[PATH_MAX];
  // run_zenlo_on_keys changes the directory, so the old one is kept for TearDown. When getcwd
  // fails the string stays empty and TearDown does not try to go back.
  if (getcwd(buf, sizeof buf) != nullptr) saved_cwd_ = buf;
  pin_environment();
  reset_globals();
  install_line_format();
  reset_key_input();
  vp = std::make_unique<VirtualPlatform>();
  set_platform(vp.get());
  set_file_system(&vfs);
}

void ZenloTest::TearDown() {
  // vfs is a member and dies with the test, so the global pointer to it must go first.
  set_file_system(nullptr);
  reset_globals();
  reset_key_input();
  if (!saved_cwd_.empty() && chdir(saved_cwd_.c_str()) != 0) {
    ADD_FAILURE() << "cannot return to " << saved_cwd_;
  }
}

void ZenloTest::use_screen(int rows, int cols) {
  // The assignment destroys the old platform together with its queued input, so the global pointer
  // must move to the new one at once. Call this before typing keys.
  vp = std::make_unique<VirtualPlatform>(rows, cols);
  set_platform(vp.get());
}

void ZenloTest::list(const std::string& where) {
  std::string spec = where + "/*";
  set_file_spec(spec.data());
  scan_directory();
  rebuild_lines();
  paint_screen();
}

void ZenloTest::run_zenlo_on_keys(const std::string& where, const std::string& keys) {
  // The keys are queued beforehand because run_zenlo does not come back to the test between them.
  vp->type_bytes(keys);
  ASSERT_EQ(chdir(where.c_str()), 0) << where;
  // The directory of this path does not exist, so nothing can be found beside the program. argv
  // needs writable strings and a null at its end.
  char program[] = "/nonexistent-zenlo-dir/zenlo";
  char* argv[] = {program, nullptr};
  // Running out of keys is the normal end of most runs: the exception unwinds the program and
  // leaves the screen as it last was.
  try {
    run_zenlo(1, argv);
  } catch (const NoMoreInput&) {
  }
}

void ZenloTest::run_case(const ScreenCase& c) {
  if (c.rows != vp->rows() || c.cols != vp->cols()) use_screen(c.rows, c.cols);
  TempDir dir;
  make_case_files(c, dir);
  for (const std::string& piece : c.keys) {
    // Without the pause, the pieces ESC and "[A" would arrive as one sequence, a cursor key.
    vp->type_bytes(piece);
    // A lone ESC is ESCAPE once the wait for the rest of a sequence is over.
    if (!piece.empty() && piece.back() == '\x1b') vp->queue_pause(LONE_ESC_PAUSE_MS);
  }
  // The locale of the pinned environment, as the program takes it before
  // everything else; the test's own is back afterwards.
  const std::string saved_locale = setlocale(LC_CTYPE, nullptr);
  init_display_locale();
  // The keys are already queued, pauses included, so none are added here.
  run_zenlo_on_keys(dir.path(), "");
  set_display_utf8(false);
  // saved_locale is a copy because a later setlocale call may overwrite the string that the first
  // one returned.
  setlocale(LC_CTYPE, saved_locale.c_str());
  expect_case_screen(c, VirtualScreen(*vp));
}

TempDir::TempDir() {
  // mkdtemp writes the final name over the six X's, so it needs a writable string that ends in
  // them.
  std::string templ = (std::filesystem::temp_directory_path() / "zenlo-test-XXXXXX").string();
  char* made = mkdtemp(templ.data());
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = made;
}

TempDir::~TempDir() {
  // Errors go into ec, since a destructor must not throw.
  std::error_code ec;
  // Make everything removable first: tests may leave unreadable directories.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // The iterator enters a directory when it advances, so a closed one is opened up just in time.
    // Links are left out because chmod follows them and would change a directory outside this
    // tree.
    if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0700);
  }
  chmod(path_.c_str(), 0700);
  std::filesystem::remove_all(path_, ec);
}

static void set_mtime(const std::string& path, long long mtime) {
  // A negative time leaves the file's time as it is.
  if (mtime < 0) return;
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(mtime);
  times[0].tv_nsec = 0;
  times[1] = times[0];
  // Sets the time of a link itself, not that of its target.
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

void TempDir::make_file(const std::string& name, long long size, long long mtime) const {
  std::string path = file(name);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  if (size > 0 && ftruncate(fd, size) != 0) {
    close(fd);
    throw std::runtime_error("cannot size " + path);
  }
  close(fd);
  // The time comes last, as creating and sizing the file set it to now.
  set_mtime(path, mtime);
}

void TempDir::make_dir(const std::string& name, long long mtime) const {
  std::string path = file(name);
  if (mkdir(path.c_str(), 0755) != 0) throw std::runtime_error("cannot make " + path);
  set_mtime(path, mtime);
}

// Knows two escapes, \xHH and a doubled backslash; any other backslash is copied as it stands. A
// doubled one is taken as a pair, so \\x41 gives the four characters \x41 and not an A.
std::string unescape_bytes(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      char next = text[i + 1];
      if (next == 'x' && i + 3 < text.size()) {
        out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
        // Moves to the second hex digit; the loop's own step then goes past it.
        i += 3;
        continue;
      }
      if (next == '\\') {
        out += '\\';
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

const std::vector<KeyRow>& key_rows() {
  // The table is read once, at the first call. If the file cannot be opened the list is empty, and
  // key_bytes then fails the test for whatever name it is asked.
  static std::vector<KeyRow> rows = [] {
    std::vector<KeyRow> result;
    std::ifstream in(std::string(ZENLO_TEST_DATA) + "/keys.tsv");
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      std::vector<std::string> fields;
      std::stringstream ss(line);
      std::string field;
      while (std::getline(ss, field, '\t')) fields.push_back(field);
      // Skips blank and short lines. An empty last cell yields no field, so such a row is skipped
      // too.
      if (fields.size() < 5) continue;
      KeyRow row;
      row.name = fields[0];
      row.code = std::stoi(fields[1]);
      for (int i = 0; i < 3; ++i) row.cells[i] = fields[2 + i];
      result.push_back(row);
    }
    return result;
  }();
  return rows;
}

std::string key_bytes(const std::string& name, int terminal, int which) {
  for (const KeyRow& row : key_rows()) {
    if (row.name != name) continue;
    std::string cell = row.cells[terminal];
    size_t bar = cell.find(" | ");
    // The separator has three characters: in "A | B" bar is 1, and the forms are substr(0, 1) and
    // substr(4). A cell without it gives the same bytes for either value of which.
    if (bar != std::string::npos) cell = which == 0 ? cell.substr(0, bar) : cell.substr(bar + 3);
    if (cell == "none") {
      ADD_FAILURE() << "no bytes for " << name;
      return {};
    }
    return unescape_bytes(cell);
  }
  ADD_FAILURE() << "no key named " << name;
  return {};
}

std::string padded(std::string text, size_t width) {
  // Width counts bytes, so a character of two bytes in UTF-8 uses up two.
  text.resize(width, ' ');
  return text;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

int index_of(const std::string& name) {
  for (int i = 0; i < file_count; ++i)
    if (name == file_table[i].name) return i;
  return -1;
}

int listed_index(const std::string& name) {
  const int index = index_of(name);
  if (index >= 0) return index;
  ADD_FAILURE() << "not listed: " << name;
  // A valid-looking index lets the test go on after the failure is recorded.
  return 0;
}

void type_over(int index, int col, const std::string& text) {
  char* line = line_table[index];
  size_t len = std::strlen(line);
  size_t start = static_cast<size_t>(col - 1);
  for (size_t i = 0; i < text.size(); ++i) {
    line[start + i] = text[i];
    line_typed[index][start + i] = true;
  }
  // The line grows only when the text passes its old end. "XY" at column 3 of "abcdef" gives
  // "abXYef"; at column 6 it overwrites the old end, and a new one goes to index 7 after
  // "abcdeXY".
  if (start + text.size() > len) line[start + text.size()] = '\0';
}

void make_list(int count) {
  file_table.assign(static_cast<size_t>(count), FileEntry{});
  file_count = count;
  // The line table has at least one line, even for an empty list.
  line_table.reset(count > 0 ? count : 1);
}

std::string with_pieces(const std::string& text, const CommandPieces& pieces) {
  std::string result = text;
  // Tests k before lowering it, so the unsigned index stops at 0 without wrapping.
  for (size_t k = pieces.size(); k-- > 0;) {
    const std::string name = piece_variable(k);
    // The longest form goes first: replacing the bare ${...} earlier would leave the quotes of the
    // other two around the value.
    for (const std::string& form :
         {"'\"${" + name + "}\"'", "\"${" + name + "}\"", "${" + name + "}"}) {
      for (size_t at; (at = result.find(form)) != std::string::npos;)
        result.replace(at, form.size(), pieces[k]);
    }
  }
  return result;
}

std::vector<std::string> ZenloTest::ran() const {
  std::vector<std::string> meant;
  for (size_t i = 0; i < vp->commands_run.size(); ++i)
    meant.push_back(with_pieces(vp->commands_run[i], vp->commands_pieces[i]));
  return meant;
}
