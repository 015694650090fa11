/*
 * Tests the preview store and the preview scheme. set_preview accepts only a raw body and answers
 * through the request's responder. preview_response serves the latest stored bytes as UTF-8 HTML
 * with status 200. The store's replace and snapshot also run from two threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "fixtures.hpp"
#include "preview_store.hpp"

namespace vellumo {
namespace {

using test::bytes_of;
using test::make_call;

// The content type is the only header the host sets.
void expect_only_content_type(const SchemeResponse& response) {
  EXPECT_EQ(response.content_type, "text/html; charset=utf-8");
  EXPECT_TRUE(response.headers.empty());
}

TEST(PreviewScheme, EmptyStoreAnswers200WithAnEmptyPage) {
  PreviewStore store;
  const auto response = preview_response(store);
  EXPECT_EQ(response.status, 200);
  expect_only_content_type(response);
  EXPECT_TRUE(response.body->empty());
}

TEST(SetPreview, KeepsTheLatestRawBodyAndRefusesJson) {
  PreviewStore store;
  struct Step {
    std::variant<Json, Bytes> body;
    bool ok;
    const char* served_after;
  };
  // The two JSON steps are refused and leave the previous book served, while an empty raw body is
  // accepted and served as an empty page.
  const Step steps[] = {
      {bytes_of("<p>first</p>"), true, "<p>first</p>"},
      {bytes_of("<p>second</p>"), true, "<p>second</p>"},
      {Json::object(), false, "<p>second</p>"},
      {Json{{"html", "<p>json</p>"}}, false, "<p>second</p>"},
      {Bytes{}, true, ""},
      {bytes_of("<p>third</p>"), true, "<p>third</p>"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.served_after);
    auto call = make_call("set_preview", step.body);
    set_preview(call.request, store);
    auto answer = call.responder->wait();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->ok, step.ok);
    // A successful set answers null, and both kinds of JSON get the same error text.
    EXPECT_EQ(answer->value, step.ok ? Json(nullptr) : Json("expected a raw body"));
    const auto response = preview_response(store);
    EXPECT_EQ(response.status, 200);
    expect_only_content_type(response);
    EXPECT_EQ(*response.body, bytes_of(step.served_after));
  }
}

// One thread replaces while another reads: every read sees one whole book,
// never a mix of two.
TEST(PreviewStore, ReplaceAndSnapshotFromTwoThreads) {
  PreviewStore store;
  const Bytes a(64 * 1024, 'a');
  const Bytes b(96 * 1024, 'b');
  store.replace(a);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    // Odd i stores a and even i stores b, so the last write (i = 1999) is a, which the final check
    // expects.
    for (int i = 0; i < 2000; ++i) store.replace(i % 2 ? a : b);
    done = true;
  });
  int reads = 0;
  // Reads go on until the writer is done, and at least ten times even if it finishes first.
  while (!done || reads < 10) {
    const auto seen = store.snapshot();
    // A whole book is 64 KiB of 'a' or 96 KiB of 'b'; any other size or mix of bytes fails here.
    ASSERT_TRUE(*seen == a || *seen == b) << "torn read of " << seen->size() << " bytes";
    ++reads;
  }
  writer.join();
  EXPECT_EQ(*store.snapshot(), a);
}

}  // namespace
}  // namespace vellumo
