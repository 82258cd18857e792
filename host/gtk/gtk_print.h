// Print jobs of the desktop backend that tests and tools can reach directly.
#pragma once

#include "host/print.h"

#include <memory>
#include <string>

namespace host::gtk {

// A job whose pages go into the PDF file at path, sized by the settings' paper, orientation and
// margins. It needs no display and no printer; an aborted job leaves no file.
std::unique_ptr<PrintJob> OpenPdfPrintJob(const std::string& path, const PrintSettings& settings);

} // namespace host::gtk
