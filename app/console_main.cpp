// velmora-update-console: the update steps 1 to 5 without a window.
#include "ConsoleRunner.h"
#include "ProgramSetup.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    velmora::UseEnvironmentLocale();
    velmora::EndOnInterrupt("velmora-update-console", 1);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return velmora::RunConsole(args, {std::cout, std::cerr, isatty(STDERR_FILENO) != 0});
}
