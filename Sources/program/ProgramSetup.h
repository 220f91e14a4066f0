// What both programs (the update tool and dbcompare) do first: take the locale from the
// environment and, for the console programs, end promptly on an interrupt.
#pragma once

namespace velmora {

// The process locale from the environment, so that the client library converts non-ASCII file
// and folder names; a plain C/POSIX locale (no character set) is taken as C.UTF-8, the encoding
// of every text in these programs.
void UseEnvironmentLocale();

// SIGINT and SIGTERM end the process at once with aExitCode after the line
// "<aProgram>: interrupted" on standard error, even while it waits for a server: the server rolls
// back what the attachment had not committed. aProgram must outlive the process.
void EndOnInterrupt(const char* aProgram, int aExitCode);

// The first SIGINT or SIGTERM asks the engine to stop (qorStopRequested: nothing new is started,
// an executor ends after its current statement) after the line "<aProgram>: aFirstLine" on
// standard error; a second one ends the process at once as EndOnInterrupt does.
void StopOnInterrupt(const char* aProgram, const char* aFirstLine, int aExitCode);

}  // namespace velmora
