/*
 * Tracks saves in flight and the last save's folder under one mutex. Running raises the count when
 * built and lowers it when destroyed, waking wait_until_idle at zero; start_folder falls back from
 * that folder to Documents, then to the home folder.
 */
#include "save_session.hpp"

#include <glib.h>

namespace vellumo {

namespace fs = std::filesystem;

SaveSession::Running::Running(SaveSession& session) : session_(session) {
  std::lock_guard lock(session_.mutex_);
  ++session_.running_;
}

SaveSession::Running::~Running() {
  std::lock_guard lock(session_.mutex_);
  if (--session_.running_ == 0) session_.idle_.notify_all();
}

void SaveSession::wait_until_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return running_ == 0; });
}

int SaveSession::running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

void SaveSession::remember_folder(fs::path folder) {
  std::lock_guard lock(mutex_);
  last_folder_ = std::move(folder);
}

fs::path SaveSession::start_folder() const {
  std::error_code error;
  {
    std::lock_guard lock(mutex_);
    // An error from is_directory reads as no directory, so the next fallback is tried.
    if (last_folder_ && fs::is_directory(*last_folder_, error)) return *last_folder_;
  }
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  if (documents && fs::is_directory(documents, error)) return documents;
  return g_get_home_dir();
}

}  // namespace vellumo
