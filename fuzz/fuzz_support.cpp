/*
 * Builds the sandbox on first use, starts each fuzz input from reset globals inside it, and turns
 * a broken property into an abort. A target calls fresh_program, queues input on the platform it
 * returns, then calls run_program. While that runs, each key read goes through
 * FuzzPlatform::read_byte, which compares the shown directory with the working one first. The
 * directories and their paths are shared by the whole process, whereas the platform is replaced
 * for each input.
 */
#include "fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/globals.h"
#include "dirlist/entry_lines.h"
#include "keyboard/read_key.h"
#include "startup.h"

namespace {

// Owns the platform whose raw pointer set_platform receives, so it has to outlive the run that
// uses it.
std::unique_ptr<FuzzPlatform> platform_in_use;

// One directory per process: the sandbox "box" and, beside it, "bin" for
// the program's path. Never freed, so that the removal at exit can use it.
struct FuzzDirs {
  std::string root;
  std::string sandbox;
  std::string program;
};

void remove_dirs();

const FuzzDirs* make_dirs() {
  std::string templ = (std::filesystem::temp_directory_path() / "zenlo-fuzz-XXXXXX").string();
  // mkdtemp fills in the X's inside templ itself, so from here on templ is the real root path.
  if (mkdtemp(templ.data()) == nullptr) {
    std::perror("zenlo fuzz: mkdtemp");
    std::abort();
  }
  auto* dirs = new FuzzDirs{templ, templ + "/box", templ + "/bin"};
  std::filesystem::create_directory(dirs->sandbox);
  std::filesystem::create_directory(dirs->program);
  const std::string& box = dirs->sandbox;
  const char* files[] = {"README.TXT",     "notes.txt",    "Makefile",   "a b.c",  "-rf",
                         "$(touch X).txt", "a;b",          "'q'",        "\"dq\"", "`id`",
                         "\x1b[31mred",    "\xff\xfe.bin", "*",          "~tilde", ".hidden",
                         "back\\slash",    "co:lon",       "line\nbreak"};
  for (const char* name : files) std::ofstream(box + "/" + name) << "x";
  // create_directory makes one level only, so "sub" must come before "sub/inner".
  const char* subdirs[] = {"sub", "sub/inner", "sp ace", "sub.dir", "-dash", "$(x)"};
  for (const char* name : subdirs) std::filesystem::create_directory(box + "/" + name);
  std::error_code error;
  std::filesystem::create_directory_symlink("..", box + "/up", error);
  std::filesystem::create_symlink("nowhere", box + "/dangling", error);
  // The user's own profile and lists are looked for here, never in the real home.
  for (const char* sub : {"/home", "/config", "/data"})
    std::filesystem::create_directory(templ + sub);
  setenv("HOME", (templ + "/home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (templ + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (templ + "/data").c_str(), 1);
  std::atexit(remove_dirs);
  return dirs;
}

// The static runs make_dirs on the first call only; later calls return the same paths.
const FuzzDirs& dirs() {
  static const FuzzDirs* made = make_dirs();
  return *made;
}

void remove_dirs() {
  std::error_code error;
  std::filesystem::remove_all(dirs().root, error);
}

}  // namespace

const std::string& sandbox_dir() { return dirs().sandbox; }

const std::string& fuzz_root_dir() { return dirs().root; }

const char* sandbox_program_path() {
  static const std::string* path = new std::string(dirs().program + "/zenlo");
  return path->c_str();
}

std::string profile_path() { return dirs().program + "/PROFILE.ZNL"; }

// Once the queue is empty, each spare key becomes one blank: with spare_keys at 4, four reads
// return ' ' and the fifth rethrows NoMoreInput, which unwinds to the caller.
int FuzzPlatform::read_byte(int timeout_ms) {
  check_shown_dir("before a key");
  try {
    return VirtualPlatform::read_byte(timeout_ms);
  } catch (const NoMoreInput&) {
    if (spare_keys <= 0) throw;
    --spare_keys;
    return ' ';
  }
}

FuzzPlatform& fresh_program() {
  reset_globals();
  install_line_format();
  reset_key_input();
  // This destroys the previous platform, so a reference from an earlier call is dead from here,
  // and set_platform must follow before anything reads a key.
  platform_in_use = std::make_unique<FuzzPlatform>();
  set_platform(platform_in_use.get());
  if (chdir(sandbox_dir().c_str()) != 0) property_failed("cannot enter the sandbox", sandbox_dir());
  return *platform_in_use;
}

void run_program(const std::string* words, int count) {
  std::vector<std::string> texts;
  texts.emplace_back(sandbox_program_path());
  for (int i = 0; i < count; ++i) texts.push_back(words[i]);
  std::vector<char*> argv;
  // Pointers are taken only after texts is complete, because a growing vector moves its strings
  // and would leave earlier pointers dangling.
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  try {
    run_zenlo(static_cast<int>(texts.size()), argv.data());
  } catch (const NoMoreInput&) {
  }
}

void check_shown_dir(const char* when) {
  struct stat shown;
  struct stat real;
  const bool absolute = current_dir[0] == '/';
  const size_t length = std::char_traits<char>::length(current_dir);
  // An empty current_dir is not absolute, so the test stops before length - 1 can wrap around.
  if (!absolute || current_dir[length - 1] != '/')
    property_failed("current_dir is not an absolute path ending with '/'", current_dir);
  // Device and inode are compared instead of path text, so a path that passes through a symbolic
  // link still counts as the same directory.
  if (stat(current_dir, &shown) != 0 || stat(".", &real) != 0 || shown.st_dev != real.st_dev ||
      shown.st_ino != real.st_ino) {
    char cwd[PATH_MAX];
    const char* actual = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "(unknown)";
    property_failed("the shown directory is not the working directory",
                    std::string(when) + ": shown " + printable(current_dir) + ", really in " +
                        printable(actual));
  }
}

void property_failed(const char* what, const std::string& detail) {
  std::fprintf(stderr, "\nzenlo fuzz: %s\n  %s\n", what, detail.c_str());
  std::abort();
}

std::string printable(const std::string& text) {
  std::string out;
  // The unsigned type keeps byte 0xff as \xff, without sign extension. A backslash is escaped too,
  // so a typed "\x0a" differs from a real newline.
  for (unsigned char c : text) {
    if (c >= 0x20 && c <= 0x7e && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

// The targets change directory, so libFuzzer is given absolute paths for its
// corpus directories and for what it writes (crashes), taken from the
// directory it was started in.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  char start[PATH_MAX];
  if (getcwd(start, sizeof start) == nullptr) return 0;
  // Static, because libFuzzer goes on using the argument pointers after this function returns.
  static std::vector<std::string> texts;
  static std::vector<char*> args;
  bool has_prefix = false;
  for (int i = 0; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    if (arg.rfind("-artifact_prefix=", 0) == 0) has_prefix = true;
    // Started in /work, "corpus" becomes "/work/corpus"; the program name, options and absolute
    // paths stay as given.
    if (i > 0 && !arg.empty() && arg[0] != '-' && arg[0] != '/')
      arg = std::string(start) + "/" + arg;
    texts.push_back(arg);
  }
  // The closing slash matters, since libFuzzer puts the prefix directly before the file name.
  if (!has_prefix) texts.push_back(std::string("-artifact_prefix=") + start + "/");
  for (std::string& text : texts) args.push_back(text.data());
  args.push_back(nullptr);
  *argc = static_cast<int>(texts.size());
  *argv = args.data();
  return 0;
}
