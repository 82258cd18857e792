// The registry of image writers (ordered by four-character type, owning its writers), the
// registration member that fills it for the run, and whole-file saves through a writer.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "picturekit/export_interface.h"
#include "picturekit/type_manager.h"

class ExportRegistry : public TypeManager<long, ExportInterface> {
public:
    using Base = TypeManager<long, ExportInterface>;

    // Every file type of every writer, writers in ascending type order.
    static std::vector<ExportFileType> GetAllFileTypes();
    // The first writer, in type order, with a file type whose extension equals extension ignoring
    // case (with listedOnly: whose entry is listed); null when none.
    static ExportInterface* FindByExtension(const char* extension, bool listedOnly);
    // Stores writer under its type, deleting a writer that stood there before.
    static void Add(ExportInterface* writer);
};

class GMExportFormats {
public:
    // Registers a JPEG, a Targa and a BMP writer, each listed.
    GMExportFormats();
    // Deletes the registry and so the writers.
    ~GMExportFormats();
    GMExportFormats(const GMExportFormats&) = delete;
    GMExportFormats& operator=(const GMExportFormats&) = delete;
};

// Writes the picture as a whole file through writer: into a new file beside the target, which
// replaces the target only when the writer succeeded and every byte reached the disk. A failed
// save leaves the old file as it was. error (may be null) receives the file's error code.
bool ExportToFile(ExportInterface* writer, GBuffer* picture, const char* name, int32_t location,
                  int32_t* error = nullptr);

// The same for any writing: write gets the open temporary file and answers whether it wrote it all.
bool WriteWholeFile(const char* name, int32_t location, const std::function<bool(TFile*)>& write,
                    int32_t* error = nullptr);
