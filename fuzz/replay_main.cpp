// Replays a fuzz harness's corpus as an ordinary test: every file under the given folders (or the
// given files) goes through the harness once. Built when the harness is not linked with libFuzzer.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static int ReplayFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 0 is a run that went well and -1 an input the harness keeps out of its corpus; anything
    // else is the harness reporting a fault.
    const int result = LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    if (result != 0 && result != -1) {
        std::fprintf(stderr, "%s: the harness reported %d\n", path.c_str(), result);
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    int failures = 0;
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path root(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(root, ec)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
                if (entry.is_regular_file()) {
                    failures += ReplayFile(entry.path());
                    ++count;
                }
            }
        } else if (std::filesystem::exists(root, ec)) {
            failures += ReplayFile(root);
            ++count;
        }
    }
    // An empty input still runs once, so a harness with no corpus yet is exercised.
    if (count == 0 && LLVMFuzzerTestOneInput(nullptr, 0) != 0) {
        std::fprintf(stderr, "the harness reported a fault on an empty input\n");
        ++failures;
    }
    std::printf("replayed %d inputs\n", count);
    return failures == 0 ? 0 : 1;
}
