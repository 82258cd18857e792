// Open, save, colour and folder dialogs on GTK 3.
#include "host/file_dialogs.h"
#include "host/gtk/gtk_session.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace host {
namespace {

using gtk::ModalDialog;
using gtk::OwnedText;

// Answered by the dialog when the extra button's callback closes it.
constexpr int kResponseExtraClose = 1;

// One context sits on the stack of RunFileChooser and its address goes to the signal handlers, so
// it must outlive their connections. The widget pointers are borrowed from the dialog, and options
// is the caller's object.
struct FileChooserContext {
    const FileDialogOptions* options = nullptr;
    bool save = false;
    GtkWidget* dialog = nullptr;
    GtkWidget* preview = nullptr;
    GtkWidget* extraButton = nullptr;
    // Same order as options->filters, so a position found here is also an index into the caller's
    // list. The chooser owns the filters; these pointers are good only while it lives.
    std::vector<GtkFileFilter*> filters;
};

// GTK calls this for a listed file, with data pointing at the caller's own FileFilter. The display
// name is preferred because it is the text the user sees. With neither name available the file is
// hidden.
gboolean MatchFilter(const GtkFileFilterInfo* info, gpointer data) {
    const char* name = info->display_name ? info->display_name : info->filename;
    return name && MatchesFilter(*static_cast<const FileFilter*>(data), name);
}

// Finds the active filter by comparing pointers, so the dialog must still exist. Returns -1 when
// no filter is set, for example when the caller gave none.
int FilterIndex(const FileChooserContext& context) {
    GtkFileFilter* current = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(context.dialog));
    for (size_t i = 0; i < context.filters.size(); ++i)
        if (context.filters[i] == current)
            return static_cast<int>(i);
    return -1;
}

// Lets the caller rewrite the typed name when another file type is picked. Only a save dialog has
// a typed name, so an open dialog leaves here early.
void OnFilterChanged(GObject*, GParamSpec*, gpointer data) {
    auto& context = *static_cast<FileChooserContext*>(data);
    int index = FilterIndex(context);
    if (!context.save || index < 0 || !context.options->onTypeChange)
        return;
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(context.dialog);
    // GTK hands back a newly allocated string and OwnedText takes it over. An empty optional from
    // the callback leaves the typed name alone.
    OwnedText name(gtk_file_chooser_get_current_name(chooser));
    if (std::optional<std::string> renamed = context.options->onTypeChange(name.str(), index))
        gtk_file_chooser_set_current_name(chooser, renamed->c_str());
}

// Runs when the highlighted file changes. The caller paints into a plain 0xRRGGBB buffer, which is
// then repacked into the byte order that GdkPixbuf uses.
void OnUpdatePreview(GtkFileChooser* chooser, gpointer data) {
    auto& context = *static_cast<FileChooserContext*>(data);
    const FileDialogOptions& options = *context.options;
    OwnedText path(gtk_file_chooser_get_preview_filename(chooser));
    // There is no path when nothing is highlighted, so the pane is hidden instead of keeping the
    // last picture.
    if (path.empty()) {
        gtk_file_chooser_set_preview_widget_active(chooser, FALSE);
        return;
    }
    int32_t w = options.previewWidth, h = options.previewHeight;
    // RunFileChooser connects this handler only for sizes from 1 to kMaxPreviewSide, so neither
    // factor can be zero or negative. The product is taken in size_t.
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), kPreviewBackground);
    PreviewArea area{pixels.data(), w, h, w, kPreviewBackground};
    options.onPreview(path.str(), area); // an unreadable file keeps the plain background

    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
    if (!pixbuf) {
        gtk_file_chooser_set_preview_widget_active(chooser, FALSE);
        return;
    }
    guchar* rows = gdk_pixbuf_get_pixels(pixbuf);
    // Rows may be padded, so the stride must come from the pixbuf: 50 pixels need 150 bytes, yet
    // the next row may start at byte 152.
    int rowstride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int32_t y = 0; y < h; ++y) {
        guchar* out = rows + size_t(y) * size_t(rowstride);
        for (int32_t x = 0; x < w; ++x) {
            uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
            // Three bytes in the order red, green, blue: 0x336699 is stored as 0x33, 0x66, 0x99.
            // The cast drops the higher bits.
            out[x * 3] = guchar(p >> 16);
            out[x * 3 + 1] = guchar(p >> 8);
            out[x * 3 + 2] = guchar(p);
        }
    }
    gtk_image_set_from_pixbuf(GTK_IMAGE(context.preview), pixbuf);
    // The image holds its own reference by now, so ours is dropped, or one pixbuf would leak per
    // highlighted file.
    g_object_unref(pixbuf);
    gtk_file_chooser_set_preview_widget_active(chooser, TRUE);
}

// The callback decides whether the chooser closes. If it returns true, the response ends the
// running dialog, and RunFileChooser turns it into kClosedByExtra.
void OnExtraButton(GtkButton*, gpointer data) {
    auto& context = *static_cast<FileChooserContext*>(data);
    if (context.options->onExtraButton())
        gtk_dialog_response(GTK_DIALOG(context.dialog), kResponseExtraClose);
}

// Copies the selection into strings and frees both the list and its names, which GTK passes to the
// caller. An empty selection gives an empty vector.
std::vector<std::string> ChosenPaths(GtkFileChooser* chooser) {
    std::vector<std::string> paths;
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* item = names; item; item = item->next) {
        paths.emplace_back(static_cast<const char*>(item->data));
        g_free(item->data);
    }
    g_slist_free(names);
    return paths;
}

// Yes or No over the chooser.
bool AskToReplace(GtkWidget* parent, const std::string& question) {
    // The question goes through "%s" because it can contain a file name, and a percent sign in it
    // would otherwise be read as a format directive.
    GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(parent), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                            GTK_BUTTONS_YES_NO, "%s", question.c_str());
    // Enter answers No, so overwriting takes a deliberate choice. Closing the box gives a response
    // other than Yes and counts as No too.
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_NO);
    gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
    const int answer = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    return answer == GTK_RESPONSE_YES;
}

// Shared by the open and save dialogs. It sets the chooser up, runs it until there is a final
// answer, cuts the callbacks loose and only then reads the result from the widget, which is still
// alive.
FileDialogResult RunFileChooser(const FileDialogOptions& options, bool save) {
    FileDialogResult result;
    if (!gtk::EnsureGtk()) {
        result.outcome = DialogOutcome::kFailed;
        return result;
    }
    const char* title = !options.title.empty() ? options.title.c_str() : save ? "Save File" : "Open File";
    ModalDialog dialog(gtk_file_chooser_dialog_new(
        title, nullptr, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
        GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.widget());
    gtk_dialog_set_default_response(GTK_DIALOG(dialog.widget()), GTK_RESPONSE_ACCEPT);
    // Results are read as file names, which GTK can supply only for local files.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    FileChooserContext context{&options, save, dialog.widget(), nullptr, nullptr, {}};

    if (!options.startFolder.empty())
        gtk_file_chooser_set_current_folder(chooser, options.startFolder.c_str());
    if (save) {
        // Asked below, about the name with its default extension: the chooser looks at the typed one.
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
        gtk_file_chooser_set_current_name(chooser, options.initialName.c_str());
    } else {
        gtk_file_chooser_set_select_multiple(chooser, options.allowMultiple);
    }
    // Taken by reference because the address is handed to MatchFilter: a copy local to the loop
    // would be gone when GTK calls it.
    for (const FileFilter& filter : options.filters) {
        GtkFileFilter* f = gtk_file_filter_new();
        gtk_file_filter_set_name(f, filter.description.c_str());
        gtk_file_filter_add_custom(
            f, GtkFileFilterFlags(GTK_FILE_FILTER_FILENAME | GTK_FILE_FILTER_DISPLAY_NAME), MatchFilter,
            const_cast<FileFilter*>(&filter), nullptr);
        gtk_file_chooser_add_filter(chooser, f);
        context.filters.push_back(f);
    }
    if (!context.filters.empty()) {
        // An index out of range falls back to the first filter: with three filters, both -1 and 5
        // select 0. The sign is tested before the cast, which would turn -1 into a huge number.
        size_t selected =
            options.selectedFilter >= 0 && size_t(options.selectedFilter) < context.filters.size()
                ? size_t(options.selectedFilter)
                : 0;
        gtk_file_chooser_set_filter(chooser, context.filters[selected]);
    }
    // Connected after the first filter is set, so only the user's choice renames.
    g_signal_connect(chooser, "notify::filter", G_CALLBACK(OnFilterChanged), &context);

    // A missing callback or a size out of bounds just means no preview pane. The upper limit also
    // bounds the buffer that OnUpdatePreview allocates.
    if (options.onPreview && options.previewWidth > 0 && options.previewHeight > 0 &&
        options.previewWidth <= kMaxPreviewSide && options.previewHeight <= kMaxPreviewSide) {
        context.preview = gtk_image_new();
        gtk_widget_set_size_request(context.preview, options.previewWidth, options.previewHeight);
        gtk_file_chooser_set_preview_widget(chooser, context.preview);
        gtk_file_chooser_set_use_preview_label(chooser, FALSE);
        g_signal_connect(chooser, "update-preview", G_CALLBACK(OnUpdatePreview), &context);
    }
    if (!options.extraButtonLabel.empty() && options.onExtraButton) {
        context.extraButton = gtk_button_new_with_label(options.extraButtonLabel.c_str());
        g_signal_connect(context.extraButton, "clicked", G_CALLBACK(OnExtraButton), &context);
        gtk_widget_show(context.extraButton);
        gtk_file_chooser_set_extra_widget(chooser, context.extraButton);
    }

    int response = dialog.Run();
    // Repeats until the name is free, the user agrees to replace it, or the chooser is left in
    // another way. An empty question means there is nothing to ask.
    while (save && response == GTK_RESPONSE_ACCEPT) {
        const std::vector<std::string> chosen = ChosenPaths(chooser);
        const std::string question = chosen.empty() ? "" : ReplaceQuestion(options, chosen[0]);
        if (question.empty() || AskToReplace(dialog.widget(), question))
            break;
        response = dialog.Run(); // No: back to the chooser
    }
    // The context dies before the widget: nothing may call back into it while it is destroyed.
    g_signal_handlers_disconnect_by_data(chooser, &context);
    if (context.extraButton)
        g_signal_handlers_disconnect_by_data(context.extraButton, &context);
    // Filled in for cancelled dialogs too, and read here because it needs both the context and the
    // widget.
    result.filterIndex = FilterIndex(context);
    if (response == GTK_RESPONSE_ACCEPT) {
        SetChosenPaths(result, ChosenPaths(chooser), options, save);
    } else {
        result.outcome =
            response == kResponseExtraClose ? DialogOutcome::kClosedByExtra : DialogOutcome::kCancelled;
    }
    return result;
}

// The colours offered besides the caller's own: greys and eight hues in three shades.
std::vector<GdkRGBA> BasicColours() {
    // Eight greys come first, then three rows of eight hues, 32 colours in all. That fills whole
    // lines in ShowColorDialog, which shows eight to a line.
    std::vector<GdkRGBA> colours;
    for (int i = 0; i < 8; ++i) {
        double v = i / 7.0;
        colours.push_back({v, v, v, 1.0});
    }
    const double hues[8][3] = {{1, 0, 0}, {1, .5, 0}, {1, 1, 0},  {0, 1, 0},
                               {0, 1, 1}, {0, 0, 1},  {.5, 0, 1}, {1, 0, 1}};
    for (double shade : {0.5, 1.0, -0.5})
        for (const auto& h : hues) {
            // A positive shade darkens towards black and a negative one lightens towards white.
            // Orange (1, .5, 0) becomes (.5, .25, 0) at 0.5, stays as it is at 1.0, and becomes
            // (1, .75, .5) at -0.5.
            auto mix = [&](double c) { return shade > 0 ? c * shade : c + (1 - c) * -shade; };
            colours.push_back({mix(h[0]), mix(h[1]), mix(h[2]), 1.0});
        }
    return colours;
}

// Splits 0xRRGGBB into fractions: 0xFF8000 gives 1.0, about 0.502 and 0.0. The top byte is ignored
// and the result is opaque.
GdkRGBA ToRgba(uint32_t colour) {
    return {((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0, 1.0};
}

uint32_t FromRgba(const GdkRGBA& rgba) {
    // Rounding brings a colour from ToRgba back to the same byte; truncating could turn 128 into
    // 127 after a tiny floating-point loss. The clamp keeps a channel from spilling into its
    // neighbour.
    auto channel = [](double c) { return uint32_t(std::lround(std::clamp(c, 0.0, 1.0) * 255.0)); };
    return channel(rgba.red) << 16 | channel(rgba.green) << 8 | channel(rgba.blue);
}

void OnFolderSelection(GtkFileChooser* chooser, gpointer data) {
    auto& [options, label] = *static_cast<std::pair<const FolderDialogOptions*, GtkWidget*>*>(data);
    // With nothing selected there is no path, and the label keeps its previous text.
    OwnedText path(gtk_file_chooser_get_filename(chooser));
    if (!path.empty())
        gtk_label_set_text(GTK_LABEL(label), options->onSelectionChanged(path.str()).c_str());
}

} // namespace

FileDialogResult ShowOpenDialog(const FileDialogOptions& options) {
    return RunFileChooser(options, false);
}
FileDialogResult ShowSaveDialog(const FileDialogOptions& options) {
    return RunFileChooser(options, true);
}

// colour and customColours are changed only on confirmation; a failed or cancelled dialog leaves
// both as they were.
DialogOutcome ShowColorDialog(const std::string& title, uint32_t& colour, CustomColors& customColours) {
    if (!gtk::EnsureGtk())
        return DialogOutcome::kFailed;
    ModalDialog dialog(gtk_color_chooser_dialog_new(title.empty() ? "Colour" : title.c_str(), nullptr));
    GtkColorChooser* chooser = GTK_COLOR_CHOOSER(dialog.widget());
    gtk_color_chooser_set_use_alpha(chooser, FALSE);
    std::vector<GdkRGBA> basic = BasicColours();
    // The first palette added replaces GTK's built-in one. The second call below adds the caller's
    // colours beneath it.
    gtk_color_chooser_add_palette(chooser, GTK_ORIENTATION_HORIZONTAL, 8, int(basic.size()), basic.data());
    std::vector<GdkRGBA> custom;
    for (uint32_t c : customColours)
        custom.push_back(ToRgba(c));
    gtk_color_chooser_add_palette(chooser, GTK_ORIENTATION_HORIZONTAL, 8, int(custom.size()), custom.data());
    GdkRGBA initial = ToRgba(colour);
    gtk_color_chooser_set_rgba(chooser, &initial);

    if (dialog.Run() != GTK_RESPONSE_OK)
        return DialogOutcome::kCancelled;
    GdkRGBA chosen;
    gtk_color_chooser_get_rgba(chooser, &chosen);
    colour = FromRgba(chosen);
    RememberCustomColor(customColours, colour);
    return DialogOutcome::kConfirmed;
}

FolderDialogResult ShowFolderDialog(const FolderDialogOptions& options) {
    FolderDialogResult result;
    if (!gtk::EnsureGtk()) {
        result.outcome = DialogOutcome::kFailed;
        return result;
    }
    ModalDialog dialog(
        gtk_file_chooser_dialog_new(options.title.empty() ? "Choose Folder" : options.title.c_str(), nullptr,
                                    GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel", GTK_RESPONSE_CANCEL,
                                    "_Select", GTK_RESPONSE_ACCEPT, nullptr));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.widget());
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_create_folders(chooser, TRUE);
    GtkWidget* status = gtk_label_new("");
    gtk_label_set_ellipsize(GTK_LABEL(status), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_xalign(GTK_LABEL(status), 0.0f);
    // The chooser does not show an extra widget by itself, so the label must be made visible here.
    gtk_widget_show(status);
    gtk_file_chooser_set_extra_widget(chooser, status);
    // Lives on this stack frame, which is why the handler is disconnected right after Run.
    std::pair<const FolderDialogOptions*, GtkWidget*> context{&options, status};
    // Connected before the start folder is chosen, so that first selection can reach the callback
    // as well.
    if (options.onSelectionChanged)
        g_signal_connect(chooser, "selection-changed", G_CALLBACK(OnFolderSelection), &context);
    if (!options.startFolder.empty())
        gtk_file_chooser_set_filename(chooser, options.startFolder.c_str());

    int response = dialog.Run();
    g_signal_handlers_disconnect_by_data(chooser, &context);
    if (response != GTK_RESPONSE_ACCEPT)
        return result;
    OwnedText path(gtk_file_chooser_get_filename(chooser));
    // An accepted dialog can still have no local path; that is reported as a failure, not as an
    // empty choice.
    result.outcome = path.empty() ? DialogOutcome::kFailed : DialogOutcome::kConfirmed;
    result.path = path.str();
    return result;
}

} // namespace host
