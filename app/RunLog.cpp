#include "RunLog.h"

#include <filesystem>
#include <stdexcept>

namespace velmora {

void TRunLog::Append(const std::string& aLine) {
    if (fFile.is_open())
        Write(aLine);
    else
        fPending.push_back(aLine);
}

void TRunLog::Open(const std::string& aFileName) {
    if (fFile.is_open()) return;
    fFile.open(aFileName, std::ios::binary | std::ios::app);
    if (!fFile) {
        fFile = std::ofstream();
        throw std::runtime_error("Дневникът \"" + std::filesystem::absolute(aFileName).string() +
                                 "\" не може да бъде създаден");
    }
    fFileName = aFileName;
    for (const std::string& line : fPending) Write(line);
    fPending.clear();
}

// CR LF as in the tool's other text files; flushed so that the record survives a crash.
void TRunLog::Write(const std::string& aLine) { fFile << aLine << "\r\n" << std::flush; }

}  // namespace velmora
