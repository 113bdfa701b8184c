#include "foundation/Digests.hpp"

#include <fstream>
#include <iterator>
#include <memory>
#include <openssl/evp.h>
#include <sys/stat.h>

namespace kelvara {
namespace {

Data digest(const EVP_MD* type, Bytes bytes) {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          EVP_MD_CTX_free);
    Data result(static_cast<size_t>(EVP_MD_size(type)));
    unsigned int length = 0;
    const bool done = context && EVP_DigestInit_ex(context.get(), type, nullptr) == 1 &&
                      EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) == 1 &&
                      EVP_DigestFinal_ex(context.get(), result.data(), &length) == 1;
    if (!done) {
        throw std::bad_alloc(); // the hash state could not be made: out of memory
    }
    return result;
}

} // namespace

std::string sha1(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return hex(digest(EVP_sha1(), Bytes(bytes, text.size())), false);
}

Data sha256Digest(Bytes bytes) {
    return digest(EVP_sha256(), bytes);
}

std::string sha256(Bytes bytes) {
    return hex(sha256Digest(bytes), false);
}

std::optional<std::string> fileSha256(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    const Data content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        return std::nullopt;
    }
    return sha256(content);
}

} // namespace kelvara
