/*
 * Builds the libFuzzer program that feeds each generated input to fuzzTcpServer.
 */
#include "FuzzTargets.h"

SORVANE_FUZZ_TARGET(fuzzTcpServer)
