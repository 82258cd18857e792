// Opens every GTK dialog of the host layer on the current display and answers each one from a
// timer, as a user would, so it runs unattended (under xvfb-run in the test suite).
#include "host/file_dialogs.h"
#include "host/gtk/gtk_session.h"
#include "host/gtk/gtk_smoke_support.h"
#include "host/print.h"
#include "host/scratch_folder_test_support.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using namespace host::gtk::smoke;

// Called on each timer tick while the dialog is on screen (a dialog may take a response late, or
// ignore an early one, so acting goes on until it closes). Answers true once it has responded.
using Act = std::function<bool(GtkWidget* dialog, int tick)>;

// State kept between timer ticks for one dialog. It lives on the stack of Play, which removes the
// timer before returning.
struct Player {
    Act act;
    int tick = 0;
};

// Ticks count only while a dialog is shown, so slow opening does not use up the limit. Past
// kGiveUpTicks the dialog is cancelled, which turns a hang into a failed check. It always asks to
// continue, because Play removes the source by its id and that id must still be valid.
gboolean Tick(gpointer data) {
    auto* player = static_cast<Player*>(data);
    GtkWidget* dialog = ShownDialog();
    if (!dialog)
        return G_SOURCE_CONTINUE;
    if (++player->tick > kGiveUpTicks)
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    else
        player->act(dialog, player->tick);
    return G_SOURCE_CONTINUE;
}

// Runs show() while the timer plays act on the dialog it opens.
template <typename Show> auto Play(Act act, Show show) {
    Player player{std::move(act)};
    guint timer = g_timeout_add(100, Tick, &player);
    // The dialog blocks here while its own event loop runs, and Tick fires from inside that loop;
    // the timer therefore has to be installed first.
    auto result = show();
    g_source_remove(timer);
    return result;
}

// Returns true so that an act can chain it after a condition with && and respond only once the
// condition holds.
bool Respond(GtkWidget* dialog, int response) {
    gtk_dialog_response(GTK_DIALOG(dialog), response);
    return true;
}

Act Cancel() {
    return [](GtkWidget* dialog, int) { return Respond(dialog, GTK_RESPONSE_CANCEL); };
}

} // namespace

int main() {
    if (!host::gtk::EnsureGtk()) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    // Counted by the hooks around each native dialog and compared at the end with the number of
    // dialogs opened.
    int before = 0, after = 0;
    host::SetNativeDialogHooks([&] { ++before; }, [&] { ++after; });

    namespace fs = std::filesystem;
    const fs::path folder = host::testing::MakeScratchFolder("corvella-gtk-smoke");
    if (folder.empty())
        return 1;
    // The contents need not decode, since the preview callback below supplies its own pixel and
    // never reads the file.
    std::ofstream(folder / "Face.BMP") << "not really a picture";
    std::ofstream(folder / "notes.txt") << "text";
    std::string picture = (folder / "Face.BMP").string();

    host::FileDialogOptions open;
    open.title = "Import";
    open.startFolder = folder.string();
    open.filters = {{"All supported file types", {"*.bmp", "*.jpg"}}, {"Bitmap (*.bmp)", {"*.bmp"}}};
    int previews = 0;
    open.onPreview = [&](const std::string&, host::PreviewArea& area) {
        ++previews;
        area.pixels[0] = 0xFF0000;
        return true;
    };
    host::FileDialogResult r = Play(Cancel(), [&] { return host::ShowOpenDialog(open); });
    Check(r.outcome == host::DialogOutcome::kCancelled && r.paths.empty(), "open dialog cancelled");

    r = Play(
        [&](GtkWidget* dialog, int tick) {
            GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
            // The selection is made once, and the chooser may take it up later. The following
            // ticks respond only when the file name reads back as the chosen path, since accepting
            // earlier could return nothing.
            if (tick == 1)
                gtk_file_chooser_select_filename(chooser, picture.c_str());
            host::gtk::OwnedText chosen(gtk_file_chooser_get_filename(chooser));
            return chosen.str() == picture && Respond(dialog, GTK_RESPONSE_ACCEPT);
        },
        [&] { return host::ShowOpenDialog(open); });
    Check(r.outcome == host::DialogOutcome::kConfirmed && r.paths == std::vector<std::string>{picture},
          "open dialog answers the selected file");
    Check(previews > 0, "the selected file was previewed");

    // The same options are reused, so the filters and the preview stay in force. The callback
    // answers true to let the button close the dialog, which is told apart from confirming and
    // cancelling by its own outcome.
    open.extraButtonLabel = "Download";
    open.onExtraButton = [] { return true; };
    r = Play(
        [](GtkWidget* dialog, int) {
            gtk_button_clicked(GTK_BUTTON(gtk_file_chooser_get_extra_widget(GTK_FILE_CHOOSER(dialog))));
            return true;
        },
        [&] { return host::ShowOpenDialog(open); });
    Check(r.outcome == host::DialogOutcome::kClosedByExtra, "extra button closes the open dialog");

    host::FileDialogOptions save;
    save.startFolder = folder.string();
    save.filters = {{"JPEG (*.jpg)", {"*.jpg"}}, {"Bitmap (*.bmp)", {"*.bmp"}}};
    save.initialName = "untitled.jpg";
    save.defaultExtension = "jpg";
    // The index counts from 0 in the order of the filters, so 1 is the bitmap type and
    // "untitled.jpg" becomes "untitled.bmp".
    save.onTypeChange = [](const std::string& name, int index) -> std::optional<std::string> {
        return name.substr(0, name.find('.')) + (index == 1 ? ".bmp" : ".jpg");
    };
    std::string renamed;
    r = Play(
        [&](GtkWidget* dialog, int tick) {
            GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
            // Switching the filter stands for the user choosing another type. Only the list is
            // freed, because the filters in it still belong to the chooser. The name is read back
            // at once, so the rename has to happen during the filter change itself.
            if (tick == 1) {
                GSList* filters = gtk_file_chooser_list_filters(chooser);
                gtk_file_chooser_set_filter(chooser, GTK_FILE_FILTER(g_slist_nth_data(filters, 1)));
                g_slist_free(filters);
                renamed = host::gtk::OwnedText(gtk_file_chooser_get_current_name(chooser)).str();
            }
            // Leaves two ticks after the type change before accepting, so the dialog can settle on
            // the new name.
            return tick >= 3 && Respond(dialog, GTK_RESPONSE_ACCEPT);
        },
        [&] { return host::ShowSaveDialog(save); });
    Check(renamed == "untitled.bmp", "type change renames the proposed name");
    Check(r.outcome == host::DialogOutcome::kConfirmed && r.filterIndex == 1 &&
              r.paths == std::vector<std::string>{(folder / "untitled.bmp").string()},
          "save dialog answers the renamed file");

    // Shared by both colour runs: the cancelled one must leave it alone, and the confirmed one
    // must overwrite it.
    uint32_t colour = 0xFF8000;
    host::CustomColors custom{};
    Check(Play(Cancel(), [&] { return host::ShowColorDialog("Corvella", colour, custom); }) ==
                  host::DialogOutcome::kCancelled &&
              colour == 0xFF8000,
          "colour dialog cancelled keeps the colour");
    host::DialogOutcome picked = Play(
        [](GtkWidget* dialog, int) {
            // GDK channels run from 0 to 1 and the host packs them with red in the high byte, so
            // full blue comes back as 0x0000FF. The first custom colour must receive it as well.
            GdkRGBA blue{0, 0, 1, 1};
            gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &blue);
            return Respond(dialog, GTK_RESPONSE_OK);
        },
        [&] { return host::ShowColorDialog("Corvella", colour, custom); });
    Check(picked == host::DialogOutcome::kConfirmed && colour == 0x0000FF && custom[0] == 0x0000FF,
          "colour dialog answers the chosen colour");

    host::FolderDialogOptions folderOptions{"Choose a folder", folder.string(),
                                            [](const std::string& path) { return path; }};
    Check(Play(Cancel(), [&] { return host::ShowFolderDialog(folderOptions); }).outcome ==
              host::DialogOutcome::kCancelled,
          "folder dialog cancelled");

    host::PrintSettings settings;
    Check(Play(Cancel(), [&] { return host::ShowPageSetupDialog(settings); }) ==
              host::DialogOutcome::kCancelled,
          "page-setup dialog cancelled");
    host::PrintDialogAnswer print = Play(Cancel(), [&] { return host::ShowPrintDialog(settings); });
    // A cancelled print dialog must not hand back a job that a caller could start printing.
    Check(print.outcome == host::DialogOutcome::kCancelled && !print.job, "print dialog cancelled");

    // Without a CUPS server there is no default printer; either answer is fine, but it must answer.
    std::printf("default printer: %s\n", host::OpenDefaultPrinter(settings) ? "yes" : "none");

    // Nine dialogs were played: three open, one save, two colour, one folder, one page setup and
    // one print. Asking for the default printer must add nothing to either count.
    Check(before == 9 && after == 9, "every dialog ran inside the native-dialog frame");
    fs::remove_all(folder);
    // Failed checks are counted instead of stopping the run, so one pass reports them all and the
    // exit status sums them up.
    return Failures() == 0 ? 0 : 1;
}
