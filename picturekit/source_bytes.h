// What the kit's readers and writers of picture files share: the host's picture size check and
// little-endian fields, and whole writes. They read through the bounded source of
// engine/core/file_bytes.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/byte_source.h"
#include "host/picture_limits.h"

class TFile;

using host::GetLE16;
using host::GetLE32;
using host::PictureSizeWithin;
using host::PutLE16;
using host::PutLE32;

// Writes every byte; false when the file took fewer.
bool WriteAll(TFile* file, const void* data, size_t count);
