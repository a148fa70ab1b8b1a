/*
 * Holds the global file-function table, whose entries start out null.
 */
#include "platform/rw/rw_file_functions.h"

namespace {
RwFileFunctions g_fileFunctions{};
}

RwFileFunctions* RwOsGetFileInterface() {
    return &g_fileFunctions;
}
