/*
 * Keeps the registry of picture writers and writes their output so that a target file is replaced
 * only by a complete one. GMExportFormats fills the registry with the JPEG, Targa and BMP writers
 * and deletes it again when it goes. ExportToFile and the save dialog both go through
 * WriteWholeFile, which lets a callback fill a temporary file and then puts that in the target's
 * place.
 */
#include "picturekit/export_formats.h"

#include <string>
#include <strings.h>

#include "engine/core/file.h"
#include "engine/core/fourcc.h"
#include "host/files.h"
#include "host/replace_file.h"
#include "picturekit/image_writers.h"

// Without a registry the list is empty; asking for the types does not create one.
std::vector<ExportFileType> ExportRegistry::GetAllFileTypes() {
    std::vector<ExportFileType> all;
    if (Base* registry = Base::Existing())
        for (auto& [type, writer] : registry->GetMap())
            if (writer) {
                std::vector<ExportFileType> own = writer->GetFileTypes();
                all.insert(all.end(), own.begin(), own.end());
            }
    return all;
}

ExportInterface* ExportRegistry::FindByExtension(const char* extension, bool listedOnly) {
    Base* registry = Base::Existing();
    if (!registry || !extension)
        return nullptr;
    for (auto& [type, writer] : registry->GetMap()) {
        if (!writer)
            continue;
        for (const ExportFileType& entry : writer->GetFileTypes())
            if (entry.extension && strcasecmp(entry.extension, extension) == 0 &&
                (!listedOnly || entry.listed))
                return writer;
    }
    return nullptr;
}

// The registry holds one writer per type and takes over the pointer. A different writer already
// there is deleted after the new one has its place; adding the same writer twice must not delete
// it.
void ExportRegistry::Add(ExportInterface* writer) {
    Base* registry = Base::Instance();
    if (!registry || !writer)
        return;
    const long type = long(writer->GetType());
    auto found = registry->GetMap().find(type);
    ExportInterface* old = found == registry->GetMap().end() ? nullptr : found->second;
    registry->Register(type, writer);
    if (old != writer)
        delete old;
}

GMExportFormats::GMExportFormats() {
    for (ExportInterface* writer :
         {static_cast<ExportInterface*>(new JPEGExport), static_cast<ExportInterface*>(new TargaExport),
          static_cast<ExportInterface*>(new DIBExport)}) {
        if (!writer)
            continue;
        writer->SetListed(true);
        ExportRegistry::Add(writer);
    }
}

GMExportFormats::~GMExportFormats() {
    ExportRegistry::Base::DeleteInstance();
}

bool ExportToFile(ExportInterface* writer, GBuffer* picture, const char* name, int32_t location,
                  int32_t* error) {
    if (!writer || !picture) {
        if (error)
            *error = TFile::kOtherError;
        return false;
    }
    return WriteWholeFile(
        name, location, [&](TFile* file) { return writer->Export(picture, file, nullptr); }, error);
}

bool WriteWholeFile(const char* name, int32_t location, const std::function<bool(TFile*)>& write,
                    int32_t* error) {
    // Set first, so the early returns below need not set it.
    if (error)
        *error = TFile::kOtherError;
    if (!name || !write)
        return false;
    // Used only to work out the path; it is never opened, so the old file stays as it is.
    TFile target(name, location, 1, 0, 0);
    const char* resolved = target.GetResolvedPath();
    if (!resolved)
        return false;
    const std::string targetPath = host::ResolvePath(resolved);
    const std::string tempPath = host::MakeSiblingTempFile(targetPath);
    if (tempPath.empty())
        return false;
    bool ok = false;
    {
        TFile temp(tempPath.c_str(), kLocationAsGiven, 1, 0, 0);
        ok = temp.Open() && write(&temp);
        // A writer may return false without a file error, which becomes kOtherError. It may also
        // return true although a write failed; the file's own error then decides, and the next
        // statement turns that into a failure.
        if (error)
            *error = ok ? temp.fError : (temp.fError != TFile::kNoError ? temp.fError : TFile::kOtherError);
        ok = ok && temp.fError == TFile::kNoError;
        temp.Close();
    }
    if (!ok) {
        host::DiscardTempFile(tempPath);
        return false;
    }
    if (!host::ReplaceWithFile(tempPath, targetPath)) {
        if (error)
            *error = TFile::kOtherError;
        return false;
    }
    if (error)
        *error = TFile::kNoError;
    return true;
}
