#include "ProgramSetup.h"

#include <clocale>
#include <csignal>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>

namespace velmora {

namespace {

const char* gProgram = "";
int gExitCode = 2;

extern "C" void EndNow(int) {
    // Only async-signal-safe calls here.
    const char tail[] = ": interrupted\n";
    (void)!::write(STDERR_FILENO, gProgram, std::strlen(gProgram));
    (void)!::write(STDERR_FILENO, tail, sizeof tail - 1);
    ::_exit(gExitCode);
}

}  // namespace

void UseEnvironmentLocale() {
    std::setlocale(LC_ALL, "");
    const char* codeset = ::nl_langinfo(CODESET);
    if (!codeset || std::strcmp(codeset, "ANSI_X3.4-1968") == 0 || std::strcmp(codeset, "ASCII") == 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

void EndOnInterrupt(const char* aProgram, int aExitCode) {
    gProgram = aProgram;
    gExitCode = aExitCode;
    struct sigaction action {};
    action.sa_handler = EndNow;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace velmora
