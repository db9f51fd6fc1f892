// Zenlo as installed: the files in their places, the installed program
// with its own profile, and a manual page that renders cleanly.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/pty_terminal.h"
#include "support/zenlo_fixture.h"

namespace {

// Runs a /bin/sh command line; gives its standard output and error together
// and its exit status.
int run_shell(const std::string& command, std::string* output) {
  // The redirection joins error output to the pipe, so a failed assertion can show the tool's own
  // message.
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  size_t n;
  // Callers use one string for several commands; each call starts it afresh.
  output->clear();
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
  // This is a wait status, not a bare exit code: 0 means success, but an exit with 3 comes back as
  // 768. Callers therefore compare it with 0 only.
  return pclose(pipe);
}

// Holds for text without a single quote of its own, which would end the quoting early.
std::string shell_quoted(const std::string& text) { return "'" + text + "'"; }

class InstallTest : public ::testing::Test {
 protected:
  // Each test gets its own installation of the build tree under a temporary prefix. If the install
  // step fails, the assertion here keeps the test body from running.
  void SetUp() override {
    std::string output;
    ASSERT_EQ(run_shell(shell_quoted(ZENLO_CMAKE) + " --install " + shell_quoted(ZENLO_BUILD_DIR) +
                            " --prefix " + shell_quoted(prefix.path()),
                        &output),
              0)
        << output;
  }
  std::string installed(const std::string& name) const { return prefix.file(name); }
  TempDir prefix;
};

}  // namespace

TEST_F(InstallTest, FilesAreInTheirPlaces) {
  struct stat info;
  ASSERT_EQ(stat(installed("bin/zenlo").c_str(), &info), 0);
  // All three execute bits must be set, for owner, group and others.
  EXPECT_TRUE(S_ISREG(info.st_mode) && (info.st_mode & 0111) == 0111);
  const std::pair<const char*, const char*> copies[] = {
      {"share/man/man1/zenlo.1", "docs/zenlo.1"},
      {"share/doc/zenlo/README.md", "README.md"},
      {"share/doc/zenlo/commands.md", "docs/commands.md"},
      {"share/doc/zenlo/PROFILE.ZNL.example", "docs/PROFILE.ZNL.example"},
      {"share/zenlo/PROFILE.ZNL", "data/PROFILE.ZNL"},
  };
  for (const auto& [place, source] : copies) {
    std::string text = read_file(installed(place));
    // Checked before the comparison because two empty texts would compare equal.
    EXPECT_FALSE(text.empty()) << place;
    EXPECT_EQ(text, read_file(std::string(ZENLO_SOURCE_DIR) + "/" + source)) << place;
  }
}

TEST_F(InstallTest, ManualPageRendersWithoutWarnings) {
  std::string output;
  // -ww turns on all of groff's warnings and -z drops the formatted page, so whatever is left in
  // output is a complaint.
  EXPECT_EQ(
      run_shell("groff -ww -z -man " + shell_quoted(installed("share/man/man1/zenlo.1")), &output),
      0);
  EXPECT_EQ(output, "");
}

TEST_F(InstallTest, InstalledProgramRunsItsOwnProfile) {
  // Started by its path, and through a symbolic link elsewhere (as from ~/bin).
  TempDir links;
  std::filesystem::create_symlink(installed("bin/zenlo"), links.file("zenlo"));
  for (const std::string& started : {installed("bin/zenlo"), links.file("zenlo")}) {
    SCOPED_TRACE(started);
    TempDir dir;
    TempDir user;
    dir.make_dir("inner");
    PtyOptions options;
    options.dir = dir.path();
    options.program = started;
    options.argv0 = started;
    // Both paths lie in an empty temporary directory, apart from the settings of whoever runs the
    // tests.
    options.env = {{"XDG_CONFIG_HOME", user.file("config")}, {"XDG_DATA_HOME", user.file("data")}};
    PtyTerminal term(options);
    // Row 25 is awaited first, so that the rows above are not read before the first screen has
    // arrived.
    ASSERT_TRUE(term.wait_for_text("Bytes", 25));
    EXPECT_EQ(
        term.row_text(23),
        padded("F3 quit  F2 refresh  F4/F5/F6 sort  F9 view  F10 enter  ESC/RESETALL undo", 80));

    // F10 enters the directory under the cursor.
    int row = 0;
    // Looks through the file rows for the first one naming the directory; row stays 0 if there is
    // none.
    for (int r = 3; r <= 22 && row == 0; ++r) {
      if (term.row_text(r).find("inner") != std::string::npos) row = r;
    }
    ASSERT_NE(row, 0) << term.screen_dump();
    // The presses are counted from row 2: an entry in row 4 takes two.
    for (int i = 0; i < row - 2; ++i) term.send_key("DOWN");
    term.send_key("F10");
    EXPECT_TRUE(term.wait_for_text("/inner/*", 1));
    term.send_key("F3");
    EXPECT_EQ(term.wait_exit(), 0);
  }
}

TEST(DebianPackage, HoldsTheInstalledFilesAndNamesItsLibraries) {
  TempDir out;
  std::string output;
  ASSERT_EQ(run_shell(shell_quoted(ZENLO_CPACK) + " -G DEB -B " + shell_quoted(out.path()) +
                          " --config " +
                          shell_quoted(std::string(ZENLO_BUILD_DIR) + "/CPackConfig.cmake"),
                      &output),
            0)
      << output;
  std::string package;
  for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
    // The package's file name is not assumed, only its extension.
    if (entry.path().extension() == ".deb") package = entry.path().string();
  }
  ASSERT_FALSE(package.empty()) << output;

  ASSERT_EQ(run_shell("dpkg-deb -f " + shell_quoted(package) + " Package Depends", &output), 0)
      << output;
  EXPECT_NE(output.find("Package: zenlo"), std::string::npos) << output;
  // Names without version limits are looked for, since the Depends field may add them.
  for (const char* library : {"libtinfo6", "libnettle8", "libc6"}) {
    EXPECT_NE(output.find(library), std::string::npos) << library << " in " << output;
  }
  ASSERT_EQ(run_shell("dpkg-deb -c " + shell_quoted(package), &output), 0) << output;
  for (const char* file :
       {"./usr/bin/zenlo", "./usr/share/man/man1/zenlo.1", "./usr/share/doc/zenlo/README.md",
        "./usr/share/doc/zenlo/commands.md", "./usr/share/doc/zenlo/PROFILE.ZNL.example",
        "./usr/share/zenlo/PROFILE.ZNL"}) {
    // The newline ties the match to the end of a listing line, so PROFILE.ZNL.example cannot stand
    // in for PROFILE.ZNL.
    EXPECT_NE(output.find(std::string(file) + "\n"), std::string::npos) << file << " in " << output;
  }
}
