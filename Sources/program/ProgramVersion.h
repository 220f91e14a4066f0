// The version both programs (the update tool and dbcompare) report: the project's version.
#pragma once

#include <string>

namespace velmora {

// The tool's own version as four numbers joined by "." (major, minor, release, build).
std::string GetAppVersion();

}  // namespace velmora
