/*
 * Runs a movie as a picture in a scene. Load takes a target buffer and then a player from two
 * tables, by the file's extension and the flags, and opens the file. Play starts the player, Idle
 * follows its position, moves and redraws the picture, and Finished ends the run, whether the
 * movie ran out or Stop was called. The element owns fPlayer and deletes it on unload.
 * DrawMovieFrame stands apart from the element: it converts one frame into a target for the
 * players.
 */
#include "engine/media/movie.h"

#include "engine/core/debug.h"
#include "engine/core/exceptions.h"
#include "engine/core/media_path.h"
#include "engine/core/scene.h"
#include "engine/display/buffer.h"
#include "engine/display/dd_buffer.h"
#include "engine/display/palette.h"
#include "engine/display/palette_buffer.h"
#include "engine/display/sprite.h"
#include "engine/display/stage.h"
#include "engine/display/window.h"
#include "engine/media/avi_movie.h"
#include "engine/media/mci_movie.h"
#include "engine/media/qt_movie.h"
#include "host/movie.h"

#include <cstring>

namespace {

// Passes a new object through, or throws with the object's size in bytes when the pointer is null,
// so the makers below need no test of their own.
template <class T> T* Made(T* object) {
    if (!object)
        throw VLAllocFailedException(long(sizeof(T)));
    return object;
}

bool EndsWithNoCase(const char* name, const char* tail) {
    const size_t n = std::strlen(name), t = std::strlen(tail);
    // The length test keeps the pointer inside the name: "a.mov" is compared from index 1 (5 - 4),
    // while "qt" is shorter than ".qt" and fails at once.
    return n >= t && strcasecmp(name + n - t, tail) == 0;
}

TBuffer* GivenStagePalette(TSystemBuffer* buffer) {
    if (gStage)
        buffer->SetPalette(gStage->GetPalette());
    return buffer;
}

// What each kind of file plays in, by its flags: the first row that matches makes the target and
// the player. k_MCI is tested before k_Direct for the target and after it for the player.
enum class Kind { kQuickTime, kAVI };
// One struct serves both tables: a row of kTargets leaves player null and a row of kPlayers leaves
// target null, so a row may be called only through its own table's pointer.
struct PlayerRow {
    Kind kind;
    uint32_t flag; // 0: any flags
    TBuffer* (*target)(VLMovie& movie, const TRect& bounds);
    TBaseMovie* (*player)(TBuffer* target, const TRect& bounds, uint32_t flags);
};

TBuffer* PlainTarget(VLMovie&, const TRect&) {
    return Made(new TBuffer);
}
TBuffer* QuickTimeTarget(VLMovie&, const TRect&) {
    // On an 8-bit screen or without a display device, a facade; else a palette buffer.
    if (gScreenDepth == 1 || !gUseDirectDraw)
        return GivenStagePalette(Made(new TCommonBuffer));
    return GivenStagePalette(Made(new TPaletteBuffer));
}
TBuffer* CommonTarget(VLMovie&, const TRect&) {
    return GivenStagePalette(Made(new TCommonBuffer));
}
TBuffer* ChildWindowTarget(VLMovie&, const TRect& bounds) {
    TWindow* stageWindow = gStage ? gStage->GetWindow() : nullptr;
    TPoint origin = gStage ? gStage->GetOrigin() : TPoint{};
    // The bounds are relative to the stage, so its origin is added to get a place in the stage's
    // window. The size of 100 by 100 is provisional: TMCIMovie::Open sets the movie's own.
    auto* child = Made(new TChildWin(stageWindow, long(kWS_CHILD), "", bounds.x + origin.x,
                                     bounds.y + origin.y, 100, 100, 0));
    return GivenStagePalette(child);
}

TBaseMovie* DirectQuickTime(TBuffer*, const TRect& bounds, uint32_t) {
    TWindow* window = gStage ? gStage->GetWindow() : nullptr;
    return Made(new TQTMovie(window, bounds.x, bounds.y, true));
}
TBaseMovie* BufferedQuickTime(TBuffer* target, const TRect&, uint32_t) {
    return Made(new TQTMovie(target, 0, 0, false));
}
TBaseMovie* MciPlayer(TBuffer* target, const TRect&, uint32_t) {
    // The cast relies on the k_MCI row of kTargets, which makes a TChildWin for the same flags. An
    // override of CreateTargetBuffer has to keep to that.
    return Made(new TMCIMovie(static_cast<TChildWin*>(target)));
}
TBaseMovie* DirectAvi(TBuffer* target, const TRect& bounds, uint32_t) {
    TWindow* window = gStage ? gStage->GetWindow() : nullptr;
    return Made(new TDirectMovie(target, window, bounds.x, bounds.y));
}
TBaseMovie* BufferedAvi(TBuffer* target, const TRect&, uint32_t) {
    return Made(new TMovie(target));
}

// The row with flag 0 matches any flags, so it must stay last of its kind.
const PlayerRow kTargets[] = {
    {Kind::kQuickTime, k_Direct, &PlainTarget, nullptr},
    {Kind::kQuickTime, 0, &QuickTimeTarget, nullptr},
    {Kind::kAVI, k_MCI, &ChildWindowTarget, nullptr},
    {Kind::kAVI, k_Direct, &CommonTarget, nullptr},
    {Kind::kAVI, 0, &PlainTarget, nullptr},
};
// The differing order shows when an AVI movie has both flags: it gets a child window as its
// target, but a TDirectMovie to play it.
const PlayerRow kPlayers[] = {
    {Kind::kQuickTime, k_Direct, nullptr, &DirectQuickTime},
    {Kind::kQuickTime, 0, nullptr, &BufferedQuickTime},
    {Kind::kAVI, k_Direct, nullptr, &DirectAvi},
    {Kind::kAVI, k_MCI, nullptr, &MciPlayer},
    {Kind::kAVI, 0, nullptr, &BufferedAvi},
};

template <size_t N> const PlayerRow* FindRow(const PlayerRow (&table)[N], const char* file, uint32_t flags) {
    const Kind kind = VLMovie::IsQuickTimeFile(file) ? Kind::kQuickTime : Kind::kAVI;
    for (const PlayerRow& row : table)
        if (row.kind == kind && (row.flag == 0 || (flags & row.flag)))
            return &row;
    return nullptr;
}

} // namespace

bool VLMovie::IsQuickTimeFile(const char* name) {
    return name && (EndsWithNoCase(name, ".mov") || EndsWithNoCase(name, ".qt"));
}

VLMovie::VLMovie() = default;

VLMovie::VLMovie(const char* file, long x, long y, long flags, TScene* owner)
    : VLPicture(file, x, y, flags, owner, 0) {
    SetNotifyTarget(nullptr);
}

VLMovie::~VLMovie() {
    // Kill stops a running player, so it has to come before the player is deleted.
    if (IsVisible())
        Kill();
    delete fPlayer;
    fPlayer = nullptr;
}

bool VLMovie::IsType(uint32_t tag) const {
    return tag == FourCC("MOVI") || VLPicture::IsType(tag);
}

uint32_t VLMovie::GetTypeTag() const {
    return FourCC("MOVI");
}

bool VLMovie::IsOnScreen() {
    return (fFlags & (k_MCI | k_Direct)) != 0;
}

TBuffer* VLMovie::CreateTargetBuffer() {
    const PlayerRow* row = FindRow(kTargets, GetFileName(), fFlags);
    return row ? row->target(*this, fBounds) : nullptr;
}

TBaseMovie* VLMovie::CreatePlayer() {
    const PlayerRow* row = FindRow(kPlayers, GetFileName(), fFlags);
    TBaseMovie* player = row ? row->player(fBuffer, fBounds, fFlags) : nullptr;
    if (player && (fFlags & k_PlayAllFrames))
        player->SetFlags(k_PlayAllFrames);
    return player;
}

void VLMovie::Load() {
    const char* file = GetFileName();
    if (IsLoaded() || !file)
        return;
    // The buffer comes first because CreatePlayer hands fBuffer to the new player.
    AdoptBuffer(CreateTargetBuffer());
    delete fPlayer;
    fPlayer = CreatePlayer();
    if (!fPlayer)
        return;
    if (!fPlayer->Open(file, (fFlags & k_FastMedia) ? kLocationFast : kLocationMedia)) {
        DebugPrintf("VLMovie: Could not load movie '%s'", file);
        // Nothing of the failed open stays behind: the next play starts again from the file.
        delete fPlayer;
        fPlayer = nullptr;
        ReleaseBuffer();
        return;
    }
    fPlayer->PreRoll();
    if (fFlags & k_LoadAll)
        fPlayer->Load();
    long w = 0, h = 0;
    fPlayer->GetSize(&w, &h);
    fBounds.width = int32_t(w);
    fBounds.height = int32_t(h);
    // The state is set before the script runs, so a Play called from the script does not load
    // again.
    SetState(kMediumLoaded);
    RunScript(kLoadAction);
}

void VLMovie::Play() {
    if (IsPlaying())
        return;
    if (!IsLoaded())
        Load();
    if (!IsLoaded() || !fPlayer)
        return;
    if (!IsVisible())
        VLPicture::Show();
    fPlayer->Play((fFlags & k_Loop) ? 1 : 0);
    // A movie drawn on the screen protects its own rectangle: a direct QuickTime movie's target is
    // empty, and a child window's buffer stands for the whole screen.
    if (IsOnScreen()) {
        long w = 0, h = 0;
        fPlayer->GetSize(&w, &h);
        fBounds.width = int32_t(w);
        fBounds.height = int32_t(h);
    } else if (fBuffer) {
        fBounds.width = fBuffer->GetWidth();
        fBounds.height = fBuffer->GetHeight();
    }
    if (IsOnScreen() && gStage)
        gStage->SetProtectedRect(fBounds);
    // Idle counts its steps from this frame, so the movie's starting frame does not pass for a new
    // one.
    fLastFrame = int32_t(fPlayer->GetPosition());
    RunScript(kPlayAction);
    SetState(kMoviePlaying);
    // This flag goes with kMoviePlaying: Finished and Kill clear the two together.
    SetFlags(k_WantsIdle);
}

void VLMovie::Idle() {
    if (!IsPlaying() || !fPlayer)
        return;
    const int32_t frame = int32_t(fPlayer->GetPosition());
    fPlayer->Idle();
    if (!IsOnScreen() && frame != fLastFrame) {
        // The path is asked for each frame passed since the last idle, with x and y carried from
        // call to call. Going from frame 3 to 6 asks for 4, 5 and 6; a loop back from 9 to 0 asks
        // for 8 down to 0. The last answer is where the picture goes.
        if (fPath) {
            int32_t x = fBounds.x, y = fBounds.y;
            if (frame > fLastFrame) {
                for (int32_t f = fLastFrame + 1; f <= frame; ++f)
                    fPath->GetPosition(f, &x, &y);
            } else {
                for (int32_t f = fLastFrame - 1; f >= frame; --f)
                    fPath->GetPosition(f, &x, &y);
            }
            fBounds.x = x;
            fBounds.y = y;
        }
        InvalidateBounds();
        fLastFrame = frame;
    }
    // This comes last because Finished may unload the movie and so delete fPlayer.
    if (fPlayer->IsStopped())
        Finished();
}

void VLMovie::Stop() {
    if (!IsPlaying())
        return;
    if (fPlayer)
        fPlayer->Stop();
    Finished();
}

void VLMovie::EndProtection() {
    if (gStage)
        gStage->CommitUpdates();
}

void VLMovie::Finished() {
    if (!IsPlaying())
        return;
    // The state goes first: Unload tests IsPlaying, and a script run from here that calls Stop or
    // Finished must find nothing left to end.
    ClearState(kMoviePlaying);
    ClearFlags(k_WantsIdle);
    // k_DontHide keeps the movie both shown and loaded, whatever k_DontDispose says. Hiding before
    // Unload also spares the call to Kill, which Unload makes for a visible movie.
    if (!(fFlags & k_DontHide)) {
        VLPicture::Hide();
        if (!(fFlags & k_DontDispose))
            Unload();
    }
    // IsOnScreen goes by the flags alone, so it still answers after the unload. The area the
    // player drew over has to be painted again.
    if (IsOnScreen()) {
        EndProtection();
        InvalidateBounds();
        if (gStage)
            gStage->DoAction(kRefreshAction, nullptr);
    }
    RunScript(kDoneAction);
}

void VLMovie::Pause() {
    if (!fPlayer)
        return;
    // The element keeps its playing state through a pause, so Idle goes on running; it does not
    // finish the movie as long as the player's IsStopped gives 0.
    fPlayer->Pause();
    RunScript(kPauseAction);
}

void VLMovie::Unpause() {
    if (!fPlayer)
        return;
    fPlayer->Resume((fFlags & k_Loop) ? 1 : 0);
    RunScript(kUnpauseAction);
}

void VLMovie::SetPath(TPath* path) {
    // The pointer is kept without taking ownership, so the path must outlive its use here. Null
    // leaves the movie where it is.
    fPath = path;
}

void VLMovie::AdjustVolume(long delta) {
    if (fPlayer)
        SetVolume(fPlayer->GetVolume() + delta);
}

void VLMovie::SetVolume(long percent) {
    if (fPlayer)
        fPlayer->SetVolume(percent);
}

void VLMovie::AdjustPan(long delta) {
    if (fPlayer)
        SetPan(fPlayer->GetPan() + delta);
}

void VLMovie::SetPan(long percent) {
    if (fPlayer)
        fPlayer->SetPan(percent);
}

void VLMovie::Hide() {
    if (!IsVisible())
        return;
    if (IsPlaying())
        Stop();
    // Stop may have hidden and unloaded the movie already.
    if (IsVisible())
        VLPicture::Hide();
}

// Ends a run without Finished, so the done script does not run and k_DontHide and k_DontDispose
// are not consulted.
void VLMovie::Kill() {
    if (IsPlaying()) {
        if (fPlayer)
            fPlayer->Stop();
        if (IsOnScreen()) {
            InvalidateBounds();
            EndProtection();
        }
        ClearState(kMoviePlaying);
        ClearFlags(k_WantsIdle);
    }
    VLPicture::Kill();
}

void VLMovie::Unload() {
    if (!IsLoaded())
        return;
    if (IsPlaying() || IsVisible())
        Kill();
    // The player goes before the buffer it was given to draw into.
    delete fPlayer;
    fPlayer = nullptr;
    ReleaseBuffer();
    ClearState(kMediumLoaded);
    RunScript(kUnloadAction);
}

long VLMovie::DoAction(TAction action, void* params) {
    if (action.Is("play")) {
        Play();
        return 1;
    }
    if (action.Is("stop")) {
        Stop();
        return 1;
    }
    if (action.Is("pause")) {
        Pause();
        return 1;
    }
    if (action.Is("unpause")) {
        Unpause();
        return 1;
    }
    if (action.Is("load")) {
        Load();
        return 1;
    }
    if (action.Is("unload")) {
        Unload();
        return 1;
    }
    if (action.Is("set path")) {
        if (!params)
            return 0;
        // The parameter is the address of a TPath pointer, not the path itself; volume and pan
        // below likewise take the address of a long.
        SetPath(*static_cast<TPath**>(params));
        return 1;
    }
    if (action.Is("set volume")) {
        if (!params)
            return 0;
        SetVolume(*static_cast<long*>(params));
        return 1;
    }
    if (action.Is("set pan")) {
        if (!params)
            return 0;
        SetPan(*static_cast<long*>(params));
        return 1;
    }
    return VLPicture::DoAction(action, params);
}

bool VLMovie::IsTypeOf(const TObjectDesc& desc) {
    // Lower case marks the type in an object description; the element's own tag is "MOVI" in
    // capitals, and the two codes are not equal.
    return desc.type == FourCC("movi");
}

VLExemplar* VLMovie::CreateCopy(const TObjectDesc& desc, TScene* owner) {
    if (!IsTypeOf(desc))
        return nullptr;
    const auto& p = desc.params;
    // A movie is described by file name, x, y and flag names, in that order. Any other list gives
    // a movie without a file instead of null, which is kept for a foreign type.
    if (p.size() == 4 && p[0].kind == TObjectParam::kString && p[1].kind == TObjectParam::kNumber &&
        p[2].kind == TObjectParam::kNumber && p[3].kind == TObjectParam::kString)
        return Made(
            new VLMovie(p[0].text, p[1].number, p[2].number, long(ParseMediumFlags(p[3].text)), owner));
    DebugPrintf("VLMovie::CreateCopy didn't get any Parameters");
    return Made(new VLMovie());
}

bool DrawMovieFrame(host::MovieFile& movie, TBuffer* target, int32_t dx, int32_t dy) {
    // A negative offset would put the start of the output before the buffer's first pixel.
    if (!target || dx < 0 || dy < 0)
        return false;
    host::MovieTarget out;
    uint32_t palette[256];
    switch (gScreenDepth) {
    case 1: {
        TPalette* p = gStage ? gStage->GetPalette() : gCurrentPalette;
        if (!p)
            return false;
        const host::PaletteEntry* e = p->GetPaletteEntries();
        // Entries are packed as 0xRRGGBB: red 255, green 128 and blue 0 give 0xFF8000.
        for (int i = 0; i < 256; ++i)
            palette[i] = uint32_t(e[i].red) << 16 | uint32_t(e[i].green) << 8 | e[i].blue;
        out.format = host::MoviePixels::kIndex8;
        out.palette = palette;
        break;
    }
    case 2:
        out.format = gScreen565 ? host::MoviePixels::kRGB565 : host::MoviePixels::kRGB555;
        break;
    case 3:
        out.format = host::MoviePixels::kBGR24;
        break;
    default:
        out.format = host::MoviePixels::kBGRX32;
        break;
    }
    // A window's pixels are the screen's: its copy places and clips them.
    const bool window = target->IsType(FourCC("WIND"));
    target->Lock();
    auto* bits = window ? nullptr : static_cast<uint8_t*>(target->GetBits());
    bool drawn = false;
    if (bits && dx < target->GetWidth() && dy < target->GetHeight()) {
        // gScreenDepth counts bytes per pixel. With depth 2, 1280 bytes a row, dx 10 and dy 2, the
        // output starts at 2 * 1280 + 10 * 2 = 2580. Width and height are reduced by the offset so
        // that the frame is cut at the buffer's edges.
        out.bits = bits + int64_t(dy) * target->GetRowBytes() + int64_t(dx) * gScreenDepth;
        out.rowBytes = target->GetRowBytes();
        out.width = target->GetWidth() - dx;
        out.height = target->GetHeight() - dy;
        drawn = movie.ConvertFrame(out);
    }
    target->Unlock();
    // The buffer is unlocked, so bits serves as a mark here and is not read through. An offset
    // beyond the buffer ends here with false.
    if (bits)
        return drawn;
    // Into a window the frame goes through a buffer of the screen's kind, which a window copies from.
    TCommonBuffer frame;
    frame.Create(movie.Width(), movie.Height());
    frame.Lock();
    out.bits = frame.GetBits();
    out.rowBytes = frame.GetRowBytes();
    out.width = frame.GetWidth();
    out.height = frame.GetHeight();
    // The format and palette chosen above still hold, since this buffer too has the screen's
    // format.
    drawn = out.bits && movie.ConvertFrame(out);
    frame.Unlock();
    if (drawn)
        target->CopyFrom(&frame, dx, dy, 0, 0, frame.GetWidth(), frame.GetHeight(), false, nullptr, false,
                         false);
    return drawn;
}
