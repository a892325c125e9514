/*
 * Builds and reads the vault snapshot file and performs its file input and output. A file is five
 * magic bytes, a 16-bit version stored low byte first, then an age envelope that encrypts the
 * LZ4-compressed serialized state. Encode and decode apply these layers in opposite orders and
 * give each failure its own error code. read_whole_file reads only regular files, up to a size
 * limit, and write_file_atomically replaces a file through a synced temporary file and a rename.
 */
#include "vault/vault_file.h"

#include "vault/age.h"
#include "vault/lz4_block.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norvane::vault {

namespace {

Error io_error(std::string const& what, int error_number)
{
    return Error { "io", what + ": " + std::strerror(error_number) };
}

// Loops until every byte is written, since write may accept only part of them; an interrupted call
// is retried.
bool write_all(int fd, std::span<std::uint8_t const> bytes)
{
    while (!bytes.empty()) {
        ssize_t const written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        // On failure, errno is left for the caller, which saves it in fail.
        if (written <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

// Owns one descriptor and closes it on every return path.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    FileDescriptor(FileDescriptor const&) = delete;
    FileDescriptor& operator=(FileDescriptor const&) = delete;
    ~FileDescriptor() { close(); }
    int get() const { return m_fd; }
    // Returns close's result so write_file_atomically can check it; setting -1 keeps the
    // destructor from closing again.
    int close()
    {
        int const result = m_fd >= 0 ? ::close(m_fd) : 0;
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

}

Result<std::vector<std::uint8_t>> encode_vault_file(std::span<std::uint8_t const> key, SnapshotState const& state,
    int work_factor, ScryptFn scrypt)
{
    PlainBytes const serialized = serialize_state(state);
    // Checked before compressing, so a serialized state larger than LZ4_OUTPUT_LIMIT is never
    // compressed or written.
    if (serialized.size() > LZ4_OUTPUT_LIMIT)
        return Error { "too_large", "the vault state is too large to save" };
    auto compressed = lz4_compress_block(serialized);
    if (!compressed)
        return compressed.error();
    auto envelope = age_encrypt(key, compressed.value(), work_factor, scrypt);
    if (!envelope)
        return envelope.error();
    std::vector<std::uint8_t> file(VAULT_MAGIC.begin(), VAULT_MAGIC.end());
    // Low byte first, matching decode's file[5] | file[6] << 8.
    file.push_back(static_cast<std::uint8_t>(VAULT_VERSION & 0xff));
    file.push_back(static_cast<std::uint8_t>(VAULT_VERSION >> 8));
    file.insert(file.end(), envelope.value().begin(), envelope.value().end());
    // The same bound as read_whole_file's default, so a file larger than the reader accepts is
    // never returned for writing.
    if (file.size() > MAX_VAULT_FILE_SIZE)
        return Error { "too_large", "the vault state is too large to save" };
    return file;
}

Result<SnapshotState> decode_vault_file(std::span<std::uint8_t const> key, std::span<std::uint8_t const> file,
    int max_work_factor, ScryptFn scrypt)
{
    // Because this size is more than seven bytes, the check also ensures that bytes 5 and 6 exist
    // before the version is read.
    if (file.size() < MIN_VAULT_FILE_SIZE)
        return Error { "invalid_file", "invalid vault file: too short" };
    if (!std::equal(VAULT_MAGIC.begin(), VAULT_MAGIC.end(), file.begin()))
        return Error { "invalid_file", "invalid vault file: not a vault snapshot" };
    std::uint16_t const version = static_cast<std::uint16_t>(file[5] | (file[6] << 8));
    if (version != VAULT_VERSION)
        return Error { "version",
            "unsupported vault file version: expected " + std::to_string(VAULT_VERSION) + ", found "
                + std::to_string(version) };

    // max_work_factor lets age refuse a header that asks for too costly a derivation; every
    // failure inside age gets the code decrypt, with its message kept in parentheses.
    auto decrypted = age_decrypt(key, file.subspan(7), max_work_factor, scrypt);
    if (!decrypted)
        return Error { "decrypt", "could not decrypt the vault file (" + decrypted.error().message + ")" };
    auto decompressed = lz4_decompress_block(decrypted.value());
    if (!decompressed)
        return Error { "decode", "could not decode the vault file: " + decompressed.error().message };
    auto state = deserialize_state(decompressed.value());
    if (!state)
        return Error { "decode", "could not decode the vault file: " + state.error().message };
    return state;
}

Result<std::vector<std::uint8_t>> read_whole_file(std::filesystem::path const& path, std::size_t max_size)
{
    // Non-blocking, so that opening a FIFO returns at once and fstat can refuse it.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        int const error_number = errno;
        // ENOTDIR means a component of the path is not a directory, so no file can exist there
        // either.
        if (error_number == ENOENT || error_number == ENOTDIR)
            return Error { "not_found", "no file at " + path.string() };
        // Other failures, such as a final symbolic link refused by O_NOFOLLOW, are io errors.
        return io_error("could not open " + path.string(), error_number);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return io_error("could not read " + path.string(), errno);
    // Refuses directories, FIFOs and devices such as /dev/zero, which could block or never end.
    if (!S_ISREG(info.st_mode))
        return Error { "not_regular",
            "could not read " + path.string() + ": " + (S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file") };
    // The size from fstat refuses most oversized files before anything is read.
    if (static_cast<std::uintmax_t>(info.st_size) > max_size)
        return Error { "too_large",
            "could not read " + path.string() + ": larger than " + std::to_string(max_size) + " bytes" };
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[64 * 1024];
    while (true) {
        ssize_t const got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return io_error("could not read " + path.string(), errno);
        if (got == 0)
            return bytes;
        // The file may grow while it is read.
        if (static_cast<std::size_t>(got) > max_size - bytes.size())
            return Error { "too_large",
                "could not read " + path.string() + ": larger than " + std::to_string(max_size) + " bytes" };
        // Reaching here means bytes.size() + got <= max_size; writing the check as a subtraction
        // avoids overflow, since bytes.size() never exceeds max_size.
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
}

Status write_file_atomically(std::filesystem::path const& path, std::span<std::uint8_t const> bytes)
{
    // Six random bytes give a 12-digit hex suffix beside the target, so the rename stays within
    // one directory.
    std::array<std::uint8_t, 6> suffix {};
    random_bytes(suffix);
    std::filesystem::path const temporary = path.string() + "." + to_hex(suffix);

    // O_EXCL refuses an existing file of that name instead of writing into it; mode 0600 limits
    // the file to its owner.
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        return io_error("could not create " + temporary.string(), errno);
    auto const fail = [&](std::string const& what) {
        // errno is saved first because close and unlink may change it.
        int const error_number = errno;
        fd.close();
        ::unlink(temporary.c_str());
        return io_error(what, error_number);
    };
    if (!write_all(fd.get(), bytes))
        return fail("could not write " + temporary.string());
    // The contents reach the disk before the rename makes them visible under the target name.
    if (::fsync(fd.get()) != 0)
        return fail("could not flush " + temporary.string());
    if (fd.close() != 0) {
        int const error_number = errno;
        ::unlink(temporary.c_str());
        return io_error("could not close " + temporary.string(), error_number);
    }
    // rename replaces the target in one step; on failure the target is untouched and the temporary
    // file is removed.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int const error_number = errno;
        ::unlink(temporary.c_str());
        return io_error("could not replace " + path.string(), error_number);
    }
    // Make the rename itself durable; the new file is in place either way.
    auto const parent = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    FileDescriptor directory(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A failure to open or sync the directory is ignored, since the replacement has already
    // happened.
    if (directory.get() >= 0)
        ::fsync(directory.get());
    return success();
}

}
