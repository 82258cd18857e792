// The first mask panel: the face mask is the alpha of face layer 11, painted away over a green
// backdrop so that only the face stays. Next makes the neck layer from it when it changed.
#pragma once

#include "app/mask_frame.h"

class GMDefineFaceScene : public GMMaskFrame {
public:
    explicit GMDefineFaceScene(long flags = 0);

    void EnterWithFace(GMPicture* picture, bool newFace, bool maskIsNew);
    void ConnectActions() override;

    long OnNext(uintptr_t);
    long OnPrev(uintptr_t);
    long OnCancel(uintptr_t);
    long OnClear(uintptr_t);
};
