#include "host/gtk/gtk_session.h"

#include <cstdlib>

namespace host::gtk {

bool EnsureGtk() {
    static int state = 0; // 0 untried, 1 running, -1 no display
    if (state == 0) {
        // Without a session bus GTK cannot store its dialog settings and warns on the terminal at
        // every dialog; they are kept in memory for the run instead.
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            setenv("GSETTINGS_BACKEND", "memory", 0);
        state = gtk_init_check(nullptr, nullptr) ? 1 : -1;
    }
    return state == 1;
}

void FlushEvents() {
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

int ModalDialog::Run() {
    if (!frame_)
        frame_.emplace();
    gtk_window_set_modal(GTK_WINDOW(dialog_), TRUE);
    // The program's own window may still be above others; keep the dialog in front of it.
    gtk_window_set_keep_above(GTK_WINDOW(dialog_), TRUE);
    gtk_window_set_position(GTK_WINDOW(dialog_), GTK_WIN_POS_CENTER);
    return gtk_dialog_run(GTK_DIALOG(dialog_));
}

ModalDialog::~ModalDialog() {
    gtk_widget_destroy(dialog_);
    FlushEvents();
}

} // namespace host::gtk
