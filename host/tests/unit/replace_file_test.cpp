#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <set>
#include <cstring>
#include <cstdlib>

#include "fixtures.hpp"
#include "replace_file.hpp"

namespace vellumo {
namespace {

namespace fs = std::filesystem;
using test::bytes_of;

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write(const fs::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

ino_t inode(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

std::string error_text(const Result<void>& result) { return result ? "ok" : result.error(); }

// Runs `work` in a child process (so limits, mounts and a dropped identity
// stay there) and returns the text it reported, or how it ended.
std::string in_child(const std::function<void()>& prepare, const std::function<std::string()>& work) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    prepare();
    const std::string text = work();
    (void)!::write(pipe_fds[1], text.data(), text.size());
    _exit(0);
  }
  close(pipe_fds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return text;
}

// Root writes anywhere; an ordinary user meets the permissions. The user is
// nobody, whose own group is nogroup, and who is also in the group users.
constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;
constexpr gid_t users = 100;
constexpr uid_t another_user = 1234;
void become_unprivileged() {
  const gid_t groups[] = {users};
  if (geteuid() == 0 && (setgroups(1, groups) != 0 || setgid(nogroup) != 0 || setuid(nobody) != 0)) _exit(1);
}

class ReplaceFileTest : public ::testing::TestWithParam<Staging> {
 protected:
  Result<void> replace(const fs::path& target, const Bytes& bytes) {
    return write_file_replacing(target, bytes, GetParam());
  }

  // An empty folder for the next case of a table.
  fs::path case_folder() const {
    const fs::path folder = dir / "case";
    fs::remove_all(folder);
    fs::create_directory(folder);
    return folder;
  }

  test::ScratchFolder scratch{"replace"};
  const fs::path dir = scratch.path();
};

// What is at the chosen path, and what saving there does.
TEST_P(ReplaceFileTest, EachKindOfTargetHasItsStatedOutcome) {
  struct TargetCase {
    const char* what;
    std::function<void(const fs::path& dir)> make;  // builds dir/target (and more)
    std::string error;                              // "" when the save succeeds
    // Afterwards: each path with the content it must hold ("" = must not be a file).
    std::vector<std::pair<std::string, std::string>> holds;
  };
  const std::string long_name = std::string(250, 'n') + ".html";  // 255 bytes
  const TargetCase cases[] = {
      {"new file", [](const fs::path&) {}, "", {{"target", "new book"}}},
      {"longer old book: no tail is left",
       [](const fs::path& d) { write(d / "target", "an old, much longer book that must vanish"); }, "",
       {{"target", "new book"}}},
      {"symlink: the link stays, the file it names is replaced",
       [](const fs::path& d) {
         fs::create_directory(d / "real");
         write(d / "real" / "book.html", "old");
         fs::create_symlink("real/book.html", d / "target");
       },
       "", {{"real/book.html", "new book"}}},
      {"dangling symlink: the file it names is created",
       [](const fs::path& d) { fs::create_symlink("made.html", d / "target"); }, "",
       {{"made.html", "new book"}}},
      {"symlink loop", [](const fs::path& d) { fs::create_symlink("target", d / "target"); },
       ": Too many levels of symbolic links (os error 40)", {}},
      {"folder", [](const fs::path& d) { fs::create_directory(d / "target"); },
       ": Is a directory (os error 21)", {}},
      {"symlink to a folder",
       [](const fs::path& d) {
         fs::create_directory(d / "real");
         fs::create_directory_symlink("real", d / "target");
       },
       ": Is a directory (os error 21)", {}},
      {"named pipe: writing would block until a reader came",
       [](const fs::path& d) { ASSERT_EQ(mkfifo((d / "target").c_str(), 0644), 0); },
       ": Is a named pipe, not a file a book can be saved to", {}},
      {"hard link: the target gets a new inode, the other name keeps the old book",
       [](const fs::path& d) {
         write(d / "target", "old book");
         fs::create_hard_link(d / "target", d / "other.html");
       },
       "", {{"target", "new book"}, {"other.html", "old book"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = case_folder();
    c.make(folder);
    const auto before = entries(folder);
    const ino_t old_inode = inode(folder / "target");
    const auto result = replace(folder / "target", bytes_of("new book"));
    if (c.error.empty()) {
      EXPECT_EQ(error_text(result), "ok");
    } else {
      EXPECT_EQ(error_text(result), (folder / "target").string() + c.error);
    }
    std::set<std::string> expected(before.begin(), before.end());
    expected.insert("target");
    for (const auto& held : c.holds) expected.insert(fs::path(held.first).begin()->string());
    EXPECT_EQ(entries(folder), std::vector<std::string>(expected.begin(), expected.end()))
        << "nothing left behind, nothing removed";
    for (const auto& [path, content] : c.holds) EXPECT_EQ(read_file(folder / path), bytes_of(content)) << path;
    if (std::string(c.what).starts_with("hard link")) {
      EXPECT_NE(inode(folder / "target"), old_inode);
    }
  }

  // A name at the file system's limit fits: the temporary name does not grow with it.
  EXPECT_EQ(error_text(replace(dir / long_name, bytes_of("long"))), "ok");
  EXPECT_EQ(read_file(dir / long_name), bytes_of("long"));
}

TEST_P(ReplaceFileTest, ReplacedFileKeepsItsPermissionsAndANewOneGetsTheUsualOnes) {
  const fs::path old = dir / "old.html";
  write(old, "old");
  fs::permissions(old, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(replace(old, bytes_of("new")));
  EXPECT_EQ(fs::status(old).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  const mode_t mask = umask(0);
  umask(mask);
  ASSERT_TRUE(replace(dir / "new.html", bytes_of("x")));
  struct stat info {};
  ASSERT_EQ(stat((dir / "new.html").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

// Who may write what, as an ordinary user (root would write through it all).
TEST_P(ReplaceFileTest, PermissionsDecideAsForWritingInPlace) {
  struct PermissionCase {
    const char* what;
    mode_t folder_mode;
    bool file_exists;
    mode_t file_mode;
    uid_t file_owner;
    std::string error;    // "" when the save succeeds
    std::string content;  // of the target afterwards ("" = no file)
  };
  const PermissionCase cases[] = {
      {"read-only book in a writable folder", 0777, true, 0444, nobody,
       ": Permission denied (os error 13)", "old book"},
      {"another user's book in a shared folder", 01777, true, 0644, 0,
       ": Permission denied (os error 13)", "old book"},
      {"another user's writable book in a shared folder: written in place", 01777, true, 0666, 0, "",
       "new"},
      {"read-only folder, no book yet", 0555, false, 0, 0, ": Permission denied (os error 13)", ""},
      {"read-only folder, writable book: written in place", 0555, true, 0666, nobody, "", "new"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = case_folder();
    const fs::path target = folder / "book.html";
    if (c.file_exists) {
      write(target, "old book");
      ASSERT_EQ(chown(target.c_str(), c.file_owner, c.file_owner), 0);
      ASSERT_EQ(chmod(target.c_str(), c.file_mode), 0);
    }
    ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
    const auto staging = GetParam();
    const auto outcome = in_child(become_unprivileged,
                                  [&] { return error_text(write_file_replacing(target, bytes_of("new"), staging)); });
    EXPECT_EQ(outcome, c.error.empty() ? "ok" : target.string() + c.error);
    if (c.content.empty()) {
      EXPECT_FALSE(fs::exists(target));
    } else {
      EXPECT_EQ(read_file(target), bytes_of(c.content));
    }
    chmod(folder.c_str(), 0777);
    EXPECT_EQ(entries(folder), c.file_exists ? std::vector<std::string>{"book.html"} : std::vector<std::string>{});
  }
}

// Everything the old book had besides its bytes, as text to compare: owner,
// group, mode, and each extended attribute (the ACL among them) in hex.
std::string kept_attributes(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return "missing";
  std::ostringstream text;
  text << info.st_uid << ":" << info.st_gid << " " << std::oct << (info.st_mode & 07777) << std::hex;
  char names[4096];
  const ssize_t listed = ::listxattr(path.c_str(), names, sizeof names);
  std::map<std::string, std::string> attributes;
  for (ssize_t at = 0; at < listed; at += std::strlen(names + at) + 1) {
    char value[4096];
    const ssize_t size = ::getxattr(path.c_str(), names + at, value, sizeof value);
    attributes[names + at] = size < 0 ? "unreadable" : std::string(value, size);
  }
  for (const auto& [name, value] : attributes) {
    text << "\n" << name << "=";
    for (const unsigned char c : value) text << (c < 16 ? "0" : "") << int(c);
  }
  return text.str();
}

// Who may change which of a replaced book's attributes, as an ordinary user
// (and root, who may give a file to anyone): the new book keeps them all, or,
// where they cannot be given to a new file, the old file is written in place.
TEST_P(ReplaceFileTest, AReplacedBookKeepsItsOwnerGroupAclAndAttributes) {
  struct KeepCase {
    const char* what;
    bool as_root;
    uid_t folder_owner;
    gid_t folder_group;
    mode_t folder_mode;
    uid_t book_owner;
    gid_t book_group;
    mode_t book_mode;
    const char* acl;    // for setfacl -m, or nullptr
    const char* tag;    // the value of user.tag, or nullptr
    bool in_place;      // the same inode afterwards
  };
  const KeepCase cases[] = {
      {"owner kept: root saves another user's book", true, 0, 0, 0755, another_user, another_user, 0640,
       nullptr, nullptr, false},
      {"group kept: the user's book in another of the user's groups", false, nobody, nogroup, 0755, nobody, users,
       0664, nullptr, nullptr, false},
      {"setgid folder: the book keeps its own group, not the folder's", false, nobody, users, 02775, nobody,
       nogroup, 0644, nullptr, nullptr, false},
      {"ACL kept, and its mask does not widen the owning group", false, nobody, nogroup, 0755, nobody, nogroup,
       0644, "u:1234:rw", nullptr, false},
      {"extended attribute kept", false, nobody, nogroup, 0755, nobody, nogroup, 0644, nullptr, "blue", false},
      {"mode kept", false, nobody, nogroup, 0755, nobody, nogroup, 0604, nullptr, nullptr, false},
      {"another user's group-writable book: written in place", false, 0, 0, 0777, 0, users, 0664, "u:1234:r",
       "green", true},
      {"another user's group-writable book in a shared folder: written in place", false, 0, 0, 01777, 0, users,
       0664, nullptr, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = case_folder();
    const fs::path book = folder / "book.html";
    write(book, "old book");
    ASSERT_EQ(chown(book.c_str(), c.book_owner, c.book_group), 0);
    ASSERT_EQ(chmod(book.c_str(), c.book_mode), 0);
    if (c.acl) {
      const std::string command = "setfacl -m " + std::string(c.acl) + " " + book.string();
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    if (c.tag) {
      ASSERT_EQ(setxattr(book.c_str(), "user.tag", c.tag, std::strlen(c.tag), 0), 0);
    }
    ASSERT_EQ(chown(folder.c_str(), c.folder_owner, c.folder_group), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
    const std::string before = kept_attributes(book);
    const ino_t old_inode = inode(book);

    const auto staging = GetParam();
    const auto outcome = in_child(c.as_root ? std::function<void()>([] {}) : become_unprivileged, [&] {
      return error_text(write_file_replacing(book, bytes_of("new book"), staging));
    });
    EXPECT_EQ(outcome, "ok");
    EXPECT_EQ(read_file(book), bytes_of("new book"));
    EXPECT_EQ(kept_attributes(book), before);
    EXPECT_EQ(inode(book) == old_inode, c.in_place);
    EXPECT_EQ(entries(folder), std::vector<std::string>{"book.html"}) << "nothing left behind";
  }
}

// A disk that fills up half-way: the old book stays whole and nothing is
// left behind, whether the folder takes new files or the book is written in
// place. A small tmpfs of its own makes the disk really full.
TEST_P(ReplaceFileTest, AFullDiskLeavesTheOldBookIntact) {
  // A 256 KiB disk holding a 100 KiB book and a filler; the new book is 120 KiB.
  struct DiskCase {
    const char* what;
    mode_t folder_mode;
    int filler_kib;
    bool fits;
  };
  const DiskCase cases[] = {
      {"writable folder: the new book needs 120 KiB, 56 KiB are free", 0777, 100, false},
      {"read-only folder, in place: 20 KiB more are needed, 6 KiB are free", 0555, 150, false},
      {"read-only folder, in place: 20 KiB more are needed, 56 KiB are free", 0555, 100, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path mount_point = dir / "disk";
    fs::create_directories(mount_point);
    const auto staging = GetParam();
    const auto outcome = in_child(
        [] {},
        [&]() -> std::string {
          if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
              mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=256k,mode=0777") != 0) {
            return "skip";
          }
          const fs::path target = mount_point / "book.html";
          write(target, std::string(100 * 1024, 'o'));
          // The user's own book, which a new file may replace.
          if (chown(target.c_str(), nobody, nogroup) != 0 || chmod(target.c_str(), 0666) != 0) return "no book";
          write(mount_point / "filler", std::string(c.filler_kib * 1024, 'f'));
          chmod(mount_point.c_str(), c.folder_mode);
          become_unprivileged();
          const std::string text = error_text(write_file_replacing(target, Bytes(120 * 1024, 'n'), staging));
          const Bytes expected = c.fits ? Bytes(120 * 1024, 'n') : Bytes(100 * 1024, 'o');
          if (read_file(target) != expected) return text + " / the book holds neither the old nor the new one";
          if (entries(mount_point) != std::vector<std::string>{"book.html", "filler"}) {
            return text + " / files were left behind";
          }
          return text;
        });
    if (outcome == "skip") GTEST_SKIP() << "no private mounts here";
    EXPECT_EQ(outcome, c.fits ? "ok" : (mount_point / "book.html").string() + ": No space left on device (os error 28)");
  }
}

// A save killed half-way (here by the file-size limit's signal) leaves the
// old book and no trace of the new one: the unnamed file never got a name.
TEST(ReplaceFileUnnamed, ASaveKilledHalfWayLeavesNothingBehind) {
  const test::ScratchFolder scratch("killed");
  const fs::path& folder = scratch.path();
  const fs::path target = folder / "book.html";
  write(target, "the user's previous book");

  const auto outcome = in_child(
      [] {
        signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
      },
      [&] { return error_text(write_file_replacing(target, Bytes(64 * 1024, 'x'))); });

  EXPECT_EQ(outcome, "killed by signal " + std::to_string(SIGXFSZ));
  EXPECT_EQ(read_file(target), bytes_of("the user's previous book"));
  EXPECT_EQ(entries(folder), std::vector<std::string>{"book.html"});
}

TEST(ReplaceFileUnnamed, AFailedWriteLeavesTheOldBookAndNoTemporaryFile) {
  for (const Staging staging : {Staging::unnamed, Staging::named}) {
    const test::ScratchFolder scratch("failed");
    const fs::path& folder = scratch.path();
    const fs::path target = folder / "book.html";
    write(target, "the user's previous book");
    const auto outcome = in_child(
        [] {
          signal(SIGXFSZ, SIG_IGN);
          const rlimit limit{4096, 4096};
          setrlimit(RLIMIT_FSIZE, &limit);
        },
        [&] { return error_text(write_file_replacing(target, Bytes(64 * 1024, 'x'), staging)); });
    EXPECT_EQ(outcome, target.string() + ": File too large (os error 27)");
    EXPECT_EQ(read_file(target), bytes_of("the user's previous book"));
    EXPECT_EQ(entries(folder), std::vector<std::string>{"book.html"});
  }
}

INSTANTIATE_TEST_SUITE_P(Staging, ReplaceFileTest, ::testing::Values(Staging::unnamed, Staging::named),
                         [](const auto& info) {
                           return std::string(info.param == Staging::unnamed ? "Unnamed" : "Named");
                         });

}  // namespace
}  // namespace vellumo
