// Reading a ZIP archive that is cut into volumes: the volume-name rule, the stream that moves
// from one volume file to the next, and the replaceable prompt through which volumes and disks
// are asked for.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/stream.h"

namespace hx {

// The file of volume `value` (0-based): the extension's dot and first letter followed by
// value + 1 with at least two digits (b.zip, 0 -> b.z01; 99 -> b.z100); a name whose extension
// is shorter than two characters gets a dot and the digits.
void MakeVolumeName(std::u16string& fileName, std::uint32_t value);
// The name with its extension (from the last dot of the last component) replaced.
std::u16string ChangeFileExt(const std::u16string& fileName, const std::u16string& extension);

// Shows a task-modal message box without owner window and answers the button pressed. Tests
// replace it to answer the volume prompts; natively there is no one to ask, so it cancels.
using TBxPromptFunction = std::function<int(const std::u16string& text, const std::u16string& caption, unsigned flags)>;
TBxPromptFunction& BxVolumePrompt();

class TBxSpanStream;
// Asks for the volume with imageNumber; may change imageName; abort cancels.
using TBxSpanRequestEvent =
    std::function<void(TBxSpanStream& sender, int imageNumber, std::u16string& imageName, bool& abort)>;
using TBxSpanVolumeEvent = std::function<void(TFileStream& volume)>;

class TBxSpanStream : public TStream {
public:
    // Opens fileName for reading as the volume numbered `volume`. EBxException "Full Path
    // Required" (code 0) for a name that is not a full path.
    TBxSpanStream(const std::u16string& fileName, bool removableMedia, int volume = 0);
    ~TBxSpanStream() override;

    // At the end of a volume, the next read moves to the following volume (unless the stream
    // stays on its volume or stands on the last one).
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    // Within the open volume; before its start or past its end the stream moves to the
    // neighbouring volume, unless it stays on its volume (then the target is clamped).
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    // The size of the open volume, asked once per volume: volumes are only read.
    std::int64_t Size() override;
    void SetSize(std::int64_t size) override;

    // The volume file that is open; EBxReadError when none is.
    TFileStream& Volume();
    // The number that a request passes for a volume: 1-based disk numbers on removable media.
    int ImageNumber() const { return RemovableMedia ? VolumeCount + 1 : VolumeCount; }

    const bool RemovableMedia;
    int VolumeCount;               // the volume that is open
    int LastVolume = INT_MAX;      // the volume with the end record; nothing follows it
    std::u16string ImageName;
    bool Cancelled = false;
    bool StayOnVolume = false;
    bool MovedOn = false;
    TBxSpanRequestEvent OnRequestImage;
    // Told of each volume file opened after the first.
    TBxSpanVolumeEvent OnVolumeOpened;

private:
    // Asks for the volume VolumeCount and opens it; EBxUserAbort or EBxFileNotFound.
    void SwitchVolume();
    std::unique_ptr<TFileStream> volume_;
    std::int64_t volumeSize_ = -1;
};

}  // namespace hx
