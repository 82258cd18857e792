/*
 * Renders short animations frame by frame into an in-memory image, encodes them through the movie
 * writer and hands back the encoded bytes; sound goes to FLAC the same way. Movie takes a plan
 * (frame rate, frame count, sound) for the kind, turns the sound into 16-bit samples and gives the
 * writer a callback that paints the frame of a given index. Both encoders write to a path, so
 * their output passes through a scratch file that is removed before the bytes are returned.
 * Failure shows as empty bytes plus a reason, which AddMovie turns into a failed set.
 */
#include "tools/samplemedia/movies.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "tools/moviewriter/movie_writer.h"
#include "tools/samplemedia/folders.h"
#include "tools/samplemedia/sound.h"

namespace samplemedia {

namespace {

// The writer writes files; the set is kept in memory, so each file goes through a scratch file.
Bytes ThroughScratchFile(const char* suffix, const std::function<bool(const std::string&)>& write,
                         std::string* error) {
    // mkstemps replaces the six X's in place and expects them right before the suffix, so it is
    // told the suffix length (4 for ".mov") and leaves the ending alone.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "corvella-media-XXXXXX").string() + suffix;
    const int fd = mkstemps(pattern.data(), int(std::char_traits<char>::length(suffix)));
    if (fd < 0) {
        *error = "cannot make a scratch file for a movie";
        return {};
    }
    close(fd);
    Bytes bytes;
    // When the callback returns false, bytes stays empty and the reason is left to the callback;
    // callers test for emptiness.
    if (write(pattern)) {
        std::ifstream in(pattern, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The error_code form does not throw, so a scratch file that cannot be removed does not cost
    // the caller the bytes.
    std::error_code ec;
    std::filesystem::remove(pattern, ec);
    return bytes;
}

// Clamps before scaling, since a value beyond 16 bits would be mangled by the cast: 1.5 becomes
// 32767, -1 becomes -32767, 0.5 becomes 16384.
std::vector<int16_t> Pcm(const std::vector<float>& samples) {
    std::vector<int16_t> pcm;
    pcm.reserve(samples.size());
    for (float s : samples)
        pcm.push_back(int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767)));
    return pcm;
}

// A rising chime of a few bell notes, mono.
std::vector<float> Chime(double seconds, std::initializer_list<double> notes) {
    std::vector<float> out(size_t(seconds * sound::kRate), 0.0f);
    int i = 0;
    for (double note : notes) {
        // Notes are MIDI numbers: 69 is 440 Hz and 12 more doubles it, so 81 is 880 Hz.
        const double freq = 440.0 * std::pow(2.0, (note - 69) / 12.0);
        // Notes start 0.22 s apart and ring to the end of the buffer, adding up where they
        // overlap.
        const size_t start = size_t(i++ * 0.22 * sound::kRate);
        for (size_t k = start; k < out.size(); ++k) {
            const double t = double(k - start) / sound::kRate;
            // The 4 ms ramp avoids a click at the start. One note stays below 0.25 * 1.3 = 0.325,
            // and 0.22 s later it has decayed to about 0.46 of its level, so the overlapping sum
            // stays below about 0.61 and does not clip.
            out[k] += float(0.25 * std::exp(-t * 3.5) * std::min(1.0, t / 0.004) *
                            (std::sin(2 * M_PI * freq * t) + 0.3 * std::sin(2 * M_PI * 2 * freq * t)));
        }
    }
    // The factor is capped at 1 until the last tenth: of 1000 samples, number 900 still gets 1.0,
    // 950 gets 0.5 and 999 gets 0.01.
    for (size_t k = 0; k < out.size(); ++k) // fade the last tenth out
        out[k] *= float(std::min(1.0, double(out.size() - k) / (out.size() / 10.0)));
    return out;
}

struct Plan {
    int fps, frames;
    std::vector<float> sound;
};

// The chime lasts frames / fps seconds (60 / 15 = 4.0 for the intro), so a change to one needs the
// other changed too. Empty sound means a silent movie.
Plan PlanFor(MovieKind kind) {
    switch (kind) {
    case MovieKind::kLogo:
        return {15, 40, Chime(40 / 15.0, {72, 76, 79, 84})};
    case MovieKind::kIntro:
        return {15, 60, Chime(4.0, {67, 71, 74, 79, 83, 86})};
    case MovieKind::kIdle:
        return {10, 30, {}};
    case MovieKind::kBeauty:
        return {15, 45, Chime(3.0, {76, 79, 83})};
    default:
        return {15, 45, {}};
    }
}

// t runs from 0 up to (frames - 1) / frames and does not reach 1, so a motion with period 1 in t
// loops without showing the same frame twice.
void DrawFrame(MovieKind kind, int index, int frames, Image& img) {
    const double w = img.Width(), h = img.Height(), t = double(index) / frames;
    const double s = std::min(w / 320.0, h / 240.0);
    switch (kind) {
    case MovieKind::kLogo: {
        img.VerticalGradient(0, 0, img.Width(), img.Height(), Rgb(0x22123E), Rgb(0x5A2A78));
        for (int k = 0; k < 8; ++k) {
            const double a = k * M_PI / 4 + t * M_PI;
            const double r = 70 + 10 * std::sin(t * 6 + k);
            img.FillShape(
                Circle(w / 2 + r * std::cos(a), h / 2 - 10 + r * std::sin(a), 6 + 3 * std::sin(t * 9 + k)),
                WithAlpha(Hsl(k * 45, 0.8, 0.7), 220));
        }
        // The title is full size from t = 0.4545 on; at frame 10 of 40, grow is 0.55 and the
        // lettering 22 pixels. The minimum of 8 pixels does not show at frame 0, where the alpha
        // is 0.
        const double grow = std::min(1.0, t * 2.2);
        const int px = std::max(8, int(40 * grow));
        img.DrawTextCentred(w / 2, h / 2 - 10, "Corvella", Serif(px, true),
                            WithAlpha(Rgb(0xFFD36E), int(255 * grow)));
        if (t > 0.55)
            img.DrawTextCentred(w / 2, h / 2 + 34, "makeover studio", Sans(16),
                                WithAlpha(Rgb(0xFFFFFF), int(255 * std::min(1.0, (t - 0.55) * 4))));
        break;
    }
    case MovieKind::kIntro:
    case MovieKind::kBeauty: {
        img.VerticalGradient(0, 0, img.Width(), img.Height(), Rgb(0xFBE3EC), Rgb(0xE07AA8));
        const uint32_t hairs[] = {Rgb(0xE4C06A), Rgb(0x6A3E22), Rgb(0xC04428), Rgb(0x2A221E)};
        // Integer division cuts the movie into four steps, 0 to 3: with 45 frames the hair changes
        // at frames 12, 23 and 34.
        const int step = index * 4 / frames;
        const double scale = h / 330.0;
        face::DrawWithHair(img, w * 0.32 - 132 * scale, 6, scale, Rgb(0xF1C7A4), hairs[step % 4]);
        if (kind == MovieKind::kBeauty) { // the lips change colour
            img.FillShape(Ellipse(w * 0.32, 6 + face::kLipY * scale, 24 * scale, 9 * scale),
                          Hsl(330 + step * 20, 0.7, 0.5));
        }
        for (int k = 0; k < 5; ++k) {
            // fmod keeps the sign of its argument, so 2 * h is added: the lowest value, near t = 1
            // with k = 4, is still about 0.7 * h.
            const double y = std::fmod(h - t * h * 1.5 - k * h / 5 + 2 * h, h);
            img.FillShape(Circle(w * 0.75 + 12 * std::sin(t * 12 + k), y, 4 + k % 3),
                          WithAlpha(Hsl(k * 60, 0.7, 0.7), 200));
        }
        img.DrawTextCentred(w * 0.72, h * 0.2, kind == MovieKind::kIntro ? "New look!" : "Try me!",
                            Sans(int(12 * s + 6), true), Rgb(0x9C2560));
        break;
    }
    case MovieKind::kIdle: {
        img.VerticalGradient(0, 0, img.Width(), img.Height(), Rgb(0x45206B), Rgb(0xC2467E));
        for (int k = 0; k < 9; ++k) { // hearts drift up; the loop closes at the last frame
            // One unit of t moves a heart by exactly one period of h + 40, which brings it back to
            // its place in frame 0. It wraps 20 pixels outside the picture, where the jump is
            // hidden, and the four added periods keep the fmod argument positive.
            const double y = std::fmod(h + 20 - (t + k / 9.0) * (h + 40) + 4 * (h + 40), h + 40) - 20;
            const double x = (k + 0.5) * w / 9 + 6 * std::sin(2 * M_PI * (t + k / 9.0));
            const double r = 5 + k % 3;
            img.FillShape(Union(Union(Circle(x - r * 0.5, y, r * 0.6), Circle(x + r * 0.5, y, r * 0.6)),
                                Polygon({x - r, y + 1, x + r, y + 1, x, y + r * 1.3})),
                          WithAlpha(Hsl(330 + k * 8, 0.8, 0.75), 220));
        }
        img.DrawTextCentred(w / 2, h / 2, "Corvella", Serif(22, true), WithAlpha(Rgb(0xFFE08A), 230));
        break;
    }
    case MovieKind::kFashion: {
        img.VerticalGradient(0, 0, img.Width(), img.Height(), Rgb(0xDDF3F1), Rgb(0x7CC4C0));
        const double cx = w / 2, top = h * 0.18;
        // The hue goes round once and the skirt sways twice per movie, so both end where they
        // began.
        const uint32_t dress = Hsl(t * 360, 0.6, 0.5);
        const double swing = 6 * std::sin(t * 4 * M_PI);
        img.FillShape(Circle(cx, top, h * 0.1), Rgb(0xF1C7A4));
        img.FillShape(Polygon({cx - 10, top + 10, cx + 10, top + 10, cx + 14, top + 35, cx - 14, top + 35}),
                      dress);
        img.FillShape(
            Polygon({cx - 14, top + 33, cx + 14, top + 33, cx + 30 + swing, h - 6, cx - 30 + swing, h - 6}),
            Shade(dress, -0.15));
        break;
    }
    case MovieKind::kTips: {
        img.VerticalGradient(0, 0, img.Width(), img.Height(), Rgb(0xE3F4E3), Rgb(0x98CFA0));
        std::vector<double> pts;
        const double cx = w / 2, cy = h * 0.45, a0 = t * 2 * M_PI;
        for (int k = 0; k < 10; ++k) {
            // Ten points 36 degrees apart, alternating between the outer and the inner radius,
            // make a five-pointed star.
            const double a = a0 + k * M_PI / 5, r = k % 2 ? h * 0.14 : h * 0.34;
            pts.push_back(cx + r * std::cos(a));
            pts.push_back(cy + r * std::sin(a));
        }
        img.FillShape(Polygon(pts), Rgb(0xFFD040));
        img.DrawTextCentred(cx, h * 0.85, "Beauty tip!", Sans(12, true), Rgb(0x1F5E33));
        break;
    }
    }
}

} // namespace

// error must not be null, because ThroughScratchFile writes to it directly.
Bytes Movie(MovieKind kind, int32_t width, int32_t height, std::string* error) {
    const Plan plan = PlanFor(kind);
    MovieSpec spec;
    spec.width = width;
    spec.height = height;
    spec.framesPerSecond = plan.fps;
    spec.frameCount = plan.frames;
    spec.sound = Pcm(plan.sound);
    spec.soundRate = sound::kRate;
    // argb must have room for width * height words. The image is made opaque after drawing,
    // whatever alpha the painters left in it.
    auto draw = [&](int index, uint32_t* argb) {
        Image img(width, height, 0xFF000000);
        DrawFrame(kind, index, plan.frames, img);
        img.MakeOpaque();
        std::copy(img.Pixels().begin(), img.Pixels().end(), argb);
    };
    Bytes bytes = ThroughScratchFile(
        ".mov", [&](const std::string& path) { return WriteMovie(path, spec, draw, error); }, error);
    return bytes;
}

// One failed movie fails the whole set, and WriteSet then writes none of that folder's files.
void AddMovie(FileSet& set, const std::string& name, MovieKind kind, int32_t width, int32_t height) {
    std::string error;
    Bytes bytes = Movie(kind, width, height, &error);
    if (bytes.empty())
        set.Fail("cannot make " + name + (error.empty() ? "" : ": " + error));
    else
        set.Add(name, std::move(bytes));
}

// The samples must already be interleaved for the given channel count; they are clamped by Pcm
// like a movie's sound.
Bytes Flac(const std::vector<float>& samples, int32_t rate, int channels, std::string* error) {
    const std::vector<int16_t> pcm = Pcm(samples);
    return ThroughScratchFile(
        ".flac", [&](const std::string& path) { return WriteFlac(path, pcm, rate, channels, error); }, error);
}

} // namespace samplemedia
