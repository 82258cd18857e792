// Opens the desktop print and page-setup dialogs through the canvas under the current display and
// cancels them from a timer, as a user would, so it runs unattended (under xvfb-run in the suite).
#include "engine/display/canvas.h"
#include "engine/display/pixel.h"
#include "host/gtk/gtk_session.h"
#include "host/gtk/gtk_smoke_support.h"
#include "host/print.h"

#include <cstdio>
#include <gtk/gtkunixprint.h>

namespace {

using namespace host::gtk::smoke;

struct Watch {
    int ticks = 0;
    bool sawPrintDialog = false;
    bool sawPageSetupDialog = false;
};

// Cancels whatever dialog is up; a dialog may ignore an early response, so it goes on until the
// dialog closes.
gboolean Tick(gpointer data) {
    auto& watch = *static_cast<Watch*>(data);
    GtkWidget* dialog = ShownDialog();
    if (!dialog)
        return G_SOURCE_CONTINUE;
    ++watch.ticks;
    watch.sawPrintDialog = watch.sawPrintDialog || GTK_IS_PRINT_UNIX_DIALOG(dialog);
    watch.sawPageSetupDialog = watch.sawPageSetupDialog || GTK_IS_PAGE_SETUP_UNIX_DIALOG(dialog);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    return G_SOURCE_CONTINUE;
}

template <typename Show> void Play(Watch& watch, Show show) {
    guint timer = g_timeout_add(100, Tick, &watch);
    show();
    g_source_remove(timer);
}

} // namespace

int main() {
    if (!host::gtk::EnsureGtk()) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    int before = 0, after = 0;
    host::SetNativeDialogHooks([&] { ++before; }, [&] { ++after; });
    SetScreenDepth(2);
    gScreen565 = true;

    TCanvas canvas;
    canvas.Create(64, 48);
    TPixel red(255, 0, 0);
    canvas.Fill(&red);

    Watch print;
    Play(print, [&] { canvas.Print(true, false, true, false); });
    Check(print.sawPrintDialog, "the canvas opens the desktop print dialog");
    Check(print.ticks > 0 && print.ticks < kGiveUpTicks, "the print dialog closes when cancelled");

    Watch setup;
    Play(setup, [] { PageSetup(); });
    Check(setup.sawPageSetupDialog, "page setup opens the desktop page-setup dialog");

    Check(before == 2 && after == 2, "both dialogs ran inside the native-dialog frame");
    return Failures() == 0 ? 0 : 1;
}
