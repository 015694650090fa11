#include "replace_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include <glib.h>

#include "file_attributes.hpp"

namespace vellumo {

namespace fs = std::filesystem;

namespace {

// Closes its descriptor when it goes.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  // Closes now, reporting what close() said (errno or 0).
  int close() {
    const int fd = std::exchange(fd_, -1);
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
  }

 private:
  int fd_;
};

// The description Rust's io::Error prints: the C library's English text
// (independent of the process locale, which GTK sets) and the code.
Result<void> os_error(const fs::path& path, int code) {
  const char* message = strerrordesc_np(code);
  return Result<void>::fail(display_path(path) + ": " + (message ? message : "Unknown error") +
                            " (os error " + std::to_string(code) + ")");
}

int write_all(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int write_and_sync(int fd, const Bytes& bytes) {
  if (const int error = write_all(fd, bytes)) return error;
  return ::fsync(fd) == 0 ? 0 : errno;
}

// The file a symlink finally names, so that saving over a link replaces the
// linked file and keeps the link (as writing through it would).
Result<fs::path> followed(const fs::path& target) {
  fs::path path = target;
  for (int depth = 0; depth <= 40; ++depth) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) return Result<fs::path>::ok(path);
    const fs::path link = fs::read_symlink(path, error);
    if (error) return Result<fs::path>::ok(path);
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return Result<fs::path>::fail("loop");
}

const char* special_kind(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

std::string short_temporary_name() {
  // Independent of the target's name, so a name near the file system's limit
  // still fits.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char name[24];
  std::snprintf(name, sizeof name, ".vellumo-%08llx", static_cast<unsigned long long>(random() & 0xffffffffu));
  return name;
}

struct Folder {
  UniqueFd fd;
  fs::path path;
  std::string name;  // the target's name inside it
};

struct Existing {
  bool exists = false;
  FileAttributes attributes;
};

// Gives the staged file `fd` the name `name`, through a short temporary name
// when a file of that name exists (linkat never replaces).
int link_unnamed(const Folder& folder, int fd, const std::string& name) {
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, proc.c_str(), folder.fd.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  const int error = errno;
  if (error != ENOENT) return error;
  // No /proc: AT_EMPTY_PATH does the same where the process may use it.
  return ::linkat(fd, "", folder.fd.get(), name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

// The book cannot be replaced by a new file (the folder refuses new names,
// or a new file could not keep the old one's owner or attributes) but may be
// written: overwrite it in place, after reserving room for every new byte,
// so a full disk fails before the old book is touched.
Result<void> write_in_place(const fs::path& target, const fs::path& path, const Bytes& bytes,
                            int refusal) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) return os_error(target, errno);
  if (!bytes.empty() &&
      ::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0) {
    const int error = errno;
    // Without a reservation the write could stop half-way: report why the
    // safe way was refused instead.
    return os_error(target, error == EOPNOTSUPP ? refusal : error);
  }
  int error = write_all(fd.get(), bytes);
  if (error == 0 && ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) error = errno;
  if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
  if (const int closed = fd.close(); error == 0) error = closed;
  return error == 0 ? Result<void>::ok() : os_error(target, error);
}

// Renames the staged name over the target; falls back to writing in place
// over a file that may be written but not replaced (another user's file in
// a sticky folder such as /tmp).
Result<void> rename_over(const fs::path& target, const fs::path& path, const Folder& folder,
                         const std::string& staged, const Existing& existing, const Bytes& bytes) {
  if (::renameat(folder.fd.get(), staged.c_str(), folder.fd.get(), folder.name.c_str()) == 0) {
    ::fsync(folder.fd.get());  // best effort: the data itself is already on disk
    return Result<void>::ok();
  }
  const int error = errno;
  ::unlinkat(folder.fd.get(), staged.c_str(), 0);
  if ((error == EPERM || error == EACCES) && existing.exists) {
    return write_in_place(target, path, bytes, error);
  }
  return os_error(target, error);
}

// Gives the staged file everything the old book had, before it holds a byte
// of the new one. Where that cannot be done (another user's file: only root
// may give it away), the caller writes in place instead, which keeps them.
int keep_attributes(int fd, const Existing& existing) {
  return existing.exists ? give_file_attributes(fd, existing.attributes) : 0;
}

// Opens an O_TMPFILE in the folder; -1 with errno when it cannot.
int open_unnamed(const Folder& folder) {
  return ::openat(folder.fd.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

bool no_unnamed_files(int error) {
  // Older kernels answer EISDIR, file systems without support EOPNOTSUPP.
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

Result<void> stage_named(const fs::path& target, const fs::path& path, const Folder& folder,
                         const Existing& existing, const Bytes& bytes) {
  std::string staged;
  UniqueFd fd;
  for (int attempt = 0; attempt < 100 && fd.get() < 0; ++attempt) {
    staged = short_temporary_name();
    // O_EXCL with mode 0666 gives it the permissions of any new file (umask
    // and default ACLs apply), unlike mkstemp's 0600.
    fd = UniqueFd(::openat(folder.fd.get(), staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0 && errno != EEXIST) break;
  }
  if (fd.get() < 0) {
    const int error = errno;
    if ((error == EACCES || error == EPERM) && existing.exists) {
      return write_in_place(target, path, bytes, error);
    }
    return os_error(target, error);
  }
  if (const int kept = keep_attributes(fd.get(), existing)) {
    fd.close();
    ::unlinkat(folder.fd.get(), staged.c_str(), 0);
    return write_in_place(target, path, bytes, kept);
  }
  int error = write_and_sync(fd.get(), bytes);
  if (const int closed = fd.close(); error == 0) error = closed;
  if (error != 0) {
    ::unlinkat(folder.fd.get(), staged.c_str(), 0);
    return os_error(target, error);
  }
  return rename_over(target, path, folder, staged, existing, bytes);
}

Result<void> stage_unnamed(const fs::path& target, const fs::path& path, const Folder& folder,
                           const Existing& existing, const Bytes& bytes) {
  UniqueFd fd(open_unnamed(folder));
  if (fd.get() < 0) {
    const int error = errno;
    if (no_unnamed_files(error)) return stage_named(target, path, folder, existing, bytes);
    if ((error == EACCES || error == EPERM) && existing.exists) {
      return write_in_place(target, path, bytes, error);
    }
    return os_error(target, error);
  }
  // Unnamed, the file vanishes with its descriptor.
  if (const int kept = keep_attributes(fd.get(), existing)) return write_in_place(target, path, bytes, kept);
  if (const int error = write_and_sync(fd.get(), bytes)) return os_error(target, error);

  if (!existing.exists) {
    const int error = link_unnamed(folder, fd.get(), folder.name);
    if (error == 0) {
      ::fsync(folder.fd.get());
      return Result<void>::ok();
    }
    if (error != EEXIST) return os_error(target, error);
    // Someone created the file meanwhile: replace it like any other.
  }
  std::string staged;
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    staged = short_temporary_name();
    error = link_unnamed(folder, fd.get(), staged);
  }
  if (error != 0) return os_error(target, error);
  return rename_over(target, path, folder, staged, existing, bytes);
}

}  // namespace

std::string display_path(const fs::path& path) {
  const std::string& native = path.native();
  gchar* valid = g_utf8_make_valid(native.data(), static_cast<gssize>(native.size()));
  std::string text(valid);
  g_free(valid);
  return text;
}

Result<void> write_file_replacing(const fs::path& target, const Bytes& bytes, Staging staging) {
  const auto resolved = followed(target);
  if (!resolved) return os_error(target, ELOOP);
  const fs::path& path = resolved.value();

  Existing existing;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return os_error(target, EISDIR);
    if (!S_ISREG(info.st_mode)) {
      return Result<void>::fail(display_path(target) + ": Is " + special_kind(info.st_mode) +
                                ", not a file a book can be saved to");
    }
    // A book the user may not change is not replaced behind their back,
    // although the folder's permissions alone would allow the rename.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return os_error(target, errno);
    existing.exists = true;
    if (const int error = read_file_attributes(path, info, existing.attributes)) {
      // What cannot be read cannot be carried over: keep it by writing in place.
      return write_in_place(target, path, bytes, error);
    }
  } else if (errno != ENOENT) {
    return os_error(target, errno);
  }

  Folder folder;
  folder.path = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  folder.name = path.filename();
  folder.fd = UniqueFd(::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.fd.get() < 0) return os_error(target, errno);

  if (staging == Staging::named) return stage_named(target, path, folder, existing, bytes);
  return stage_unnamed(target, path, folder, existing, bytes);
}

}  // namespace vellumo
