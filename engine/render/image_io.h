// Image files in and out of 32-bit 0xAARRGGBB pixel rows (SDL2_image).
// Safe to call from any thread; calls from several threads take turns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace KSM {

struct KS_IMAGE {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // width x height, top row first
};

// PNG, JPEG, TGA or BMP held in memory; false when it cannot be decoded.
bool DecodeImage(const void* data, size_t size, KS_IMAGE& out);
bool DecodeImageFile(const std::string& path, KS_IMAGE& out);
// Writes width x height pixels as a PNG file, in one step: on failure the
// old file stays (see save_file::Write).
bool SavePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);

}  // namespace KSM
