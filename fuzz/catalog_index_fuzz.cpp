// Reads arbitrary bytes as a catalog index: the first byte picks one of the six kinds, the rest is
// the file. No input may crash the reader, and an index counts as loaded only when every line of
// its file is a comment, blank or a record line with its fields and an id of its own.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/catalog_index.h"
#include "engine/core/media_path.h"
#include "fuzz/scratch_folder.h"

namespace {

// Commas a record line of each kind needs at least (one per field but the last).
constexpr size_t kCommas[] = {7, 5, 6, 6, 6, 5};

std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Whether a loaded index with count records agrees with the file's lines.
bool LoadedFileIsGood(const std::string& bytes, int kind, long count) {
    std::set<long long> ids;
    long records = 0;
    for (const std::string& line : SplitLines(bytes)) {
        if (line.size() > 254)
            return false;
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        size_t commas = 0;
        for (char c : line)
            commas += c == ',';
        if (commas < kCommas[kind])
            return false;
        long long id = std::strtoll(line.c_str() + start, nullptr, 10);
        if (id > INT32_MAX || id < INT32_MIN || !ids.insert(id).second)
            return false;
        ++records;
    }
    return records == count;
}

template <class Index> void Exercise(const std::string& bytes, int kind, bool checkable) {
    Index index("catalog.idx", 0, nullptr, -10);
    long count = index.Count();
    if (checkable && index.IsLoaded() && !LoadedFileIsGood(bytes, kind, count))
        __builtin_trap();
    for (const auto& [id, record] : index.Items())
        if (index.GetItem(id) != &record)
            __builtin_trap();
    index.Unload();
    if (index.IsLoaded() && index.Count() != count)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16)
        return 0;
    StoreScratchFile("catalog.idx", data + 1, size - 1);
    SetMediaPath(ScratchFolder().c_str());
    const std::string bytes((const char*)data + 1, size - 1);
    // A NUL ends the line the reader sees, so the line check cannot hold for those.
    const bool checkable = bytes.find('\0') == std::string::npos;
    const int kind = data[0] % 6;
    try {
        switch (kind) {
        case 0:
            Exercise<GMBodyIndex>(bytes, kind, checkable);
            break;
        case 1:
            Exercise<GMColorIndex>(bytes, kind, checkable);
            break;
        case 2:
            Exercise<GMEyeshadowIndex>(bytes, kind, checkable);
            break;
        case 3:
            Exercise<GMHairIndex>(bytes, kind, checkable);
            break;
        case 4:
            Exercise<GMLipstickIndex>(bytes, kind, checkable);
            break;
        default:
            Exercise<GMStuffIndex>(bytes, kind, checkable);
            break;
        }
    } catch (...) {
        __builtin_trap(); // the file is there: nothing may throw
    }
    return 0;
}
