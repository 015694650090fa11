#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "fixtures.hpp"
#include "save.hpp"

namespace vellumo {
namespace {

namespace fs = std::filesystem;
using test::bytes_of;

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vellumo-save-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    // Traversable by the unprivileged user some tests switch to.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  }
  void TearDown() override {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(dir, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(dir, ignored);
  }

  // Runs save_flipbook to its answer with the dialog answering `chosen`.
  test::RecordingResponder::Answer save(std::variant<Json, Bytes> body, std::optional<fs::path> chosen,
                                        Headers headers = {}) {
    services.dialog.answer_with(std::move(chosen));
    auto call = test::make_call("save_flipbook", std::move(body), std::move(headers));
    save_flipbook(call.request, services);
    auto answer = call.responder->wait();
    EXPECT_TRUE(answer);
    return answer.value_or(test::RecordingResponder::Answer{false, "no answer"});
  }

  std::vector<std::string> folder_entries(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir;
  test::FakeServices services;
};

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST_F(SaveTest, AsksOnAWorkerAndWritesTheBytesUnchanged) {
  struct SaveCase {
    const char* what;
    std::optional<std::string> header;
    Bytes body;
    const char* proposed;
  };
  Bytes binary(300000);
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<std::uint8_t>(i * 31);
  const SaveCase cases[] = {
      {"named book", "my-book.html", bytes_of("<!doctype html><p>book</p>"), "my-book.html"},
      {"no header", std::nullopt, binary, "flipbook.html"},
      {"empty body", "Report%202024.html", {}, "Report 2024.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path target = dir / c.proposed;
    Headers headers;
    if (c.header) headers.add("x-file-name", *c.header);
    const auto answer = save(c.body, target, headers);
    EXPECT_TRUE(answer.ok) << answer.value;
    EXPECT_EQ(answer.value, Json(target.string()));
    EXPECT_TRUE(fs::is_regular_file(target));
    EXPECT_EQ(read_file(target), c.body);

    const auto asked = services.dialog.asked().back();
    EXPECT_EQ(asked.title, "Save flipbook");
    EXPECT_EQ(asked.proposed_name, c.proposed);
    EXPECT_EQ(asked.filter_name, "Web page");
    EXPECT_EQ(asked.extensions, std::vector<std::string>{"html"});
    EXPECT_NE(services.dialog.asked_on(), std::this_thread::get_id());
  }
}

TEST_F(SaveTest, CancelAnswersNullAndWritesNothing) {
  const auto answer = save(bytes_of("<p>book</p>"), std::nullopt);
  EXPECT_TRUE(answer.ok);
  EXPECT_TRUE(answer.value.is_null());
  EXPECT_TRUE(folder_entries(dir).empty());
}

TEST_F(SaveTest, JsonBodyIsRefusedBeforeAnyDialog) {
  const auto answer = save(Json::object(), dir / "x.html", Headers{{"x-file-name", "x.html"}});
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, Json("expected a raw body"));
  EXPECT_TRUE(services.dialog.asked().empty());
}

TEST_F(SaveTest, ReplacingLeavesNoTailAndKeepsPermissions) {
  const fs::path target = dir / "book.html";
  write(target, "an old, much longer book that must vanish entirely");
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  const auto answer = save(bytes_of("short"), target);
  EXPECT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(read_file(target), bytes_of("short"));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(folder_entries(dir), std::vector<std::string>{"book.html"}) << "no temporary file left";
}

TEST_F(SaveTest, NewFileGetsTheUsualPermissions) {
  const mode_t mask = umask(0);
  umask(mask);
  const fs::path target = dir / "new.html";
  ASSERT_EQ(write_file_replacing(target, bytes_of("x")), std::nullopt);
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(SaveTest, SymlinkKeepsTheLinkAndReplacesWhatItNames) {
  fs::create_directory(dir / "real");
  write(dir / "real" / "book.html", "old contents of the linked book");
  fs::create_symlink("real/book.html", dir / "link.html");

  const auto answer = save(bytes_of("new"), dir / "link.html");
  EXPECT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(answer.value, Json((dir / "link.html").string()));
  EXPECT_TRUE(fs::is_symlink(dir / "link.html"));
  EXPECT_EQ(read_file(dir / "real" / "book.html"), bytes_of("new"));
  EXPECT_EQ(folder_entries(dir / "real"), std::vector<std::string>{"book.html"});
}

TEST_F(SaveTest, PathThatIsNotUtf8IsAnsweredWithReplacementCharacters) {
  const fs::path target = dir / std::string("caf\xe9.html");
  const auto answer = save(bytes_of("book"), target);
  EXPECT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(answer.value, Json((dir / "caf\uFFFD.html").string()));
  EXPECT_EQ(read_file(target), bytes_of("book"));
}

TEST_F(SaveTest, FolderChosenAsTheFileIsAnError) {
  fs::create_directory(dir / "folder.html");
  const auto answer = save(bytes_of("book"), dir / "folder.html");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, Json((dir / "folder.html").string() + ": Is a directory (os error 21)"));
}

// Runs `work` in a child process (so limits and a dropped identity stay
// there) and returns the error text it got, or "ok".
std::string in_child(const std::function<void()>& prepare, const std::function<std::optional<std::string>()>& work) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    prepare();
    const auto error = work();
    const std::string text = error.value_or("ok");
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
  return text;
}

// Root writes anywhere; an ordinary user meets the folder's permissions.
void become_unprivileged() {
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(1);
}

TEST_F(SaveTest, FailedWriteLeavesTheOldFileIntact) {
  const fs::path target = dir / "book.html";
  write(target, "the user's previous book");
  const Bytes larger(64 * 1024, 'x');

  // A file-size limit makes the write fail half-way, as a full disk would.
  const auto error = in_child(
      [] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
      },
      [&] { return write_file_replacing(target, larger); });

  EXPECT_EQ(error, target.string() + ": File too large (os error 27)");
  EXPECT_EQ(read_file(target), bytes_of("the user's previous book"));
  EXPECT_EQ(folder_entries(dir), std::vector<std::string>{"book.html"});
}

TEST_F(SaveTest, ReadOnlyFolderIsRefusedWithTheSystemMessage) {
  const fs::path folder = dir / "locked";
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const fs::path target = folder / "book.html";

  const auto error = in_child(become_unprivileged, [&] { return write_file_replacing(target, bytes_of("b")); });
  EXPECT_EQ(error, target.string() + ": Permission denied (os error 13)");
  EXPECT_TRUE(folder_entries(folder).empty());
}

// A folder that refuses new files but holds a file the user may write: the
// save still succeeds, by writing that file in place.
TEST_F(SaveTest, WritableFileInReadOnlyFolderIsWrittenInPlace) {
  const fs::path folder = dir / "locked";
  fs::create_directory(folder);
  const fs::path target = folder / "book.html";
  write(target, "old book, longer than the new one");
  fs::permissions(target, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

  const auto error = in_child(become_unprivileged, [&] { return write_file_replacing(target, bytes_of("new")); });
  EXPECT_EQ(error, "ok");
  EXPECT_EQ(read_file(target), bytes_of("new"));
}

}  // namespace
}  // namespace vellumo
