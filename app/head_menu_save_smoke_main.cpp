// The beauty menu's save command on the desktop under the current display: the title starts on the
// sample media, a changed look is saved, the desktop save dialog opens with the document's name,
// and cancelling it from a timer changes nothing.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/glimora_app.h"
#include "app/head_menu.h"
#include "engine/core/media_path.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/stage.h"
#include "engine/elements/button.h"
#include "engine/elements/radio.h"
#include "host/gtk/gtk_session.h"
#include "host/gtk/gtk_smoke_support.h"
#include "host/process.h"
#include "host/scratch_folder_test_support.h"
#include "picturekit/layer.h"
#include "tools/samplemedia/samplemedia.h"

namespace {

using namespace host::gtk::smoke;

// Opens InitEngine to main, which can then run the start in separate steps and call Idle itself
// where a pass is needed.
class StartedApp : public GlimoraApp {
public:
    bool Start() { return InitEngine(); }
};

gboolean IsFileChooser(gpointer widget) {
    return GTK_IS_FILE_CHOOSER_DIALOG(widget);
}

// Carries what the timer saw back to main. The done mark makes the timer answer one dialog and
// then do nothing more.
struct Watch {
    bool done = false;
    bool sawSaveChooser = false;
    std::string name;
};

// Runs every 100 ms while the save dialog waits for its answer. It returns G_SOURCE_CONTINUE on
// all paths, so the timer is still there when main removes it by its id.
gboolean Tick(gpointer data) {
    auto& watch = *static_cast<Watch*>(data);
    GtkWidget* dialog = watch.done ? nullptr : ShownDialog(IsFileChooser);
    if (!dialog)
        return G_SOURCE_CONTINUE;
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    watch.sawSaveChooser = gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE;
    // GTK hands out a newly allocated string here, so it is copied and then freed.
    if (gchar* name = gtk_file_chooser_get_current_name(chooser)) {
        watch.name = name;
        g_free(name);
    }
    watch.done = true;
    // Comes last, because the action and the name have to be read while the dialog is still open.
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    return G_SOURCE_CONTINUE;
}

} // namespace

int main() {
    if (!host::gtk::EnsureGtk()) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    namespace fs = std::filesystem;
    const fs::path folder = host::testing::MakeScratchFolder("corvella-save-smoke");
    if (folder.empty())
        return 1;
    const std::string root = folder.string() + "/";
    std::string error;
    // A failed Check is counted and the run goes on; the count decides the exit code at the end.
    for (const char* media : {"FaceMenu", "Hats", "Hairstyles", "Glasses", "Jewelry", "EyeShadow", "Blush",
                              "Lipstick", "Sounds", "Fonts"})
        Check(samplemedia::WriteFolder(root, media, &error), "the sample media are written");

    int result = 1;
    if (!host::OpenBackend(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    {
        auto* app = new StartedApp;
        gApplication = app;
        // The base path is set before the start steps so that the media are found, and full screen
        // is switched off before the engine is started.
        SetBasePath(root.c_str());
        app->PreInit();
        gFullScreen = false;
        Check(app->Start(), "the engine starts");
        app->PostInit();
        if (!app->GetStage()) {
            std::fprintf(stderr, "no stage\n");
            return 1;
        }
        app->GetStage()->ShowWindow();
        auto* menu = static_cast<GMHeadMenu*>(app->headMenu);
        menu->Play();
        menu->ShowFaceButtons();
        menu->hatsRadio->SetOn(true);
        menu->hatsView->SelectItem(1, true);
        // Gives the document a recognisable name, of which the part after the last slash is kept.
        // A cancelled save that altered it would show up in the check below.
        menu->SetDocumentName("/elsewhere/before.cvb");
        // Lets the buttons catch up with the changed look before the save button is clicked.
        app->Idle();
        // Both states are noted before the dialog, because the checks compare before and after: a
        // look that was not modified to begin with would prove nothing.
        const bool modified = menu->controller->IsModified();
        const bool canUndo = menu->controller->CanUndo();

        Watch watch;
        // The timer must be running before the click, since the click does not return until the
        // dialog has been answered, and the timer is what answers it.
        guint timer = g_timeout_add(100, Tick, &watch);
        menu->saveButton->SimulateClick(true);
        g_source_remove(timer);

        Check(watch.sawSaveChooser, "the save command opens the desktop save dialog");
        Check(watch.name == "untitled.cvb", "the dialog offers the document's default name");
        Check(modified && menu->controller->IsModified(), "cancelled: the look still counts as changed");
        Check(canUndo && menu->controller->CanUndo(), "cancelled: the undo step stays");
        Check(std::string(menu->GetDocumentName()) == "before.cvb", "cancelled: the name stays");
        Check(menu->facePicture->GetLayerManager().FindLayerById(kFaceBackdropLayer)->IsVisible(),
              "cancelled: the backdrop shows again");
        result = Failures() == 0 ? 0 : 1;
        // The application is shut down and deleted while the backend is still open, and the global
        // pointer is cleared once the object is gone.
        app->Shutdown();
        delete app;
        gApplication = nullptr;
    }
    host::CloseBackend();
    fs::remove_all(folder);
    return result;
}
