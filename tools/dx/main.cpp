#include "tools/dx/DxRender.h"
#ifdef _WIN32
#include "tools/dx/GraphEffect.h"
#else
#include "tools/dx/NativeEffect.h"
#endif

int main(int argc, char** argv) {
    using namespace corvane::render::dx;
#ifdef _WIN32
    return runDxRender(argc, argv, loadGraphEffect);
#else
    return runDxRender(argc, argv, makeNativeEffect);
#endif
}
