/*
 * Turns clip names into shared descriptions of sound files without decoding their audio.
 * AudioClips::find looks in a process-wide table first; on a miss, resolve vets the name, tries
 * candidate files in the sounds folder and hands the first one that exists to readWav or readOgg
 * by its extension. The outcome goes into the table, failures included as nullptr, and stays until
 * setDirectory or clear empties it. readClipInfo reaches the same two readers by path, bypassing
 * the name check and the table.
 */
#include "engine/audio/AudioClips.h"

#include "engine/core/AssetName.h"
#include "engine/core/Log.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>

namespace sw {
namespace {

namespace fs = std::filesystem;

// Each byte is widened to unsigned before its shift: a plain p[3] would promote to int, and 0x80
// or more shifted by 24 does not fit there. Bytes 44 AC 00 00 (hex) give 0xAC44, which is 44100.
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

Error wavError(const std::string& path, const std::string& why) {
    return Error{path + ": not a usable WAV file: " + why};
}

// Walks the RIFF chunks by seeking from header to header and returns at the first "data" chunk, so
// the samples themselves are never read. The format chunk has to come first, because the frame
// count is derived from its block size.
Result<AudioClip> readWav(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t fileSize = fs::file_size(path, ec);
    if (ec) return Error{path + ": cannot read: " + ec.message()};
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{path + ": cannot open"};

    std::array<unsigned char, 12> riff{};
    if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size())) return wavError(path, "shorter than its header");
    // Bytes 4 to 7 hold the container's own size, which goes unchecked; the walk is bounded by the
    // real file size instead.
    if (std::string_view(reinterpret_cast<char*>(riff.data()), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<char*>(riff.data() + 8), 4) != "WAVE")
        return wavError(path, "no RIFF/WAVE header");

    AudioClip clip;
    clip.path = path;
    clip.format = AudioFileFormat::Wav;
    int blockAlign = 0;
    bool haveFormat = false;
    // Kept in uintmax_t like the file size, so adding a 32-bit chunk size cannot wrap on the usual
    // 64-bit type.
    std::uintmax_t offset = 12;
    // Every pass moves at least one chunk header forward, so the walk ends at the file's end.
    while (offset + 8 <= fileSize) {
        std::array<unsigned char, 8> head{};
        in.seekg(static_cast<std::streamoff>(offset));
        if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) break;
        const std::string_view id(reinterpret_cast<char*>(head.data()), 4);
        const std::uint32_t size = le32(head.data() + 4);
        const std::uintmax_t body = offset + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > fileSize) return wavError(path, "format chunk too short");
            std::array<unsigned char, 26> fmt{};
            // 26 bytes reach just past the first two bytes of the sub-format GUID, which carry the
            // encoding. A shorter chunk marked extensible keeps 0xFFFE and is refused below as
            // unsupported.
            const std::size_t want = size >= 26 && body + 26 <= fileSize ? 26 : 16;
            if (!in.read(reinterpret_cast<char*>(fmt.data()), static_cast<std::streamsize>(want)))
                return wavError(path, "format chunk too short");
            int encoding = le16(fmt.data());
            // WAVE_FORMAT_EXTENSIBLE names the real encoding in its sub-format GUID.
            if (encoding == 0xFFFE && want == 26) encoding = le16(fmt.data() + 24);
            clip.channels = le16(fmt.data() + 2);
            // The mask drops the top bit so that the value fits a non-negative int.
            clip.sampleRate = static_cast<int>(le32(fmt.data() + 4) & 0x7FFFFFFF);
            blockAlign = le16(fmt.data() + 12);
            const int bits = le16(fmt.data() + 14);
            const bool pcm = encoding == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool flt = encoding == 3 && (bits == 32 || bits == 64);
            if (!pcm && !flt)
                return wavError(path, "unsupported encoding " + std::to_string(encoding) + " with " +
                                          std::to_string(bits) + " bits (PCM or float only)");
            if (clip.channels < 1 || clip.channels > 8)
                return wavError(path, std::to_string(clip.channels) + " channels (1 to 8 supported)");
            if (clip.sampleRate < 1000 || clip.sampleRate > 384000)
                return wavError(path, "sample rate " + std::to_string(clip.sampleRate));
            // With at least 1 channel and 8 bits, this equality also guarantees a non-zero divisor
            // for the data chunk. 16-bit stereo must give 2 * 16 / 8 = 4.
            if (blockAlign != clip.channels * bits / 8) return wavError(path, "block size does not match the format");
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) return wavError(path, "data before the format chunk");
            // Cannot underflow: the loop condition ensures that body is at most fileSize.
            const std::uintmax_t present = fileSize - body;
            const std::uintmax_t bytes = size < present ? size : present;
            // Integer division drops an incomplete last block. With blocks of 4 bytes, 176400
            // bytes are 44100 frames, or 1 s at 44100 Hz.
            clip.frames = static_cast<std::int64_t>(bytes / static_cast<std::uintmax_t>(blockAlign));
            clip.length = static_cast<double>(clip.frames) / clip.sampleRate;
            return clip;
        }
        // A chunk at offset 12 with size 5 has its body at 20, so the next header is at 20 + 5 + 1
        // = 26.
        offset = body + size + (size & 1u); // chunks are padded to even sizes
    }
    return wavError(path, haveFormat ? "no data chunk" : "no format chunk");
}

Result<AudioClip> readOgg(const std::string& path) {
    int err = 0;
    stb_vorbis* v = stb_vorbis_open_filename(path.c_str(), &err, nullptr);
    if (!v) return Error{path + ": not a usable Ogg Vorbis file (decoder error " + std::to_string(err) + ")"};
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    const unsigned int frames = stb_vorbis_stream_length_in_samples(v);
    // info and frames are already copied out, so closing here releases the decoder on both the
    // error and the success path below.
    stb_vorbis_close(v);
    if (info.sample_rate == 0 || info.channels < 1) return Error{path + ": Ogg Vorbis file without a stream format"};
    AudioClip clip;
    clip.path = path;
    clip.format = AudioFileFormat::Ogg;
    clip.sampleRate = static_cast<int>(info.sample_rate);
    clip.channels = info.channels;
    clip.frames = frames;
    clip.length = static_cast<double>(frames) / clip.sampleRate;
    return clip;
}

// Case-sensitive: "horn.WAV" does not count as ending in ".wav", so resolve would look for
// "horn.WAV.wav" and "horn.WAV.ogg".
bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

struct ClipTable {
    std::string directory = "assets/sounds";
    // nullptr marks a name already reported missing, so it is logged once.
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> byName;
};
// Built on first use, so the table exists whenever it is first asked for, even during static
// initialisation.
ClipTable& table() {
    static ClipTable t;
    return t;
}

// Does the uncached work behind find and logs the reason for every nullptr it returns, which is
// why find itself logs nothing.
std::shared_ptr<const AudioClip> resolve(const std::string& dir, std::string_view name) {
    const std::string quoted = "audio clip \"" + std::string(name) + "\"";
    if (!isSafeAssetName(name)) {
        Log::error(quoted + " refused: clip names are relative names inside " + dir +
                   " (letters, digits, space, '_', '-', '.', '/'; no \"..\")");
        return nullptr;
    }
    std::string candidates[2];
    int count = 0;
    if (endsWith(name, ".wav") || endsWith(name, ".ogg")) {
        candidates[count++] = std::string(name);
    } else {
        candidates[count++] = std::string(name) + ".wav";
        candidates[count++] = std::string(name) + ".ogg";
    }
    std::string tried;
    for (int i = 0; i < count; ++i) {
        const std::string path = (fs::path(dir) / candidates[i]).string();
        std::error_code ec;
        // The error_code overload reports a failed lookup as false instead of throwing, so it
        // counts as not found.
        if (!fs::is_regular_file(path, ec)) {
            tried += (tried.empty() ? "" : ", ") + candidates[i];
            continue;
        }
        Result<AudioClip> info = endsWith(path, ".ogg") ? readOgg(path) : readWav(path);
        // A file that exists but cannot be read ends the search: a broken horn.wav is reported
        // rather than hidden by falling back to horn.ogg.
        if (!info) {
            Log::error(quoted + ": " + info.error());
            return nullptr;
        }
        // Stores the name as requested, not the file name. AudioSource compares it with its own
        // clip name every frame, so "horn" resolved to horn.wav must stay "horn" or playback would
        // stop.
        info.value().name = std::string(name);
        return std::make_shared<const AudioClip>(std::move(info.value()));
    }
    Log::error(quoted + " not found in " + dir + " (looked for " + tried + ")");
    return nullptr;
}

} // namespace

Result<AudioClip> readClipInfo(const std::string& path) {
    return endsWith(path, ".ogg") ? readOgg(path) : readWav(path);
}

void AudioClips::setDirectory(std::string dir) {
    table().directory = std::move(dir);
    // Cached clips and misses both belong to the old folder, so neither may answer for the new
    // one.
    table().byName.clear();
}

const std::string& AudioClips::directory() {
    return table().directory;
}

std::shared_ptr<const AudioClip> AudioClips::find(std::string_view name) {
    ClipTable& t = table();
    if (auto it = t.byName.find(name); it != t.byName.end()) return it->second;
    std::shared_ptr<const AudioClip> clip = resolve(t.directory, name);
    // Misses are stored too, which keeps a source that asks every frame from touching the disk and
    // the log again. "x" and "x.wav" are separate keys, so they give separate clip objects even
    // for the same file.
    t.byName.emplace(std::string(name), clip);
    return clip;
}

void AudioClips::clear() {
    table().byName.clear();
}

} // namespace sw
