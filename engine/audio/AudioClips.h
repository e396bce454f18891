#pragma once
#include "engine/core/Result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace sw {

enum class AudioFileFormat { Wav, Ogg };

/// What is known of a sound file without decoding it: enough for sources to end on time and
/// for an output backend to open the file later.
struct AudioClip {
    std::string name; ///< as level data names it ("horn", "engine/idle.wav")
    std::string path; ///< the file it resolved to
    AudioFileFormat format = AudioFileFormat::Wav;
    int sampleRate = 0;      ///< frames per second
    int channels = 0;        ///< 1 mono, 2 stereo, …
    std::int64_t frames = 0; ///< sample frames in the file
    double length = 0;       ///< seconds: frames / sampleRate
};

/// Reads the length and format of a WAV (PCM or float) or Ogg Vorbis file from its headers.
/// Malformed, truncated-header or unsupported files are an error naming the file; a WAV whose
/// data chunk claims more bytes than the file holds is measured by the bytes present.
Result<AudioClip> readClipInfo(const std::string& path);

/// The process-wide clip table: names resolve to files in one sounds folder, once each.
/// Main thread only.
class AudioClips {
  public:
    /// The folder names resolve in (default "assets/sounds", relative to the working
    /// directory). Changing it forgets every resolved name.
    static void setDirectory(std::string dir);
    static const std::string& directory();
    /// The clip called `name`: "x.wav" or "x.ogg" exactly, or a bare "x" as x.wav then x.ogg.
    /// An unknown, unreadable or unsafe name (see isSafeAssetName) is logged once and gives
    /// nullptr every time after. Clips stay alive while anything holds them.
    static std::shared_ptr<const AudioClip> find(std::string_view name);
    /// Forgets every resolved name (and so logs misses again); held clips stay valid.
    static void clear();
};

} // namespace sw
