// Runs a fuzz target without libFuzzer: each file named on the command line
// is fed to it once (a folder: every file in it). The default build compiles
// the targets this way, so they keep building, and ctest runs them over
// their seeds; clang builds link libFuzzer instead.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool feed(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "fuzz driver: cannot read %s\n", file.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int fed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        if (std::filesystem::is_directory(path)) {
            for (const auto &entry : std::filesystem::recursive_directory_iterator(path)) {
                if (entry.is_regular_file()) {
                    if (!feed(entry.path()))
                        return 1;
                    ++fed;
                }
            }
        } else {
            if (!feed(path))
                return 1;
            ++fed;
        }
    }
    std::printf("fed %d inputs\n", fed);
    return fed > 0 ? 0 : 1;
}
