/*
 * Imitates a hung database server: a loopback listener on a port the kernel picks accepts
 * connections and holds them open without reading or writing until the object is destroyed.
 */
#include "SilentServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace velmora::test {

SilentServer::SilentServer() {
    fListener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel for a free port; getsockname then reads which one it chose.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (fListener < 0 || ::bind(fListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fListener, 8) != 0 || ::getsockname(fListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the silent server could not listen on 127.0.0.1");
    fPort = ntohs(address.sin_port);
    fThread = std::thread([this] {
        std::vector<int> accepted;
        while (!fStop) {
            pollfd ready{fListener, POLLIN, 0};
            // The 100 ms poll timeout bounds how long the destructor's join waits for the loop to
            // see fStop.
            if (::poll(&ready, 1, 100) > 0) {
                const int connection = ::accept(fListener, nullptr, nullptr);
                if (connection >= 0) accepted.push_back(connection);
            }
        }
        for (int connection : accepted) ::close(connection);
    });
}

SilentServer::~SilentServer() {
    fStop = true;
    if (fThread.joinable()) fThread.join();
    if (fListener >= 0) ::close(fListener);
}

}  // namespace velmora::test
