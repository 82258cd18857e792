// The translucent picture's blend into the 16-bit screen: the element's own Blend beside a plain
// per-pixel loop through the divide-by-255 table and pixman doing the same straight-alpha work
// (premultiply, then OVER into r5g6b5 or x1r5g5b5). Sizes: the full stage and a 148 x 107 frame;
// pictures mostly clear, mostly opaque or feathered throughout. Every side's output is compared
// with the element's before any time counts.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/translucent_picture.h"
#include "engine/core/file.h"
#include "engine/core/media_path.h"
#include "engine/core/scene.h"
#include "engine/display/buffer.h"
#include "engine/display/pixel.h"
#include "picturekit/gbuffer.h"
#include "picturekit/planar_export.h"
#include "picturekit/source_set.h"
#include "picturekit/test_pixels.h"

namespace {

using kittest::Rng;

// The values do three jobs: they index kKindName and the cache in Get, and they shift the random
// seed in MakePixels. A new kind therefore needs a name, a wider cache and a longer loop in Cases.
enum Kind { kMostlyClear, kMostlyOpaque, kFeathered };
const char* const kKindName[] = {"mostly clear", "mostly opaque", "feathered"};
struct Size {
    int w, h;
};
const Size kSizes[] = {{640, 480}, {148, 107}};

// Straight pixels of the kind: an ellipse feathered over 6 pixels into clear (small for mostly
// clear, large for mostly opaque), or alpha that runs through every value.
std::vector<uint32_t> MakePixels(Kind kind, int w, int h) {
    Rng rng(uint32_t(17 + kind));
    std::vector<uint32_t> pixels(size_t(w) * h);
    // At 640 x 480 the small ellipse has radii 96 and 72, about 7% of the picture. The large one
    // has 396.8 and 297.6, so it runs past all four sides and leaves just the corners clear.
    const double rx = kind == kMostlyClear ? w * 0.15 : w * 0.62,
                 ry = kind == kMostlyClear ? h * 0.15 : h * 0.62;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t a;
            if (kind == kFeathered) {
                // 7 shares no factor with 256, so a row of 256 pixels or more meets every alpha,
                // and neighbouring pixels never have the same one.
                a = uint32_t(x * 7 + y * 3) % 256;
            } else {
                const double dx = (x - w / 2.0) / rx, dy = (y - h / 2.0) / ry;
                // The distance inside the rim, scaled by the shorter radius and measured in
                // feather widths. With a shorter radius of 72, a point 3 pixels inside along that
                // axis gives 3 / 6 = 0.5, hence alpha 127.
                const double edge = (1.0 - std::sqrt(dx * dx + dy * dy)) * std::min(rx, ry) / 6.0;
                a = edge >= 1.0 ? 255 : edge <= 0.0 ? 0 : uint32_t(edge * 255.0);
            }
            // Clear pixels get random colour too, so a blend that let colour through at alpha 0
            // would show up in the comparison.
            pixels[size_t(y) * w + x] = a << 24 | (rng.Next() & 0xFFFFFF);
        }
    return pixels;
}

// A scratch media folder with the picture as a planar file, read by the element as in the title.
struct MediaFolder {
    std::string root;
    GMSourceSet sources;
    MediaFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvella-blend-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            root = pattern + "/";
        std::filesystem::create_directories(root + "Media");
        SetMediaPath((root + "Media\\").c_str());
    }
    ~MediaFolder() {
        std::error_code ec;
        // The error_code overload reports failure through ec instead of throwing, which a
        // destructor must not do.
        std::filesystem::remove_all(root, ec);
    }
    // The pixels are read as y * w + x, so the vector must hold w * h of them. The name comes back
    // without its folder, the form in which the element is given it.
    std::string Write(const std::string& name, const std::vector<uint32_t>& pixels, int w, int h) {
        GBuffer picture(TRect(0, 0, w, h), 32);
        kittest::Paint(picture, [&](int32_t x, int32_t y) { return pixels[size_t(y) * w + x]; });
        TFile file((root + "Media/" + name).c_str(), kLocationAsGiven, 1, FourCC("PLNR"), FourCC("????"));
        PlanarExport().Export(&picture, &file, nullptr);
        return name;
    }
};

MediaFolder& Folder() {
    static MediaFolder folder;
    return folder;
}

// Premultiplied from straight through a 64 KB table, as a pixman user would.
struct PremultiplyTable {
    std::array<uint8_t, 65536> mul;
    // Adding 127 before dividing rounds to the nearest value: c = 200 at a = 128 gives 25727 / 255
    // = 100. Row 255 returns c unchanged and row 0 is all zero.
    PremultiplyTable() {
        for (int a = 0; a < 256; ++a)
            for (int c = 0; c < 256; ++c)
                mul[size_t(a * 256 + c)] = uint8_t((c * a + 127) / 255);
    }
};
// Filled during static initialization, so building the table never falls inside a timed loop.
const PremultiplyTable kPremultiply;

// The two early returns give what the table would give and just save the lookups. For a mixed
// pixel such as 0x80C86400, alpha 128 turns 200 into 100 and 100 into 50, giving 0x80643200.
inline uint32_t Premultiply(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 255)
        return p;
    if (a == 0)
        return 0;
    const uint8_t* t = &kPremultiply.mul[size_t(a) * 256];
    return a << 24 | uint32_t(t[(p >> 16) & 0xFF]) << 16 | uint32_t(t[(p >> 8) & 0xFF]) << 8 | t[p & 0xFF];
}

// The 8-bit channels of a 16-bit pixel, for comparing outputs that round differently.
void Channels(uint16_t v, bool is565, int out[3]) {
    uint8_t c[3];
    Unpack16(v, is565, c);
    for (int i = 0; i < 3; ++i)
        out[i] = c[i];
}

// One combination of kind, size and layout with the buffers of all three sides. The pixman images
// point straight into pre and pixmanOut, so neither vector may be reallocated once the constructor
// has wrapped it.
struct Case {
    int w, h;
    bool is565;
    std::vector<uint32_t> straight, pre;
    std::vector<uint16_t> background, elementOut, plainOut, pixmanOut;
    std::unique_ptr<TScene> scene;
    GMTranslucentPicture* element = nullptr;
    std::unique_ptr<TBuffer> screen;
    pixman_image_t* source = nullptr;
    pixman_image_t* dest = nullptr;
    std::string mismatch;

    Case(Kind kind, const Size& size, bool layout565) : w(size.w), h(size.h), is565(layout565) {
        gScreenDepth = 2;
        gScreen565 = is565;
        straight = MakePixels(kind, w, h);
        pre.resize(straight.size());
        Rng rng(3);
        background.resize(straight.size());
        for (auto& v : background)
            v = uint16_t(rng.Next());
        // The layout is not part of the name: both layouts write the same pixels, because
        // MakePixels seeds from the kind alone. Sizes are told apart by width, so two sizes of
        // equal width would share a file.
        const std::string name = "blend" + std::to_string(kind) + "_" + std::to_string(w) + ".plr";
        Folder().Write(name, straight, w, h);
        scene = std::make_unique<TScene>();
        element = new GMTranslucentPicture(name.c_str(), 0, 0, 0, scene.get(), 0);
        element->Load();
        screen = std::make_unique<TBuffer>();
        screen->Create(w, h);
        source = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, pre.data(), w * 4);
        pixmanOut = background;
        // pixman takes the stride in bytes but needs a multiple of 4, so w * 2 works for even
        // widths only, such as 148 with its 296 bytes.
        dest = pixman_image_create_bits(is565 ? PIXMAN_r5g6b5 : PIXMAN_x1r5g5b5, w, h,
                                        reinterpret_cast<uint32_t*>(pixmanOut.data()), w * 2);
        Check();
    }
    ~Case() {
        // This releases the image objects alone; the pixels belong to the vectors, which are
        // destroyed after this body.
        pixman_image_unref(source);
        pixman_image_unref(dest);
    }
    Case(const Case&) = delete;
    Case& operator=(const Case&) = delete;

    // Steps by the buffer's own row size in bytes, which need not be w * 2. Callers hold the lock
    // around it.
    uint16_t* ScreenRow(int y) {
        return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(screen->GetBits()) +
                                           y * screen->GetRowBytes());
    }
    void SetScreen(const std::vector<uint16_t>& from) {
        screen->Lock();
        for (int y = 0; y < h; ++y)
            std::memcpy(ScreenRow(y), &from[size_t(y) * w], size_t(w) * 2);
        screen->Unlock();
    }
    // The layout flag is global and each Case sets it for itself, so it is set again here before
    // every blend; otherwise the Case built last would decide the layout.
    void ElementBlend() {
        gScreen565 = is565;
        element->Blend(screen.get(), 0, 0, 0, 0, w, h);
    }
    void PlainBlend() {
        for (int y = 0; y < h; ++y)
            BlendRow32To16Reference(&straight[size_t(y) * w], &plainOut[size_t(y) * w], w, is565);
    }
    void PixmanBlend() {
        // Premultiplying is part of the timed work, since the other two sides also start from
        // straight pixels.
        for (size_t i = 0; i < straight.size(); ++i)
            pre[i] = Premultiply(straight[i]);
        pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, dest, 0, 0, 0, 0, 0, 0, w, h);
    }

    // The element must equal the plain loop exactly; pixman rounds in premultiplied form, so a
    // channel may differ by one step of its 5 or 6 bits.
    void Check() {
        // A non-empty mismatch makes the three benchmarks skip this case with that text as the
        // error, so no time is reported for it.
        if (!element->IsLoaded()) {
            mismatch = "the element did not load its picture";
            return;
        }
        SetScreen(background);
        ElementBlend();
        elementOut.resize(background.size());
        screen->Lock();
        for (int y = 0; y < h; ++y)
            std::memcpy(&elementOut[size_t(y) * w], ScreenRow(y), size_t(w) * 2);
        screen->Unlock();
        plainOut = background;
        PlainBlend();
        // The sizes are equal, so the copy reuses the vector's storage and dest still points at
        // the right pixels.
        pixmanOut = background;
        PixmanBlend();
        if (elementOut != plainOut) {
            mismatch = "the element and the plain loop differ";
            return;
        }
        int worst = 0;
        for (size_t i = 0; i < elementOut.size(); ++i) {
            int a[3], b[3];
            Channels(elementOut[i], is565, a);
            Channels(pixmanOut[i], is565, b);
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(a[c] - b[c]));
        }
        // One step of a 5-bit channel is 8 or 9 once widened to 8 bits.
        if (worst > 9)
            mismatch = "pixman differs by up to " + std::to_string(worst);
    }
};

// Layout 0 is 565 and 1 is 555. The library may call a benchmark function several times while it
// settles the iteration count, so a Case is built and checked once, before the timed loop, and
// then shared by all three benchmarks.
Case& Get(int kind, int size, int layout) {
    static std::unique_ptr<Case> cases[3][2][2];
    auto& c = cases[kind][size][layout];
    if (!c)
        c = std::make_unique<Case>(Kind(kind), kSizes[size], layout == 0);
    return *c;
}

void Label(benchmark::State& state, const Case& c) {
    state.SetLabel(std::string(kKindName[state.range(0)]) + " " + std::to_string(c.w) + "x" +
                   std::to_string(c.h) + (c.is565 ? " 565" : " 555"));
    // Items are pixels, so the reported rate is pixels per second; one pass over the full stage
    // counts 307200. The count is widened to 64 bits before it is multiplied.
    state.SetItemsProcessed(state.iterations() * int64_t(c.w) * c.h);
}

void BM_Element(benchmark::State& state) {
    Case& c = Get(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    if (!c.mismatch.empty())
        return state.SkipWithError(c.mismatch.c_str());
    // The screen is not refilled between passes: each blends over the result of the last, as in
    // the other two benchmarks, so the time holds no copying of the background.
    for (auto _ : state) {
        c.ElementBlend();
        benchmark::ClobberMemory();
    }
    Label(state, c);
}

void BM_Pixman(benchmark::State& state) {
    Case& c = Get(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    if (!c.mismatch.empty())
        return state.SkipWithError(c.mismatch.c_str());
    for (auto _ : state) {
        c.PixmanBlend();
        // Makes the compiler treat the written pixels as observed, so it cannot drop or merge the
        // blends.
        benchmark::ClobberMemory();
    }
    Label(state, c);
}

void BM_Plain(benchmark::State& state) {
    Case& c = Get(int(state.range(0)), int(state.range(1)), int(state.range(2)));
    if (!c.mismatch.empty())
        return state.SkipWithError(c.mismatch.c_str());
    for (auto _ : state) {
        c.PlainBlend();
        benchmark::ClobberMemory();
    }
    Label(state, c);
}

// The order of the three arguments must match range(0), range(1) and range(2) as the benchmarks
// pass them to Get. Each benchmark gets 12 combinations.
void Cases(benchmark::internal::Benchmark* b) {
    for (int layout = 0; layout < 2; ++layout)
        for (int size = 0; size < 2; ++size)
            for (int kind = 0; kind < 3; ++kind)
                b->Args({kind, size, layout});
}

BENCHMARK(BM_Element)->Apply(Cases)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Pixman)->Apply(Cases)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Plain)->Apply(Cases)->Unit(benchmark::kMicrosecond);

} // namespace
