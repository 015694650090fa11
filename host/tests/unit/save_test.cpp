/*
 * Tests save_flipbook, which takes a raw request body and asks a save dialog for a target path on
 * another thread. It then writes the bytes there and answers the call with the chosen path, with
 * null on cancel, or with an error string. The SaveTest fixture gives each test a fresh scratch
 * folder and FakeServices, whose dialog returns a preset answer and records every request it gets.
 * Its save helper queues that answer, makes the call, then blocks on the responder until an answer
 * arrives. The last test swaps in a dialog that holds until released, to watch SaveSession count a
 * save in flight.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <condition_variable>
#include <iterator>
#include <mutex>

#include "fixtures.hpp"
#include "replace_file.hpp"
#include "save.hpp"

namespace vellumo {
namespace {

namespace fs = std::filesystem;
using test::bytes_of;

class SaveTest : public ::testing::Test {
 protected:
  // Runs save_flipbook to its answer with the dialog answering `chosen`.
  test::RecordingResponder::Answer save(std::variant<Json, Bytes> body, std::optional<fs::path> chosen,
                                        Headers headers = {}) {
    // The answer must be queued before save_flipbook runs, since the dialog may be asked on
    // another thread as soon as the call starts.
    services.dialog.answer_with(std::move(chosen));
    auto call = test::make_call("save_flipbook", std::move(body), std::move(headers));
    save_flipbook(call.request, services.dialog, services.saves);
    auto answer = call.responder->wait();
    EXPECT_TRUE(answer);
    // With no answer, a failing placeholder is returned so the caller's checks fail instead of
    // reading an empty optional.
    return answer.value_or(test::RecordingResponder::Answer{false, "no answer"});
  }

  std::vector<std::string> folder_entries(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    // directory_iterator order is unspecified, so sorting keeps comparisons stable.
    std::sort(names.begin(), names.end());
    return names;
  }

  test::ScratchFolder scratch{"save"};
  // Declared after scratch, so it is initialised from a folder that already exists; swapping the
  // two members would read an unconstructed object.
  const fs::path dir = scratch.path();
  test::FakeServices services;
};

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST_F(SaveTest, AsksOnAWorkerAndWritesTheBytesUnchanged) {
  struct SaveCase {
    const char* what;
    std::optional<std::string> header;
    Bytes body;
    const char* proposed;
  };
  Bytes binary(300000);
  // Multiplying by 31 and truncating to a byte gives a pattern that differs between neighbours,
  // e.g. i=9 gives 279 mod 256 = 23, so dropped, reordered or altered bytes show up.
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<std::uint8_t>(i * 31);
  // A missing header proposes flipbook.html, a percent-encoded header is decoded before it is
  // proposed, and an empty body must still create an empty file.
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

    // The dialog's record grows across iterations, so back() is the request from this case.
    const auto asked = services.dialog.asked().back();
    EXPECT_EQ(asked.title, "Save flipbook");
    EXPECT_EQ(asked.proposed_name, c.proposed);
    EXPECT_EQ(asked.filter_name, "Web page");
    EXPECT_EQ(asked.extensions, std::vector<std::string>{"html"});
    // The dialog must never be asked on the thread that made the call.
    EXPECT_NE(services.dialog.asked_on(), std::this_thread::get_id());
  }
}

TEST_F(SaveTest, CancelAnswersNullAndWritesNothing) {
  const auto answer = save(bytes_of("<p>book</p>"), std::nullopt);
  EXPECT_TRUE(answer.ok);
  EXPECT_TRUE(answer.value.is_null());
  // A cancel must leave the folder empty, with no partial or temporary file.
  EXPECT_TRUE(folder_entries(dir).empty());
}

TEST_F(SaveTest, JsonBodyIsRefusedBeforeAnyDialog) {
  const auto answer = save(Json::object(), dir / "x.html", Headers{{"x-file-name", "x.html"}});
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, Json("expected a raw body"));
  // The body kind is checked first, so a JSON body never opens the dialog.
  EXPECT_TRUE(services.dialog.asked().empty());
}

TEST_F(SaveTest, PathThatIsNotUtf8IsAnsweredWithReplacementCharacters) {
  // A lone 0xE9 byte is not valid UTF-8; the file is written under that raw name while the answer
  // carries U+FFFD in its place.
  const fs::path target = dir / std::string("caf\xe9.html");
  const auto answer = save(bytes_of("book"), target);
  EXPECT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(answer.value, Json((dir / "caf\uFFFD.html").string()));
  EXPECT_EQ(read_file(target), bytes_of("book"));
}

TEST_F(SaveTest, AFailedWriteIsRejectedWithThePathAndTheSystemMessage) {
  // A directory standing at the target makes the write fail; the expected text is the path, a
  // colon, the system message and its error number.
  fs::create_directory(dir / "folder.html");
  const auto answer = save(bytes_of("book"), dir / "folder.html");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.value, Json((dir / "folder.html").string() + ": Is a directory (os error 21)"));
}

TEST_F(SaveTest, TheNextDialogStartsInTheFolderOfTheLastSave) {
  fs::create_directory(dir / "books");
  EXPECT_EQ(save(bytes_of("a"), std::nullopt).ok, true);
  // Before any successful save the start folder is some non-empty default, not the books folder.
  const fs::path first_start = services.dialog.asked().back().start_folder;
  EXPECT_FALSE(first_start.empty());
  EXPECT_NE(first_start, dir / "books");

  EXPECT_TRUE(save(bytes_of("a"), dir / "books" / "one.html").ok);
  EXPECT_TRUE(save(bytes_of("b"), std::nullopt).ok);
  EXPECT_EQ(services.dialog.asked().back().start_folder, dir / "books");

  // A failed save is no reason to start there next time.
  EXPECT_FALSE(save(bytes_of("c"), dir / "missing" / "two.html").ok);
  EXPECT_TRUE(save(bytes_of("d"), std::nullopt).ok);
  EXPECT_EQ(services.dialog.asked().back().start_folder, dir / "books");
}

// The program waits for saves in flight before it exits: a save counts
// from the command until its answer.
TEST_F(SaveTest, ASaveCountsAsRunningUntilItHasAnswered) {
  // ask records that it was reached, then blocks until the test sets open, so the session can be
  // observed while the save is inside the dialog.
  class GatedDialog : public SaveDialog {
   public:
    std::optional<fs::path> ask(const SaveDialogRequest&) override {
      std::unique_lock lock(mutex);
      asked = true;
      changed.notify_all();
      // The predicate wait covers spurious wakeups and a release that happens before the wait
      // starts.
      changed.wait(lock, [&] { return open; });
      return answer;
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool asked = false, open = false;
    std::optional<fs::path> answer;
  } dialog;
  dialog.answer = dir / "book.html";
  SaveSession session;
  auto call = test::make_call("save_flipbook", bytes_of("<p>book</p>"));
  // save_flipbook returns before the answer; the dialog runs elsewhere.
  save_flipbook(call.request, dialog, session);
  {
    std::unique_lock lock(dialog.mutex);
    // Waiting until ask is entered ensures running() is read while the save is truly in flight.
    dialog.changed.wait(lock, [&] { return dialog.asked; });
  }
  EXPECT_EQ(session.running(), 1);
  {
    std::lock_guard lock(dialog.mutex);
    // open is set under the mutex so ask's predicate sees it; the notify follows after the lock is
    // released.
    dialog.open = true;
  }
  dialog.changed.notify_all();
  // Returns once the running count drops to zero, after which the answer and the file are checked.
  session.wait_until_idle();
  EXPECT_EQ(session.running(), 0);
  const auto answer = call.responder->wait();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->value, Json((dir / "book.html").string()));
  EXPECT_EQ(read_file(dir / "book.html"), bytes_of("<p>book</p>"));
}

}  // namespace
}  // namespace vellumo
