// The ELF section finder: any bytes, as a file the program reads its version
// from, give a section or none without harm; a section found lies inside the
// file and is no larger than asked.

#include "FuzzCheck.h"

#include "about/ElfSection.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray image(reinterpret_cast<const char *>(data), qsizetype(size));
    // The finder's own bound, small so that it is met often.
    const quint64 maximum = 256;
    for (const QByteArray &name : {QByteArrayLiteral(".restiq_version"), QByteArrayLiteral(".a")}) {
        const std::optional<QByteArray> section = ElfSection::findInImage(image, name, maximum);
        if (section) {
            FUZZ_CHECK(quint64(section->size()) <= maximum);
            FUZZ_CHECK(section->isEmpty() || image.contains(*section));
        }
        // Through the reader, with reads that may come back short.
        const auto readAt = [&image](quint64 offset, quint64 length) {
            if (offset >= quint64(image.size()))
                return QByteArray();
            return image.mid(qsizetype(offset), qsizetype(qMin<quint64>(length, quint64(image.size()) - offset)));
        };
        const std::optional<QByteArray> read = ElfSection::find(readAt, quint64(image.size()), name, maximum);
        FUZZ_CHECK(read == section);
    }
    return 0;
}
