#pragma once
// Builds small WAV files for tests: silence with any format fields, optionally malformed.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace sw::test {

struct WavSpec {
    int encoding = 1; ///< 1 PCM, 3 float, 2 ADPCM (unsupported), …
    int channels = 1;
    int sampleRate = 8000;
    int bits = 16;
    std::int64_t frames = 4000;
    /// Written into the data chunk header; -1: the real size. Larger than the bytes written
    /// makes a truncated file.
    std::int64_t declaredDataBytes = -1;
    bool extensible = false;    ///< WAVE_FORMAT_EXTENSIBLE with `encoding` as sub-format
    bool oddChunkFirst = false; ///< a 3-byte LIST chunk (plus pad byte) before "fmt "
    bool dataBeforeFormat = false;
    bool withData = true;
    int blockAlignOverride = 0; ///< non-zero: a wrong block size
};

inline void put16(std::string& s, int v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, std::int64_t v) {
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string wavBytes(const WavSpec& w) {
    const int blockAlign = w.blockAlignOverride ? w.blockAlignOverride : w.channels * w.bits / 8;
    std::string fmt = "fmt ";
    put32(fmt, w.extensible ? 40 : 16);
    put16(fmt, w.extensible ? 0xFFFE : w.encoding);
    put16(fmt, w.channels);
    put32(fmt, w.sampleRate);
    put32(fmt, static_cast<std::int64_t>(w.sampleRate) * blockAlign);
    put16(fmt, blockAlign);
    put16(fmt, w.bits);
    if (w.extensible) {
        put16(fmt, 22);     // extension size
        put16(fmt, w.bits); // valid bits
        put32(fmt, 0);      // channel mask
        put16(fmt, w.encoding);
        fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    const std::int64_t bytes = w.frames * blockAlign;
    std::string data = "data";
    put32(data, w.declaredDataBytes >= 0 ? w.declaredDataBytes : bytes);
    data += std::string(static_cast<std::size_t>(bytes), '\0');

    std::string body = "WAVE";
    if (w.oddChunkFirst)
        body += std::string("LIST\x03\x00\x00\x00"
                            "abc\x00",
                            12);
    if (w.dataBeforeFormat) body += data;
    body += fmt;
    if (w.withData && !w.dataBeforeFormat) body += data;
    std::string out = "RIFF";
    put32(out, static_cast<std::int64_t>(body.size()));
    return out + body;
}

inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

/// A silent mono 8 kHz 16-bit WAV of `seconds` (a multiple of 1/8000).
inline void writeSilence(const std::filesystem::path& p, double seconds) {
    WavSpec w;
    w.frames = static_cast<std::int64_t>(seconds * w.sampleRate + 0.5);
    writeFile(p, wavBytes(w));
}

/// A fresh folder under the system temp folder, removed with the object.
class TempFolder {
  public:
    explicit TempFolder(const std::string& tag) {
        static std::atomic<int> n{0};
        path_ = std::filesystem::temp_directory_path() /
                ("sw_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

} // namespace sw::test
