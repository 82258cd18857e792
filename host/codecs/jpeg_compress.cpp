/*
 * Checks the arguments, has TurboJPEG compress into a buffer of its own, and copies that into the
 * caller's vector, which stays empty on failure.
 */
#include "host/codecs/jpeg_compress.h"

#include <turbojpeg.h>

#include <new>

namespace host {

int CompressJPEG32(const uint8_t* bits, int32_t width, int32_t height, int32_t rowBytes,
                   std::vector<uint8_t>& out) {
    out.clear();
    // A row must hold width pixels of four bytes; the 64-bit product cannot overflow.
    if (!bits || width <= 0 || height <= 0 || rowBytes < int64_t(width) * 4)
        return kJPEGParamErr;
    tjhandle tj = tjInitCompress();
    if (!tj)
        return kJPEGMemFull;
    // The words are little-endian ARGB, so memory holds B, G, R, A: TurboJPEG's BGRX.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    int rc = tjCompress2(tj, bits, width, rowBytes, height, TJPF_BGRX, &jpeg, &size, TJSAMP_420,
                         kJPEGNormalQuality, 0);
    int result = kJPEGNoErr;
    if (rc != 0 || !jpeg) {
        result = kJPEGCodecErr;
    } else {
        // Caught here so that the buffer and handle below are still freed.
        try {
            out.assign(jpeg, jpeg + size);
        } catch (const std::bad_alloc&) {
            out.clear();
            result = kJPEGMemFull;
        }
    }
    tjFree(jpeg);
    tjDestroy(tj);
    return result;
}

} // namespace host
