// The AIFF reader on arbitrary bytes in memory: it loads or fails cleanly, with a whole rate in
// range and no more samples than it was given.
#include <cstdint>

#include "engine/core/debug.h"
#include "engine/media/sound_files.h"
#include "host/byte_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetDiagnosticsSwitch(false);
    host::MemoryBytes bytes(std::span<const uint8_t>(data, size));
    uint32_t got = 0;
    TWaveFormatEx* format = nullptr;
    uint8_t* samples = nullptr;
    if (AIFFReader::Parse(bytes, &got, &format, &samples)) {
        if (!format || !samples || got > size || format->nChannels == 0 || format->nBlockAlign == 0 ||
            format->nSamplesPerSec < 1 || format->nSamplesPerSec > 384000 || format->wFormatTag != 1)
            __builtin_trap();
        FreeMemory(format);
        FreeMemory(samples);
    } else if (format || samples || got) {
        __builtin_trap();
    }
    return 0;
}
