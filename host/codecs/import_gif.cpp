// GIF import through giflib: the first frame on its logical screen, the transparent index as alpha 0.
#include "host/codecs/importers.h"

#include <algorithm>
#include <gif_lib.h>
#include <memory>

namespace host::codecs {
namespace {

// giflib calls this for every read. A short count at the end of the data is how it learns that the
// file is cut off; a negative request reads nothing.
int ReadFromSource(GifFileType* gif, GifByteType* out, int count) {
    auto* reader = static_cast<MemoryBytes*>(gif->UserData);
    size_t n = std::min<size_t>(count < 0 ? 0 : size_t(count), reader->Remaining());
    reader->Read(out, n);
    return int(n);
}

// Closing also frees the colour tables that giflib allocated, so pointers to them are good only
// while the GifPtr lives.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

std::string LibraryError(int code, const char* what) {
    // giflib returns null for a code it does not know, and a std::string must not be built from
    // that.
    const char* text = GifErrorString(code);
    return std::string(what) + " (" + (text != nullptr ? text : "unknown error") + ")";
}

// The first frame's description, with the transparent index of the control block before it.
struct FirstFrame {
    // A plain copy whose ColorMap still belongs to the open file, so a FirstFrame must not be used
    // after the file is closed.
    GifImageDesc desc{};
    int transparent = NO_TRANSPARENT_COLOR;
};

// Reads records up to the first frame's description; the frame's pixels come next.
std::string FindFirstFrame(GifFileType* gif, FirstFrame& frame) {
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
            return LibraryError(gif->Error, "GIF file could not be read");
        }
        if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) {
                return LibraryError(gif->Error, "GIF frame could not be read");
            }
            frame.desc = gif->Image;
            return {};
        }
        if (record == TERMINATE_RECORD_TYPE) {
            return "GIF file holds no picture";
        }
        if (record != EXTENSION_RECORD_TYPE) {
            return "GIF file is damaged";
        }
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
            return LibraryError(gif->Error, "GIF file could not be read");
        }
        bool first = true;
        // Every sub-block has to be read, wanted or not, before the next record can be asked for;
        // giflib signals the end with a null block.
        while (block != nullptr) {
            // The first byte of a block is its length and the data starts after it. A graphics
            // control block holds 4 bytes, and only the first sub-block can be one. If several
            // come before the frame, the last one read decides.
            if (first && code == GRAPHICS_EXT_FUNC_CODE && block[0] == 4) {
                GraphicsControlBlock control{};
                if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
                    frame.transparent = control.TransparentColor;
                }
            }
            first = false;
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                return LibraryError(gif->Error, "GIF file could not be read");
            }
        }
    }
}

std::string Open(MemoryBytes& reader, GifPtr& gif) {
    int error = 0;
    // giflib keeps the reader's address for later reads, so the reader must outlive gif; both
    // callers declare it first for that reason. On failure there is no file object, and the code
    // comes back through error.
    gif.reset(DGifOpen(&reader, ReadFromSource, &error));
    if (!gif) {
        return LibraryError(error, "not a GIF file");
    }
    return {};
}

// The logical screen; an encoder that left it 0 gets the first frame's extent instead.
void ScreenSize(const GifFileType* gif, const FirstFrame& frame, int64_t& width, int64_t& height) {
    width = gif->SWidth;
    height = gif->SHeight;
    if (width <= 0 || height <= 0) {
        // Added in 64 bits. A frame 5 wide at column 2 gives a width of 7, enough to hold it where
        // it lies. This branch needs a frame that FindFirstFrame has already filled.
        width = int64_t(frame.desc.Left) + frame.desc.Width;
        height = int64_t(frame.desc.Top) + frame.desc.Height;
    }
}

} // namespace

std::string ProbeGIF(std::span<const uint8_t> data, const ImportLimits& limits, int32_t& width,
                     int32_t& height) {
    MemoryBytes reader(data);
    GifPtr gif;
    std::string error = Open(reader, gif);
    FirstFrame frame;
    // The header normally gives the size, so the records are searched only when the screen has
    // none.
    if (error.empty() && (gif->SWidth <= 0 || gif->SHeight <= 0)) {
        error = FindFirstFrame(gif.get(), frame);
    }
    if (!error.empty()) {
        return error;
    }
    int64_t w = 0, h = 0;
    ScreenSize(gif.get(), frame, w, h);
    error = CheckPictureSize(w, h, limits, "GIF");
    if (error.empty()) {
        width = int32_t(w);
        height = int32_t(h);
    }
    return error;
}

std::string DecodeGIF(std::span<const uint8_t> data, const ImportLimits& limits, DecodedPicture& out) {
    MemoryBytes reader(data);
    GifPtr gif;
    std::string error = Open(reader, gif);
    FirstFrame frame;
    if (error.empty()) {
        error = FindFirstFrame(gif.get(), frame);
    }
    if (!error.empty()) {
        return error;
    }
    const GifImageDesc& desc = frame.desc;
    // The frame itself is read whole even where it leaves the screen, so it is capped as well.
    error = CheckPictureSize(desc.Width, desc.Height, limits, "GIF frame");
    if (!error.empty()) {
        return error;
    }
    // A frame's own table takes precedence over the one shared by the file.
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr || map->ColorCount <= 0) {
        return "GIF picture has no colour table";
    }
    // A pixel is one byte, so 256 entries cover every value and the drawing loop needs no range
    // check.
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        // An index past the table shows black, as a decoder with a zeroed table would.
        colours[i] = kOpaqueBlack;
        if (i < map->ColorCount) {
            const GifColorType& c = map->Colors[i];
            colours[i] = ARGB(255, c.Red, c.Green, c.Blue);
        }
    }
    // Set after the table is filled, so that it replaces the index's colour, and it works for an
    // index past the table's end too.
    if (frame.transparent >= 0 && frame.transparent < 256) {
        colours[frame.transparent] = 0;
    }

    int64_t width = 0, height = 0;
    ScreenSize(gif.get(), frame, width, height);
    // Where the first frame does not cover the screen the picture stays transparent.
    error = AllocatePicture(out, width, height, 0, limits, "GIF");
    if (!error.empty()) {
        return error;
    }
    // Holds a full frame row, since giflib writes desc.Width pixels however few of them fall on
    // the screen.
    std::vector<GifPixelType> line(size_t(desc.Width));
    // Clips to the screen pixel by pixel. With the frame at column 2 of a 6-wide screen, the pixel
    // at i = 4 has x = 6 and is dropped.
    auto drawRow = [&](int64_t row) {
        int64_t y = int64_t(desc.Top) + row;
        if (y < 0 || y >= height) {
            return;
        }
        uint32_t* dest = out.pixels.data() + y * width;
        for (int64_t i = 0; i < desc.Width; ++i) {
            int64_t x = int64_t(desc.Left) + i;
            if (x >= 0 && x < width) {
                dest[x] = colours[line[size_t(i)]];
            }
        }
    };
    // Reads even the rows that drawRow will drop: the pixels form one compressed stream, and
    // skipping a row would move all later ones.
    auto readRow = [&](int64_t row) -> bool {
        if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) {
            return false;
        }
        drawRow(row);
        return true;
    };
    bool ok = true;
    if (desc.Interlace) {
        // Interlaced rows arrive in four passes. For 10 rows the order is 0, 8, then 4, then 2, 6,
        // then 1, 3, 5, 7, 9.
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4 && ok; ++pass) {
            for (int64_t row = kStart[pass]; row < desc.Height && ok; row += kStep[pass]) {
                ok = readRow(row);
            }
        }
    } else {
        for (int64_t row = 0; row < desc.Height && ok; ++row) {
            ok = readRow(row);
        }
    }
    // Rows drawn before the failure are still in out; ImportPictureAs clears them when it sees the
    // error.
    if (!ok) {
        return LibraryError(gif->Error, "GIF picture could not be decoded");
    }
    return {};
}

} // namespace host::codecs
