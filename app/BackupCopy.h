// A backup copy that is proven before the update goes on: a copy cut short by a full disk, refused
// by a folder that cannot be written or landing on a file that was already there is no backup.
#pragma once

#include <string>

namespace velmora {

// Copies aSource to aDestination, which must not exist yet, and checks the copy: the destination
// exists afterwards with the size and the bytes of the source, and with its owner, group and mode,
// so that the database server (which runs as its own user) can open it as it is. A user who may
// not give a file away keeps at least the group. Returns an empty string when it does; else the
// cause, and a destination that the copy began is removed.
std::string CopyVerified(const std::string& aSource, const std::string& aDestination);

}  // namespace velmora
