#include "BackupCopy.h"

#include <array>
#include <filesystem>
#include <fstream>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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

// Gives aCopy the owner, group and mode of aOriginal; the cause when it cannot.
std::string KeepOwnerAndMode(const std::string& aOriginal, const std::string& aCopy) {
    struct stat original {};
    if (::stat(aOriginal.c_str(), &original) != 0) return std::strerror(errno);
    if (::chown(aCopy.c_str(), original.st_uid, original.st_gid) != 0 &&
        ::chown(aCopy.c_str(), static_cast<uid_t>(-1), original.st_gid) != 0)
        return std::string("собственикът и групата на оригинала не могат да бъдат запазени: ") + std::strerror(errno);
    // After chown: changing the owner may clear the set-id bits.
    if (::chmod(aCopy.c_str(), original.st_mode & 07777) != 0) return std::strerror(errno);
    return {};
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
        else
            cause = KeepOwnerAndMode(aSource, aDestination);
    }
    if (!cause.empty()) fs::remove(aDestination, ec);
    return cause;
}

}  // namespace velmora
