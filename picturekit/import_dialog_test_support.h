// Test support for the kit's file dialogs: file-type lists compared entry by entry.
#pragma once

#include <vector>

#include "host/file_dialogs.h"

inline bool SameFileTypes(const std::vector<host::FileFilter>& a, const std::vector<host::FileFilter>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].description != b[i].description || a[i].patterns != b[i].patterns)
            return false;
    return true;
}
