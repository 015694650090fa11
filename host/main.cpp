// Vellumo: the splash window, the editor in the main window, and the host
// commands behind them. `vellumo --help` lists the command line.
#include "application.hpp"

int main(int argc, char** argv) { return vellumo::shell::run_application(argc, argv, {}); }
