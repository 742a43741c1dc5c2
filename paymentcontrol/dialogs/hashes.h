#pragma once
// Digests of downloaded files: MD5 or SHA-1 of a stream or a file, as lower-case hexadecimal.
#include <istream>
#include <string>

namespace paymentcontrol {

// The digest of everything the stream gives from where it stands: 40 hexadecimal digits for
// SHA-1, 32 for MD5 (the digest of no data for an empty stream); empty when reading fails.
std::string HashStream(std::istream& stream, bool sha1);
// HashStream of the file at the Windows path; empty when it does not exist or cannot be read.
std::string HashFile(const std::string& path, bool sha1);

}  // namespace paymentcontrol
