#pragma once

#include "foundation/ByteText.hpp"

#include <stdexcept>
#include <string>
#include <vector>

namespace kelvara {

// A failed system call in the POSIX error domain: its error number and the system's text for
// it (`errnoText`).
class PosixCallError : public std::runtime_error {
public:
    explicit PosixCallError(int code);
    int code() const { return code_; }
    static constexpr const char* domain = "NSPOSIXErrorDomain";

private:
    int code_;
};

// Extended attributes of a file: named byte strings the file system keeps beside its content.
// Symbolic links are followed. Linux keeps an application's own attributes in the "user."
// namespace, so a name N is stored as "user.N", and listing shows only that namespace, with
// the prefix removed. Each operation throws PosixCallError on failure (a missing attribute is
// ENODATA; a file system without user attributes, ENOTSUP).
Data extendedAttribute(const std::string& path, const std::string& name);
void setExtendedAttribute(const std::string& path, Bytes value, const std::string& name);
void removeExtendedAttribute(const std::string& path, const std::string& name);
std::vector<std::string> listExtendedAttributes(const std::string& path);

} // namespace kelvara
