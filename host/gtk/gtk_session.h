// What every GTK dialog shares: GTK started once on demand, and a modal run inside the
// native-dialog frame that leaves nothing of the dialog on screen afterwards.
#pragma once

#include "host/file_dialogs.h"

#include <gtk/gtk.h>

#include <optional>
#include <string>

namespace host::gtk {

// Starts GTK on first use; false when no display can be opened.
bool EnsureGtk();

// Lets GTK finish what is pending (unmapping a destroyed dialog, replies of backends).
void FlushEvents();

// Owns a dialog widget: Run shows it modally inside the native-dialog frame; the destructor
// destroys it, lets it vanish from the screen and only then leaves the frame.
class ModalDialog {
public:
    explicit ModalDialog(GtkWidget* dialog) : dialog_(dialog) {}
    ~ModalDialog();
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;
    GtkWidget* widget() const { return dialog_; }
    int Run();

private:
    GtkWidget* dialog_;
    std::optional<NativeDialogScope> frame_;
};

// A GLib string taken over and freed at scope end.
class OwnedText {
public:
    explicit OwnedText(gchar* text) : text_(text) {}
    ~OwnedText() { g_free(text_); }
    OwnedText(const OwnedText&) = delete;
    OwnedText& operator=(const OwnedText&) = delete;
    std::string str() const { return text_ ? text_ : ""; }
    bool empty() const { return !text_ || !*text_; }

private:
    gchar* text_;
};

} // namespace host::gtk
