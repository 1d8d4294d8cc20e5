/*
 * Unpacks the current entry of an open archive along one of two paths chosen by the entry's
 * encryption flag. A plain entry is inflated and checked by minizip; an encrypted one is fetched
 * raw, decrypted in place, then inflated and checked by this code with zlib. Both paths fill a
 * Buffer with one byte to spare, and ReadZipEntry puts the closing zero there before giving the
 * memory to the caller. The archive must already stand on the entry that info describes, since
 * nothing here moves it.
 */
#include "zip_entry.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/app/core/status.h"

namespace KSM {

namespace {

constexpr unsigned kEncryptedFlag = 1;
constexpr unsigned kDataDescriptorFlag = 8;
constexpr size_t kCryptHeaderLength = 12;
constexpr int kStored = 0;
constexpr int kDeflated = 8;

// Pairs with malloc, not delete, because the buffer released by ReadZipEntry goes out as malloc'd
// memory.
struct FreeDeleter {
  void operator()(unsigned char* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<unsigned char, FreeDeleter>;

Buffer Allocate(size_t size) { return Buffer(static_cast<unsigned char*>(std::malloc(size))); }

// The traditional PKWARE stream cipher (three keys updated by CRC-32).
class ZipCrypto {
public:
  // The password only stirs the keys and yields no output. The keys then depend on each byte
  // decoded so far, so one object serves one entry, from its first header byte on.
  explicit ZipCrypto(const std::string& password) : m_table(get_crc_table()) {
    for (char c : password) Update(static_cast<unsigned char>(c));
  }
  unsigned char Decode(unsigned char c) {
    // Decrypt first, then update: the keys advance on the plain byte, and feeding them the
    // encrypted one would garble everything after it.
    c = static_cast<unsigned char>(c ^ KeyByte());
    Update(c);
    return c;
  }

private:
  uint32_t Crc(uint32_t crc, unsigned char b) const {
    // One bare CRC-32 table step. zlib's crc32() also inverts the value before and after, so it
    // cannot stand in here.
    return static_cast<uint32_t>(m_table[(crc ^ b) & 0xFF]) ^ (crc >> 8);
  }
  unsigned char KeyByte() const {
    const uint32_t t = (m_keys[2] & 0xFFFF) | 2;
    return static_cast<unsigned char>((t * (t ^ 1)) >> 8);
  }
  void Update(unsigned char c) {
    // Order matters: the second key takes the low byte of the new first key, and the third takes
    // the top byte of the new second key. The 32-bit wraparound is part of the cipher.
    m_keys[0] = Crc(m_keys[0], c);
    m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813u + 1;
    m_keys[2] = Crc(m_keys[2], static_cast<unsigned char>(m_keys[1] >> 24));
  }

  const z_crc_t* m_table;
  uint32_t m_keys[3] = {305419896u, 591751049u, 878082192u};
};

// Reads until the entry ends or limit bytes arrived; false on a read error.
bool ReadAll(unzFile zip, unsigned char* buffer, size_t limit, size_t& got) {
  got = 0;
  while (got < limit) {
    // The library takes an unsigned count but answers with an int, so a request is capped at 2^30
    // bytes to keep the answer positive.
    const size_t chunk = std::min<size_t>(limit - got, 1u << 30);
    const int read = unzReadCurrentFile(zip, buffer + got, static_cast<unsigned>(chunk));
    if (read < 0) return false;
    // An early end is no error here; callers compare got with the size they expect.
    if (read == 0) break;
    got += static_cast<size_t>(read);
  }
  return true;
}

bool Inflate(const unsigned char* in, size_t inLength, unsigned char* out, size_t outLength, size_t& produced) {
  z_stream stream{};
  // Negative window bits select raw deflate, as zip entries carry no zlib header.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  stream.next_in = const_cast<unsigned char*>(in);
  stream.avail_in = static_cast<uInt>(inLength);
  stream.next_out = out;
  stream.avail_out = static_cast<uInt>(outLength);
  // A single call with Z_FINISH must consume the whole stream; output that does not fit, or input
  // cut short, gives something other than Z_STREAM_END.
  const int result = inflate(&stream, Z_FINISH);
  produced = stream.total_out;
  inflateEnd(&stream);
  return result == Z_STREAM_END;
}

uLong Crc32(const unsigned char* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (size > 0) {
    const uInt chunk = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    crc = crc32(crc, data, chunk);
    data += chunk;
    size -= chunk;
  }
  return crc;
}

// The directory's sizes are not trusted: the compressed bytes must lie in
// the archive and the stated size must come out of them, before anything is
// allocated for it.
bool SizesFitTheArchive(const unz_file_info64& info, uint64_t compressedSize, uint64_t archiveSize) {
  return compressedSize <= archiveSize &&
         info.uncompressed_size <= MaxUnpackedSize(static_cast<int>(info.compression_method), compressedSize);
}

int ReadPlainEntry(unzFile zip, const unz_file_info64& info, size_t maxSize, uint64_t archiveSize, Buffer& out,
                   size_t& size) {
  // Opening comes before the size checks, so an entry the library cannot open answers KS_NO_RECORD
  // whatever its sizes. From here on each exit has to close the entry.
  if (unzOpenCurrentFile(zip) != UNZ_OK) return KS_NO_RECORD;
  // The directory's size bounds the buffer and the read, and the library
  // checks the entry's CRC when it is closed.
  if (info.uncompressed_size > maxSize || !SizesFitTheArchive(info, info.compressed_size, archiveSize)) {
    unzCloseCurrentFile(zip);
    return KS_STOP;
  }
  size = static_cast<size_t>(info.uncompressed_size);
  // The spare byte holds the final zero, keeps an empty entry from asking malloc for 0 bytes, and
  // lets the read below notice surplus data: for size 10 it asks for 11, and 11 received is a
  // failure.
  out = Allocate(size + 1);
  if (!out) {
    unzCloseCurrentFile(zip);
    return KS_STOP;
  }
  size_t got = 0;
  const bool read = ReadAll(zip, out.get(), size + 1, got);
  const int closed = unzCloseCurrentFile(zip);
  if (!read || got != size || closed != UNZ_OK) return KS_STOP;
  return KS_SUCCESS;
}

int ReadEncryptedEntry(unzFile zip, const unz_file_info64& info, const std::string& password, size_t maxSize,
                       uint64_t archiveSize, Buffer& out, size_t& size) {
  if (password.empty()) return KS_NO_RECORD;
  if (info.compression_method != kStored && info.compression_method != kDeflated) return KS_NO_RECORD;
  if (info.uncompressed_size > maxSize) return KS_STOP;
  if (info.compressed_size < kCryptHeaderLength || info.compressed_size > archiveSize ||
      !SizesFitTheArchive(info, info.compressed_size - kCryptHeaderLength, archiveSize))
    return KS_STOP;
  size = static_cast<size_t>(info.uncompressed_size);
  // Deflate never grows data by more than a few bytes per block.
  const size_t packedLimit = size + size / 8 + 1024 + kCryptHeaderLength;
  if (info.compressed_size < kCryptHeaderLength || info.compressed_size > packedLimit) return KS_STOP;
  const size_t packedSize = static_cast<size_t>(info.compressed_size);

  int method = 0;
  int level = 0;
  // The last argument asks for raw bytes: still compressed and encrypted, with the 12-byte header
  // in front.
  if (unzOpenCurrentFile2(zip, &method, &level, 1) != UNZ_OK) return KS_NO_RECORD;
  Buffer packed = Allocate(packedSize);
  if (!packed) {
    unzCloseCurrentFile(zip);
    return KS_STOP;
  }
  size_t got = 0;
  const bool read = ReadAll(zip, packed.get(), packedSize, got);
  // The result is not needed: a raw read gets no CRC check on closing, so the CRC is compared at
  // the end of this function instead.
  unzCloseCurrentFile(zip);
  if (!read || got != packedSize) return KS_STOP;

  // The header's last byte must match the CRC's (or, with a data
  // descriptor, the time's) high byte: otherwise the password is wrong.
  ZipCrypto cipher(password);
  // The header is decoded along with the body because the keys it leaves behind are the ones the
  // body starts with.
  for (size_t i = 0; i < packedSize; ++i) packed.get()[i] = cipher.Decode(packed.get()[i]);
  const unsigned char check = (info.flag & kDataDescriptorFlag) ? static_cast<unsigned char>(info.dosDate >> 8)
                                                                 : static_cast<unsigned char>(info.crc >> 24);
  // One byte is a weak test: about 1 wrong password in 256 passes it, and is then stopped by the
  // inflate or CRC check with KS_STOP instead of KS_NO_RECORD.
  if (packed.get()[kCryptHeaderLength - 1] != check) return KS_NO_RECORD;

  const unsigned char* body = packed.get() + kCryptHeaderLength;
  const size_t bodySize = packedSize - kCryptHeaderLength;
  out = Allocate(size + 1);
  if (!out) return KS_STOP;
  if (info.compression_method == kStored) {
    if (bodySize != size) return KS_STOP;
    std::copy(body, body + bodySize, out.get());
  } else {
    size_t produced = 0;
    // Offering size + 1 bytes exposes a stream that is longer than stated, as produced then
    // differs from size.
    if (!Inflate(body, bodySize, out.get(), size + 1, produced) || produced != size) return KS_STOP;
  }
  if (Crc32(out.get(), size) != info.crc) return KS_STOP;
  return KS_SUCCESS;
}

}  // namespace

uint64_t MaxUnpackedSize(int method, uint64_t compressedSize) {
  constexpr uint64_t kNoBound = ~uint64_t(0);
  switch (method) {
    case kStored:
      return compressedSize;
    // 1000 packed bytes allow 1000 * 1032 + 1024 = 1,033,024. The comparison comes first so that
    // the product cannot wrap around to a small bound.
    case kDeflated:
      // 1032 to 1 is deflate's limit; a little room for the stream's ends.
      return compressedSize > (kNoBound - 1024) / 1032 ? kNoBound : compressedSize * 1032 + 1024;
    default:
      return kNoBound;
  }
}

int ReadZipEntry(unzFile zip, const unz_file_info64& info, const std::string& password, size_t maxSize,
                 uint64_t archiveSize, unsigned char*& data, size_t& size) {
  Buffer out;
  size_t outSize = 0;
  const int result = (info.flag & kEncryptedFlag)
                         ? ReadEncryptedEntry(zip, info, password, maxSize, archiveSize, out, outSize)
                         : ReadPlainEntry(zip, info, maxSize, archiveSize, out, outSize);
  // data and size stay untouched on failure, and out frees whatever was allocated.
  if (result != KS_SUCCESS) return result;
  out.get()[outSize] = 0;
  data = out.release();
  size = outSize;
  return KS_SUCCESS;
}

}  // namespace KSM
