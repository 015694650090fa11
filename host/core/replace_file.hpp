#pragma once
// Writing a book to disk so that an existing book at the chosen path is
// either replaced whole or left exactly as it was.
#include <filesystem>
#include <string>

#include "command.hpp"
#include "result.hpp"

namespace vellumo {

// How the new bytes are staged in the target's folder before they take the
// target's name. `unnamed` is an O_TMPFILE (nothing is left behind if the
// program dies half-way), falling back to `named` where the file system has
// no unnamed files; `named` is a short hidden temporary name.
enum class Staging { unnamed, named };

// Writes `bytes` to `target`:
//   - a new file, or a regular file the user may write, is replaced
//     atomically: the bytes are written and flushed in the same folder, then
//     renamed over the target. The new file first gets the old one's owner,
//     group, mode, ACL and extended attributes; where the process may not
//     give them (another user's file), the book is written in place instead.
//     Other hard links keep the old book (the new one is a new inode);
//   - a symlink is followed, so the file it names is replaced and the link
//     stays; a dangling link creates the file it names; a loop is an error;
//   - an existing file the user could not write in place is refused
//     ("Permission denied"), even where the folder would allow a rename;
//   - a folder, named pipe, socket or device at the path is refused;
//   - when the folder refuses new files but the file itself may be written,
//     the file is written in place; in place is written only once room for
//     the whole book has been reserved, so a full disk leaves the old book
//     intact.
// The error is "{target}: {system message} (os error {n})".
Result<void> write_file_replacing(const std::filesystem::path& target, const Bytes& bytes,
                                  Staging staging = Staging::unnamed);

// A path as text for the page: invalid UTF-8 shows as U+FFFD.
std::string display_path(const std::filesystem::path& path);

}  // namespace vellumo
