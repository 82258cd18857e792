// Test support for the buttons: a scratch media folder holding a button's pictures in the planar
// format, each of its own size so the picture shown can be told from the bounds, and a recorder
// for the scripts buttons add to the mouse vocabulary.
#pragma once

#include "engine/core/file.h"
#include "engine/core/media_path.h"
#include "engine/display/buffer.h"
#include "engine/display/pixel_test_support.h"
#include "engine/elements/button.h"
#include "engine/elements/element_test_support.h"
#include "host/headless/headless.h"
#include "picturekit/gbuffer.h"
#include "picturekit/planar_export.h"
#include "picturekit/source_set.h"
#include "picturekit/test_pixels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace elementtest {

// The pictures of the "ok" button of the "Btn" scene folder, after the scenes' name patterns.
inline const char* const kUpFile = "Btn\\ok_btn_up.plr";
inline const char* const kDownFile = "Btn\\ok_btn_dn.plr";
inline const char* const kOverFile = "Btn\\ok_btn_in.plr";
inline const char* const kClickOffFile = "Btn\\ok_btn_co.plr";
inline const char* const kClickOnFile = "Btn\\ok_btn_cn.plr";
inline const char* const kMissingFile = "Btn\\gone_btn_dn.plr";

// Sizes that tell the pictures apart.
inline const TPoint kUpSize{4, 3}, kDownSize{5, 4}, kOverSize{6, 2}, kClickOffSize{3, 5}, kClickOnSize{2, 6};

class ButtonTest : public MediaElementTest {
protected:
    void SetUp() override {
        MediaElementTest::SetUp();
        WritePicture("ok_btn_up.plr", kUpSize);
        WritePicture("ok_btn_dn.plr", kDownSize);
        WritePicture("ok_btn_in.plr", kOverSize);
        WritePicture("ok_btn_co.plr", kClickOffSize);
        WritePicture("ok_btn_cn.plr", kClickOnSize);
        fScene = NewScene();
    }
    // A solid red picture in the scene folder.
    void WritePicture(const std::string& name, TPoint size) {
        WritePlanar("Media/Btn/" + name, size.x, size.y, [](int32_t, int32_t) { return 0xFFFF0000u; });
    }
    void RemovePictures() { std::filesystem::remove_all(fRoot + "Media/Btn"); }
    // Names the button and logs its scripts under that name.
    template <class T> T* Named(T* element, const std::string& name) {
        element->SetScriptName(name.c_str());
        fScripts.Bind(element, name);
        return element;
    }
    VLButton* Button(const std::string& name, long x = 10, long y = 10, uint32_t flags = 0,
                     const char* down = kDownFile) {
        return Named(new VLButton(kUpFile, down, x, y, long(flags), fScene, 0), name);
    }
    // Logs "who action" for extra triggers of an object.
    void BindExtra(TScriptable* object, const std::string& who, std::initializer_list<const char*> triggers) {
        fExtra.push_back(std::make_unique<Recorder>(who));
        for (const char* trigger : triggers)
            object->AddAction(trigger, fExtra.back().get(), trigger);
    }
    // The diagnostics of the elements, oldest first (the readers' own lines left out).
    static Strings ButtonLines() {
        Strings out;
        for (const auto& line : testsupport::DiagnosticLines())
            if (line.rfind("VL", 0) == 0)
                out.push_back(line);
        return out;
    }

    std::vector<std::unique_ptr<Recorder>> fExtra;
    TScene* fScene = nullptr;
};

} // namespace elementtest
