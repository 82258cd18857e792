// The metafile player: Windows metafiles (".wmf", plain or with the 22-byte placeable header) and
// enhanced metafiles (".emf") played over a raster context. Every record is read through a bounded
// reader and each size is checked against what remains; a file that is not a metafile, or whose
// records run past their bytes or name objects that do not exist, is refused with a message.
// What was drawn before a damaged record stays drawn, as when the system stopped playing.
//
// Played: lines, polylines, polygons, rectangles, ellipses, pixels, text, device-independent
// bitmaps copied as they are, pens, brushes, fonts, the window and viewport mapping, clipping
// rectangles, saved states. Other records are passed over as the system passes over what it
// does not know.
#pragma once

#include "host/draw/raster.h"

#include <cstdint>
#include <span>
#include <string>

namespace host {

enum class MetafileKind { None, Windows, Enhanced };

enum class MetafileStatus {
    Ok,
    NotMetafile, // the bytes do not begin like a metafile of the kind asked
    Damaged,     // a record could not be played
};

struct MetafileResult {
    MetafileStatus status = MetafileStatus::Ok;
    std::string message; // empty when Ok
    explicit operator bool() const { return status == MetafileStatus::Ok; }
};

// Which kind the bytes begin like.
MetafileKind SniffMetafile(std::span<const uint8_t> bytes);

// Plays a Windows metafile. Without a frame it plays at its own coordinates: its logical units
// are target pixels, moved and scaled only as its own mapping records say, on the context's
// mapping of a fresh device context. With a frame the picture (the placeable header's box, else
// what its window records set) is stretched into the frame.
MetafileResult PlayWindowsMetafile(RasterContext& context, std::span<const uint8_t> bytes,
                                   const SurfaceRect* frame = nullptr);

// Plays an enhanced metafile stretched so that its picture frame fills dest.
MetafileResult PlayEnhancedMetafile(RasterContext& context, std::span<const uint8_t> bytes,
                                    const SurfaceRect& dest);

// The context's drawing state (pen, brush, colours, modes, font, clip, position) is the same
// after playing as before.

} // namespace host
