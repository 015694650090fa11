#include "save.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include <gio/gio.h>

#include "file_names.hpp"

namespace vellumo {

namespace fs = std::filesystem;

namespace {

// The description Rust's io::Error prints: the C library's English text
// (independent of the process locale, which GTK sets) and the code.
std::string os_error_text(const fs::path& path, int code) {
  const char* message = strerrordesc_np(code);
  return display_path(path) + ": " + (message ? message : "Unknown error") + " (os error " +
         std::to_string(code) + ")";
}

// Writes all of `bytes` and flushes them to disk; errno on failure.
int write_all_and_sync(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return errno;
  return 0;
}

// Creates a new, empty file beside `target` with a name nobody else uses.
// O_EXCL with mode 0666 gives it the permissions of any new file (umask and
// default ACLs apply), unlike mkstemp's 0600.
int create_temporary(const fs::path& target, fs::path& temporary) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    temporary = target.parent_path() / ("." + target.filename().string() + "." + suffix + ".part");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The file a symlink finally names, so that saving over a link replaces the
// linked file and keeps the link (as writing through it would).
fs::path followed(const fs::path& target) {
  fs::path path = target;
  std::error_code error;
  for (int depth = 0; depth < 40 && fs::is_symlink(path, error); ++depth) {
    const fs::path link = fs::read_symlink(path, error);
    if (error) break;
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return path;
}

void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the data itself is already on disk
  ::close(fd);
}

// The plain create-or-truncate write, used only when the folder refuses new
// files but the existing file may be written.
std::optional<std::string> write_in_place(const fs::path& chosen, const fs::path& path,
                                          const Bytes& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return os_error_text(chosen, errno);
  const int error = write_all_and_sync(fd, bytes);
  if (::close(fd) != 0 && error == 0) return os_error_text(chosen, errno);
  if (error != 0) return os_error_text(chosen, error);
  return std::nullopt;
}

struct SaveJob {
  Bytes body;
  std::string proposed_name;
  SaveDialog* dialog;
  std::shared_ptr<Responder> responder;
};

void answer(SaveJob& job) {
  SaveDialogRequest ask{std::string(save_dialog_title), std::move(job.proposed_name),
                        std::string(save_filter_name), {"html"}};
  const auto chosen = job.dialog->ask(ask);
  if (!chosen) {
    job.responder->resolve(nullptr);
    return;
  }
  const auto error = write_file_replacing(*chosen, job.body);
  // The book is released as soon as it is on disk, before the page hears.
  Bytes().swap(job.body);
  if (error) {
    job.responder->reject(*error);
  } else {
    job.responder->resolve(display_path(*chosen));
  }
}

void run_save(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto& job = *static_cast<SaveJob*>(data);
  try {
    answer(job);
  } catch (const std::exception& error) {
    job.responder->reject(std::string("the save failed: ") + error.what());
  } catch (...) {
    job.responder->reject("the save failed");
  }
  Bytes().swap(job.body);
  g_task_return_boolean(task, TRUE);
}

void finish_job(gpointer data) {
  auto* job = static_cast<SaveJob*>(data);
  // A task dropped without running (the pool shutting down) still answers.
  job->responder->reject("the save ended without a result");
  delete job;
}

}  // namespace

std::string display_path(const fs::path& path) {
  const std::string& native = path.native();
  gchar* valid = g_utf8_make_valid(native.data(), static_cast<gssize>(native.size()));
  std::string text(valid);
  g_free(valid);
  return text;
}

std::optional<std::string> write_file_replacing(const fs::path& target, const Bytes& bytes) {
  const fs::path path = followed(target);

  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return os_error_text(target, EISDIR);

  fs::path temporary;
  const int fd = create_temporary(path, temporary);
  if (fd < 0) {
    const int error = errno;
    if ((error == EACCES || error == EPERM) && exists && ::access(path.c_str(), W_OK) == 0) {
      return write_in_place(target, path, bytes);
    }
    return os_error_text(target, error);
  }
  // A replaced file keeps its permission bits.
  if (exists) ::fchmod(fd, existing.st_mode & 07777);

  int error = write_all_and_sync(fd, bytes);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) {
    error = errno;
    // Renaming over a file we may write but not replace (another user's
    // file in a sticky folder such as /tmp): write it in place instead.
    if ((error == EPERM || error == EACCES) && exists && ::access(path.c_str(), W_OK) == 0) {
      ::unlink(temporary.c_str());
      return write_in_place(target, path, bytes);
    }
  }
  if (error != 0) {
    ::unlink(temporary.c_str());
    return os_error_text(target, error);
  }
  sync_folder(path.parent_path());
  return std::nullopt;
}

void save_flipbook(CommandRequest& request, HostServices& services) {
  // The book moves out of the request to the worker: never copied on the UI thread.
  auto body = take_raw_body(request);
  if (!body) {
    request.responder->reject(body.error());
    return;
  }
  const auto header = decoded_header(request.headers, file_name_header);
  auto* job = new SaveJob{std::move(body).value(), default_file_name(header), &services.save_dialog(),
                          request.responder};

  // The dialog blocks its thread until the user answers and the write may be
  // long, so both run on a worker of GLib's pool, never on the UI thread.
  GTask* task = g_task_new(nullptr, nullptr, nullptr, nullptr);
  g_task_set_task_data(task, job, finish_job);
  g_task_run_in_thread(task, run_save);
  g_object_unref(task);
}

}  // namespace vellumo
