/*
 * Checks has_usable_gpu against a scratch folder used as the device folder, filled with one-byte
 * files named like device nodes, together with the software-GL setting passed as a C string or
 * null.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "fixtures.hpp"
#include "gpu_probe.hpp"

namespace vellumo {
namespace {

// A stand-in device node: a plain file the user may read and write.
void make_node(const std::filesystem::path& path) { std::ofstream(path).put('\0'); }

TEST(HasUsableGpu, NeedsARenderNodeThisUserMayOpenAndNoSoftwareGl) {
  struct GpuCase {
    const char* what;
    std::vector<const char*> nodes;
    const char* software_gl;
    bool expected;
  };
  const GpuCase cases[] = {
      {"a render node", {"card0", "renderD128"}, nullptr, true},
      {"only a display node, as a GPU-less virtual machine has", {"card0"}, nullptr, false},
      {"no nodes at all", {}, nullptr, false},
      {"software GL asked for", {"renderD128"}, "1", false},
      {"software GL turned off again", {"renderD128"}, "0", true},
      {"software GL variable left empty", {"renderD128"}, "", true},
  };
  for (const GpuCase& row : cases) {
    SCOPED_TRACE(row.what);
    // A fresh folder for each row, so nodes made for one case never reach the next.
    test::ScratchFolder dri("gpu-probe");
    for (const char* node : row.nodes) make_node(dri.path() / node);
    // Going by the table, only "1" turns the GPU off; "0", "" and null leave it usable.
    EXPECT_EQ(has_usable_gpu(dri.path(), row.software_gl), row.expected);
  }
}

TEST(HasUsableGpu, AMissingFolderMeansNoGpu) {
  test::ScratchFolder parent("gpu-probe");
  // The parent exists, but its dri child is never created.
  EXPECT_FALSE(has_usable_gpu(parent.path() / "dri", nullptr));
}

}  // namespace
}  // namespace vellumo
