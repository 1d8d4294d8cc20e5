// Binary stream of the player file and binary property lists: little-endian
// 32-bit integers and floats, 1-byte booleans, texts as a 32-bit length and
// their bytes. Every operation does nothing while the file is not open; a
// failed read leaves its target unchanged and reads nothing past the end.
// A failed write, flush or close is remembered until the next Open, so that
// a saver can check once at the end instead of after every field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace KSM {

class KCBinaryFile {
public:
    KCBinaryFile() = default;
    ~KCBinaryFile();
    KCBinaryFile(const KCBinaryFile&) = delete;
    KCBinaryFile& operator=(const KCBinaryFile&) = delete;

    // Opens an existing file for reading and writing without truncating it,
    // or creates an empty one. Returns whether the file is open.
    bool Open(const std::string& path);
    // False when this or any earlier write, flush or close since Open failed
    // (the stream buffers, so a full disk may only show here).
    bool Close();
    bool IsOpen() const { return m_open; }
    bool HasWriteError() const { return m_writeError != 0; }
    // The errno of the first failed write, flush or close since Open; 0 when
    // none failed.
    int WriteError() const { return m_writeError; }

    // Bytes between the current position and the end of the file.
    uint64_t BytesLeft() const;

    bool ReadInt(int32_t& value);
    bool ReadUInt(uint32_t& value);
    bool ReadFloat(float& value);
    bool ReadByte(uint8_t& value);
    bool ReadBool(bool& value);
    bool ReadBytes(void* buffer, size_t count);
    // A length beyond the bytes left fails and leaves the text unchanged.
    bool ReadString(std::string& value);

    void WriteInt(int32_t value);
    void WriteUInt(uint32_t value);
    void WriteFloat(float value);
    void WriteByte(uint8_t value);
    void WriteBool(bool value);
    void WriteBytes(const void* buffer, size_t count);
    void WriteString(const std::string& value);
    // The byte 10, then a flush.
    void WriteEndl();

private:
    enum class LastOp { kNone, kRead, kWrite };
    void PrepareFor(LastOp op);
    void NoteWriteFailure(int error);

    bool m_open = false;
    std::fstream m_stream;
    uint64_t m_pos = 0;
    uint64_t m_size = 0;
    LastOp m_lastOp = LastOp::kNone;
    int m_writeError = 0;
};

}  // namespace KSM
