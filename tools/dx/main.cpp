#include "DxRender.h"
#ifdef _WIN32
#include "GraphEffect.h"
#else
#include "NativeEffect.h"
#endif

int main(int argc, char** argv) {
    using namespace corvane::render::dx;
#ifdef _WIN32
    return runDxRender(argc, argv, loadGraphEffect);
#else
    return runDxRender(argc, argv, makeNativeEffect);
#endif
}
