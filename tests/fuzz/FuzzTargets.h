#pragma once

// Bodies of the fuzz targets: one function per parser of outside input. The libFuzzer
// programs (fuzz_*.cpp, built with SORVANE_FUZZ) call them on generated inputs; the
// replay test calls them on the inputs saved under tests/data/fuzz/<target>/ in the
// normal build. Each returns 0; a fault shows as a crash, a sanitizer report or a hang.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

using TargetFunction = int (*)(const uint8_t *data, size_t size);

struct Target
{
    const char *name;       // folder name under tests/data/fuzz/ and program suffix
    TargetFunction run;
};

// Every target, in a fixed order.
const std::vector<Target> &targets();

// Once per process, before the first input: an application object when there is none
// (headless), the compiled-in resources, a scratch folder of this process's own and,
// when the caller set none, a data folder and XDG folders inside it. quiet silences
// Qt's messages (the fuzzers print millions of warnings otherwise).
void initialise(int *argc, char ***argv, bool quiet);

int fuzzRpac(const uint8_t *data, size_t size);
int fuzzScreenText(const uint8_t *data, size_t size);
int fuzzProgramText(const uint8_t *data, size_t size);
int fuzzAreaText(const uint8_t *data, size_t size);
int fuzzItemText(const uint8_t *data, size_t size);
int fuzzSensorPara(const uint8_t *data, size_t size);
int fuzzRectSplit(const uint8_t *data, size_t size);
int fuzzScreenJson(const uint8_t *data, size_t size);
int fuzzProjectFile(const uint8_t *data, size_t size);
int fuzzResourceIndex(const uint8_t *data, size_t size);
int fuzzConfigureJson(const uint8_t *data, size_t size);
int fuzzModelJson(const uint8_t *data, size_t size);
int fuzzPasswordHistory(const uint8_t *data, size_t size);
int fuzzImageTransform(const uint8_t *data, size_t size);
int fuzzBigEndian(const uint8_t *data, size_t size);
int fuzzControllerReply(const uint8_t *data, size_t size);
int fuzzTcpStream(const uint8_t *data, size_t size);
int fuzzTcpServer(const uint8_t *data, size_t size);
int fuzzReadBack(const uint8_t *data, size_t size);
int fuzzCloudReply(const uint8_t *data, size_t size);
int fuzzDownload(const uint8_t *data, size_t size);
int fuzzSmsReply(const uint8_t *data, size_t size);
int fuzzWorkbook(const uint8_t *data, size_t size);
int fuzzTableDocument(const uint8_t *data, size_t size);
int fuzzRichText(const uint8_t *data, size_t size);
int fuzzFirmware(const uint8_t *data, size_t size);
int fuzzTextImport(const uint8_t *data, size_t size);

} // namespace fuzz

// The libFuzzer program of one target.
#define SORVANE_FUZZ_TARGET(function)                                                       \
    extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)                           \
    {                                                                                      \
        fuzz::initialise(argc, argv, true);                                                \
        return 0;                                                                          \
    }                                                                                      \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)                \
    {                                                                                      \
        return fuzz::function(data, size);                                                 \
    }
