// The bridge's protocol pieces: request bodies, uploads in pieces, the
// page's header list, and who may open addresses.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <atomic>
#include <string>
#include <thread>

#include <gio/gio.h>

#include "body_budget.hpp"
#include "bridge_headers.hpp"
#include "fixtures.hpp"
#include "open_url.hpp"
#include "request_body.hpp"
#include "uploads.hpp"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using test::bytes_of;

// Wraps `sent` in an in-memory GIO stream so read_stated_body reads it like a request body. The
// stream borrows the bytes without copying them (no destroy function), so it is released here,
// before `sent` can go out of scope.
Result<Bytes> read_body(std::string_view sent, std::size_t stated, std::size_t max = max_request_body) {
  GInputStream* stream = g_memory_input_stream_new_from_data(sent.data(), static_cast<gssize>(sent.size()), nullptr);
  auto result = read_stated_body(stream, stated, max);
  g_object_unref(stream);
  return result;
}

// Only an exact match between the stated length and the bytes that arrive is read. A claim above
// `max` is refused as too large, without reading. Any other mismatch, whether too short, too long
// or a body sent under a zero claim, is refused with the same length-mismatch text.
TEST(RequestBody, TakesExactlyTheStatedBytesAndAllocatesOnlyWhatArrives) {
  struct BodyCase {
    const char* what;
    std::string sent;
    std::size_t stated;
    const char* error;  // nullptr: read
  };
  // 700 KiB is 716800 bytes, so the reader must loop over several blocks rather than finish in
  // one.
  const std::string big(700 * 1024, 'b');  // several read blocks
  const BodyCase cases[] = {
      {"empty", "", 0, nullptr},
      {"stated as empty, a body sent", "0123456789", 0, "the request body does not match its stated length"},
      {"as stated", "abc", 3, nullptr},
      {"larger than one block", big, big.size(), nullptr},
      {"shorter than stated", "a", 3, "the request body does not match its stated length"},
      {"longer than stated", "abcd", 3, "the request body does not match its stated length"},
      // One byte claiming 3 GiB: only the byte that came is held.
      {"a huge claim, one byte sent", "a", std::size_t(3) << 30, "the request body does not match its stated length"},
      {"a claim past the cap", "a", max_request_body + 1, "the request body is too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto body = read_body(c.sent, c.stated);
    if (!c.error) {
      ASSERT_TRUE(body) << body.error();
      EXPECT_EQ(body.value(), bytes_of(c.sent));
    } else {
      ASSERT_FALSE(body);
      EXPECT_EQ(body.error(), c.error);
    }
  }
}

// The page's word costs no memory: a process that could never hold 3 GiB
// still reads a one-byte body that claims 3 GiB, and refuses it.
TEST(RequestBody, AClaimBeyondTheMemoryAtHandIsRefusedWithoutReservingIt) {
  // The address-space limit is set in a child process, so it binds only there and not in the test
  // runner.
  const pid_t pid = fork();
  if (pid == 0) {
    std::ifstream status("/proc/self/status");
    std::size_t in_use_kib = 0;
    for (std::string line; std::getline(status, line);) {
      // VmSize is the process's virtual size in kB. substr(7) drops "VmSize:", and stoul skips the
      // leading spaces and stops at " kB".
      if (line.rfind("VmSize:", 0) == 0) in_use_kib = std::stoul(line.substr(7));
    }
    // The soft and hard limits are the current size plus 512 MiB. For example, 200000 KiB in use
    // gives 204800000 + 536870912 bytes. That is far under the 3 GiB (3221225472 bytes) the body
    // claims, so reserving room for the claim would fail.
    const rlimit limit{(in_use_kib << 10) + (std::size_t(512) << 20), (in_use_kib << 10) + (std::size_t(512) << 20)};
    setrlimit(RLIMIT_AS, &limit);
    try {
      const auto body = read_body("a", std::size_t(3) << 30);
      // _exit leaves without running destructors or atexit handlers copied from the parent. The
      // child exits 0 only when the read was refused with the length-mismatch text.
      _exit(!body && body.error() == "the request body does not match its stated length" ? 0 : 1);
    } catch (...) {
      _exit(2);  // the claim was taken at its word
    }
  }
  int status = 0;
  // WIFEXITED rules out the child dying on a signal. The exit code then separates the expected
  // refusal (0), any other result (1) and a thrown exception (2).
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// One piece through the window's uploads as the shell takes it: admitted,
// read onto the upload's bytes, given back. The error, or "" when taken.
std::string send_piece(Uploads& uploads, BodyBudget& budget, std::string_view id, std::size_t offset,
                       std::size_t total, std::string_view piece,
                       Uploads::Clock::time_point now = Uploads::Clock::now()) {
  // admit checks the piece against the upload and the window's budget before any byte is read. It
  // hands back the body the piece is to be read onto.
  auto admitted = uploads.admit(id, offset, piece.size(), total, budget);
  if (!admitted) return admitted.error();
  UploadBody body = std::move(admitted).value();
  // Appending here takes the place of reading the piece from the request stream.
  body.bytes.insert(body.bytes.end(), piece.begin(), piece.end());
  // append hands the body back to the upload, which checks the offset and total again. `now` is
  // the time drop_stale later measures idleness from.
  const auto added = uploads.append(id, offset, total, std::move(body), now);
  return added ? "" : added.error();
}

TEST(Uploads, GathersPiecesInOrderAndRefusesWhatDoesNotFit) {
  struct Piece {
    std::size_t offset;
    std::string bytes;
    std::string error;      // "": taken
    std::size_t total = 0;  // as the piece states it; 0: the upload's
  };
  struct UploadCase {
    const char* what;
    std::vector<Piece> pieces;
    std::size_t total;
    const char* take_error;  // nullptr: gathered
  };
  const std::string out_of_order = "upload pieces arrived out of order";
  const std::string disagree = "upload pieces do not agree with the upload's size";
  // Each case is one upload "u1". A refused piece leaves `gathered` unchanged, and because a
  // refusal drops the upload, take then reports the body incomplete.
  const UploadCase cases[] = {
      {"one piece", {{0, "abc", ""}}, 3, nullptr},
      {"three pieces", {{0, "ab", ""}, {2, "cd", ""}, {4, "e", ""}}, 5, nullptr},
      {"a gap", {{0, "ab", ""}, {3, "d", out_of_order}}, 4, "the uploaded body is incomplete"},
      {"a repeat", {{0, "ab", ""}, {0, "ab", out_of_order}}, 4, "the uploaded body is incomplete"},
      {"not starting at 0", {{2, "cd", out_of_order}}, 4, "the uploaded body is incomplete"},
      {"fewer bytes than the total", {{0, "ab", ""}}, 3, "the uploaded body is incomplete"},
      {"more bytes than the total", {{0, "abcd", disagree}}, 3, "the uploaded body is incomplete"},
      {"a piece past the total", {{0, "ab", ""}, {2, "cde", disagree}}, 4, "the uploaded body is incomplete"},
      {"pieces stating other totals", {{0, "ab", ""}, {2, "cd", disagree, 5}}, 4, "the uploaded body is incomplete"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Uploads uploads;
    BodyBudget budget;
    std::string gathered;
    for (const auto& piece : c.pieces) {
      // A piece whose total is 0 uses the case's total. Only the last case sends 5 for an upload
      // begun with 4.
      EXPECT_EQ(send_piece(uploads, budget, "u1", piece.offset, piece.total ? piece.total : c.total, piece.bytes),
                piece.error);
      if (piece.error.empty()) gathered += piece.bytes;
    }
    auto body = uploads.take("u1", c.total);
    if (c.take_error) {
      ASSERT_FALSE(body);
      EXPECT_EQ(body.error(), c.take_error);
    } else {
      ASSERT_TRUE(body) << body.error();
      EXPECT_EQ(body.value().bytes, bytes_of(gathered));
      // Capacity of at least the total shows the buffer was sized for the whole body when the
      // upload began, not grown piece by piece.
      EXPECT_GE(body.value().bytes.capacity(), c.total) << "room for the whole body was set aside at once";
    }
    EXPECT_TRUE(uploads.empty()) << "taken or refused, the upload is gone";
    // Replacing `body` destroys the UploadBody it held. Only then may held() be 0, since the bytes
    // count until the body is gone.
    body = Result<UploadBody>::fail("");
    EXPECT_EQ(budget.held(), 0u) << "and its bytes no longer count";
  }
}

TEST(Uploads, RefusesAnUploadLargerThanTheCap) {
  // The 10-byte cap sets the boundary: 11 is refused before anything is held or stored, and
  // exactly 10 is taken.
  Uploads uploads(10);
  BodyBudget budget;
  EXPECT_EQ(send_piece(uploads, budget, "u", 0, 11, "abcd"), "the upload is larger than the 4 GiB a call may send");
  EXPECT_EQ(budget.held(), 0u);
  EXPECT_TRUE(uploads.empty());
  EXPECT_EQ(send_piece(uploads, budget, "v", 0, 10, "0123456789"), "") << "up to the cap is fine";
  EXPECT_EQ(max_upload_bytes, std::size_t(4) << 30);
}

TEST(Uploads, AbandonedUploadsAreDroppedOnceIdleOrWhenThePageGoes) {
  Uploads uploads;
  BodyBudget budget;
  const auto start = Uploads::Clock::now();
  const std::string kilobyte(1000, 'k');
  // At start, "stalled" holds 1000 and "moving" holds its whole 2001 in the budget.
  ASSERT_EQ(send_piece(uploads, budget, "stalled", 0, 1000, kilobyte, start), "");
  ASSERT_EQ(send_piece(uploads, budget, "moving", 0, 2001, kilobyte, start), "");
  // "moving" was last active at start + limit - 1s. drop_stale at start + limit therefore removes
  // only "stalled", which has been idle for exactly the limit.
  ASSERT_EQ(send_piece(uploads, budget, "moving", 1000, 2001, kilobyte, start + upload_idle_limit - 1s), "");
  uploads.drop_stale(start + upload_idle_limit);
  // bytes_held counts only the bytes read so far (2 × 1000). The budget counts moving's full
  // stated 2001.
  EXPECT_EQ(uploads.bytes_held(), 2000u);
  EXPECT_EQ(budget.held(), 2001u);
  EXPECT_FALSE(uploads.take("stalled", 1000));
  // The surviving upload still takes its last byte at offset 2000.
  EXPECT_EQ(send_piece(uploads, budget, "moving", 2000, 2001, "!", start + upload_idle_limit), "");

  // An upload whose piece is being read is not stale, however long that takes.
  auto reading = uploads.admit("slow", 0, 1, 1, budget);
  // This upload was admitted but never appended, so it is still being read. Even ten idle limits
  // later, drop_stale keeps it.
  ASSERT_TRUE(reading);
  uploads.drop_stale(start + 10 * upload_idle_limit);
  EXPECT_FALSE(uploads.empty());

  // clear drops every upload, as when the page goes. The budget is only empty once `reading`'s
  // body is destroyed on the next line but one.
  uploads.clear();
  EXPECT_TRUE(uploads.empty());
  EXPECT_EQ(uploads.bytes_held(), 0u);
  reading = Result<UploadBody>::fail("");
  EXPECT_EQ(budget.held(), 0u);
}

// With an 8 MiB budget and 6 MiB held, asking for 3 MiB would make 9 MiB, so it is refused with
// the "try again" text. 9 MiB alone is over the limit itself and gets the other text, leaving the
// 6 MiB untouched.
TEST(BodyBudget, RefusesWhatWouldTakeAWindowPastItsLimit) {
  constexpr std::size_t mib = std::size_t(1) << 20;
  BodyBudget budget(8 * mib);
  auto first = budget.hold(6 * mib);
  ASSERT_TRUE(first);
  const auto refused = budget.hold(3 * mib);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "the host is already taking in 6 MiB from this window, and takes 8 MiB at most at once: try again when "
            "the calls under way have ended");
  const auto alone = budget.hold(9 * mib);
  ASSERT_FALSE(alone);
  EXPECT_EQ(alone.error(), "the call is larger than the 8 MiB the host takes in from a window at once");
  EXPECT_EQ(budget.held(), 6 * mib);
  // Reassigning `first` destroys its Hold, which gives the 6 MiB back.
  first = Result<BodyBudget::Hold>::ok({});
  EXPECT_EQ(budget.held(), 0u);
  EXPECT_TRUE(budget.hold(8 * mib)) << "the whole budget for one call";
  // The default per-window limit equals the upload cap, so a full 4 GiB upload fits when nothing
  // else is held.
  EXPECT_EQ(max_window_call_bytes, max_upload_bytes) << "the largest call goes through when it is alone";
}

// An upload's whole size is held from its first piece, so one the window
// cannot take is refused before any of it is read; it is given back once
// its call has the body, or when the upload is dropped.
TEST(BodyBudget, AnUploadHoldsItsWholeSizeFromTheFirstPieceUntilItsCallTakesIt) {
  BodyBudget budget(10);
  Uploads uploads;
  // The first 3-byte piece of "u" holds the upload's whole stated 5.
  ASSERT_EQ(send_piece(uploads, budget, "u", 0, 5, "abc"), "");
  EXPECT_EQ(budget.held(), 5u);
  // "v" needs 6, and 5 + 6 = 11 is over the 10 limit, so it is refused before any byte is read.
  EXPECT_EQ(send_piece(uploads, budget, "v", 0, 6, "abc"),
            "the host is already taking in 5 bytes from this window, and takes 10 bytes at most at once: try again when "
            "the calls under way have ended");
  EXPECT_EQ(budget.held(), 5u);
  ASSERT_EQ(send_piece(uploads, budget, "u", 3, 5, "de"), "");
  EXPECT_EQ(budget.held(), 5u) << "already held with the first piece";
  {
    auto taken = uploads.take("u", 5);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken.value().bytes, bytes_of("abcde"));
    EXPECT_EQ(budget.held(), 5u) << "held until the call has the body";
  }
  // Leaving the scope destroys `taken`, which returns u's 5.
  EXPECT_EQ(budget.held(), 0u);

  // Dropped uploads give their bytes back: one whose next piece came out of
  // order, one whose piece could not be read, and one that stalled.
  for (const char* id : {"gap", "unread", "stalled"}) ASSERT_EQ(send_piece(uploads, budget, id, 0, 3, "a"), "") << id;
  // Three uploads of 3 hold 9. A piece at offset 2 where 1 was due drops "gap" (9 to 6). drop
  // removes "unread" (to 3), and drop_stale one idle limit on removes "stalled" (to 0).
  EXPECT_EQ(budget.held(), 9u);
  EXPECT_EQ(send_piece(uploads, budget, "gap", 2, 3, "c"), "upload pieces arrived out of order");
  EXPECT_EQ(budget.held(), 6u);
  uploads.drop("unread");
  EXPECT_EQ(budget.held(), 3u);
  uploads.drop_stale(Uploads::Clock::now() + upload_idle_limit);
  EXPECT_EQ(budget.held(), 0u);
}

// Holds are taken on the UI thread and end on readers' threads; the count
// stays exact and never passes the limit.
TEST(BodyBudget, HoldsFromManyThreadsNeverPassTheLimit) {
  // Four threads each try to hold 300, 20000 times, against a budget of 1000. At most three holds
  // fit at once, and each ends with its loop iteration.
  BodyBudget budget(1000);
  std::atomic<std::size_t> highest{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        auto hold = budget.hold(300);
        if (!hold) continue;
        const std::size_t seen = budget.held();
        // A CAS loop raises `highest` to the largest held() any thread saw. On failure
        // compare_exchange_weak reloads `high`, and the loop retries only while `seen` is still
        // larger.
        for (std::size_t high = highest.load(); seen > high && !highest.compare_exchange_weak(high, seen);) {
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(budget.held(), 0u);
  EXPECT_LE(highest.load(), 1000u);
}

// page_header_names splits on commas, trims spaces and skips empty entries. It removes
// x-vellumo-body and x-vellumo-upload whatever their case.
TEST(BridgeHeaders, KeepsThePageHeadersOnly) {
  struct ListCase {
    const char* list;
    std::vector<std::string> names;
  };
  const ListCase cases[] = {
      {"", {}},
      {"x-file-name", {"x-file-name"}},
      {"x-file-name,x-other", {"x-file-name", "x-other"}},
      {" x-file-name , ,x-other,", {"x-file-name", "x-other"}},
      {"x-vellumo-body,X-Vellumo-Upload,x-file-name", {"x-file-name"}},
      {",,,", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(page_header_names(c.list), c.names) << c.list;
}

// Only the label "main" may open addresses. The args must be an object whose "url" is text on the
// allowed list, and "with" must be absent or null.
TEST(OpenUrl, OnlyTheMainWindowOpensAllowedAddressesWithTheDefaultProgram) {
  struct OpenCase {
    const char* label;
    Json args;
    const char* result;  // the URL, or the error text
    bool ok;
  };
  const OpenCase cases[] = {
      {"main", {{"url", "https://vellumo.app/"}}, "https://vellumo.app/", true},
      {"main", {{"url", "https://vellumo.app/"}, {"with", nullptr}}, "https://vellumo.app/", true},
      {"splashscreen", {{"url", "https://vellumo.app/"}},
       "opening addresses is not allowed from the window \"splashscreen\"", false},
      {"main", {{"url", "https://vellumo.app/"}, {"with", "firefox"}},
       "opening with a chosen program is not supported", false},
      {"main", {{"url", 7}}, "expected an object with the text field \"url\"", false},
      {"main", Json::array(), "expected an object with the text field \"url\"", false},
      {"main", {{"url", "https://example.com/"}}, "not allowed to open the address https://example.com/", false},
  };
  for (const auto& c : cases) {
    // The trace names the window label and the args, so a failing case can be told apart.
    SCOPED_TRACE(std::string(c.label) + " " + c.args.dump());
    const auto url = url_to_open(c.label, c.args);
    ASSERT_EQ(bool(url), c.ok);
    EXPECT_EQ(c.ok ? url.value() : url.error(), c.result);
  }
}

}  // namespace
}  // namespace vellumo
