// Makers of file names from printf-style patterns, as the scene builders name their pictures
// ("SceneMenu\%s_btn_up.plr").
#pragma once

#include <cstdint>

#include "engine/core/media_path.h"

class VLBaseFileMaker {
public:
    virtual ~VLBaseFileMaker() = default;
    // The argument count comes first, then the arguments of the pattern.
    virtual char* Make(int32_t count, ...);
    virtual char* GetName() = 0;
};

// One result buffer per maker: two names in use at once need two makers.
class VLFileMakerEx : public VLBaseFileMaker {
public:
    explicit VLFileMakerEx(const char* pattern);
    // The pattern filled in; a name that would not fit gives an empty result rather than a cut one.
    char* Make(int32_t count, ...) override;
    char* GetName() override { return fResult; }

private:
    char fPattern[kFolderNameSize];
    char fResult[kFolderNameSize];
    bool fPatternCut = false;
};
