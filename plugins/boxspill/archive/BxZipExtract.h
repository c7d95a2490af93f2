// Extracting one ZIP entry: the volume step, the local header, decryption and the method's
// decoder into a target stream with the CRC check, and extraction to a file through a temporary
// file with the entry's time stamp and attributes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/stream.h"
#include "plugins/boxspill/archive/BxZipTyp.h"

namespace hx {

// A new file in the temporary folder, named VMS, hex digits and ".TMP", open for reading and
// writing by this stream alone and deleted when the stream is released, also after a failure or
// the end of the program. It is read back through its own handle while still open, so its
// buffers are never forced to disk: a sync per entry would cost more than the whole extraction.
class TBxTempFileStream : public TFileStream {
public:
    // EFCreateError when no temporary file can be created.
    TBxTempFileStream();

    const std::u16string FilePath;
};

// Writes the entry's data into target. A CRC mismatch (also for data running past the
// declared size, whose excess is not written) goes to the archive's item-failure event with
// code 23 when one is set, else raises EBxZipBadCRC.
void ExtractZipEntryToStream(TBxZipArchive& archive, TBxZipItem& item, TStream& target);
// Extracts through a temporary file to fileName, then stamps its time and attributes. The
// temporary file is gone afterwards, also after a failure.
void ExtractZipEntryToFile(TBxZipArchive& archive, TBxZipItem& item, const std::u16string& fileName);
// Installs both routines in the archive.
void BxInstallZipExtraction(TBxZipArchive& archive);

}  // namespace hx
