#pragma once
// What the saves of one run of the program share: the saves in flight, so
// that the program waits for them before it exits, and the folder of the
// last save, where the next save dialog starts. Thread-safe.
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>

namespace vellumo {

class SaveSession {
 public:
  // Counts one save from before its dialog until it has answered.
  class Running {
   public:
    explicit Running(SaveSession& session);
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

   private:
    SaveSession& session_;
  };

  // Blocks until no save is running.
  void wait_until_idle();
  int running() const;

  void remember_folder(std::filesystem::path folder);
  // The folder of the last successful save if it still exists, else the
  // user's documents folder, else the home folder.
  std::filesystem::path start_folder() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  int running_ = 0;
  std::optional<std::filesystem::path> last_folder_;
};

}  // namespace vellumo
