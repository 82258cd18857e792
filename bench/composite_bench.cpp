// Compositing the twelve-layer face picture: the kit's layer manager beside a plain reference
// loop, pixman doing the same straight-alpha work (premultiply in a vector loop, OVER,
// unpremultiply), pixman's OVER alone on layers premultiplied beforehand, and memcpy.
// Every contender's output is compared with the kit's before any time counts.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <emmintrin.h>
#include <memory>
#include <vector>

#include "picturekit/filters.h"
#include "picturekit/picture.h"
#include "picturekit/rect_utils.h"
#include "picturekit/test_pixels.h"

namespace {

constexpr int kW = 640, kH = 480;

using kittest::Rng;

// Steps by the buffer's own row size, which need not be width * 4. Callers hold the buffer between
// BeginDraw and EndDraw or Lock and Unlock while they use the pointer.
uint32_t* RowOf(GBuffer& b, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(b.GetBits()) + int64_t(y) * b.GetRowBytes());
}

struct LayerShape {
    TRect where;
    int cx, cy, rx, ry; // the opaque ellipse inside, local coordinates
};

// The face picture: an opaque backdrop (copy) and eleven "over" layers, each an opaque ellipse
// feathered over 6 pixels into clear, or random alpha throughout.
struct FacePicture {
    GMPicture picture{TRect(0, 0, kW, kH)};
    // In drawing order, bottom first; the plain loop and the pixman side both walk this list
    // instead of asking the manager.
    std::vector<GMBufferLayer*> layers;

    explicit FacePicture(bool random) {
        // Fixed seeds, so a scene has the same pixels on each run.
        Rng rng(random ? 99 : 12);
        LayerManager& m = picture.GetLayerManager();
        const LayerShape shapes[12] = {
            {{0, 0, kW, kH}, 0, 0, 0, 0},
            {{0, 0, kW, kH}, 320, 240, 150, 200},
            {{0, 0, kW, kH}, 320, 300, 120, 160},
            {{0, 0, kW, kH}, 320, 420, 90, 50},
            {{0, 0, kW, kH}, 250, 210, 40, 20},
            {{0, 0, kW, kH}, 390, 210, 40, 20},
            {{0, 0, kW, kH}, 250, 300, 50, 40},
            {{0, 0, kW, kH}, 390, 300, 50, 40},
            {{170, 10, 300, 250}, 150, 100, 150, 110},
            {{120, 0, 400, 140}, 200, 70, 200, 60},
            {{200, 170, 240, 90}, 120, 45, 115, 40},
            {{0, 0, kW, kH}, 320, 480, 300, 80},
        };
        for (int i = 0; i < 12; ++i) {
            const LayerShape& s = shapes[i];
            auto* l = new GMBufferLayer(&m, "layer", 10 + i, i == 0 ? kBlendCopy : kBlendOver, false);
            l->SetDepth(i);
            GBuffer b(TRect(0, 0, s.where.width, s.where.height), 32);
            b.BeginDraw();
            for (int y = 0; y < s.where.height; ++y) {
                uint32_t* row = RowOf(b, y);
                for (int x = 0; x < s.where.width; ++x) {
                    // Clear pixels get a random colour too, so a blend that lets colour through at
                    // alpha 0 shows up in the comparison.
                    uint32_t rgb = rng.Next() & 0xFFFFFF;
                    uint32_t a;
                    // The backdrop is settled before any division, since its radii are 0.
                    if (i == 0) {
                        a = 255;
                    } else if (random) {
                        a = rng.Next() & 0xFF;
                    } else {
                        double dx = double(x - s.cx) / s.rx, dy = double(y - s.cy) / s.ry;
                        // edge is the depth inside the ellipse in units of the 6-pixel feather,
                        // measured along the shorter radius. For layer 1 at (467, 240) the
                        // distance is 147 / 150 = 0.98, so edge is 0.02 * 150 / 6 = 0.5 and alpha
                        // 127. Along the longer radius, 200, the feather widens to 8 pixels.
                        double edge = (1.0 - std::sqrt(dx * dx + dy * dy)) * std::min(s.rx, s.ry) / 6.0;
                        a = edge >= 1.0 ? 255 : edge <= 0.0 ? 0 : uint32_t(edge * 255.0);
                    }
                    row[x] = a << 24 | rgb;
                }
            }
            b.EndDraw();
            l->SetBuffer(&b);
            l->SetPosition(TPoint{s.where.x, s.where.y});
            m.AddLayer(l);
            l->Show();
            layers.push_back(l);
        }
    }

    // Composes into the picture's own buffer, unlike DrawPlain, so the two results can be held
    // side by side.
    void DrawKit(const TRect& area) { picture.Redraw(area); }

    // The reference: the plain per-pixel formula over the same layers, into dest.
    void DrawPlain(GBuffer& dest, const TRect& area) {
        // Nothing is cleared first: the bottom layer is an opaque copy over the whole picture and
        // overwrites whatever an earlier draw left in the area.
        dest.BeginDraw();
        for (GMBufferLayer* l : layers) {
            GBuffer* src = l->GetBuffer();
            TPoint p;
            l->GetPosition(p);
            // The area in the layer's own coordinates, which may start outside it. For the layer
            // at (170, 10) and the full picture it starts at (-170, -10); clipping both rectangles
            // together leaves (0, 0, 300, 250) in the layer and (170, 10, 300, 250) in the
            // destination.
            TRect s(area.x - p.x, area.y - p.y, area.width, area.height), d = area, sb, db;
            src->GetBounds(sb);
            dest.GetBounds(db);
            ClipRectPair(sb, s, db, d);
            if (s.width <= 0 || s.height <= 0)
                continue;
            // Locked only after the empty case has been skipped, so each Lock meets its Unlock.
            src->Lock();
            for (int y = 0; y < d.height; ++y) {
                uint32_t* out = RowOf(dest, d.y + y) + d.x;
                const uint32_t* in = RowOf(*src, s.y + y) + s.x;
                if (l->GetBlendMode() == kBlendCopy)
                    std::memcpy(out, in, size_t(d.width) * 4);
                else
                    picturekit::OverRowReference(out, in, d.width);
            }
            src->Unlock();
        }
        dest.EndDraw();
    }
};

// Straight to premultiplied and back through 64 KB tables, as a pixman user would.
struct AlphaTables {
    // Indexed by alpha * 256 + channel, so all channels of a pixel share one run of 256 entries.
    std::array<uint8_t, 65536> mul, div;
    AlphaTables() {
        for (int a = 0; a < 256; ++a)
            for (int c = 0; c < 256; ++c) {
                // Rounds to the nearest: channel 200 at alpha 128 gives (25600 + 127) / 255 = 100.
                mul[size_t(a * 256 + c)] = uint8_t((c * a + 127) / 255);
                // The way back isn't exact: 100 at alpha 128 gives (25500 + 64) / 128 = 199, not
                // 200. The table also covers channels above their alpha, which the cap keeps at
                // 255, and alpha 0, which must not be divided by.
                div[size_t(a * 256 + c)] = a == 0 ? 0 : uint8_t(std::min(255, (c * 255 + a / 2) / a));
            }
    }
};
// Built before main, and so before the first scene, which is made inside a benchmark.
const AlphaTables kTables;

inline uint32_t Premultiply(uint32_t p) {
    uint32_t a = p >> 24;
    // The two shortcuts return what the table would: alpha 255 leaves a channel unchanged and
    // alpha 0 makes it 0.
    if (a == 255)
        return p;
    if (a == 0)
        return 0;
    const uint8_t* t = &kTables.mul[size_t(a) * 256];
    return a << 24 | uint32_t(t[(p >> 16) & 0xFF]) << 16 | uint32_t(t[(p >> 8) & 0xFF]) << 8 | t[p & 0xFF];
}

inline uint32_t Unpremultiply(uint32_t p) {
    uint32_t a = p >> 24;
    // A clear pixel has no colour to recover and is returned as it stands.
    if (a == 255 || a == 0)
        return p;
    const uint8_t* t = &kTables.div[size_t(a) * 256];
    return a << 24 | uint32_t(t[(p >> 16) & 0xFF]) << 16 | uint32_t(t[(p >> 8) & 0xFF]) << 8 | t[p & 0xFF];
}

// Premultiplies count pixels, four at a time: (c * a + 127) / 255 per channel in 16-bit lanes,
// with x / 255 as (x + 1 + (x >> 8)) >> 8, exact below 65535. The same values as Premultiply.
void PremultiplyRow(uint32_t* out, const uint32_t* in, size_t count) {
    const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16(127), one = _mm_set1_epi16(1);
    // The arguments run from the highest lane down, so the 255s sit in lanes 3 and 7, the alphas
    // of the two pixels in a half.
    const __m128i alphaOnly = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    size_t i = 0;
    auto half = [&](__m128i p) {
        // Spreads each pixel's alpha over its four lanes.
        __m128i a =
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        // Alpha itself is multiplied by 255, which gives it back.
        a = _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi16(alphaOnly, _mm_set1_epi16(255)), a), alphaOnly);
        // The largest sum is 255 * 255 + 127 = 65152, which still fits an unsigned 16-bit lane.
        __m128i x = _mm_add_epi16(_mm_mullo_epi16(p, a), round);
        // For channel 200 at alpha 128, x is 25727 and x >> 8 is 100, so (25727 + 1 + 100) >> 8 =
        // 100, as in the table. The shifts must be logical, since x can exceed 32767.
        return _mm_srli_epi16(_mm_add_epi16(x, _mm_add_epi16(one, _mm_srli_epi16(x, 8))), 8);
    };
    for (; i + 4 <= count; i += 4) {
        // Unaligned loads and stores, because a clipped row may start at any pixel.
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // Interleaving with zero widens bytes to 16 bits, two pixels to each half.
        __m128i lo = half(_mm_unpacklo_epi8(p, zero)), hi = half(_mm_unpackhi_epi8(p, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    // The last one to three pixels go through the table, which gives the same values.
    for (; i < count; ++i)
        out[i] = Premultiply(in[i]);
}

// Holds the same layers as plain arrays wrapped in pixman images. pixman doesn't copy the pixels
// it is given, so pre and dest must keep their storage for as long as their images live.
struct PixmanSide {
    struct Layer {
        std::vector<uint32_t> straight, pre;
        pixman_image_t* image = nullptr;
        TRect where;
        bool copy = false;
    };
    std::vector<Layer> layers;
    std::vector<uint32_t> dest = std::vector<uint32_t>(size_t(kW) * kH);
    pixman_image_t* destImage = nullptr;

    explicit PixmanSide(FacePicture& face) {
        layers.resize(face.layers.size());
        for (size_t i = 0; i < face.layers.size(); ++i) {
            GMBufferLayer* l = face.layers[i];
            Layer& out = layers[i];
            GBuffer* b = l->GetBuffer();
            TPoint p;
            l->GetPosition(p);
            out.where = TRect(p.x, p.y, int32_t(b->GetWidth()), int32_t(b->GetHeight()));
            out.copy = l->GetBlendMode() == kBlendCopy;
            out.straight.resize(size_t(out.where.width) * out.where.height);
            // Only sized here; Draw fills in the premultiplied pixels for the area it is asked
            // for.
            out.pre.resize(out.straight.size());
            b->Lock();
            for (int y = 0; y < out.where.height; ++y)
                std::memcpy(&out.straight[size_t(y) * out.where.width], RowOf(*b, y),
                            size_t(out.where.width) * 4);
            b->Unlock();
            out.image = pixman_image_create_bits(PIXMAN_a8r8g8b8, out.where.width, out.where.height,
                                                 out.pre.data(), out.where.width * 4);
        }
        destImage = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, dest.data(), kW * 4);
    }
    // The body runs before the members are destroyed, so the images go before the arrays they
    // point at.
    ~PixmanSide() {
        for (Layer& l : layers)
            pixman_image_unref(l.image);
        pixman_image_unref(destImage);
    }

    void Draw(const TRect& area) {
        for (Layer& l : layers) {
            TRect s(area.x - l.where.x, area.y - l.where.y, area.width, area.height), d = area;
            ClipRectPair(TRect(0, 0, l.where.width, l.where.height), s, TRect(0, 0, kW, kH), d);
            if (s.width <= 0 || s.height <= 0)
                continue;
            // Premultiplies just the clipped part, on each call, so the conversion counts towards
            // the time and a small area costs little.
            for (int y = 0; y < s.height; ++y) {
                size_t at = size_t(s.y + y) * l.where.width + size_t(s.x);
                PremultiplyRow(&l.pre[at], &l.straight[at], size_t(s.width));
            }
            pixman_image_composite32(l.copy ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, l.image, nullptr, destImage,
                                     s.x, s.y, 0, 0, d.x, d.y, d.width, d.height);
        }
        // Turns the result back to straight alpha in place. The next draw may still start on it,
        // since the bottom layer replaces the area. Over the opaque backdrop alpha stays 255, so
        // Unpremultiply returns at its first test.
        TRect d;
        TRect(0, 0, kW, kH).Intersection(d, area);
        for (int y = 0; y < d.height; ++y) {
            uint32_t* row = &dest[size_t(d.y + y) * kW + size_t(d.x)];
            for (int x = 0; x < d.width; ++x)
                row[x] = Unpremultiply(row[x]);
        }
    }
};

// pixman's OVER alone: the layers premultiplied once beforehand, the destination left premultiplied.
void PixmanOverOnly(PixmanSide& side, const TRect& area) {
    // Reads the premultiplied pixels that an earlier full Draw left in each layer; the scene's
    // check has made that draw.
    for (PixmanSide::Layer& l : side.layers) {
        TRect s(area.x - l.where.x, area.y - l.where.y, area.width, area.height), d = area;
        ClipRectPair(TRect(0, 0, l.where.width, l.where.height), s, TRect(0, 0, kW, kH), d);
        if (s.width <= 0 || s.height <= 0)
            continue;
        pixman_image_composite32(l.copy ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, l.image, nullptr, side.destImage,
                                 s.x, s.y, 0, 0, d.x, d.y, d.width, d.height);
    }
}

// face is declared before pixman, which copies its layers during construction.
struct Scene {
    FacePicture face;
    PixmanSide pixman;
    GBuffer plain{TRect(0, 0, kW, kH), 32};
    std::vector<TRect> dirty;
    // Empty if the check passed. The kit and pixman benchmarks look here first and skip with this
    // text instead of timing a wrong result.
    std::string mismatch;

    explicit Scene(bool random) : face(random), pixman(face) {
        Rng rng(5);
        for (int i = 0; i < 64; ++i) {
            // Sides run from 16 to 64, and the position is taken below kW - w and kH - h, so each
            // rectangle lies inside the picture: a width of 64 gives x from 0 to 575.
            int w = 16 + int(rng.Next() % 49), h = 16 + int(rng.Next() % 49);
            dirty.push_back(TRect(int(rng.Next() % (kW - w)), int(rng.Next() % (kH - h)), w, h));
        }
        Check();
    }

    // The kit must equal the reference exactly. pixman rounds in premultiplied form while the kit
    // truncates straight values, so each layer may move a channel by one: at most one unit per
    // layer anywhere, and well under one on average.
    void Check() {
        const TRect all(0, 0, kW, kH);
        // Compares the vector and table versions on each layer's real pixels, before anything is
        // composed from them.
        for (PixmanSide::Layer& l : pixman.layers) {
            std::vector<uint32_t> vec(l.straight.size());
            PremultiplyRow(vec.data(), l.straight.data(), vec.size());
            for (size_t i = 0; i < vec.size() && mismatch.empty(); ++i)
                if (vec[i] != Premultiply(l.straight[i]))
                    mismatch = "the vector premultiply differs from the table";
        }
        face.DrawKit(all);
        face.DrawPlain(plain, all);
        pixman.Draw(all);
        // OVER alone on the layers premultiplied by the full run gives the same premultiplied
        // picture, which unpremultiplies to the full run's result.
        std::vector<uint32_t> full = pixman.dest;
        PixmanOverOnly(pixman, all);
        for (size_t i = 0; i < full.size() && mismatch.empty(); ++i)
            if (Unpremultiply(pixman.dest[i]) != full[i])
                mismatch = "pixman's OVER alone differs from its full run";
        // Puts the straight result back for the comparison below. The sizes are equal, so the
        // assignment copies into the storage that destImage points at; a swap or move would part
        // the image from the vector.
        pixman.dest = full;
        GBuffer& kit = *face.picture.GetBuffer();
        kit.Lock();
        plain.Lock();
        int worst = 0;
        double total = 0;
        for (int y = 0; y < kH && mismatch.empty(); ++y)
            for (int x = 0; x < kW; ++x) {
                uint32_t k = RowOf(kit, y)[x], p = RowOf(plain, y)[x], q = pixman.dest[size_t(y) * kW + x];
                if (k != p) {
                    mismatch = "kit and plain loop differ";
                    // Leaves only the inner loop; the outer one ends because mismatch is no longer
                    // empty.
                    break;
                }
                // Covers all four bytes, alpha included, which is why the mean divides by 4 per
                // pixel.
                for (int sh = 0; sh < 32; sh += 8) {
                    int diff = std::abs(int((k >> sh) & 0xFF) - int((q >> sh) & 0xFF));
                    worst = std::max(worst, diff);
                    total += diff;
                }
            }
        kit.Unlock();
        plain.Unlock();
        const double mean = total / (double(kW) * kH * 4);
        // The number of layers, 12, is the most a channel may differ.
        if (mismatch.empty() && (worst > int(face.layers.size()) || mean > 1.0))
            mismatch = "pixman differs by up to " + std::to_string(worst);
    }
};

// The scene with the feathered ellipses. It is built and checked on first use, which happens
// before the timed loop.
Scene& Opaque() {
    static Scene s(false);
    return s;
}
Scene& Random() {
    static Scene s(true);
    return s;
}
Scene& Get(int which) {
    return which ? Random() : Opaque();
}

// The order must match Get: 0 feathered, 1 random.
const char* kCase[] = {"feathered", "random"};

void BM_KitFull(benchmark::State& state) {
    Scene& s = Get(int(state.range(0)));
    if (!s.mismatch.empty())
        return state.SkipWithError(s.mismatch.c_str());
    for (auto _ : state)
        s.face.DrawKit(TRect(0, 0, kW, kH));
    state.SetLabel(kCase[state.range(0)]);
    // Counts twelve full-size layers, though three are smaller, so the rate is nominal but comes
    // from the same count for each contender.
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH * 12);
}

void BM_PlainFull(benchmark::State& state) {
    Scene& s = Get(int(state.range(0)));
    for (auto _ : state)
        s.face.DrawPlain(s.plain, TRect(0, 0, kW, kH));
    state.SetLabel(kCase[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH * 12);
}

void BM_PixmanFull(benchmark::State& state) {
    Scene& s = Get(int(state.range(0)));
    if (!s.mismatch.empty())
        return state.SkipWithError(s.mismatch.c_str());
    for (auto _ : state)
        s.pixman.Draw(TRect(0, 0, kW, kH));
    state.SetLabel(kCase[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH * 12);
}

void BM_PixmanOverOnlyFull(benchmark::State& state) {
    Scene& s = Get(int(state.range(0)));
    if (!s.mismatch.empty())
        return state.SkipWithError(s.mismatch.c_str());
    for (auto _ : state)
        PixmanOverOnly(s.pixman, TRect(0, 0, kW, kH));
    state.SetLabel(kCase[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH * 12);
}
void BM_MemcpyFull(benchmark::State& state) {
    Scene& s = Get(0);
    // A lower bound: each layer goes to the start of dest, without regard to its position, and a
    // smaller layer copies fewer bytes. This overwrites pixman's destination, which does no harm,
    // as the pixman draws begin with the opaque copy.
    for (auto _ : state)
        for (auto& l : s.pixman.layers)
            benchmark::DoNotOptimize(std::memcpy(s.pixman.dest.data(), l.straight.data(),
                                                 std::min(l.straight.size(), s.pixman.dest.size()) * 4));
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH * 12);
}

void BM_KitDirty(benchmark::State& state) {
    Scene& s = Get(int(state.range(0)));
    if (!s.mismatch.empty())
        return state.SkipWithError(s.mismatch.c_str());
    // One round redraws all 64 rectangles, so the time shown is for the whole set.
    for (auto _ : state)
        for (const TRect& r : s.dirty)
            s.face.DrawKit(r);
    state.SetLabel(kCase[state.range(0)]);
}

void BM_PlainDirty(benchmark::State& state) {
    Scene& s = Get(int(state.range(0)));
    for (auto _ : state)
        for (const TRect& r : s.dirty)
            s.face.DrawPlain(s.plain, r);
    state.SetLabel(kCase[state.range(0)]);
}

void BM_PixmanDirty(benchmark::State& state) {
    Scene& s = Get(int(state.range(0)));
    if (!s.mismatch.empty())
        return state.SkipWithError(s.mismatch.c_str());
    // Here pixman premultiplies only the pixels under each rectangle, so the set-up cost of many
    // small calls weighs more than in the full run.
    for (auto _ : state)
        for (const TRect& r : s.dirty)
            s.pixman.Draw(r);
    state.SetLabel(kCase[state.range(0)]);
}

BENCHMARK(BM_KitFull)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanFull)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanOverOnlyFull)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFull)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KitDirty)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanDirty)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainDirty)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
