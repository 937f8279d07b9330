#include "dx/kit/ComTypes.h"

#ifndef _WIN32

#include <cstdlib>

void* CoTaskMemAlloc(size_t size) { return std::malloc(size); }
void CoTaskMemFree(void* block) { std::free(block); }

#endif
