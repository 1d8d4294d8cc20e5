#include "image_io.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/files/save_file.h"

namespace KSM {

namespace {

void InitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

// Held around all of our work with SDL surfaces. SDL gives every surface of
// one pixel format the same format record, counted by reference: the first
// surface that needs it allocates it and the last one frees it, on whatever
// thread (the loader's decodes, the main thread's screenshots). SDL orders
// that with a spinlock of its own, which ThreadSanitizer cannot see inside
// the uninstrumented library; this lock gives the same order in a form it
// can see, at the cost of decoding one image at a time.
std::mutex& SurfaceLock() {
    static std::mutex lock;
    return lock;
}

// Any surface through SDL's blitter into a new ARGB surface, then copied.
bool CopyConverted(SDL_Surface* surface, std::vector<uint32_t>& pixels) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return false;
    bool ok = false;
    if (SDL_LockSurface(argb) == 0) {
        pixels.resize(size_t(argb->w) * size_t(argb->h));
        const auto* src = static_cast<const unsigned char*>(argb->pixels);
        for (int y = 0; y < argb->h; ++y)
            std::memcpy(&pixels[size_t(y) * size_t(argb->w)], src + size_t(y) * size_t(argb->pitch),
                        size_t(argb->w) * 4);
        SDL_UnlockSurface(argb);
        ok = true;
    }
    SDL_FreeSurface(argb);
    return ok;
}

bool FromSurface(SDL_Surface* surface, KS_IMAGE& out) {
    if (!surface) return false;
    bool ok = false;
    if (surface->w > 0 && surface->h > 0) {
        // The decoded rows straight into ours, in one pass. A palette or a
        // colour key (which becomes transparency) needs the blitter.
        std::vector<uint32_t> pixels;
        if (!SDL_ISPIXELFORMAT_INDEXED(surface->format->format) && !SDL_HasColorKey(surface) &&
            SDL_LockSurface(surface) == 0) {
            pixels.resize(size_t(surface->w) * size_t(surface->h));
            ok = SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                                   surface->pitch, SDL_PIXELFORMAT_ARGB8888, pixels.data(), surface->w * 4) == 0;
            SDL_UnlockSurface(surface);
        }
        if (!ok) ok = CopyConverted(surface, pixels);
        if (ok) {
            out.width = surface->w;
            out.height = surface->h;
            out.pixels = std::move(pixels);
        }
    }
    SDL_FreeSurface(surface);
    return ok;
}

// TGA files carry no signature, so the generic loader only tries them by name.
SDL_Surface* LoadAny(SDL_RWops* rw) {
    SDL_Surface* surface = IMG_Load_RW(rw, 0);
    if (!surface && SDL_RWseek(rw, 0, RW_SEEK_SET) == 0) surface = IMG_LoadTyped_RW(rw, 0, "TGA");
    return surface;
}

// An SDL stream into a growing byte buffer, so that an encoded image reaches
// its file through the checked save rather than through SDL's own file
// stream, which reports nothing when its close fails.
struct MemoryStream {
    std::vector<unsigned char> bytes;
    size_t pos = 0;
};

MemoryStream& StreamOf(SDL_RWops* rw) { return *static_cast<MemoryStream*>(rw->hidden.unknown.data1); }

Sint64 SDLCALL MemorySize(SDL_RWops* rw) { return Sint64(StreamOf(rw).bytes.size()); }

Sint64 SDLCALL MemorySeek(SDL_RWops* rw, Sint64 offset, int whence) {
    MemoryStream& m = StreamOf(rw);
    const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Sint64(m.pos) : Sint64(m.bytes.size());
    if (base + offset < 0) return -1;
    m.pos = size_t(base + offset);
    return Sint64(m.pos);
}

size_t SDLCALL MemoryRead(SDL_RWops* rw, void* ptr, size_t size, size_t count) {
    MemoryStream& m = StreamOf(rw);
    if (size == 0 || m.pos >= m.bytes.size()) return 0;
    const size_t whole = std::min(count, (m.bytes.size() - m.pos) / size);
    std::memcpy(ptr, m.bytes.data() + m.pos, whole * size);
    m.pos += whole * size;
    return whole;
}

size_t SDLCALL MemoryWrite(SDL_RWops* rw, const void* ptr, size_t size, size_t count) {
    MemoryStream& m = StreamOf(rw);
    const size_t n = size * count;
    if (m.pos + n > m.bytes.size()) m.bytes.resize(m.pos + n);
    std::memcpy(m.bytes.data() + m.pos, ptr, n);
    m.pos += n;
    return count;
}

int SDLCALL MemoryClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

bool DecodeImage(const void* data, size_t size, KS_IMAGE& out) {
    if (!data || size == 0 || size > size_t(INT32_MAX)) return false;
    InitOnce();
    std::lock_guard<std::mutex> lock(SurfaceLock());
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (!rw) return false;
    SDL_Surface* surface = LoadAny(rw);
    SDL_RWclose(rw);
    return FromSurface(surface, out);
}

bool DecodeImageFile(const std::string& path, KS_IMAGE& out) {
    InitOnce();
    std::lock_guard<std::mutex> lock(SurfaceLock());
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return false;
    SDL_Surface* surface = LoadAny(rw);
    SDL_RWclose(rw);
    return FromSurface(surface, out);
}

bool SavePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels) {
    if (width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height)) return false;
    InitOnce();
    std::lock_guard<std::mutex> lock(SurfaceLock());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels.data()), width, height,
                                                              32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    MemoryStream encoded;
    SDL_RWops* rw = SDL_AllocRW();
    bool ok = rw != nullptr;
    if (ok) {
        rw->size = MemorySize;
        rw->seek = MemorySeek;
        rw->read = MemoryRead;
        rw->write = MemoryWrite;
        rw->close = MemoryClose;
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->hidden.unknown.data1 = &encoded;
        ok = IMG_SavePNG_RW(surface, rw, 1) == 0;
    }
    SDL_FreeSurface(surface);
    return ok && save_file::WriteBytes(path, encoded.bytes.data(), encoded.bytes.size());
}

}  // namespace KSM
