// Page-setup and print dialogs on GTK 3; pages drawn with cairo, at the job's dots per inch, and
// sent through the chosen GTK printer, to the CUPS default printer, or into a PDF file.
#include "host/gtk/gtk_print.h"
#include "host/gtk/gtk_session.h"
#include "host/picture_limits.h"
#include "host/replace_file.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>
#include <cups/cups.h>
#include <gtk/gtkunixprint.h>

#include <cmath>
#include <cstdlib>
#include <unistd.h>

namespace host {
namespace {

// An inch is 25.4 mm or 72 points, so 210 mm comes to about 595.3 points.
constexpr double kPointsPerMm = 72.0 / 25.4;

// Reduces cairo's many codes to the few that the job reports. A write error is taken as a full
// disk, and codes not listed become kPrintError.
PrintStatus FromCairo(cairo_status_t status) {
    switch (status) {
    case CAIRO_STATUS_SUCCESS:
        return kPrintOk;
    case CAIRO_STATUS_NO_MEMORY:
        return kPrintOutOfMemory;
    case CAIRO_STATUS_WRITE_ERROR:
        return kPrintOutOfDisk;
    default:
        return kPrintError;
    }
}

// Paints the pages on a cairo surface that the concrete job opens and delivers.
class CairoJob : public PrintJobSteps {
public:
    // The settings are copied and the geometry is computed once, so later changes to the caller's
    // settings do not reach a running job.
    explicit CairoJob(const PrintSettings& settings) : settings_(settings), geometry_(GeometryOf(settings)) {}
    // Only cairo objects are freed here. The derived part is already gone at this point, so
    // Discard can no longer be called; that is why concrete jobs call Close themselves.
    ~CairoJob() override { Release(); }
    PrintGeometry Geometry() const override { return geometry_; }

protected:
    // The document's surface for pages of the given size in points (owned by the caller), or null.
    virtual cairo_surface_t* OpenSurface(const std::string& name, double widthPt, double heightPt) = 0;
    // Hands the finished document on.
    virtual PrintStatus Deliver() = 0;
    // Drops whatever the document left behind.
    virtual void Discard() = 0;

    // Concrete jobs call this from their destructor, while Discard is still theirs.
    void Close() {
        // Noted before Release clears the pointer. Discard runs only for a document still open, so
        // a second Close, or one after DoEndDocument, does nothing.
        bool open = surface_ != nullptr;
        Release();
        if (open)
            Discard();
    }

    // Fixes the paper size for the whole document and opens the surface. Cairo reports failure
    // through a surface in an error state, not through null, so both cases are tested.
    PrintStatus DoStartDocument(const std::string& name) override {
        PaperPoints(widthPt_, heightPt_);
        surface_ = OpenSurface(name.empty() ? "Document" : name, widthPt_, heightPt_);
        if (!surface_)
            return kPrintError;
        // A surface that could not open its output wrote nothing: there is nothing to discard.
        PrintStatus status = FromCairo(cairo_surface_status(surface_));
        if (status != kPrintOk)
            Release();
        return status;
    }

    // Surfaces from GtkJob may be PDF or PostScript, so the actual type is asked. The size has to
    // be set before anything is drawn on the page.
    PrintStatus DoStartPage() override {
        if (cairo_surface_get_type(surface_) == CAIRO_SURFACE_TYPE_PDF)
            cairo_pdf_surface_set_size(surface_, widthPt_, heightPt_);
        else if (cairo_surface_get_type(surface_) == CAIRO_SURFACE_TYPE_PS)
            cairo_ps_surface_set_size(surface_, widthPt_, heightPt_);
        cr_ = cairo_create(surface_);
        PrintStatus status = FromCairo(cairo_status(cr_));
        if (status != kPrintOk) {
            // Even a failed context is an object to be destroyed. Clearing the pointer keeps
            // Release from destroying it again.
            cairo_destroy(cr_);
            cr_ = nullptr;
            return status;
        }
        // Device units: the printable area's top-left corner is the origin, dpi units per inch.
        cairo_translate(cr_, settings_.marginLeftMm * kPointsPerMm, settings_.marginTopMm * kPointsPerMm);
        // Follows the translation, so the margins are measured in points and only drawing is in
        // device units. At 600 dpi the factor is 0.12, and 600 units make 72 points, one inch.
        cairo_scale(cr_, 72.0 / geometry_.dpiX, 72.0 / geometry_.dpiY);
        // Clips to the printable area, so a picture that reaches past it does not spill into the
        // margins.
        cairo_rectangle(cr_, 0, 0, geometry_.width, geometry_.height);
        cairo_clip(cr_);
        return kPrintOk;
    }

    // Copies the picture into a cairo image and stretches it over the w by h rectangle at x, y, in
    // the device units set up by DoStartPage.
    PrintStatus DoDrawPicture(const PrintPicture& picture, int32_t x, int32_t y, int32_t w,
                              int32_t h) override {
        if (picture.width > kMaxPictureSide || picture.height > kMaxPictureSide)
            return kPrintError;
        cairo_surface_t* image =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
        PrintStatus status = FromCairo(cairo_surface_status(image));
        if (status == kPrintOk) {
            cairo_surface_flush(image);
            unsigned char* data = cairo_image_surface_get_data(image);
            int stride = cairo_image_surface_get_stride(image);
            for (int32_t row = 0; row < picture.height; ++row) {
                // The picture's stride counts pixels, while cairo's counts bytes; hence the
                // different pointer types in the two row calculations.
                const uint32_t* src = picture.pixels + size_t(row) * size_t(picture.stride);
                auto* dst = reinterpret_cast<uint32_t*>(data + size_t(row) * size_t(stride));
                for (int32_t col = 0; col < picture.width; ++col)
                    dst[col] = src[col] & 0xFFFFFF;
            }
            // Cairo has to be told that its memory was written directly, or it may go on using
            // older contents.
            cairo_surface_mark_dirty(image);
            // Saved and restored so that the next picture starts from the page's transformation
            // and not from this one's.
            cairo_save(cr_);
            cairo_translate(cr_, x, y);
            // From here one unit is one source pixel: a picture 100 pixels wide drawn at w = 300
            // is scaled by 3, and the rectangle below is given in picture pixels.
            cairo_scale(cr_, double(w) / picture.width, double(h) / picture.height);
            cairo_set_source_surface(cr_, image, 0, 0);
            // Repeats the edge pixels outward. Without it, smoothing at the border would mix in
            // transparency and leave pale edges on enlarged pictures.
            cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
            cairo_rectangle(cr_, 0, 0, picture.width, picture.height);
            cairo_fill(cr_);
            cairo_restore(cr_);
            // Cairo errors stick to the context, so one check covers all the calls above.
            status = FromCairo(cairo_status(cr_));
        }
        cairo_surface_destroy(image);
        return status;
    }

    // Emits the page and ends its context. An error may be held by the context or by the surface,
    // so the surface is asked as well when the context reports none.
    PrintStatus DoEndPage() override {
        cairo_show_page(cr_);
        PrintStatus status = FromCairo(cairo_status(cr_));
        cairo_destroy(cr_);
        cr_ = nullptr;
        if (status == kPrintOk)
            status = FromCairo(cairo_surface_status(surface_));
        return status;
    }

    PrintStatus DoEndDocument() override {
        // Finishing writes out the rest of the document, so errors can still appear here. The
        // status is read before the surface is destroyed, and Deliver sees only a complete
        // document.
        cairo_surface_finish(surface_);
        PrintStatus status = FromCairo(cairo_surface_status(surface_));
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        if (status == kPrintOk)
            status = Deliver();
        // Covers both a document that could not be completed and one that could not be delivered.
        if (status != kPrintOk)
            Discard();
        return status;
    }

    PrintStatus DoAbort() override {
        Close();
        return kPrintOk;
    }

private:
    // Paper sizes are stored upright and swapped for landscape: A4 gives about 595 by 842 points,
    // or 842 by 595 when turned.
    void PaperPoints(double& widthPt, double& heightPt) const {
        widthPt = settings_.paperWidthMm * kPointsPerMm;
        heightPt = settings_.paperHeightMm * kPointsPerMm;
        if (settings_.orientation == PageOrientation::kLandscape)
            std::swap(widthPt, heightPt);
        // Written as a negated comparison so that NaN is caught too. If either side is unusable,
        // both become one point, which keeps the surface size positive.
        if (!(widthPt >= 1.0) || !(heightPt >= 1.0))
            widthPt = heightPt = 1.0;
    }

    // The context goes before the surface it draws on. The pointers are cleared, so repeated calls
    // are harmless.
    void Release() {
        if (cr_)
            cairo_destroy(cr_);
        if (surface_)
            cairo_surface_destroy(surface_);
        cr_ = nullptr;
        surface_ = nullptr;
    }

    PrintSettings settings_;
    PrintGeometry geometry_;
    // Set by DoStartDocument, after any landscape swap, and reused for the pages that follow.
    double widthPt_ = 0, heightPt_ = 0;
    cairo_surface_t* surface_ = nullptr;
    // Set only between DoStartPage and DoEndPage.
    cairo_t* cr_ = nullptr;
};

// The document goes to a file beside the target that replaces it only once the document is
// whole, so an aborted or failed job leaves whatever was there (even where the superuser could
// have written over it).
class PdfJob final : public CairoJob {
public:
    PdfJob(const std::string& path, const PrintSettings& settings) : CairoJob(settings), path_(path) {}
    ~PdfJob() override {
        // Close discards only when a surface is open. The extra Discard covers a temporary file
        // that was made but whose surface failed.
        Close();
        Discard();
    }

protected:
    cairo_surface_t* OpenSurface(const std::string& name, double widthPt, double heightPt) override {
        // Drops the temporary file of an earlier attempt before its name is overwritten.
        Discard();
        // A file we may not write stays as it is.
        if (::access(path_.c_str(), F_OK) == 0 && ::access(path_.c_str(), W_OK) != 0)
            return nullptr;
        temp_ = MakeSiblingTempFile(path_);
        if (temp_.empty())
            return nullptr;
        cairo_surface_t* surface = cairo_pdf_surface_create(temp_.c_str(), widthPt, heightPt);
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, name.c_str());
        return surface;
    }
    PrintStatus Deliver() override {
        // Called after the surface is finished, so the temporary file holds the whole PDF when it
        // takes the target's place.
        const bool replaced = ReplaceWithFile(temp_, path_);
        temp_.clear();
        return replaced ? kPrintOk : kPrintError;
    }
    void Discard() override {
        DiscardTempFile(temp_);
        temp_.clear();
    }

private:
    std::string path_;
    std::string temp_;
};

// A document rendered into a private temporary PDF file; removed again on every way out.
class TempPdf {
public:
    ~TempPdf() { Remove(); }
    // Reserves a unique file first and then lets cairo open it by name. Returns null if the file
    // cannot be made; cairo's own failure comes back as a surface in an error state.
    cairo_surface_t* Create(double widthPt, double heightPt) {
        Remove();
        std::string pattern = std::string(g_get_tmp_dir()) + "/corvella-print-XXXXXX";
        // mkstemp replaces the X characters in the string itself, so pattern holds the real name
        // afterwards. The descriptor is closed because cairo opens the path on its own.
        int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            return nullptr;
        ::close(fd);
        // Recorded before cairo is called, so the file is removed even if the surface fails.
        path_ = pattern;
        return cairo_pdf_surface_create(path_.c_str(), widthPt, heightPt);
    }
    const std::string& path() const { return path_; }
    void Remove() {
        if (!path_.empty())
            ::unlink(path_.c_str());
        path_.clear();
    }

private:
    std::string path_;
};

// The system's default printer through CUPS.
class CupsJob final : public CairoJob {
public:
    CupsJob(std::string printer, const PrintSettings& settings)
        : CairoJob(settings), printer_(std::move(printer)) {}
    // Close needs file_ for its Discard, and members are destroyed only after this body has run.
    ~CupsJob() override { Close(); }

protected:
    cairo_surface_t* OpenSurface(const std::string& name, double widthPt, double heightPt) override {
        // Kept because CUPS wants the title at delivery, long after the surface was opened.
        name_ = name;
        return file_.Create(widthPt, heightPt);
    }
    PrintStatus Deliver() override {
        // Returns the new job's number, or 0 on failure. The data has been handed to CUPS by the
        // time it returns, so the file can be deleted in either case.
        int id = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer_.c_str(), file_.path().c_str(), name_.c_str(), 0,
                                nullptr);
        file_.Remove();
        return id > 0 ? kPrintOk : kPrintError;
    }
    void Discard() override { file_.Remove(); }

private:
    std::string printer_;
    std::string name_;
    TempPdf file_;
};

// A printer chosen in the print dialog: GTK makes the surface its printer takes and sends it.
class GtkJob final : public CairoJob {
public:
    // Takes over one reference to each of the three objects and releases them in the destructor;
    // the caller must not unref them.
    GtkJob(const PrintSettings& settings, GtkPrinter* printer, GtkPrintSettings* gtkSettings,
           GtkPageSetup* page)
        : CairoJob(settings), printer_(printer), settings_(gtkSettings), page_(page) {}
    ~GtkJob() override {
        Close();
        // A print job can exist without a surface, when GTK could not make one. Close skips that
        // case, so job_ is dropped here.
        Discard();
        g_object_unref(printer_);
        g_object_unref(settings_);
        g_object_unref(page_);
    }

protected:
    // The sizes are ignored because GTK takes the paper from the page setup. DoStartPage then sets
    // the page size on the surface.
    cairo_surface_t* OpenSurface(const std::string& name, double, double) override {
        job_ = gtk_print_job_new(name.c_str(), printer_, settings_, page_);
        GError* error = nullptr;
        cairo_surface_t* surface = gtk_print_job_get_surface(job_, &error);
        if (!surface) {
            g_clear_error(&error);
            return nullptr;
        }
        // CairoJob destroys the surface it is given, so it needs a reference of its own.
        return cairo_surface_reference(surface); // the job keeps its own reference
    }
    // Sending is asynchronous in GTK, so this waits for the callback and turns it into a plain
    // return value.
    PrintStatus Deliver() override {
        struct Sent {
            bool done = false;
            bool ok = false;
        } sent;
        gtk_print_job_send(
            job_,
            [](GtkPrintJob*, gpointer data, const GError* error) {
                auto* s = static_cast<Sent*>(data);
                s->done = true;
                s->ok = error == nullptr;
            },
            &sent, nullptr);
        // The callback writes into sent on this stack frame, so the function must not return
        // before it has run. Other GTK events are handled meanwhile, so callbacks elsewhere in the
        // program can run during the wait.
        while (!sent.done)
            gtk_main_iteration();
        Discard();
        return sent.ok ? kPrintOk : kPrintError;
    }
    void Discard() override {
        if (job_)
            g_object_unref(job_);
        job_ = nullptr;
    }

private:
    GtkPrinter* printer_;
    // Hides the base class's settings_ of another type; page layout in CairoJob still uses the
    // PrintSettings copy.
    GtkPrintSettings* settings_;
    GtkPageSetup* page_;
    GtkPrintJob* job_ = nullptr;
};

// Returns a new object that the caller must unref.
GtkPageSetup* ToPageSetup(const PrintSettings& settings) {
    GtkPageSetup* setup = gtk_page_setup_new();
    double w = settings.paperWidthMm, h = settings.paperHeightMm;
    GtkPaperSize* paper =
        gtk_paper_size_new(settings.paperName.empty() ? nullptr : settings.paperName.c_str());
    // The stored size wins over the name. At 210.2 mm, a paper named as A4 stays A4; at 215.9 mm
    // it differs by more than 0.5 mm and becomes a custom size. Without usable sizes the named or
    // default paper stands.
    if (w > 0 && h > 0 &&
        (std::fabs(gtk_paper_size_get_width(paper, GTK_UNIT_MM) - w) > 0.5 ||
         std::fabs(gtk_paper_size_get_height(paper, GTK_UNIT_MM) - h) > 0.5)) {
        gtk_paper_size_free(paper);
        paper = gtk_paper_size_new_custom("custom", "Custom", w, h, GTK_UNIT_MM);
    }
    gtk_page_setup_set_paper_size(setup, paper);
    // The setup has its own copy of the paper by now.
    gtk_paper_size_free(paper);
    gtk_page_setup_set_orientation(setup, settings.orientation == PageOrientation::kLandscape
                                              ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                              : GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_page_setup_set_top_margin(setup, settings.marginTopMm, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup, settings.marginBottomMm, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(setup, settings.marginLeftMm, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup, settings.marginRightMm, GTK_UNIT_MM);
    return setup;
}

void FromPageSetup(GtkPageSetup* setup, PrintSettings& settings) {
    // Still owned by the setup, so it is not freed. Its width and height are those of the upright
    // sheet, whatever the orientation, which is what PaperPoints expects.
    GtkPaperSize* paper = gtk_page_setup_get_paper_size(setup);
    settings.paperName = gtk_paper_size_get_name(paper);
    settings.paperWidthMm = gtk_paper_size_get_width(paper, GTK_UNIT_MM);
    settings.paperHeightMm = gtk_paper_size_get_height(paper, GTK_UNIT_MM);
    GtkPageOrientation orientation = gtk_page_setup_get_orientation(setup);
    // The reverse orientations are folded into the plain ones, so that distinction is lost when
    // the settings are stored.
    settings.orientation =
        orientation == GTK_PAGE_ORIENTATION_LANDSCAPE || orientation == GTK_PAGE_ORIENTATION_REVERSE_LANDSCAPE
            ? PageOrientation::kLandscape
            : PageOrientation::kPortrait;
    settings.marginTopMm = gtk_page_setup_get_top_margin(setup, GTK_UNIT_MM);
    settings.marginBottomMm = gtk_page_setup_get_bottom_margin(setup, GTK_UNIT_MM);
    settings.marginLeftMm = gtk_page_setup_get_left_margin(setup, GTK_UNIT_MM);
    settings.marginRightMm = gtk_page_setup_get_right_margin(setup, GTK_UNIT_MM);
}

// Starts from the options saved by FromGtkSettings, then lays the named fields on top, so a
// printer or resolution changed since then takes precedence. The caller owns the result.
GtkPrintSettings* ToGtkSettings(const PrintSettings& settings) {
    GtkPrintSettings* result = nullptr;
    if (!settings.native.empty()) {
        GKeyFile* keys = g_key_file_new();
        if (g_key_file_load_from_data(keys, settings.native.data(), settings.native.size(), G_KEY_FILE_NONE,
                                      nullptr))
            result = gtk_print_settings_new_from_key_file(keys, nullptr, nullptr);
        g_key_file_free(keys);
    }
    // Reached when nothing was saved or the saved text could not be read; the dialog then starts
    // from defaults.
    if (!result)
        result = gtk_print_settings_new();
    if (!settings.printerName.empty())
        gtk_print_settings_set_printer(result, settings.printerName.c_str());
    if (settings.dpi > 0)
        gtk_print_settings_set_resolution(result, settings.dpi);
    return result;
}

void FromGtkSettings(GtkPrintSettings* gtkSettings, PrintSettings& settings) {
    const char* printer = gtk_print_settings_get_printer(gtkSettings);
    settings.printerName = printer ? printer : "";
    int dpi = gtk_print_settings_get_resolution(gtkSettings);
    // GTK may hold no resolution; the earlier value is kept instead of being overwritten with
    // zero.
    if (dpi > 0)
        settings.dpi = dpi;
    GKeyFile* keys = g_key_file_new();
    // Stores the whole set as key-file text, so options with no field of their own, such as
    // duplex, survive until ToGtkSettings reads them back.
    gtk_print_settings_to_key_file(gtkSettings, keys, nullptr);
    gtk::OwnedText data(g_key_file_to_data(keys, nullptr, nullptr));
    settings.native = data.str();
    g_key_file_free(keys);
}

} // namespace

std::unique_ptr<PrintJob> gtk::OpenPdfPrintJob(const std::string& path, const PrintSettings& settings) {
    return std::make_unique<PdfJob>(path, settings);
}

DialogOutcome ShowPageSetupDialog(PrintSettings& settings) {
    if (!gtk::EnsureGtk())
        return DialogOutcome::kFailed;
    gtk::ModalDialog dialog(gtk_page_setup_unix_dialog_new("Page Setup", nullptr));
    auto* pageDialog = GTK_PAGE_SETUP_UNIX_DIALOG(dialog.widget());
    GtkPageSetup* setup = ToPageSetup(settings);
    GtkPrintSettings* gtkSettings = ToGtkSettings(settings);
    gtk_page_setup_unix_dialog_set_page_setup(pageDialog, setup);
    gtk_page_setup_unix_dialog_set_print_settings(pageDialog, gtkSettings);
    // The dialog holds on to what it was given, so our references can go before it runs.
    g_object_unref(setup);
    g_object_unref(gtkSettings);
    // Settings are written only after OK; cancelling leaves them as they were.
    if (dialog.Run() != GTK_RESPONSE_OK)
        return DialogOutcome::kCancelled;
    FromPageSetup(gtk_page_setup_unix_dialog_get_page_setup(pageDialog), settings);
    FromGtkSettings(gtk_page_setup_unix_dialog_get_print_settings(pageDialog), settings);
    return DialogOutcome::kConfirmed;
}

PrintDialogAnswer ShowPrintDialog(PrintSettings& settings) {
    PrintDialogAnswer answer;
    if (!gtk::EnsureGtk()) {
        answer.outcome = DialogOutcome::kFailed;
        return answer;
    }
    gtk::ModalDialog dialog(gtk_print_unix_dialog_new("Print", nullptr));
    auto* printDialog = GTK_PRINT_UNIX_DIALOG(dialog.widget());
    GtkPageSetup* setup = ToPageSetup(settings);
    GtkPrintSettings* gtkSettings = ToGtkSettings(settings);
    gtk_print_unix_dialog_set_page_setup(printDialog, setup);
    gtk_print_unix_dialog_set_settings(printDialog, gtkSettings);
    g_object_unref(setup);
    g_object_unref(gtkSettings);
    // Tells the dialog which formats the program can produce, matching the two surface types whose
    // page size DoStartPage sets.
    gtk_print_unix_dialog_set_manual_capabilities(
        printDialog,
        GtkPrintCapabilities(GTK_PRINT_CAPABILITY_GENERATE_PDF | GTK_PRINT_CAPABILITY_GENERATE_PS));
    gtk_print_unix_dialog_set_current_page(printDialog, 0);
    gtk_print_unix_dialog_set_support_selection(printDialog, FALSE);
    gtk_print_unix_dialog_set_has_selection(printDialog, FALSE);
    gtk_print_unix_dialog_set_embed_page_setup(printDialog, FALSE);

    if (dialog.Run() != GTK_RESPONSE_OK)
        return answer;
    GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(printDialog);
    // A printer that takes neither PDF nor PostScript cannot receive a cairo document from this
    // job, so it is refused before one is created.
    if (!printer || (!gtk_printer_accepts_pdf(printer) && !gtk_printer_accepts_ps(printer))) {
        answer.outcome = DialogOutcome::kFailed;
        return answer;
    }
    GtkPrintSettings* chosen = gtk_print_unix_dialog_get_settings(printDialog);
    // The dialog keeps its own page setup, so a copy is made for the job to own. The settings
    // object above is already a new reference.
    GtkPageSetup* page = gtk_page_setup_copy(gtk_print_unix_dialog_get_page_setup(printDialog));
    // Must come before the job is built: GtkJob copies settings and derives its geometry from
    // them, and would otherwise lay pages out for the old paper.
    FromPageSetup(page, settings);
    FromGtkSettings(chosen, settings);
    answer.outcome = DialogOutcome::kConfirmed;
    answer.job = std::make_unique<GtkJob>(settings, GTK_PRINTER(g_object_ref(printer)), chosen, page);
    return answer;
}

std::unique_ptr<PrintJob> OpenDefaultPrinter(const PrintSettings& settings) {
    // A null name asks for the default destination. Null comes back if there is none, and the
    // caller then gets no job.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest)
        return nullptr;
    // Copied before the destination is freed, since the text belongs to it.
    std::string name = dest->name ? dest->name : "";
    cupsFreeDests(1, dest);
    if (name.empty())
        return nullptr;
    return std::make_unique<CupsJob>(name, settings);
}

} // namespace host
