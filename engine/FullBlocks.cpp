// The blocks that run one sample at a time through every stage that is on.
#include "engine/BlockVariants.h"

namespace corvane {

template void DelayEngine::runBaseline<false, false, false>(const Frames&, int32_t, const Block&, float*);
template void DelayEngine::runBaseline<false, true, false>(const Frames&, int32_t, const Block&, float*);
template void DelayEngine::runBaseline<true, false, false>(const Frames&, int32_t, const Block&, float*);
template void DelayEngine::runBaseline<true, true, false>(const Frames&, int32_t, const Block&, float*);

}  // namespace corvane
