/*
 * Writes a whole buffer with one call, refusing null arguments and counts that a 32-bit length
 * cannot hold.
 */
#include "picturekit/source_bytes.h"

#include <limits>

#include "engine/core/file.h"

bool WriteAll(TFile* file, const void* data, size_t count) {
    if (!file || (!data && count))
        return false;
    if (count > std::numeric_limits<uint32_t>::max())
        return false;
    // Null data is accepted when count is 0.
    if (count == 0)
        return true;
    return file->Write(data, uint32_t(count)) == count;
}
