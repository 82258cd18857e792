// A harness that reports a fault on every input: its replay must fail (the test expects that), so
// a harness's own error never passes unseen.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) {
    return 1;
}
