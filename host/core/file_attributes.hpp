#pragma once
// What a replaced book keeps of the file it replaces: who owns it, its group,
// its permission bits, its ACL and its other extended attributes. A new file
// that took the old one's name with less would quietly change who may read
// or write the book.
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vellumo {

inline constexpr const char* access_acl_attribute = "system.posix_acl_access";

struct FileAttributes {
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
  // The access ACL as the kernel stores it; nothing when the file has none.
  std::optional<std::string> acl;
  // Every other extended attribute the process can see, name and value.
  std::vector<std::pair<std::string, std::string>> extended;
};

// Reads the attributes of the file at `path` (already resolved, not a
// symlink), whose stat is `info`. Returns errno when any of them cannot be
// read (a user attribute of a file the process may not read).
int read_file_attributes(const std::filesystem::path& path, const struct stat& info, FileAttributes& out);

// Gives the open file `fd` the attributes `from`: owner and group first (a
// change of owner drops set-id bits), then the extended attributes, the
// mode, and the ACL last (it sets the group bits to its mask). Returns errno
// of the first that could not be given; EPERM when the owner or group cannot
// be kept by this process.
int give_file_attributes(int fd, const FileAttributes& from);

}  // namespace vellumo
