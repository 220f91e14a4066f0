// The record of a run on disk: every log line of every step, as shown (password masked), appended
// to a file in the backup folder. Lines that come before the file can be opened (step 1 before its
// backups) are kept and written first.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace velmora {

class TRunLog {
public:
    // Appends a line (already masked); written at once when the file is open.
    void Append(const std::string& aLine);
    // Opens aFileName for appending, writes the lines kept so far; std::runtime_error naming the
    // file when it cannot be written. A log already open stays as it is.
    void Open(const std::string& aFileName);
    bool IsOpen() const { return fFile.is_open(); }
    const std::string& FileName() const { return fFileName; }

private:
    void Write(const std::string& aLine);

    std::ofstream fFile;
    std::string fFileName;
    std::vector<std::string> fPending;
};

}  // namespace velmora
