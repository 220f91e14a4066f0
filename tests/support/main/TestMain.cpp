// The main of the test programs that attach to a Firebird server.
// The client library keeps threads of its own (remote listeners, timers) until it is shut down.
// Shutting it down before the process exits means those threads are gone when the leak checker
// of the sanitizer builds stops the process to scan it, instead of ending under it.
#include <gtest/gtest.h>
#include <ibase.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    fb_shutdown(0, fb_shutrsn_app_stopped);
    return result;
}
