#pragma once
// Whether web content should be drawn through OpenGL on this machine.
#include <filesystem>
#include <string_view>

namespace vellumo {

// True when a GPU can do the drawing: a DRM render node in `dri_folder` that
// this user may open for reading and writing, and no request for software
// GL (`software_gl`, the value of LIBGL_ALWAYS_SOFTWARE, null when unset).
// Without one, Mesa emulates OpenGL on the CPU, and compositing a window
// through it costs more than drawing it on the CPU directly.
bool has_usable_gpu(const std::filesystem::path& dri_folder, const char* software_gl);

}  // namespace vellumo
