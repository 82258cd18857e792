/*
 * Builds the application's brushes: each picture is read through a replaceable loader, wrapped in
 * a brush that crops it, and registered under its code. The default loader reads planar files. A
 * failed read still yields a picture object, only without storage, so one bad file does not stop
 * the others.
 */
#include "picturekit/brush_set.h"

#include "engine/core/file.h"
#include "engine/core/fourcc.h"
#include "engine/core/media_path.h"
#include "picturekit/brushes.h"
#include "picturekit/gbuffer.h"
#include "picturekit/planar_source.h"

namespace {

const BrushFile kBrushFiles[] = {
    {long(FourCC("SmuB")), "Brushes\\brush_mus.plr"},  {long(FourCC("MmuB")), "Brushes\\brush_mum.plr"},
    {long(FourCC("LmuB")), "Brushes\\brush_mul.plr"},  {long(FourCC("SBru")), "Brushes\\brushs.plr"},
    {long(FourCC("MBru")), "Brushes\\brushm.plr"},     {long(FourCC("LBru")), "Brushes\\brushl.plr"},
    {long(FourCC("SLBr")), "Brushes\\brushlip_s.plr"}, {long(FourCC("MLBr")), "Brushes\\brushlip_m.plr"},
    {long(FourCC("LLBr")), "Brushes\\brushlip_l.plr"},
};

// Brush pictures are planar files under the media path.
bool ReadPlanarBrush(const char* mediaName, GBuffer& out) {
    TFile file(mediaName, kLocationMedia, 0, FourCC("PLNR"), FourCC("????"));
    PlanarCompSource source;
    GBufferImp* storage = nullptr;
    // A failed read may still have left a storage behind, which is deleted here; on success it
    // goes to out.
    if (!source.Acquire(&storage, &file, 0) || !storage) {
        delete storage;
        return false;
    }
    out.SetImp(storage);
    return true;
}

BrushPictureLoader sLoader = ReadPlanarBrush;

// A picture read by the loader, or one without storage.
GBuffer* ReadBrushPicture(const char* mediaName) {
    if (sLoader) {
        auto* picture = new GBuffer(static_cast<GBufferImp*>(nullptr));
        if (picture && sLoader(mediaName, *picture))
            return picture;
        delete picture;
    }
    // Never the half-filled picture of a failed loader, which was deleted above.
    return new GBuffer(static_cast<GBufferImp*>(nullptr));
}

} // namespace

const BrushFile* GetBrushFiles(int* count) {
    if (count)
        *count = int(sizeof kBrushFiles / sizeof kBrushFiles[0]);
    return kBrushFiles;
}

void SetBrushPictureLoader(BrushPictureLoader loader) {
    // Null brings back the planar file reader, so sLoader is not left empty.
    sLoader = loader ? loader : ReadPlanarBrush;
}

GMBrushSet::GMBrushSet() {
    BrushRegistry* registry = BrushRegistry::Instance();
    if (!registry)
        return;
    for (const BrushFile& file : kBrushFiles) {
        GBuffer* picture = ReadBrushPicture(file.mediaName);
        // The brush takes the picture over, and may replace it while cropping, so the picture is
        // deleted here only when no brush was made.
        if (auto* brush = new SmallBufferBrush(picture))
            registry->Register(file.code, brush);
        else
            delete picture;
    }
}

GMBrushSet::~GMBrushSet() {
    BrushRegistry::DeleteInstance();
}
