#include <gtest/gtest.h>

#include "drop_tracker.hpp"

namespace vellumo {
namespace {

// One signal as GTK would emit it: data for a drag, or the drop of a drag.
struct Signal {
  bool data;  // true: data received, false: dropped
  DragSerial drag;
  const char* uri;  // for data
};

TEST(DropTracker, EachDropIsDeliveredExactlyOnceWithItsOwnFiles) {
  struct DropCase {
    const char* what;
    std::vector<Signal> signals;
    std::vector<std::string> delivered;  // one entry per delivery
  };
  const DropCase cases[] = {
      {"data while dragging, then the drop", {{true, 1, "a"}, {false, 1, ""}}, {"a"}},
      {"the drop, then the data", {{false, 1, ""}, {true, 1, "a"}}, {"a"}},
      {"data asked for while dragging and again at the drop",
       {{true, 1, "a"}, {false, 1, ""}, {true, 1, "a"}}, {"a"}},
      {"the drop before both answers", {{false, 1, ""}, {true, 1, "a"}, {true, 1, "a"}}, {"a"}},
      {"a drop announced twice", {{true, 1, "a"}, {false, 1, ""}, {false, 1, ""}}, {"a"}},
      {"data only: dragged over and away", {{true, 1, "a"}, {true, 1, "a"}}, {}},
      {"two drags in a row", {{true, 1, "a"}, {false, 1, ""}, {true, 2, "b"}, {false, 2, ""}}, {"a", "b"}},
      // A new drag dropped before its data came must wait for its own files,
      // never take the last drag's.
      {"a quick second drop", {{true, 1, "a"}, {false, 1, ""}, {false, 2, ""}, {true, 2, "b"}}, {"a", "b"}},
      {"a drag that never dropped, then another",
       {{false, 1, ""}, {true, 2, "b"}, {false, 2, ""}, {true, 1, "a"}}, {"b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DropTracker tracker;
    std::vector<std::string> delivered;
    for (const Signal& signal : c.signals) {
      auto uris = signal.data ? tracker.data_received(signal.drag, {signal.uri}) : tracker.dropped(signal.drag);
      if (uris) {
        ASSERT_EQ(uris->size(), 1u);
        delivered.push_back(uris->front());
      }
    }
    EXPECT_EQ(delivered, c.delivered);
  }
}

}  // namespace
}  // namespace vellumo
