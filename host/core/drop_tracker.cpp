#include "drop_tracker.hpp"

namespace vellumo {

void DropTracker::follow(DragSerial drag) {
  if (drag == drag_) return;
  // A new drag: nothing of the last one carries over.
  drag_ = drag;
  uris_.reset();
  dropped_ = false;
  delivered_ = false;
}

std::optional<DropTracker::Uris> DropTracker::deliver_once() {
  if (!dropped_ || !uris_ || delivered_) return std::nullopt;
  delivered_ = true;
  return uris_;
}

std::optional<DropTracker::Uris> DropTracker::data_received(DragSerial drag, Uris uris) {
  follow(drag);
  // The data asked for during the drag is as good as that asked for at the
  // drop: the first that arrives is kept.
  if (!uris_) uris_ = std::move(uris);
  return deliver_once();
}

std::optional<DropTracker::Uris> DropTracker::dropped(DragSerial drag) {
  follow(drag);
  dropped_ = true;
  return deliver_once();
}

}  // namespace vellumo
