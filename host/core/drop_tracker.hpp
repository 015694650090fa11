#pragma once
// Files dragged onto a window from another program, turned from GTK's drag
// signals into drops that are each delivered exactly once.
//
// GTK hands the dragged URIs over in "data received" (WebKit asks for them
// while the drag moves over the page, and may ask again at the drop, so they
// can come more than once, before or after the drop itself) and announces
// the drop in "drag drop". A drag is known by the serial the shell gives
// each drag context it sees; the shell holds the context while it is the
// current one, so a new drag can never pass for an old one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellumo {

using DragSerial = std::uint64_t;

class DropTracker {
 public:
  using Uris = std::vector<std::string>;

  // The drag's URIs arrived. Returns them when this completes a drop that
  // has not been delivered yet.
  std::optional<Uris> data_received(DragSerial drag, Uris uris);
  // The user dropped the drag. Returns its URIs when they are already here
  // and the drop has not been delivered yet.
  std::optional<Uris> dropped(DragSerial drag);

 private:
  void follow(DragSerial drag);
  std::optional<Uris> deliver_once();

  DragSerial drag_ = 0;
  std::optional<Uris> uris_;
  bool dropped_ = false;
  bool delivered_ = false;
};

}  // namespace vellumo
