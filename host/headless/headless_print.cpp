/*
 * Stands in for the print dialogs and the printer. A confirmed print dialog or the default printer
 * yields a job that paints each page into memory, optionally writes it as a file, and logs every
 * step with its status. A job's record is shared with the process-wide state, so results can be
 * read while the job runs and after it is destroyed. The printer must be configured before a job
 * is opened, because the job copies the configuration at that moment.
 */
#include "host/headless/headless_print.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>

namespace host::headless {
namespace {

// Above this a page is refused as a printer out of memory would.
constexpr int64_t kMaxPagePixels = int64_t(1) << 26;

struct State {
    RecordingPrinterConfig config;
    std::vector<std::shared_ptr<PrintJobRecord>> jobs;
    std::deque<PrintDialogScript> dialogScripts;
    std::vector<PrintDialogCall> dialogCalls;
};

State& S() {
    static State state;
    return state;
}

// Writes rows from the top, three bytes per pixel in the order red, green, blue. Binary mode keeps
// the bytes unaltered on systems that translate line ends.
bool WritePpm(const std::string& path, int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fprintf(file, "P6\n%d %d\n255\n", width, height) > 0;
    std::vector<unsigned char> row(size_t(width) * 3);
    for (int32_t y = 0; ok && y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            row[size_t(x) * 3] = static_cast<unsigned char>(p >> 16);
            row[size_t(x) * 3 + 1] = static_cast<unsigned char>(p >> 8);
            row[size_t(x) * 3 + 2] = static_cast<unsigned char>(p);
        }
        ok = std::fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    // The file is closed even after a failed write, and the result of closing counts too, since
    // buffered data may fail to reach the disk only then.
    return std::fclose(file) == 0 && ok;
}

// Each step first asks for a scripted failure, does its work only when there is none, and logs the
// final status. The steps change just the job's own page and its record.
class RecordingJob final : public PrintJobSteps {
public:
    RecordingJob(const PrintSettings& settings, bool fromDialog) : config_(S().config) {
        record_ = std::make_shared<PrintJobRecord>();
        record_->printer = settings.printerName.empty() ? config_.name : settings.printerName;
        record_->fromDialog = fromDialog;
        // A configured width above 0 selects the whole configured geometry, not the width alone.
        record_->geometry = config_.geometry.width > 0 ? config_.geometry : GeometryOf(settings);
        S().jobs.push_back(record_);
        // Taken after the push, so the first job is number 1 in the file names.
        index_ = S().jobs.size();
    }
    // Destroying a job in the middle of a document or page marks the record as aborted but logs no
    // abort step.
    ~RecordingJob() override {
        if (state() == State::kInDocument || state() == State::kInPage)
            record_->aborted = true;
    }

    PrintGeometry Geometry() const override { return record_->geometry; }

protected:
    PrintStatus DoStartDocument(const std::string& name) override {
        PrintStatus status = Scripted(PrintStep::kStartDocument);
        if (status == kPrintOk)
            record_->documentName = name;
        return Log(PrintStep::kStartDocument, status);
    }

    PrintStatus DoStartPage() override {
        PrintStatus status = Scripted(PrintStep::kStartPage);
        const PrintGeometry& g = record_->geometry;
        // Multiplied in 64 bits so large sides cannot overflow. The limit is 67,108,864 pixels:
        // 8192 x 8192 still fits, one more row does not.
        if (status == kPrintOk && int64_t(g.width) * g.height > kMaxPagePixels)
            status = kPrintOutOfMemory;
        if (status == kPrintOk) {
            page_ = PrintedPage{};
            // Paper starts white; what no picture covers stays that way.
            pixels_.assign(size_t(g.width) * size_t(g.height), 0xFFFFFF);
        }
        return Log(PrintStep::kStartPage, status);
    }

    PrintStatus DoDrawPicture(const PrintPicture& picture, int32_t x, int32_t y, int32_t w,
                              int32_t h) override {
        PrintStatus status = Scripted(PrintStep::kDraw);
        if (status == kPrintOk) {
            Paint(picture, x, y, w, h);
            page_.draws.push_back({x, y, w, h, picture.width, picture.height});
        }
        return Log(PrintStep::kDraw, status);
    }

    // The page number is one more than the pages already recorded, so a failed page does not use
    // one up. A file that cannot be written turns the step into kPrintOutOfDisk and the page is
    // left out. The pixels are released whatever the status.
    PrintStatus DoEndPage() override {
        PrintStatus status = Scripted(PrintStep::kEndPage);
        if (status == kPrintOk && !config_.outputFolder.empty()) {
            std::string path = config_.outputFolder + "/job" + std::to_string(index_) + "-page" +
                               std::to_string(record_->pages.size() + 1) + ".ppm";
            const PrintGeometry& g = record_->geometry;
            if (WritePpm(path, g.width, g.height, pixels_))
                page_.file = path;
            else
                status = kPrintOutOfDisk;
        }
        if (status == kPrintOk)
            record_->pages.push_back(std::move(page_));
        pixels_.clear();
        return Log(PrintStep::kEndPage, status);
    }

    PrintStatus DoEndDocument() override {
        PrintStatus status = Scripted(PrintStep::kEndDocument);
        record_->finished = status == kPrintOk;
        return Log(PrintStep::kEndDocument, status);
    }

    PrintStatus DoAbort() override {
        PrintStatus status = Scripted(PrintStep::kAbort);
        // Set even when the abort step itself is scripted to fail.
        record_->aborted = true;
        pixels_.clear();
        return Log(PrintStep::kAbort, status);
    }

private:
    // Counts only steps of the configured kind, over the whole job. With kDraw and occurrence 2
    // the first draw works, the second fails and the third works again.
    PrintStatus Scripted(PrintStep step) {
        if (!config_.failStep || *config_.failStep != step)
            return kPrintOk;
        return ++seen_ == config_.failOccurrence ? config_.failStatus : kPrintOk;
    }

    PrintStatus Log(PrintStep step, PrintStatus status) {
        record_->steps.push_back({step, status});
        return status;
    }

    // Nearest-pixel stretch into the page, cut at its edges.
    void Paint(const PrintPicture& picture, int32_t x, int32_t y, int32_t w, int32_t h) {
        const PrintGeometry& g = record_->geometry;
        // The sums are done in 64 bits so that position plus size cannot overflow. A zero or
        // negative w or h leaves an empty range, so the divisions below are not reached with a
        // zero divisor.
        int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
        int64_t x1 = std::min<int64_t>(int64_t(x) + w, g.width),
                y1 = std::min<int64_t>(int64_t(y) + h, g.height);
        for (int64_t dy = y0; dy < y1; ++dy) {
            // Offsets count from the uncut edge, so a picture starting off the page keeps its
            // scale. Two source columns over w = 4 give 0, 0, 1, 1; with x = -2 the first visible
            // column takes source column 1.
            int64_t sy = (dy - y) * picture.height / h;
            const uint32_t* src = picture.pixels + sy * picture.stride;
            uint32_t* dst = pixels_.data() + dy * g.width;
            for (int64_t dx = x0; dx < x1; ++dx)
                dst[dx] = src[(dx - x) * picture.width / w] & 0xFFFFFF;
        }
    }

    RecordingPrinterConfig config_;
    std::shared_ptr<PrintJobRecord> record_;
    size_t index_ = 0;
    int seen_ = 0;
    PrintedPage page_;
    std::vector<uint32_t> pixels_;
};

DialogOutcome RunDialog(bool pageSetup, PrintSettings& settings) {
    NativeDialogScope scope;
    PrintDialogScript script;
    if (!S().dialogScripts.empty()) {
        script = std::move(S().dialogScripts.front());
        S().dialogScripts.pop_front();
    }
    DialogOutcome outcome =
        script.outcome == DialogOutcome::kClosedByExtra ? DialogOutcome::kCancelled : script.outcome;
    // Recorded before the settings are replaced, so the record holds what the dialog showed and
    // not what was chosen.
    S().dialogCalls.push_back({pageSetup, settings, outcome});
    if (outcome == DialogOutcome::kConfirmed && script.chosen)
        settings = *script.chosen;
    return outcome;
}

} // namespace

void ConfigureRecordingPrinter(RecordingPrinterConfig config) {
    S().config = std::move(config);
}

// Returns copies, so a job still running does not change the list a caller holds.
std::vector<PrintJobRecord> PrintJobs() {
    std::vector<PrintJobRecord> jobs;
    for (const auto& job : S().jobs)
        jobs.push_back(*job);
    return jobs;
}

void ScriptPrintDialog(PrintDialogScript script) {
    S().dialogScripts.push_back(std::move(script));
}
const std::vector<PrintDialogCall>& PrintDialogCalls() {
    return S().dialogCalls;
}
void ResetPrinting() {
    // Also restores the default configuration. A job still alive keeps its own record and can go
    // on, but that record is no longer listed.
    S() = State{};
}

bool ReadPpm(const std::string& path, int32_t& width, int32_t& height, std::vector<uint32_t>& pixels) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    int w = 0, h = 0, maxval = 0;
    // The single character read after the header is the whitespace that separates maxval from the
    // pixel bytes. The size limit is checked before the buffer is allocated.
    if (!file || std::fscanf(file.get(), "P6 %d %d %d", &w, &h, &maxval) != 3 || maxval != 255 || w <= 0 ||
        h <= 0 || int64_t(w) * h > kMaxPagePixels || std::fgetc(file.get()) == EOF)
        return false;
    std::vector<unsigned char> bytes(size_t(w) * size_t(h) * 3);
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return false;
    pixels.resize(size_t(w) * size_t(h));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(bytes[i * 3]) << 16 | uint32_t(bytes[i * 3 + 1]) << 8 | bytes[i * 3 + 2];
    // The outputs are set only after a full read, so a failed call leaves the caller's values
    // alone.
    width = w;
    height = h;
    return true;
}

} // namespace host::headless

namespace host {

using namespace host::headless;

DialogOutcome ShowPageSetupDialog(PrintSettings& settings) {
    return RunDialog(true, settings);
}

PrintDialogAnswer ShowPrintDialog(PrintSettings& settings) {
    PrintDialogAnswer answer;
    answer.outcome = RunDialog(false, settings);
    if (answer.outcome == DialogOutcome::kConfirmed)
        answer.job = std::make_unique<RecordingJob>(settings, true);
    return answer;
}

// Returns null when no default printer is configured, and then no job record is added.
std::unique_ptr<PrintJob> OpenDefaultPrinter(const PrintSettings& settings) {
    if (!S().config.hasDefaultPrinter)
        return nullptr;
    return std::make_unique<RecordingJob>(settings, false);
}

} // namespace host
