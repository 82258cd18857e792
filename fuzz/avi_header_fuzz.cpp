// The AVI header reader on arbitrary bytes, then what the AVI player asks of a file it accepts:
// formats, samples by number, frames decoded from their key frames, times to samples.
#include "host/fourcc.h"
#include "host/movie.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::MovieLimits limits;
    limits.maxWidth = 256;
    limits.maxHeight = 256;
    limits.maxFrames = 256;
    limits.maxPacketBytes = 1 << 18;
    host::AviHeader header;
    if (!host::ReadAviHeader({data, size}, &header, limits).empty())
        return 0;
    std::string error;
    auto file = host::AviFile::OpenBytes(std::vector<uint8_t>(data, data + size), &error, limits);
    if (!file)
        return 0;
    const int video = file->FindStream(host::FourCC("vids"));
    for (int64_t n : {int64_t(0), int64_t(2), int64_t(1), int64_t(7)})
        file->GetFrame(video, n, &error);
    file->TimeToSample(video, 12345);
    file->FindKeyBefore(video, 5);
    std::vector<uint8_t> buffer(4096);
    size_t bytes = 0;
    int64_t samples = 0;
    for (size_t s = 0; s < header.info.size(); ++s)
        file->Read(int(s), 1, 3, buffer.data(), buffer.size(), &bytes, &samples);
    host::AviPaletteBytes(header.info.empty() ? std::span<const uint8_t>() : header.info[0].format);
    return 0;
}
