/*
 * Moves little-endian fields between memory and a file through one std::fstream, keeping its own
 * position and size beside the stream. The typed readers and writers come down to ReadBytes and
 * WriteBytes, which check the state, let PrepareFor seek when the direction changes and advance
 * m_pos only after a full transfer. Reads report failure by their result. Writes return nothing
 * and leave the first error in m_writeError, which Close turns into its result and Open resets.
 */
#include "binary_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace KSM {

namespace {

// Shifting keeps the file layout independent of the host's byte order: 0x12345678 is stored as 78
// 56 34 12.
void PutLE32(uint8_t* b, uint32_t v) {
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
    b[2] = static_cast<uint8_t>(v >> 16);
    b[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t GetLE32(const uint8_t* b) {
    // The bytes are widened before the shift; as a plain int, a top byte of 0x80 or more shifted
    // by 24 would not fit.
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

}  // namespace

KCBinaryFile::~KCBinaryFile() { Close(); }

bool KCBinaryFile::Open(const std::string& path) {
    Close();
    m_stream.clear();
    // Reset after Close, which may itself have recorded a failure for the previous file.
    m_writeError = 0;
    // An existing file is kept as it is: writing less than it held leaves
    // its old tail in place.
    m_stream.open(path, std::ios::in | std::ios::out | std::ios::binary);
    // Opening with in and out does not create a missing file, so a second open with trunc does.
    if (!m_stream.is_open()) {
        m_stream.clear();
        m_stream.open(path, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
    }
    m_open = m_stream.is_open();
    m_pos = 0;
    m_size = 0;
    m_lastOp = LastOp::kNone;
    if (m_open) {
        m_stream.seekg(0, std::ios::end);
        const std::streamoff end = m_stream.tellg();
        m_stream.seekg(0, std::ios::beg);
        // tellg gives -1 on failure. Without a known size BytesLeft would be wrong, so the file
        // counts as not opened.
        if (!m_stream || end < 0) {
            m_stream.close();
            m_open = false;
        } else {
            m_size = static_cast<uint64_t>(end);
        }
    }
    return m_open;
}

bool KCBinaryFile::Close() {
    if (m_open) {
        // Closing writes out what the stream still buffers; only a failure of
        // that (or of the close itself) counts, not an earlier state.
        m_stream.clear();
        // Cleared so that a stale errno is not taken for this failure; if it stays 0,
        // NoteWriteFailure records EIO.
        errno = 0;
        m_stream.close();
        if (m_stream.fail()) NoteWriteFailure(errno);
    }
    m_open = false;
    m_pos = 0;
    m_size = 0;
    m_lastOp = LastOp::kNone;
    return m_writeError == 0;
}

void KCBinaryFile::NoteWriteFailure(int error) {
    // Only the first error is kept: ENOSPC followed by EIO still reports ENOSPC.
    if (m_writeError == 0) m_writeError = error != 0 ? error : EIO;
}

uint64_t KCBinaryFile::BytesLeft() const {
    // The position test also keeps the unsigned subtraction below from wrapping.
    if (!m_open || m_pos >= m_size) return 0;
    return m_size - m_pos;
}

// A file stream needs a seek between reading and writing.
void KCBinaryFile::PrepareFor(LastOp op) {
    // No seek is needed after kNone: the stream already stands at m_pos, either from Open or from
    // the seek that ends a failed read.
    if (m_lastOp != LastOp::kNone && m_lastOp != op) {
        m_stream.seekg(static_cast<std::streamoff>(m_pos), std::ios::beg);
        m_stream.seekp(static_cast<std::streamoff>(m_pos), std::ios::beg);
    }
    m_lastOp = op;
}

bool KCBinaryFile::ReadBytes(void* buffer, size_t count) {
    if (!m_open || !m_stream) return false;
    if (count == 0) return true;
    // Checked before the buffer below is allocated, so a damaged length cannot ask for more memory
    // than the file has bytes left.
    if (!buffer || count > BytesLeft()) return false;
    PrepareFor(LastOp::kRead);
    // Reading into a temporary leaves the caller's buffer untouched when the read comes up short.
    std::vector<char> tmp(count);
    m_stream.read(tmp.data(), static_cast<std::streamsize>(count));
    if (static_cast<size_t>(m_stream.gcount()) != count || !m_stream) {
        // Should the file shrink under us, keep the stream usable for writing.
        m_stream.clear();
        m_lastOp = LastOp::kNone;
        m_stream.seekg(static_cast<std::streamoff>(m_pos), std::ios::beg);
        return false;
    }
    std::memcpy(buffer, tmp.data(), count);
    m_pos += count;
    return true;
}

bool KCBinaryFile::ReadUInt(uint32_t& value) {
    uint8_t b[4];
    if (!ReadBytes(b, 4)) return false;
    value = GetLE32(b);
    return true;
}

bool KCBinaryFile::ReadInt(int32_t& value) {
    uint32_t v = 0;
    if (!ReadUInt(v)) return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool KCBinaryFile::ReadFloat(float& value) {
    uint32_t v = 0;
    if (!ReadUInt(v)) return false;
    std::memcpy(&value, &v, 4);
    return true;
}

bool KCBinaryFile::ReadByte(uint8_t& value) { return ReadBytes(&value, 1); }

bool KCBinaryFile::ReadBool(bool& value) {
    uint8_t b = 0;
    if (!ReadByte(b)) return false;
    value = b != 0;
    return true;
}

bool KCBinaryFile::ReadString(std::string& value) {
    uint32_t n = 0;
    if (!ReadUInt(n)) return false;
    // On this failure the four length bytes stay consumed: with a length of 10 and 6 bytes left,
    // the position remains just behind the length.
    if (n > BytesLeft()) return false;
    std::string tmp(n, '\0');
    if (n && !ReadBytes(&tmp[0], n)) return false;
    value.swap(tmp);
    return true;
}

void KCBinaryFile::WriteBytes(const void* buffer, size_t count) {
    if (!m_open || count == 0) return;
    // Bytes skipped leave a hole in what follows: a failed write too.
    if (!buffer || !m_stream) {
        NoteWriteFailure(EIO);
        return;
    }
    PrepareFor(LastOp::kWrite);
    errno = 0;
    m_stream.write(static_cast<const char*>(buffer), static_cast<std::streamsize>(count));
    if (!m_stream) {
        // m_pos stays where it was, and the stream keeps its failed state, so later writes are
        // refused above until the file is reopened.
        NoteWriteFailure(errno);
        return;
    }
    m_pos += count;
    // Overwriting inside the file leaves the size alone. With size 10, four bytes written at 2
    // keep it at 10, while four written at 8 raise it to 12.
    if (m_pos > m_size) m_size = m_pos;
}

void KCBinaryFile::WriteUInt(uint32_t value) {
    uint8_t b[4];
    PutLE32(b, value);
    WriteBytes(b, 4);
}

void KCBinaryFile::WriteInt(int32_t value) { WriteUInt(static_cast<uint32_t>(value)); }

void KCBinaryFile::WriteFloat(float value) {
    uint32_t v = 0;
    std::memcpy(&v, &value, 4);
    WriteUInt(v);
}

void KCBinaryFile::WriteByte(uint8_t value) { WriteBytes(&value, 1); }

void KCBinaryFile::WriteBool(bool value) { WriteByte(value ? 1 : 0); }

void KCBinaryFile::WriteString(const std::string& value) {
    // Texts of 4 GiB or more cannot be described by the length field.
    if (value.size() > 0xFFFFFFFFull) {
        // Nothing is written, not even the length, so the recorded error is the only sign of the
        // lost text.
        if (m_open) NoteWriteFailure(EOVERFLOW);
        return;
    }
    WriteUInt(static_cast<uint32_t>(value.size()));
    WriteBytes(value.data(), value.size());
}

void KCBinaryFile::WriteEndl() {
    if (!m_open) return;
    WriteByte(10);
    errno = 0;
    m_stream.flush();
    if (!m_stream) NoteWriteFailure(errno);
}

}  // namespace KSM
