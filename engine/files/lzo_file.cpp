#include "lzo_file.h"

#include <lzo/lzo1x.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace KSM {

namespace {

constexpr size_t kWorkMemorySize = 64 * 1024;

// The largest stream LZO1X can make of n bytes; a longer one cannot be valid,
// so it is refused before anything is allocated for it.
size_t WorstCaseCompressedSize(size_t unpacked) {
  return unpacked + unpacked / 16 + 64 + 3;
}

}  // namespace

KCLzoFile::~KCLzoFile() {
  Close();
  delete[] m_workMemory;
}

bool KCLzoFile::Open(const std::string& path) {
  if (m_file) return false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;

  // Only regular files: a folder opens on Linux but cannot be read.
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    std::fclose(file);
    return false;
  }
  const size_t length = static_cast<size_t>(info.st_size);

  unsigned char head[kLzoMagicLength];
  const size_t got = std::fread(head, 1, sizeof head, file);
  if (got == kLzoMagicLength && std::memcmp(head, kLzoMagic, kLzoMagicLength) == 0) {
    unsigned char sizeBytes[4];
    if (std::fread(sizeBytes, 1, sizeof sizeBytes, file) != sizeof sizeBytes) {
      std::fclose(file);
      return false;
    }
    if (!m_decompressorReady) {
      if (lzo_init() != LZO_E_OK) {
        std::fclose(file);
        return false;
      }
      m_workMemory = new (std::nothrow) unsigned char[kWorkMemorySize];
      if (!m_workMemory) {
        std::fclose(file);
        return false;
      }
      m_decompressorReady = true;
    }
    m_size = size_t(sizeBytes[0]) | size_t(sizeBytes[1]) << 8 | size_t(sizeBytes[2]) << 16 |
             size_t(sizeBytes[3]) << 24;
    m_compressed = true;
  } else {
    std::rewind(file);
    m_size = length;
    m_compressed = false;
  }
  m_fileLength = length;
  m_file = file;
  return true;
}

size_t KCLzoFile::MaxUnpackedSize(size_t streamLength) {
  constexpr size_t kPerByte = 256;
  return streamLength > (SIZE_MAX - kPerByte) / kPerByte ? SIZE_MAX : (streamLength + 1) * kPerByte;
}

bool KCLzoFile::CanHoldStatedSize() const {
  if (!m_compressed) return true;
  const size_t streamLength = m_fileLength > kLzoHeaderLength ? m_fileLength - kLzoHeaderLength : 0;
  return m_size <= MaxUnpackedSize(streamLength);
}

bool KCLzoFile::Read(void* buffer) {
  if (!m_file || !buffer) return false;
  return m_compressed ? ReadCompressed(buffer) : ReadPlain(buffer);
}

void KCLzoFile::Close() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
  m_size = 0;
  m_fileLength = 0;
  m_compressed = false;
}

bool KCLzoFile::ReadPlain(void* buffer) {
  return std::fread(buffer, 1, m_size, m_file) == m_size;
}

bool KCLzoFile::ReadCompressed(void* buffer) {
  const size_t streamLength = m_fileLength - kLzoHeaderLength;
  if (streamLength == 0 || streamLength > WorstCaseCompressedSize(m_size)) return false;
  std::unique_ptr<unsigned char[]> stream(new (std::nothrow) unsigned char[streamLength]);
  if (!stream) return false;
  if (std::fread(stream.get(), 1, streamLength, m_file) != streamLength) return false;

  // The safe decompressor stops rather than write past the bound; input left
  // over or output short of the stated size is a damaged container too.
  lzo_uint produced = m_size;
  const int result = lzo1x_decompress_safe(stream.get(), streamLength, static_cast<unsigned char*>(buffer),
                                           &produced, m_workMemory);
  return result == LZO_E_OK && produced == m_size;
}

}  // namespace KSM
