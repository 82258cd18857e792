// What the desktop smoke programs share: finding the dialog on screen and reporting each check.
// They answer dialogs from a timer, as a user would, so they run unattended under xvfb-run.
#pragma once

#include <cstdio>
#include <gtk/gtk.h>

namespace host::gtk::smoke {

constexpr int kGiveUpTicks = 100; // ticks of 100 ms: 10 s

// The last mapped top-level dialog, or null; GTK_IS_DIALOG by default.
inline GtkWidget* ShownDialog(gboolean (*is)(gpointer) = nullptr) {
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next) {
        bool kind = is ? is(w->data) : GTK_IS_DIALOG(w->data);
        if (kind && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
            found = GTK_WIDGET(w->data);
    }
    g_list_free(windows);
    return found;
}

inline int& Failures() {
    static int failures = 0;
    return failures;
}

inline void Check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok)
        ++Failures();
}

} // namespace host::gtk::smoke
