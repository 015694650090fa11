// The bridge's protocol pieces: request bodies, uploads in pieces, the
// page's header list, and who may open addresses.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <gio/gio.h>

#include "bridge_headers.hpp"
#include "fixtures.hpp"
#include "open_url.hpp"
#include "request_body.hpp"
#include "uploads.hpp"

namespace vellumo {
namespace {

using namespace std::chrono_literals;
using test::bytes_of;

Result<Bytes> read_body(std::string_view sent, std::size_t stated, std::size_t max = max_request_body) {
  GInputStream* stream = g_memory_input_stream_new_from_data(sent.data(), static_cast<gssize>(sent.size()), nullptr);
  auto result = read_stated_body(stream, stated, max);
  g_object_unref(stream);
  return result;
}

TEST(RequestBody, TakesExactlyTheStatedBytesAndAllocatesOnlyWhatArrives) {
  struct BodyCase {
    const char* what;
    std::string sent;
    std::size_t stated;
    const char* error;  // nullptr: read
  };
  const std::string big(700 * 1024, 'b');  // several read blocks
  const BodyCase cases[] = {
      {"empty", "", 0, nullptr},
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
  const pid_t pid = fork();
  if (pid == 0) {
    std::ifstream status("/proc/self/status");
    std::size_t in_use_kib = 0;
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("VmSize:", 0) == 0) in_use_kib = std::stoul(line.substr(7));
    }
    const rlimit limit{(in_use_kib << 10) + (std::size_t(512) << 20), (in_use_kib << 10) + (std::size_t(512) << 20)};
    setrlimit(RLIMIT_AS, &limit);
    try {
      const auto body = read_body("a", std::size_t(3) << 30);
      _exit(!body && body.error() == "the request body does not match its stated length" ? 0 : 1);
    } catch (...) {
      _exit(2);  // the claim was taken at its word
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Uploads, JoinsPiecesInOrderAndRefusesWhatDoesNotFit) {
  const auto now = Uploads::Clock::now();
  struct Piece {
    std::size_t offset;
    std::string bytes;
    const char* error;  // nullptr: taken
  };
  struct UploadCase {
    const char* what;
    std::vector<Piece> pieces;
    std::size_t total;
    const char* take_error;  // nullptr: joined
  };
  const UploadCase cases[] = {
      {"one piece", {{0, "abc", nullptr}}, 3, nullptr},
      {"three pieces", {{0, "ab", nullptr}, {2, "cd", nullptr}, {4, "e", nullptr}}, 5, nullptr},
      {"a gap", {{0, "ab", nullptr}, {3, "d", "upload pieces arrived out of order"}}, 4,
       "the uploaded body is incomplete"},
      {"a repeat", {{0, "ab", nullptr}, {0, "ab", "upload pieces arrived out of order"}}, 4,
       "the uploaded body is incomplete"},
      {"not starting at 0", {{2, "cd", "upload pieces arrived out of order"}}, 4,
       "the uploaded body is incomplete"},
      {"fewer bytes than the total", {{0, "ab", nullptr}}, 3, "the uploaded body is incomplete"},
      {"more bytes than the total", {{0, "abcd", nullptr}}, 3, "the uploaded body is incomplete"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Uploads uploads;
    std::string joined;
    for (const auto& piece : c.pieces) {
      const auto added = uploads.append("u1", piece.offset, bytes_of(piece.bytes), now);
      if (piece.error) {
        ASSERT_FALSE(added);
        EXPECT_EQ(added.error(), piece.error);
      } else {
        EXPECT_TRUE(added) << added.error();
        joined += piece.bytes;
      }
    }
    const auto body = uploads.take("u1", c.total);
    if (c.take_error) {
      ASSERT_FALSE(body);
      EXPECT_EQ(body.error(), c.take_error);
    } else {
      ASSERT_TRUE(body) << body.error();
      EXPECT_EQ(body.value(), bytes_of(joined));
    }
    EXPECT_TRUE(uploads.empty()) << "taken or refused, the upload is gone";
  }
}

TEST(Uploads, RefusesAPieceThatTakesAnUploadPastTheCap) {
  Uploads uploads(10);
  const auto now = Uploads::Clock::now();
  ASSERT_TRUE(uploads.append("u", 0, Bytes(8), now));
  const auto over = uploads.append("u", 8, Bytes(3), now);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), "the upload is larger than the 4 GiB a call may send");
  EXPECT_TRUE(uploads.empty());
  ASSERT_TRUE(uploads.append("v", 0, Bytes(10), now)) << "up to the cap is fine";
  EXPECT_EQ(max_upload_bytes, std::size_t(4) << 30);
}

TEST(Uploads, AbandonedUploadsAreDroppedOnceIdleOrWhenThePageGoes) {
  Uploads uploads;
  const auto start = Uploads::Clock::now();
  ASSERT_TRUE(uploads.append("stalled", 0, Bytes(1000), start));
  ASSERT_TRUE(uploads.append("moving", 0, Bytes(1000), start));
  ASSERT_TRUE(uploads.append("moving", 1000, Bytes(1000), start + upload_idle_limit - 1s));
  uploads.drop_stale(start + upload_idle_limit);
  EXPECT_EQ(uploads.bytes_held(), 2000u);
  EXPECT_FALSE(uploads.take("stalled", 1000));
  EXPECT_TRUE(uploads.append("moving", 2000, Bytes(1), start + upload_idle_limit));

  uploads.clear();
  EXPECT_TRUE(uploads.empty());
  EXPECT_EQ(uploads.bytes_held(), 0u);
}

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
    SCOPED_TRACE(std::string(c.label) + " " + c.args.dump());
    const auto url = url_to_open(c.label, c.args);
    ASSERT_EQ(bool(url), c.ok);
    EXPECT_EQ(c.ok ? url.value() : url.error(), c.result);
  }
}

}  // namespace
}  // namespace vellumo
