// The program the interrupted-save trials kill: it saves one of two looks over one file again and
// again through the title's own save roads (a face document, a fashion document, the preferences
// record), so a SIGKILL can land anywhere in a save. It also writes the two looks once each, for
// the byte-for-byte comparison, and opens a file with the title's readers.
// Usage: e2e_save_trial write KIND TARGET | reference KIND A B | open KIND TARGET
//   KIND: face, fashion or prefs (for prefs, TARGET, A and B are folders)
#include "app/body_document.h"
#include "app/extras/preferences.h"
#include "app/face_document.h"
#include "engine/core/file.h"
#include "picturekit/export_formats.h"
#include "picturekit/gbuffer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Noise, so the planar codec cannot shrink the pictures: a large document takes long to write.
void Fill(GBuffer& picture, int32_t w, int32_t h, uint32_t seed) {
    picture.Resize(TRect(0, 0, w, h), 32);
    picture.BeginDraw();
    for (int32_t y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(picture.GetBits()) +
                                                size_t(y) * size_t(picture.GetRowBytes()));
        for (int32_t x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = 0xFF000000u | (seed >> 8);
        }
    }
    picture.EndDraw();
}

bool SaveFace(const std::string& target, int look) {
    GBuffer pictures[8];
    GMFaceDocument doc;
    GBuffer** slots[8] = {&doc.thumbnail, &doc.fashionFace, &doc.faceLayer,      &doc.neckLayer,
                          &doc.lipsLayer, &doc.photograph,  &doc.eyeshadowLayer, &doc.blushLayer};
    for (int i = 0; i < 8; ++i) {
        Fill(pictures[i], i == 0 ? 64 : 360, i == 0 ? 64 : 360, uint32_t(look * 100 + i + 1));
        *slots[i] = &pictures[i];
    }
    doc.hatId = look;
    doc.hairId = 3 - look;
    doc.lipstickColor = look ? 0xC02040 : 0x802020;
    GMFaceExport writer;
    int32_t error = 0;
    return WriteWholeFile(
        target.c_str(), kLocationAsGiven, [&](TFile* file) { return writer.Export(nullptr, file, &doc); },
        &error);
}

bool SaveFashion(const std::string& target, int look) {
    GBuffer picture;
    Fill(picture, 640, 480, uint32_t(look + 7));
    GMBodyExport writer;
    int32_t error = 0;
    return ExportToFile(&writer, &picture, target.c_str(), kLocationAsGiven, &error);
}

bool SavePrefs(const std::string& folder, int look) {
    PreferencesFile prefs(folder.c_str());
    prefs.moviesOn = look == 0;
    prefs.lastTrack = look ? 7 : 2;
    prefs.loopAll = look != 0;
    return prefs.Write();
}

bool Save(const std::string& kind, const std::string& target, int look) {
    if (kind == "face")
        return SaveFace(target, look);
    if (kind == "fashion")
        return SaveFashion(target, look);
    return SavePrefs(target, look);
}

bool Open(const std::string& kind, const std::string& target) {
    if (kind == "prefs") {
        PreferencesFile prefs(target.c_str());
        return prefs.Read();
    }
    TFile file(target.c_str(), kLocationAsGiven, 0, 0, 0);
    if (kind == "face") {
        GBuffer pictures[8];
        GMFaceDocument doc;
        GBuffer** slots[8] = {&doc.thumbnail, &doc.fashionFace, &doc.faceLayer,      &doc.neckLayer,
                              &doc.lipsLayer, &doc.photograph,  &doc.eyeshadowLayer, &doc.blushLayer};
        for (int i = 0; i < 8; ++i)
            *slots[i] = &pictures[i];
        GMFaceSource reader;
        return reader.CanRead(&file) &&
               reader.Acquire(nullptr, &file, long(reinterpret_cast<intptr_t>(&doc))) &&
               pictures[2].GetWidth() == 360;
    }
    GMBodySource reader;
    GBufferImp* picture = nullptr;
    const bool ok = reader.CanRead(&file) && reader.Acquire(&picture, &file, 0) && picture;
    delete picture;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const std::string kind = argc > 2 ? argv[2] : "";
    if ((kind != "face" && kind != "fashion" && kind != "prefs") ||
        !((mode == "write" && argc == 4) || (mode == "open" && argc == 4) ||
          (mode == "reference" && argc == 5))) {
        std::fprintf(stderr, "usage: %s write KIND TARGET | reference KIND A B | open KIND TARGET\n",
                     argv[0]);
        return 2;
    }
    if (mode == "reference")
        return Save(kind, argv[3], 0) && Save(kind, argv[4], 1) ? 0 : 1;
    if (mode == "open")
        return Open(kind, argv[3]) ? 0 : 1;
    // Until killed; a failed save is an outcome of its own.
    for (int look = 1;; look = 1 - look)
        if (!Save(kind, argv[3], look))
            return 3;
}
