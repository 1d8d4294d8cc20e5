#pragma once
// Reader of the engine's compressed container: the six bytes "ksmlzo", the
// unpacked size as 32-bit little-endian, then one LZO1X stream. A file that
// does not start with the magic is read as it is.

#include <cstddef>
#include <cstdio>
#include <string>

namespace KSM {

class KCLzoFile {
public:
  KCLzoFile() = default;
  ~KCLzoFile();
  KCLzoFile(const KCLzoFile&) = delete;
  KCLzoFile& operator=(const KCLzoFile&) = delete;

  // Opens a regular file; false when it cannot be opened, when this reader
  // is already open, when a container header is cut short, or when the
  // decompressor cannot be initialised.
  bool Open(const std::string& path);

  // Fills buffer (at least GetSize() bytes) with the unpacked contents. True
  // only when exactly GetSize() bytes arrived (for a container: when the
  // whole stream decompressed without error to exactly the stated size).
  bool Read(void* buffer);

  void Close();

  // Unpacked size: the container's stated size, or a plain file's length.
  size_t GetSize() const { return m_size; }
  // False for a container whose stated size is more than its stream could
  // unpack to: Read would fail, so nothing need be allocated for it.
  bool CanHoldStatedSize() const;
  // The most bytes an LZO1X stream of this length unpacks to (a length
  // extension byte stands for 255 more bytes of a match).
  static size_t MaxUnpackedSize(size_t streamLength);
  bool IsCompressed() const { return m_compressed; }
  bool IsOpen() const { return m_file != nullptr; }

private:
  bool ReadPlain(void* buffer);
  bool ReadCompressed(void* buffer);

  std::FILE* m_file = nullptr;
  size_t m_size = 0;
  size_t m_fileLength = 0;
  bool m_compressed = false;
  bool m_decompressorReady = false;
  unsigned char* m_workMemory = nullptr;  // 64 KiB, made once per reader
};

// The container's magic and header length.
inline constexpr char kLzoMagic[] = "ksmlzo";
inline constexpr size_t kLzoMagicLength = 6;
inline constexpr size_t kLzoHeaderLength = 10;

}  // namespace KSM
