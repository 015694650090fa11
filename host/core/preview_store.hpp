#pragma once
// The book under preview, and the preview scheme's answer.
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "command.hpp"
#include "scheme_response.hpp"

namespace vellumo {

// One buffer under one lock, shared by set_preview (UI thread) and the
// preview scheme handler (whatever thread WebKit asks on). The lock is held
// only for a swap or a copy of the pointer: a stored book is never changed,
// only replaced, so a snapshot is the bytes of that moment without copying
// them (a book is a hundred megabytes).
class PreviewStore {
 public:
  // Puts `book` in place of the stored bytes; the old ones are freed after
  // the lock is released, once no response still serves them.
  void replace(Bytes book);
  // The stored bytes as they are now (empty before the first replace).
  std::shared_ptr<const Bytes> snapshot() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const Bytes> book_ = std::make_shared<const Bytes>();
};

// The set_preview command: store the raw body (taken out of the request) and answer null, or
// reject with "expected a raw body" and keep the stored book.
void set_preview(CommandRequest& request, PreviewStore& store);

// What the preview scheme answers for any request: 200, the content type
// "text/html; charset=utf-8" and no other header, the stored book.
SchemeResponse preview_response(const PreviewStore& store);

}  // namespace vellumo
