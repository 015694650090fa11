#include "gpu_probe.hpp"

#include <unistd.h>

#include <string>
#include <system_error>

namespace vellumo {

namespace {

// Mesa takes any value but the false ones as a request for software GL.
bool asks_for_software(const char* value) {
  if (!value) return false;
  const std::string_view text(value);
  return !(text.empty() || text == "0" || text == "false");
}

}  // namespace

bool has_usable_gpu(const std::filesystem::path& dri_folder, const char* software_gl) {
  if (asks_for_software(software_gl)) return false;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dri_folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("renderD") && access(entry.path().c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

}  // namespace vellumo
