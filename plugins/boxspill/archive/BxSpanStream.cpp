/*
 * Reads a ZIP archive split over numbered volume files as one read-only stream. Read and Seek work
 * on the open volume. At its end, or before its start, they close it, step VolumeCount and call
 * SwitchVolume, which asks OnRequestImage for the file, opens it and drops the cached size. The
 * file also holds a replaceable prompt and the volume naming rule.
 */
#include "plugins/boxspill/archive/BxSpanStream.h"

#include <algorithm>
#include <cstdio>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/text.h"
#include "plugins/boxspill/archive/BxExcept.h"
#include "plugins/boxspill/archive/BxUtils.h"

namespace hx {

std::u16string ChangeFileExt(const std::u16string& fileName, const std::u16string& extension) {
    // The last dot, backslash or colon decides: only a dot marks an extension, so a dot in a
    // directory name is left alone.
    const auto dot = fileName.find_last_of(u".\\:");
    if (dot == std::u16string::npos || fileName[dot] != u'.') return fileName + extension;
    return fileName.substr(0, dot) + extension;
}

void MakeVolumeName(std::u16string& fileName, std::uint32_t value) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%02llu", static_cast<unsigned long long>(value) + 1);
    std::u16string result = ChangeFileExt(fileName, u"");
    const std::size_t extLength = fileName.size() - result.size();
    if (extLength < 2)
        result += u'.';
    else
        result.append(fileName, result.size(), 2);
    result += Ascii(digits);
    fileName = std::move(result);
}

TBxPromptFunction& BxVolumePrompt() {
    // A single function object per process, returned by reference so that callers can replace it.
    static TBxPromptFunction prompt = [](const std::u16string& text, const std::u16string& caption, unsigned flags) {
#ifdef _WIN32
        return MessageBox(text, caption, flags);
#else
        (void)text, (void)caption, (void)flags;
        return idCancel;
#endif
    };
    return prompt;
}

TBxSpanStream::TBxSpanStream(const std::u16string& fileName, bool removableMedia, int volume)
    : RemovableMedia(removableMedia), VolumeCount(volume), ImageName(fileName) {
    if (BxPathKind(fileName) != TBxPathKind::pkAbsolute) throw EBxException(u"Full Path Required");
    volume_ = std::make_unique<TFileStream>(fileName, FileMode::fmOpenRead);
}

TBxSpanStream::~TBxSpanStream() = default;

TFileStream& TBxSpanStream::Volume() {
    if (!volume_) throw EBxReadError();
    return *volume_;
}

void TBxSpanStream::SwitchVolume() {
    Cancelled = false;
    // The handler may change ImageName, and the file opened is the one the name then holds.
    OnRequestImage(*this, ImageNumber(), ImageName, Cancelled);
    if (Cancelled) throw EBxUserAbort();
    if (!FileExists(ImageName)) throw EBxFileNotFound();
    volume_ = std::make_unique<TFileStream>(ImageName, FileMode::fmOpenRead);
    // The next Size call asks the newly opened volume.
    volumeSize_ = -1;
    if (OnVolumeOpened) OnVolumeOpened(*volume_);
}

std::size_t TBxSpanStream::Read(void* buffer, std::size_t count) {
    const std::size_t n = Volume().Read(buffer, count);
    // Only a read that yields nothing may stand at the volume's end.
    if (n > 0 || count == 0 || StayOnVolume || !OnRequestImage || VolumeCount >= LastVolume ||
        Volume().Position() != Size())
        return n;
    // The old volume is closed before asking, so a cancelled or missing volume leaves none open,
    // and later calls raise EBxReadError.
    volume_.reset();
    ++VolumeCount;
    SwitchVolume();
    MovedOn = true;
    return Volume().Read(buffer, count);
}

std::size_t TBxSpanStream::Write(const void*, std::size_t) {
    throw EWriteError(u"Stream write error");
}

void TBxSpanStream::SetSize(std::int64_t) { throw EWriteError(u"Stream write error"); }

std::int64_t TBxSpanStream::Size() {
    if (volumeSize_ < 0) volumeSize_ = Volume().Size();
    return volumeSize_;
}

std::int64_t TBxSpanStream::Seek(std::int64_t offset, SeekOrigin origin) {
    TFileStream& v = Volume();
    if (origin == SeekOrigin::soCurrent && offset == 0) return v.Position();
    const std::int64_t size = Size();
    if (origin == SeekOrigin::soBeginning && offset >= 0 && offset <= size)
        return v.Seek(offset, SeekOrigin::soBeginning);
    const std::int64_t pos = v.Position();
    std::int64_t target = pos;
    switch (origin) {
        case SeekOrigin::soBeginning: target = offset; break;
        case SeekOrigin::soCurrent: target = pos + offset; break;
        case SeekOrigin::soEnd: target = size + offset; break;
    }
    if (StayOnVolume) target = std::clamp<std::int64_t>(target, 0, size);
    if (target >= 0 && target <= size) return v.Seek(target, SeekOrigin::soBeginning);
    // Without a request handler the stream stays where it was.
    if (!OnRequestImage) return pos;
    // Before the start, the previous volume opens and the target counts back from its end: target
    // -10 on a 1000-byte volume lands at 990.
    if (target < 0) {
        if (VolumeCount == 0) return pos;
        --VolumeCount;
        SwitchVolume();
        return pos + volume_->Seek(Size() + target, SeekOrigin::soBeginning);
    }
    // Past the end, the excess over the old volume's size becomes the offset in the next volume:
    // size 1000 and target 1200 land at 200.
    if (VolumeCount >= LastVolume) return pos;
    ++VolumeCount;
    SwitchVolume();
    return pos + volume_->Seek(target - size, SeekOrigin::soBeginning);
}

}  // namespace hx
