// Reading a script that is no script at all: random words, each an error. The time to read it
// as a structure (as a script side of dbcompare is read) against its size, and how many errors
// are recorded: the time grows with the size, the recorded errors stop at the limit and one line
// counts the rest.
//
// Usage: bench_garbage_script [MAX_KB]   (default: 4096). Needs no server.
#include "qorDBStructure.h"
#include "qorMsgManager.h"
#include "qorScriptExtract.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

std::string RandomWords(std::size_t aBytes) {
    std::mt19937 random(27);
    std::string text;
    while (text.size() < aBytes) {
        const int length = 2 + static_cast<int>(random() % 8);
        for (int i = 0; i < length; ++i) text += static_cast<char>('a' + random() % 26);
        text += random() % 10 == 0 ? '\n' : ' ';
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const long maxKb = argc > 1 ? std::atol(argv[1]) : 4096;
    const std::string file = (std::filesystem::temp_directory_path() / "bench-garbage-script.sql").string();
    std::printf("%10s %10s %10s %12s\n", "KB", "seconds", "recorded", "not recorded");
    for (long kb = 128; kb <= maxKb; kb *= 2) {
        std::ofstream(file, std::ios::binary) << RandomWords(static_cast<std::size_t>(kb) * 1024);
        qor::TDBStructure structure;
        structure.SetDatabaseType(qor::dbInterBase);
        structure.IBServerOptions()->SQLServerVersion = qor::st_Firebird_30;
        qor::TIBScriptExtract extract;
        extract.OnErrorMessage = [](qor::TObject*, const std::string&) {};
        extract.SetDBStructure(&structure);
        extract.SetScriptFileNames({file});
        const auto start = std::chrono::steady_clock::now();
        extract.ExtractDatabase();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::string last;
        for (const auto& msg : extract.MsgManager().Messages()) last = msg->Msg;
        std::printf("%10ld %10.3f %10d   %s\n", kb, seconds, extract.MsgManager().ErrCount(), last.c_str());
    }
    std::filesystem::remove(file);
    return 0;
}
