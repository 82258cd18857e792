// The last mask panel: the lips are painted into the alpha of the lip layer 18, shown four times
// enlarged and tinted red where the mask is set. Setup ends the road and keeps the masks.
#pragma once

#include "app/mask_frame.h"

class GMDefineLipsScene : public GMMaskFrame {
public:
    explicit GMDefineLipsScene(long flags = 0);

    void EnterWithFace(GMPicture* picture, bool newFace);
    void ConnectActions() override;

    long OnDone(uintptr_t);
    long OnPrev(uintptr_t);
    long OnCancel(uintptr_t);
    long OnClear(uintptr_t);
};
