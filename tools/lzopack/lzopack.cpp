// Packs a file into the engine's compressed container: the six bytes
// "ksmlzo", the unpacked size as 32-bit little-endian, then one LZO1X stream
// made with the best (999) compressor.
//
//   lzopack <input file> <output file>

#include <lzo/lzo1x.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <input file> <output file>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "lzopack: cannot open %s\n", argv[1]);
    return 1;
  }
  // The compressor takes its input as one block, so the whole file is held in memory.
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    std::fprintf(stderr, "lzopack: cannot read %s\n", argv[1]);
    return 1;
  }
  // The header has 32 bits for the size; this check is what makes the narrowing cast further down
  // lossless.
  if (data.size() > std::numeric_limits<uint32_t>::max()) {
    std::fprintf(stderr, "lzopack: %s is too large for the container\n", argv[1]);
    return 1;
  }
  // LZO has to be initialised before its other functions are used.
  if (lzo_init() != LZO_E_OK) {
    std::fprintf(stderr, "lzopack: the compressor does not initialise\n");
    return 1;
  }

  // Data that does not compress grows a little, and this is LZO's worst case: 1600 bytes need room
  // for 1600 + 100 + 67 = 1767.
  std::vector<unsigned char> packed(data.size() + data.size() / 16 + 64 + 3);
  std::vector<unsigned char> work(LZO1X_999_MEM_COMPRESS);
  lzo_uint packedSize = packed.size();
  // On return packedSize holds the real length of the stream, which is all that gets written from
  // the larger buffer.
  if (lzo1x_999_compress(data.data(), data.size(), packed.data(), &packedSize, work.data()) != LZO_E_OK) {
    std::fprintf(stderr, "lzopack: compression failed\n");
    return 1;
  }

  const uint32_t size = static_cast<uint32_t>(data.size());
  // Each cast keeps the low eight bits, so a size of 0x00012345 is stored as 45 23 01 00 on any
  // machine.
  const unsigned char header[10] = {'k', 's', 'm', 'l', 'z', 'o',
                                    static_cast<unsigned char>(size),       static_cast<unsigned char>(size >> 8),
                                    static_cast<unsigned char>(size >> 16), static_cast<unsigned char>(size >> 24)};
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packedSize));
  // Closed before the test, so that a failed flush counts as a failed write.
  out.close();
  if (!out) {
    std::fprintf(stderr, "lzopack: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
