#pragma once
// The table of embedded web files. Kept apart from served_files.hpp so the
// generated table source compiles without the rest of the core's headers.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vellumo {

struct ServedFile {
  std::string_view path;            // "/index.html", "/assets/main-abc.js", ...
  const std::uint8_t* compressed;   // Brotli stream
  std::size_t compressed_size;
  std::size_t size;                 // bytes once decompressed
  std::string_view script_sha256;   // Base64 SHA-256 of the served bytes; empty if not a script
};

// Sorted by path (byte order), unique paths.
using ServedTable = std::span<const ServedFile>;

// The table generated from build/web at build time.
ServedTable served_files();

}  // namespace vellumo
