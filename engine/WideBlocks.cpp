// The lean blocks in the wide lanes.
#include "engine/BlockVariants.h"

namespace corvane {

template void DelayEngine::runWide<false, false>(const Frames&, int32_t, const Block&, float*);
template void DelayEngine::runWide<false, true>(const Frames&, int32_t, const Block&, float*);
template void DelayEngine::runWide<true, false>(const Frames&, int32_t, const Block&, float*);
template void DelayEngine::runWide<true, true>(const Frames&, int32_t, const Block&, float*);

}  // namespace corvane
