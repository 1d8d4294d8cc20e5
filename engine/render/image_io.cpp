#include "image_io.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <mutex>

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
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace KSM
