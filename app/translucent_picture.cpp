/*
 * Loads 32-bit pictures, shares them between copies of an element through a holder count, and
 * mixes them by alpha into 16-bit pixels. Load either joins the picture of a loaded sibling or
 * reads the file, and Show and Draw call it when the element is not loaded yet. Draw narrows the
 * requested area to the hot rectangle and passes it to Blend, which clips it, locks both buffers
 * and handles it row by row. The row functions have a vector form and a scalar form that must give
 * identical pixels, because one row can pass through both.
 */
#include "app/translucent_picture.h"

#include "engine/core/debug.h"
#include "engine/core/exceptions.h"
#include "engine/core/file.h"
#include "engine/core/media_path.h"
#include "engine/core/scene.h"
#include "engine/display/buffer.h"
#include "engine/display/pixel.h"
#include "engine/display/stage.h"
#include "picturekit/filters.h"
#include "picturekit/gbuffer.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// One loaded picture together with the number of elements holding it. The element that read the
// file starts the count at 1, each sibling that joins adds 1, and ReleasePicture deletes both
// objects when the count reaches 0. The count is a plain long, so holders must not change it from
// several threads at once.
struct GMTranslucentPicture::TShared : THeapObject {
    GBuffer* picture = nullptr;
    long holders = 0;
};

namespace {

// Reads red, green and blue from bits 16, 8 and 0 of the source and drops the alpha in the top
// byte.
inline uint16_t PackPixel(uint32_t p, bool is565) {
    return Pack16(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), is565);
}

// floor(u / 255) for u up to 65535, as the kit's table gives it, without the memory access.
inline uint32_t Div255(uint32_t u) {
    // Callers pass S * a + D * (255 - a) with both colours at most 255, so u stays at or below 255
    // * 255 = 65025. For example 254 gives 255 >> 8 = 0, 255 gives 256 >> 8 = 1, and 65025 gives
    // (65025 + 1 + 254) >> 8 = 255.
    return (u + 1 + (u >> 8)) >> 8;
}

// Brings the destination's channels to 8 bits, mixes there and packs again. Red 255 at alpha 128
// over red 0 sums to 32640, which divides to 128. BlendScalar handles alpha 0 and 255 before
// calling this, so a clear pixel is not unpacked and repacked.
inline uint16_t MixPixel(uint32_t s, uint16_t d, bool is565) {
    const uint32_t a = s >> 24, na = 255 - a;
    const uint32_t db = Widen5(d & 0x1F);
    const uint32_t dg = is565 ? Widen6((d >> 5) & 0x3F) : Widen5((d >> 5) & 0x1F);
    const uint32_t dr = Widen5((d >> (is565 ? 11 : 10)) & 0x1F);
    const uint32_t r = Div255(((s >> 16) & 0xFF) * a + dr * na);
    const uint32_t g = Div255(((s >> 8) & 0xFF) * a + dg * na);
    const uint32_t b = Div255((s & 0xFF) * a + db * na);
    return Pack16(uint8_t(r), uint8_t(g), uint8_t(b), is565);
}

// Besides being the whole blend where SSE2 is not available, this finishes the last pixels of a
// row for the vector form.
template <bool Is565> void BlendScalar(const uint32_t* src, uint16_t* dst, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t s = src[i];
        const uint32_t a = s >> 24;
        if (a == 0)
            continue;
        dst[i] = a == 255 ? PackPixel(s, Is565) : MixPixel(s, dst[i], Is565);
    }
}

#if defined(__SSE2__)
// Eight pixels at a time in 16-bit lanes. S * a + D * (255 - a) stays below 65536, and the
// division by 255 is exact over that range, so every alpha takes one road; clear lanes keep
// their destination pixel whole (the unused top bit of 5-5-5 included).
template <bool Is565> void BlendRowOf(const uint32_t* src, uint16_t* dst, int32_t count) {
    const __m128i byteMask = _mm_set1_epi32(0xFF), alphaMask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i all255 = _mm_set1_epi16(255), one = _mm_set1_epi16(1), five = _mm_set1_epi16(0x1F);
    const __m128i lowThree = _mm_set1_epi16(7), lowTwo = _mm_set1_epi16(3);
    const __m128i topFive = _mm_set1_epi16(0xF8), topSix = _mm_set1_epi16(0xFC);
    int32_t i = 0;
    // Only full groups of eight are handled here, so nothing is read or written beyond count. With
    // 19 pixels the loop covers 16 and leaves 3. Loads and stores are the unaligned kind because a
    // clipped row can start at any pixel.
    for (; i + 8 <= count; i += 8) {
        const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4));
        // Combining pixel k with pixel k + 4 lets one compare of four lanes answer for eight
        // pixels. Skipping such a group also avoids touching the destination.
        const __m128i anyAlpha = _mm_and_si128(_mm_or_si128(s0, s1), alphaMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(anyAlpha, _mm_setzero_si128())) == 0xFFFF)
            continue; // all eight clear
        // Isolates one colour byte per pixel and narrows eight of them into 16-bit lanes. The pack
        // saturates as signed, which changes nothing for values up to 255, and it keeps pixel
        // order, so the lanes line up with the destination pixels in d.
        auto channel = [&](int shift) {
            return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(s0, shift), byteMask),
                                   _mm_and_si128(_mm_srli_epi32(s1, shift), byteMask));
        };
        __m128i r = channel(16), g = channel(8), b = channel(0);
        const __m128i a = _mm_packs_epi32(_mm_srli_epi32(s0, 24), _mm_srli_epi32(s1, 24));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i opaque = _mm_cmpeq_epi16(a, all255);
        // When the whole group is opaque the source channels are already the result, so the mixing
        // is skipped and they go straight to packing.
        if (_mm_movemask_epi8(opaque) != 0xFFFF) {
            const __m128i na = _mm_sub_epi16(all255, a);
            const __m128i db5 = _mm_and_si128(d, five);
            // A 5-bit value v becomes v << 3 with its own low three bits below, so 31 becomes 255
            // and 17 becomes 137. This widening has to agree with Widen5 and Widen6 in the scalar
            // form, or a pixel's colour would depend on its place in the row.
            const __m128i db = _mm_or_si128(_mm_slli_epi16(db5, 3), _mm_and_si128(db5, lowThree));
            __m128i dg, dr;
            if (Is565) {
                const __m128i dg6 = _mm_and_si128(_mm_srli_epi16(d, 5), _mm_set1_epi16(0x3F));
                dg = _mm_or_si128(_mm_slli_epi16(dg6, 2), _mm_and_si128(dg6, lowTwo));
                const __m128i dr5 = _mm_and_si128(_mm_srli_epi16(d, 11), five);
                dr = _mm_or_si128(_mm_slli_epi16(dr5, 3), _mm_and_si128(dr5, lowThree));
            } else {
                const __m128i dg5 = _mm_and_si128(_mm_srli_epi16(d, 5), five);
                dg = _mm_or_si128(_mm_slli_epi16(dg5, 3), _mm_and_si128(dg5, lowThree));
                const __m128i dr5 = _mm_and_si128(_mm_srli_epi16(d, 10), five);
                dr = _mm_or_si128(_mm_slli_epi16(dr5, 3), _mm_and_si128(dr5, lowThree));
            }
            // The same arithmetic as Div255, per lane. Keeping the low 16 bits of each product
            // loses nothing, since the sum is at most 65025 and the rounding terms raise it only
            // to 65280. The right shifts must be logical, as sums above 32767 have the top bit
            // set. An opaque lane in a mixed group has na = 0 and gets its source value back
            // exactly.
            auto mix = [&](__m128i sc, __m128i dc) {
                const __m128i x = _mm_add_epi16(_mm_mullo_epi16(sc, a), _mm_mullo_epi16(dc, na));
                return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
            };
            r = mix(r, dr);
            g = mix(g, dg);
            b = mix(b, db);
        }
        __m128i packed;
        // Masking before the shift keeps the low bits of a channel out of its neighbour. In 5-6-5
        // red 0xF8 << 8 fills bits 15 to 11 and green 0xFC << 3 fills bits 10 to 5; in 5-5-5 both
        // move down, to bits 14 to 10 and 9 to 5.
        if (Is565)
            packed = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(r, topFive), 8),
                                               _mm_slli_epi16(_mm_and_si128(g, topSix), 3)),
                                  _mm_srli_epi16(b, 3));
        else
            packed = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(r, topFive), 7),
                                               _mm_slli_epi16(_mm_and_si128(g, topFive), 2)),
                                  _mm_srli_epi16(b, 3));
        // Picks per lane between the loaded destination and the packed result. Clear pixels can
        // share a group with visible ones, so the early skip above does not cover them.
        const __m128i clear = _mm_cmpeq_epi16(a, _mm_setzero_si128());
        const __m128i out = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, packed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
    // Takes the remaining zero to seven pixels, or the whole row when it is shorter than eight.
    BlendScalar<Is565>(src + i, dst + i, count - i);
}
#else
template <bool Is565> void BlendRowOf(const uint32_t* src, uint16_t* dst, int32_t count) {
    BlendScalar<Is565>(src, dst, count);
}
#endif

// The opaque form: every pixel packed, alpha ignored, in the layout this blend decided on.
void PackRow32To16(const uint32_t* src, uint8_t* dst, int32_t count, bool is565) {
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t v = PackPixel(src[i], is565);
        // The destination is addressed as bytes, so the copy avoids assuming 2-byte alignment.
        std::memcpy(dst + 2 * i, &v, 2);
    }
}

} // namespace

void BlendRow32To16(const uint32_t* src, uint16_t* dst, int32_t count, bool is565) {
    // The pixel layout is chosen once per row here, and the loops are compiled separately for each
    // layout.
    if (is565)
        BlendRowOf<true>(src, dst, count);
    else
        BlendRowOf<false>(src, dst, count);
}

void BlendRow32To16Reference(const uint32_t* src, uint16_t* dst, int32_t count, bool is565) {
    // The table is indexed by the weighted sum itself, which reaches 65025 at most because the two
    // weights add up to 255.
    const uint8_t* table = picturekit::Div255Table();
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t s = src[i];
        const uint32_t a = s >> 24;
        if (a == 0)
            continue;
        if (a == 255) {
            dst[i] = PackPixel(s, is565);
            continue;
        }
        uint8_t d[3];
        Unpack16(dst[i], is565, d); // blue, green, red
        const uint32_t na = 255 - a;
        const uint8_t r = table[((s >> 16) & 0xFF) * a + d[2] * na];
        const uint8_t g = table[((s >> 8) & 0xFF) * a + d[1] * na];
        const uint8_t b = table[(s & 0xFF) * a + d[0] * na];
        dst[i] = Pack16(r, g, b, is565);
    }
}

GMTranslucentPicture::GMTranslucentPicture(const char* file, long x, long y, long flags, TScene* scene,
                                           long tag)
    : VLGraphic(file, flags, scene, tag) {
    MoveTo(x, y);
}

// Nothing is loaded or shared yet. The copy takes the file name and joins the source's group, and
// the sharing happens in Load if a loaded sibling is found by then. A null source gives an element
// without a file.
GMTranslucentPicture::GMTranslucentPicture(GMTranslucentPicture* source, long x, long y, long flags,
                                           TScene* scene, long tag)
    : VLGraphic(source ? source->GetFileName() : nullptr, flags, scene, tag) {
    MoveTo(x, y);
    if (source)
        source->AddToGroup(this);
}

// A visible element is killed while it still holds its picture. The picture is then released
// directly instead of through Unload, so the destructor does not itself run the unload script.
GMTranslucentPicture::~GMTranslucentPicture() {
    if (IsVisible())
        Kill();
    ReleasePicture();
}

bool GMTranslucentPicture::IsType(uint32_t tag) const {
    return tag == FourCC("tPCT") || VLGraphic::IsType(tag);
}

uint32_t GMTranslucentPicture::GetTypeTag() const {
    return FourCC("tPCT");
}

// Gives up this element's share and deletes the picture only for the last holder. Both members are
// cleared first, so a second call, or a call with nothing loaded, does nothing.
void GMTranslucentPicture::ReleasePicture() {
    TShared* shared = fShared;
    fShared = nullptr;
    fPicture = nullptr;
    if (!shared || --shared->holders > 0)
        return;
    delete shared->picture;
    delete shared;
}

// Ends either loaded, with bounds sized to the picture, or unloaded with a diagnostic. A file that
// cannot be found or read, or has the wrong depth, does not throw, so callers must test IsLoaded
// afterwards. A screen that is not 16-bit only brings a warning and the load goes on.
void GMTranslucentPicture::Load() {
    if (gScreenDepth != 2)
        DebugPrintf("GMTranslucentPicture: screen not 16 bit");
    if (IsLoaded())
        return;
    // Joining a loaded sibling avoids reading the file again. The cast gives null for a sibling of
    // another class, which has no TShared to join, and the file is read instead.
    if (auto* sibling = dynamic_cast<GMTranslucentPicture*>(FindLoadedSibling())) {
        ReleasePicture();
        fShared = sibling->fShared;
        if (fShared) {
            ++fShared->holders;
            fPicture = fShared->picture;
        }
        fBounds.width = fPicture ? int32_t(fPicture->GetWidth()) : 0;
        fBounds.height = fPicture ? int32_t(fPicture->GetHeight()) : 0;
        SetState(kMediumLoaded);
        RunScript(kLoadAction);
        return;
    }
    const char* file = GetFileName();
    auto* picture = new GBuffer;
    if (!picture)
        throw VLAllocFailedException(long(sizeof(GBuffer)));
    bool read = false;
    // Only a file that is there is opened: opening a missing one would ask the user about it.
    const char* path =
        file ? FindMediaFile(file, (fFlags & k_FastMedia) ? kLocationFast : kLocationMedia, true) : nullptr;
    if (path) {
        // The search has already produced the final path, so it is opened as given.
        TFile in(path, kLocationAsGiven, 0, FourCC("PLNR"), FourCC("????"));
        read = picture->Load(&in);
    }
    if (!read) {
        if (file)
            DebugPrintf("'%s' GMTranslucentPicture: could not load picture", file);
        else
            DebugPrintf("GMTranslucentPicture: could not load picture");
        delete picture;
        return;
    }
    // HitTest and Blend read the rows as 32-bit pixels with alpha in the top byte; rows of a
    // smaller depth would be overrun.
    if (picture->GetDepth() != 32) {
        if (file)
            DebugPrintf("'%s' GMTranslucentPicture: picture not 32 bit", file);
        else
            DebugPrintf("GMTranslucentPicture: picture not 32 bit");
        delete picture;
        return;
    }
    auto* shared = new TShared;
    if (!shared) {
        delete picture;
        throw VLAllocFailedException(long(sizeof(TShared)));
    }
    shared->picture = picture;
    shared->holders = 1;
    fShared = shared;
    fPicture = picture;
    // The size is known only now, so until the first load the element has a position but no size
    // taken from its picture.
    fBounds.width = int32_t(picture->GetWidth());
    fBounds.height = int32_t(picture->GetHeight());
    // The state is set before the script runs, so a script that acts on this element finds it
    // loaded with its size and picture in place.
    SetState(kMediumLoaded);
    RunScript(kLoadAction);
}

// Drops only this element's share; copies that hold the same picture keep it. The element is taken
// off the screen before the picture is released, and the script runs last, when the picture is no
// longer reachable from here. An element that is not loaded returns at once, so the script runs
// once per load.
void GMTranslucentPicture::Unload() {
    if (!IsLoaded())
        return;
    ClearState(kMediumLoaded);
    if (IsVisible())
        Kill();
    const char* file = GetFileName();
    DebugPrintf("Unloading translucent picture %s", file ? file : "?");
    ReleasePicture();
    RunScript(kUnloadAction);
}

void GMTranslucentPicture::Kill() {
    KillVisible();
}

// Loading comes first because InvalidateBounds needs the size that Load sets. If the load fails
// the element simply stays hidden.
void GMTranslucentPicture::Show() {
    if (IsVisible())
        return;
    if (!IsLoaded())
        Load();
    if (!IsLoaded())
        return;
    InvalidateBounds();
    MarkShown();
}

void GMTranslucentPicture::Hide() {
    HideAndDispose();
}

// Tests from cheap to costly: loaded state, sensitive area, flags, and only then the pixel, for
// which the picture has to be locked.
bool GMTranslucentPicture::HitTest(long x, long y, const TPixel&) {
    if (!IsLoaded() || !fPicture)
        return false;
    if (!InSensitiveArea(x, y))
        return false;
    if (fFlags & (k_Opaque | k_OpaqueHit))
        return true;
    // Turns the point into picture coordinates: with the bounds at 10, x = 12 is column 2. The
    // range check that follows protects the pixel read, whatever the extent of the sensitive area.
    const long px = x - fBounds.x, py = y - fBounds.y;
    if (px < 0 || py < 0 || px >= fPicture->GetWidth() || py >= fPicture->GetHeight())
        return false;
    GBufferLockScope lock(fPicture);
    if (!lock.ok() || !fPicture->GetBits())
        return false;
    // Rows are stepped in bytes by the picture's own stride, and only the column is counted in
    // 32-bit pixels. An alpha of 1 already counts as a hit.
    const auto* row = static_cast<const uint8_t*>(fPicture->GetBits()) + py * fPicture->GetRowBytes();
    return (reinterpret_cast<const uint32_t*>(row)[px] >> 24) != 0;
}

// Loads on demand, so a draw after an unload brings the picture back. If that fails, nothing is
// drawn.
void GMTranslucentPicture::Draw(TBuffer* dest, long dx, long dy, TRect src, TPixel) {
    if (!IsLoaded())
        Load();
    if (!IsLoaded() || !fPicture || !dest)
        return;
    if (!HasHotRect()) {
        Blend(dest, dx, dy, src.x, src.y, src.width, src.height);
        return;
    }
    TRect part;
    src.Intersection(part, fHotRect);
    if (part.width <= 0 || part.height <= 0)
        return;
    // The target moves by as much as the hot rectangle cut from the left and top. With src.x = 0,
    // dx = 100 and a hot rectangle starting at 20, column 20 of the picture still lands at 120.
    Blend(dest, dx + part.x - src.x, dy + part.y - src.y, part.x, part.y, part.width, part.height);
}

void GMTranslucentPicture::Blend(TBuffer* dest, long dx, long dy, long sx, long sy, long w, long h) {
    if (!fPicture || !dest || !dest->HasData() || !fPicture->HasStorage())
        return;
    // 16-bit pixels at a stride narrower than two bytes would run past the rows.
    if (gScreenDepth < 2)
        return;
    // The stage needs its own treatment: its pixels are part of a larger buffer, so positions are
    // shifted by its origin and clipped to its area. With origin 10, width 100 and a buffer 640
    // wide, columns 10 to 109 may be written.
    const bool toStage = gStage && dest == static_cast<TBuffer*>(gStage);
    // The destination's drawable area: the whole buffer, or the stage's area of its composition.
    long minX = 0, minY = 0, maxX = dest->GetWidth(), maxY = dest->GetHeight();
    if (toStage) {
        const TPoint origin = gStage->GetOrigin();
        dx += origin.x;
        dy += origin.y;
        const TPoint size = gStage->GetBufferSize();
        minX = std::max<long>(0, origin.x);
        minY = std::max<long>(0, origin.y);
        maxX = std::min<long>(size.x, long(origin.x) + gStage->GetWidth());
        maxY = std::min<long>(size.y, long(origin.y) + gStage->GetHeight());
    }
    // The part is cut to the picture, then to the destination, moving both corners in step.
    const long pw = fPicture->GetWidth(), ph = fPicture->GetHeight();
    // Picture and destination need one common shift, so the largest overhang is taken and not the
    // sum. With sx = -3, dx = 2, minX = 0 and w = 10 the cut is 3, giving sx = 0, dx = 5 and w =
    // 7.
    const long cutLeft = std::max({0L, -sx, minX - dx});
    const long cutTop = std::max({0L, -sy, minY - dy});
    sx += cutLeft;
    dx += cutLeft;
    w -= cutLeft;
    sy += cutTop;
    dy += cutTop;
    h -= cutTop;
    // The right and bottom limits use the shifted corners, so this must follow the cuts above. A
    // part lying wholly outside ends with a size of zero or less and returns before anything is
    // locked.
    w = std::min({w, pw - sx, maxX - dx});
    h = std::min({h, ph - sy, maxY - dy});
    if (w <= 0 || h <= 0)
        return;

    GBufferLockScope lock(fPicture);
    if (!lock.ok() || !fPicture->GetBits())
        return;
    dest->Lock();
    auto* destBits = static_cast<uint8_t*>(dest->GetBits());
    // Without destination bits the rows are skipped, but the Unlock below still pairs with the
    // Lock.
    if (destBits) {
        const auto* srcRow =
            static_cast<const uint8_t*>(fPicture->GetBits()) + sy * fPicture->GetRowBytes() + sx * 4;
        uint8_t* destRow = destBits + dy * dest->GetRowBytes() + dx * gScreenDepth;
        const long srcStride = fPicture->GetRowBytes(), destStride = dest->GetRowBytes();
        const bool opaque = (fFlags & k_Opaque) != 0;
        const bool is565 = gScreen565;
        for (long row = 0; row < h; ++row, srcRow += srcStride, destRow += destStride) {
            const auto* s = reinterpret_cast<const uint32_t*>(srcRow);
            if (opaque) {
                PackRow32To16(s, destRow, int32_t(w), is565);
            } else if (gScreenDepth == 2) {
                BlendRow32To16(s, reinterpret_cast<uint16_t*>(destRow), int32_t(w), is565);
            } else {
                // Wider screens: 16-bit pixels at the screen's stride, as the element warned.
                for (long i = 0; i < w; ++i) {
                    // Only the first two bytes of each destination pixel are read and written; the
                    // rest of a wider pixel stays as it was. The copy through d also avoids a
                    // 16-bit access at an odd address.
                    uint16_t d;
                    std::memcpy(&d, destRow + i * gScreenDepth, 2);
                    BlendRow32To16(s + i, &d, 1, is565);
                    std::memcpy(destRow + i * gScreenDepth, &d, 2);
                }
            }
        }
    }
    dest->Unlock();
    if (toStage) {
        // By now dx and dy include the stage's origin and the clipping, so the reported area is in
        // the coordinates of the stage's buffer and covers only the clipped part.
        TRect drawn{int32_t(dx), int32_t(dy), int32_t(w), int32_t(h)};
        gStage->AddUpdateRect(&drawn);
    }
}

// Life-cycle actions are tried first and reported as handled with 1; other actions go to the base
// class.
long GMTranslucentPicture::DoAction(TAction action, void* params) {
    if (DoLifeCycleAction(action))
        return 1;
    return VLGraphic::DoAction(action, params);
}
