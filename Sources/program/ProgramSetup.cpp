#include "ProgramSetup.h"

#include "qorUtils.h"

#include <ibase.h>

#include <clocale>
#include <csignal>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>

namespace velmora {

namespace {

const char* gProgram = "";
const char* gFirstLine = "";
int gExitCode = 2;
volatile std::sig_atomic_t gStopAsked = 0;

extern "C" void EndNow(int) {
    // Only async-signal-safe calls here.
    const char tail[] = ": interrupted\n";
    (void)!::write(STDERR_FILENO, gProgram, std::strlen(gProgram));
    (void)!::write(STDERR_FILENO, tail, sizeof tail - 1);
    ::_exit(gExitCode);
}

extern "C" void StopFirst(int aSignal) {
    if (gStopAsked) EndNow(aSignal);
    gStopAsked = 1;
    qor::qorSetStopRequest(true);  // a lock-free atomic store
    const char colon[] = ": ";
    (void)!::write(STDERR_FILENO, gProgram, std::strlen(gProgram));
    (void)!::write(STDERR_FILENO, colon, sizeof colon - 1);
    (void)!::write(STDERR_FILENO, gFirstLine, std::strlen(gFirstLine));
    (void)!::write(STDERR_FILENO, "\n", 1);
}

void Install(void (*aHandler)(int)) {
    struct sigaction action {};
    action.sa_handler = aHandler;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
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
    Install(EndNow);
}

// The client library answers SIGINT and SIGTERM by shutting every attachment down at once
// ("connection shutdown"), which cuts the statement a target is in the middle of. While this
// program stops by itself, the library is told to leave its attachments alone.
namespace {
int KeepAttachmentsOnSignal(const int aReason, const int, void*) { return aReason == fb_shutrsn_signal ? 1 : 0; }
}  // namespace

void StopOnInterrupt(const char* aProgram, const char* aFirstLine, int aExitCode) {
    static const bool keepAttachments = [] {
        ISC_STATUS_ARRAY status;
        return fb_shutdown_callback(status, KeepAttachmentsOnSignal, fb_shut_confirmation, nullptr) == 0;
    }();
    (void)keepAttachments;
    gProgram = aProgram;
    gFirstLine = aFirstLine;
    gExitCode = aExitCode;
    gStopAsked = 0;
    qor::qorSetStopRequest(false);  // the flag exists before a signal first touches it
    Install(StopFirst);
}

}  // namespace velmora
