// Opens the import dialog on the desktop file chooser under the current display, lets the
// preview draw a picture through the kit's readers, and cancels it from a timer.
#include "engine/core/media_path.h"
#include "host/gtk/gtk_session.h"
#include "host/gtk/gtk_smoke_support.h"
#include "host/scratch_folder_test_support.h"
#include "picturekit/export_formats.h"
#include "picturekit/gbuffer.h"
#include "picturekit/image_writers.h"
#include "picturekit/import_dialog.h"
#include "picturekit/source_set.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace host::gtk::smoke;

// The open chooser alone.
gboolean IsFileChooser(gpointer widget) {
    return GTK_IS_FILE_CHOOSER_DIALOG(widget);
}

struct Watch {
    std::string picture;
    int ticks = 0;
    bool sawOpenChooser = false;
    int filters = 0;
    bool sawDownloadButton = false;
    bool previewDrawn = false;
};

// Runs from the GTK timer while Run has the chooser open. The first tick that finds it records
// what it offers and selects the picture; later ticks look for the preview and then cancel.
gboolean Tick(gpointer data) {
    auto& watch = *static_cast<Watch*>(data);
    GtkWidget* dialog = ShownDialog(IsFileChooser);
    // Ticks before the chooser appears are not counted, so the give-up limit starts with the shown
    // dialog.
    if (!dialog)
        return G_SOURCE_CONTINUE;
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    if (++watch.ticks == 1) {
        watch.sawOpenChooser = gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_OPEN;
        GSList* filters = gtk_file_chooser_list_filters(chooser);
        watch.filters = int(g_slist_length(filters));
        // Frees the list nodes alone; the filters still belong to the chooser.
        g_slist_free(filters);
        watch.sawDownloadButton = GTK_IS_BUTTON(gtk_file_chooser_get_extra_widget(chooser));
        // The preview is looked for from the next tick on, because the selection takes effect
        // through the main loop.
        gtk_file_chooser_select_filename(chooser, watch.picture.c_str());
        return G_SOURCE_CONTINUE;
    }
    GtkWidget* preview = gtk_file_chooser_get_preview_widget(chooser);
    // Stays true once seen, so a later tick that finds no pixbuf cannot undo it.
    watch.previewDrawn =
        watch.previewDrawn || (preview && GTK_IS_IMAGE(preview) &&
                               gtk_image_get_storage_type(GTK_IMAGE(preview)) == GTK_IMAGE_PIXBUF);
    // Giving up also cancels, so a preview that never comes fails the check in main rather than
    // leaving Run waiting.
    if (watch.previewDrawn || watch.ticks > kGiveUpTicks)
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    // The source stays installed even after the cancel, so main removes it by an id that is still
    // valid.
    return G_SOURCE_CONTINUE;
}

} // namespace

int main() {
    if (!host::gtk::EnsureGtk()) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    namespace fs = std::filesystem;
    const fs::path folder = host::testing::MakeScratchFolder("corvella-import-smoke");
    if (folder.empty())
        return 1;

    // Stays 1 unless the checks are reached. The block below ends before remove_all, so the dialog
    // and its file are gone when the folder is deleted.
    int result = 1;
    {
        GMSourceSet sources;
        Watch watch;
        watch.picture = (folder / "Face.BMP").string();
        DIBExport bmp;
        GBuffer picture(TRect(0, 0, 64, 48), 32);
        Check(ExportToFile(&bmp, &picture, watch.picture.c_str(), kLocationAsGiven), "a picture to preview");

        ImportDialog::SetOnlineService(true);
        ImportDialog dialog;
        dialog.SetInitialDirectory(folder.string().c_str());
        GBufferImp* out = nullptr;
        guint timer = g_timeout_add(100, Tick, &watch);
        bool read = dialog.Run(&out, nullptr, 0);
        g_source_remove(timer);
        ImportDialog::SetOnlineService(false);

        Check(watch.sawOpenChooser, "the import opens the desktop open dialog");
        Check(watch.filters == 6, "all supported types and the five listed ones are offered");
        Check(watch.sawDownloadButton, "the download button is offered with the online service");
        Check(watch.previewDrawn, "the selected picture is previewed");
        Check(!read && !out && !dialog.GetFile(), "cancelled: nothing read");
        result = Failures() == 0 ? 0 : 1;
    }
    fs::remove_all(folder);
    return result;
}
