// How long the host takes to answer a request for each served file, with
// the per-request Brotli decompression, against a plain copy of the same
// decompressed bytes (the floor: what serving costs without compression).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "csp.hpp"
#include "served_files.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Runs `work` `runs` times and returns the median wall time in milliseconds, so one slow run from
// a page fault or a scheduler switch does not move the figure.
template <class Work>
double median_ms(int runs, Work&& work) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  // With the odd count main uses (21), this is the exact middle run; runs must be at least 1, or
  // this indexes an empty vector.
  return times[times.size() / 2];
}

}  // namespace

int main() {
  const auto table = vellumo::served_files();
  constexpr int runs = 21;
  std::printf("%-48s %10s %10s %9s %9s %8s\n", "file", "bytes", "stored", "serve ms", "copy ms", "MB/s");
  double total_serve = 0, total_copy = 0;
  for (const auto& file : table) {
    auto bytes = vellumo::decompress(file);
    if (!bytes) {
      std::fprintf(stderr, "%s\n", bytes.error().c_str());
      return 1;
    }
    // Times serve() for this file's path; an error, or a body whose size differs from the table's,
    // aborts the run instead of reporting a time for a wrong answer.
    const double serve = median_ms(runs, [&] {
      auto response = vellumo::serve(table, file.path);
      if (!response || response.value().body.size() != file.size) std::abort();
    });
    // The volatile sink keeps each copy's size observably used, so the compiler cannot drop the
    // copy as dead code.
    volatile std::size_t sink = 0;
    const double copy = median_ms(runs, [&] {
      vellumo::Bytes copy = bytes.value();
      sink = sink + copy.size();
    });
    total_serve += serve;
    total_copy += copy;
    // Serve throughput in MB/s: a 2,000,000-byte file served in 4 ms gives 2 / 0.004 = 500. A
    // median of 0 prints 0 instead of dividing by zero.
    const double mbps = serve > 0 ? file.size / 1e6 / (serve / 1e3) : 0;
    std::printf("%-48.*s %10zu %10zu %9.3f %9.3f %8.0f\n", static_cast<int>(file.path.size()),
                file.path.data(), file.size, file.compressed_size, serve, copy, mbps);
  }
  std::printf("%-48s %10s %10s %9.3f %9.3f\n", "all files, one request each", "", "", total_serve, total_copy);
  const double policy = median_ms(runs, [&] { (void)vellumo::content_security_policy(table); });
  std::printf("building the policy text: %.4f ms\n", policy);
  return 0;
}
