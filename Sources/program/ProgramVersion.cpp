#include "ProgramVersion.h"

namespace velmora {

std::string GetAppVersion() {
    return std::to_string(VELMORA_VERSION_MAJOR) + "." + std::to_string(VELMORA_VERSION_MINOR) + "." +
           std::to_string(VELMORA_VERSION_RELEASE) + "." + std::to_string(VELMORA_VERSION_BUILD);
}

}  // namespace velmora
