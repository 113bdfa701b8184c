/*
 * Computes SHA-1 and SHA-256 digests through OpenSSL's EVP interface. Hashing owns one digest
 * context, accepts bytes over any number of update calls and produces the raw digest at finish.
 * The one-shot functions feed a whole buffer in one update, while the streaming ones read a
 * descriptor chunk by chunk, hashing each chunk and offering it to a caller's handler. Text
 * results pass through hex.
 */
#include "foundation/Digests.hpp"

#include "platform/runtime/FileDescriptor.hpp"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <unistd.h>
#include <vector>

namespace kelvara {
namespace {

// Large enough that a read costs little beside hashing, small enough to hold anywhere.
constexpr std::size_t chunkBytes = 1 << 18;

// A hash state fed in pieces.
class Hashing {
public:
    explicit Hashing(const EVP_MD* type) : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
        // A failed allocation and a failed initialization are both reported as std::bad_alloc.
        if (!context_ || EVP_DigestInit_ex(context_.get(), type, nullptr) != 1) {
            throw std::bad_alloc(); // the hash state could not be made: out of memory
        }
    }
    void update(const void* bytes, std::size_t count) {
        if (EVP_DigestUpdate(context_.get(), bytes, count) != 1) {
            throw std::bad_alloc();
        }
    }
    Data finish() {
        // The buffer is sized from the context's digest size: 20 bytes for SHA-1, 32 for SHA-256.
        Data result(static_cast<std::size_t>(EVP_MD_CTX_size(context_.get())));
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(context_.get(), result.data(), &length) != 1) {
            throw std::bad_alloc();
        }
        return result;
    }

private:
    // The custom deleter frees the context on every path, including when an update or finish
    // throws.
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context_;
};

Data digest(const EVP_MD* type, Bytes bytes) {
    Hashing hashing(type);
    hashing.update(bytes.data(), bytes.size());
    return hashing.finish();
}

} // namespace

std::string sha1(std::string_view text) {
    // Views the text's characters as bytes without copying them.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    return hex(digest(EVP_sha1(), Bytes(bytes, text.size())), false);
}

Data sha256Digest(Bytes bytes) {
    return digest(EVP_sha256(), bytes);
}

std::string sha256(Bytes bytes) {
    return hex(sha256Digest(bytes), false);
}

std::optional<std::string> streamSha256(int fd, const ChunkHandler& each) {
    Hashing hashing(EVP_sha256());
    // One 256 KiB buffer (1 << 18 bytes) is reused for every read.
    std::vector<char> chunk(chunkBytes);
    bool handled = true;
    const bool read = platform::runtime::readChunks(fd, chunk, [&](std::string_view bytes) {
        hashing.update(bytes.data(), bytes.size());
        // Each chunk is hashed before the handler sees it, and an empty handler counts as
        // accepting. handled keeps the answer for the latest chunk, and that same answer is
        // returned to readChunks.
        return handled = !each || each(bytes);
    });
    // A failed read or a refused chunk gives nothing rather than a digest of partial data.
    if (!read || !handled) {
        return std::nullopt;
    }
    return hex(hashing.finish(), false);
}

std::optional<std::string> fileSha256(const std::string& path) {
    const auto file = platform::runtime::openRegularFile(AT_FDCWD, path);
    // A path that cannot be opened as a regular file gives nothing.
    return file ? streamSha256(file.get()) : std::nullopt;
}

} // namespace kelvara
