// CTxt file operations: whole-file load and save, length-prefixed records, diagnostic dumps.

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "Core/Text/Txt.h"

namespace {

// Reads the whole stream into buf; 0, or an errno value.
int ReadAll(FILE* f, std::string& buf) {
    char chunk[65536];
    for (;;) {
        size_t got = fread(chunk, 1, sizeof chunk, f);
        if (got > 0) {
            // The cap keeps the total within an int with room for two more bytes, since callers
            // store the size as int and allocate size + 2.
            if (buf.size() + got > static_cast<size_t>(INT_MAX - 2)) return EFBIG;
            buf.append(chunk, got);
        }
        if (got < sizeof chunk) {
            // A short read means end of file or an error; ferror tells them apart, and EIO is used
            // when errno is 0 so that an error never returns 0.
            if (ferror(f)) return errno ? errno : EIO;
            return 0;
        }
    }
}

}  // namespace

// Returns 0 with the file's bytes as the text, or -1 with the text replaced by a "Cannot open"
// message. A null path is tried as the empty path, so fopen fails with its own errno.
int CTxt::LoadFromFile(const char* path) {
    if (!path) path = "";
    FILE* f = fopen(path, "rb");
    int err = f ? 0 : errno;
    std::string buf;
    if (f) {
        struct stat st;
        // Opening a directory for reading can succeed, so it is refused here with EISDIR before
        // any read.
        if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
            err = EISDIR;
        } else {
            if (st.st_size > 0 && st.st_size < INT_MAX - 2)
                buf.reserve(static_cast<size_t>(st.st_size));
            err = ReadAll(f, buf);
        }
        fclose(f);
    }
    if (err) {
        std::string where = path;  // path may be this text
        Format("Cannot open '%s' (%s)", where.c_str(), strerror(err));
        return -1;
    }
    int n = static_cast<int>(buf.size());
    char* data = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 2));
    if (!data) throw std::bad_alloc();
    std::memcpy(data, buf.data(), static_cast<size_t>(n));
    Adopt(data, n, n + 2);
    return 0;
}

// append 1 adds to the file, and any other value truncates it. Returns m_length, or -1 when
// opening fails and -2 when writing or closing fails; on failure the text becomes the error
// message.
int CTxt::SaveToFile(const char* path, int append) {
    if (!path) path = "";
    FILE* f = fopen(path, append == 1 ? "ab" : "wb");
    if (!f) {
        int err = errno;
        std::string where = path;
        Format("Cannot open '%s' (%s)", where.c_str(), strerror(err));
        return -1;
    }
    size_t wrote = m_length > 0 ? fwrite(m_data, 1, static_cast<size_t>(m_length), f) : 0;
    int err = wrote < static_cast<size_t>(m_length) ? (errno ? errno : EIO) : 0;
    // fclose flushes buffered data, so a write failure can first show here; it only sets err when
    // fwrite had none, keeping the first cause.
    if (fclose(f) != 0 && !err) err = errno ? errno : EIO;
    if (err) {
        // A short write (disk full) must not pass for success.
        std::string where = path;
        Format("Cannot write '%s' (%s)", where.c_str(), strerror(err));
        return -2;
    }
    return m_length;
}

// Writes one record: a native-endian int32 count of m_length + 1, then that many bytes, the text
// with its terminating zero. "abc" gives count 4 and 8 bytes in all, which is the return; -1 when
// the count fails, -2 when the body fails.
int CTxt::BinarySave(FILE* f) {
    if (!f) return -1;
    int32_t n = m_length + 1;
    if (fwrite(&n, sizeof n, 1, f) != 1) return -1;
    const char* bytes = m_data ? m_data : "";
    if (fwrite(bytes, 1, static_cast<size_t>(n), f) != static_cast<size_t>(n)) return -2;
    return n + 4;
}

int CTxt::BinaryRead(FILE* f) {
    if (!f) return -1;
    int32_t n = 0;
    if (fread(&n, sizeof n, 1, f) != 1) return -1;
    if (n < 1 || n > INT_MAX - 2) return -1;  // not a record this class wrote
    // Read in chunks so a damaged count cannot demand a huge buffer before any data is seen.
    std::string buf;
    char chunk[65536];
    while (static_cast<int32_t>(buf.size()) < n) {
        size_t want = static_cast<size_t>(n) - buf.size();
        if (want > sizeof chunk) want = sizeof chunk;
        size_t got = fread(chunk, 1, want, f);
        buf.append(chunk, got);
        if (got < want) return -1;
    }
    char* data = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
    if (!data) throw std::bad_alloc();
    std::memcpy(data, buf.data(), static_cast<size_t>(n));
    // The length excludes the stored terminator: record "abc\0" has n 4 and gives length 3 in a
    // 5-byte buffer, and data[n] adds a zero even if the stored last byte was not one.
    Adopt(data, n - 1, n + 1);
    data[n] = 0;
    return 0;
}

// Dumps the file into a text file beside it, one line per byte offset showing the record that
// starts there, so records overlap. "data.bin" with 4 gives "data-4.txt". Returns 0, or -1 empty
// or missing, -2 open, -3 read, -4 save.
int CTxt::PrintFile(const char* path, int recordLength, int withOffsets) {
    std::string src = path ? path : "";  // path may be this text
    struct stat st;
    long long size = stat(src.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
    if (size < 1 || S_ISDIR(st.st_mode)) {
        Format("Empty or missing file %s (%d)", src.c_str(), static_cast<int>(size));
        return -1;
    }
    FILE* f = fopen(src.c_str(), "rb");
    if (!f) {
        int err = errno;
        Format("Cannot open file %s (%s)", src.c_str(), strerror(err));
        return -2;
    }
    std::string bytes;
    int err = ReadAll(f, bytes);
    fclose(f);
    if (err || bytes.empty()) {
        Format("Read error in workspace file %s", src.c_str());
        return -3;
    }
    int rec = recordLength == 2 ? 2 : 4;
    int n = static_cast<int>(bytes.size());
    bytes.append(static_cast<size_t>(rec), '\0');  // the last records read past the end

    CTxt out(src.c_str());
    out.MakeFileExt("txt");
    CTxt suffix;
    suffix.Format("%d", recordLength);
    out.AddToFn(suffix, 1);

    std::string dump;
    char line[160];
    dump += "FILE:\t" + src + "\r\n";
    snprintf(line, sizeof line, "\r\nLENGTH=%d:\r\n", n);
    dump += line;
    CTxt hex;
    for (int pos = 0; pos < n; ++pos) {
        if (pos % 1000 == 0) {
            snprintf(line, sizeof line, "POS%d:\r\n", pos);
            dump += line;
        }
        char offset[24] = "";
        if (withOffsets == 1) snprintf(offset, sizeof offset, "[%9d]: ", pos);
        const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data()) + pos;
        char shown[4];
        for (int k = 0; k < rec; ++k) shown[k] = (b[k] < 32 || b[k] == 127) ? '?' : char(b[k]);
        if (rec == 2) {
            uint16_t v;
            // memcpy reads the possibly unaligned value in host byte order: bytes 41 42 on a
            // little-endian host give v 0x4241, shown as 4241, 16961 and AB.
            std::memcpy(&v, b, sizeof v);
            hex.GetHex(v, 2);
            snprintf(line, sizeof line, "%s%s - %6d - %c%c\r\n", offset, hex.GetData(),
                     static_cast<int16_t>(v), shown[0], shown[1]);
        } else {
            uint32_t v;
            std::memcpy(&v, b, sizeof v);
            hex.GetHex(v, 4);
            snprintf(line, sizeof line, "%s%s - %12d - %c%c%c%c\r\n", offset, hex.GetData(),
                     static_cast<int32_t>(v), shown[0], shown[1], shown[2], shown[3]);
        }
        dump += line;
    }
    // The dump replaces this text before it is saved; a failed save leaves the error message
    // instead.
    Assign(dump.c_str(), dump.size());
    if (SaveToFile(out) < 0) return -4;
    return 0;
}
