// The WAVE reader on arbitrary bytes in memory: it loads or fails cleanly, and what it delivers
// lies inside what it was given.
#include <cstdint>
#include <cstring>

#include "engine/core/debug.h"
#include "engine/media/sound_files.h"
#include "host/byte_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetDiagnosticsSwitch(false);
    host::MemoryBytes bytes(std::span<const uint8_t>(data, size));
    uint32_t got = 0;
    TWaveFormatEx* format = nullptr;
    uint8_t* samples = nullptr;
    if (WaveReader::Parse(bytes, &got, &format, &samples)) {
        if (!format || !samples || got > size || format->nChannels == 0 || format->nBlockAlign == 0)
            __builtin_trap();
        // The samples are a copy of bytes of the input.
        if (got && !memmem(data, size, samples, got))
            __builtin_trap();
        FreeMemory(format);
        FreeMemory(samples);
    } else if (format || samples || got) {
        __builtin_trap();
    }
    return 0;
}
