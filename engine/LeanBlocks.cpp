// The lean blocks in the baseline instruction set.
#include "engine/BlockVariants.h"

namespace corvane {

template void DelayEngine::runBaseline<false, false, true>(const Frames&, int32_t, const Block&, float*);
template void DelayEngine::runBaseline<false, true, true>(const Frames&, int32_t, const Block&, float*);
template void DelayEngine::runBaseline<true, false, true>(const Frames&, int32_t, const Block&, float*);
template void DelayEngine::runBaseline<true, true, true>(const Frames&, int32_t, const Block&, float*);

}  // namespace corvane
