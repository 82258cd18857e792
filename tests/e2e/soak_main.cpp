// The soak: seeded random input over every scene of the title on the headless backend, mostly at
// what is visible (buttons, strips, pictures), with random dialog answers (cancel included) and
// now and then a full disk under a save. A confirmed quit ends a round; the title starts again in
// the same program folder, so preferences and scrapbook carry over. At each pass through the main
// menu it samples the engine heap in use and the resident size.
// Usage: e2e_soak [SECONDS (default 3600)] [SEED (default: from the time)]
#include "tests/e2e/session_replay.h"

#include "engine/core/memory.h"
#include "engine/core/scene.h"
#include "engine/elements/graphic.h"
#include "host/files.h"
#include "host/headless/headless.h"
#include "host/headless/headless_dialogs.h"
#include "host/headless/headless_file_dialogs.h"
#include "host/headless/headless_screen.h"
#include "tools/samplemedia/samplemedia.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <execinfo.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace hh = host::headless;

// The second number in statm is the resident size in pages; with pages of 4096 bytes, 1000 pages
// give 4000 kB. If the file cannot be read the answer is 0.
long ResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A point on the 640 by 480 screen, not relative to a scene.
struct Target {
    int32_t x, y;
};

// A point inside something visible of a playing scene that takes notice of input.
bool VisibleTarget(GlimoraApp* app, std::mt19937& rng, Target* out) {
    // Collects the candidate rectangles of all scenes in screen coordinates first, then draws one
    // of them.
    std::vector<TRect> areas;
    TListIteratorForward<TScene*> scenes(app->GetSceneList());
    while (auto* node = scenes.Next()) {
        TScene* scene = node->data;
        if (!(scene->GetState() & kScenePlaying) || !scene->IsNotifyActive() || !scene->GetVisibleList())
            continue;
        TRect origin;
        scene->GetBounds(origin);
        TListIteratorForward<TMedium*> media(scene->GetVisibleList());
        while (auto* m = media.Next()) {
            // The visible list holds media of several kinds; the cast leaves out those that are
            // not graphics.
            auto* g = dynamic_cast<VLGraphic*>(m->data);
            if (!g || !g->IsVisible())
                continue;
            TRect r;
            g->GetBounds(r);
            // Backdrops are hit often enough by the random points.
            if (r.width <= 0 || r.height <= 0 || (r.width >= 600 && r.height >= 400))
                continue;
            // A graphic's bounds are relative to its scene, so the scene's origin is added to get
            // a screen position.
            areas.push_back(TRect(origin.x + r.x, origin.y + r.y, r.width, r.height));
        }
    }
    if (areas.empty())
        return false;
    // Each rectangle has the same chance whatever its size, so a small button is hit as often as a
    // large picture.
    const TRect& r = areas[std::uniform_int_distribution<size_t>(0, areas.size() - 1)(rng)];
    // The distribution includes both ends, hence the width less one: a graphic at x 100, 40 wide,
    // gives 100 to 139.
    out->x = r.x + std::uniform_int_distribution<int32_t>(0, std::max<int32_t>(0, r.width - 1))(rng);
    out->y = r.y + std::uniform_int_distribution<int32_t>(0, std::max<int32_t>(0, r.height - 1))(rng);
    // A graphic may lie partly off the screen; a point out there is pulled to the nearest edge,
    // even if that takes it out of the graphic.
    out->x = std::clamp<int32_t>(out->x, 0, 639);
    out->y = std::clamp<int32_t>(out->y, 0, 479);
    return true;
}

// Answers for whatever dialog the next input opens: each kind gets one, cancel among them.
void ScriptDialogs(std::mt19937& rng, const std::string& folder) {
    // Answers 0 to n - 1, drawn from the run's one generator, so the choices follow from the seed
    // like all the others.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const int boxes[] = {1, 2, 6, 7};
    std::vector<int> answers;
    // Three answers, so that an input that leads from one message box to another still finds one
    // waiting.
    for (int i = 0; i < 3; ++i)
        answers.push_back(boxes[pick(4)]);
    hh::ScriptMessageBoxAnswers(answers);
    hh::FileDialogScript file;
    switch (pick(5)) {
    case 0:
        break; // cancelled
    case 1:
        file.outcome = host::DialogOutcome::kConfirmed;
        // Only three base names are used, so later rounds save over earlier documents and the open
        // case below often finds one.
        file.paths = {folder + "Scrapbook/soak" + std::to_string(pick(3)) + ".cvb"};
        break;
    case 2:
        file.outcome = host::DialogOutcome::kConfirmed;
        file.paths = {folder + "Scrapbook/soak" + std::to_string(pick(3)) + ".cvf"};
        break;
    case 3:
        // A document saved before, opened again.
        file.outcome = host::DialogOutcome::kConfirmed;
        // The name is drawn without a look at the disk, so it can also be a document that was
        // never saved, which tries the opening of a missing file.
        file.paths = {folder + "Scrapbook/soak" + std::to_string(pick(3)) + (pick(2) ? ".cvb" : ".cvf")};
        file.actions.push_back({hh::FileDialogAction::kSelect, file.paths[0], 0});
        break;
    default:
        file.outcome = host::DialogOutcome::kConfirmed;
        file.paths = {folder + "soak-photo.bmp"};
        file.actions.push_back({hh::FileDialogAction::kSelect, folder + "soak-photo.bmp", 0});
        break;
    }
    // The reset comes first, so that the script set next is the one in force.
    hh::ResetFileDialogs();
    hh::ScriptFileDialog(file);
    hh::ColorDialogScript colour;
    // Half the time the script stays at its default outcome; otherwise a random 24-bit colour is
    // confirmed.
    if (pick(2)) {
        colour.outcome = host::DialogOutcome::kConfirmed;
        colour.colour = uint32_t(rng() & 0xFFFFFF);
    }
    hh::ScriptColorDialog(colour);
    hh::FolderDialogScript chosen;
    hh::ScriptFolderDialog(chosen);
    // Now and then the next save meets a full disk.
    if (pick(12) == 0)
        host::FailNextFileWrite(ENOSPC);
}

// A photograph to import where the sample set has none: a 24-bit BMP, a face-coloured oval on blue.
bool WritePhoto(const std::string& path) {
    constexpr int32_t w = 240, h = 300;
    // BMP rows are padded to a multiple of four bytes. Here 240 * 3 = 720 needs no padding, and
    // the file takes 54 + 720 * 300 = 216054 bytes; a width of 241 would need 723 bytes and get
    // 724.
    const uint32_t row = (w * 3 + 3) & ~3u, size = 54 + row * h;
    std::vector<uint8_t> b(size, 0);
    // Writes the low n bytes of v, lowest first, as BMP headers want them: put(18, 240, 4) stores
    // F0 00 00 00.
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, size, 4);
    // The pixels start right behind the 14-byte file header and the 40-byte info header.
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, w, 4);
    put(22, h, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, row * h, 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The oval is centred at (120, 150), with half axes of 90 and 120 pixels. It is the
            // same upside down, so the bottom-up row order of a BMP does not matter.
            const double dx = (x - w / 2) / 90.0, dy = (y - h / 2) / 120.0;
            const bool face = dx * dx + dy * dy < 1.0;
            uint8_t* p = &b[54 + size_t(y) * row + size_t(x) * 3];
            // The bytes of a pixel go blue, green, red: the face is red 230, green 180, blue 150.
            p[0] = face ? 150 : 200;
            p[1] = face ? 180 : 120;
            p[2] = face ? 230 : 60;
        }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return bool(out);
}

// A crash names where it happened before the process ends with the signal.
void ReportCrash(int signal) {
    void* frames[64];
    const int n = backtrace(frames, 64);
    // Goes out through write and backtrace_symbols_fd instead of printf, because after a crash the
    // heap or the stdio buffers may be damaged or locked.
    const char text[] = "soak: crashed; the stack:\n";
    (void)!write(2, text, sizeof text - 1);
    backtrace_symbols_fd(frames, n, 2);
    // The default action is put back first; otherwise the raise would lead into this handler again
    // instead of ending the process.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

// Ends with 0 if every scene that counts was reached and the engine heap did not keep growing,
// else with 1.
int main(int argc, char** argv) {
    const long seconds = argc > 1 ? std::atol(argv[1]) : 3600;
    // The seed is printed at the start and the end, so a run seeded from the clock can be started
    // again with the same input.
    const unsigned seed =
        argc > 2 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : unsigned(std::time(nullptr));
    std::mt19937 rng(seed);
    for (int s : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE})
        std::signal(s, ReportCrash);
    std::string pattern = (fs::temp_directory_path() / "corvella-soak-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const std::string root = pattern + "/";
    std::string error;
    if (!samplemedia::WriteAll(root, &error)) {
        std::fprintf(stderr, "soak: %s\n", error.c_str());
        return 1;
    }
    if (!WritePhoto(root + "soak-photo.bmp"))
        return 1;
    std::printf("soak: seed %u, %ld s\n", seed, seconds);
    std::fflush(stdout);

    std::map<std::string, long> visits;
    std::vector<unsigned long> heapAtRoundStart;
    std::vector<long> residentAtRoundStart;
    long rounds = 0, events = 0, menuPasses = 0;
    // The clock is read only between rounds, so the last round is played out past this time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        // Each round starts on a fresh backend, while root and the files in it stay.
        hh::Reset();
        // Together with the clearing after each pass, this keeps a screen record from piling up
        // over hours and disturbing the memory samples.
        hh::SetScreenRecording(false);
        bool roundSampled = false;
        {
            // The inner block destroys the replay, and the title with it, before the next round
            // resets the backend.
            e2e::SessionReplay replay({root, ""});
            if (!replay.Start()) {
                std::fprintf(stderr, "soak: the title did not start\n");
                return 1;
            }
            // The state of each scene at the previous pass. A visit counts only when a scene goes
            // from not playing to playing, not on each pass it stays up; a field not seen yet
            // reads as false.
            std::map<std::string, bool> playing;
            // A round ends at a confirmed quit, or after five minutes of virtual time.
            for (long pass = 0; pass < 30000 && !replay.App()->Ended(); ++pass) {
                for (const std::string& field : e2e::SceneFields()) {
                    TScene* scene = e2e::SceneByField(replay.App(), field);
                    const bool now = scene && (scene->GetState() & kScenePlaying);
                    if (now && !playing[field]) {
                        ++visits[field];
                        if (field == "mainMenu") {
                            ++menuPasses;
                            // Only the first menu pass of a round is sampled, so the samples are
                            // all taken at the same point and can be compared.
                            if (!roundSampled) {
                                heapAtRoundStart.push_back(GetMemoryInUse());
                                residentAtRoundStart.push_back(ResidentKilobytes());
                                roundSampled = true;
                            }
                        }
                    }
                    playing[field] = now;
                }
                // Of a hundred passes about 10 click at something visible, 2 click anywhere, 1
                // presses a key, 7 only move the mouse, and the other 80 just let time go by.
                const int dice = std::uniform_int_distribution<int>(0, 99)(rng);
                if (dice < 12) {
                    Target t{};
                    // A random point is used for dice 10 and 11, and also when no visible target
                    // was found.
                    if (dice < 10 ? !VisibleTarget(replay.App(), rng, &t) : true) {
                        t.x = std::uniform_int_distribution<int32_t>(0, 639)(rng);
                        t.y = std::uniform_int_distribution<int32_t>(0, 479)(rng);
                    }
                    // The answers are set before the input, since a dialog may open while Run is
                    // still working.
                    ScriptDialogs(rng, root);
                    hh::MoveMouse(t.x, t.y);
                    // One press in ten uses the second button.
                    hh::PressButton(std::uniform_int_distribution<int>(0, 9)(rng) ? 0x01 : 0x02);
                    replay.Run(30);
                    // Both are released, whichever was pressed.
                    hh::ReleaseButton(0x01);
                    hh::ReleaseButton(0x02);
                    ++events;
                } else if (dice < 13) {
                    const int keys[] = {0x1B, 0x0D, 0x20, 0x25, 0x26, 0x27, 0x28, 0x09, 'Z', 'Q'};
                    ScriptDialogs(rng, root);
                    // Kept in a variable so that the key released is the one pressed. The range 0
                    // to 9 has to match the ten entries above.
                    const int key = keys[std::uniform_int_distribution<int>(0, 9)(rng)];
                    hh::PressKey(key);
                    replay.Run(30);
                    hh::ReleaseKey(key);
                    ++events;
                } else if (dice < 20) {
                    hh::MoveMouse(std::uniform_int_distribution<int32_t>(0, 639)(rng),
                                  std::uniform_int_distribution<int32_t>(0, 479)(rng));
                    ++events;
                }
                replay.Run(10);
                hh::ClearScreenRecord();
            }
        }
        ++rounds;
        if (rounds % 50 == 0) {
            std::printf("soak: %ld rounds, %ld events so far\n", rounds, events);
            std::fflush(stdout);
        }
    }

    std::printf("soak: seed %u: %ld rounds, %ld events, %ld main-menu passes\n", seed, rounds, events,
                menuPasses);
    bool ok = true;
    // A scene that was never visited fails the run, except preloadScene, which is only listed. A
    // run therefore has to be long enough to reach them all.
    for (const std::string& field : e2e::SceneFields()) {
        std::printf("  %-18s %ld visits\n", field.c_str(), visits[field]);
        if (visits[field] == 0 && field != "preloadScene") {
            std::printf("soak: %s was never reached\n", field.c_str());
            ok = false;
        }
    }
    // The first and last rounds' samples, and the range over all of them.
    const size_t samples = heapAtRoundStart.size();
    // Shows the first three and the last three. The test is written as i + 3 >= samples because
    // samples - 3 would wrap around for fewer than three; with ten samples it picks 0 to 2 and 7
    // to 9.
    for (size_t i = 0; i < samples; ++i)
        if (i < 3 || i + 3 >= samples)
            std::printf("  round %zu at the main menu: engine heap %lu bytes, resident %ld kB\n", i + 1,
                        heapAtRoundStart[i], residentAtRoundStart[i]);
    // The extremes are dereferenced, so there has to be at least one sample.
    if (samples > 0)
        std::printf("  engine heap over %zu rounds: %lu to %lu bytes; resident %ld to %ld kB\n", samples,
                    *std::min_element(heapAtRoundStart.begin(), heapAtRoundStart.end()),
                    *std::max_element(heapAtRoundStart.begin(), heapAtRoundStart.end()),
                    *std::min_element(residentAtRoundStart.begin(), residentAtRoundStart.end()),
                    *std::max_element(residentAtRoundStart.begin(), residentAtRoundStart.end()));
    // Growth in every round after the second, and by a tenth overall, is a leak, not noise.
    if (heapAtRoundStart.size() >= 4) {
        // Index 1 is the base, so what the first round sets up for good does not count. Samples of
        // 100, 200, 210 and 225 fail: each is above the one before and 225 is more than 220. With
        // 215 at the end, or one drop in between, the run passes. The resident size is printed but
        // not judged.
        bool growing = true;
        for (size_t i = 2; i < heapAtRoundStart.size(); ++i)
            growing = growing && heapAtRoundStart[i] > heapAtRoundStart[i - 1];
        if (growing && heapAtRoundStart.back() > heapAtRoundStart[1] + heapAtRoundStart[1] / 10) {
            std::printf("soak: the engine heap grows round after round\n");
            ok = false;
        }
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    std::printf("soak: %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}
