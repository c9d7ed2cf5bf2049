/*
 * Each fuzz input goes through the assembler check, then is read as clean frames.
 */
#include "tests/fuzz/LinkFuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kvfuzz::Assembler(data, size);
    kvfuzz::CleanFrames(data, size);
    return 0;
}
