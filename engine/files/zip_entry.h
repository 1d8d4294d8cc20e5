#pragma once
// Reads one zip entry whole, with or without the archive password.
//
// Entries under the traditional PKWARE encryption are decrypted here: the
// system's minizip is built without decryption, so such an entry is read raw
// through it, its 12-byte header checked against the password, and the data
// decrypted, inflated (or taken as stored) and checked against its CRC.

#include <unzip.h>

#include <cstddef>
#include <string>

namespace KSM {

// Opens and reads the archive's current entry (info as the archive's
// directory gives it). 1: data is a malloc'd buffer of size + 1 bytes, the
// last one zero. -108: the entry cannot be opened (an encrypted entry whose
// password is missing or wrong, an unknown method). -109: it does not read
// back whole and intact, or it is larger than maxSize. Nothing is left
// allocated or open on failure.
int ReadZipEntry(unzFile zip, const unz_file_info64& info, const std::string& password, size_t maxSize,
                 unsigned char*& data, size_t& size);

}  // namespace KSM
