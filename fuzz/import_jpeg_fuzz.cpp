// The JPEG importer on arbitrary bytes.
#include "fuzz/import_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzImporter(host::PictureFormat::kJPEG, data, size);
}
