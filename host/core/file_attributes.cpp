#include "file_attributes.hpp"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vellumo {

namespace {

// The value of one attribute, sized by asking first; ERANGE means it grew
// meanwhile, so ask again.
template <class Read>
int read_value(Read&& read, std::string& value) {
  for (;;) {
    const ssize_t size = read(nullptr, 0);
    if (size < 0) return errno;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = read(value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return 0;
    }
    if (errno != ERANGE) return errno;
  }
}

bool has_value(int fd, const std::string& name, const std::string& value) {
  std::string present;
  return read_value([&](char* data, std::size_t size) { return ::fgetxattr(fd, name.c_str(), data, size); },
                    present) == 0 &&
         present == value;
}

}  // namespace

int read_file_attributes(const std::filesystem::path& path, const struct stat& info, FileAttributes& out) {
  out = {info.st_uid, info.st_gid, info.st_mode, std::nullopt, {}};
  std::string names;
  const int listed =
      read_value([&](char* data, std::size_t size) { return ::listxattr(path.c_str(), data, size); }, names);
  // A file system without extended attributes has none to keep.
  if (listed == ENOTSUP) return 0;
  if (listed != 0) return listed;
  for (std::size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
    const std::string name(names.c_str() + at);
    std::string value;
    const int error = read_value(
        [&](char* data, std::size_t size) { return ::getxattr(path.c_str(), name.c_str(), data, size); }, value);
    if (error == ENODATA) continue;  // removed since it was listed
    if (error != 0) return error;
    if (name == access_acl_attribute) {
      out.acl = std::move(value);
    } else {
      out.extended.emplace_back(name, std::move(value));
    }
  }
  return 0;
}

int give_file_attributes(int fd, const FileAttributes& from) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return errno;
  if (now.st_uid != from.owner || now.st_gid != from.group) {
    const uid_t owner = now.st_uid == from.owner ? static_cast<uid_t>(-1) : from.owner;
    const gid_t group = now.st_gid == from.group ? static_cast<gid_t>(-1) : from.group;
    if (::fchown(fd, owner, group) != 0) return errno;
  }
  for (const auto& [name, value] : from.extended) {
    // A label the new file already carries (an SELinux context) is not set again.
    if (has_value(fd, name, value)) continue;
    if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) return errno;
  }
  // A default ACL of the folder gives the new file one the old file did not have.
  if (!from.acl && ::fremovexattr(fd, access_acl_attribute) != 0 && errno != ENODATA && errno != ENOTSUP) {
    return errno;
  }
  if (::fchmod(fd, from.mode & 07777) != 0) return errno;
  if (from.acl && ::fsetxattr(fd, access_acl_attribute, from.acl->data(), from.acl->size(), 0) != 0) return errno;
  return 0;
}

}  // namespace vellumo
