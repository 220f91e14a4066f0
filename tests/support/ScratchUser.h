// A user made for one test on a server, with a random password, dropped when the object goes: the
// same name and password on two servers let one set of credentials (the tools take one) reach
// databases on both.
#pragma once

#include "TestServer.h"

#include <string>

namespace velmora::test {

class ScratchUser {
public:
    // Creates aName with aPassword on aAdmin's server (aAdmin's login must be an administrator),
    // allowed to create databases there.
    ScratchUser(const TestServer& aAdmin, const std::string& aName, const std::string& aPassword);
    ~ScratchUser();
    ScratchUser(const ScratchUser&) = delete;
    ScratchUser& operator=(const ScratchUser&) = delete;

    // aAdmin's server reached as this user.
    const TestServer& Server() const { return fServer; }

    // A random password of letters and digits.
    static std::string RandomPassword();

private:
    TestServer fAdmin;
    TestServer fServer;
};

}  // namespace velmora::test
