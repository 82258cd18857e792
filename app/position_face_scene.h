// The first panel of the mask road: the imported photograph (face layer 11) is moved under an
// alignment guide, scaled and turned; Next seeds the face mask and goes on to define face, Cancel
// gives the beauty menu its face back.
#pragma once

#include <cstdint>

#include "app/scene_base.h"

class GMDPad;
class GMFacePictureController;
class GMMutablePicture;
class GMPicture;
class GMRockerSwitch;
class GMTranslucentPicture;
class VLButton;
class VLPicture;

class GMPositionFaceScene : public GMScene {
public:
    explicit GMPositionFaceScene(long flags = 0);
    ~GMPositionFaceScene() override;

    // The only way in: after an import (true, true), to redo the masks (false, false), and from
    // define face's Back with its own flags.
    void EnterWithFace(GMPicture* picture, bool newFace, bool maskIsNew);

    void Stop() override;
    void Kill() override;
    long HandleEvent(TEvent* event) override;
    void Uninit() override;
    void BuildMedia() override;
    void ConnectActions() override;

    // One pixel of layer 11's position per call.
    void MoveFace(long dx, long dy);
    // The pad's bindings: param is the direction (GMDPad's kLeft to kDownRight).
    long OnMove(uintptr_t direction);
    long ScaleUp(uintptr_t);
    long ScaleDown(uintptr_t);
    long RotateClockwise(uintptr_t);
    long RotateCounterClockwise(uintptr_t);
    long OnNext(uintptr_t);
    long OnCancel(uintptr_t);

    VLPicture* background = nullptr;
    GMTranslucentPicture* rightShadow = nullptr;
    GMTranslucentPicture* bottomShadow = nullptr;
    GMPicture* picture = nullptr;
    GMMutablePicture* view = nullptr;
    GMFacePictureController* controller = nullptr;
    bool newFace = false;
    bool maskIsNew = false;
    VLButton* nextButton = nullptr;
    VLButton* cancelButton = nullptr;
    VLButton* rotateLeftButton = nullptr;
    VLButton* rotateRightButton = nullptr;
    GMRockerSwitch* scaleRocker = nullptr;
    GMDPad* movePad = nullptr;
    // The face carries masks that a scale or turn would destroy.
    bool masksPresent = true;

private:
    // One scale step of delta towards the nearer end; the question first while masks are present.
    void Scale(double delta);
    void Rotate(bool clockwise);
    bool ConfirmLosingMasks(const char* question);
    void ForgetMedia();
};
