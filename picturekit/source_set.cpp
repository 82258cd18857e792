/*
 * Creates the planar and outside-file readers, adopts the caller's document reader and registers
 * those that exist under their own type codes.
 */
#include "picturekit/source_set.h"

#include "picturekit/planar_source.h"
#include "picturekit/qtif_source.h"
#include "picturekit/source_registry.h"

GMSourceSet::GMSourceSet(AcquireSource* documentSource) {
    fSources.planar = new PlanarCompSource;
    // The listed flags are set before registration, so the registry never holds a source with its
    // flag still undecided.
    fSources.planar->SetListed(false);
    fSources.quickTime = new QTIFSource;
    fSources.quickTime->SetListed(true);
    fSources.face = documentSource;
    if (fSources.face)
        fSources.face->SetListed(false);
    AcquireRegistry* registry = AcquireRegistry::Instance();
    for (AcquireSource* source : {static_cast<AcquireSource*>(fSources.planar),
                                  static_cast<AcquireSource*>(fSources.quickTime), fSources.face})
        if (source)
            registry->Register(source->GetType(), source);
}

GMSourceSet::~GMSourceSet() {
    // The registry goes first because it still points at the sources.
    AcquireRegistry::DeleteInstance();
    delete fSources.planar;
    delete fSources.quickTime;
    delete fSources.face;
}
