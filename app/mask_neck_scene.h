// The second mask panel: the neck mask is the alpha of face layer 12, a copy of the photograph.
// Next cuts the lip area out of the face as it looks over white into the lip layer 18.
#pragma once

#include "app/mask_frame.h"

class GMMaskNeckScene : public GMMaskFrame {
public:
    // The lip area in picture coordinates; it reaches below the picture's bottom edge.
    static const TRect kLipArea;

    explicit GMMaskNeckScene(long flags = 0);

    void EnterWithFace(GMPicture* picture, bool newFace, bool maskIsNew);
    void ConnectActions() override;

    long OnNext(uintptr_t);
    long OnPrev(uintptr_t);
    long OnCancel(uintptr_t);
    long OnClear(uintptr_t);

private:
    // Layer 10 white, layer 12 hidden, layer 11 shown: the face as the other panels see it.
    void ShowFaceOverWhite();
};
