// A listener on the loopback address that accepts connections and never answers: what a hung
// database server looks like to a client.
#pragma once

#include <atomic>
#include <thread>

namespace velmora::test {

class SilentServer {
public:
    SilentServer();  // listens on 127.0.0.1 at a free port
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int Port() const { return fPort; }

private:
    int fListener = -1;
    int fPort = 0;
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

}  // namespace velmora::test
