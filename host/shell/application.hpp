#pragma once
// Vellumo as a desktop application: the application id on the session bus
// (one instance: a second launch hands its files to the first and raises
// its window), the command line, and the shell's windows inside it.
#include <functional>

#include "gtk_app.hpp"

namespace vellumo::shell {

struct LaunchOptions {
  // The product is one instance per session; the test build runs as many as
  // its tests start.
  bool single_instance = true;
  // Called once the shell has started (UI thread).
  std::function<void(ShellApp&)> started;
};

// Parses the command line (`vellumo [OPTION…] [FILE|FOLDER…]`), answers
// --help and --version without a display, and runs the application until
// its last window has closed and its saves are written. Returns the exit
// status.
int run_application(int argc, char** argv, ShellOptions options, LaunchOptions launch = {});

}  // namespace vellumo::shell
