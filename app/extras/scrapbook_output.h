// The scrapbook's output roads, shared by the scene and its tests: the messages they show and the
// conversion of the inkjet road's byte-reversed picture into the printer's bitmap.
#pragma once

#include <string>

#include "host/inkjet.h"

class GBuffer;

constexpr const char* kExportFailedText =
    "Exporting the image failed. Please make sure you have QuickTime installed properly and there is "
    "enough disk space free on the drive you selected.";
constexpr const char* kPhotoOrderQuestion =
    "To complete printing to PhotoNet, your web browser must be opened. In order to do so, Corvella will be "
    "closed. Are you sure you want to quit?";

// The browser-failure message with the address whole.
std::string BrowserFailureText(const std::string& address);

// The 24-bit bottom-up bitmap of a byte-reversed 32-bit picture, each pixel read back as the
// alpha, red, green, blue bytes it holds; false for any other buffer.
bool BitmapFromSwapped(GBuffer& swapped, host::InkjetBitmap& out);
