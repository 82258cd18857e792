// The makers of the media folders, one per folder of the title.
#pragma once

#include <string>

#include "tools/samplemedia/kit.h"
#include "tools/samplemedia/samplemedia.h"

namespace samplemedia {

void MakeSplash(FileSet& set);
void MakeCursors(FileSet& set);
void MakeBrushes(FileSet& set);
void MakeFonts(FileSet& set);
void MakeSounds(FileSet& set);
void MakeProgress(FileSet& set);
void MakeMainMenu(FileSet& set);
void MakeSettings(FileSet& set);
void MakeFaceMenu(FileSet& set);
void MakePositionFace(FileSet& set);
void MakeDefineFace(FileSet& set);
void MakeMaskNeck(FileSet& set);
void MakeDefineLips(FileSet& set);
void MakeFeature(FileSet& set);
void MakeSceneMenu(FileSet& set);
void MakeScrapScene(FileSet& set);
void MakeQuizScene(FileSet& set);
void MakeTipsScene(FileSet& set);
void MakeCredits(FileSet& set);

void MakeHats(FileSet& set);
void MakeGlasses(FileSet& set);
void MakeJewelry(FileSet& set);
void MakeHairstyles(FileSet& set);
void MakeEyeShadow(FileSet& set);
void MakeBlush(FileSet& set);
void MakeLipstick(FileSet& set);
void MakeScenes(FileSet& set);

void MakeConfig(FileSet& set);
void MakeCDAudio(FileSet& set);
void MakePhotoService(FileSet& set, const Options& options);

// The face every item is drawn for: a 264 x 314 picture with the face oval, the eyes and the lips
// in these places.
namespace face {
constexpr int32_t kWidth = 264, kHeight = 314;
constexpr double kCx = 132, kCy = 150, kRx = 88, kRy = 116;
constexpr double kEyeY = 138, kEyeLeft = 96, kEyeRight = 168;
constexpr double kLipY = 228;
// Draws a simple friendly face (for thumbnails, posters and the feature pictures).
void Draw(Image& img, double x, double y, double scale, uint32_t skin);
// The same face with long hair around it, for the scenes' decorations.
void DrawWithHair(Image& img, double x, double y, double scale, uint32_t skin, uint32_t hair);
} // namespace face

} // namespace samplemedia
