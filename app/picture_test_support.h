// A picture view for the controller tests: it keeps what the controller hands it.
#pragma once

#include <vector>

#include "picturekit/picture.h"

namespace apptest {

struct RecordingView : GMPictureView {
    GBuffer* buffer = nullptr;
    GMPictureController* controller = nullptr;
    std::vector<TRect> invalidated;
    void SetBuffer(GBuffer* b) override { buffer = b; }
    void SetController(GMPictureController* c) override { controller = c; }
    GMPictureController* GetController() override { return controller; }
    void Invalidate(const TRect& r) override { invalidated.push_back(r); }
    void SetToolEventHandler(ToolEventHandler*) override {}
};

} // namespace apptest
