#pragma once
// Reads one zip entry whole, with or without the archive password.
//
// Entries under the traditional PKWARE encryption are decrypted here: the
// system's minizip is built without decryption, so such an entry is read raw
// through it, its 12-byte header checked against the password, and the data
// decrypted, inflated (or taken as stored) and checked against its CRC.

#include <unzip.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace KSM {

// Opens and reads the archive's current entry (info as the archive's
// directory gives it; archiveSize is the archive file's length). 1: data is a
// malloc'd buffer of size + 1 bytes, the last one zero. -108: the entry
// cannot be opened (an encrypted entry whose password is missing or wrong, an
// unknown method). -109: it does not read back whole and intact, it is larger
// than maxSize, or its stated sizes are more than the archive can hold (then
// nothing is allocated for them). Nothing is left allocated or open on
// failure.
int ReadZipEntry(unzFile zip, const unz_file_info64& info, const std::string& password, size_t maxSize,
                 uint64_t archiveSize, unsigned char*& data, size_t& size);

// The most bytes an entry of the method can unpack to from its compressed
// bytes: a stored entry is as long as its data, deflate expands at most about
// 1032 to 1. All bits set for a method without a known bound.
uint64_t MaxUnpackedSize(int method, uint64_t compressedSize);

}  // namespace KSM
