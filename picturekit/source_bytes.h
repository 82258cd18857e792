// What the kit's readers and writers of picture files share: the picture size check, little-endian
// fields and whole writes. They read through the bounded source of engine/core/file_bytes.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/picture_limits.h"

class TFile;

// True when width and height are both at least 1 and within the host's picture limits.
bool PictureSizeWithin(int64_t width, int64_t height);

// Little-endian fields for the writers.
void PutLE16(uint8_t* p, uint32_t value);
void PutLE32(uint8_t* p, uint32_t value);
uint32_t GetLE32(const uint8_t* p);
uint16_t GetLE16(const uint8_t* p);

// Writes every byte; false when the file took fewer.
bool WriteAll(TFile* file, const void* data, size_t count);
