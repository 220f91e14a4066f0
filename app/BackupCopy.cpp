#include "BackupCopy.h"

#include <array>
#include <filesystem>
#include <fstream>

namespace velmora {

namespace fs = std::filesystem;

namespace {

// True when both files hold the same bytes (their sizes are known to agree).
bool SameBytes(const std::string& aLeft, const std::string& aRight) {
    std::ifstream left(aLeft, std::ios::binary), right(aRight, std::ios::binary);
    if (!left || !right) return false;
    static constexpr std::size_t kChunk = 1 << 20;
    std::string a(kChunk, '\0'), b(kChunk, '\0');
    while (left && right) {
        left.read(a.data(), kChunk);
        right.read(b.data(), kChunk);
        if (left.gcount() != right.gcount()) return false;
        if (a.compare(0, static_cast<std::size_t>(left.gcount()), b, 0, static_cast<std::size_t>(right.gcount())) != 0)
            return false;
    }
    return left.eof() && right.eof();
}

}  // namespace

std::string CopyVerified(const std::string& aSource, const std::string& aDestination) {
    std::error_code ec;
    if (fs::exists(aDestination, ec)) return std::make_error_code(std::errc::file_exists).message();
    const bool copied = fs::copy_file(aSource, aDestination, fs::copy_options::none, ec);
    // A destination that was there before the copy is not ours to remove.
    if (ec == std::errc::file_exists) return ec.message();
    std::string cause;
    if (!copied || ec) {
        cause = ec ? ec.message() : "copy failed";
    } else {
        const auto sourceSize = fs::file_size(aSource, ec);
        const auto copySize = ec ? 0 : fs::file_size(aDestination, ec);
        if (ec)
            cause = ec.message();
        else if (sourceSize != copySize)
            cause = "копието е " + std::to_string(copySize) + " байта, оригиналът " + std::to_string(sourceSize);
        else if (!SameBytes(aSource, aDestination))
            cause = "копието се различава от оригинала";
    }
    if (!cause.empty()) fs::remove(aDestination, ec);
    return cause;
}

}  // namespace velmora
