/*
 * Checks four areas: the SHA-256 helper, the list of allowed profiles with its path, the parsing
 * of the command line, and the writing of a handed-back file. The profile tests share a fixture
 * that points the XDG variables into a temporary directory, so allowing, asking and denying work
 * on a list of their own that the tests also read and chmod directly. The table-driven tests run
 * one body over rows of input and expected result, with a trace naming the row where the row has a
 * label. The last tests look at the file system after each write, since what kind of file is left
 * there matters as much as its text.
 */
#include "profile_trust.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "options.h"
#include "platform/file_system.h"
#include "support/zenlo_fixture.h"

namespace {

// gtest builds a new fixture object for each test, so each one starts with its own directory and
// without records from another test.
class ProfileTrustTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
  }
  // Reads the raw bytes from disk at each call, so it shows the list as it is now. A list that
  // cannot be opened gives an empty string, the same as an empty list.
  std::string list_text() const {
    std::ifstream in(allowed_list_path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  TempDir dir;
};

}  // namespace

// The digest is compared as 64 lowercase hex digits. The million bytes are exactly 15625 blocks of
// 64, so the padding needs a further block, while "abc" shares its only block with the padding.
TEST(Sha256, KnownVectors) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256_hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST_F(ProfileTrustTest, AllowRecordsPathAndContentInAPrivateList) {
  std::string error;
  // No such file is made: the caller passes the content along with the path, and the answer rests
  // on these two and the list.
  const std::string path = "/home/u/src/PROFILE.ZNL";
  EXPECT_EQ(profile_allowance(path, "COLOR status white\n"), Allowance::NOT_ALLOWED);
  ASSERT_TRUE(allow_profile(path, "COLOR status white\n", &error)) << error;
  EXPECT_EQ(allowed_list_path(), dir.file("data") + "/zenlo/allowed");
  struct stat info;
  ASSERT_EQ(stat(allowed_list_path().c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions, which must be exactly read and
  // write for the owner.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // A record is the digest of the content, one space, the path and a line end. Comparing the whole
  // text also shows that nothing else was written.
  EXPECT_EQ(list_text(), sha256_hex("COLOR status white\n") + " " + path + "\n");

  EXPECT_EQ(profile_allowance(path, "COLOR status white\n"), Allowance::ALLOWED);
  // A recorded path with another digest is CHANGED, while the same content under an unrecorded
  // path is NOT_ALLOWED: a known digest alone gives nothing.
  EXPECT_EQ(profile_allowance(path, "COLOR status red\n"), Allowance::CHANGED);
  EXPECT_EQ(profile_allowance("/home/u/PROFILE.ZNL", "COLOR status white\n"),
            Allowance::NOT_ALLOWED);

  // Allowing again replaces the record; denying removes it alone.
  ASSERT_TRUE(allow_profile("/other/PROFILE.ZNL", "x\n", &error)) << error;
  // The old digest must go. Were the new record only added, the white content would still be
  // ALLOWED two lines below instead of CHANGED.
  ASSERT_TRUE(allow_profile(path, "COLOR status red\n", &error)) << error;
  EXPECT_EQ(profile_allowance(path, "COLOR status red\n"), Allowance::ALLOWED);
  EXPECT_EQ(profile_allowance(path, "COLOR status white\n"), Allowance::CHANGED);
  bool removed = false;
  ASSERT_TRUE(deny_profile(path, &removed, &error)) << error;
  EXPECT_TRUE(removed);
  EXPECT_EQ(profile_allowance(path, "COLOR status red\n"), Allowance::NOT_ALLOWED);
  EXPECT_EQ(profile_allowance("/other/PROFILE.ZNL", "x\n"), Allowance::ALLOWED);
  // Denying what was never allowed says so and changes nothing.
  ASSERT_TRUE(deny_profile(path, &removed, &error)) << error;
  // The flag was still true from the call before, so false here shows that the call sets it also
  // when it finds no record, which counts as success.
  EXPECT_FALSE(removed);
  EXPECT_EQ(profile_allowance("/other/PROFILE.ZNL", "x\n"), Allowance::ALLOWED);
}

TEST_F(ProfileTrustTest, ADirectoryNameCannotForgeARecord) {
  const std::string victim = "/home/u/PROFILE.ZNL";
  const std::string evil = "rm -rf ~\n";
  // The path holds a real line end after /tmp/x, followed by text shaped like a record for the
  // victim. Further on, the backslash and the n are two plain characters.
  const std::string forged = "/tmp/x\n" + sha256_hex(evil) + " " + victim + "\\n/PROFILE.ZNL";
  std::string error;
  ASSERT_TRUE(allow_profile(forged, "ok\n", &error)) << error;
  EXPECT_EQ(profile_allowance(victim, evil), Allowance::NOT_ALLOWED);
  // The odd path must still match itself, so however it is stored, it has to be compared in the
  // same form.
  EXPECT_EQ(profile_allowance(forged, "ok\n"), Allowance::ALLOWED);
  // The first line end is the last byte, so the list is a single line although the path contains a
  // line end. An empty list would pass this too (npos equals 0 - 1), but the check above rules
  // that out.
  EXPECT_EQ(list_text().find('\n'), list_text().size() - 1);
}

// As ssh treats its files: the data directory and the list are used only
// when the user owns them and no one else may write to them. A directory or
// list made group or other writable fails also for root, and root can give
// one to another user.
TEST_F(ProfileTrustTest, AListOrDirectoryOthersMayWriteToIsIgnored) {
  const std::string path = "/home/u/src/PROFILE.ZNL";
  const std::string zenlo_dir = dir.file("data") + "/zenlo";
  struct Case {
    const char* label;
    std::string changed;  // the directory or the list
    mode_t mode;          // given to it; 0 keeps the mode
    bool other_owner;     // given to another user (only when the tests run as root)
    const char* why;      // nullptr: the list is used
  };
  // What decides is the write bit of group or others: 0755 & 022 is 0 and passes, 0703 & 022 is 02
  // and fails. The owner keeps read and write in every mode given here, so a refusal cannot come
  // from a plain lack of access.
  const Case cases[] = {
      {"private", zenlo_dir, 0700, false, nullptr},
      {"readable by all", zenlo_dir, 0755, false, nullptr},
      {"list readable by all", allowed_list_path(), 0644, false, nullptr},
      {"directory writable by group", zenlo_dir, 0770, false, "it is writable by group or others"},
      {"directory writable by others", zenlo_dir, 0703, false, "it is writable by group or others"},
      {"list writable by group", allowed_list_path(), 0620, false,
       "it is writable by group or others"},
      {"list writable by others", allowed_list_path(), 0602, false,
       "it is writable by group or others"},
      {"directory of another user", zenlo_dir, 0, true, "it is not owned by you"},
      {"list of another user", allowed_list_path(), 0, true, "it is not owned by you"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.other_owner && geteuid() != 0) continue;  // only root gives a file away
    std::string error;
    // The first row creates the directory and the list here, which must exist before their mode or
    // owner can be changed. Later rows record the same profile again.
    ASSERT_TRUE(allow_profile(path, "echo ok\n", &error)) << error;
    ASSERT_EQ(profile_allowance(path, "echo ok\n"), Allowance::ALLOWED);
    if (c.mode != 0) {
      ASSERT_EQ(chmod(c.changed.c_str(), c.mode), 0);
    }
    if (c.other_owner) {
      // The mode stays private from the row before, so only the owner can be the reason for the
      // refusal.
      ASSERT_EQ(chown(c.changed.c_str(), 65534, 65534), 0);
    }
    if (c.why == nullptr) {
      EXPECT_EQ(allowed_list_ignored(), "");
      EXPECT_EQ(profile_allowance(path, "echo ok\n"), Allowance::ALLOWED);
    } else {
      const std::string ignored = "ignored " + c.changed + ": " + c.why;
      EXPECT_EQ(allowed_list_ignored(), ignored);
      // The matching record is still in the list, yet the answer differs from NOT_ALLOWED, so a
      // caller can tell the two apart.
      EXPECT_EQ(profile_allowance(path, "echo ok\n"), Allowance::LIST_IGNORED);
      // Neither recorded in it nor taken out of it.
      const std::string before = list_text();
      EXPECT_FALSE(allow_profile("/other/PROFILE.ZNL", "x\n", &error));
      EXPECT_EQ(error, ignored);
      // Starts as true, so the failing call has to set it to false.
      bool removed = true;
      // Cleared because the refused allow left the same text in it, which would hide a deny that
      // sets no message.
      error.clear();
      EXPECT_FALSE(deny_profile(path, &removed, &error));
      EXPECT_FALSE(removed);
      EXPECT_EQ(error, ignored);
      EXPECT_EQ(list_text(), before);
    }
    // Made private again, it is used again.
    ASSERT_EQ(chown(c.changed.c_str(), geteuid(), getegid()), 0);
    // Both modes are set back, whichever of the two the row changed, so the next row starts from
    // 0700 and 0600.
    ASSERT_EQ(chmod(zenlo_dir.c_str(), 0700), 0);
    ASSERT_EQ(chmod(allowed_list_path().c_str(), 0600), 0);
    EXPECT_EQ(profile_allowance(path, "echo ok\n"), Allowance::ALLOWED);
  }
}

TEST_F(ProfileTrustTest, UserDirectoriesFollowXdgElseHome) {
  struct Case {
    const char* config;  // XDG_CONFIG_HOME, or nullptr for unset
    const char* data;
    const char* home;
    std::string config_dir;
    std::string data_dir;
  };
  // A relative or an empty XDG value counts as unset and falls back to the home directory. Without
  // a home directory either, the result is an empty string and not a path such as /.config/zenlo.
  const Case cases[] = {
      {"/c", "/d", "/h", "/c/zenlo", "/d/zenlo"},
      {nullptr, nullptr, "/h", "/h/.config/zenlo", "/h/.local/share/zenlo"},
      {"relative", "", "/h", "/h/.config/zenlo", "/h/.local/share/zenlo"},
      {nullptr, nullptr, nullptr, "", ""},
  };
  const char* saved_home = std::getenv("HOME");
  // Copied before the loop, since setenv and unsetenv may invalidate the pointer from getenv.
  // Afterwards that pointer is only compared with nullptr.
  std::string home = saved_home != nullptr ? saved_home : "";
  for (const Case& c : cases) {
    auto set = [](const char* name, const char* value) {
      if (value == nullptr)
        unsetenv(name);
      else
        setenv(name, value, 1);
    };
    set("XDG_CONFIG_HOME", c.config);
    set("XDG_DATA_HOME", c.data);
    set("HOME", c.home);
    EXPECT_EQ(user_config_dir(), c.config_dir);
    EXPECT_EQ(user_data_dir(), c.data_dir);
  }
  // The last row leaves HOME unset, so there is nothing to put back if it was unset at the start.
  // The checks in the loop must stay EXPECT, as an ASSERT would return before this line.
  if (saved_home != nullptr) setenv("HOME", home.c_str(), 1);
}

TEST(ProgramOptions, OptionsAndTheWordsOfTheFileSpecification) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> spec;
    bool allow;
    bool deny;
    std::string error;
    // The default lets rows without a chosen file leave this field out.
    std::string choose_dir = "";
  };
  // Words and flags are expected also in rows with an error, so parsing carries on past it. One
  // dash makes a file word (-x), two dashes an option, and --choose-dir takes its name from the
  // next word or after the equals sign, where an empty name counts as missing.
  const Case cases[] = {
      {{"src/", "*.c"}, {"src/", "*.c"}, false, false, ""},
      {{"--allow"}, {}, true, false, ""},
      {{"--deny"}, {}, false, true, ""},
      {{"--allow", "src/"}, {"src/"}, true, false, "--allow and --deny stand alone"},
      {{"--allow", "--deny"}, {}, true, true, "--allow and --deny stand alone"},
      {{"--colour", "src/"}, {"src/"}, false, false, "unknown option '--colour'"},
      {{"--"}, {}, false, false, "unknown option '--'"},
      {{"-x"}, {"-x"}, false, false, ""},
      {{"--choose-dir", "/tmp/f", "src/"}, {"src/"}, false, false, "", "/tmp/f"},
      {{"a/", "--choose-dir=out", "*.c"}, {"a/", "*.c"}, false, false, "", "out"},
      {{"--choose-dir"}, {}, false, false, "--choose-dir needs a file name"},
      {{"--choose-dir="}, {}, false, false, "--choose-dir needs a file name"},
      {{"--allow", "--yes"}, {}, true, false, ""},
      {{"--yes", "--allow"}, {}, true, false, ""},
      {{"--yes"}, {}, false, false, "--yes goes with --allow"},
      {{"--deny", "--yes"}, {}, false, true, "--yes goes with --allow"},
      {{"--yes", "src/"}, {"src/"}, false, false, "--yes goes with --allow"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = c.words;
    words.insert(words.begin(), "zenlo");
    std::vector<char*> argv;
    // The pointers lead into the strings of words, so they are taken only after the insert, which
    // moves the strings. The loop runs by reference, as a copy would be gone after each round.
    for (std::string& word : words) argv.push_back(word.data());
    // Ends argv as main receives it and is not counted: for --allow alone, argc is 2 and argv has
    // three entries.
    argv.push_back(nullptr);
    ProgramOptions options = parse_program_options(static_cast<int>(words.size()), argv.data());
    EXPECT_EQ(options.words, c.spec);
    EXPECT_EQ(options.allow, c.allow);
    EXPECT_EQ(options.deny, c.deny);
    EXPECT_EQ(options.error, c.error);
    EXPECT_EQ(options.choose_dir, c.choose_dir);
    // Derived from the input instead of a column, so the flag is expected even where --yes is
    // reported as misplaced.
    bool yes = std::find(c.words.begin(), c.words.end(), "--yes") != c.words.end();
    EXPECT_EQ(options.yes, yes);
  }
}

TEST(HandedBackFile, AFifoOrADeviceIsWrittenToAndNeverReplaced) {
  // A FIFO (as a shell's process substitution gives), also through a
  // symbolic link, receives the text in place; renaming over it would have
  // put a plain file where it was. Without a reader it is refused at once:
  // opened without O_NONBLOCK, the write would wait for one for ever.
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink(dir.file("fifo").c_str(), dir.file("to-fifo").c_str()), 0);
  for (const char* name : {"fifo", "to-fifo"}) {
    SCOPED_TRACE(name);
    std::string unread;
    // Runs on its own thread so that a write that blocks fails the test after five seconds instead
    // of hanging it. The lambda uses the locals by reference; the future is declared after them
    // and waits in its destructor, so they outlive the thread.
    auto refused = std::async(std::launch::async, [&] {
      return file_system().write_handed_back_file(dir.file(name), "/x\n", &unread);
    });
    if (refused.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << "the write waits for a reader";
      // A reader lets it go on, so the test can end.
      const int reader = open(dir.file("fifo").c_str(), O_RDONLY | O_NONBLOCK);
      // The reader stays open until the write has ended; closing it earlier could leave the writer
      // without one again.
      refused.wait();
      close(reader);
    } else {
      EXPECT_FALSE(refused.get());
      // The message names the path as given, so through the link it shows to-fifo and not the FIFO
      // behind it.
      EXPECT_EQ(unread, dir.file(name) + ": nothing reads this FIFO (or no such device)");
    }

    // The reader must be there before the write. With O_NONBLOCK, opening for reading returns at
    // once though nobody has the FIFO open for writing.
    const int reader = open(dir.file("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string error;
    EXPECT_TRUE(file_system().write_handed_back_file(dir.file(name), "/some/dir\n", &error))
        << error;
    char buffer[64] = {};
    // The text is 9 characters and a line end, so 10 bytes. One byte of the zeroed buffer is held
    // back to keep the string terminated.
    EXPECT_EQ(read(reader, buffer, sizeof buffer - 1), 10);
    EXPECT_STREQ(buffer, "/some/dir\n");
    close(reader);
    struct stat info;
    ASSERT_EQ(stat(dir.file("fifo").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    // lstat looks at the link itself, where stat would follow it and report the FIFO.
    ASSERT_EQ(lstat(dir.file("to-fifo").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
  }

  // A directory, also through a link, is refused as a directory; the link
  // stays.
  dir.make_dir("sub");
  ASSERT_EQ(symlink(dir.file("sub").c_str(), dir.file("to-sub").c_str()), 0);
  for (const char* name : {"sub", "to-sub"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(file_system().write_handed_back_file(dir.file(name), "/x\n", &error));
    EXPECT_NE(error.find("Is a directory"), std::string::npos) << error;
  }
  struct stat info;
  ASSERT_EQ(lstat(dir.file("to-sub").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

TEST(HandedBackFile, ARegularFileIsReplacedNeverWrittenThroughALink) {
  TempDir dir;
  write_file(dir.file("target"), "kept\n");
  ASSERT_EQ(symlink(dir.file("target").c_str(), dir.file("link").c_str()), 0);
  // At 28 bytes it is longer than the 10 written over it, so a write that did not drop the old
  // content would leave a tail and fail the comparison.
  write_file(dir.file("plain"), "a longer text than the path\n");
  for (const char* name : {"link", "plain", "new", "dangling"}) {
    SCOPED_TRACE(name);
    if (std::string(name) == "dangling") {
      ASSERT_EQ(symlink(dir.file("nowhere").c_str(), dir.file(name).c_str()), 0);
    }
    std::string error;
    EXPECT_TRUE(file_system().write_handed_back_file(dir.file(name), "/some/dir\n", &error))
        << error;
    EXPECT_EQ(read_file(dir.file(name)), "/some/dir\n");
    struct stat info;
    // With lstat, a link that survived would show up as a link, even if its target had the right
    // text.
    ASSERT_EQ(lstat(dir.file(name).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // Holds also for the file that existed before: it gets the private mode whatever it had.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
  EXPECT_EQ(read_file(dir.file("target")), "kept\n");
  // Writing through the dangling link would have created this file.
  EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere")));
}
