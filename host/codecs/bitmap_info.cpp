/*
 * Reads a bitmap header whose size field picks the layout, and works out padded row lengths.
 * Fields are read without a check after each one, since a failed source keeps giving zeros and one
 * Failed() test afterwards covers them.
 */
#include "host/codecs/bitmap_info.h"

namespace host::codecs {

BitmapInfoStatus ReadBitmapInfoHeader(ByteSource& source, BitmapInfoHeader& out) {
    const uint64_t start = source.Position();
    BitmapInfoHeader h;
    h.size = source.LE32();
    if (source.Failed())
        return BitmapInfoStatus::Short;
    if (h.size < BitmapInfoHeader::kCoreSize ||
        (h.size > BitmapInfoHeader::kCoreSize && h.size < BitmapInfoHeader::kInfoSize)) {
        // The caller still gets the refused size.
        out = h;
        return BitmapInfoStatus::BadSize;
    }
    if (h.IsCore()) {
        h.width = source.LE16();
        h.height = source.LE16();
        h.planes = source.LE16();
        h.bitCount = source.LE16();
    } else {
        h.width = source.LES32();
        h.height = source.LES32();
        h.planes = source.LE16();
        h.bitCount = source.LE16();
        h.compression = source.LE32();
        h.imageSize = source.LE32();
        h.xPelsPerMeter = source.LES32();
        h.yPelsPerMeter = source.LES32();
        h.colorsUsed = source.LE32();
        h.colorsImportant = source.LE32();
        if (h.compression == BitmapInfoHeader::kBitFields && (h.bitCount == 16 || h.bitCount == 32)) {
            // The masks sit at byte 40 either way: inside a later header, after a 40-byte one.
            for (uint32_t& m : h.masks)
                m = source.LE32();
            h.hasMasks = true;
        }
    }
    const uint64_t end = start + h.size;
    out = h;
    if (source.Failed())
        return BitmapInfoStatus::Short;
    // Forward only: a 40-byte header with masks leaves the position at 52, and seeking to its end
    // would go back onto the masks.
    if (source.Position() < end && !source.Seek(end))
        return BitmapInfoStatus::Short;
    return BitmapInfoStatus::Ok;
}

int64_t BitmapRowBytes(int64_t width, int64_t bitCount) {
    if (width < 0 || bitCount < 0)
        return -1;
    // Rounds up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 is 3 words,
    // so 12 bytes.
    return (width * bitCount + 31) / 32 * 4;
}

} // namespace host::codecs
