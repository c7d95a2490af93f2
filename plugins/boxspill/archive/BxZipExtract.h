// Extracting one ZIP entry: the volume step, the local header, decryption and the method's
// decoder into a target stream with the CRC check, and extraction to a file through a temporary
// file with the entry's time stamp and attributes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/stream.h"
#include "plugins/boxspill/archive/BxZipTyp.h"

namespace hx {

// A new file in the temporary folder, open for reading and writing. It is read back through the
// system's cache right away, so its buffers are not forced to disk: a sync per entry would cost
// more than the whole extraction.
class TBxTempFileStream : public TFileStream {
public:
    // EFOpenError when no temporary file can be created.
    explicit TBxTempFileStream(bool deleteOnFree);
    ~TBxTempFileStream() override;

    const std::u16string FilePath;
    const bool DeleteOnFree;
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
