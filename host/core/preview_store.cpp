#include "preview_store.hpp"

namespace vellumo {

void PreviewStore::replace(Bytes book) {
  auto stored = std::make_shared<const Bytes>(std::move(book));
  {
    std::lock_guard lock(mutex_);
    book_.swap(stored);
  }
  // `stored` now holds the previous bytes and lets them go here, outside the lock.
}

std::shared_ptr<const Bytes> PreviewStore::snapshot() const {
  std::lock_guard lock(mutex_);
  return book_;
}

void set_preview(CommandRequest& request, PreviewStore& store) {
  // The bytes are taken before the lock; the lock only guards the swap.
  auto body = take_raw_body(request);
  if (!body) {
    request.responder->reject(body.error());
    return;
  }
  store.replace(std::move(body).value());
  request.responder->resolve(nullptr);
}

SchemeResponse preview_response(const PreviewStore& store) {
  SchemeResponse response;
  response.status = 200;
  response.content_type = "text/html; charset=utf-8";
  response.body = store.snapshot();
  return response;
}

}  // namespace vellumo
