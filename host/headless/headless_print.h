// Test control of the headless print service: scripted page-setup and print dialogs, and a
// recording printer that paints each page in memory, writes it as a PPM file and answers like a
// printer, scripted failures included.
#pragma once

#include "host/print.h"

#include <optional>
#include <string>
#include <vector>

namespace host::headless {

enum class PrintStep { kStartDocument, kStartPage, kDraw, kEndPage, kEndDocument, kAbort };

struct RecordingPrinterConfig {
    bool hasDefaultPrinter = true;
    std::string name = "Recording Printer";
    // The printable area; width 0 takes it from the job's settings (GeometryOf).
    PrintGeometry geometry{};
    // Where pages go as "job<N>-page<M>.ppm"; empty: no files.
    std::string outputFolder;
    // A scripted failure: the `failOccurrence`-th time (from 1) a step of kind failStep runs in a
    // job, it answers failStatus instead and does nothing.
    std::optional<PrintStep> failStep;
    PrintStatus failStatus = kPrintError;
    int failOccurrence = 1;
};

void ConfigureRecordingPrinter(RecordingPrinterConfig config);

struct PrintedDraw {
    int32_t x = 0, y = 0, w = 0, h = 0;
    int32_t pictureWidth = 0, pictureHeight = 0;
};

struct PrintedPage {
    std::vector<PrintedDraw> draws;
    std::string file; // empty when no output folder is set or the page failed
};

struct StepResult {
    PrintStep step;
    PrintStatus status;
};

struct PrintJobRecord {
    std::string printer;
    bool fromDialog = false;
    PrintGeometry geometry{};
    std::string documentName;
    std::vector<StepResult> steps;
    std::vector<PrintedPage> pages; // pages whose EndPage succeeded, in order
    bool finished = false;          // EndDocument succeeded
    bool aborted = false;           // aborted, or destroyed before the end
};

std::vector<PrintJobRecord> PrintJobs();

struct PrintDialogScript {
    DialogOutcome outcome = DialogOutcome::kCancelled;
    std::optional<PrintSettings> chosen; // confirmed: what the user set (else the settings shown)
};

struct PrintDialogCall {
    bool pageSetup = false; // the page-setup dialog, else the print dialog
    PrintSettings shown;
    DialogOutcome outcome = DialogOutcome::kCancelled;
};

// Every dialog shown while no script is left answers cancelled.
void ScriptPrintDialog(PrintDialogScript script);
const std::vector<PrintDialogCall>& PrintDialogCalls();

void ResetPrinting();

// Reads a binary PPM (P6, maxval 255) as 0x00RRGGBB pixels; false on any malformed file.
bool ReadPpm(const std::string& path, int32_t& width, int32_t& height, std::vector<uint32_t>& pixels);

} // namespace host::headless
